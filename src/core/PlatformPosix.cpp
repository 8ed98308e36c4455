// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer on POSIX systems, Linux first: descriptors with fsync,
// rename with an fsync of the folder, flock and memmem.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/inotify.h>
#endif

#include <cerrno>

#include "core/Failure.h"
#include "core/Files.h"
#include "core/Platform.h"
#include "core/PlatformSteps.h"

namespace marevo {
namespace {

int OpenDescriptor(const std::filesystem::path& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Opening never waits for a pipe's other end (O_NONBLOCK; the descriptor of
// a plain file then goes back to blocking), and a write never goes through a
// link (O_NOFOLLOW).
int Flags(File::Mode mode) {
    switch (mode) {
        case File::Mode::Read:
            return O_RDONLY | O_NONBLOCK;
        case File::Mode::Update:
            return O_RDWR | O_NONBLOCK | O_NOFOLLOW;
        case File::Mode::Append:
            break;
    }
    return O_RDWR | O_CREAT | O_APPEND | O_NONBLOCK | O_NOFOLLOW;
}

// What a file of this status is, when it is no plain file.
std::error_code KindError(mode_t mode) {
    if (S_ISDIR(mode))
        return std::make_error_code(std::errc::is_a_directory);
    if (S_ISLNK(mode))
        return NotPlainFileError(NotPlainFile::Link);
    if (S_ISFIFO(mode))
        return NotPlainFileError(NotPlainFile::Pipe);
    if (S_ISSOCK(mode))
        return NotPlainFileError(NotPlainFile::Socket);
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return NotPlainFileError(NotPlainFile::Device);
    return NotPlainFileError(NotPlainFile::Other);
}

// The failure of an open, said as what stands there where the system's words
// would hide it: ELOOP for a link refused by O_NOFOLLOW, ENXIO for a socket.
std::error_code OpenError(const std::filesystem::path& path, int error) {
    struct stat status;
    if ((error == ELOOP && ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) ||
        (error == ENXIO && ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)))
        return KindError(status.st_mode);
    return {error, std::generic_category()};
}

// Opens path with flags (O_NONBLOCK among them) as a plain file: anything
// else is closed again and refused. Throws std::system_error after doing.
int OpenPlainFile(const std::filesystem::path& path, int flags, std::string_view doing) {
    const int fd = OpenDescriptor(path, flags);
    if (fd < 0)
        throw FileError(OpenError(path, errno), path, doing);
    struct stat status;
    std::error_code refused;
    if (::fstat(fd, &status) != 0)
        refused = std::error_code(errno, std::generic_category());
    else if (!S_ISREG(status.st_mode))
        refused = KindError(status.st_mode);
    if (refused) {
        ::close(fd);
        throw FileError(refused, path, doing);
    }
    const int now = ::fcntl(fd, F_GETFL);
    if (now >= 0 && (now & O_NONBLOCK) != 0)
        ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    return fd;
}

// Calls readSome(bytes done so far) until size bytes are read or the file
// ends; readSome returns what read(2) returns.
template <typename ReadSome>
std::size_t ReadFully(const std::filesystem::path& path, std::size_t size, ReadSome readSome) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = readSome(done);
        if (got == 0)
            break;
        if (got < 0 && errno != EINTR)
            throw FileError(errno, path, "Can't read");
        done += got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    return done;
}

// Calls writeSome(the bytes left, bytes done so far) until all of bytes are
// written; writeSome returns what write(2) returns.
template <typename WriteSome>
void WriteFully(const std::filesystem::path& path, std::string_view bytes, WriteSome writeSome) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = writeSome(bytes.substr(done), done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            throw FileError(put < 0 ? errno : EIO, path, "Can't write");
        done += static_cast<std::size_t>(put);
    }
}

// A rename is only durable once the folder that holds the names is synced;
// a folder that can't be synced is a failure of the rename. A file system
// that has no sync for folders (EINVAL) keeps its names by its own means.
void SyncFolder(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.empty() ? "." : path;
    const char* const attempt = "Can't sync the folder";
    if (const int error = AskBeforeStep(FileStep::SyncFolder, folder))
        throw FolderNotSynced(error, folder, attempt);
    const int fd = OpenDescriptor(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        throw FolderNotSynced(errno, folder, attempt);
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (synced != 0 && error != EINVAL)
        throw FolderNotSynced(error, folder, attempt);
}

}  // namespace

File::File(const std::filesystem::path& path, Mode mode)
    : path_(path), append_(mode == Mode::Append) {
    BeforeStep(FileStep::Open, path, "Can't open");
    handle_ = OpenPlainFile(path, Flags(mode), "Can't open");
}

File::~File() {
    if (IsOpen())
        ::close(static_cast<int>(handle_));
}

std::uint64_t File::Size() const {
    struct stat status;
    if (::fstat(static_cast<int>(handle_), &status) != 0)
        throw FileError(errno, path_, "Can't read the size of");
    return static_cast<std::uint64_t>(status.st_size);
}

std::size_t File::Read(char* buffer, std::size_t size) {
    const int fd = static_cast<int>(handle_);
    return ReadFully(path_, size,
                     [&](std::size_t done) { return ::read(fd, buffer + done, size - done); });
}

std::size_t File::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
    const int fd = static_cast<int>(handle_);
    return ReadFully(path_, size, [&](std::size_t done) {
        return ::pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
    });
}

void File::Write(std::string_view bytes) {
    BeforeStep(FileStep::Write, path_, "Can't write");
    const int fd = static_cast<int>(handle_);
    WriteFully(path_, bytes, [&](std::string_view rest, std::size_t) {
        return ::write(fd, rest.data(), rest.size());
    });
}

void File::WriteAt(std::uint64_t offset, std::string_view bytes) {
    BeforeStep(FileStep::Write, path_, "Can't write");
    const int fd = static_cast<int>(handle_);
    WriteFully(path_, bytes, [&](std::string_view rest, std::size_t done) {
        return ::pwrite(fd, rest.data(), rest.size(), static_cast<off_t>(offset + done));
    });
}

void File::Sync() {
    BeforeStep(FileStep::Sync, path_, "Can't sync");
    if (::fsync(static_cast<int>(handle_)) != 0)
        throw FileError(errno, path_, "Can't sync");
}

void File::Truncate(std::uint64_t size) {
    BeforeStep(FileStep::Resize, path_, "Can't resize");
    if (::ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) != 0)
        throw FileError(errno, path_, "Can't resize");
}

void File::Close() {
    const int fd = static_cast<int>(std::exchange(handle_, kClosed));
    // After a failed close the descriptor is gone all the same (Linux), so
    // it is never closed twice.
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR)
        throw FileError(errno, path_, "Can't close");
}

// Like mkstemp, but the new file gets the permissions of any other new file
// (0666 less the umask): mkstemp's owner-only file would pass its mode on to
// every index and data file that a rewrite replaces.
std::optional<std::intptr_t> CreateNewFile(const std::filesystem::path& temp, bool lastTry) {
    const int fd = OpenDescriptor(temp, O_WRONLY | O_CREAT | O_EXCL);
    if (fd >= 0)
        return fd;
    if (errno != EEXIST || lastTry)
        throw FileError(errno, temp, "Can't create");
    return std::nullopt;
}

void TakePermissionsOf(std::intptr_t handle, const std::filesystem::path& model) noexcept {
    struct stat status;
    if (::lstat(model.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return;
    // A file system that keeps no modes (FAT on a stick) may refuse; the file
    // then has what any new file there has.
    (void)::fchmod(static_cast<int>(handle), status.st_mode & 0777);
}

std::error_code NotPlainFileAt(const std::filesystem::path& path) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0)
        return errno == ENOENT ? std::error_code() : std::error_code(errno, std::generic_category());
    return S_ISREG(status.st_mode) ? std::error_code() : KindError(status.st_mode);
}

void ReplaceWithTemp(const std::filesystem::path& temp, const std::filesystem::path& target) {
    BeforeStep(FileStep::Rename, target, "Can't replace");
    if (::rename(temp.c_str(), target.c_str()) != 0)
        throw FileError(errno, target, "Can't replace");
    SyncFolder(target.parent_path());
}

void ReplaceWithTempUnsynced(const std::filesystem::path& temp,
                             const std::filesystem::path& target) {
    BeforeStep(FileStep::Rename, target, "Can't replace");
    if (::rename(temp.c_str(), target.c_str()) != 0)
        throw FileError(errno, target, "Can't replace");
}

void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (const int error = AskBeforeStep(FileStep::Rename, to))
        throw FileError(error, to, RenameAttempt(from));
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw FileError(errno, to, RenameAttempt(from));
    SyncFolder(to.parent_path());
}

bool RemoveFile(const std::filesystem::path& path, std::error_code& ec) noexcept {
    if (!BeforeStep(FileStep::Remove, path, ec))
        return false;
    if (::unlink(path.c_str()) == 0)
        return true;
    if (errno != ENOENT)
        ec = std::error_code(errno, std::generic_category());
    return false;
}

void LinkFile(const std::filesystem::path& existing, const std::filesystem::path& link,
              std::error_code& ec) noexcept {
    if (BeforeStep(FileStep::Link, link, ec) && ::link(existing.c_str(), link.c_str()) != 0)
        ec = std::error_code(errno, std::generic_category());
}

void CopyToNewFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    BeforeStep(FileStep::Copy, to, "Can't copy to");
    std::error_code ec;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, ec);
    if (ec)
        throw FileError(ec, to, "Can't copy to");
}

void ResizeFile(const std::filesystem::path& path, std::uint64_t size) {
    BeforeStep(FileStep::Resize, path, "Can't resize");
    // truncate(2) would follow a link and cut the file it names.
    const int fd = OpenPlainFile(path, O_WRONLY | O_NONBLOCK | O_NOFOLLOW, "Can't resize");
    int done;
    do {
        done = ::ftruncate(fd, static_cast<off_t>(size));
    } while (done != 0 && errno == EINTR);
    const int error = errno;
    ::close(fd);
    if (done != 0)
        throw FileError(error, path, "Can't resize");
}

std::optional<FileLock> FileLock::TryLock(const std::filesystem::path& path) {
    File file(path, File::Mode::Append);
    // flock rather than fcntl locks: those belong to the process, so closing
    // any other descriptor of the file (a reader's) would drop them.
    if (::flock(static_cast<int>(file.handle_), LOCK_EX | LOCK_NB) == 0)
        return FileLock(std::move(file));
    if (errno == EWOULDBLOCK)
        return std::nullopt;
    throw FileError(errno, path, "Can't lock");
}

void PrepareToFill(char* data, std::size_t size) {
#ifdef __linux__
    // Only whole pages inside the block: the memory around it is another's.
    constexpr std::uintptr_t kPage = 4096;
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t end = begin + size;
    const std::uintptr_t largeBegin = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t largeEnd = end & ~(kLargePage - 1);
    if (largeBegin < largeEnd) {
        ::madvise(reinterpret_cast<void*>(largeBegin), largeEnd - largeBegin, MADV_HUGEPAGE);
    }
#ifdef MADV_POPULATE_WRITE
    const std::uintptr_t pageBegin = (begin + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t pageEnd = end & ~(kPage - 1);
    // A kernel before 5.14 refuses it; the pages then come as they are filled.
    if (pageBegin < pageEnd) {
        ::madvise(reinterpret_cast<void*>(pageBegin), pageEnd - pageBegin, MADV_POPULATE_WRITE);
    }
#endif
#else
    (void)data;
    (void)size;
#endif
}

#ifdef __linux__
FolderWatch::FolderWatch(const std::filesystem::path& folder) {
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0)
        throw FileError(errno, folder, "Can't watch");
    watch_ = ::inotify_add_watch(fd, folder.c_str(),
                                 IN_CREATE | IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_MOVED_TO |
                                     IN_MOVED_FROM | IN_DELETE);
    if (watch_ < 0) {
        const int error = errno;
        ::close(fd);
        throw FileError(error, folder, "Can't watch");
    }
    handle_ = fd;
}

FolderWatch::~FolderWatch() {
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
}

bool FolderWatch::Wait(int milliseconds) {
    pollfd wanted{static_cast<int>(handle_), POLLIN, 0};
    if (::poll(&wanted, 1, milliseconds) <= 0)
        return false;
    // The events themselves don't matter, only that some came.
    alignas(inotify_event) char events[4096];
    while (::read(static_cast<int>(handle_), events, sizeof events) > 0) {
    }
    return true;
}
#else
// Without inotify the folder is looked at again each time the wait ends.
FolderWatch::FolderWatch(const std::filesystem::path& folder) {
    if (!std::filesystem::is_directory(folder))
        throw FileError(ENOTDIR, folder, "Can't watch");
}
FolderWatch::~FolderWatch() = default;
bool FolderWatch::Wait(int milliseconds) {
    ::poll(nullptr, 0, milliseconds);
    return true;
}
#endif

long CurrentProcessId() {
    return static_cast<long>(::getpid());
}

bool ProcessRunning(long processId) {
    if (processId <= 0 || static_cast<long>(static_cast<pid_t>(processId)) != processId)
        return false;
    // EPERM: it runs, under another user.
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno != ESRCH;
}

bool CanWriteFolder(const std::filesystem::path& folder) {
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::error_code CannotEnter(const std::filesystem::path& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0)
        return {errno, std::generic_category()};
    if (!S_ISDIR(status.st_mode))
        return std::make_error_code(std::errc::not_a_directory);
    if (::access(folder.c_str(), X_OK) != 0)
        return {errno, std::generic_category()};
    return {};
}

std::filesystem::path ExecutablePath() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
}

std::filesystem::path PathOfName(const std::string& cp1252Name) {
    return std::filesystem::path(cp1252Name);
}

std::string NameOfPath(const std::filesystem::path& path) {
    return path.string();
}

bool IsNoMediumError(const std::error_code& code) {
#ifdef ENOMEDIUM
    return code.value() == ENOMEDIUM && (code.category() == std::generic_category() ||
                                         code.category() == std::system_category());
#else
    (void)code;
    return false;
#endif
}

std::size_t LibraryFindBytes(std::string_view haystack, std::string_view needle) {
    if (needle.empty())
        return 0;
    const void* hit = ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size());
    return hit == nullptr
               ? std::string_view::npos
               : static_cast<std::size_t>(static_cast<const char*>(hit) - haystack.data());
}

void SetBinaryStandardOutput() {}

}  // namespace marevo
