// SPDX-License-Identifier: GPL-3.0-or-later
// A folder's data file held open through an import: telexes are appended at
// its end, and a stored telex is read back to compare it with a new one.
#include "append/DataFile.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/Files.h"

namespace marevo {
namespace {

// Appends are written once this much has gathered.
constexpr std::size_t kWriteAt = std::size_t{1} << 20;

}  // namespace

DataFile::DataFile(std::filesystem::path path, Access access)
    : path_(std::move(path)), dryRun_(access == Access::DryRun) {
    if (dryRun_) {
        std::error_code ec;
        if (std::filesystem::exists(path_, ec))
            file_ = File(path_, File::Mode::Read);
        size_ = fileBytes_ = file_.IsOpen() ? static_cast<long long>(file_.Size()) : 0;
        return;
    }
    // Append mode sends every write to the end of the file, so an append can
    // never land over stored text.
    file_ = File(path_, File::Mode::Append);
    size_ = static_cast<long long>(file_.Size());
}

std::string DataFile::ReadAt(long long start, long long length) {
    std::string bytes;
    if (start < 1 || length <= 0 || start > size_)
        return bytes;
    if (length > size_ - start + 1)
        length = size_ - start + 1;
    if (dryRun_ && start > fileBytes_) {
        return appended_.substr(static_cast<std::size_t>(start - 1 - fileBytes_),
                                static_cast<std::size_t>(length));
    }
    // A telex still gathered is read where it is; one that began in the
    // file and goes on in the gathered bytes is written out first.
    const long long written = size_ - static_cast<long long>(pending_.size());
    if (start > written) {
        return pending_.substr(static_cast<std::size_t>(start - 1 - written),
                               static_cast<std::size_t>(length));
    }
    if (start - 1 + length > written)
        WritePending();
    if (!file_.IsOpen())
        throw FileError(EIO, path_, "Can't read");
    bytes.resize(static_cast<std::size_t>(length));
    bytes.resize(file_.ReadAt(static_cast<std::uint64_t>(start - 1), bytes.data(), bytes.size()));
    return bytes;
}

long long DataFile::Append(std::string_view bytes, std::string_view more) {
    const long long start = size_ + 1;
    const auto length = static_cast<long long>(bytes.size() + more.size());
    if (dryRun_) {
        appended_.append(bytes).append(more);
        size_ += length;
        return start;
    }
    if (!file_.IsOpen())
        throw FileError(EIO, path_, "Can't write");
    pending_.append(bytes).append(more);
    size_ += length;
    if (pending_.size() >= kWriteAt)
        WritePending();
    return start;
}

void DataFile::WritePending() {
    if (pending_.empty())
        return;
    // After a failed write, part of the bytes may be in the file and its end
    // is no longer known: the file is closed and nothing more goes in.
    if (!file_.IsOpen())
        throw FileError(EIO, path_, "Can't write");
    try {
        file_.Write(pending_);
    } catch (...) {
        file_ = File();
        throw;
    }
    pending_.clear();
}

void DataFile::CutTo(long long size) {
    if (dryRun_) {
        if (size >= 0 && size < size_) {
            fileBytes_ = std::min(fileBytes_, size);
            appended_.resize(static_cast<std::size_t>(size - fileBytes_));
            size_ = size;
        }
        return;
    }
    if (!file_.IsOpen())
        throw FileError(EIO, path_, "Can't write");
    if (size < 0 || size >= size_)
        return;
    WritePending();
    file_.Truncate(static_cast<std::uint64_t>(size));
    file_.Sync();
    size_ = size;
}

void DataFile::Sync() {
    if (dryRun_)
        return;
    WritePending();
    if (!file_.IsOpen())
        throw FileError(EIO, path_, "Can't write");
    try {
        file_.Sync();
    } catch (...) {
        file_ = File();
        syncFailed_ = true;
        throw;
    }
}

}  // namespace marevo
