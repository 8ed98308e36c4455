// SPDX-License-Identifier: GPL-3.0-or-later
// The import settings of the set-up dialog, in memory and in Telex.Ini.
#include "import/ImportSetup.h"

namespace marevo {
namespace {

// Keeps the non-empty entries in their order: {"", "exe", ""} gives {"exe"}.
std::vector<std::string> Entries(const std::vector<std::string>& list) {
    std::vector<std::string> entries;
    for (const std::string& entry : list) {
        if (!entry.empty())
            entries.push_back(entry);
    }
    return entries;
}

// An empty entry would end the list when it is read back; none is written.
std::vector<IniSetting> Numbered(const std::vector<std::string>& list) {
    std::vector<IniSetting> settings;
    // Keys are numbered by the count already pushed, so they stay consecutive after empty entries
    // are dropped: {"a", "", "b"} gives File0=a and File1=b.
    for (const std::string& entry : Entries(list))
        settings.push_back({"File" + std::to_string(settings.size()), entry});
    return settings;
}

// A list of one empty entry matches nothing, because AcceptFile and ContainsAny skip empty
// entries.
std::vector<std::string> InForce(const std::vector<std::string>& entries) {
    return entries.empty() ? std::vector<std::string>{""} : entries;
}

}  // namespace

ImportSetup CurrentImportSetup(const Settings& settings) {
    // pathChosen is false and both ticks come from the settings, so writing this setup back
    // unchanged writes neither Update_Path nor Auto_Import.
    return {settings.updatePath(),
            Entries(settings.lists().exemptExtensions),
            Entries(settings.lists().exemptNames),
            Entries(settings.lists().includeStrings),
            false,
            settings.autoImport(),
            settings.autoImport()};
}

std::string ListEntry(std::string_view typed) {
    // Only spaces and tabs are trimmed. For "  exe \t", first is 2 and the last non-blank is 4, so
    // the length is 3 and the result is "exe".
    const std::size_t first = typed.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(typed.substr(first, typed.find_last_not_of(" \t") - first + 1));
}

std::string ExtensionEntry(std::string_view typed) {
    // The dot is found before trimming, so " *.exe " gives "exe " and ListEntry trims that to
    // "exe".
    const std::size_t dot = typed.rfind('.');
    return ListEntry(dot == std::string_view::npos ? typed : typed.substr(dot + 1));
}

void WriteImportSetup(IniEdit& edit, const ImportSetup& setup) {
    // Each section is replaced whole, so entries removed in the dialog leave the file too.
    edit.ReplaceSection("ExemptExtension", Numbered(setup.exemptExtensions));
    edit.ReplaceSection("ExemptNames", Numbered(setup.exemptNames));
    edit.ReplaceSection("InclFiles", Numbered(setup.includeStrings));
    if (setup.pathChosen)
        edit.Write("SetUp", "Update_Path", setup.updatePath);
    if (setup.autoImport != setup.autoImportBefore)
        edit.Write("SetUp", "Auto_Import", setup.autoImport ? "1" : "0");
}

void ApplyImportSetup(Settings& settings, const ImportSetup& setup) {
    settings.SetUpdatePath(setup.updatePath);
    ImportLists lists;
    lists.exemptExtensions = InForce(setup.exemptExtensions);
    lists.exemptNames = InForce(setup.exemptNames);
    lists.includeStrings = InForce(setup.includeStrings);
    settings.SetLists(std::move(lists));
    settings.SetAutoImport(setup.autoImport);
}

}  // namespace marevo
