// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer on Windows: file handles that let others read, write
// and rename the file, MoveFileExW, LockFileEx, and the Windows-1252 code
// page for the archive's file names.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/Files.h"
#include "core/Platform.h"
#include "core/PlatformSteps.h"
#include "core/Text.h"

namespace marevo {
namespace {

// As on POSIX, an open file never keeps another handle from reading or
// writing it, nor a rewrite from renaming its new file over it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;  // per ReadFile or WriteFile call
// Locks on Windows are mandatory: a lock over the owner's text would keep
// everyone else from reading it. The lock covers one byte far past it.
constexpr std::uint64_t kLockOffset = std::uint64_t{1} << 62;
// An offset of all ones asks WriteFile for the end of the file.
constexpr std::uint64_t kEndOfFile = ~std::uint64_t{0};

HANDLE Native(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

std::system_error LastError(const std::filesystem::path& path, std::string_view doing,
                            DWORD error = ::GetLastError()) {
    return FileError(std::error_code(static_cast<int>(error), std::system_category()), path, doing);
}

HANDLE OpenHandle(const std::filesystem::path& path, DWORD access, DWORD disposition) {
    return ::CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(offset);
    where.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return where;
}

DWORD Chunk(std::size_t left) {
    return static_cast<DWORD>(std::min(left, kMaxChunk));
}

// An offset that stands for the file's own position.
constexpr std::uint64_t kAtPosition = kEndOfFile - 1;

// Writes all of bytes at offset (kEndOfFile: at the end, kAtPosition: at the
// file's position), or throws.
void WriteAll(HANDLE handle, const std::filesystem::path& path, std::string_view bytes,
              std::uint64_t offset) {
    while (!bytes.empty()) {
        OVERLAPPED where = At(offset);
        DWORD put = 0;
        if (!::WriteFile(handle, bytes.data(), Chunk(bytes.size()), &put,
                         offset == kAtPosition ? nullptr : &where)) {
            throw LastError(path, "Can't write");
        }
        if (put == 0)
            throw LastError(path, "Can't write", ERROR_WRITE_FAULT);
        bytes.remove_prefix(put);
        if (offset != kEndOfFile && offset != kAtPosition)
            offset += put;
    }
}

}  // namespace

File::File(const std::filesystem::path& path, Mode mode)
    : path_(path), append_(mode == Mode::Append) {
    BeforeStep(FileStep::Open, path, "Can't open");
    const DWORD access = mode == Mode::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    const HANDLE handle =
        OpenHandle(path, access, mode == Mode::Append ? OPEN_ALWAYS : OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE)
        throw LastError(path, "Can't open");
    // A folder can't be opened this way at all; a pipe or a device (a name
    // such as CON) is refused before anything is read from it. A link is
    // followed here: the folder table finds the archive's links
    // (NotPlainFileAt) and leaves their folders out before anything writes.
    if (const DWORD type = ::GetFileType(handle); type != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        throw FileError(
            NotPlainFileError(type == FILE_TYPE_PIPE ? NotPlainFile::Pipe : NotPlainFile::Device),
            path, "Can't open");
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
}

File::~File() {
    if (IsOpen())
        ::CloseHandle(Native(handle_));
}

std::uint64_t File::Size() const {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(Native(handle_), &size))
        throw LastError(path_, "Can't read the size of");
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::size_t File::Read(char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        DWORD got = 0;
        if (!::ReadFile(Native(handle_), buffer + done, Chunk(size - done), &got, nullptr))
            throw LastError(path_, "Can't read");
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

std::size_t File::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED where = At(offset + done);
        DWORD got = 0;
        if (!::ReadFile(Native(handle_), buffer + done, Chunk(size - done), &got, &where)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF)
                break;
            throw LastError(path_, "Can't read", error);
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

void File::Write(std::string_view bytes) {
    BeforeStep(FileStep::Write, path_, "Can't write");
    WriteAll(Native(handle_), path_, bytes, append_ ? kEndOfFile : kAtPosition);
}

void File::WriteAt(std::uint64_t offset, std::string_view bytes) {
    BeforeStep(FileStep::Write, path_, "Can't write");
    WriteAll(Native(handle_), path_, bytes, offset);
}

void File::Sync() {
    BeforeStep(FileStep::Sync, path_, "Can't sync");
    if (!::FlushFileBuffers(Native(handle_)))
        throw LastError(path_, "Can't sync");
}

void File::Truncate(std::uint64_t size) {
    BeforeStep(FileStep::Resize, path_, "Can't resize");
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFileInformationByHandle(Native(handle_), FileEndOfFileInfo, &end, sizeof end))
        throw LastError(path_, "Can't resize");
}

void File::Close() {
    const HANDLE handle = Native(std::exchange(handle_, kClosed));
    if (handle != INVALID_HANDLE_VALUE && !::CloseHandle(handle))
        throw LastError(path_, "Can't close");
}

std::optional<std::intptr_t> CreateNewFile(const std::filesystem::path& temp, bool lastTry) {
    const HANDLE handle = OpenHandle(temp, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    if (handle != INVALID_HANDLE_VALUE)
        return reinterpret_cast<std::intptr_t>(handle);
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS || lastTry)
        throw LastError(temp, "Can't create", error);
    return std::nullopt;
}

// Windows keeps no mode: access rights come from the folder, whose
// inherited rules the new file gets as the replaced one had.
void TakePermissionsOf(std::intptr_t, const std::filesystem::path&) noexcept {}

std::error_code NotPlainFileAt(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return {};
        return std::error_code(static_cast<int>(error), std::system_category());
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // Only a link or a junction: a cloud file's placeholder is a
        // reparse point too, and a plain file to read.
        WIN32_FIND_DATAW found;
        const HANDLE search = ::FindFirstFileW(path.c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            ::FindClose(search);
            if (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
                found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT)
                return NotPlainFileError(NotPlainFile::Link);
        }
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::make_error_code(std::errc::is_a_directory);
    return {};
}

namespace {

// FileRenameInfoEx (Windows 10 1607 on), which MinGW's headers declare only
// for an unusual _WIN32_WINNT; it follows FileDispositionInfoEx.
constexpr auto kFileRenameInfoEx =
    static_cast<FILE_INFO_BY_HANDLE_CLASS>(FileIdExtdDirectoryRestartInfo + 2);
constexpr int kReplaceAttempts = 2000;

// Renames temp over target, which lie in one folder, with POSIX semantics:
// a target that others hold open with FILE_SHARE_DELETE (every handle of
// this layer) is replaced all the same. Returns 0 or the error (invalid
// parameter where the system or the file system can't do it).
DWORD RenameOverOpenTarget(const std::filesystem::path& temp, const std::filesystem::path& target) {
    const HANDLE handle = ::CreateFileW(temp.c_str(), DELETE | SYNCHRONIZE, kShareAll, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return ::GetLastError();
    // A bare name renames the file within its folder: no path format to get
    // wrong.
    const std::wstring name = target.filename().native();
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), info->FileName);
    const bool renamed = ::SetFileInformationByHandle(handle, kFileRenameInfoEx, info,
                                                      static_cast<DWORD>(buffer.size()));
    const DWORD error = renamed ? 0 : ::GetLastError();
    ::CloseHandle(handle);
    return error;
}

}  // namespace

// A rename, not ReplaceFileW: the rename is one step of the file system,
// while ReplaceFileW takes several and can fail between them with the target
// renamed away. What the POSIX rename can't do (before Windows 10 1709, on
// other file systems, under wine) MoveFileExW does, whose WRITE_THROUGH
// returns once the move is on the disk; but it fails with "access denied"
// while any other handle holds the target, a reader's or another writer's
// for a moment, so then it is tried again for a while.
void ReplaceWithTemp(const std::filesystem::path& temp, const std::filesystem::path& target) {
    BeforeStep(FileStep::Rename, target, "Can't replace");
    for (int attempt = 1;; ++attempt) {
        DWORD error = RenameOverOpenTarget(temp, target);
        if (error != 0) {
            error = ::MoveFileExW(temp.c_str(), target.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                        ? 0
                        : ::GetLastError();
        }
        if (error == 0)
            return;
        std::error_code ec;
        const bool busy = (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) &&
                          !std::filesystem::is_directory(target, ec);
        if (!busy || attempt == kReplaceAttempts)
            throw LastError(target, "Can't replace", error);
        ::Sleep(attempt < 10 ? 0 : 1);
    }
}

// The rename above doesn't wait for the disk; only MoveFileExW, where it
// must stand in, writes through.
void ReplaceWithTempUnsynced(const std::filesystem::path& temp,
                             const std::filesystem::path& target) {
    ReplaceWithTemp(temp, target);
}

namespace {

// The system's error, or the portable one where a caller asks for it.
std::error_code ErrorCode(DWORD error) {
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return std::make_error_code(std::errc::file_exists);
    return std::error_code(static_cast<int>(error), std::system_category());
}

}  // namespace

// MoveFileExW's WRITE_THROUGH returns once the rename is on the disk.
void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (const int error = AskBeforeStep(FileStep::Rename, to))
        throw FileError(error, to, RenameAttempt(from));
    if (!::MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw FileError(ErrorCode(::GetLastError()), to, RenameAttempt(from));
}

bool RemoveFile(const std::filesystem::path& path, std::error_code& ec) noexcept {
    if (!BeforeStep(FileStep::Remove, path, ec))
        return false;
    if (::DeleteFileW(path.c_str()))
        return true;
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
        ec = ErrorCode(error);
    return false;
}

void LinkFile(const std::filesystem::path& existing, const std::filesystem::path& link,
              std::error_code& ec) noexcept {
    if (BeforeStep(FileStep::Link, link, ec) &&
        !::CreateHardLinkW(link.c_str(), existing.c_str(), nullptr))
        ec = ErrorCode(::GetLastError());
}

void CopyToNewFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    BeforeStep(FileStep::Copy, to, "Can't copy to");
    if (!::CopyFileW(from.c_str(), to.c_str(), TRUE))
        throw FileError(ErrorCode(::GetLastError()), to, "Can't copy to");
}

void ResizeFile(const std::filesystem::path& path, std::uint64_t size) {
    BeforeStep(FileStep::Resize, path, "Can't resize");
    const HANDLE handle = OpenHandle(path, GENERIC_WRITE, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE)
        throw LastError(path, "Can't resize");
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    const bool resized = ::SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end);
    const DWORD error = resized ? 0 : ::GetLastError();
    ::CloseHandle(handle);
    if (!resized)
        throw LastError(path, "Can't resize", error);
}

std::optional<FileLock> FileLock::TryLock(const std::filesystem::path& path) {
    File file(path, File::Mode::Append);
    OVERLAPPED where = At(kLockOffset);
    if (::LockFileEx(Native(file.handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                     1, 0, &where)) {
        return FileLock(std::move(file));
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
        return std::nullopt;
    throw LastError(path, "Can't lock", error);
}

void PrepareToFill(char*, std::size_t) {}
FolderWatch::FolderWatch(const std::filesystem::path& folder) {
    const HANDLE handle = ::FindFirstChangeNotificationW(
        folder.c_str(), FALSE,
        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
    if (handle == INVALID_HANDLE_VALUE)
        throw FileError(std::error_code(static_cast<int>(::GetLastError()), std::system_category()),
                        folder, "Can't watch");
    handle_ = reinterpret_cast<std::intptr_t>(handle);
}

FolderWatch::~FolderWatch() {
    ::FindCloseChangeNotification(reinterpret_cast<HANDLE>(handle_));
}

bool FolderWatch::Wait(int milliseconds) {
    const HANDLE handle = reinterpret_cast<HANDLE>(handle_);
    if (::WaitForSingleObject(handle, static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0)
        return false;
    ::FindNextChangeNotification(handle);
    return true;
}

long CurrentProcessId() {
    return static_cast<long>(::GetCurrentProcessId());
}

bool ProcessRunning(long processId) {
    if (processId <= 0)
        return false;
    const HANDLE process =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(processId));
    if (process == nullptr)
        return ::GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
    DWORD code = 0;
    const bool ended = ::GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    ::CloseHandle(process);
    return !ended;
}

bool CanWriteFolder(const std::filesystem::path& folder) {
    // Access rights are the file system's to judge: a file made and dropped
    // at once is the one honest test.
    std::filesystem::path probe = folder / L"marevo-write-probe.tmp";
    const HANDLE handle =
        ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_EXISTS;
    ::CloseHandle(handle);
    return true;
}

std::error_code CannotEnter(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec) && !ec)
        ec = std::make_error_code(std::errc::not_a_directory);
    return ec;
}

std::filesystem::path ExecutablePath() {
    std::wstring name(MAX_PATH, L'\0');
    // A name longer than the buffer comes back cut off at its size.
    while (name.size() <= 32768) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            return {};
        if (length < name.size()) {
            name.resize(length);
            return name;
        }
        name.resize(name.size() * 2);
    }
    return {};
}

std::filesystem::path PathOfName(const std::string& cp1252Name) {
    const std::string utf8 = Cp1252ToUtf8(cp1252Name);
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string NameOfPath(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return Utf8ToCp1252(std::string(utf8.begin(), utf8.end()));
}

bool IsNoMediumError(const std::error_code& code) {
    return code.category() == std::system_category() &&
           (code.value() == ERROR_NOT_READY || code.value() == ERROR_NO_MEDIA_IN_DRIVE);
}

// The Windows C library has no memmem.
std::size_t LibraryFindBytes(std::string_view haystack, std::string_view needle) {
    return FindBytesPortable(haystack, needle);
}

void SetBinaryStandardOutput() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace marevo
