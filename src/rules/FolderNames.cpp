// SPDX-License-Identifier: GPL-3.0-or-later
// Folder names typed by the user become file names: they are checked before
// anything is created, and a folder's two files change their names together.
#include "rules/FolderNames.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "core/Failure.h"
#include "core/Files.h"
#include "core/Platform.h"
#include "core/Text.h"
#include "rules/FilterFolder.h"
#include "store/Archive.h"
#include "store/IndexFile.h"

namespace fs = std::filesystem;

namespace marevo {
namespace {

// Longer names would leave too little of a file name's 255 characters for
// the extensions, the backups and the temporary files made beside them.
constexpr std::size_t kLongestName = 100;

char UpperChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z')
        return static_cast<char>(u - 32);
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7)
        return static_cast<char>(u - 32);
    switch (u) {
        case 0x9A:
            return static_cast<char>(0x8A);
        case 0x9C:
            return static_cast<char>(0x8C);
        case 0x9E:
            return static_cast<char>(0x8E);
        case 0xFF:
            return static_cast<char>(0x9F);
        default:
            return c;
    }
}

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

// Names Windows keeps for devices, with or without an extension.
bool ReservedBySystem(std::string_view name) {
    const std::string base = LowerCase(name.substr(0, name.find('.')));
    for (const char* device : {"con", "prn", "aux", "nul", "clock$", "conin$", "conout$"}) {
        if (base == device)
            return true;
    }
    return base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) &&
           base[3] >= '1' && base[3] <= '9';
}

// Why name can't be a folder's file name; "" when nothing speaks against it.
std::string Problem(std::string_view name) {
    if (name.empty())
        return "no name was given";
    if (Blank(name.front()) || Blank(name.back()))
        return "it begins or ends with a blank";
    if (name.find_first_of("/\\") != std::string_view::npos)
        return "a folder name may not hold / or \\";
    if (name.find("..") != std::string_view::npos)
        return "a folder name may not hold ..";
    if (std::any_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 32; }))
        return "it holds a control character";
    if (name.find_first_of(":*?\"<>|") != std::string_view::npos)
        return "a file name may not hold : * ? \" < > |";
    if (ReservedBySystem(name))
        return "the system reserves that name";
    for (const char* builtIn : {"Default", "ExSearch"}) {
        if (EqualsNoCase(name, builtIn))
            return "it is the name of a built-in folder's files";
    }
    if (name.size() > kLongestName)
        return "it is longer than " + std::to_string(kLongestName) + " characters";
    return "";
}

// The name of a file in the work folder that equals fileName without regard
// to letter case (on Windows that is the same file); "" when there is none.
std::string ExistingSpelling(const Archive& archive, const std::string& fileName) {
    const fs::path folder = archive.workFolder().empty() ? "." : archive.workFolder();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = NameOfPath(it->path().filename());
        if (EqualsNoCase(name, fileName))
            return name;
    }
    if (ec)
        throw FileError(ec, folder, "Can't list");
    return "";
}

// Refuses name when a file that would be one of its folder's files exists,
// unless it is one of the two files in keep (the folder being renamed).
void CheckFilesFree(const Archive& archive, const std::string& name,
                    const std::array<std::string, 2>& keep = {}) {
    for (const char* extension : {".Tx1", ".Tx2"}) {
        const std::string found = ExistingSpelling(archive, name + extension);
        if (!found.empty() && found != keep[0] && found != keep[1])
            throw NameRefused(name, "a file " + found + " exists already in the work folder");
    }
}

// A new folder cut off before its index was written leaves its data file
// behind, empty and named by no index: it holds nothing, and would refuse the
// name for good. Its name as spelled in the work folder; "" when there is
// none. A data file that holds anything, or that an index names (or may
// name: one that can't be read), is none.
std::string EmptyDataFileOfNoFolder(const Archive& archive, const std::string& name) {
    const std::string found = ExistingSpelling(archive, name + ".Tx1");
    if (found.empty() || !ExistingSpelling(archive, name + ".Tx2").empty())
        return "";
    const fs::path path = archive.PathOf(found);
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(path, ec)) || fs::file_size(path, ec) != 0 || ec)
        return "";
    const fs::path folder = archive.workFolder().empty() ? "." : archive.workFolder();
    for (const fs::path& index : IndexFilesInOrder(folder)) {
        try {
            if (EqualsNoCase(ParseIndexHeader(ReadWholeFile(index), index).folder.dataFile, found))
                return "";
        } catch (const std::exception&) {
            return "";
        }
    }
    return found;
}

// Such a data file is removed, so that the folder is made anew.
void RemoveEmptyDataFileOfNoFolder(const Archive& archive, const std::string& name) {
    if (const std::string found = EmptyDataFileOfNoFolder(archive, name); !found.empty())
        RemoveFile(archive.PathOf(found));
}

void CheckUserFolder(const Archive& archive, int folder) {
    if (!IsUserFolder(archive, folder)) {
        throw std::invalid_argument(
            "the default folder and the search results keep their names and have no rules");
    }
}

// Undoes one step of a change; a failure here is not the one to report.
void Quietly(const std::function<void()>& undo) noexcept {
    try {
        undo();
    } catch (...) {
    }
}

}  // namespace

NameRefused::NameRefused(const std::string& name, const std::string& why, std::error_code code)
    : std::runtime_error(name + ": File with this name can't be saved (" + why + ")"),
      name_(name),
      why_(why),
      code_(code) {}

std::string NameRefused::BoxText() const {
    return name_ + "\r\nFile with this name can't be saved\r\n(" + why_ + ")";
}

std::string TitleCase(std::string_view name) {
    std::string out(name);
    bool wordStart = true;
    for (char& c : out) {
        const bool separator = Blank(c) || c == '\r' || c == '\n' || c == '\0';
        c = wordStart ? UpperChar(c) : LowerChar(c);
        wordStart = separator;
    }
    return out;
}

void CheckFileName(const Archive& archive, const std::string& name) {
    if (const std::string problem = Problem(name); !problem.empty())
        throw NameRefused(name, problem);
    const fs::path probe = archive.workFolder() / PathOfName(name);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(probe, ec)))
        return;  // it can be named, and is left as it is
    try {
        File(probe, File::Mode::Append).Close();
    } catch (const std::system_error& error) {
        throw NameRefused(name, error.code().message(), error.code());
    }
    RemoveFile(probe, ec);
}

void CheckNameFree(const Archive& archive, const std::string& name, int renamed) {
    if (const std::string problem = Problem(name); !problem.empty())
        throw NameRefused(name, problem);
    if (renamed >= 0) {
        const FolderRecord& old = archive.folder(renamed);
        CheckFilesFree(archive, name, {old.dataFile, old.indexFile});
    } else {
        CheckFilesFree(archive, name, {EmptyDataFileOfNoFolder(archive, name), ""});
    }
}

bool IsUserFolder(const Archive& archive, int folder) {
    return folder >= 2 && folder < archive.folderCount() &&
           folder < static_cast<int>(archive.folders().size());
}

int NewFolder(Archive& archive, const std::string& name) {
    archive.CheckWritable();
    CheckFileName(archive, name);
    RemoveEmptyDataFileOfNoFolder(archive, name);
    CheckFilesFree(archive, name);
    FolderRecord record;
    record.name = TitleCase(name);
    record.dataFile = name + ".Tx1";
    record.indexFile = name + ".Tx2";
    const fs::path data = archive.PathOf(record.dataFile);
    const fs::path index = archive.PathOf(record.indexFile);
    File(data, File::Mode::Append).Close();
    try {
        WriteFileAtomic(index, SerializeIndex(record, 0, {IndexRecord{}}));
    } catch (...) {
        // Neither name was taken before (CheckFilesFree); the index is there
        // when only its folder's sync failed.
        Quietly([&] { RemoveFile(index); });
        Quietly([&] { RemoveFile(data); });
        throw;
    }
    return archive.AddFolder(std::move(record));
}

void RenameFolder(Archive& archive, int folder, const std::string& name) {
    archive.CheckWritable();
    CheckUserFolder(archive, folder);
    CheckFileName(archive, name);
    const FolderRecord old = archive.folder(folder);
    if (HasBackups(archive, folder)) {
        throw NameRefused(
            name, "a re-filter of " + old.name + " was interrupted; put its backups back first");
    }
    CheckFilesFree(archive, name, {old.dataFile, old.indexFile});

    FolderRecord renamed = old;
    renamed.name = name;
    renamed.dataFile = name + ".Tx1";
    renamed.indexFile = name + ".Tx2";
    archive.RenameFolderFiles(folder, renamed);
    archive.SetFolder(folder, std::move(renamed));
}

void SetRules(Archive& archive, int folder, const std::array<std::string, 4>& rules) {
    archive.CheckWritable();
    CheckUserFolder(archive, folder);
    FolderRecord record = archive.folder(folder);
    for (std::size_t i = 0; i < rules.size(); ++i) record.rules[i] = LowerCase(rules[i]);
    const fs::path indexPath = archive.PathOf(record.indexFile);
    const FolderIndex index = ParseIndexRecords(ReadWholeFile(indexPath), indexPath);
    WriteFileAtomic(indexPath, SerializeIndex(record, index.recordCount, index.records));
    archive.SetFolder(folder, std::move(record));
}

}  // namespace marevo
