// SPDX-License-Identifier: GPL-3.0-or-later
// The import of received telex files: listing the update path, choosing the
// files to take, storing each in the folder its rules pick, and the report.
#include "import/Import.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "append/ClassifyTelex.h"
#include "append/FolderAppender.h"
#include "core/Failure.h"
#include "core/Files.h"
#include "core/Platform.h"
#include "core/Text.h"
#include "store/Archive.h"

namespace marevo {
namespace {

constexpr std::uintmax_t kExemptReadLimit = 64000;  // larger exempt files are taken unread
constexpr std::size_t kTelexReadLimit = 29000;      // the rest of a longer file isn't stored
constexpr std::size_t kSmallestTelex = 3;           // 2 bytes or less is no telex
const char* const kCrLf = "\r\n";

// The update path ends with a separator from the first look on.
std::string WithSeparator(std::string path) {
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// The failures that listing a drive without a medium, or a path that isn't
// there, gives: the floppy is simply not in. Compared as conditions, so that
// a system's own codes for these (Windows' ERROR_PATH_NOT_FOUND) count too.
bool Unreachable(const std::error_code& code) {
    return code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory ||
           code == std::errc::no_such_device || code == std::errc::no_such_device_or_address ||
           IsNoMediumError(code);
}

bool ContainsAny(std::string_view text, const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
        if (!entry.empty() && ContainsNoCase(text, entry))
            return true;
    }
    return false;
}

// The last-modified time of a file as a local day number, to the second as
// the terminal's file system keeps it.
double ModifiedTime(const std::filesystem::path& path) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(path, ec);
    if (ec)
        throw FileError(ec, path, "Can't read the time of");
    const auto system = std::chrono::file_clock::to_sys(written);
    const auto seconds = std::chrono::floor<std::chrono::seconds>(system);
    return DateFromTimeT(std::chrono::system_clock::to_time_t(seconds));
}

// The folder whose data file failed because it can grow no further: the
// 2 GiB that record positions can reach, or a limit of the system.
std::optional<int> FullFolder(const Archive& archive, const std::exception& error) {
    const auto* failure = dynamic_cast<const FileFailure*>(&error);
    if (failure == nullptr || failure->code() != std::errc::file_too_large)
        return std::nullopt;
    for (int folder = 1; folder < archive.folderCount(); ++folder) {
        if (archive.PathOf(archive.folder(folder).dataFile) == failure->File())
            return folder;
    }
    return std::nullopt;
}

ImportFailure FailureOf(const Archive& archive, const std::exception& error) {
    ImportFailure failure{.text = FailureText("", error, kCrLf)};
    if (const auto* system = dynamic_cast<const std::system_error*>(&error))
        failure.code = system->code();
    failure.fullFolder = FullFolder(archive, error);
    return failure;
}

// One run of the import: the received files in listing order, each stored
// in the folder its rules pick through one FolderAppender.
class ImportRun {
  public:
    ImportRun(Archive& archive, Settings& settings, OperationView& view)
        : archive_(archive),
          settings_(settings),
          view_(view),
          decodedBefore_(settings.decodedCount()),
          appender_(archive, settings.names()) {}

    // The telexes of this run that stay stored, by folder: after a failure,
    // those the salvage kept.
    std::vector<int> Counts() const {
        std::vector<int> counts(static_cast<std::size_t>(archive_.folderCount()), 0);
        for (int folder = 1; folder < archive_.folderCount(); ++folder)
            counts[static_cast<std::size_t>(folder)] = appender_.AddedTo(folder);
        return counts;
    }
    std::vector<SkippedFile>& Skipped() { return skipped_; }
    FolderAppender& Appender() { return appender_; }

    // Every received file, or only those named, in listing order.
    void Import(const std::vector<std::string>* only) {
        const std::filesystem::path folder = settings_.UpdateFolder();
        for (const std::string& name : ListReceivedFiles(folder)) {
            if (only == nullptr || std::find(only->begin(), only->end(), name) != only->end())
                ImportFile(folder, name);
        }
    }

    // The counter of imported telexes counts those that stayed stored.
    void Count() {
        settings_.SetDecodedCount(decodedBefore_ + static_cast<int>(appender_.Added()));
    }

  private:
    void ImportFile(const std::filesystem::path& folder, const std::string& name) {
        const std::filesystem::path path = folder / PathOfName(name);
        double time = 0;
        std::string text;
        // A received file that can't be read (gone since the listing, a time
        // the system can't tell) is the terminal's trouble, not the
        // archive's: it stays where it is, is named, and the others are
        // imported all the same.
        try {
            if (!AcceptFile(folder, name, settings_.lists()))
                return;
            time = ModifiedTime(path);
            text = ReadFileHead(path, kTelexReadLimit);
        } catch (const std::system_error& error) {
            skipped_.push_back({name, FailureText("", error, ": ")});
            return;
        }
        if (text.size() < kSmallestTelex)
            return;
        RefuseUnreadableFolders();
        // The rules are tested against the text as it will be stored.
        LowerInPlace(text);
        const int number = ClassifyTelex(archive_.folders(), archive_.folderCount(), text);
        if (appender_.Add(number, text, time) == nullptr)
            return;
        settings_.SetDecodedCount(settings_.decodedCount() + 1);
        ++newFiles_;
        view_.ShowTelexText("New files : " + std::to_string(newFiles_) + kCrLf + "Extracting : " +
                            name + kCrLf + " To : " + archive_.folder(number).name);
        view_.ShowTotalTelexes(archive_.totalTelexes());
    }

    // A folder left out, or unable to take telexes, because a file of it
    // can't be read may be back at any moment; telexes its rules take would
    // go elsewhere meanwhile and be stored again then. Nothing is stored
    // until it can be read (this comes before the first telex is).
    void RefuseUnreadableFolders() const {
        if (archive_.unreadable().empty())
            return;
        const FileFailure& first = archive_.unreadable().front();
        throw FileFailure(first.code(), first.File(),
                          "A folder's file can't be read, so nothing was imported (its "
                          "telexes would go to other folders): can't read");
    }

    Archive& archive_;
    Settings& settings_;
    OperationView& view_;
    const int decodedBefore_;
    std::vector<SkippedFile> skipped_;
    int newFiles_ = 0;
    FolderAppender appender_;
};

}  // namespace

std::vector<std::string> ListReceivedFiles(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec)
        throw FileError(ec, folder, "Can't list");
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::filesystem::path fileName = it->path().filename();
        std::string name = NameOfPath(fileName);
        if (name.empty() || name.front() == '.')
            continue;  // hidden
        // A name the archive's code page can't hold (Windows only) couldn't
        // be opened again through it: no telex of this terminal.
        if (PathOfName(name) != fileName)
            continue;
        std::error_code typeError;
        // A link counts as the file it names; one that names nothing is no file.
        if (!it->is_regular_file(typeError))
            continue;
        names.push_back(std::move(name));
    }
    if (ec)
        throw FileError(ec, folder, "Can't list");
    return names;
}

bool AcceptFile(const std::filesystem::path& folder, const std::string& name,
                const ImportLists& lists) {
    bool exempt = false;
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) {
        const std::string_view extension = std::string_view(name).substr(dot + 1);
        for (const std::string& entry : lists.exemptExtensions) {
            if (!entry.empty() && EqualsNoCase(extension, entry))
                exempt = true;
        }
    }
    if (!exempt && !ContainsAny(name, lists.exemptNames))
        return true;

    const std::filesystem::path path = folder / PathOfName(name);
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        throw FileError(ec, path, "Can't read the size of");
    if (size > kExemptReadLimit)
        return true;
    return ContainsAny(ReadWholeFile(path), lists.includeStrings);
}

bool CheckFloppy(Settings& settings, OperationView& view) {
    settings.SetUpdatePath(WithSeparator(settings.updatePath()));
    std::vector<std::string> names;
    try {
        names = ListReceivedFiles(settings.UpdateFolder());
    } catch (const std::system_error& error) {
        // Any other failure lets the import run into it and report it.
        return !Unreachable(error.code());
    }
    if (names.empty())
        return false;

    std::string text = std::string("*** FILES ON FLOPPY ***") + kCrLf;
    for (const std::string& name : names) text += name + kCrLf;
    view.ShowTelexText(text);
    if (!view.AskYesNo(std::to_string(names.size()) +
                       "  Files found on floppy. Do you want to update telex file")) {
        view.ShowTelexText("No telex files loaded !");
        return false;
    }
    return true;
}

int ImportReport::Stored() const {
    int stored = 0;
    for (const int count : counts) stored += count;
    return stored;
}

std::string ImportFailureText(const Archive& archive, const ImportReport& report) {
    std::string text = std::string("Error loading files") + kCrLf;
    if (!report.failure)
        return text;
    const ImportFailure& failure = *report.failure;
    if (failure.code)
        text += std::to_string(failure.code->value()) + " ";
    text += failure.text + kCrLf + kCrLf;
    const int stored = report.Stored();
    text += stored == 0 ? std::string("No telex was stored")
            : stored == 1
                ? std::string("1 telex was stored before the import stopped")
                : std::to_string(stored) + " telexes were stored before the import stopped";
    text += "; the received files stay on the update path, and the next import takes those not "
            "stored yet.";
    if (failure.fullFolder && *failure.fullFolder < archive.folderCount()) {
        std::string name = archive.folder(*failure.fullFolder).name;
        name.erase(0, name.find_first_not_of(' '));  // " 'Default" stands first in lists
        text += std::string(kCrLf) + kCrLf + "The folder " + name +
                " is full: its data file can grow no further (a folder holds at most 2 GiB). "
                "Make a new folder with rules of its own that take part of these telexes, or "
                "re-filter " +
                name +
                " once other folders have rules that take part of its telexes; then import "
                "again.";
    }
    return text;
}

std::string SkippedFilesText(const ImportReport& report) {
    if (report.skipped.empty())
        return "";
    const std::size_t count = report.skipped.size();
    std::string text = count == 1 ? std::string("1 received file was not imported: it could "
                                                "not be read, and stays on the update path")
                                  : std::to_string(count) +
                                        " received files were not imported: they could not be "
                                        "read, and stay on the update path";
    text += " for the next import.";
    for (const SkippedFile& file : report.skipped) text += kCrLf + file.text;
    return text;
}

namespace {

ImportReport RunImport(Archive& archive, Settings& settings, OperationView& view,
                       const std::vector<std::string>* only) {
    archive.CheckWritable();
    settings.SetUpdatePath(WithSeparator(settings.updatePath()));
    ImportRun run(archive, settings, view);
    ImportReport report;
    try {
        run.Import(only);
        run.Appender().SaveAll();
    } catch (const std::exception& error) {
        run.Appender().SaveAfterFailure();
        run.Count();
        report.failure = FailureOf(archive, error);
    }
    run.Appender().ForgetStaleLoaded();
    report.counts = run.Counts();
    report.skipped = std::move(run.Skipped());
    return report;
}

}  // namespace

ImportReport ReadFloppy(Archive& archive, Settings& settings, OperationView& view) {
    return RunImport(archive, settings, view, nullptr);
}

ImportReport ReadArrivals(Archive& archive, Settings& settings, OperationView& view,
                          const std::vector<std::string>& names) {
    return RunImport(archive, settings, view, &names);
}

}  // namespace marevo
