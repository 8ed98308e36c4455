// SPDX-License-Identifier: GPL-3.0-or-later
// The extended search: its query, the scan of a data file in chunks, the
// results of each mode in their order over hand-made folders, the date
// range, the result files byte for byte, and what failures leave on disk.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/mount.h>
#endif

#include <cerrno>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/Dates.h"
#include "core/Failure.h"
#include "core/IniFile.h"
#include "core/Settings.h"
#include "search/DataFileScan.h"
#include "search/ExtendedSearch.h"
#include "search/FindInFolder.h"
#include "search/Query.h"
#include "store/DateOrder.h"
#include "store_support.h"

namespace marevo {
namespace {

using namespace store_test;

TEST(QueryTest, WordsOperatorsAndSyntaxErrors) {
    struct Case {
        std::string typed;
        SearchMode mode;
        std::string first, second;
        bool secondMissing;
    };
    const Case cases[] = {
        {"abc", SearchMode::Single, "abc", "", false},
        {"abc and def", SearchMode::And, "abc", "def", false},
        {"abc AND def ghi", SearchMode::And, "abc", "def", false},  // ghi is ignored
        {"Abc Or DEF", SearchMode::Or, "abc", "def", false},        // terms lower-cased
        {"abc NOT def", SearchMode::Not, "abc", "def", false},
        {"AND", SearchMode::Single, "and", "", false},  // one word is never an operator
        {"abc AND", SearchMode::And, "abc", "", true},
        // A line break (pasted) separates words as a blank does; at either
        // end it is no part of the query.
        {"abc\r\nOR\ndef\rghi", SearchMode::Or, "abc", "def", false},
        {"\r\nabc\r\n", SearchMode::Single, "abc", "", false},
        {"\n\r\n", SearchMode::DateOnly, "", "", false},
        {"\xC9TAT", SearchMode::Single, "\xE9tat", "", false},  // the code page's capitals
        {std::string("a\0b", 3), SearchMode::Single, std::string("a\0b", 3), "", false},
        {"", SearchMode::DateOnly, "", "", false},
    };
    for (const Case& c : cases) {
        const Query query = ParseQuery(c.typed);
        EXPECT_EQ(query.mode, c.mode) << c.typed;
        EXPECT_EQ(query.first, c.first) << c.typed;
        EXPECT_EQ(query.second, c.second) << c.typed;
        EXPECT_EQ(query.secondMissing, c.secondMissing) << c.typed;
    }
    // The second word is empty (two blanks, a trailing blank) or no operator.
    for (const char* typed :
         {"abc  AND def", "abc ", "abc xor def", "abc andnot def", "line\r\nbreak"}) {
        try {
            ParseQuery(typed);
            ADD_FAILURE() << typed;
        } catch (const QuerySyntaxError& error) {
            EXPECT_EQ(error.code(), 9999);
            EXPECT_STREQ(error.what(), "Search box syntax error!\r\nCorrect and try again.");
        }
    }
}

// A folder's text and index made at random: telexes of a small alphabet (so
// that terms occur often, across markers and chunk ends), records listed out
// of file order, equal times, and now and then a damaged record or a tail no
// record lists.
struct RandomFolder {
    LoadedFolder folder;
    std::vector<std::string> terms;
};

RandomFolder MakeRandomFolder(std::mt19937& random) {
    RandomFolder made;
    std::string& text = made.folder.text;
    const std::string alphabet("ab@\r\n\0", 6);
    auto randomText = [&](std::size_t length) {
        std::string out;
        for (std::size_t i = 0; i < length; ++i) out += alphabet[random() % alphabet.size()];
        return out;
    };
    const int count = static_cast<int>(random() % 12);
    std::vector<IndexRecord> records;
    for (int k = 0; k < count; ++k) {
        IndexRecord record;
        record.position = static_cast<std::int32_t>(text.size() + 1);
        text += randomText(random() % 40) + "@@@";
        record.length = static_cast<std::int32_t>(text.size() + 1 - record.position);
        record.time = static_cast<double>(random() % 4);
        if (random() % 8 == 0)
            record.length += static_cast<std::int32_t>(random() % 20) - 10;
        records.push_back(record);
    }
    if (random() % 3 == 0)
        text += randomText(random() % 20);
    std::shuffle(records.begin(), records.end(), random);
    FolderIndex& index = made.folder.index;
    index.recordCount = count;
    if (count > 0)
        index.records = records;
    made.folder.textMap = TextMapOf(index);
    for (int t = 0; t < 3; ++t) {
        const std::size_t at = text.empty() ? 0 : random() % text.size();
        made.terms.push_back(text.substr(at, random() % 7));
    }
    made.terms.push_back(randomText(1 + random() % 3));
    return made;
}

TEST(DataFileScanTest, FindsWhatTheSearchOfTheLoadedTextFinds) {
    ScratchFolder dir("xscan");
    std::mt19937 random(8);
    // Chunks as small as a term and a half, and one larger than any text.
    DataFileScanner small(16), odd(23), large(4096);
    for (int round = 0; round < 400; ++round) {
        const RandomFolder made = MakeRandomFolder(random);
        WriteBytes(dir / "data", made.folder.text);
        File data(dir / "data", File::Mode::Read);
        for (DataFileScanner* scanner : {&small, &odd, &large}) {
            // Two terms share the reading of each chunk.
            for (std::size_t t = 0; t + 1 < made.terms.size(); t += 2) {
                const std::vector<std::string> pair = {made.terms[t], made.terms[t + 1]};
                std::vector<std::vector<std::int32_t>> hits =
                    scanner->Scan(data, made.folder.textMap, pair);
                ASSERT_EQ(hits.size(), 2u);
                for (std::size_t k = 0; k < 2; ++k) {
                    std::vector<std::int32_t>& found = hits[k];
                    if (!found.empty()) {
                        SortByDate(found, 0, static_cast<std::int32_t>(found.size()),
                                   made.folder.index.records);
                    }
                    ASSERT_EQ(found, FindInFolder(made.folder, pair[k]))
                        << "round " << round << ", term of " << pair[k].size() << " bytes";
                }
            }
        }
    }
}

struct Telex {
    std::string text;
    double time;
};

// A work folder with hand-made folders, searched as the dialog searches.
class XsearchTest : public ::testing::Test {
  protected:
    void SetUp() override { settings.SetIniFile(IniFile(dir / "Telex.Ini")); }

    void Store(const std::string& name, const std::vector<Telex>& telexes) {
        std::vector<std::string> texts;
        std::vector<double> times;
        for (const Telex& telex : telexes) {
            texts.push_back(telex.text);
            times.push_back(telex.time);
        }
        WriteFolder(dir.path(), name == "Default" ? DefaultFolder() : Folder(name), texts, times);
    }
    void Open() {
        archive = Archive(dir.path());
        OpenTable(archive);
    }
    int Number(const std::string& name) const {
        return FolderNumber(archive, name == "Default" ? kDefaultDataFile : name + ".Tx1");
    }

    struct Found {
        std::string folder;
        std::int32_t record;
        bool operator==(const Found&) const = default;
    };
    // Runs a search over the named folders (in the order given); what the
    // search told as written.
    std::vector<Found> Search(const std::string& typed, const std::vector<std::string>& folders,
                              bool range = false, std::int32_t from = 0, std::int32_t to = 0) {
        SearchRequest request;
        request.typed = typed;
        for (const std::string& name : folders) request.folders.push_back(Number(name));
        request.dateRange = range;
        request.fromDay = from;
        request.toDay = to;
        request.fromText = "FROM";
        request.toText = "TO";
        std::vector<Found> found;
        resultCount = RunSearch(archive, settings, view, request,
                                [&](int folder, std::int32_t record, const IndexRecord&) {
                                    found.push_back({archive.folder(folder).name, record});
                                });
        return found;
    }
    std::vector<std::int32_t> Records(const std::vector<Found>& found) const {
        std::vector<std::int32_t> records;
        for (const Found& f : found) records.push_back(f.record);
        return records;
    }
    FolderIndex ResultIndex() const {
        return ParseIndexRecords(Bytes(dir / kSearchIndexFile), dir / kSearchIndexFile);
    }
    std::string Counter() const { return settings.ini().Read("Counts", "ExSearch", "", 30); }

    ScratchFolder dir{"xsearch"};
    Archive archive;
    QuietView view;
    Settings settings;
    std::int32_t resultCount = -1;
};

TEST_F(XsearchTest, EachModeGivesItsTelexesInTheirOrder) {
    Store("Ships", {{"abc def", 3}, {"abc", 5}, {"def", 4}, {"xyz", 1}, {"abc xyz def", 2}});
    Open();
    struct Case {
        const char* query;
        std::vector<std::int32_t> records;
    };
    // abc is in 1, 0, 4 and def in 2, 0, 4 (newest first).
    const Case cases[] = {
        {"abc AND def", {0, 4}},
        {"def and abc", {0, 4}},  // the first term's order
        {"abc NOT def", {1}},
        {"def NOT abc", {2}},
        {"abc OR def", {1, 2, 0, 4}},  // sorted by date, each telex once
        {"abc OR nowhere", {1, 0, 4}},
        {"nowhere OR zilch", {}},
        {"ABC", {1, 0, 4}},  // typed capitals find the lower-case text
        {"abc AND def ghi", {0, 4}},
        {"xyz AND nowhere", {}},
        {"xyz NOT nowhere", {4, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Records(Search(c.query, {"Ships"})), c.records) << c.query;
        EXPECT_EQ(resultCount, static_cast<std::int32_t>(c.records.size())) << c.query;
        EXPECT_EQ(ResultIndex().recordCount, resultCount) << c.query;
    }
}

TEST_F(XsearchTest, OrWritesATelexTwiceWhenAHitOfTheSameTimeSeparatesItsTwoHits) {
    // abc's hits, sorted, are 1 then 0; abc OR def sorts 1, 0, 1 (the two
    // equal times), so telex 1 comes twice, as the archive's sort puts it.
    Store("Ships", {{"abc", 5}, {"abc def", 5}});
    Open();
    EXPECT_EQ(Records(Search("abc OR def", {"Ships"})), (std::vector<std::int32_t>{1, 0, 1}));
}

TEST_F(XsearchTest, DateRangeIsInclusiveAndDatesAloneGoInFileOrder) {
    const std::int32_t first = static_cast<std::int32_t>(MakeDate(2024, 3, 1));
    Store("Ships", {{"abc", MakeDate(2024, 3, 2, 23, 59)},
                    {"abc", MakeDate(2024, 3, 1, 10, 0)},
                    {"abc", MakeDate(2024, 3, 3, 0, 0)}});
    Open();
    struct Case {
        const char* query;
        std::int32_t from, to;
        std::vector<std::int32_t> records;
    };
    const Case cases[] = {
        {"abc", first, first + 1, {0, 1}},  // 23:59 on the last day is in
        {"abc", first + 1, first + 1, {0}},
        {"abc", first + 2, first + 1, {}},  // first day after the last
        {"abc", 0, first + 1, {0, 1}},      // an empty first box: the last day alone limits
        {"", first, first + 2, {0, 1, 2}},  // dates alone: file order
        {"", first + 1, first + 2, {0, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Records(Search(c.query, {"Ships"}, true, c.from, c.to)), c.records) << c.query;
    EXPECT_EQ(settings.lastQuery(), "Search date range: from FROM to TO");
    Search("abc", {"Ships"}, true, first, first);
    EXPECT_EQ(settings.lastQuery(), "Search result for: abc");  // the range is not mentioned
}

TEST_F(XsearchTest, FoldersInListOrderWithTheirHeadingsInTheResultFiles) {
    Store("beta", {{"abc in beta", 7}});
    Store("Alpha", {{"abc one", 2}, {"no", 3}, {"abc two", 4}});
    Store("Default", {{"abc default", 9}});
    Open();
    std::vector<std::string> names;
    for (const int folder : FoldersInListOrder(archive))
        names.push_back(archive.folder(folder).name);
    EXPECT_EQ(names, (std::vector<std::string>{kDefaultName, "Alpha", "beta"}));

    EXPECT_EQ(Search("ABC", {"Alpha", "beta"}),
              (std::vector<Found>{{"Alpha", 2}, {"Alpha", 0}, {"beta", 0}}));
    const std::string data = Bytes(dir / kSearchDataFile);
    const std::vector<std::string> texts = {"*** Alpha ***\r\n\r\nabc two@@@",
                                            "*** Alpha ***\r\n\r\nabc one@@@",
                                            "*** beta ***\r\n\r\nabc in beta@@@"};
    EXPECT_EQ(data, texts[0] + texts[1] + texts[2]);
    const FolderIndex results = ResultIndex();
    ASSERT_EQ(results.recordCount, 3);
    const double times[] = {4, 2, 7};
    std::int32_t start = 1;
    for (std::size_t k = 0; k < 3; ++k) {
        const IndexRecord& r = results.records[k];
        EXPECT_EQ(r.position, start);
        EXPECT_EQ(r.length, static_cast<std::int32_t>(texts[k].size()));
        EXPECT_EQ(r.time, times[k]);  // date and caption stay the found telex's
        EXPECT_EQ(r.Label(), std::string(17, 'l'));
        start += r.length;
    }
    EXPECT_EQ(settings.lastQuery(), "Search result for: ABC");  // as typed
}

TEST_F(XsearchTest, FirstResultRecordLiesAt196To236) {
    Store("Ships", {{"abc", 1}});
    Open();
    Search("abc", {"Ships"});
    const std::string index = Bytes(dir / kSearchIndexFile);
    ASSERT_EQ(index.size(), 236u);
    // The empty result folder's index (its folder record 68 bytes long, so
    // position 26 holds 196) with the count 0 at position 10.
    std::string head = EmptyIndexBytes(kSearchIndexFile, kSearchName, kSearchDataFile, kSearchRule);
    ASSERT_EQ(head.substr(25, 4), Int32Bytes(196));
    head.replace(9, 4, Int32Bytes(0));
    EXPECT_EQ(index.substr(0, 195), head.substr(0, 195));
    std::string record;
    AppendRecordBytes(record, ResultIndex().records[0]);
    EXPECT_EQ(index.substr(195), record);
}

TEST_F(XsearchTest, NothingFoundLeavesEmptyResultsAndTheShownFolder) {
    Store("Ships", {{"abc", 1}, {"def", 2}});
    Open();
    Show(archive, Number("Ships"));
    const std::string shownText = archive.loadedFolder().text;
    Search("abc", {"Ships"});
    EXPECT_EQ(Counter(), "1");
    EXPECT_TRUE(view.messages.empty());

    EXPECT_TRUE(Search("whale", {"Ships"}).empty());
    EXPECT_EQ(resultCount, 0);
    EXPECT_EQ(Bytes(dir / kSearchIndexFile),
              EmptyIndexBytes(kSearchIndexFile, kSearchName, kSearchDataFile, kSearchRule));
    EXPECT_EQ(Bytes(dir / kSearchDataFile), "");
    EXPECT_EQ(view.messages,
              (std::vector<std::string>{"Requested search action did not give any result!"}));
    EXPECT_EQ(settings.lastQuery(), "Search query did not give any result");
    EXPECT_EQ(Counter(), "2");  // raised whether or not anything was found
    // The search read other files; the loaded folder is still the shown one.
    EXPECT_EQ(archive.loadedFolder().indexFolder, Number("Ships"));
    EXPECT_EQ(archive.loadedFolder().textFolder, Number("Ships"));
    EXPECT_EQ(archive.loadedFolder().text, shownText);
}

TEST_F(XsearchTest, FailuresLeaveTheResultsListedAsTheyAre) {
    Store("Ships", {{"abc", 1}, {"abc def", 2}});
    Open();
    Search("abc", {"Ships"});
    const std::string index = Bytes(dir / kSearchIndexFile);
    const std::string data = Bytes(dir / kSearchDataFile);

    // A syntax error comes before any file is touched.
    EXPECT_THROW(Search("abc xor def", {"Ships"}), QuerySyntaxError);
    EXPECT_EQ(Bytes(dir / kSearchIndexFile), index);
    EXPECT_EQ(Bytes(dir / kSearchDataFile), data);
    // So does a failure to replace the result index: the old results stay.
    {
        FailingWritesForTests full({kSearchIndexFile});
        EXPECT_THROW(Search("def", {"Ships"}), std::system_error);
    }
    EXPECT_EQ(Bytes(dir / kSearchIndexFile), index);
    EXPECT_EQ(Bytes(dir / kSearchDataFile), data);

    // No word after the operator: the search fails at its first folder, the
    // results emptied.
    try {
        Search("abc AND", {"Ships"});
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("\"AND\""), std::string::npos) << error.what();
    }
    EXPECT_EQ(ResultIndex().recordCount, 0);
    EXPECT_EQ(Bytes(dir / kSearchDataFile), "");
    EXPECT_EQ(Counter(), "1");  // a failed search is not counted
}

// A NUL is part of a term; a line break (pasted) separates words as a blank
// does, so a telex's own line breaks are never part of a term.
TEST_F(XsearchTest, TermsWithNulsAreFoundAndLineBreaksSeparateWords) {
    Store("Ships", {{"line one\r\nline two", 1}, {std::string("nul\0here", 8), 2}, {"other", 3}});
    Open();
    EXPECT_EQ(Records(Search("\r\ntwo\r\nOR\nother\r\n", {"Ships"})),
              (std::vector<std::int32_t>{2, 0}));
    EXPECT_EQ(Records(Search(std::string("l\0h", 3), {"Ships"})), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(Records(Search(std::string("l\0h", 3) + " OR OTHER", {"Ships"})),
              (std::vector<std::int32_t>{2, 1}));
}

TEST_F(XsearchTest, SearchWritesNoArchiveFolder) {
    Store("Ships", {{"abc", 1}, {"abc", 2}});
    Store("Default", {{"abc", 3}});
    // A tail no record lists (an interrupted run) stays as it is.
    WriteBytes(dir / "Ships.Tx1", Bytes(dir / "Ships.Tx1") + "tail abc");
    Open();
    std::map<std::string, std::string> before;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ExSearch", 0) != 0 && name != "Telex.Ini")
            before[name] = Bytes(entry.path());
    }
    Search("abc", {"Ships", "Default"});
    Search("", {"Ships", "Default"}, true, 0, 10);
    std::map<std::string, std::string> after;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ExSearch", 0) != 0 && name != "Telex.Ini")
            after[name] = Bytes(entry.path());
    }
    EXPECT_EQ(after, before);
}

TEST_F(XsearchTest, FoundRecordOutsideItsDataFileIsToldAndKeepsItsHeading) {
    Store("Ships", {{"abc", 1}, {"abc def", 2}});
    // Record 0 is stretched past the end of its data file by a damaged index.
    FolderRecord ships = Folder("Ships");
    std::vector<IndexRecord> records = {Rec(1, 600, 1), Rec(7, 10, 2)};
    WriteBytes(dir / "Ships.Tx2", SerializeIndex(ships, 2, records));
    Open();
    EXPECT_EQ(Records(Search("", {"Ships"}, true, 0, 5)), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(Bytes(dir / kSearchDataFile), "*** Ships ***\r\n\r\n*** Ships ***\r\n\r\nabc def@@@");
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_NE(view.messages[0].find("1 telex found in"), std::string::npos) << view.messages[0];
    EXPECT_NE(view.messages[0].find("Ships.Tx1"), std::string::npos) << view.messages[0];
}

#ifndef _WIN32
// A work folder on a small file system that the results fill up.
class XsearchFullDiskTest : public XsearchTest {
  protected:
    void TearDown() override {
        if (!mounted_.empty())
            ::umount2(mounted_.c_str(), MNT_DETACH);
    }
    bool MountSmall() {
        small_ = dir / "small";
        fs::create_directory(small_);
        if (::mount("tmpfs", small_.c_str(), "tmpfs", 0, "size=512k") != 0)
            return false;
        mounted_ = small_;
        return true;
    }
    // Leaves about room bytes free.
    void FillUpTo(std::uintmax_t room) {
        std::FILE* out = std::fopen((small_ / "filler").c_str(), "wb");
        ASSERT_NE(out, nullptr);
        const std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), out) == block.size() &&
               std::fflush(out) == 0) {
        }
        std::fclose(out);
        fs::resize_file(small_ / "filler", fs::file_size(small_ / "filler") - room);
    }

    fs::path small_, mounted_;
};

TEST_F(XsearchFullDiskTest, ResultsListedAreWholeWhenTheDiskFills) {
    if (!MountSmall())
        GTEST_SKIP() << "no small file system can be mounted here";
    std::vector<Telex> telexes;
    for (int k = 0; k < 6; ++k)
        telexes.push_back({std::string(20000, static_cast<char>('a' + k)) + " abc", 1.0 + k});
    WriteFolder(small_, Folder("Ships"),
                {telexes[0].text, telexes[1].text, telexes[2].text, telexes[3].text,
                 telexes[4].text, telexes[5].text},
                {1, 2, 3, 4, 5, 6});
    archive = Archive(small_);
    OpenTable(archive);
    const int ships = FolderNumber(archive, "Ships.Tx1");
    FillUpTo(50 * 1024);  // room for two results and a half

    // Written one by one, the results that fit are listed, each whole.
    {
        ResultFiles results(archive);
        results.batchBytes = 1;
        File data(small_ / "Ships.Tx1", File::Mode::Read);
        std::string stored(20007, '\0');
        EXPECT_THROW(
            {
                for (std::int32_t r = 5; r >= 0; --r) {
                    data.ReadAt(static_cast<std::uint64_t>(r) * 20007, stored.data(),
                                stored.size());
                    results.Add(ships, "Ships", r, Rec(0, 0, r), stored);
                }
            },
            std::system_error);
        const FolderIndex listed =
            ParseIndexRecords(Bytes(small_ / kSearchIndexFile), small_ / kSearchIndexFile);
        EXPECT_EQ(listed.recordCount, results.Listed());
        EXPECT_GE(listed.recordCount, 1);
        EXPECT_LT(listed.recordCount, 6);
        const std::string text = Bytes(small_ / kSearchDataFile);
        for (std::int32_t k = 0; k < listed.recordCount; ++k) {
            const IndexRecord& r = listed.records[static_cast<std::size_t>(k)];
            ASSERT_LE(static_cast<std::size_t>(r.position - 1 + r.length), text.size());
            EXPECT_EQ(
                text.substr(static_cast<std::size_t>(r.position - 1),
                            static_cast<std::size_t>(r.length)),
                "*** Ships ***\r\n\r\n" + telexes[static_cast<std::size_t>(5 - k)].text + "@@@");
        }
    }

    // The whole search, with room for its empty index, fails with the file
    // and the system's description, and leaves an index that reads.
    fs::resize_file(small_ / "filler", fs::file_size(small_ / "filler") - 8192);
    try {
        SearchRequest request;
        request.folders = {ships};
        request.typed = "abc";
        RunSearch(archive, settings, view, request);
        ADD_FAILURE() << "no failure";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENOSPC);
        EXPECT_NE(FailureText("Extended search", error).find(kSearchDataFile), std::string::npos)
            << FailureText("Extended search", error);
    }
    EXPECT_NO_THROW(ParseIndexRecords(Bytes(small_ / kSearchIndexFile), small_ / kSearchIndexFile));
    EXPECT_EQ(Counter(), "");
}
#endif

}  // namespace
}  // namespace marevo
