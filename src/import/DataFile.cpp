// A folder's data file held open through an import: telexes are appended at
// its end, and a stored telex is read back to compare it with a new one.
#include "import/DataFile.h"

#include <cerrno>
#include <memory>
#include <system_error>

#include "core/Files.h"

namespace marevo {
namespace {

int LastError() {
    return errno != 0 ? errno : EIO;
}

}  // namespace

DataFile::DataFile(std::filesystem::path path) : path_(std::move(path)) {
    // Append mode sends every write to the end of the file, so an append can
    // never land over stored text.
    file_ = std::fopen(path_.c_str(), "ab");
    if (file_ == nullptr)
        throw FileError(errno, path_, "Can't open");
    const long end = std::fseek(file_, 0, SEEK_END) == 0 ? std::ftell(file_) : -1;
    if (end < 0) {
        const int error = LastError();
        std::fclose(file_);
        file_ = nullptr;
        throw FileError(error, path_, "Can't read");
    }
    size_ = end;
}

DataFile::~DataFile() {
    if (file_ != nullptr)
        std::fclose(file_);
}

std::string DataFile::ReadAt(long long start, long long length) {
    std::string bytes;
    if (start < 1 || length <= 0 || start > size_)
        return bytes;
    if (length > size_ - start + 1)
        length = size_ - start + 1;
    // Reading is rare (a telex of an equal time), so it goes through a stream
    // of its own; the appending stream never has to switch direction.
    if (file_ == nullptr || std::fflush(file_) != 0)
        throw FileError(LastError(), path_, "Can't read");
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> in(std::fopen(path_.c_str(), "rb"));
    if (!in)
        throw FileError(errno, path_, "Can't open");
    if (std::fseek(in.get(), static_cast<long>(start - 1), SEEK_SET) != 0) {
        throw FileError(LastError(), path_, "Can't read");
    }
    bytes.resize(static_cast<std::size_t>(length));
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), in.get());
    if (got < bytes.size() && std::ferror(in.get()))
        throw FileError(LastError(), path_, "Can't read");
    bytes.resize(got);
    return bytes;
}

long long DataFile::Append(std::string_view bytes) {
    // After a failed write, part of the bytes may be in the file and its end
    // is no longer known: the stream is closed and nothing more goes in.
    if (file_ == nullptr)
        throw FileError(EIO, path_, "Can't write");
    const long long start = size_ + 1;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        const int error = LastError();
        std::fclose(file_);
        file_ = nullptr;
        throw FileError(error, path_, "Can't write");
    }
    size_ += static_cast<long long>(bytes.size());
    return start;
}

void DataFile::Sync() {
    if (file_ == nullptr)
        throw FileError(EIO, path_, "Can't write");
    if (std::fflush(file_) != 0) {
        const int error = LastError();
        std::fclose(file_);
        file_ = nullptr;
        throw FileError(error, path_, "Can't write");
    }
    SyncFile(path_);
}

}  // namespace marevo
