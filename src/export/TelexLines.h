// SPDX-License-Identifier: GPL-3.0-or-later
// What every export format reads off a telex: its lines, its first line
// with something on it, and the heading "Print telex" puts above it.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "core/Dates.h"
#include "export/Export.h"

namespace marevo {

// Whether every line of text ends in CR LF (the last may end without):
// no CR without an LF after it, no LF without a CR before it. Telexes are
// written so; their lines then need one search each.
bool OnlyCrLf(std::string_view text);

// Calls line(view) for each line of text. A line ends at CR LF, at LF or at a
// CR alone; a line end at the very end of the text starts no further line,
// and an empty text is one empty line, as the display shows it.
template <class LineFn>
void ForEachLine(std::string_view text, LineFn&& line) {
    const char* p = text.data();
    const char* const end = p + text.size();
    if (p == end) {
        line(std::string_view());
        return;
    }
    if (OnlyCrLf(text)) {
        while (p < end) {
            const auto* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
            if (lf == nullptr) {
                line(std::string_view(p, end - p));
                return;
            }
            line(std::string_view(p, lf - 1 - p));
            p = lf + 1;
        }
        return;
    }
    while (p < end) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        const char* stop = lf != nullptr ? lf : end;
        const auto* cr = static_cast<const char*>(std::memchr(p, '\r', stop - p));
        if (cr != nullptr && cr + 1 < stop) {
            // A CR alone ends a line of its own.
            line(std::string_view(p, cr - p));
            p = cr + 1;
        } else if (cr != nullptr && lf != nullptr) {
            line(std::string_view(p, cr - p));  // CR LF
            p = lf + 1;
        } else if (cr != nullptr) {
            line(std::string_view(p, cr - p));  // a CR that ends the text
            p = end;
        } else {
            line(std::string_view(p, stop - p));
            p = lf != nullptr ? lf + 1 : end;
        }
    }
}

// n in decimal with at least width digits, zeros in front.
void AppendNumber(std::string& out, long n, int width);
// "hh:mm:ss" of a time.
void AppendClock(std::string& out, const DateParts& parts);

// The first line of text that holds more than blanks and tabs, without the
// blanks and tabs around it; "" when there is none.
std::string_view FirstLine(std::string_view text);

// The caption as stored, up to a NUL (a record never filled has only NULs).
std::string_view CaptionOf(const ExportedTelex& telex);

// "File: folder,  Message: record,  Created: caption": the heading of a
// printed telex without its page number.
std::string HeadingOf(const ExportedTelex& telex);

}  // namespace marevo
