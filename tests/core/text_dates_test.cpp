// SPDX-License-Identifier: GPL-3.0-or-later
// Lower-casing by the archive's code page, the code-page edge conversions,
// the settings file's numbers, and the day numbers the archive stores.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/Dates.h"
#include "core/Text.h"

namespace marevo {
namespace {

TEST(Text, LowerCaseFollowsWindows1252) {
    struct Case {
        unsigned char in, out;
    } cases[] = {{'A', 'a'},   {'Z', 'z'},   {'a', 'a'},   {'@', '@'},   {'[', '['},
                 {0xC0, 0xE0}, {0xDE, 0xFE}, {0xD7, 0xD7},  // the multiplication sign stays
                 {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}, {0xDF, 0xDF}};
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<unsigned char>(LowerChar(static_cast<char>(c.in))), c.out)
            << "byte " << int(c.in);
    }
    EXPECT_EQ(LowerCase("ZCZC MV ANNA@@@"), "zczc mv anna@@@");
    // Every byte value at every place of a block of eight, among bytes that
    // stay as they are, lowered as LowerChar lowers it alone.
    for (int c = 0; c < 256; ++c) {
        for (std::size_t at = 0; at < 19; ++at) {
            std::string text(19, 'x');
            text[at] = static_cast<char>(c);
            std::string expected = text;
            expected[at] = LowerChar(static_cast<char>(c));
            ASSERT_EQ(LowerCase(text), expected) << c << " at " << at;
        }
    }
    EXPECT_TRUE(EqualsNoCase("EXE", "exe"));
    EXPECT_TRUE(ContainsNoCase("SATC-EGC.TXT", "egc"));
    EXPECT_FALSE(ContainsNoCase("TLX.TXT", "egc"));
}

TEST(Text, Cp1252RoundTripsThroughUtf8) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");  // euro sign
    EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");     // a character outside the code page
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");           // cut-off sequence
}

TEST(Text, LeadingNumberAndRounding) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"12", 12}, {"  7 runs", 7}, {"-3", -3}, {"2.5", 2.5}, {"1e3", 1000},
                 {"abc", 0}, {"", 0},         {"4e", 4},  {".5", 0.5}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << c.text;
    int n = 0;
    EXPECT_TRUE(RoundToInt32(2.5, &n));
    EXPECT_EQ(n, 2);  // halves go to the even neighbour
    EXPECT_TRUE(RoundToInt32(3.5, &n));
    EXPECT_EQ(n, 4);
    EXPECT_FALSE(RoundToInt32(3e9, &n));
}

TEST(Dates, DayNumbersAndFormats) {
    EXPECT_DOUBLE_EQ(MakeDate(1899, 12, 30), 0);
    EXPECT_DOUBLE_EQ(MakeDate(2002, 6, 7), 37414);
    EXPECT_DOUBLE_EQ(MakeDate(2002, 6, 7, 12), 37414.5);
    const auto english = LocaleNames::English();
    const double d = MakeDate(2002, 6, 7, 9, 5, 0);
    EXPECT_EQ(FormatDate(d, "ddd, dd mmm yyyy", english), "Fri, 07 Jun 2002");
    EXPECT_EQ(FormatDate(d, "yyyy mmm", english), "2002 Jun");
    EXPECT_EQ(FormatDate(d, "dd mmm yyyy hh:mm", english), "07 Jun 2002 09:05");
    // 1e-5 day (0.864 s) later is the same minute; the time rounds to the second.
    EXPECT_EQ(FormatDate(d + 1e-5, "dd mmm yyyy hh:mm", english), "07 Jun 2002 09:05");
    EXPECT_EQ(FormatDate(MakeDate(2024, 2, 29, 23, 59, 59.6), "dd mmm yyyy hh:mm", english),
              "01 Mar 2024 00:00");
}

// The dates Marevo shows and converts run from 1 January 100 to the last
// second of 9999: what a four-digit year holds, as typed dates and the
// calendar take them. A stored time outside them is damage.
TEST(Dates, ShownDatesRunFromTheYear100To9999) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto english = LocaleNames::English();
    for (const double date : {MakeDate(100, 1, 1), MakeDate(1899, 12, 30), MakeDate(2026, 11, 28),
                              MakeDate(9999, 12, 31, 23, 59, 59)}) {
        EXPECT_TRUE(IsShownDate(date)) << date;
        EXPECT_EQ(FormatDate(date, "yyyy", english).size(), 4u) << date;
    }
    for (const double date : {nan, inf, -inf, 1e300, -1e300, 1e12, 3.0e6, -1e6,
                              MakeDate(100, 1, 1) - 1e-6, MakeDate(9999, 12, 31, 23, 59, 59.6),
                              MakeDate(10000, 1, 1)}) {
        EXPECT_FALSE(IsShownDate(date)) << date;
    }
    EXPECT_NE(DayNumberText(nan).find("nan"), std::string::npos);
    EXPECT_EQ(DayNumberText(-inf), "-inf");
    EXPECT_EQ(DayNumberText(1e300), "1e+300");
}

TEST(Dates, LocalTimeOfFileTimes) {
    std::tm local{};
    local.tm_year = 2021 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 14;
    local.tm_hour = 10;
    local.tm_min = 30;
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
    EXPECT_DOUBLE_EQ(DateFromTimeT(t), MakeDate(2021, 3, 14, 10, 30));
    const double s = SecondsSinceMidnight();
    EXPECT_GE(s, 0);
    EXPECT_LT(s, 86400);
}

}  // namespace
}  // namespace marevo
