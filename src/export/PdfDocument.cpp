// SPDX-License-Identifier: GPL-3.0-or-later
// Object numbers are fixed by the page count: 1 the catalog, 2 the page
// tree, 3 the font, then each page and its content stream.
#include "export/PdfDocument.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace marevo {
namespace {

constexpr std::size_t kCatalog = 1;
constexpr std::size_t kPageTree = 2;
constexpr std::size_t kFont = 3;

std::size_t PageObject(std::size_t page) {
    return 4 + 2 * page;
}

// A number with two decimals, never in the locale's form: a window that runs
// under a locale with a decimal comma must still write valid PDF.
std::string Number(double value) {
    const long long hundredths = std::llround(value * 100);
    const long long whole = (hundredths < 0 ? -hundredths : hundredths) / 100;
    const long long rest = (hundredths < 0 ? -hundredths : hundredths) % 100;
    return (hundredths < 0 ? "-" : "") + std::to_string(whole) + (rest < 10 ? ".0" : ".") +
           std::to_string(rest);
}

}  // namespace

void AppendPdfString(std::string& out, std::string_view bytes) {
    out += '(';
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '(' || c == ')') {
            out += '\\';
            out += c;
        } else if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else {
            out += '\\';
            out += static_cast<char>('0' + (u >> 6));
            out += static_cast<char>('0' + ((u >> 3) & 7));
            out += static_cast<char>('0' + (u & 7));
        }
    }
    out += ')';
}

PdfPageText::PdfPageText(double fontSize, double lineSpacing, double left, double firstBaseline) {
    content_ = "BT\n/F1 " + Number(fontSize) + " Tf\n" + Number(lineSpacing) + " TL\n" +
               Number(left) + " " + Number(firstBaseline) + " Td\n";
}

void PdfPageText::Line(std::string_view bytes) {
    if (!first_)
        content_ += "T*\n";
    first_ = false;
    if (bytes.empty())
        return;
    AppendPdfString(content_, bytes);
    content_ += " Tj\n";
}

const std::string& PdfPageText::Content() {
    if (!ended_)
        content_ += "ET\n";
    ended_ = true;
    return content_;
}

PdfDocument::PdfDocument(std::size_t pageCount)
    : pageCount_(pageCount), offsets_(PageObject(pageCount), 0) {}

void PdfDocument::Put(std::string& out, std::string_view bytes) {
    out += bytes;
    offset_ += bytes.size();
}

void PdfDocument::Object(std::string& out, std::size_t number, std::string_view body) {
    offsets_.at(number) = offset_;
    Put(out, std::to_string(number) + " 0 obj\n");
    Put(out, body);
    Put(out, "\nendobj\n");
}

void PdfDocument::Begin(std::string& out) {
    // The comment of bytes above 127 tells a reader that the file is binary.
    Put(out, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    Object(out, kCatalog, "<< /Type /Catalog /Pages 2 0 R >>");
    Object(out, kFont,
           "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>");
}

void PdfDocument::Page(std::string& out, std::string_view content) {
    if (pagesDone_ == pageCount_)
        throw std::logic_error("a PDF page beyond the count laid out");
    const std::size_t page = PageObject(pagesDone_++);
    Object(out, page,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(kPdfPageWidth) + " " +
               Number(kPdfPageHeight) + "] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
               std::to_string(page + 1) + " 0 R >>");
    offsets_.at(page + 1) = offset_;
    Put(out, std::to_string(page + 1) + " 0 obj\n<< /Length " + std::to_string(content.size()) +
                 " >>\nstream\n");
    Put(out, content);
    Put(out, "\nendstream\nendobj\n");
}

void PdfDocument::End(std::string& out) {
    if (pagesDone_ != pageCount_)
        throw std::logic_error("a PDF ended before all its pages");
    std::string kids;
    for (std::size_t page = 0; page < pageCount_; ++page)
        kids += std::to_string(PageObject(page)) + " 0 R ";
    Object(out, kPageTree,
           "<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(pageCount_) + " >>");
    const std::uint64_t xref = offset_;
    std::string table = "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
    for (std::size_t number = 1; number < offsets_.size(); ++number) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                      static_cast<unsigned long long>(offsets_[number]));
        table += entry;
    }
    table += "trailer\n<< /Size " + std::to_string(offsets_.size()) +
             " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    Put(out, table);
}

}  // namespace marevo
