// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing dates by a pattern of Qt's letters, and CheckDate.
#include "search/DateText.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/Dates.h"
#include "core/Text.h"

namespace marevo {
namespace {

// The years Read accepts; the year field itself always takes exactly four digits.
constexpr int kFirstYear = 100;
constexpr int kLastYear = 9999;

// One piece of a pattern: a run of one letter, or literal text; width keeps the run's length so
// that M, MM, MMM and MMMM can be told apart.
struct Field {
    enum class Kind { Text, Day, Month, Year, Other };
    Kind kind = Kind::Text;
    int width = 0;     // letters in the pattern: 2 for dd, 3 for MMM
    std::string text;  // of a Text field
};

// The pattern as fields; quoted text ('' for a quote) stands as it is.
std::vector<Field> Fields(std::string_view pattern) {
    std::vector<Field> fields;
    // Consecutive literal pieces join one Text field, so "d '.' M" yields Day, Text " . ", Month.
    auto text = [&fields](std::string_view part) {
        if (fields.empty() || fields.back().kind != Field::Kind::Text)
            fields.push_back({});
        fields.back().text += part;
    };
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\'') {
            const std::size_t end = pattern.find('\'', i + 1);
            // Two quotes in a row stand for one quote; an unclosed quote takes the rest of the
            // pattern as text.
            if (end == i + 1) {
                text("'");
            } else {
                text(pattern.substr(i + 1, end == std::string_view::npos ? end : end - i - 1));
            }
            i = end == std::string_view::npos ? pattern.size() : end + 1;
            continue;
        }
        // Any character that is not an ASCII letter is literal.
        if ((c < 'a' || c > 'z') && (c < 'A' || c > 'Z')) {
            text(pattern.substr(i, 1));
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        Field field;
        field.width = static_cast<int>(run);
        // d and dd are days, M to MMMM months and any run of y a year; other letters and longer
        // runs, such as ddd, become Other.
        if (c == 'd' && run <= 2)
            field.kind = Field::Kind::Day;
        else if (c == 'M' && run <= 4)
            field.kind = Field::Kind::Month;
        else if (c == 'y')
            field.kind = Field::Kind::Year;
        else
            field.kind = Field::Kind::Other;
        fields.push_back(field);
        i += run;
    }
    return fields;
}

std::string Digits(int value, int width) {
    char buffer[16];
    // Zero-padded to width: 5 is "5" at width 1 and "05" at width 2.
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

bool LeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12; Read only calls this after checking it.
    return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

// Reads text by fields from its start; every field has to match and nothing
// may be left over.
class DateReader {
  public:
    DateReader(std::string_view text, const DateFormat& format) : text_(text), format_(format) {}

    std::optional<std::int32_t> Read(const std::vector<Field>& fields) {
        // Starting at -1, a day, month or year the pattern has no field for fails the range check
        // below.
        int year = -1, month = -1, day = -1;
        for (const Field& field : fields) {
            bool ok = false;
            switch (field.kind) {
                case Field::Kind::Text:
                    ok = Literal(field.text);
                    break;
                case Field::Kind::Day:
                    ok = Number(1, 2, day);
                    break;
                case Field::Kind::Month:
                    // M and MM read one or two digits; MMM and MMMM take either a long or a short
                    // name.
                    ok = field.width <= 2 ? Number(1, 2, month) : MonthName(month);
                    break;
                case Field::Kind::Year:
                    ok = Number(4, 4, year);
                    break;
                // ok stays false here, so a pattern with an Other field reads no text.
                case Field::Kind::Other:
                    break;
            }
            if (!ok)
                return std::nullopt;
        }
        // Text left after the last field fails the read, as does a day the month doesn't have,
        // such as 31 April.
        if (at_ != text_.size() || year < kFirstYear || year > kLastYear || month < 1 ||
            month > 12 || day < 1 || day > DaysInMonth(year, month)) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(MakeDate(year, month, day));
    }

  private:
    bool Literal(std::string_view literal) {
        // The size check comes first, so a literal longer than the rest of the text fails; the
        // comparison ignores case.
        if (text_.size() - at_ < literal.size() ||
            !EqualsNoCase(text_.substr(at_, literal.size()), literal)) {
            return false;
        }
        at_ += literal.size();
        return true;
    }
    bool Number(std::size_t fewest, std::size_t most, int& value) {
        std::size_t digits = 0;
        value = 0;
        // Greedy up to most digits: with dd, "123" is read as 12 and the 3 is left for the next
        // field.
        while (digits < most && at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            value = value * 10 + (text_[at_] - '0');
            ++at_;
            ++digits;
        }
        return digits >= fewest;
    }
    // The longest month name, full or short, that the text goes on with.
    bool MonthName(int& month) {
        // The longest match wins, so "September" is not read as "Sep" with "tember" left over; of
        // equal lengths the first found is kept.
        std::size_t best = 0;
        for (int m = 0; m < 12; ++m) {
            for (const std::string* name : {&format_.longMonths[static_cast<std::size_t>(m)],
                                            &format_.shortMonths[static_cast<std::size_t>(m)]}) {
                if (name->size() > best && text_.size() - at_ >= name->size() &&
                    EqualsNoCase(text_.substr(at_, name->size()), *name)) {
                    best = name->size();
                    month = m + 1;
                }
            }
        }
        at_ += best;
        return best > 0;
    }

    std::string_view text_;
    const DateFormat& format_;
    std::size_t at_ = 0;
};

// Only spaces and tabs are trimmed.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

DateFormat DateFormat::English() {
    DateFormat format;
    format.shortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    format.longMonths = {"January", "February", "March",     "April",   "May",      "June",
                         "July",    "August",   "September", "October", "November", "December"};
    return format;
}

std::string FourDigitYearPattern(std::string_view pattern) {
    std::string out;
    bool quoted = false;
    // Every unquoted run of y becomes yyyy: "dd/MM/yy" gives "dd/MM/yyyy"; the quote itself is
    // copied and toggles quoting.
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\'')
            quoted = !quoted;
        if (quoted || c != 'y') {
            out += c;
            ++i;
            continue;
        }
        while (i < pattern.size() && pattern[i] == 'y') ++i;
        out += "yyyy";
    }
    // A pattern that would still have an Other field falls back to yyyy-MM-dd.
    for (const Field& field : Fields(out)) {
        if (field.kind == Field::Kind::Other)
            return "yyyy-MM-dd";
    }
    return out;
}

std::string FormatDay(std::int32_t day, std::string_view pattern, const DateFormat& format) {
    const DateParts parts = SplitDate(day);
    std::string out;
    for (const Field& field : Fields(pattern)) {
        switch (field.kind) {
            case Field::Kind::Text:
                out += field.text;
                break;
            case Field::Kind::Day:
                out += Digits(parts.day, field.width);
                break;
            case Field::Kind::Month:
                // MMM takes the short name, MMMM the long one.
                if (field.width <= 2)
                    out += Digits(parts.month, field.width);
                else
                    out += (field.width == 3
                                ? format.shortMonths
                                : format.longMonths)[static_cast<std::size_t>(parts.month - 1)];
                break;
            case Field::Kind::Year:
                // The year is written with four digits whatever the width of its field.
                out += Digits(parts.year, 4);
                break;
            case Field::Kind::Other:
                break;
        }
    }
    return out;
}

std::string FormatShortDate(std::int32_t day, const DateFormat& format) {
    return FormatDay(day, format.shortDate, format);
}

std::optional<std::int32_t> ParseDate(std::string_view text, const DateFormat& format) {
    // The short-date pattern is tried first, then yyyy-M-d, whose month and day take one or two
    // digits, so "2024-3-5" reads as 5 March 2024.
    text = TrimBlanks(text);
    if (auto day = DateReader(text, format).Read(Fields(format.shortDate)))
        return day;
    return DateReader(text, format).Read(Fields("yyyy-M-d"));
}

DateCheck CheckDate(std::string& value, const DateFormat& format, std::int32_t today) {
    DateCheck check;
    // An empty value stays empty and the check keeps its default.
    if (value.empty())
        return check;
    if (const std::optional<std::int32_t> day = ParseDate(value, format)) {
        check.kind = DateCheck::Kind::Valid;
        check.day = *day;
        // A valid date is written back in the short-date form.
        value = FormatShortDate(*day, format);
        return check;
    }
    check.kind = DateCheck::Kind::Invalid;
    // The message is built from the typed text before the value is cleared, and shows today in the
    // short-date form as an example.
    check.message = value + "\nWrong format or date doesn't exist\nUse format " +
                    FormatShortDate(today, format);
    value.clear();
    return check;
}

std::int32_t DayOf(double now) {
    // floor, not truncation: -0.5 gives day -1 rather than 0.
    return static_cast<std::int32_t>(std::floor(now));
}

}  // namespace marevo
