// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/TelexLines.h"

namespace marevo {
namespace {

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && Blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && Blank(line.back())) line.remove_suffix(1);
    return line;
}

}  // namespace

bool OnlyCrLf(std::string_view text) {
    if (text.empty())
        return true;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    if (p[0] == '\n' || p[n - 1] == '\r')
        return false;
    // Each byte is an LF exactly when the one before it is a CR. Blocks of a
    // fixed length let the compiler compare many bytes at once.
    constexpr std::size_t kBlock = 64;
    std::size_t i = 1;
    for (; i + kBlock <= n; i += kBlock) {
        unsigned char wrong = 0;
        for (std::size_t k = 0; k < kBlock; ++k)
            wrong |= static_cast<unsigned char>((p[i + k] == '\n') != (p[i + k - 1] == '\r'));
        if (wrong != 0)
            return false;
    }
    for (; i < n; ++i) {
        if ((p[i] == '\n') != (p[i - 1] == '\r'))
            return false;
    }
    return true;
}

void AppendNumber(std::string& out, long n, int width) {
    if (n < 0) {
        out += '-';  // a year before our era, in a damaged index
        n = -n;
    }
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0 && count < 20);
    for (; count < width; ++count) digits[count] = '0';
    while (count > 0) out += digits[--count];
}

void AppendClock(std::string& out, const DateParts& parts) {
    AppendNumber(out, parts.hour, 2);
    out += ':';
    AppendNumber(out, parts.minute, 2);
    out += ':';
    AppendNumber(out, parts.second, 2);
}

std::string_view FirstLine(std::string_view text) {
    // Lines are taken one by one up to the first that counts: a telex's first
    // line is near its start, and the rest of it is never read.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        const std::string_view line = Trimmed(text.substr(start, end - start));
        if (!line.empty())
            return line;
        start = end + 1;
    }
    return {};
}

std::string_view CaptionOf(const ExportedTelex& telex) {
    return telex.caption.substr(0, telex.caption.find('\0'));
}

std::string HeadingOf(const ExportedTelex& telex) {
    std::string heading = "File: ";
    heading += telex.folder;
    heading += ",  Message: ";
    heading += std::to_string(telex.record);
    heading += ",  Created: ";
    heading += CaptionOf(telex);
    return heading;
}

}  // namespace marevo
