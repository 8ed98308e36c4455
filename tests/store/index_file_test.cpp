// SPDX-License-Identifier: GPL-3.0-or-later
// The index file byte for byte, and its readers on damaged input.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "store/IndexFile.h"
#include "store_support.h"

namespace marevo {
namespace {

using namespace store_test;

// The writer must match the hand-built bytes of EmptyIndexBytes exactly. The 219 bytes are a
// 127-byte header, a 51-byte folder record and one 41-byte record.
TEST(IndexFileTest, EmptyDefaultFolderIsTheWorkedExample) {
    const std::string bytes = SerializeIndex(DefaultFolder(), 0, {IndexRecord{}});
    ASSERT_EQ(bytes.size(), 219u);
    EXPECT_EQ(bytes, EmptyIndexBytes("Default.Tx2", " 'Default", "Default.Tx1"));
    // The fields at their positions (1-based in the format, 0-based here).
    EXPECT_EQ(bytes.substr(0, 6), "TlxIx0");
    // Offset 9 holds the record count minus one, so -1 here means no telexes. The damage cases
    // confirm this: writing 2 over a two-record file claims one record more than present.
    EXPECT_EQ(bytes.substr(9, 4), Int32Bytes(-1));
    // 128 is the 1-based position of the folder record, which starts at 0-based offset 127.
    EXPECT_EQ(bytes.substr(17, 4), Int32Bytes(128));
    // 179 is 128 + 51, the 1-based position of the first record. The folder record is 4 + 13 + 11
    // + 13 bytes plus five empty strings of 2 bytes each.
    EXPECT_EQ(bytes.substr(25, 4), Int32Bytes(179));
    // The 41 trailing zeros are the single all-zero record that even an empty folder carries.
    EXPECT_EQ(bytes.substr(178), std::string(41, '\0'));
}

// A record is 4 bytes of position, 4 of length, an 8-byte little-endian double time, 8 bytes of
// month and 17 of label.
TEST(IndexFileTest, RecordIsFortyOneLittleEndianBytes) {
    IndexRecord record = Rec(7, 5, 37426.5);
    // Exactly 8 and 17 bytes are copied with no terminator, so Month() and Label() must return the
    // full fixed-width fields.
    std::memcpy(record.month.data(), "2002 Jun", 8);
    std::memcpy(record.label.data(), "19 Jun 2002 12:00", 17);
    std::string bytes;
    AppendRecordBytes(bytes, record);
    // The length argument is needed because these literals contain zero bytes, at which a plain
    // literal would stop.
    const std::string expected = std::string("\x07\0\0\0\x05\0\0\0", 8) +
                                 std::string("\0\0\0\0\x50\x46\xe2\x40", 8) + "2002 Jun" +
                                 "19 Jun 2002 12:00";
    EXPECT_EQ(bytes, expected);
    const IndexRecord back = ReadRecordBytes(bytes.data());
    EXPECT_EQ(back.position, 7);
    EXPECT_EQ(back.length, 5);
    EXPECT_EQ(back.time, 37426.5);
    EXPECT_EQ(back.Month(), "2002 Jun");
    EXPECT_EQ(back.Label(), "19 Jun 2002 12:00");
}

TEST(IndexFileTest, ReadsBackWhatItWrites) {
    FolderRecord folder = Folder("Crew");
    // A negative reserved value checks that the leading integer is read back signed.
    folder.reserved = -123456;
    // The empty rules in the middle and at the end check that empty strings keep their places.
    folder.rules = {"master", "crew", "", "spam", ""};
    // Two records plus a stale one after the count: readers take count + 1.
    const std::vector<IndexRecord> records = {Rec(1, 6, 3.25), Rec(7, 5, -1.5), Rec(99, 9, 8)};
    const std::string bytes = SerializeIndex(folder, 2, records);
    // Folder record: 4 + (2+8) + (2+4) + (2+8) + (2+6) + (2+4) + 2 + (2+4) + 2 = 54 bytes.
    ASSERT_EQ(bytes.size(), 127 + 54 + 3 * 41u);

    const IndexHeader header = ParseIndexHeader(bytes, "Crew.Tx2");
    EXPECT_EQ(header.recordCount, 2);
    EXPECT_EQ(header.folder.reserved, -123456);
    EXPECT_EQ(header.folder.indexFile, "Crew.Tx2");
    EXPECT_EQ(header.folder.name, "Crew");
    EXPECT_EQ(header.folder.dataFile, "Crew.Tx1");
    EXPECT_EQ(header.folder.rules, folder.rules);

    // Only the counted records come back, so the stale third record is dropped. The negative time
    // -1.5 survives unchanged.
    const FolderIndex index = ParseIndexRecords(bytes, "Crew.Tx2");
    EXPECT_EQ(index.recordCount, 2);
    ASSERT_EQ(index.records.size(), 2u);
    EXPECT_EQ(index.records[1].position, 7);
    EXPECT_EQ(index.records[1].time, -1.5);
}

// The record reader takes an empty file as an empty folder with one zero record, while the header
// reader refuses it.
TEST(IndexFileTest, ZeroLengthFileLoadsAsEmptyIndex) {
    const FolderIndex index = ParseIndexRecords("", "Default.Tx2");
    EXPECT_EQ(index.recordCount, 0);
    EXPECT_EQ(index.records.size(), 1u);
    EXPECT_THROW(ParseIndexHeader("", "Default.Tx2"), DamagedFile);
}

TEST(IndexFileTest, FolderTextLongerThanTheFormatHoldsIsRefused) {
    FolderRecord folder = Folder("Crew");
    folder.rules[0] = std::string(70000, 'x');
    // Strings carry a two-byte length, so 70000 bytes cannot be stored, and the writer throws
    // instead of truncating.
    EXPECT_THROW(SerializeIndex(folder, 0, {IndexRecord{}}), std::length_error);
}

// A valid index of two records, changed at one place per case.
std::string TwoRecordIndex() {
    return SerializeIndex(Folder("Crew"), 2, {Rec(1, 6, 2), Rec(7, 5, 1)});
}

// Taking bytes by value leaves good untouched. Replacing part.size() bytes keeps the size, so each
// case damages one field without shifting the rest.
std::string With(std::string bytes, std::size_t at, const std::string& part) {
    bytes.replace(at, part.size(), part);
    return bytes;
}

TEST(IndexFileTest, DamagedFilesAreReportedNotRead) {
    const std::string good = TwoRecordIndex();
    // The folder record with five empty rules is 4 + 10 + 6 + 10 + 10 bytes, so record 0 starts at
    // offset 167.
    const std::size_t folderEnd = 127 + 4 + 10 + 6 + 10 + 10;  // record 0 starts here
    ASSERT_EQ(good.size(), folderEnd + 2 * 41);
    struct Case {
        const char* what;
        std::string bytes;
        bool headerDamaged;
        bool recordsDamaged;
    };
    // Faults in the magic (checked case-sensitively), the sizes or the count break both readers. A
    // bad folder record position at offset 17, or an oversized length of its first string, breaks
    // only the header reader, so the record reader does not depend on the folder record. A bad
    // record position at offset 25 breaks both.
    const Case cases[] = {
        {"wrong magic", With(good, 0, "TlxIx1"), true, true},
        {"magic in lower case", With(good, 0, "tlxix0"), true, true},
        {"shorter than the header", good.substr(0, 100), true, true},
        {"folder record cut short", good.substr(0, 140), true, true},
        {"count -2", With(good, 9, Int32Bytes(-2)), true, true},
        {"huge count", With(good, 9, Int32Bytes(std::numeric_limits<std::int32_t>::max())), true,
         true},
        {"one record more than present", With(good, 9, Int32Bytes(2)), true, true},
        {"records cut short", good.substr(0, good.size() - 1), true, true},
        {"folder record position 0", With(good, 17, Int32Bytes(0)), true, false},
        {"folder record position negative", With(good, 17, Int32Bytes(-5)), true, false},
        {"folder record position past the end",
         With(good, 17, Int32Bytes(static_cast<std::int32_t>(good.size() + 1))), true, false},
        {"folder string longer than the file", With(good, 127 + 4, std::string("\xff\xff", 2)),
         true, false},
        {"record position outside",
         With(good, 25, Int32Bytes(static_cast<std::int32_t>(good.size()))), true, true},
        {"record position negative", With(good, 25, Int32Bytes(-1)), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.headerDamaged) {
            EXPECT_THROW(ParseIndexHeader(c.bytes, "Crew.Tx2"), DamagedFile);
        } else {
            EXPECT_NO_THROW(ParseIndexHeader(c.bytes, "Crew.Tx2"));
        }
        if (c.recordsDamaged) {
            EXPECT_THROW(ParseIndexRecords(c.bytes, "Crew.Tx2"), DamagedFile);
        } else {
            EXPECT_EQ(ParseIndexRecords(c.bytes, "Crew.Tx2").recordCount, 2);
        }
    }
}

// DamagedFile keeps the path exactly as passed and also puts it in what().
TEST(IndexFileTest, DamagedFileNamesTheFile) {
    try {
        ParseIndexHeader("short", "/work/Crew.Tx2");
        FAIL() << "no exception";
    } catch (const DamagedFile& e) {
        EXPECT_EQ(e.File(), "/work/Crew.Tx2");
        EXPECT_NE(std::string(e.what()).find("/work/Crew.Tx2"), std::string::npos);
    }
}

}  // namespace
}  // namespace marevo
