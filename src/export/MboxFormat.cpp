// SPDX-License-Identifier: GPL-3.0-or-later
// The mbox format (mboxrd): one message per telex, its body the stored text
// with LF line ends. A body line that begins with "From " after any number of
// '>' gets one '>' more, so a reader that takes one away again gets every
// line back, and no line of a telex is ever taken for the start of the next
// message. A telex's words reach the headers only as the subject, on one
// line (its first), as encoded words when they hold more than printable
// ASCII: no telex can add a header of its own.
//
// Each message is addressed to the archive and carries a Message-ID made
// from the telex itself, its time and its text, so that a mail program that
// is given the same telex again (a later export, from another folder, from
// the search results) knows it and stores it once.
#include <cstring>
#include <ctime>
#include <limits>

#include "core/Dates.h"
#include "export/Formats.h"
#include "export/Sha256.h"
#include "export/TelexLines.h"

namespace marevo {
namespace {

// Mail dates are English whatever the user's language.
const LocaleNames& English() {
    static const LocaleNames names = LocaleNames::English();
    return names;
}

constexpr const char* kAddress = "marevo@localhost";
constexpr const char* kArchive = "\"Marevo archive\" <marevo@localhost>";
// A subject sums a telex up; a first line of thousands of characters (a file
// without line breaks) is cut there.
constexpr std::size_t kSubjectBytes = 200;
// RFC 2047: an encoded word is at most 75 characters long.
constexpr std::size_t kEncodedWordLength = 75;
constexpr std::string_view kWordStart = "=?windows-1252?Q?";

// A local time as the clock showed it, with its distance from UTC.
struct LocalTime {
    DateParts parts;
    long offsetMinutes = 0;
};

long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The stored times are the local clock's; the system's time zone rules say
// how far that clock was from UTC then. A time that the clock skipped (the
// hour lost to summer time) is the one the system moves it to.
LocalTime ToLocalTime(double date) {
    LocalTime local;
    local.parts = SplitDate(date);
    std::tm tm{};
    tm.tm_year = local.parts.year - 1900;
    tm.tm_mon = local.parts.month - 1;
    tm.tm_mday = local.parts.day;
    tm.tm_hour = local.parts.hour;
    tm.tm_min = local.parts.minute;
    tm.tm_sec = local.parts.second;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1))
        return local;  // beyond what the system can tell: taken as UTC
    local.parts.year = tm.tm_year + 1900;
    local.parts.month = tm.tm_mon + 1;
    local.parts.day = tm.tm_mday;
    local.parts.hour = tm.tm_hour;
    local.parts.minute = tm.tm_min;
    local.parts.second = tm.tm_sec;
    local.parts.dayOfWeek = tm.tm_wday;
    const long long seconds =
        DaysFromCivil(local.parts.year, static_cast<unsigned>(local.parts.month),
                      static_cast<unsigned>(local.parts.day)) *
            86400 +
        local.parts.hour * 3600 + local.parts.minute * 60 + local.parts.second;
    local.offsetMinutes = static_cast<long>((seconds - static_cast<long long>(t)) / 60);
    return local;
}

// The local times of an export with their distances from UTC. The system is
// asked once for each day (its first and last second): the distance changes
// only where summer time begins or ends, and on such a day every time is
// asked for itself. Asking for every telex would cost more than writing it.
class LocalTimes {
  public:
    LocalTime Of(double date) {
        const DateParts parts = SplitDate(date);
        const long long day = DaysFromCivil(parts.year, static_cast<unsigned>(parts.month),
                                            static_cast<unsigned>(parts.day));
        if (day != day_) {
            day_ = day;
            const double midnight = MakeDate(parts.year, parts.month, parts.day);
            const LocalTime first = ToLocalTime(midnight);
            const LocalTime last = ToLocalTime(midnight + 86399.0 / 86400.0);
            // A first second the clock skipped comes back moved to another time.
            sameAllDay_ = first.offsetMinutes == last.offsetMinutes && first.parts.hour == 0 &&
                          first.parts.day == parts.day;
            offsetMinutes_ = first.offsetMinutes;
        }
        if (!sameAllDay_)
            return ToLocalTime(date);
        return {parts, offsetMinutes_};
    }

  private:
    long long day_ = std::numeric_limits<long long>::min();
    bool sameAllDay_ = false;
    long offsetMinutes_ = 0;
};

// "Sat, 28 Nov 2026 09:43:00 +0100" (RFC 5322).
std::string MailDate(const LocalTime& local) {
    const DateParts& p = local.parts;
    std::string text = English().shortDays[static_cast<std::size_t>(p.dayOfWeek)] + ", ";
    AppendNumber(text, p.day, 2);
    text += ' ';
    text += English().shortMonths[static_cast<std::size_t>(p.month - 1)];
    text += ' ';
    AppendNumber(text, p.year, 4);
    text += ' ';
    AppendClock(text, p);
    const long offset = local.offsetMinutes < 0 ? -local.offsetMinutes : local.offsetMinutes;
    text += local.offsetMinutes < 0 ? " -" : " +";
    AppendNumber(text, offset / 60, 2);
    AppendNumber(text, offset % 60, 2);
    return text;
}

// The separator line's date, as asctime writes it: "Sat Nov  8 09:43:00 2026".
std::string SeparatorDate(const DateParts& p) {
    std::string text = English().shortDays[static_cast<std::size_t>(p.dayOfWeek)] + " ";
    text += English().shortMonths[static_cast<std::size_t>(p.month - 1)];
    text += p.day < 10 ? "  " : " ";
    AppendNumber(text, p.day, 1);
    text += ' ';
    AppendClock(text, p);
    text += ' ';
    AppendNumber(text, p.year, 4);
    return text;
}

bool PlainAscii(std::string_view text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7E)
            return false;
    }
    return text.find("=?") == std::string_view::npos;
}

// text as RFC 2047 encoded words (Q encoding, Windows-1252), each at most 75
// characters, separated by a folding line break. Only letters, digits and
// "!*+-/" stand as themselves, so the words are valid in a phrase as well.
std::string EncodedWords(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out(kWordStart);
    std::size_t wordLength = kWordStart.size();
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        char piece[3];
        std::size_t length = 1;
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            u == '!' || u == '*' || u == '+' || u == '-' || u == '/') {
            piece[0] = c;
        } else if (u == ' ') {
            piece[0] = '_';
        } else {
            piece[0] = '=';
            piece[1] = kHex[u >> 4];
            piece[2] = kHex[u & 0xF];
            length = 3;
        }
        if (wordLength + length + 2 > kEncodedWordLength) {
            out += "?=\n ";
            out += kWordStart;
            wordLength = kWordStart.size();
        }
        out.append(piece, length);
        wordLength += length;
    }
    out += "?=";
    return out;
}

// An unstructured header's text: as it is when it is plain ASCII, folded at
// blanks to keep lines near 78 characters; else as encoded words.
std::string HeaderText(std::string_view text, std::size_t nameLength) {
    if (!PlainAscii(text))
        return EncodedWords(text);
    std::string out;
    std::size_t column = nameLength + 2;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t next = text.find(' ', at + 1);
        if (next == std::string_view::npos)
            next = text.size();
        if (at > 0 && text[at] == ' ' && column + (next - at) > 78) {
            out += '\n';  // the blank that follows continues the header
            column = 0;
        }
        out.append(text.substr(at, next - at));
        column += next - at;
        at = next;
    }
    return out;
}

// "Marevo - folder" as the display name of the From address: a quoted string,
// or encoded words when the name holds more than printable ASCII.
std::string SenderName(std::string_view folder) {
    while (!folder.empty() && folder.front() == ' ') folder.remove_prefix(1);
    while (!folder.empty() && folder.back() == ' ') folder.remove_suffix(1);
    std::string name = "Marevo - ";
    name += folder;
    if (!PlainAscii(name))
        return EncodedWords(name);
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// "<hex@marevo>": the first 128 bits of the SHA-256 of the telex's time (the
// day number's 8 bytes, least significant first) and its text as stored.
std::string MessageId(const ExportedTelex& telex) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof telex.time);
    std::memcpy(&bits, &telex.time, sizeof bits);
    char time[8];
    for (std::size_t i = 0; i < 8; ++i) time[i] = static_cast<char>(bits >> (8 * i));
    Sha256 digest;
    digest.Add(std::string_view(time, sizeof time));
    digest.Add(telex.text);
    const std::array<std::uint8_t, 32> sum = digest.Finish();
    std::string id = "<";
    for (std::size_t i = 0; i < 16; ++i) {
        id += kHex[sum[i] >> 4];
        id += kHex[sum[i] & 0xF];
    }
    return id + "@marevo>";
}

bool QuotedFromLine(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size() && line[at] == '>') ++at;
    return line.substr(at, 5) == "From ";
}

class MboxWriter : public FormatWriter {
  public:
    void Add(const ExportedTelex& telex, std::string& out) override {
        const LocalTime local = localTimes_.Of(telex.time);
        std::string_view subject = FirstLine(telex.text);
        if (subject.empty())
            subject = CaptionOf(telex);
        subject = subject.substr(0, kSubjectBytes);

        out += "From ";
        out += kAddress;
        out += ' ';
        out += SeparatorDate(local.parts);
        out += "\nFrom: ";
        out += SenderName(telex.folder);
        out += " <";
        out += kAddress;
        out += ">\nTo: ";
        out += kArchive;
        out += "\nDate: ";
        out += MailDate(local);
        out += "\nSubject: ";
        out += HeaderText(subject, 7);
        out += "\nMessage-ID: ";
        out += MessageId(telex);
        out += "\nX-Marevo-Folder: ";
        out += HeaderText(telex.folder, 15);
        out += "\nX-Marevo-Record: ";
        out += std::to_string(telex.record);
        out +=
            "\nMIME-Version: 1.0\n"
            "Content-Type: text/plain; charset=windows-1252\n"
            "Content-Transfer-Encoding: 8bit\n"
            "\n";
        ForEachLine(telex.text, [&out](std::string_view line) {
            if (!line.empty() && (line[0] == 'F' || line[0] == '>') && QuotedFromLine(line))
                out += '>';
            out += line;
            out += '\n';
        });
        out += '\n';  // the empty line before the next separator
    }

  private:
    LocalTimes localTimes_;
};

}  // namespace

std::unique_ptr<FormatWriter> MakeMboxWriter() {
    return std::make_unique<MboxWriter>();
}

}  // namespace marevo
