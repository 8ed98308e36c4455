// SPDX-License-Identifier: GPL-3.0-or-later
// The re-filter of one folder: its backups, the run through a FolderAppender
// whose targets' indexes are written once at the end, the restore from the
// backups, and the dry run that shares the run's code.
//
// The backups are made and removed in an order that tells, at any moment,
// what a cut-off run left behind:
//   index backup, then data backup, then the counts of the other folders,
//   then the folder emptied, the run, every target's index written; then the
//   data backup removed, then the counts, then the index backup.
// Both backups: the run was under way, restore. Only the index backup: the
// run had not begun or had finished, and the folder's files are whole. Only
// the data backup: a restore was cut off after it had put the index back.
//
// A restore first takes what the run stored in other folders back out of
// them (each folder written as a pair; run again, it finds nothing more to
// take), then removes the counts, then puts the folder back. It keeps the
// above true at every step. With nothing to add to the
// backups it puts the index backup back, then the data backup; cut off in
// between, the index in place and the data backup are the whole pair. With
// telexes to add it writes the backups and those as the folder's new pair
// (staged, finished at the next writable opening), then removes the data
// backup and the index backup; run again, it finds every telex it added
// there already.
#include "rules/FilterFolder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <span>
#include <system_error>

#include "append/AddTelex.h"
#include "append/FolderAppender.h"
#include "core/Failure.h"
#include "core/Files.h"
#include "core/Platform.h"
#include "core/Text.h"
#include "rules/RulePreview.h"
#include "store/Archive.h"
#include "store/DateOrder.h"
#include "store/IndexFile.h"

namespace fs = std::filesystem;

namespace marevo {
namespace {

bool BackupExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// A second name for the file, as its backup: a hard link costs nothing
// whatever the file's size; where the file system has none, a synced copy.
// Never replaces an existing file.
void MakeBackup(const fs::path& file, const fs::path& backup) {
    std::error_code ec;
    LinkFile(file, backup, ec);
    if (!ec)
        return;
    if (ec == std::errc::file_exists)
        throw FileError(ec, backup, "Can't create");
    try {
        CopyToNewFile(file, backup);
        SyncFile(backup);
    } catch (...) {
        std::error_code ignored;
        RemoveFile(backup, ignored);
        throw;
    }
}

// Puts backup in file's place in one step and removes it.
void PutBack(const fs::path& backup, const fs::path& file) {
    std::error_code ec;
    // Still a second name of the file itself (the run was cut off before it
    // changed anything): a rename would keep both names.
    if (fs::equivalent(backup, file, ec)) {
        RemoveFile(backup);
        return;
    }
    ReplaceWithTemp(backup, file);
}

struct Telex {
    std::string text;
    double time;
};

// The pair a restore puts back, read whole; "can't be put back" with the
// file and what is wrong when a record of it is not a whole telex of the
// data file, or a file can't be read. Nothing is changed then.
LoadedFolder FormerPair(const std::string& name, const fs::path& indexPath,
                        const fs::path& dataPath) {
    const auto refuse = [&](const std::string& why) {
        return FilterRefused(name + " can't be put back from " + NameOfPath(indexPath.filename()) +
                             " and " + NameOfPath(dataPath.filename()) + ": " + why +
                             "; nothing was changed.");
    };
    // A backup this program made is a plain file (a second name of the
    // folder's file, or a copy); a link put back would take the file's place.
    for (const fs::path& backup : {indexPath, dataPath}) {
        if (const std::error_code kind = NotPlainFileAt(backup))
            throw refuse(NameOfPath(backup.filename()) + ": " + kind.message());
    }
    LoadedFolder former;
    try {
        former.index = ParseIndexRecords(ReadWholeFile(indexPath), indexPath);
        former.text = ReadWholeFile(dataPath);
    } catch (const DamagedFile& error) {
        throw refuse(NameOfPath(error.File().filename()) + " is damaged (" + error.Reason() + ")");
    } catch (const std::system_error& error) {
        throw refuse(FailureText("", error, ": "));
    }
    if (const std::string why = RecordsNotWhole(former.index, former.text); !why.empty())
        throw refuse(why);
    return former;
}

// The telexes the folder's own files list now, each a whole telex of the
// data file: what the run stored again, and what came in since it was cut
// off. Throws FilterRefused when they can't be read.
std::vector<Telex> ListedNow(const std::string& name, const fs::path& indexPath,
                             const fs::path& dataPath) {
    LoadedFolder now;
    try {
        now.index = ParseIndexRecords(ReadWholeFile(indexPath), indexPath);
        now.text = ReadWholeFile(dataPath);
    } catch (const std::exception& error) {
        throw FilterRefused(name + " can't be put back: what its files hold now can't be read (" +
                            FailureText("", error, ": ") + "); nothing was changed.");
    }
    if (const std::string why = TimesNotDates(now.index); !why.empty()) {
        throw FilterRefused(name + " can't be put back: its index " +
                            NameOfPath(indexPath.filename()) + " lists a telex whose time is no date (" +
                            why + "); nothing was changed.");
    }
    std::vector<Telex> telexes;
    for (std::int32_t r = 0; r < now.recordCount(); ++r) {
        const std::string_view text = now.TelexText(r);
        if (!now.StoredTelex(r).empty())
            telexes.push_back({std::string(text), now.index.records[r].time});
    }
    return telexes;
}

// Beside the backups, a run keeps what every other folder listed when it
// began: the telexes it then stores in them come after those, and a restore
// takes them back out of them. Without it, a folder put back would hold again
// what the run had already stored elsewhere.
constexpr std::string_view kCountsMagic = "TlxFc0";

fs::path CountsOf(const Archive& archive, int folder) {
    return archive.PathOf(archive.folder(folder).indexFile + ".Counts.Bak");
}

// One line for each other folder: its index file, a tab, its telexes.
std::string CountsText(const Archive& archive, int folder) {
    std::string text = std::string(kCountsMagic) + "\r\n";
    for (int other = 1; other < archive.folderCount(); ++other) {
        if (other == folder)
            continue;
        const FolderRecord& record = archive.folder(other);
        const fs::path indexPath = archive.PathOf(record.indexFile);
        const IndexHeader header = ParseIndexHeader(ReadWholeFile(indexPath), indexPath);
        text += record.indexFile + "\t" + std::to_string(header.recordCount) + "\r\n";
    }
    return text;
}

// The counts a run kept, by index file; none when it kept none (it was cut
// off before) or the file is not one of ours.
std::map<std::string, std::int64_t> ReadCounts(const fs::path& path) {
    std::map<std::string, std::int64_t> counts;
    if (!BackupExists(path))
        return counts;
    const std::string text = ReadWholeFile(path);
    const std::string head = std::string(kCountsMagic) + "\r\n";
    if (!text.starts_with(head))
        return counts;
    for (std::size_t at = head.size(); at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        const std::size_t tab = text.find('\t', at);
        if (end == std::string::npos || tab == std::string::npos || tab > end)
            return {};
        const std::string number = text.substr(tab + 1, end - tab - 1);
        if (number.empty() || number.size() > 10 ||
            number.find_first_not_of("0123456789") != std::string::npos)
            return {};
        counts[text.substr(at, tab - at)] = std::stoll(number);
        at = end + 2;
    }
    return counts;
}

// folder's loaded state without the records in drop, and without their text
// and any text after the last record; the other records point at their text
// where it now lies.
LoadedFolder WithoutRecords(const LoadedFolder& folder, const std::vector<bool>& drop) {
    const auto& records = folder.index.records;
    const std::int32_t count = folder.recordCount();
    std::vector<std::pair<long long, long long>> gone;  // start (0-based), length
    for (std::int32_t r = 0; r < count; ++r) {
        if (drop[static_cast<std::size_t>(r)])
            gone.emplace_back(records[r].position - 1, records[r].length);
    }
    std::sort(gone.begin(), gone.end());
    const auto end = static_cast<std::size_t>(
        ListedEnd(folder.index, static_cast<std::int64_t>(folder.text.size())));
    LoadedFolder kept;
    kept.index.records.clear();
    std::vector<long long> before{0};  // bytes gone before each span of gone
    std::size_t from = 0;
    for (const auto& [start, length] : gone) {
        kept.text.append(folder.text, from, static_cast<std::size_t>(start) - from);
        from = static_cast<std::size_t>(start + length);
        before.push_back(before.back() + length);
    }
    if (from < end)
        kept.text.append(folder.text, from, end - from);
    for (std::int32_t r = 0; r < count; ++r) {
        if (drop[static_cast<std::size_t>(r)])
            continue;
        IndexRecord record = records[r];
        const auto spansBefore =
            std::lower_bound(gone.begin(), gone.end(),
                             std::pair<long long, long long>(record.position - 1, 0)) -
            gone.begin();
        record.position -= static_cast<std::int32_t>(before[static_cast<std::size_t>(spansBefore)]);
        kept.index.records.push_back(record);
    }
    kept.index.recordCount = static_cast<std::int32_t>(kept.index.records.size());
    if (kept.index.records.empty())
        kept.index.records.emplace_back();
    return kept;
}

// Takes out of every other folder the telexes the run had stored in it: those
// listed after the count kept at its start that the former pair holds (by
// the rule that finds a stored telex). Each folder changed is written as a
// pair; a folder whose records are no whole telexes is left as it is. Run
// again, it finds nothing more to take. Returns how many were taken out.
long long TakeBackStoredElsewhere(Archive& archive, int folder, const LoadedFolder& former,
                                  const std::map<std::string, std::int64_t>& counts) {
    if (counts.empty())
        return 0;
    // The run stored each telex lower-cased.
    LoadedFolder lowered = former;
    LowerInPlace(lowered.text);
    RebuildDateOrder(lowered.index);
    long long taken = 0;
    for (int other = 1; other < archive.folderCount(); ++other) {
        const auto found = counts.find(archive.folder(other).indexFile);
        if (other == folder || found == counts.end())
            continue;
        archive.LoadIndex(other);
        if (archive.loadedFolder().recordCount() <= found->second) {
            archive.ForgetLoaded();
            continue;
        }
        archive.LoadFolderText(other);
        const LoadedFolder now = archive.TakeLoaded();
        if (!RecordsNotWhole(now.index, now.text).empty())
            continue;
        std::vector<bool> drop(static_cast<std::size_t>(now.recordCount()), false);
        long long dropped = 0;
        for (auto r = static_cast<std::int32_t>(found->second); r < now.recordCount(); ++r) {
            if (HoldsLowerTelex(lowered.index, lowered.text, now.TelexText(r),
                                now.index.records[r].time)) {
                drop[static_cast<std::size_t>(r)] = true;
                ++dropped;
            }
        }
        if (dropped == 0)
            continue;
        LoadedFolder without = WithoutRecords(now, drop);
        without.indexFolder = without.textFolder = other;
        archive.SetLoaded(std::move(without));
        try {
            archive.WriteFolderPair(other);
        } catch (...) {
            archive.ForgetLoaded();
            throw;
        }
        archive.ForgetLoaded();
        taken += dropped;
    }
    return taken;
}

std::string BackupNames(const std::array<fs::path, 2>& backups) {
    return NameOfPath(backups[0].filename()) + " and " + NameOfPath(backups[1].filename());
}

// A re-filter of one folder, for real or dry.
class FilterRun {
  public:
    FilterRun(Archive& archive, int folder, const LocaleNames& names, bool dryRun)
        : archive_(archive),
          folder_(folder),
          counts_(static_cast<std::size_t>(archive.folderCount()), 0),
          appender_(archive, names, dryRun) {}

    // Reads the folder's index; false when it holds no telex. Throws
    // FilterRefused for records that are no whole telexes of its data file.
    // The text is read as the run goes.
    bool Load() {
        archive_.LoadIndex(folder_);
        index_ = archive_.TakeLoaded().index;
        if (index_.Empty())
            return false;
        const std::string& dataFile = archive_.folder(folder_).dataFile;
        const fs::path dataPath = archive_.PathOf(dataFile);
        std::error_code ec;
        const auto size = std::filesystem::file_size(dataPath, ec);
        const long long dataSize = ec ? 0 : static_cast<long long>(size);
        const auto records = Records();
        const auto outside =
            std::count_if(records.begin(), records.end(), [&](const IndexRecord& record) {
                // A record's stored telex is its text and the 3-byte marker.
                const long long start = static_cast<long long>(record.position) - 1;
                return record.length < 3 || start < 0 || start + record.length > dataSize;
            });
        if (outside > 0) {
            throw FilterRefused(Name() + " lists " + std::to_string(outside) +
                                " telex(es) whose text lies outside its data file " + dataFile +
                                "; a re-filter would drop them, so the folder is left as it is.");
        }
        // An index over a data file it doesn't describe (a backup put back
        // by hand, say) points at pieces of other telexes: stored again,
        // they would become telexes.
        if (const long long unmarked = RecordsWithoutMarker(dataPath, dataSize); unmarked > 0) {
            throw FilterRefused(Name() + " lists " + std::to_string(unmarked) +
                                " record(s) that don't end in \"@@@\" in its data file " +
                                dataFile +
                                ": they are no whole telexes, and a re-filter would store them "
                                "as telexes, so the folder is left as it is (marevo-cli check "
                                "tells more).");
        }
        // Each telex is stored again by its time: one that is no date would
        // be stored under a date it never had, or not at all.
        if (const std::string why = TimesNotDates(index_); !why.empty()) {
            throw FilterRefused(Name() + " lists a telex whose time is no date (" + why +
                                "): a re-filter goes by the times, so the folder is left as it "
                                "is (marevo-cli check tells more).");
        }
        RefuseTargetsCutShort();
        return true;
    }

    // How many records, each inside the data file, don't end in the marker.
    // The markers are read in file order a piece at a time.
    long long RecordsWithoutMarker(const fs::path& dataPath, long long dataSize) const {
        const auto records = Records();
        std::vector<long long> ends;
        ends.reserve(records.size());
        for (const IndexRecord& record : records)
            ends.push_back(static_cast<long long>(record.position) - 1 + record.length);
        std::sort(ends.begin(), ends.end());
        const auto marker = static_cast<long long>(kTelexMarker.size());
        File file(dataPath, File::Mode::Read);
        std::string piece;
        long long pieceAt = 0;
        long long unmarked = 0;
        for (const long long end : ends) {
            if (end - marker < pieceAt || end > pieceAt + static_cast<long long>(piece.size())) {
                pieceAt = end - marker;
                piece.resize(static_cast<std::size_t>(std::min(kPiece, dataSize - pieceAt)));
                piece.resize(
                    file.ReadAt(static_cast<std::uint64_t>(pieceAt), piece.data(), piece.size()));
            }
            const auto at = static_cast<std::size_t>(end - marker - pieceAt);
            if (end > pieceAt + static_cast<long long>(piece.size()) ||
                std::string_view(piece).substr(at, kTelexMarker.size()) != kTelexMarker)
                ++unmarked;
        }
        return unmarked;
    }

    // A folder whose data file is shorter than its index says takes no
    // telexes (the appender refuses it); found halfway, that would leave the
    // run to be restored. Every other folder is looked at before anything
    // is touched.
    void RefuseTargetsCutShort() const {
        for (int target = 1; target < archive_.folderCount(); ++target) {
            if (target == folder_)
                continue;
            const FolderRecord& record = archive_.folder(target);
            const fs::path indexPath = archive_.PathOf(record.indexFile);
            const fs::path dataPath = archive_.PathOf(record.dataFile);
            const FolderIndex index = ParseIndexRecords(ReadWholeFile(indexPath), indexPath);
            // A data file that isn't there or can't be read fails where the
            // run reaches it, as any other failure halfway.
            std::error_code ec;
            if (!fs::is_regular_file(dataPath, ec))
                continue;
            const auto size = fs::file_size(dataPath, ec);
            if (ec)
                continue;
            const std::int64_t beyond = RecordsBeyondEnd(index, static_cast<std::int64_t>(size));
            if (beyond > 0) {
                throw FilterRefused(
                    record.name + " lists " + std::to_string(beyond) +
                    " telex(es) beyond the end of its data file " + record.dataFile +
                    " and takes no telexes until it is mended (marevo-cli check tells more); "
                    "nothing was changed.");
            }
        }
    }

    // Stores every telex again, its text read from the folder's former data
    // file, now named from; progress gets each new percentage.
    template <class Progress>
    void StoreAll(const fs::path& from, Progress&& progress) {
        const auto records = Records();
        appender_.StartEmpty(folder_, records.size());
        // Opened once the folder's own data file is replaced: Windows refuses
        // to replace a file that is open under another of its names.
        File source(from, File::Mode::Read);
        const int n = index_.recordCount - 1;  // the last record's number, 100%
        std::string shown;
        // The file is read a piece at a time. While one piece is stored, the
        // next one is classified on the other processors.
        std::array<Piece, 2> pieces;
        const auto classify = [this](Piece& piece) {
            // Stored text is lower case; a data file made elsewhere may not
            // be, and a re-filter stores every telex as an import does.
            LowerInPlace(piece.bytes);
            piece.targets = ClassifyEach(archive_.folders(), archive_.folderCount(), piece.texts);
        };
        std::future<void> classified;  // after the pieces: it goes first
        ReadPiece(source, records, 0, pieces[0]);
        classified =
            std::async(std::launch::async | std::launch::deferred, classify, std::ref(pieces[0]));
        for (std::size_t k = 0;; k ^= 1) {
            classified.get();
            const Piece& piece = pieces[k];
            const bool more = piece.last < records.size();
            if (more) {
                ReadPiece(source, records, piece.last, pieces[k ^ 1]);
                classified = std::async(std::launch::async | std::launch::deferred, classify,
                                        std::ref(pieces[k ^ 1]));
            }
            for (std::size_t r = piece.first; r < piece.last; ++r) {
                // Only a change is painted: a large folder would spend its
                // time on the label.
                std::string percent = ProgressText(static_cast<int>(r), n);
                if (percent != shown) {
                    progress(percent);
                    shown = std::move(percent);
                }
                const int target = piece.targets[r - piece.first];
                if (appender_.Add(target, piece.texts[r - piece.first], records[r].time) != nullptr)
                    ++counts_[static_cast<std::size_t>(target)];
            }
            if (!more)
                return;
        }
    }

    std::string Name() const { return archive_.folder(folder_).name; }
    FolderAppender& Appender() { return appender_; }
    const std::vector<int>& Counts() const { return counts_; }

  private:
    // A piece of the data file read at once: enough telexes to share out
    // between the processors, little enough to stay in the caches.
    static constexpr long long kPiece = 2 << 20;

    // The telexes of records first..last-1, their texts in bytes, and the
    // folders they go to once classified.
    struct Piece {
        std::size_t first = 0, last = 0;
        std::string bytes;
        std::vector<std::string_view> texts;
        std::vector<int> targets;
    };

    // Reads the piece that begins with record first. The telexes of a folder
    // lie in the data file in record order; a record that lies before its
    // predecessor starts a piece of its own.
    static void ReadPiece(File& source, std::span<const IndexRecord> records, std::size_t first,
                          Piece& piece) {
        const long long begin = records[first].position - 1;
        const long long limit = begin + std::max<long long>(kPiece, records[first].length);
        long long end = begin;
        std::size_t last = first;
        for (; last < records.size(); ++last) {
            const long long start = records[last].position - 1;
            const long long stop = start + records[last].length;
            if (start < begin || stop > limit)
                break;
            end = std::max(end, stop);
        }
        piece.first = first;
        piece.last = last;
        piece.bytes.resize(static_cast<std::size_t>(end - begin));
        if (source.ReadAt(static_cast<std::uint64_t>(begin), piece.bytes.data(),
                          piece.bytes.size()) != piece.bytes.size()) {
            throw FileError(EIO, source.Path(), "Can't read");  // it became shorter under the run
        }
        piece.texts.clear();
        for (std::size_t r = first; r < last; ++r) {
            piece.texts.push_back(
                std::string_view(piece.bytes)
                    .substr(static_cast<std::size_t>(records[r].position - 1 - begin),
                            static_cast<std::size_t>(records[r].length - 3)));
        }
    }

    std::span<const IndexRecord> Records() const {
        return std::span<const IndexRecord>(index_.records)
            .first(static_cast<std::size_t>(index_.recordCount));
    }

    Archive& archive_;
    int folder_;
    std::vector<int> counts_;
    FolderAppender appender_;
    FolderIndex index_;
};

void CheckNoBackups(const Archive& archive, int folder) {
    if (!HasBackups(archive, folder))
        return;
    throw FilterRefused("A re-filter of " + archive.folder(folder).name +
                        " was interrupted: its backups " + BackupNames(BackupsOf(archive, folder)) +
                        " are still in " + NameOfPath(archive.workFolder()) +
                        ". Put them back first (marevo-cli restore, or Yes when Marevo offers it "
                        "at its start); nothing was changed.");
}

// A folder left out, or unable to take telexes, because a file of it can't
// be read may be back at any moment: the telexes its rules take would go to
// other folders meanwhile and be stored a second time then. As an import
// does, the re-filter waits until every folder can be read.
void CheckFoldersReadable(const Archive& archive, const std::string& name) {
    if (archive.unreadable().empty())
        return;
    const FileFailure& first = archive.unreadable().front();
    throw FilterRefused(NameOfPath(first.File().filename()) + " can't be read (" +
                        first.code().message() + "), so " + name +
                        " was not re-filtered: the telexes of that folder would go to other "
                        "folders; nothing was changed.");
}

}  // namespace

FilterFailed::FilterFailed(const std::exception& cause, const std::string& note)
    : std::runtime_error(FailureText("", cause, "\n") + "\n" + note),
      cause_(FailureText("", cause, "\x1f")),
      note_(note) {}

std::string FilterFailed::Text(const std::string& separator) const {
    std::string text = cause_;
    for (std::size_t at; (at = text.find('\x1f')) != std::string::npos;)
        text.replace(at, 1, separator);
    return text + separator + note_;
}

std::array<fs::path, 2> BackupsOf(const Archive& archive, int folder) {
    const FolderRecord& record = archive.folder(folder);
    return {archive.PathOf(record.dataFile + ".Bak"), archive.PathOf(record.indexFile + ".Bak")};
}

bool HasBackups(const Archive& archive, int folder) {
    const auto backups = BackupsOf(archive, folder);
    return BackupExists(backups[0]) || BackupExists(backups[1]);
}

std::vector<int> FoldersWithBackups(const Archive& archive) {
    std::vector<int> folders;
    for (int folder = 1; folder < archive.folderCount(); ++folder) {
        if (HasBackups(archive, folder))
            folders.push_back(folder);
    }
    return folders;
}

std::string ProgressText(int i, int n) {
    const long percent = n <= 0 ? 100 : std::lround(100.0 * i / n);
    return std::to_string(percent) + "%";
}

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

std::vector<int> FilterFolder(Archive& archive, int folder, const LocaleNames& names,
                              OperationView& view, FilterDisplay& display) {
    // The search results are copies of telexes stored elsewhere, with their
    // folders' headings: storing them would put every one in twice.
    if (folder < 1 || folder >= archive.folderCount())
        return {};
    archive.CheckWritable();
    CheckNoBackups(archive, folder);
    const std::string name = archive.folder(folder).name;
    CheckFoldersReadable(archive, name);
    if (!display.Confirm("Do you realy want to filter " + name + " ?"))
        return {};
    const auto start = std::chrono::steady_clock::now();
    FilterRun run(archive, folder, names, false);
    if (!run.Load())
        return {};

    const auto backups = BackupsOf(archive, folder);
    const FolderRecord& record = archive.folder(folder);
    MakeBackup(archive.PathOf(record.indexFile), backups[1]);
    try {
        MakeBackup(archive.PathOf(record.dataFile), backups[0]);
        WriteFileAtomic(CountsOf(archive, folder), CountsText(archive, folder));
        view.ShowTelexText("Filtering folder " + name);
        display.ClearFileSize();
        run.StoreAll(backups[0],
                     [&](const std::string& percent) { display.ShowProgress(percent); });
        run.Appender().SaveAll();
    } catch (const std::exception& error) {
        run.Appender().SaveAfterFailure();
        run.Appender().ForgetStaleLoaded();
        archive.ForgetLoaded();
        throw FilterFailed(error, "The former content of " + name + " is kept in " +
                                      BackupNames(backups) + " in " +
                                      NameOfPath(archive.workFolder()) +
                                      "; the next start of Marevo, or marevo-cli restore, puts "
                                      "it back.");
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    display.ShowFilterTime("Filter time = " + SecondsText(took.count()));
    run.Appender().ForgetStaleLoaded();
    // Every index is written: the backups are no longer needed, data first
    // (see the order above).
    RemoveFile(backups[0]);
    RemoveFile(CountsOf(archive, folder));
    RemoveFile(backups[1]);
    return run.Counts();
}

std::vector<int> DryRunFilter(Archive& archive, int folder, const LocaleNames& names) {
    if (folder < 1 || folder >= archive.folderCount())
        throw FilterRefused("the search results are never re-filtered");
    const long long telexes = archive.totalTelexes();
    const long long bytes = archive.totalBytes();
    const LoadedFolder loaded = archive.loadedFolder();
    FilterRun run(archive, folder, names, true);
    if (run.Load()) {
        run.StoreAll(archive.PathOf(archive.folder(folder).dataFile), [](const std::string&) {});
    }
    archive.SetTotals(telexes, bytes);
    archive.SetLoaded(loaded);
    return run.Counts();
}

std::string RestoreFolder(Archive& archive, int folder, const LocaleNames& names) {
    archive.CheckWritable();
    if (folder < 1 || folder >= archive.folderCount() || !HasBackups(archive, folder)) {
        throw FilterRefused("There are no re-filter backups of " +
                            (folder >= 0 && folder < archive.folderCount()
                                 ? archive.folder(folder).name
                                 : "folder " + std::to_string(folder)) +
                            " to put back; nothing was changed.");
    }
    const auto backups = BackupsOf(archive, folder);
    const FolderRecord& record = archive.folder(folder);
    const std::string name = record.name;
    const fs::path indexPath = archive.PathOf(record.indexFile);
    const fs::path dataPath = archive.PathOf(record.dataFile);
    const bool data = BackupExists(backups[0]);
    const bool index = BackupExists(backups[1]);
    archive.ForgetLoaded();
    if (index && !data) {
        if (BackupExists(CountsOf(archive, folder)))
            RemoveFile(CountsOf(archive, folder));
        RemoveFile(backups[1]);
        return "The re-filter of " + name +
               " had not begun or had finished; its files are whole. Its leftover backup " +
               NameOfPath(backups[1].filename()) + " was removed.";
    }
    // A restore that failed while it wrote the folder's new pair left it
    // staged: finished first, the folder's files are a pair again.
    archive.FinishCutOffChanges();
    // Without its index backup, the data backup's index is the one a
    // restore cut off had put back, and the folder's data file is the run's,
    // without its index: nothing is read from that.
    LoadedFolder former = FormerPair(name, index ? backups[1] : indexPath, backups[0]);
    // What the folder lists now is read before anything changes: a restore
    // that can't take it refuses with nothing changed. Taking telexes out of
    // the other folders leaves this one's files as they are.
    const std::vector<Telex> now =
        index ? ListedNow(name, indexPath, dataPath) : std::vector<Telex>{};
    // The other folders first: cut off after this, the backups still hold
    // every telex taken out of them. Then the counts go, before the folder is
    // put back, when its backups go too.
    const fs::path countsPath = CountsOf(archive, folder);
    const std::map<std::string, std::int64_t> counts = ReadCounts(countsPath);
    const long long takenBack = TakeBackStoredElsewhere(archive, folder, former, counts);
    if (BackupExists(countsPath))
        RemoveFile(countsPath);

    // What the folder holds now that the backups don't came in since the run
    // was cut off (an import while the restore waited); the rest the run
    // stored again, maybe under shifted times, and is found.
    const long long formerBytes = static_cast<long long>(former.text.size());
    former.text.resize(static_cast<std::size_t>(ListedEnd(former.index, formerBytes)));
    const std::int32_t formerCount = former.recordCount();
    for (const Telex& telex : now) {
        AddLowerTelex(former.index, former.text, dataPath, LowerCase(telex.text), telex.time,
                      names);
    }
    const long long kept = former.recordCount() - formerCount;
    if (kept == 0) {
        if (index)
            PutBack(backups[1], indexPath);
        PutBack(backups[0], dataPath);
    } else {
        former.indexFolder = former.textFolder = folder;
        archive.SetLoaded(std::move(former));
        try {
            archive.WriteFolderPair(folder);
        } catch (...) {
            archive.ForgetLoaded();
            throw;
        }
        archive.ForgetLoaded();
        // The new pair is whole: data backup first (see the order above).
        RemoveFile(backups[0]);
        RemoveFile(backups[1]);
    }
    std::string said =
        name + " is back as it was before its re-filter was interrupted" +
        (kept > 0 ? ", with the " + std::to_string(kept) + " telexes it received since" : "") + ".";
    if (takenBack > 0) {
        said += " The " + std::to_string(takenBack) +
                " telexes the re-filter had stored in other folders were taken out of them.";
    }
    return said;
}

}  // namespace marevo
