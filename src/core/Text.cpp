// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace marevo {
namespace {

// Built at compile time: every byte starts as itself, and only the capitals named below are moved
// 32 up to their small letters.
constexpr std::array<unsigned char, 256> MakeLowerTable() {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = static_cast<unsigned char>(c + 32);
    // The accented capitals lie 32 below their small forms, for example 0xC9 becomes 0xE9; 0xD7 is
    // skipped, so 0xF7 is never produced from it.
    for (int c = 0xC0; c <= 0xDE; ++c) {
        if (c != 0xD7)
            table[c] = static_cast<unsigned char>(c + 32);
    }
    table[0x8A] = 0x9A;  // S with caron
    table[0x8C] = 0x9C;  // OE
    table[0x8E] = 0x9E;  // Z with caron
    table[0x9F] = 0xFF;  // Y with diaeresis
    return table;
}

constexpr auto kLower = MakeLowerTable();

// Unicode code points of 0x80..0x9F; the five unassigned bytes keep their
// own value, as Windows maps them.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes 0xA0 to 0xFF are the same numbers as their Unicode code points, and only 0x80 to 0x9F need
// the table.
char32_t ToUnicode(unsigned char c) {
    return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c;
}

// The reverse of ToUnicode: a code point is found only by a linear search of the 32 table entries,
// and anything else, CJK or Greek say, becomes '?'.
int FromUnicode(char32_t u) {
    if (u < 0x80 || (u >= 0xA0 && u < 0x100))
        return static_cast<int>(u);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == u)
            return 0x80 + i;
    }
    return '?';
}

// Writes one to three bytes; every value ToUnicode returns fits in three. Example: 0xE9 gives 0xC3
// 0xA9.
void AppendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

}  // namespace

char LowerChar(char c) {
    return static_cast<char>(kLower[static_cast<unsigned char>(c)]);
}

namespace {

// Whether any of the eight bytes of word may change when lower-cased: a
// capital A to Z, or any byte of 0x80 and above (where the code page keeps
// its other capitals). Each byte's low seven bits are added to so that the
// top bit tells "at least A" and "beyond Z", no carry reaching the next.
bool MayChange(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kTops = 0x8080808080808080;
    const std::uint64_t low = word & ~kTops;
    // Each byte is at most 0x7F after masking, so adding 0x3F (or 0x25 below) stays under 0x100
    // and never carries. Example: 'M' (0x4D) gives 0x8C here and 0x72 below, so its top bit
    // survives.
    const std::uint64_t atLeastA = low + kOnes * (0x80 - 'A');
    const std::uint64_t beyondZ = low + kOnes * (0x80 - 'Z' - 1);
    // A byte whose own top bit is set also counts, because the table changes some bytes of 0x80
    // and above.
    return (((atLeastA & ~beyondZ) | word) & kTops) != 0;
}

}  // namespace

void LowerInPlace(std::string& text) {
    // Eight bytes that can't change are passed at once: telex text is
    // nearly all plain lower-case letters, digits and blanks.
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        // The memcpy reads eight bytes without an aligned load.
        std::memcpy(&word, text.data() + i, sizeof word);
        if (!MayChange(word))
            continue;
        for (std::size_t j = i; j < i + 8; ++j) text[j] = LowerChar(text[j]);
    }
    // The last zero to seven bytes go one at a time.
    for (; i < text.size(); ++i) text[i] = LowerChar(text[i]);
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    LowerInPlace(out);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Lower-casing never changes a length, so differing sizes can't match.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerChar(a[i]) != LowerChar(b[i]))
            return false;
    }
    return true;
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
    if (part.empty())
        return true;
    // Lower-cases copies of both texts, so each call allocates twice.
    return LowerCase(text).find(LowerCase(part)) != std::string::npos;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) AppendUtf8(out, ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int extra = lead < 0x80    ? 0
                          : lead >= 0xF0 ? 3
                          : lead >= 0xE0 ? 2
                          : lead >= 0xC0 ? 1
                                         : -1;
        // The sequence is used only when all its continuation bytes are present and of the form
        // 10xxxxxx; otherwise the lead byte alone becomes '?' and decoding resumes at the next
        // byte.
        bool whole = extra >= 0 && i + extra < utf8.size();
        for (int k = 1; whole && k <= extra; ++k) {
            whole = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        }
        if (!whole) {
            out += '?';  // a stray continuation byte or a cut-off sequence
            ++i;
            continue;
        }
        // The lead keeps its payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
        char32_t u = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            u = (u << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        out += static_cast<char>(FromUnicode(u));
        i += extra + 1;
    }
    return out;
}

std::string CharactersOutsideCp1252(std::string_view utf8) {
    std::string lacking;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The length is cut to what remains, so a sequence at the end cut short is still examined.
        const std::size_t length = std::min<std::size_t>(lead < 0x80    ? 1
                                                         : lead >= 0xF0 ? 4
                                                         : lead >= 0xE0 ? 3
                                                                        : 2,
                                                         utf8.size() - i);
        const std::string_view character = utf8.substr(i, length);
        // Only a '?' that was typed may come out as one.
        const std::string stored = Utf8ToCp1252(character);
        // Example: "€" (E2 82 AC) stores as one byte without '?', while "Ω" (CE A9) stores as '?'
        // and is listed.
        if (character != "?" && stored.find('?') != std::string::npos) {
            if (!lacking.empty())
                lacking += ' ';
            // A single '?' from a real lead byte means one whole character Windows-1252 lacks; a
            // broken sequence shows as the replacement character.
            lacking += stored.size() == 1 && lead >= 0xC0 ? std::string(character)
                                                          : std::string("\xEF\xBF\xBD");
        }
        // A broken sequence advances one byte, so the bytes after it are checked on their own.
        i += stored.size() == 1 ? length : 1;
    }
    return lacking;
}

double LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        number += text[i++];
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        number += text[i++];
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            number += text[i++];
            digits = true;
        }
    }
    if (!digits)
        return 0;
    // The exponent is taken only if digits follow it: "1e" gives 1, "-3.5e2x" gives -350.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::string exponent = "e";
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            exponent += text[j++];
        bool expDigits = false;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            exponent += text[j++];
            expDigits = true;
        }
        if (expDigits)
            number += exponent;
    }
    return std::strtod(number.c_str(), nullptr);
}

bool RoundToInt32(double value, int* result) {
    // Example: 2.5 gives 2 and 3.5 gives 4; NaN and infinities fail the check below.
    const double rounded = std::nearbyint(value);  // the default mode rounds halves to even
    // The range is checked after rounding, so 2147483647.4 fits while 2147483647.6 does not.
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<int>::min() ||
        rounded > std::numeric_limits<int>::max()) {
        return false;
    }
    *result = static_cast<int>(rounded);
    return true;
}

}  // namespace marevo
