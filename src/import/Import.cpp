// The import of received telex files: listing the update path, choosing the
// files to take, storing each in the folder its rules pick, and the report.
#include "import/Import.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <system_error>

#include "core/Failure.h"
#include "core/Files.h"
#include "core/Platform.h"
#include "core/Text.h"
#include "import/AddTelex.h"
#include "import/DataFile.h"
#include "rules/ClassifyTelex.h"
#include "store/Archive.h"
#include "store/DateOrder.h"
#include "store/IndexFile.h"

namespace marevo {
namespace {

constexpr std::uintmax_t kExemptReadLimit = 64000;  // larger exempt files are taken unread
constexpr std::size_t kTelexReadLimit = 29000;      // the rest of a longer file isn't stored
constexpr std::size_t kSmallestTelex = 3;           // 2 bytes or less is no telex
const char* const kCrLf = "\r\n";

// The update path ends with a separator from the first look on.
void EnsureSeparator(std::string& path) {
    if (!path.empty() && path.back() != '/')
        path += '/';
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

std::string ErrorText(const std::exception& error) {
    std::string text = std::string("Error loading files") + kCrLf;
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        text += std::to_string(system->code().value()) + " ";
    }
    return text + FailureText("", error, kCrLf);
}

// One target folder of a run: its index in memory and its open data file.
struct Target {
    FolderIndex index;
    std::unique_ptr<DataFile> data;
    std::filesystem::path dataPath;
    long long startSize = 0;    // the data file's size before this run
    std::int32_t firstNew = 0;  // the first record number of this run
    int added = 0;              // telexes added in this run
    long long addedBytes = 0;   // and their bytes
    bool written = true;        // the index file lists every record
};

// One run of the import. Every folder that receives a telex keeps its index
// in memory and its data file open until the end, and each index is written
// once: files that alternate between folders cost no extra writes, and after
// a failure every folder filled so far gets an index that lists all it holds.
class ImportRun {
  public:
    ImportRun(Archive& archive, Settings& settings, View& view)
        : archive_(archive),
          settings_(settings),
          view_(view),
          counts_(static_cast<std::size_t>(archive.FolderCount) + 1, 0) {}

    const std::vector<int>& Counts() const { return counts_; }

    void ImportAll() {
        const std::filesystem::path folder = PathOfName(settings_.updatePath);
        for (const std::string& name : ListReceivedFiles(folder)) ImportFile(folder, name);
    }

    // Syncs each data file and then writes its index, so that no index ever
    // lists text that isn't on the disk.
    void SaveAll() {
        for (auto& [number, target] : targets_) {
            if (target.written)
                continue;
            target.data->Sync();
            WriteTargetIndex(number, target);
        }
    }

    // After a failure: every folder filled so far gets an index that lists
    // every telex of this run whose text is whole in its data file. A folder
    // whose index can't be written at all gets its data file cut back to
    // where it was, so that it holds no telex its old index doesn't list.
    void SaveAfterFailure() noexcept {
        for (auto& [number, target] : targets_) {
            if (target.written)
                continue;
            try {
                try {
                    target.data->Sync();
                } catch (...) {
                    Salvage(target);
                }
                WriteTargetIndex(number, target);
            } catch (...) {
                RollBack(target);
            }
        }
    }

    // The loaded folder of the archive is stale when this run added to it; it
    // is emptied so that nothing writes it back over the new files before the
    // view loads it again.
    void ForgetStaleLoaded() {
        const LoadedFolder& loaded = archive_.loaded;
        if (targets_.count(loaded.indexFolder) > 0 || targets_.count(loaded.textFolder) > 0) {
            archive_.loaded = LoadedFolder{};
        }
    }

  private:
    void ImportFile(const std::filesystem::path& folder, const std::string& name) {
        if (!AcceptFile(folder, name, settings_.lists))
            return;
        const std::filesystem::path path = folder / PathOfName(name);
        const double time = ModifiedTime(path);
        std::string text = ReadFileHead(path, kTelexReadLimit);
        if (text.size() < kSmallestTelex)
            return;
        // The rules are tested against the text as it will be stored.
        LowerInPlace(text);
        const int number = ClassifyTelex(archive_.Folders, archive_.FolderCount, text);
        Target& target = TargetOf(number);
        if (!AddTelex(target.index, *target.data, text, time, settings_.names))
            return;
        target.written = false;

        const IndexRecord& record = target.index.IndexRecords[target.index.IndexCount];
        ++target.added;
        target.addedBytes += record.lLength;
        ++settings_.decodedCount;
        ++newFiles_;
        ++counts_[number];
        ++archive_.TotalTelexes;
        archive_.TotalBytes += record.lLength;
        view_.ShowTelexText("New files : " + std::to_string(newFiles_) + kCrLf + "Extracting : " +
                            name + kCrLf + " To : " + archive_.Folders[number].sName);
        view_.ShowTotalTelexes(archive_.TotalTelexes);
    }

    Target& TargetOf(int number) {
        if (auto found = targets_.find(number); found != targets_.end())
            return found->second;
        if (number < 1 || number > archive_.FolderCount ||
            number >= static_cast<int>(archive_.Folders.size())) {
            throw std::logic_error("no folder " + std::to_string(number) + " to import into");
        }
        const FolderRecord& record = archive_.Folders[number];
        Target target;
        const std::filesystem::path indexPath = archive_.PathOf(record.sIndexFile);
        target.index = ParseIndexRecords(ReadWholeFile(indexPath), indexPath);
        RebuildDateOrder(target.index);
        target.firstNew = target.index.IndexCount + 1;
        target.dataPath = archive_.PathOf(record.sDataFile);
        target.data = std::make_unique<DataFile>(target.dataPath);
        // Text after the last listed telex is the tail of a run that was cut
        // off (a crash, a full disk): no record will ever list it, so it goes
        // before this run appends, and repeated failures don't grow the file.
        const long long found = target.data->Size();
        target.data->CutTo(ListedEnd(target.index, found));
        target.startSize = target.data->Size();
        archive_.TotalBytes -= found - target.startSize;
        return targets_.emplace(number, std::move(target)).first->second;
    }

    void WriteTargetIndex(int number, Target& target) {
        const FolderRecord& record = archive_.Folders[number];
        WriteFileAtomic(archive_.PathOf(record.sIndexFile),
                        SerializeIndex(record, target.index.IndexCount, target.index.IndexRecords));
        target.written = true;
    }

    // A data file whose write failed: it keeps the telexes that reached the
    // disk whole; the rest of this run's telexes leave the index and any
    // part of one is cut off.
    void Salvage(Target& target) {
        const long long good = target.data->Size();  // the end of the last whole append
        target.data.reset();  // closed first: a buffered write must not land after the cut
        const auto onDisk = static_cast<long long>(std::filesystem::file_size(target.dataPath));
        // Never below the size the run began with: that part isn't this run's.
        const long long keep = std::max(target.startSize, std::min(good, onDisk));
        FolderIndex& index = target.index;
        while (index.IndexCount >= target.firstNew) {
            const IndexRecord& last = index.IndexRecords[index.IndexCount];
            if (static_cast<long long>(last.lStart) - 1 + last.lLength <= keep)
                break;
            Uncount(target, last.lLength);
            std::erase(index.DateOrder, index.IndexCount);
            --index.IndexCount;
            index.IndexRecords.resize(static_cast<std::size_t>(std::max(index.IndexCount, 0) + 1));
            if (index.IndexCount < 0)
                index.IndexRecords[0] = IndexRecord{};
        }
        if (onDisk > keep)
            std::filesystem::resize_file(target.dataPath, static_cast<std::uintmax_t>(keep));
        SyncFile(target.dataPath);
    }

    void RollBack(Target& target) noexcept {
        target.data.reset();
        std::error_code error;
        const auto onDisk = std::filesystem::file_size(target.dataPath, error);
        if (!error && onDisk > static_cast<std::uintmax_t>(target.startSize)) {
            std::filesystem::resize_file(target.dataPath,
                                         static_cast<std::uintmax_t>(target.startSize), error);
        }
        settings_.decodedCount -= target.added;
        archive_.TotalTelexes -= target.added;
        archive_.TotalBytes -= target.addedBytes;
        target.added = 0;
        target.addedBytes = 0;
    }

    // Takes one telex of this run out of the counters.
    void Uncount(Target& target, std::int32_t length) {
        --target.added;
        target.addedBytes -= length;
        --settings_.decodedCount;
        --archive_.TotalTelexes;
        archive_.TotalBytes -= length;
    }

    Archive& archive_;
    Settings& settings_;
    View& view_;
    std::vector<int> counts_;
    int newFiles_ = 0;
    std::map<int, Target> targets_;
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

bool CheckFloppy(Settings& settings, View& view) {
    EnsureSeparator(settings.updatePath);
    std::vector<std::string> names;
    try {
        names = ListReceivedFiles(PathOfName(settings.updatePath));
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

bool ReadFloppy(Archive& archive, Settings& settings, View& view) {
    archive.CheckWritable();
    EnsureSeparator(settings.updatePath);
    ImportRun run(archive, settings, view);
    try {
        run.ImportAll();
        run.SaveAll();
    } catch (const std::exception& error) {
        run.SaveAfterFailure();
        run.ForgetStaleLoaded();
        view.ShowMessage(ErrorText(error), MessageIcon::Critical);
        view.ShowFolder(archive.CurrentFolder);
        return false;
    }
    run.ForgetStaleLoaded();
    view.ShowFolder(archive.CurrentFolder);
    ReportAdded(archive, run.Counts(), view);
    return true;
}

std::string ReportText(const Archive& archive, const std::vector<int>& counts) {
    long long total = 0;
    for (const int count : counts) total += count;
    std::string text = "Total " + std::to_string(total) + "  message(s) added to :" + kCrLf;
    for (int folder = 0; folder <= archive.FolderCount; ++folder) {
        const int count = folder < static_cast<int>(counts.size()) ? counts[folder] : 0;
        const std::string& name =
            folder < static_cast<int>(archive.Folders.size()) ? archive.Folders[folder].sName : "";
        text += kCrLf + std::to_string(count) + "\t" + name;
    }
    return text;
}

void ReportAdded(const Archive& archive, const std::vector<int>& counts, View& view) {
    view.ShowTelexText(ReportText(archive, counts));
}

}  // namespace marevo
