// SPDX-License-Identifier: GPL-3.0-or-later
// A small PDF 1.4 writer of our own: pages of text lines in the standard
// font Courier with the WinAnsi encoding, which is the archive's code page
// (Windows-1252), so stored bytes go into the page as they are. The document
// is written as it grows: only the objects' offsets are kept for the cross-
// reference table at its end. No compression, no embedded font.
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

class PdfDocument {
  public:
    // A document of exactly pageCount pages.
    explicit PdfDocument(std::size_t pageCount);

    // Each appends its part of the file to out, in this order: Begin once,
    // Page once per page, End once.
    void Begin(std::string& out);
    void Page(std::string& out, std::string_view content);
    void End(std::string& out);

  private:
    // Appends object number's text and notes where it begins.
    void Object(std::string& out, std::size_t number, std::string_view body);
    void Put(std::string& out, std::string_view bytes);

    std::size_t pageCount_;
    std::size_t pagesDone_ = 0;
    std::uint64_t offset_ = 0;  // bytes of the file appended so far
    std::vector<std::uint64_t> offsets_;
};

// bytes as a PDF literal string: "(...)" with '\\', '(' and ')' escaped and
// every byte outside printable ASCII as an octal escape.
void AppendPdfString(std::string& out, std::string_view bytes);

}  // namespace marevo
