// SPDX-License-Identifier: GPL-3.0-or-later
// The few services of the operating system that standard C++ doesn't offer:
// files opened by path with sync and truncate, a unique temporary file and
// its atomic replacement of a target, renames, removals, links, copies and
// resizes of files, an exclusive lock file, the executable's own path, the
// archive's Windows-1252 file names as paths, and a fast byte search.
// PlatformPosix.cpp and PlatformWindows.cpp implement it (FindBytes itself is
// in ByteSearch.cpp, on the processor's SSE2 intrinsics; the watch over every
// step, and what is the same on every system, in PlatformSteps.cpp); no other
// file of the program includes a header of the operating system, nor changes
// a file or folder but through here.
//
// Failures throw std::system_error whose text names the file and whose code
// keeps the system's own error and description.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace marevo {

// What stands at a path where a plain file belongs, when it is none: a
// reader never opens it in a way that waits (a pipe with no writer), and
// nothing is written through a link. As an error code it reads "a pipe, not
// a plain file".
enum class NotPlainFile {
    Link = 1,  // a symbolic link (on Windows, a symbolic link or a junction)
    Pipe,      // a FIFO
    Socket,
    Device,  // a character or block device
    Other,
};
std::error_code NotPlainFileError(NotPlainFile kind);

// Why path, which names a file of the archive, is no plain file there: a
// NotPlainFileError, std::errc::is_a_directory for a folder, or the system's
// error when it can't be looked at. A clear code for a plain file and for
// nothing at all (no such file). A link is judged itself, never what it
// names. Never opens the file.
std::error_code NotPlainFileAt(const std::filesystem::path& path);

// A file open by path, closed when the object goes. Readers and writers of
// one file never lock each other out, and an open file can be renamed over.
// Only a plain file is opened: anything else (a pipe, a socket, a device, a
// folder) is refused without waiting for it, with a NotPlainFileError or
// std::errc::is_a_directory. Reading follows a link to the file it names (a
// received telex file, Telex.Ini); writing (Update, Append) never goes
// through one: a link in the path's last place is refused as
// NotPlainFile::Link. (On Windows a handle follows a link; the folder table
// finds the archive's links and leaves their folders out before anything
// writes.)
class File {
  public:
    enum class Mode {
        Read,    // an existing file, for reading
        Update,  // an existing file, read and written in place
        Append,  // created empty when missing; readable, and every write goes to the end
    };

    File() = default;
    // Opens path in mode. Throws std::system_error.
    File(const std::filesystem::path& path, Mode mode);
    ~File();
    File(File&& other) noexcept
        : path_(std::move(other.path_)),
          handle_(std::exchange(other.handle_, kClosed)),
          append_(other.append_) {}
    File& operator=(File&& other) noexcept {
        if (this != &other) {
            File old(std::move(*this));  // closes what this held
            path_ = std::move(other.path_);
            handle_ = std::exchange(other.handle_, kClosed);
            append_ = other.append_;
        }
        return *this;
    }

    bool IsOpen() const { return handle_ != kClosed; }
    const std::filesystem::path& Path() const { return path_; }

    // The file's size now.
    std::uint64_t Size() const;
    // Reads from the current position on into buffer; fewer than size bytes
    // only at the end of the file.
    std::size_t Read(char* buffer, std::size_t size);
    // Reads from offset on, fewer than size bytes only at the end of the
    // file. The position of a later Read is unspecified.
    std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size);
    // Writes all of bytes (at the end in Append mode), or throws; after a
    // throw, part of bytes may be in the file.
    void Write(std::string_view bytes);
    // Writes all of bytes from offset on, in Update mode, or throws; after a
    // throw, part of bytes may be in the file.
    void WriteAt(std::uint64_t offset, std::string_view bytes);
    // Puts the file's data and size on the disk.
    void Sync();
    // Cuts or extends the file to size bytes.
    void Truncate(std::uint64_t size);
    // Closes the file, reporting a failure of the close itself.
    void Close();

  private:
    static constexpr std::intptr_t kClosed = -1;
    File(std::filesystem::path path, std::intptr_t handle)
        : path_(std::move(path)), handle_(handle) {}
    friend File CreateTempBeside(const std::filesystem::path& target,
                                 const std::filesystem::path& placeOf);
    friend class FileLock;

    std::filesystem::path path_;
    std::intptr_t handle_ = kClosed;  // a descriptor, or a HANDLE on Windows
    bool append_ = false;
};

// Creates a new empty file beside target for writing, named after target
// with a suffix that no other process or thread is using. Its permissions
// are those of the plain file target when there is one (what replaces a
// file keeps the mode it had), else those of any new file (the umask's).
File CreateTempBeside(const std::filesystem::path& target);
// The same for a file that will take the place of another one than target
// (a staged file, renamed over placeOf later): it gets placeOf's
// permissions when that is a plain file.
File CreateTempBeside(const std::filesystem::path& target, const std::filesystem::path& placeOf);

// Gives the file at from the name to, in one step; an existing file to is
// replaced. Asks the system to put the change on the disk before it returns
// (the folder's fsync on POSIX). Throws std::system_error naming the file;
// FolderNotSynced (Failure.h) when the rename is made but its folder could
// not be synced.
void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);
void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                std::error_code& ec) noexcept;

// Removes a file (never a folder). False when there was none. Throws
// std::system_error naming the file.
bool RemoveFile(const std::filesystem::path& path);
// The same, the failure kept in ec (none for a file that wasn't there).
bool RemoveFile(const std::filesystem::path& path, std::error_code& ec) noexcept;

// Makes link a second name of the file existing, never replacing a file of
// that name (std::errc::file_exists then). The failure is kept in ec.
void LinkFile(const std::filesystem::path& existing, const std::filesystem::path& link,
              std::error_code& ec) noexcept;

// Copies the file from to a new file to; refuses (std::errc::file_exists) to
// replace a file of that name. Throws std::system_error naming the file.
void CopyToNewFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Cuts or extends the plain file at path to size bytes, never through a
// link (as File's writing refuses it). Throws std::system_error.
void ResizeFile(const std::filesystem::path& path, std::uint64_t size);
void ResizeFile(const std::filesystem::path& path, std::uint64_t size,
                std::error_code& ec) noexcept;

// Creates a folder and the folders above it that are missing.
void CreateFolders(const std::filesystem::path& folder, std::error_code& ec) noexcept;

// Puts the closed file temp, which lies in target's folder (CreateTempBeside),
// in target's place in one step: a reader finds the old or the new file,
// never none and never a mix. Asks the system to put the change on the disk
// before it returns (the folder's fsync on POSIX). Throws std::system_error:
// target is then untouched, but for FolderNotSynced (Failure.h), thrown when
// temp is in target's place and the folder could not be synced.
void ReplaceWithTemp(const std::filesystem::path& temp, const std::filesystem::path& target);
// The same without waiting for the disk, for a file that can always be made
// again (an export): a crash may lose the new file, never leave half of it.
void ReplaceWithTempUnsynced(const std::filesystem::path& temp,
                             const std::filesystem::path& target);

// An exclusive lock on a lock file, held while the object lives. The system
// drops it when the process ends, however it ends, so a crash never leaves
// the file locked.
class FileLock {
  public:
    // Takes the lock on path (creating the file when missing) without
    // waiting: none when another process, or another FileLock, holds it.
    // Throws std::system_error when the file can't be opened or locked.
    static std::optional<FileLock> TryLock(const std::filesystem::path& path);

    // Replaces the lock file's text by who: who holds the lock, for others
    // to read with ReadLockOwner while it is held. Throws std::system_error.
    void WriteOwner(std::string_view who) {
        file_.Truncate(0);
        file_.Write(who);  // the file is open for appending: this lands at 0
    }

  private:
    explicit FileLock(File file) : file_(std::move(file)) {}
    File file_;
};

// Changes in one folder: files made, written, renamed or deleted in it. The
// system tells of them; nothing is listed over and over while all is quiet.
class FolderWatch {
  public:
    // Starts watching folder. Throws std::system_error.
    explicit FolderWatch(const std::filesystem::path& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Waits at most milliseconds for a change; true when one came (all the
    // changes that came by then count as one).
    bool Wait(int milliseconds);

  private:
    std::intptr_t handle_ = -1;  // an inotify descriptor, or a change notification HANDLE
    int watch_ = -1;
};

// The text the holder of a lock file wrote into it (at most 4096 bytes);
// readable while the lock is held. Throws std::system_error.
inline std::string ReadLockOwner(const std::filesystem::path& path) {
    File file(path, File::Mode::Read);
    std::string text(4096, '\0');
    text.resize(file.Read(text.data(), text.size()));
    return text;
}

// The steps of the layer that open, change or sync a file or folder.
enum class FileStep {
    Open,        // a file opened or created, for reading or writing
    Write,       // bytes written to an open file
    Sync,        // an open file's data put on the disk
    Resize,      // a file cut or extended
    Rename,      // a file given another name (a temporary one put in place, too)
    Link,        // a second name made for a file
    Copy,        // a file copied to a new one
    Remove,      // a file removed
    MakeFolder,  // a folder created
    SyncFolder,  // the names in a folder put on the disk, after a rename
};

// The name of a step as a fault test prints it ("rename").
const char* StepName(FileStep step);

// For fault tests, as a crash or a failing disk would act: hook is asked
// before every step of the layer, with the file or folder it concerns; 0 lets
// the step go on, any other value is the error number (errno) the step then
// fails with, as if the system had said so. The hook may also end the
// process. Set once, before any other thread runs; the programs as shipped
// never set one. Null removes it.
using FileStepHook = int (*)(FileStep step, const std::filesystem::path& path);
void SetFileStepHookForTests(FileStepHook hook);

// What the hook says of a step: 0 when none is set.
int AskBeforeStep(FileStep step, const std::filesystem::path& path);

// Asks the system to back a block of fresh memory that is about to be filled
// at once, in large pages where it can: filling it then costs no page fault
// per page. Changes no byte of the block; does nothing where the system
// can't.
void PrepareToFill(char* data, std::size_t size);

// The running program's own file; empty when the system can't tell.
std::filesystem::path ExecutablePath();

// The running program's process id, as the system's tools show it.
long CurrentProcessId();

// Whether a process of that id runs on this machine now (or may: one the
// system won't tell about counts as running). An id can be used again once
// its process has ended, so "running" may be another program.
bool ProcessRunning(long processId);

// Whether this process may create files in folder (an installed program's
// folder is not writable by its users).
bool CanWriteFolder(const std::filesystem::path& folder);

// Why folder can't be entered (made a process's current folder), as entering
// it would fail: it is missing, no folder, or may not be searched. A clear
// code when it can be. Nothing changes the current folder: every path the
// program uses is a full one.
std::error_code CannotEnter(const std::filesystem::path& folder);

// The path of a file name kept in the archive's files as Windows-1252 bytes:
// the bytes as they are on POSIX, the same characters in UTF-16 on Windows
// (never through the machine's ANSI code page).
std::filesystem::path PathOfName(const std::string& cp1252Name);

// The Windows-1252 name of a path, for names read from a directory listing;
// a character outside the code page becomes '?' (never on POSIX, where the
// bytes are kept as they are).
std::string NameOfPath(const std::filesystem::path& path);

// Whether an error says that a drive holds no medium, as a floppy drive
// without its disk does (ENOMEDIUM; ERROR_NOT_READY on Windows).
bool IsNoMediumError(const std::error_code& code);

// The position of the first needle in haystack; npos when there is none, 0
// for an empty needle. ByteSearch.cpp: its own SSE2 search where the
// processor has SSE2 (every x86-64), the rest of the haystack handed to
// LibraryFindBytes when that search would grow quadratic (with memmem it
// then stays linear; the portable search of Windows doesn't promise that);
// elsewhere LibraryFindBytes alone.
std::size_t FindBytes(std::string_view haystack, std::string_view needle);

// FindBytes by the C library's memmem, whose time stays linear in the
// haystack; FindBytesPortable where the library has none (Windows).
std::size_t LibraryFindBytes(std::string_view haystack, std::string_view needle);

// The search LibraryFindBytes makes where the C library has no memmem; in
// this header so that the benchmark can time it beside memmem on Linux.
inline std::size_t FindBytesPortable(std::string_view haystack, std::string_view needle) {
    // One byte is a memchr, which find makes; the skip table would not pay.
    if (needle.size() < 2)
        return haystack.find(needle);
    const auto hit = std::search(haystack.begin(), haystack.end(),
                                 std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
    return hit == haystack.end() ? std::string_view::npos
                                 : static_cast<std::size_t>(hit - haystack.begin());
}

// Standard output passes bytes as they are written: on Windows it would
// otherwise write every LF as CR LF.
void SetBinaryStandardOutput();

}  // namespace marevo
