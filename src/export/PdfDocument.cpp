// SPDX-License-Identifier: GPL-3.0-or-later
// Object numbers are fixed by the page count: 1 the catalog, 2 the page
// tree, 3 the font, then each page and its content stream, then the
// document's info, the outline's root and its entries, each entry before
// those under it.
#include "export/PdfDocument.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "core/Text.h"

namespace marevo {
namespace {

// Numbers 1 to 3 are fixed; everything else is placed by PageObject from the page count.
constexpr std::size_t kCatalog = 1;
constexpr std::size_t kPageTree = 2;
constexpr std::size_t kFont = 3;

// Page k is object 4 + 2k and its content stream the next number. With 3 pages, the pages are 4, 6
// and 8, their streams 5, 7 and 9, the info 10 (PageObject(3)), the outline's root 11 and its
// entries from 12 on.
std::size_t PageObject(std::size_t page) {
    return 4 + 2 * page;
}

// The entries and all under them.
std::size_t EntriesIn(const std::vector<PdfOutlineEntry>& entries) {
    // Counted recursively, so a month with two telexes under it counts as three.
    std::size_t count = entries.size();
    for (const PdfOutlineEntry& entry : entries) count += EntriesIn(entry.children);
    return count;
}

std::string Reference(std::size_t object) {
    return std::to_string(object) + " 0 R";
}

// The next Unicode character of UTF-8 text from at; at moves past it.
char32_t NextCharacter(std::string_view text, std::size_t& at) {
    // The lead byte says how many continuation bytes follow; its mask keeps 5, 4 or 3 bits. "é" as
    // C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9. The loop stops at the end of the text, so
    // a cut sequence gives only what was read.
    const auto lead = static_cast<unsigned char>(text[at++]);
    const int more = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t c = more == 0 ? lead : lead & (0x3F >> more);
    for (int k = 0; k < more && at < text.size(); ++k)
        c = (c << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    return c;
}

// A number with two decimals, never in the locale's form: a window that runs
// under a locale with a decimal comma must still write valid PDF.
std::string Number(double value) {
    // The sign is written apart, so -0.5 rounds to -50 and becomes "-0.50". 595.276 gives 59528
    // and "595.28"; a rest below 10, as in 8.05, gets its leading zero: "8.05".
    const long long hundredths = std::llround(value * 100);
    const long long whole = (hundredths < 0 ? -hundredths : hundredths) / 100;
    const long long rest = (hundredths < 0 ? -hundredths : hundredths) % 100;
    return (hundredths < 0 ? "-" : "") + std::to_string(whole) + (rest < 10 ? ".0" : ".") +
           std::to_string(rest);
}

}  // namespace

void AppendPdfString(std::string& out, std::string_view bytes) {
    // Every line of every page comes here: runs of bytes that stand as they
    // are (nearly all) are appended whole, the others escaped one by one.
    static constexpr auto kPlain = [] {
        // Built once, at compile time: printable ASCII except the three bytes that a literal
        // string must escape.
        std::array<bool, 256> plain{};
        for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<std::size_t>(c)] = true;
        plain['\\'] = plain['('] = plain[')'] = false;
        return plain;
    }();
    out += '(';
    const char* const data = bytes.data();
    std::size_t run = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const auto u = static_cast<unsigned char>(data[at]);
        if (kPlain[u])
            continue;
        // The plain run before this byte goes out first, so the bytes keep their order.
        out.append(data + run, at - run);
        run = at + 1;
        if (u == '\\' || u == '(' || u == ')') {
            const char escaped[2] = {'\\', static_cast<char>(u)};
            out.append(escaped, 2);
        } else {
            // Always three octal digits (0xE9 as \351), so a digit that follows in the text is
            // never read as part of the escape.
            const char octal[4] = {'\\', static_cast<char>('0' + (u >> 6)),
                                   static_cast<char>('0' + ((u >> 3) & 7)),
                                   static_cast<char>('0' + (u & 7))};
            out.append(octal, 4);
        }
    }
    out.append(data + run, bytes.size() - run);
    out += ')';
}

void AppendPdfTextString(std::string& out, std::string_view cp1252) {
    // Empty text counts as ASCII and becomes "()".
    bool ascii = true;
    for (const char c : cp1252) {
        const auto u = static_cast<unsigned char>(c);
        ascii = ascii && u >= 0x20 && u < 0x7F;
    }
    if (ascii) {
        AppendPdfString(out, cp1252);
        return;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto unit = [&out](char32_t u) {
        for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 0xF];
    };
    // The byte order mark marks the hexadecimal string as UTF-16BE. Characters above U+FFFF become
    // a surrogate pair: U+1F600 gives D83D DE00.
    out += "<FEFF";
    const std::string text = Cp1252ToUtf8(cp1252);
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = NextCharacter(text, at);
        if (c > 0xFFFF) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    out += '>';
}

PdfPageText::PdfPageText(double fontSize, double lineSpacing, double left, double firstBaseline) {
    // Sets the font and size (Tf) and the leading (TL) that every T* moves down by, then puts the
    // first baseline at left (Td).
    content_ = "BT\n/F1 " + Number(fontSize) + " Tf\n" + Number(lineSpacing) + " TL\n" +
               Number(left) + " " + Number(firstBaseline) + " Td\n";
}

void PdfPageText::Line(std::string_view bytes) {
    // T* comes before every line but the first, even before an empty one, so an empty line still
    // takes its place on the page.
    if (!first_)
        content_ += "T*\n";
    first_ = false;
    if (bytes.empty())
        return;
    AppendPdfString(content_, bytes);
    content_ += " Tj\n";
}

const std::string& PdfPageText::Content() {
    // ET is added once, so Content can be called more than once.
    if (!ended_)
        content_ += "ET\n";
    ended_ = true;
    return content_;
}

PdfDocument::PdfDocument(std::size_t pageCount, PdfInfo info, std::vector<PdfOutlineEntry> outline)
    : pageCount_(pageCount), info_(std::move(info)) {
    // The info's object follows the pages; the outline's root and entries it.
    std::size_t next = PageObject(pageCount) + 2;
    outline_.reserve(EntriesIn(outline));
    outlineLast_ = Flatten(outline, PageObject(pageCount) + 1, next);
    outlineTop_ = outline.size();
    offsets_.assign(outline_.empty() ? PageObject(pageCount) + 1 : next, 0);
}

std::size_t PdfDocument::Flatten(std::vector<PdfOutlineEntry>& entries, std::size_t parent,
                                 std::size_t& next) {
    std::size_t previous = 0;  // the entry before, by its number
    for (PdfOutlineEntry& entry : entries) {
        if (entry.page >= pageCount_)
            throw std::logic_error("an outline entry beyond the pages laid out");
        // Numbers and positions in outline_ grow together, so at - (number - previous) is the
        // previous sibling's position. With entry 12 at position 0, its children 13 and 14, and a
        // sibling 15 at position 3, that is 3 - 3 = 0.
        const std::size_t number = next++;
        const std::size_t at = outline_.size();
        outline_.push_back({std::move(entry.title), entry.page, parent, previous});
        if (previous != 0)
            outline_[at - (number - previous)].next = number;
        // The children are numbered right after their parent, so the first of them is number + 1.
        const std::size_t last = Flatten(entry.children, number, next);
        if (last != 0) {
            outline_[at].first = number + 1;
            outline_[at].last = last;
            // Only the direct children are counted; OutlineBefore writes the count negative, which
            // shows the entry folded.
            outline_[at].under = entry.children.size();
        }
        previous = number;
    }
    return previous;
}

void PdfDocument::Put(std::string& out, std::string_view bytes) {
    out += bytes;
    // offset_ counts every byte through Put, so each object's start is known for the
    // cross-reference table.
    offset_ += bytes.size();
}

void PdfDocument::Object(std::string& out, std::size_t number, std::string_view body) {
    // at() throws for a number the constructor did not make room for.
    offsets_.at(number) = offset_;
    Put(out, std::to_string(number) + " 0 obj\n");
    Put(out, body);
    Put(out, "\nendobj\n");
}

void PdfDocument::Begin(std::string& out) {
    // The comment of bytes above 127 tells a reader that the file is binary.
    Put(out, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // A reader opens a document that has an outline with the outline shown.
    Object(out, kCatalog,
           outline_.empty()
               ? std::string("<< /Type /Catalog /Pages 2 0 R >>")
               : "<< /Type /Catalog /Pages 2 0 R /Outlines " +
                     Reference(PageObject(pageCount_) + 1) + " /PageMode /UseOutlines >>");
    // The page tree, object 2, is written in End; a reader finds objects by the table, not by
    // their order in the file.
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
    // The stream is written here rather than through Object, so that /Length, the content's byte
    // count, comes before stream.
    offsets_.at(page + 1) = offset_;
    Put(out, std::to_string(page + 1) + " 0 obj\n<< /Length " + std::to_string(content.size()) +
                 " >>\nstream\n");
    Put(out, content);
    Put(out, "\nendstream\nendobj\n");
    // pagesDone_ is now one past this page, so every entry that leads to it or to an earlier page
    // is written now. The loop stops at the first entry that leads further on.
    OutlineBefore(out, pagesDone_);
}

void PdfDocument::End(std::string& out) {
    if (pagesDone_ != pageCount_)
        throw std::logic_error("a PDF ended before all its pages");
    std::string kids;
    for (std::size_t page = 0; page < pageCount_; ++page)
        kids += std::to_string(PageObject(page)) + " 0 R ";
    Object(out, kPageTree,
           "<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(pageCount_) + " >>");
    const std::size_t infoObject = PageObject(pageCount_);
    std::string info = "<<";
    const auto entry = [&info](const char* key, const std::string& text) {
        if (text.empty())
            return;
        info += " /";
        info += key;
        info += ' ';
        AppendPdfTextString(info, text);
    };
    entry("Title", info_.title);
    entry("Subject", info_.subject);
    entry("Creator", info_.creator);
    Object(out, infoObject, info + " >>");
    if (!outline_.empty()) {
        // Writes every entry still waiting: Flatten made sure that each one leads to a page below
        // pageCount_.
        OutlineBefore(out, pageCount_);
        const std::size_t root = infoObject + 1;
        Object(out, root,
               "<< /Type /Outlines /First " + Reference(root + 1) + " /Last " +
                   Reference(outlineLast_) + " /Count " + std::to_string(outlineTop_) + " >>");
    }
    const std::uint64_t xref = offset_;
    // Object 0 is the head of the free list, with generation 65535. Each entry is exactly 20
    // bytes, which the 24-byte buffer holds together with its terminating NUL.
    std::string table = "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
    for (std::size_t number = 1; number < offsets_.size(); ++number) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                      static_cast<unsigned long long>(offsets_[number]));
        table += entry;
    }
    table += "trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root 1 0 R /Info " +
             Reference(infoObject) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    Put(out, table);
}

void PdfDocument::OutlineBefore(std::string& out, std::size_t page) {
    // The entry at position i of outline_ is object firstNumber + i.
    const std::size_t firstNumber = PageObject(pageCount_) + 2;
    std::string body;
    for (; outlineWritten_ < outline_.size() && outline_[outlineWritten_].page < page;
         ++outlineWritten_) {
        const OutlineItem& item = outline_[outlineWritten_];
        body = "<< /Title ";
        AppendPdfTextString(body, item.title);
        body += " /Parent " + Reference(item.parent);
        if (item.prev != 0)
            body += " /Prev " + Reference(item.prev);
        if (item.next != 0)
            body += " /Next " + Reference(item.next);
        // Folded: a reader shows the entries under it when asked to.
        if (item.first != 0) {
            body += " /First " + Reference(item.first) + " /Last " + Reference(item.last) +
                    " /Count -" + std::to_string(item.under);
        }
        // With null for left, top and zoom, the reader keeps the current position and
        // magnification when it opens the page.
        body += " /Dest [" + Reference(PageObject(item.page)) + " /XYZ null null null] >>";
        Object(out, firstNumber + outlineWritten_, body);
    }
}

}  // namespace marevo
