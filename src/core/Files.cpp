// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file reads and safe whole-file writes, on the platform layer's files.
#include "core/Files.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/Platform.h"

namespace marevo {
namespace {

// The pieces whole files are read in: small enough to stay in the cache.
constexpr std::size_t kReadBuffer = std::size_t{256} << 10;
// Pieces no smaller than this, should a file grow while it is read.
constexpr std::size_t kSmallestRead = std::size_t{4} << 10;

std::vector<std::string>& FailingNames() {
    static std::vector<std::string> names;
    return names;
}

bool FailsForTests(const std::filesystem::path& path) {
    const std::vector<std::string>& names = FailingNames();
    return !names.empty() &&
           std::find(names.begin(), names.end(), NameOfPath(path.filename())) != names.end();
}

}  // namespace

FileFailure FileError(std::error_code code, const std::filesystem::path& path,
                      std::string_view doing) {
    return FileFailure(code, path, std::string(doing));
}

FileFailure FileError(int errorNumber, const std::filesystem::path& path, std::string_view doing) {
    return FileFailure(errorNumber, path, std::string(doing));
}

std::string ReadFileHead(const std::filesystem::path& path, std::size_t maxBytes) {
    File file(path, File::Mode::Read);
    std::string content;
    char buffer[65536];
    while (content.size() < maxBytes) {
        const std::size_t want = std::min(sizeof buffer, maxBytes - content.size());
        const std::size_t got = file.Read(buffer, want);
        content.append(buffer, got);
        if (got < want)
            break;
    }
    return content;
}

void ReadWholeFileInto(const std::filesystem::path& path, std::string& content) {
    File file(path, File::Mode::Read);
    const auto size = static_cast<std::size_t>(file.Size());
    content.clear();
    // A folder's text can be hundreds of megabytes. Its memory is reused when
    // large enough; fresh memory is backed at once, in large pages, where a
    // page fault for every 4 KB filled would cost many times the read. The
    // text goes in through a buffer that stays in the cache, so nothing is
    // zero-filled before it is overwritten.
    if (content.capacity() < size) {
        std::string().swap(content);
        content.reserve(size);
        PrepareToFill(content.data(), content.capacity());
    }
    // A small file (an index, Telex.Ini) needs no more than its size and the
    // byte that finds its end: zero-filling the whole buffer for it cost more
    // than the read.
    std::vector<char> buffer(std::clamp(size + 1, kSmallestRead, kReadBuffer));
    std::size_t got;
    while ((got = file.Read(buffer.data(), buffer.size())) > 0) {
        content.append(buffer.data(), got);
        if (got < buffer.size())
            break;
    }
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::string content;
    ReadWholeFileInto(path, content);
    return content;
}

void WriteFileAtomic(const std::filesystem::path& path, std::string_view content) {
    WriteFileAtomic(path, content, path);
}

void WriteFileAtomic(const std::filesystem::path& path, std::string_view content,
                     const std::filesystem::path& placeOf) {
    File temp = CreateTempBeside(path, placeOf);
    const std::filesystem::path tempPath = temp.Path();
    try {
        temp.Write(content);
        if (FailsForTests(path))
            throw FileError(ENOSPC, tempPath, "Can't write");
        temp.Sync();
        temp.Close();
        ReplaceWithTemp(tempPath, path);
    } catch (...) {
        temp = File();
        std::error_code ignored;
        RemoveFile(tempPath, ignored);
        throw;
    }
}

FailingWritesForTests::FailingWritesForTests(std::vector<std::string> fileNames) {
    FailingNames() = std::move(fileNames);
}

FailingWritesForTests::~FailingWritesForTests() {
    FailingNames().clear();
}

void SyncFile(const std::filesystem::path& path) {
    File(path, File::Mode::Update).Sync();
}

}  // namespace marevo
