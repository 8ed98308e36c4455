// SPDX-License-Identifier: GPL-3.0-or-later
// A small PDF 1.4 writer of our own: pages of text lines in the standard
// font Courier with the WinAnsi encoding, which is the archive's code page
// (Windows-1252), so stored bytes go into the page as they are; the
// document's title, subject and creator, and an outline (bookmarks) that
// leads to pages. The document is written as it grows: only the objects'
// offsets are kept for the cross-reference table at its end, and the
// outline's entries until the pages they lead to are written. No
// compression, no embedded font.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marevo {

// A4, in points.
inline constexpr double kPdfPageWidth = 595.276;
inline constexpr double kPdfPageHeight = 841.890;

// The text of one page: lines of Courier at a fixed size and line spacing,
// from a first baseline down.
class PdfPageText {
  public:
    PdfPageText(double fontSize, double lineSpacing, double left, double firstBaseline);
    // The next line (bytes in Windows-1252); the first call gives the first.
    void Line(std::string_view bytes);
    // The page's content stream.
    const std::string& Content();

  private:
    std::string content_;
    bool first_ = true;
    bool ended_ = false;
};

// What a reader shows as the document's properties; Windows-1252 bytes.
struct PdfInfo {
    std::string title, subject, creator;
};

// An entry of the outline: its title (Windows-1252 bytes), the page it
// leads to (0 the first), and the entries under it, shown folded.
struct PdfOutlineEntry {
    std::string title;
    std::size_t page = 0;
    std::vector<PdfOutlineEntry> children;
};

class PdfDocument {
  public:
    // A document of exactly pageCount pages, with info and the top entries
    // of its outline (none: no outline).
    explicit PdfDocument(std::size_t pageCount, PdfInfo info = {},
                         std::vector<PdfOutlineEntry> outline = {});

    // Each appends its part of the file to out, in this order: Begin once,
    // Page once per page, End once.
    void Begin(std::string& out);
    void Page(std::string& out, std::string_view content);
    void End(std::string& out);

  private:
    // Appends object number's text and notes where it begins.
    void Object(std::string& out, std::size_t number, std::string_view body);
    void Put(std::string& out, std::string_view bytes);

    // An entry of the outline as its object names the others (0: none).
    struct OutlineItem {
        std::string title;
        std::size_t page = 0, parent = 0, prev = 0, next = 0, first = 0, last = 0, under = 0;
    };
    // Takes in the entries and all under them, numbered from next on, each
    // before those under it; returns the number of the last of entries (0:
    // none).
    std::size_t Flatten(std::vector<PdfOutlineEntry>& entries, std::size_t parent,
                        std::size_t& next);
    // Writes the objects of the entries that lead to pages before page
    // (each after the page it leads to, so that they leave memory with it).
    void OutlineBefore(std::string& out, std::size_t page);

    std::size_t pageCount_;
    PdfInfo info_;
    std::vector<OutlineItem> outline_;  // in the order of their numbers
    std::size_t outlineTop_ = 0;        // entries at the top
    std::size_t outlineLast_ = 0;       // the last of those, by its number
    std::size_t outlineWritten_ = 0;
    std::size_t pagesDone_ = 0;
    std::uint64_t offset_ = 0;  // bytes of the file appended so far
    std::vector<std::uint64_t> offsets_;
};

// bytes as a PDF literal string: "(...)" with '\\', '(' and ')' escaped and
// every byte outside printable ASCII as an octal escape.
void AppendPdfString(std::string& out, std::string_view bytes);
// Windows-1252 text as a PDF text string, for what a reader shows outside
// the pages (properties, outline): a literal string when it is printable
// ASCII, else UTF-16BE after its byte order mark, in hexadecimal.
void AppendPdfTextString(std::string& out, std::string_view cp1252);

}  // namespace marevo
