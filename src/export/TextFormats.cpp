// SPDX-License-Identifier: GPL-3.0-or-later
// The plain-text and CSV formats.
//
// Plain text: for each telex the heading of its printout (a text file has no
// pages, so no "Page:"), its lines, and an empty line; every line ends in
// CR LF, and the bytes stay Windows-1252 as stored.
//
// CSV (RFC 4180): UTF-8, a header row, records ending in CR LF; one row per
// telex: folder, record, time (ISO 8601, local), size of the stored text in
// bytes, and its first line with something on it. A telex comes from outside
// the ship: a cell that a spreadsheet would take for a formula (one that
// begins with '=', '+', '-', '@', a tab or a CR) is written after an
// apostrophe, which the spreadsheet takes for "this is text" and doesn't show.
#include "core/Dates.h"
#include "core/Text.h"
#include "export/Formats.h"
#include "export/TelexLines.h"

namespace marevo {
namespace {

class TextWriter : public FormatWriter {
  public:
    void Add(const ExportedTelex& telex, std::string& out) override {
        out += HeadingOf(telex);
        out += "\r\n";
        if (!telex.text.empty() && OnlyCrLf(telex.text)) {
            // Its lines are the stored bytes as they are.
            out += telex.text;
            if (telex.text.back() != '\n')
                out += "\r\n";
        } else {
            ForEachLine(telex.text, [&out](std::string_view line) {
                out += line;
                out += "\r\n";
            });
        }
        out += "\r\n";
    }
};

bool StartsFormula(std::string_view field) {
    return !field.empty() &&
           std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos;
}

// A text field: after an apostrophe where it would start a formula, and
// quoted where RFC 4180 needs it (a comma, a quote, a line break) and where
// a reader might drop blanks at its ends.
void AppendField(std::string& out, std::string_view field) {
    const bool formula = StartsFormula(field);
    const bool quote = field.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!field.empty() && (field.front() == ' ' || field.back() == ' '));
    if (!quote) {
        if (formula)
            out += '\'';
        out += field;
        return;
    }
    out += '"';
    if (formula)
        out += '\'';
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// A list is read on screen: control characters (a tab, a stray NUL) of the
// first line become blanks.
std::string ShownLine(std::string_view line) {
    std::string shown(line);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    return Cp1252ToUtf8(shown);
}

std::string IsoTime(double time) {
    const DateParts p = SplitDate(time);
    std::string text;
    AppendNumber(text, p.year, 4);
    text += '-';
    AppendNumber(text, p.month, 2);
    text += '-';
    AppendNumber(text, p.day, 2);
    text += 'T';
    AppendClock(text, p);
    return text;
}

class CsvWriter : public FormatWriter {
  public:
    void Begin(std::string& out) override { out += "Folder,Record,Time,Size,First line\r\n"; }
    void Add(const ExportedTelex& telex, std::string& out) override {
        AppendField(out, Cp1252ToUtf8(telex.folder));
        out += ',';
        out += std::to_string(telex.record);
        out += ',';
        out += IsoTime(telex.time);
        out += ',';
        out += std::to_string(telex.text.size());
        out += ',';
        AppendField(out, ShownLine(FirstLine(telex.text)));
        out += "\r\n";
    }
};

}  // namespace

std::unique_ptr<FormatWriter> MakeTextWriter() {
    return std::make_unique<TextWriter>();
}

std::unique_ptr<FormatWriter> MakeCsvWriter() {
    return std::make_unique<CsvWriter>();
}

}  // namespace marevo
