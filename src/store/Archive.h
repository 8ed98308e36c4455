// SPDX-License-Identifier: GPL-3.0-or-later
// The archive of one work folder: the folder table, the work-folder totals and
// the one folder loaded in memory, with the operations that read and write
// the folders' files.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/Failure.h"
#include "store/Damage.h"
#include "store/Records.h"

namespace marevo {

// The folder loaded in memory. It knows which folder its index and its text
// belong to (-1: none), so that nothing is ever written into another folder's
// files from it.
struct LoadedFolder {
    int indexFolder = -1;
    int textFolder = -1;
    FolderIndex index;
    std::string text;  // the whole data file
    std::vector<TextMapEntry> textMap{TextMapEntry{}};

    std::int32_t recordCount() const { return index.recordCount; }
    // Text of record r without its marker; "" when the record is not a whole
    // telex of text (a damaged index, or an index over another file).
    std::string_view TelexText(std::int32_t r) const;
    // Text of record r with its marker; "" as for TelexText.
    std::string_view StoredTelex(std::int32_t r) const;
};

// What ends every stored telex in a data file.
inline constexpr std::string_view kTelexMarker = "@@@";

// Why record is not a whole telex of a data file of these bytes, "" when it
// is one: a telex lies inside the file, ends in "@@@" and has a time that is
// a date (IsShownDate). An index read against a data file it doesn't
// describe (a backup put back halfway, a data file cut short) points at text
// that passes the first test only.
std::string NotWholeTelex(const IndexRecord& record, std::int32_t r, std::string_view data);
// "" when every record of index is a whole telex of data; else how many are
// not, and what is wrong with the first of them.
std::string RecordsNotWhole(const FolderIndex& index, std::string_view data);
// Why record r's time is no date Marevo can show ("record 3 has the time
// nan, ..."), "" when it is one.
std::string TimeNotDate(const IndexRecord& record, std::int32_t r);
// "" when the time of every record of index is a date; else how many are
// not, and the first of them. Such a telex can be read, but a re-filter,
// a restore, a move and the duplicate check, which go by the times, refuse
// the folder that lists it.
std::string TimesNotDates(const FolderIndex& index);

inline constexpr const char* kDefaultDataFile = "Default.Tx1";
inline constexpr const char* kDefaultIndexFile = "Default.Tx2";
inline constexpr const char* kDefaultName = " 'Default";
inline constexpr const char* kSearchDataFile = "ExSearch.Tx1";
inline constexpr const char* kSearchIndexFile = "ExSearch.Tx2";
inline constexpr const char* kSearchName = " ! Search Result";
inline constexpr const char* kSearchRule = "$$##%%^^";

// Where the last telex that index lists ends in a data file of dataSize
// bytes: what follows belongs to no telex (the tail of an interrupted run). A
// record that starts inside the file counts up to the file's end at most;
// records outside it are ignored.
std::int64_t ListedEnd(const FolderIndex& index, std::int64_t dataSize);
// How many records of index list text that reaches past the end of a data
// file of dataSize bytes (the file was cut short). A folder like that takes
// no telexes: appended ones would land where those records point.
std::int64_t RecordsBeyondEnd(const FolderIndex& index, std::int64_t dataSize);

// The index files (*.Tx2) of a work folder but the search results', sorted by
// name without regard to letter case, ties by the exact bytes: the order of
// the folder table, which never depends on the directory listing.
std::vector<std::filesystem::path> IndexFilesInOrder(const std::filesystem::path& workFolder);

// An index file as found in the work folder, with the index file and the
// data file its record names.
struct FoundIndexFiles {
    std::filesystem::path found, index, data;
};
// For each found index, the one among those naming the same index file or
// data file (itself included) whose folder enters the table: found under the
// index name its record gives and named as its data file, else found under
// its own name, else the first. Two folders on one file would each write it
// over what the other listed.
std::vector<std::size_t> FoldersOfSameFiles(const std::vector<FoundIndexFiles>& found);

// The records of the two built-in folders as the program makes them.
FolderRecord SearchFolderRecord();
FolderRecord DefaultFolderRecord();

// A write asked of an archive opened read-only: a read-only work folder, or
// one whose lock another Marevo holds.
class ReadOnlyArchive : public std::runtime_error {
  public:
    ReadOnlyArchive(const std::filesystem::path& workFolder, const std::string& why);
};

class Archive {
  public:
    explicit Archive(std::filesystem::path workFolder = {});

    // The work folder, a full path.
    const std::filesystem::path& workFolder() const { return workFolder_; }
    // The folder table: its first folderCount() elements, 0 the search
    // results; elements past them are unused.
    const std::vector<FolderRecord>& folders() const { return folders_; }
    // One folder's record; std::out_of_range outside the table's elements.
    const FolderRecord& folder(int number) const {
        return folders_.at(static_cast<std::size_t>(number));
    }
    // How many folders the table holds, the search results included.
    int folderCount() const { return folderCount_; }
    // The folder the user sees; its contents are the loaded folder's when
    // loadedFolder() says it belongs to it.
    int shownFolder() const { return shownFolder_; }
    long long totalTelexes() const { return totalTelexes_; }  // all folders but the search results
    long long totalBytes() const { return totalBytes_; }      // their data files' sizes
    // The one folder's contents in memory.
    const LoadedFolder& loadedFolder() const { return loaded_; }
    // Data files read into memory, for the view's tests.
    long long foldersRead() const { return foldersRead_; }
    // A read-only archive creates, rewrites and deletes nothing: every write
    // throws ReadOnlyArchive with the reason.
    bool readOnly() const { return readOnly_; }
    const std::string& readOnlyReason() const { return readOnlyReason_; }
    bool keepsSearchResults() const { return keepSearchResults_; }
    // Damage found by the last reading of the table, one finding per file,
    // for the user to be told (DamageText): folders left out, a default index
    // set aside, a change cut off by a crash and finished or undone.
    const std::vector<Damage>& problems() const { return problems_; }
    // The files the last reading of the table could not read, as opposed to
    // damaged ones, which stay damaged. Their folders are left out or can't
    // take telexes, and may be back at any moment: telexes their rules take,
    // stored elsewhere meanwhile, would then be stored twice.
    const std::vector<FileFailure>& unreadable() const { return unreadable_; }

    // Points the archive at another work folder, a full path; the next
    // ReadFolderTable reads its table.
    void SetWorkFolder(std::filesystem::path folder) { workFolder_ = std::move(folder); }
    // Set before the table is read: opened read-only for reason, or open to
    // writes.
    void MakeReadOnly(std::string reason);
    void MakeWritable();
    // Set before the table is read for writing: the search results are kept
    // as they are (made empty only when missing), as the shell's commands
    // want them; otherwise, as at the window's start, they are emptied.
    void KeepSearchResults(bool keep) { keepSearchResults_ = keep; }
    // Lets go of the archive for folder, a work folder that holds none: the
    // table emptied to the search results, the totals made 0, the loaded
    // folder forgotten, writable. Nothing is read or written.
    void CloseFor(std::filesystem::path folder);
    // Makes folder the one the user sees; nothing is loaded.
    void SetShownFolder(int folder) { shownFolder_ = folder; }
    // The totals after a change the store did not count itself (a re-filter
    // put back, telexes appended or taken away again).
    void SetTotals(long long telexes, long long bytes);
    void AddToTotals(long long telexes, long long bytes);

    // Throws ReadOnlyArchive when the archive is open read-only; every
    // operation that writes the work folder asks first.
    void CheckWritable() const;
    // Whether a built-in folder (0 or 1) has no files in a read-only archive;
    // it reads as an empty folder.
    bool Absent(int folder) const;

    // The path of a file name of the folder table, inside the work folder.
    // Throws DamagedFile when the name is not a plain file name (a separator,
    // "..", a NUL): nothing is ever read or written outside the work folder.
    std::filesystem::path PathOf(const std::string& fileName) const;

    // Rebuilds the folder table and the totals from the index files of the
    // work folder, taken in the order of their names without regard to letter
    // case (the default folder then moves to element 1, so the table's order
    // never depends on the directory listing), creates the default folder
    // when missing and recreates the empty search-result files. A writer
    // first finishes or undoes a change a crash cut off. A folder whose
    // index is damaged or whose data file is missing or can't be read is
    // left out and named in problems; an intact index is never touched.
    // A damaged default index (or one whose data file is gone) is kept aside
    // with its data file under names ending ".damaged", and a new empty
    // default folder made. A default index that can't be read is no damaged
    // one: the archive turns read-only, its reason naming the file. Read-
    // only, nothing is written: a missing, damaged or unreadable default
    // folder, and search results no window has made, read as empty folders.
    void ReadFolderTable();
    // Puts the folders of the table (1 to folderCount() - 1) in the order reading the
    // table gives them, after folders were added or renamed during the run,
    // so that a telex goes to the same folder now as after the next start.
    // The shown and loaded folders keep their folders under new numbers.
    void ArrangeFolderTable();

    // Writes the index file of folder from the loaded index, atomically.
    // -1 does nothing. Throws std::logic_error when the loaded index belongs
    // to another folder, std::system_error when the write fails.
    void WriteIndex(int folder);

    // Writes the loaded index and text as folder's two files together, for a
    // change that moves telexes inside the data file (a delete): a crash at
    // any moment leaves both old files or both new ones, once the next
    // writable reading of the table has finished a cut-off write. The new
    // data file is staged as "<data>.new", the new index as "<index>.next";
    // the index staged whole is the sign that both are, and both then take
    // their places. Throws std::system_error (FileFailure) when the old files
    // are still in place; the staged files are then gone. When they can't
    // take their places after that, the archive turns read-only until the
    // next writable opening finishes the write (see StopUnfinished).
    void WriteFolderPair(int folder);
    // Writes a move as one change of two folders: source's files as
    // sourceState holds them (without the telex) and target's as
    // targetState does (with it). All four are staged whole ("<data>.new",
    // "<index>.new"), then "<source index>.move", naming target's index, is
    // the sign that they are, and they take their places. A failure before
    // that sign leaves every file as it was (nothing staged is left) and
    // says the telex was not moved; after it, as WriteFolderPair.
    void WriteMovePairs(int source, const LoadedFolder& sourceState, int target,
                        const LoadedFolder& targetState);
    // Renames folder's two files to those renamed names, its index written
    // again to name them. The new index is written whole first, as
    // "<old index>.rename": from then on the rename is finished, now or at
    // the next writable opening. Refuses (FileFailure) a data file that
    // isn't there and new names taken already; the table is not changed.
    void RenameFolderFiles(int folder, const FolderRecord& renamed);
    // Finishes the renames, moves and pair writes a crash cut off after they
    // were written whole, and removes what was staged of one cut off before;
    // each is told in problems. Called by ReadFolderTable for a writer.
    void FinishCutOffChanges();

    // Puts a folder whose files are made at the end of the table; returns
    // its number.
    int AddFolder(FolderRecord record);
    // Replaces folder's record in the table, once its files say what it says.
    void SetFolder(int folder, FolderRecord record);
    // Forgets the loaded folder, which then belongs to no folder and is never
    // written back.
    void ForgetLoaded() { loaded_ = LoadedFolder{}; }
    // A copy of the archive, without the loaded folder, which may be large,
    // that reads the same work folder and writes nothing: read-only for
    // reason.
    Archive ReadOnlyCopy(std::string reason) const;
    // Hands over the loaded folder, which is then forgotten as above.
    LoadedFolder TakeLoaded();
    // Puts folder in memory as the loaded one, as its caller built it: its
    // indexFolder and textFolder say which folder's files it may be written
    // into.
    void SetLoaded(LoadedFolder folder) { loaded_ = std::move(folder); }
    // Moves the time of record rec of the loaded folder by days, in memory;
    // the index is written with the next WriteIndex. The date order stays.
    void ShiftTime(std::int32_t rec, double days);

    // Gives folder an empty index (its data file is created when missing and
    // kept when present) and writes it. The loaded index is replaced.
    void InitFolder(int folder);

    // Reads folder's index into the loaded state and sorts its date order.
    // Throws std::system_error or DamagedFile.
    void LoadIndex(int folder);
    // Reads folder's data file into text (a missing one is created, or
    // in a read-only archive read as empty).
    void LoadFolderText(int folder);
    // Both: the folder's index, date order and text loaded.
    void LoadFolder(int folder);
    // Makes folder the shown one and loads it whole, with its text map, as
    // the window has it before a command acts on a telex of it.
    void OpenFolder(int folder);
    // A folder's contents (index, date order, text) as a value of its own,
    // as LoadIndex and LoadFolderText read them; what is loaded stays.
    LoadedFolder ReadFolder(int folder);
    // Writes text as folder's data file, atomically. Throws
    // std::logic_error when the loaded text belongs to another folder.
    void SaveFolderText(int folder);

    // Builds textMap for the loaded folder: one entry per record, sorted by
    // the position just past its stored telex.
    void BuildTextMap();

    // Removes record rec of the loaded folder, which must be the shown folder,
    // from its text and index, writes both files and rebuilds the text map.
    void DeleteTelex(std::int32_t rec);

    // Deletes record rec from the shown folder and appends it unchanged to
    // folder target; the shown folder is loaded again at the end. Refuses
    // (DamagedFile, nothing changed) when either folder lists a telex whose
    // time is no date.
    void MoveTelex(std::int32_t rec, int target);

    // Throws DamagedFile naming folder's index when index lists a telex
    // whose time is no date (TimesNotDates).
    void RefuseTimesNotDates(int folder, const FolderIndex& index) const;

  private:
    // A change written whole and recorded that could not take its place:
    // its files are half old, half new until the next writable opening
    // finishes it, so the archive takes no other change and forgets what it
    // had loaded. Throws a std::system_error that says so, with cause's code.
    [[noreturn]] void StopUnfinished(const std::string& change, const std::exception& cause);
    // Each puts what its sign stands for in place, from wherever a cut-off
    // earlier try left it, and returns what to tell. DamagedFile: the sign
    // isn't one of ours, or what it would change is in the way.
    Damage FinishRename(const std::filesystem::path& record);
    Damage FinishMove(const std::filesystem::path& record);
    void FinishPairWrite(const std::filesystem::path& stagedIndex);
    // Puts a new empty default folder at element at (a damaged or orphaned
    // default index and its text set aside first, and told); read-only, an
    // absent one. Returns at.
    int MakeDefaultFolder(const std::optional<Damage>& trouble, int at);
    // Throws std::out_of_range for a folder number outside the table.
    void CheckFolder(int folder) const;
    // What LoadIndex and LoadFolderText do, into any folder's contents.
    void ReadIndexInto(LoadedFolder& into, int folder) const;
    void ReadTextInto(LoadedFolder& into, int folder);
    std::array<bool, 2> absent_{};

    std::filesystem::path workFolder_;
    std::vector<FolderRecord> folders_;  // the first folderCount_ elements used
    int folderCount_ = 1;                // the search results, before any table is read
    int shownFolder_ = 0;
    long long totalTelexes_ = 0;
    long long totalBytes_ = 0;
    LoadedFolder loaded_;
    long long foldersRead_ = 0;
    bool readOnly_ = false;
    std::string readOnlyReason_;
    bool keepSearchResults_ = false;
    std::vector<Damage> problems_;
    std::vector<FileFailure> unreadable_;
};

// The text map of a folder's index: one entry per record, sorted by the
// position just past its stored telex; the single entry (0, 0) when empty.
std::vector<TextMapEntry> TextMapOf(const FolderIndex& index);

// Sorts the entries of a text map from first up to end (not included)
// ascending by end (equal ends, which only a damaged index gives, by
// record). A range of one entry or none does nothing; a longer one outside
// the map throws std::out_of_range.
void SortTextMap(std::vector<TextMapEntry>& map, std::int32_t first, std::int32_t end);

}  // namespace marevo
