// The one place that uses POSIX calls: fsync of a file and of its folder,
// which standard C++ can't ask for.
#include "core/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

namespace marevo {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenOrThrow(const std::filesystem::path& path, const char* mode, std::string_view doing) {
    FilePtr file(std::fopen(path.c_str(), mode));
    if (!file) throw FileError(errno, path, doing);
    return file;
}

void SyncDescriptor(int fd, const std::filesystem::path& path) {
    if (::fsync(fd) != 0) throw FileError(errno, path, "Can't sync");
}

void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;  // the rename is done; a folder that can't be opened is not a failure
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

FileFailure FileError(int errorNumber, const std::filesystem::path& path, std::string_view doing) {
    return FileFailure(errorNumber, path, std::string(doing));
}

std::string ReadFileHead(const std::filesystem::path& path, std::size_t maxBytes) {
    FilePtr file = OpenOrThrow(path, "rb", "Can't open");
    std::string content;
    char buffer[65536];
    while (content.size() < maxBytes) {
        const std::size_t want = std::min(sizeof buffer, maxBytes - content.size());
        const std::size_t got = std::fread(buffer, 1, want, file.get());
        content.append(buffer, got);
        if (got < want) {
            if (std::ferror(file.get())) throw FileError(errno ? errno : EIO, path, "Can't read");
            break;
        }
    }
    return content;
}

void ReadWholeFileInto(const std::filesystem::path& path, std::string& content) {
    FilePtr file = OpenOrThrow(path, "rb", "Can't open");
    std::error_code ec;
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(path, ec));
    content.clear();
    if (!ec && size > 0) {
        // A folder's text can be hundreds of megabytes. It is read straight
        // into the string, reusing its memory when it is large enough: the
        // page faults of fresh memory cost more than the read itself.
        if (content.capacity() < size) {
            std::string().swap(content);
            content.reserve(size);
        }
        content.resize(size);
        const std::size_t got = std::fread(content.data(), 1, size, file.get());
        content.resize(got);
    }
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) content.append(buffer, got);
    if (std::ferror(file.get())) throw FileError(errno ? errno : EIO, path, "Can't read");
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::string content;
    ReadWholeFileInto(path, content);
    return content;
}

void WriteFileAtomic(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    try {
        FilePtr file = OpenOrThrow(temp, "wb", "Can't create");
        if (!content.empty() &&
            std::fwrite(content.data(), 1, content.size(), file.get()) != content.size()) {
            throw FileError(errno ? errno : EIO, temp, "Can't write");
        }
        if (std::fflush(file.get()) != 0) throw FileError(errno ? errno : EIO, temp, "Can't write");
        SyncDescriptor(fileno(file.get()), temp);
        if (std::fclose(file.release()) != 0) throw FileError(errno ? errno : EIO, temp, "Can't write");
        std::error_code ec;
        std::filesystem::rename(temp, path, ec);
        if (ec) throw FileError(ec.value(), path, "Can't replace");
    } catch (...) {
        std::error_code ignored;
        if (!std::filesystem::is_directory(temp, ignored)) std::filesystem::remove(temp, ignored);
        throw;
    }
    SyncFolder(path.parent_path());
}

void SyncFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) throw FileError(errno, path, "Can't open");
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (result != 0) throw FileError(error, path, "Can't sync");
}

}  // namespace marevo
