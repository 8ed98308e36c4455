// marevo-cli: the archive of a work folder from a shell, for scripts and for
// machines without a display. Imports received telexes as "Read floppy" does
// and lists, shows and searches the stored ones.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/Dates.h"
#include "core/Files.h"
#include "core/Platform.h"
#include "core/Routines.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "core/Text.h"
#include "core/View.h"
#include "import/Import.h"
#include "store/Archive.h"
#include "store/IndexFile.h"

namespace fs = std::filesystem;

namespace marevo {
namespace {

constexpr int kExitFailure = 1;  // also: a search without hits
constexpr int kExitUsage = 2;

const char* const kHelp =
    "Usage: marevo-cli [--work DIR] COMMAND [ARGUMENTS]\n"
    "\n"
    "The telex archive of a work folder, without the window.\n"
    "\n"
    "Commands:\n"
    "  import [--from DIR]    import the received telex files of the update path\n"
    "                         (Update_Path of Telex.Ini, or DIR) as \"Read floppy\"\n"
    "                         does, and print how many went into each folder\n"
    "  folders                one line per folder: element number, name, telexes\n"
    "                         and data-file bytes, separated by tabs\n"
    "  list FOLDER            one line per telex, newest first: record number,\n"
    "                         a tab and its caption\n"
    "  show FOLDER RECORD     the stored text of a telex, as bytes\n"
    "  search FOLDER QUERY    the telexes holding QUERY (any letter case), newest\n"
    "                         first, as list prints them\n"
    "\n"
    "FOLDER is an element number as folders prints it, or a folder's exact name.\n"
    "\n"
    "Options:\n"
    "  --work DIR             the work folder (default: Work_Folder of Telex.Ini,\n"
    "                         else the program folder)\n"
    "  -h, --help             this text\n"
    "\n"
    "Telex.Ini is read from MAREVO_HOME when set, else from the program's folder;\n"
    "import writes its Decoded counter back.\n"
    "\n"
    "Exit status: 0 done; 1 a failure, or a search without hits; 2 a wrong argument.\n";

// A wrong argument: one line on standard error, exit status 2.
struct UsageError {
    std::string text;
};

// Text for the terminal: the archive keeps Windows-1252 and CR LF.
std::string ForTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return Cp1252ToUtf8(out);
}

// The terminal as the archive logic's view: questions are answered Yes (the
// command itself was the request), messages go to standard error, the telex
// display keeps its last text for the command to print.
class TerminalView : public View {
  public:
    std::string telexText;

    void ShowStatus(const std::string&) override {}
    void ShowTelexText(const std::string& text) override { telexText = text; }
    void ShowTotalTelexes(long long) override {}
    bool AskYesNo(const std::string&) override { return true; }
    void ShowMessage(const std::string& text, MessageIcon) override {
        std::cerr << ForTerminal(text) << '\n';
    }
    std::string BrowseFolder() override { return {}; }
    void ClearFolderList() override {}
    void AddFolderEntry(const std::string&, int) override {}
    void SelectFolderEntry(int) override {}
    void RefreshFolderView() override {}
};

struct Command {
    std::optional<fs::path> work;
    std::optional<fs::path> from;
    std::vector<std::string> words;  // the command and its arguments
    bool help = false;
};

Command ParseArguments(int argc, char** argv) {
    Command command;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            command.help = true;
        } else if (arg == "--work" || arg == "--from") {
            if (i + 1 >= argc)
                throw UsageError{arg + " needs a folder"};
            (arg == "--work" ? command.work : command.from) = fs::path(argv[++i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError{"unknown option " + arg};
        } else {
            command.words.push_back(arg);
        }
    }
    if (command.help)
        return command;
    if (command.words.empty())
        throw UsageError{"no command given"};
    const std::string& name = command.words[0];
    const std::size_t arguments = command.words.size() - 1;
    std::size_t wanted = 0;
    if (name == "list") {
        wanted = 1;
    } else if (name == "show" || name == "search") {
        wanted = 2;
    } else if (name != "import" && name != "folders") {
        throw UsageError{"unknown command " + name};
    }
    if (arguments != wanted) {
        throw UsageError{name + " takes " + std::to_string(wanted) + " argument" +
                         (wanted == 1 ? "" : "s")};
    }
    if (command.from && name != "import")
        throw UsageError{"--from belongs to import"};
    return command;
}

fs::path ExistingFolder(const fs::path& folder, const char* option) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        throw UsageError{std::string(option) + ": no folder " + folder.string()};
    }
    const fs::path full = fs::absolute(folder, ec);
    return ec ? folder : full;
}

bool AllDigits(std::string_view text) {
    if (text.empty() || text.size() > 9)
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

int FolderArgument(const Archive& archive, const std::string& arg) {
    if (AllDigits(arg)) {
        const int folder = std::stoi(arg);
        if (folder > archive.FolderCount)
            throw UsageError{"no folder " + arg};
        return folder;
    }
    const std::string name = Utf8ToCp1252(arg);
    for (int folder = 0; folder <= archive.FolderCount; ++folder) {
        if (archive.Folders[folder].sName == name)
            return folder;
    }
    throw UsageError{"no folder named " + arg};
}

std::string Caption(const IndexRecord& record) {
    std::string label = StripNull(record.Label());
    while (!label.empty() && label.back() == ' ') label.pop_back();
    return ForTerminal(label);
}

void PrintRecords(const Archive& archive, const std::vector<std::int32_t>& records) {
    for (const std::int32_t r : records) {
        std::cout << r << '\t' << Caption(archive.loaded.index.IndexRecords[r]) << '\n';
    }
}

void LoadWholeFolder(Archive& archive, int folder) {
    archive.LoadIndex(folder);
    archive.LoadFolderText(folder);
}

int Import(Archive& archive, Settings& settings, TerminalView& view,
           const std::optional<fs::path>& from) {
    if (from)
        settings.updatePath = from->string();
    const int decodedBefore = settings.decodedCount;
    bool stored = true;
    // The command is the Yes: the listing is asked for only to learn whether
    // there is anything to read (a missing update path is an empty one).
    if (CheckFloppy(settings, view)) {
        stored = ReadFloppy(archive, settings, view);
    } else {
        ReportAdded(archive, std::vector<int>(archive.FolderCount + 1, 0), view);
    }
    if (settings.decodedCount != decodedBefore) {
        try {
            settings.ini.Write("Counts", "Decoded", std::to_string(settings.decodedCount));
        } catch (const std::system_error& error) {
            std::cerr << "marevo-cli: " << error.what() << '\n';
        }
    }
    if (!stored)
        return kExitFailure;  // the view has put the error on standard error
    std::cout << ForTerminal(view.telexText) << '\n';
    return 0;
}

int Folders(const Archive& archive) {
    for (int folder = 0; folder <= archive.FolderCount; ++folder) {
        const FolderRecord& record = archive.Folders[folder];
        std::string count = "?";
        std::string bytes = "?";
        try {
            const fs::path index = archive.PathOf(record.sIndexFile);
            count = std::to_string(ParseIndexHeader(ReadWholeFile(index), index).count + 1);
        } catch (const std::exception&) {
        }
        try {
            bytes = std::to_string(fs::file_size(archive.PathOf(record.sDataFile)));
        } catch (const std::exception&) {
        }
        std::cout << folder << '\t' << ForTerminal(record.sName) << '\t' << count << '\t' << bytes
                  << '\n';
    }
    return 0;
}

int List(Archive& archive, const std::string& folderArg) {
    const int folder = FolderArgument(archive, folderArg);
    archive.LoadIndex(folder);
    const FolderIndex& index = archive.loaded.index;
    PrintRecords(archive,
                 std::vector<std::int32_t>(index.DateOrder.begin(),
                                           index.DateOrder.begin() + index.IndexCount + 1));
    return 0;
}

int Show(Archive& archive, const std::string& folderArg, const std::string& recordArg) {
    const int folder = FolderArgument(archive, folderArg);
    LoadWholeFolder(archive, folder);
    if (!AllDigits(recordArg) || std::stoi(recordArg) > archive.loaded.IndexCount()) {
        throw UsageError{"no record " + recordArg + " in folder " + folderArg};
    }
    const std::string_view text = archive.loaded.TelexText(std::stoi(recordArg));
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    return 0;
}

int Search(Archive& archive, const std::string& folderArg, const std::string& query) {
    if (query.empty())
        throw UsageError{"search needs a text to find"};
    const int folder = FolderArgument(archive, folderArg);
    LoadWholeFolder(archive, folder);
    archive.BuildTextMap();
    const std::vector<std::int32_t> hits = archive.FindInFolder(LowerCase(Utf8ToCp1252(query)));
    PrintRecords(archive, hits);
    return hits.empty() ? kExitFailure : 0;
}

int Run(int argc, char** argv) {
    const Command command = ParseArguments(argc, argv);
    if (command.help) {
        std::cout << kHelp;
        return 0;
    }
    // Resolved before start-up makes the configured work folder current.
    std::optional<fs::path> work;
    std::optional<fs::path> from;
    if (command.work)
        work = ExistingFolder(*command.work, "--work");
    if (command.from)
        from = ExistingFolder(*command.from, "--from");

    Settings settings;
    settings.programFolder = ProgramFolder(argc > 0 ? argv[0] : nullptr);
    TerminalView view;
    StartProgram(settings, {}, view, SecondsSinceMidnight(), Now());
    if (work)
        settings.workFolder = *work;

    Archive archive(settings.workFolder);
    archive.LoadFolders(view);
    // The search-result files live only while a program runs.
    struct SearchFilesRemover {
        Archive& archive;
        ~SearchFilesRemover() {
            KillFile(archive.PathOf(kSearchDataFile));
            KillFile(archive.PathOf(kSearchIndexFile));
        }
    } remover{archive};

    const std::vector<std::string>& words = command.words;
    if (words[0] == "import")
        return Import(archive, settings, view, from);
    if (words[0] == "folders")
        return Folders(archive);
    if (words[0] == "list")
        return List(archive, words[1]);
    if (words[0] == "show")
        return Show(archive, words[1], words[2]);
    return Search(archive, words[1], words[2]);
}

}  // namespace
}  // namespace marevo

int main(int argc, char** argv) {
    marevo::SetBinaryStandardOutput();  // show prints a telex's bytes as they are stored
    try {
        return marevo::Run(argc, argv);
    } catch (const marevo::UsageError& error) {
        std::cerr << "marevo-cli: " << error.text << " (see marevo-cli --help)\n";
        return marevo::kExitUsage;
    } catch (const std::exception& error) {
        std::cerr << "marevo-cli: " << error.what() << '\n';
        return marevo::kExitFailure;
    }
}
