// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF format: the layout of "Print telex" for every telex, each from a
// new page, after pages of contents that name every telex and the page it
// begins on. Courier 10 pt; 1200 twips (60 pt) from the left and the top; a
// heading and an empty line at the top of every page; a page is full when a
// line ends within 1200 twips of the bottom, and a new page begins only for a
// line that follows. A printout takes the lines as the display wraps them; a
// file has no display, so a stored line longer than 79 characters (the most
// a printed line holds) goes on over the next lines, 79 at a time. Tabs
// stand for blanks to the next multiple of eight columns.
//
// The document's properties name the folders and the first and last day;
// its outline has an entry for every month, with one for each of its
// telexes under it, as the window's lists show them.
#include <algorithm>
#include <stdexcept>

#include "core/Dates.h"
#include "export/Formats.h"
#include "export/PdfDocument.h"
#include "export/TelexLines.h"

namespace marevo {
namespace {

constexpr double kFontSize = 10;
constexpr double kMargin = 60;  // 1200 twips
// Courier New's line spacing and ascent at 10 pt, as the printout uses them.
constexpr double kLineSpacing = 11.33;
constexpr double kAscent = 8.33;
constexpr std::size_t kLineLength = 79;
constexpr std::size_t kTabWidth = 8;

// Text lines under the heading and its empty line, by the printout's rule.
constexpr std::size_t LinesPerPage() {
    double y = kMargin + 2 * kLineSpacing;
    std::size_t lines = 0;
    do {
        y += kLineSpacing;
        ++lines;
    } while (y + kMargin <= kPdfPageHeight);
    return lines;
}
constexpr std::size_t kLinesPerPage = LinesPerPage();

// Contents lines: "Created", "File", "Message" and "Page" in columns.
constexpr std::size_t kCaptionWidth = 17;
constexpr std::size_t kFolderWidth = 34;
constexpr std::size_t kRecordWidth = 10;
constexpr std::size_t kPageWidth = 8;
constexpr std::size_t kEntriesPerPage = kLinesPerPage - 1;  // under the column titles

// Calls piece(view) for every printed line of a stored line: tabs expanded,
// 79 characters at most, at least one (empty) line.
template <class PieceFn>
void PrintedLines(std::string_view line, std::string& expanded, PieceFn&& piece) {
    if (line.find('\t') != std::string_view::npos) {
        expanded.clear();
        for (const char c : line) {
            if (c == '\t')
                expanded.append(kTabWidth - expanded.size() % kTabWidth, ' ');
            else
                expanded += c;
        }
        line = expanded;
    }
    do {
        piece(line.substr(0, kLineLength));
        line.remove_prefix(std::min(line.size(), kLineLength));
    } while (!line.empty());
}

std::size_t PrintedLineCount(std::string_view text) {
    std::size_t count = 0;
    std::string expanded;
    ForEachLine(text, [&](std::string_view line) {
        PrintedLines(line, expanded, [&count](std::string_view) { ++count; });
    });
    return count;
}

std::size_t PagesFor(std::size_t lines, std::size_t perPage) {
    return lines == 0 ? 1 : (lines + perPage - 1) / perPage;
}

std::string Padded(std::string_view text, std::size_t width) {
    std::string out(text.substr(0, width));
    out.append(width - out.size(), ' ');
    return out;
}

std::string RightAligned(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// "28 Nov 2026" of a time.
std::string DayText(double time) {
    static const LocaleNames names = LocaleNames::English();
    const DateParts parts = SplitDate(time);
    std::string text;
    AppendNumber(text, parts.day, 2);
    text += ' ' + names.shortMonths[static_cast<std::size_t>(parts.month - 1)] + ' ';
    AppendNumber(text, parts.year, 4);
    return text;
}

// "2026 Nov", as the month list names a month.
std::string MonthText(const DateParts& parts) {
    static const LocaleNames names = LocaleNames::English();
    std::string text;
    AppendNumber(text, parts.year, 4);
    return text + ' ' + names.shortMonths[static_cast<std::size_t>(parts.month - 1)];
}

// The folders of the telexes, each once, in the order they come.
std::string FoldersOf(const std::vector<ExportedTelex>& telexes) {
    std::vector<std::string_view> folders;
    std::string text;
    for (const ExportedTelex& telex : telexes) {
        std::string_view name = telex.folder;
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (std::find(folders.begin(), folders.end(), name) != folders.end())
            continue;
        folders.push_back(name);
        text += (text.empty() ? "" : ", ") + std::string(name);
    }
    return text;
}

PdfInfo InfoOf(const std::vector<ExportedTelex>& telexes) {
    PdfInfo info;
    info.creator = std::string("Marevo ") + MAREVO_VERSION;
    const std::string folders = FoldersOf(telexes);
    info.title = "Telexes of " + folders;
    if (telexes.empty())
        return info;
    double first = telexes.front().time, last = first;
    for (const ExportedTelex& telex : telexes) {
        first = std::min(first, telex.time);
        last = std::max(last, telex.time);
    }
    const std::string from = DayText(first), to = DayText(last);
    info.subject = folders + ", " + (from == to ? from : from + " to " + to);
    return info;
}

// A telex's entry in the outline: its caption and its first line (as much
// of it as an outline shows), control characters as blanks.
std::string OutlineTitle(const ExportedTelex& telex) {
    constexpr std::size_t kShown = 60;
    std::string title(CaptionOf(telex));
    const std::string_view first = FirstLine(telex.text).substr(0, kShown);
    if (!first.empty())
        title += "  ";
    for (const char c : first) title += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    return title;
}

class PdfWriter : public FormatWriter {
  public:
    explicit PdfWriter(const std::vector<ExportedTelex>& telexes)
        : telexes_(telexes),
          contentsPages_(PagesFor(telexes.size(), kEntriesPerPage)),
          document_(MakeDocument()) {}

    void Begin(std::string& out) override {
        document_.Begin(out);
        std::size_t entry = 0;
        for (std::size_t page = 1; page <= contentsPages_; ++page) {
            PdfPageText text = NewPage("Contents   Page:" + std::to_string(page));
            text.Line(Padded("Created", kCaptionWidth) + "  " + Padded("File", kFolderWidth) +
                      "  " + RightAligned("Message", kRecordWidth) + "  " +
                      RightAligned("Page", kPageWidth));
            for (std::size_t k = 0; k < kEntriesPerPage && entry < telexes_.size(); ++k, ++entry) {
                const ExportedTelex& telex = telexes_[entry];
                text.Line(Padded(CaptionOf(telex), kCaptionWidth) + "  " +
                          Padded(telex.folder, kFolderWidth) + "  " +
                          RightAligned(std::to_string(telex.record), kRecordWidth) + "  " +
                          RightAligned(std::to_string(firstPages_[entry]), kPageWidth));
            }
            document_.Page(out, text.Content());
        }
    }

    void Add(const ExportedTelex& telex, std::string& out) override {
        if (next_ >= telexes_.size() || &telex != &telexes_[next_])
            throw std::logic_error("a telex the PDF's contents don't list");
        const std::string heading = HeadingOf(telex) + "   Page:";
        std::size_t page = firstPages_[next_++];
        std::size_t onPage = 0;
        PdfPageText text = NewPage(heading + std::to_string(page));
        std::string expanded;
        ForEachLine(telex.text, [&](std::string_view line) {
            PrintedLines(line, expanded, [&](std::string_view piece) {
                if (onPage == kLinesPerPage) {
                    document_.Page(out, text.Content());
                    text = NewPage(heading + std::to_string(++page));
                    onPage = 0;
                }
                text.Line(piece);
                ++onPage;
            });
        });
        document_.Page(out, text.Content());
    }

    void End(std::string& out) override { document_.End(out); }

  private:
    PdfDocument MakeDocument() {
        const std::size_t pages = Layout();
        return PdfDocument(pages, InfoOf(telexes_), Outline());
    }

    // A month's entry for each run of telexes of one month, leading to the
    // first of them; under it an entry for each.
    std::vector<PdfOutlineEntry> Outline() const {
        std::vector<PdfOutlineEntry> months;
        int year = 0, month = 0;
        for (std::size_t k = 0; k < telexes_.size(); ++k) {
            const DateParts parts = SplitDate(telexes_[k].time);
            if (months.empty() || parts.year != year || parts.month != month) {
                year = parts.year;
                month = parts.month;
                months.push_back({MonthText(parts), firstPages_[k] - 1, {}});
            }
            months.back().children.push_back({OutlineTitle(telexes_[k]), firstPages_[k] - 1, {}});
        }
        return months;
    }

    // Finds the first page of every telex; returns the document's pages.
    std::size_t Layout() {
        std::size_t pages = contentsPages_;
        firstPages_.reserve(telexes_.size());
        for (const ExportedTelex& telex : telexes_) {
            firstPages_.push_back(pages + 1);
            pages += PagesFor(PrintedLineCount(telex.text), kLinesPerPage);
        }
        return pages;
    }

    // A page begun with its heading and the empty line under it.
    static PdfPageText NewPage(const std::string& heading) {
        PdfPageText text(kFontSize, kLineSpacing, kMargin, kPdfPageHeight - kMargin - kAscent);
        text.Line(heading);
        text.Line({});
        return text;
    }

    const std::vector<ExportedTelex>& telexes_;
    std::size_t contentsPages_;
    std::vector<std::size_t> firstPages_;
    PdfDocument document_;
    std::size_t next_ = 0;
};

}  // namespace

std::unique_ptr<FormatWriter> MakePdfWriter(const std::vector<ExportedTelex>& telexes) {
    return std::make_unique<PdfWriter>(telexes);
}

}  // namespace marevo
