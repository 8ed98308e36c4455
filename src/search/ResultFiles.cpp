// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the search results. The index stays valid however the writing
// ends: a result's text goes into the data file before its record goes into
// the index, and the count that lists the records comes last.
#include "search/ResultFiles.h"

#include <cerrno>
#include <limits>
#include <stdexcept>

#include "core/Files.h"
#include "store/IndexFile.h"

namespace marevo {
namespace {

// 0-based offset of the count field, which holds the highest record number.
constexpr std::uint64_t kResultCountAt = 9;
constexpr std::size_t kFirstRecordField = 25;  // 0-based offset of record 0's position
// position and length are signed 32-bit numbers.
constexpr std::uint64_t kMaxDataSize = std::numeric_limits<std::int32_t>::max();

std::string Int32Bytes(std::int32_t value) {
    std::string out(4, '\0');
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return out;
}

std::uint64_t FirstRecordOffset(const std::string& index) {
    std::uint32_t position = 0;
    for (int i = 3; i >= 0; --i)
        position = (position << 8) | static_cast<unsigned char>(
                                         index[kFirstRecordField + static_cast<std::size_t>(i)]);
    return position - 1;
}

}  // namespace

ResultFiles::ResultFiles(const Archive& archive, Written written) : written_(std::move(written)) {
    archive.CheckWritable();
    const FolderRecord& folder = archive.folder(0);
    const std::filesystem::path indexPath = archive.PathOf(folder.indexFile);
    dataPath_ = archive.PathOf(folder.dataFile);
    const std::string empty = SerializeIndex(folder, 0, {IndexRecord{}});
    firstRecordAt_ = FirstRecordOffset(empty);
    WriteFileAtomic(indexPath, empty);
    data_ = File(dataPath_, File::Mode::Append);
    data_.Truncate(0);
    index_ = File(indexPath, File::Mode::Update);
}

void ResultFiles::Add(int folder, const std::string& name, std::int32_t record,
                      const IndexRecord& source, std::string_view stored) {
    const std::string heading = "*** " + name + " ***\r\n\r\n";
    const std::uint64_t length = heading.size() + stored.size();
    if (dataSize_ + length > kMaxDataSize) {
        Flush();
        throw FileError(EFBIG, dataPath_, "Can't add a search result to");
    }
    IndexRecord copy = source;
    copy.position = static_cast<std::int32_t>(dataSize_ + 1);
    copy.length = static_cast<std::int32_t>(length);
    pendingText_ += heading;
    pendingText_.append(stored);
    AppendRecordBytes(pendingRecords_, copy);
    pending_.push_back({folder, record, copy});
    dataSize_ += length;
    if (pendingText_.size() >= batchBytes)
        Flush();
}

void ResultFiles::Flush() {
    if (failed_)
        throw std::logic_error("the search results were left after a failed write");
    if (pending_.empty())
        return;
    const auto first = static_cast<std::uint64_t>(listed_);
    const auto listed = listed_ + static_cast<std::int32_t>(pending_.size());
    try {
        data_.Write(pendingText_);
        index_.WriteAt(firstRecordAt_ + first * kIndexRecordSize, pendingRecords_);
        index_.WriteAt(kResultCountAt, Int32Bytes(listed - 1));
    } catch (...) {
        // Part of the text may be in the data file: nothing more may follow
        // it, or the records would point beside their text.
        failed_ = true;
        throw;
    }
    listed_ = listed;
    std::vector<Pending> done;
    done.swap(pending_);
    pendingText_.clear();
    pendingRecords_.clear();
    if (written_) {
        for (const Pending& result : done) written_(result.folder, result.record, result.stored);
    }
}

}  // namespace marevo
