// SPDX-License-Identifier: GPL-3.0-or-later
// The index file (.Tx2) byte for byte. The readers treat the bytes as outside
// input: every count, position and length is checked against the file's size
// before anything is read or allocated.
#include "store/IndexFile.h"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "core/Platform.h"

namespace marevo {
namespace {

constexpr std::string_view kMagic = "TlxIx0";
constexpr std::size_t kLastRecordAt = 9;  // 0-based offsets of the header fields
constexpr std::size_t kFolderAt = 17;
constexpr std::size_t kFirstRecordAt = 25;
constexpr std::size_t kHeaderSize = 127;  // positions 1..127
constexpr std::int32_t kFolderPosition = 128;

std::int32_t ReadInt32(const char* p) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(p[i]);
    return static_cast<std::int32_t>(value);
}

void AppendInt32(std::string& out, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

void PutInt32(std::string& out, std::size_t at, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

// Checks the parts of the header every reader needs: the magic and room for
// the fixed fields.
void CheckHeader(std::string_view bytes, const std::filesystem::path& file) {
    if (bytes.size() < kHeaderSize)
        throw DamagedFile(file, "shorter than an index header");
    if (bytes.substr(0, kMagic.size()) != kMagic)
        throw DamagedFile(file, "not an index file");
}

// The 0-based offset of a 1-based position, or DamagedFile when the position
// can't start `need` bytes inside the file.
std::size_t OffsetOf(std::int32_t position, std::size_t need, std::string_view bytes,
                     const std::filesystem::path& file, const char* what) {
    if (position < 1 || static_cast<std::size_t>(position) - 1 > bytes.size() ||
        need > bytes.size() - (static_cast<std::size_t>(position) - 1)) {
        throw DamagedFile(file, std::string(what) + " lies outside the file");
    }
    return static_cast<std::size_t>(position) - 1;
}

// The number of records the header gives: its highest record number plus
// one. DamagedFile when that is negative or more than the file can hold.
std::int32_t RecordCountOf(std::string_view bytes, const std::filesystem::path& file) {
    const std::int32_t last = ReadInt32(bytes.data() + kLastRecordAt);
    if (last < -1)
        throw DamagedFile(file, "negative record count");
    const std::size_t records = static_cast<std::size_t>(static_cast<std::int64_t>(last) + 1);
    if (records > bytes.size() / kIndexRecordSize) {
        throw DamagedFile(file, "more records than the file can hold");
    }
    return static_cast<std::int32_t>(records);
}

// Checks that the records fit from the first record's position on, and
// returns the 0-based offset of record 0 (0 for an empty folder, whose records
// are not read).
std::size_t CheckRecords(std::string_view bytes, const std::filesystem::path& file,
                         std::int32_t recordCount) {
    if (recordCount == 0)
        return 0;
    return OffsetOf(ReadInt32(bytes.data() + kFirstRecordAt),
                    static_cast<std::size_t>(recordCount) * kIndexRecordSize, bytes, file,
                    "block of index records");
}

}  // namespace

IndexHeader ParseIndexHeader(std::string_view bytes, const std::filesystem::path& file) {
    CheckHeader(bytes, file);
    IndexHeader header;
    header.recordCount = RecordCountOf(bytes, file);
    CheckRecords(bytes, file, header.recordCount);

    std::size_t at = OffsetOf(ReadInt32(bytes.data() + kFolderAt), 4, bytes, file, "folder record");
    header.folder.reserved = ReadInt32(bytes.data() + at);
    at += 4;
    auto readString = [&](std::string& out) {
        if (bytes.size() - at < 2)
            throw DamagedFile(file, "folder record cut short");
        const std::size_t n =
            static_cast<unsigned char>(bytes[at]) |
            (static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8);
        at += 2;
        if (bytes.size() - at < n)
            throw DamagedFile(file, "folder record cut short");
        out.assign(bytes.substr(at, n));
        at += n;
    };
    readString(header.folder.indexFile);
    readString(header.folder.name);
    readString(header.folder.dataFile);
    for (std::string& rule : header.folder.rules) readString(rule);
    return header;
}

FolderIndex ParseIndexRecords(std::string_view bytes, const std::filesystem::path& file) {
    FolderIndex index;
    // A file of length 0 is an empty index: what a failed delete-and-create
    // of the old program left behind.
    if (bytes.empty())
        return index;
    CheckHeader(bytes, file);
    const std::int32_t count = RecordCountOf(bytes, file);
    const std::size_t first = CheckRecords(bytes, file, count);
    if (count == 0)
        return index;
    index.recordCount = count;
    index.records.resize(static_cast<std::size_t>(count));
    for (std::size_t r = 0; r < index.records.size(); ++r) {
        index.records[r] = ReadRecordBytes(bytes.data() + first + r * kIndexRecordSize);
    }
    return index;
}

std::string SerializeIndex(const FolderRecord& folder, std::int32_t recordCount,
                           const std::vector<IndexRecord>& records) {
    std::string out(kFolderPosition - 1, '\0');
    std::memcpy(out.data(), kMagic.data(), kMagic.size());
    PutInt32(out, kLastRecordAt, recordCount - 1);
    PutInt32(out, kFolderAt, kFolderPosition);

    AppendInt32(out, folder.reserved);
    auto appendString = [&](const std::string& text) {
        // A longer text can't be stored; cutting it would change the folder.
        if (text.size() > std::numeric_limits<std::uint16_t>::max()) {
            throw std::length_error("folder record text longer than 65535 characters");
        }
        out.push_back(static_cast<char>(text.size() & 0xFF));
        out.push_back(static_cast<char>((text.size() >> 8) & 0xFF));
        out += text;
    };
    appendString(folder.indexFile);
    appendString(folder.name);
    appendString(folder.dataFile);
    for (const std::string& rule : folder.rules) appendString(rule);

    PutInt32(out, kFirstRecordAt, static_cast<std::int32_t>(out.size() + 1));
    out.reserve(out.size() + records.size() * kIndexRecordSize);
    for (const IndexRecord& record : records) AppendRecordBytes(out, record);
    return out;
}

void AppendRecordBytes(std::string& out, const IndexRecord& record) {
    AppendInt32(out, record.position);
    AppendInt32(out, record.length);
    std::uint64_t bits;
    static_assert(sizeof bits == sizeof record.time);
    std::memcpy(&bits, &record.time, sizeof bits);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    out.append(record.month.data(), record.month.size());
    out.append(record.label.data(), record.label.size());
}

IndexRecord ReadRecordBytes(const char* bytes) {
    IndexRecord record;
    record.position = ReadInt32(bytes);
    record.length = ReadInt32(bytes + 4);
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(bytes[8 + i]);
    std::memcpy(&record.time, &bits, sizeof bits);
    std::memcpy(record.month.data(), bytes + 16, record.month.size());
    std::memcpy(record.label.data(), bytes + 24, record.label.size());
    return record;
}

}  // namespace marevo
