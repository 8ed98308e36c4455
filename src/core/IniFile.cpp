// SPDX-License-Identifier: GPL-3.0-or-later
// Reader and writer of Telex.Ini. The file is parsed into lines that keep
// their exact bytes; a write edits or inserts one line, or removes or puts a
// section's lines, and writes the whole text back atomically, so every line
// it does not concern stays as it was.
#include "core/IniFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "core/Files.h"
#include "core/Platform.h"
#include "core/Text.h"

namespace marevo {

namespace {

enum class LineKind { Blank, Comment, Header, Setting, Other };

// One line of the file: bytes [begin, end) including its line end, and the
// name (section or key) and value found in it.
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    LineKind kind = LineKind::Blank;
    std::string_view name;
    std::string_view value;
    int section = -1;  // index of the header line this line belongs to, -1 before any
};

constexpr std::string_view kLineEnd = "\r\n";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Where the lines begin: after a byte-order mark from an editor, which would
// hide the first header.
std::size_t FirstLine(std::string_view text) {
    return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
}

// The line that starts at pos (< text.size()). Lines end at LF; a CR before
// the LF (and a lone CR at the very end) is part of the line end, not of the
// content. Its section is left for the caller.
Line ParseLine(std::string_view text, std::size_t pos) {
    Line line;
    line.begin = pos;
    const std::size_t lf = text.find('\n', pos);
    line.end = lf == std::string_view::npos ? text.size() : lf + 1;
    std::size_t contentEnd = lf == std::string_view::npos ? text.size() : lf;
    if (contentEnd > pos && text[contentEnd - 1] == '\r')
        --contentEnd;
    const std::string_view content = Trim(text.substr(pos, contentEnd - pos));
    if (content.empty()) {
        line.kind = LineKind::Blank;
    } else if (content.front() == '\'' || content.front() == ';') {
        line.kind = LineKind::Comment;
    } else if (content.front() == '[') {
        line.kind = LineKind::Header;
        const std::size_t close = content.find(']');
        line.name = Trim(content.substr(
            1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    } else if (const std::size_t eq = content.find('='); eq != std::string_view::npos) {
        line.kind = LineKind::Setting;
        line.name = Trim(content.substr(0, eq));
        line.value = Trim(content.substr(eq + 1));
    } else {
        line.kind = LineKind::Other;
    }
    return line;
}

// Every line of the text, for an edit. The first line begins at 0, its
// byte-order mark included, so that writing the lines back keeps it.
std::vector<Line> ParseLines(std::string_view text) {
    std::vector<Line> lines;
    int section = -1;
    for (std::size_t pos = FirstLine(text); pos < text.size();) {
        Line line = ParseLine(text, pos);
        if (lines.empty())
            line.begin = 0;
        pos = line.end;
        if (line.kind == LineKind::Header)
            section = static_cast<int>(lines.size());
        else
            line.section = section;
        lines.push_back(line);
    }
    return lines;
}

bool InSection(const std::vector<Line>& lines, const Line& line, std::string_view section) {
    return line.section >= 0 && EqualsNoCase(lines[line.section].name, section);
}

// The setting line of key in the first of the section's headers (a section
// may appear more than once in a hand-edited file; its keys count as one).
// Each header's name is compared once, not once for each of its lines.
const Line* FindSetting(const std::vector<Line>& lines, std::string_view section,
                        std::string_view key) {
    bool inSection = false;
    for (const Line& line : lines) {
        if (line.kind == LineKind::Header)
            inSection = EqualsNoCase(line.name, section);
        else if (inSection && line.kind == LineKind::Setting && EqualsNoCase(line.name, key))
            return &line;
    }
    return nullptr;
}

// A value as read with a buffer of size characters.
std::string Cut(std::string_view value, int size) {
    if (size <= 0)
        return {};
    return std::string(value.substr(0, static_cast<std::size_t>(size) - 1));
}

std::string ReadFrom(const std::vector<Line>& lines, std::string_view section, std::string_view key,
                     std::string_view fallback, int size) {
    const Line* setting = FindSetting(lines, Trim(section), Trim(key));
    return Cut(setting ? setting->value : fallback, size);
}

// The number a key name gives after prefix: decimal digits without a
// leading zero, at most nine of them; -1 for any other name.
long NumberAfter(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 ||
        !EqualsNoCase(name.substr(0, prefix.size()), prefix))
        return -1;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.size() > 1 && digits.front() == '0')
        return -1;
    long number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

// The file's bytes; "" when it does not exist. Any other failure throws, so
// that a write never replaces a file it could not read, and a read never
// takes the defaults for settings it could not see.
std::string LoadForWrite(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        throw FileError(ec, path, "Can't open");
    if (!std::filesystem::exists(status))
        return {};
    return ReadWholeFile(path);
}

bool HasLineBreak(std::string_view text) {
    return text.find('\r') != std::string_view::npos || text.find('\n') != std::string_view::npos;
}

// A name or value that would break the line structure is refused rather than
// written: it would turn into lines of its own.
void CheckName(std::string_view what, std::string_view name, std::string_view forbidden) {
    if (Trim(name).empty() || HasLineBreak(name) ||
        name.find_first_of(forbidden) != std::string_view::npos) {
        throw std::invalid_argument("Invalid settings " + std::string(what) + " \"" +
                                    std::string(name) + "\"");
    }
}

// text with a line end after its last line, for appending a line behind it.
void EndLastLine(std::string& text) {
    if (text.empty() || text.back() == '\n')
        return;
    if (text.back() == '\r') {
        text += '\n';
    } else {
        text += kLineEnd;
    }
}

// Checks what a write would put into the file.
void CheckSetting(std::string_view section, std::string_view key, std::string_view value) {
    CheckName("section", section, "[]");
    CheckName("key", key, "=[';");
    if (HasLineBreak(value)) {
        throw std::invalid_argument("Invalid settings value for " + std::string(key) +
                                    ": it holds a line break");
    }
}

// The last header or non-blank, non-comment line of the section's first
// appearance, -1 when the section is missing: a new key goes right behind
// it, before the blank lines and comments that lead to the next section.
int LastLineOfSection(const std::vector<Line>& lines, std::string_view section) {
    int after = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.kind == LineKind::Header && EqualsNoCase(line.name, section)) {
            if (after >= 0)
                break;
            after = static_cast<int>(i);
        } else if (after >= 0 && line.kind == LineKind::Header) {
            break;
        } else if (after >= 0 && (line.kind == LineKind::Setting || line.kind == LineKind::Other)) {
            after = static_cast<int>(i);
        }
    }
    return after;
}

}  // namespace

IniSnapshot::IniSnapshot() : IniSnapshot(std::string()) {}

IniSnapshot::IniSnapshot(std::string text)
    : text_(std::make_shared<const std::string>(std::move(text))) {
    // Only the sections are noted: a lookup parses the lines of its own
    // section, and nothing is kept per line of a long list.
    const std::string_view all = *text_;
    for (std::size_t pos = FirstLine(all); pos < all.size();) {
        const Line line = ParseLine(all, pos);
        pos = line.end;
        if (line.kind != LineKind::Header)
            continue;
        if (!sections_.empty())
            sections_.back().end = line.begin;
        sections_.push_back({line.name, line.end, all.size()});
    }
}

template <typename Take>
void IniSnapshot::ForLines(std::string_view section, Take take) const {
    section = Trim(section);
    const std::string_view all = *text_;
    for (const Section& found : sections_) {
        if (!EqualsNoCase(found.name, section))
            continue;
        for (std::size_t pos = found.begin; pos < found.end;) {
            const Line line = ParseLine(all, pos);
            pos = line.end;
            if (line.kind == LineKind::Setting && !take(line))
                return;
        }
    }
}

std::string IniSnapshot::Read(std::string_view section, std::string_view key,
                              std::string_view fallback, int size) const {
    key = Trim(key);
    std::string_view value = fallback;
    ForLines(section, [&](const Line& line) {
        if (!EqualsNoCase(line.name, key))
            return true;
        value = line.value;
        return false;
    });
    return Cut(value, size);
}

IniSnapshot::List IniSnapshot::Numbered(std::string_view section, std::string_view prefix) const {
    // A number can't be reached past the count of the section's lines
    // without a gap before it.
    std::size_t lines = 0;
    for (const Section& found : sections_) {
        if (EqualsNoCase(found.name, Trim(section)))
            lines += static_cast<std::size_t>(std::count(text_->begin() + found.begin,
                                                         text_->begin() + found.end, '\n')) +
                     1;
    }
    // Where the first key of each number starts, + 1 (0: none yet), in
    // memory backed at once: a list of 100,000 entries would otherwise stop
    // at every page it fills.
    std::vector<std::uint32_t> byNumber;
    byNumber.reserve(lines);
    PrepareToFill(reinterpret_cast<char*>(byNumber.data()),
                  byNumber.capacity() * sizeof(std::uint32_t));
    ForLines(section, [&](const Line& line) {
        const long number = NumberAfter(line.name, prefix);
        if (number < 0 || static_cast<std::size_t>(number) >= lines)
            return true;
        if (line.begin >= std::numeric_limits<std::uint32_t>::max())
            return false;  // a settings file of gigabytes: its list ends here
        const auto at = static_cast<std::size_t>(number);
        const auto begin = static_cast<std::uint32_t>(line.begin + 1);
        if (at == byNumber.size()) {
            byNumber.push_back(begin);  // the keys in order, as written
        } else {
            if (byNumber.size() < at)
                byNumber.resize(at, 0);
            if (at == byNumber.size())
                byNumber.push_back(begin);
            else if (byNumber[at] == 0)
                byNumber[at] = begin;
        }
        return true;
    });
    List list;
    list.text_ = text_;
    byNumber.erase(std::find(byNumber.begin(), byNumber.end(), 0u), byNumber.end());
    for (std::uint32_t& begin : byNumber) --begin;
    list.begins_ = std::move(byNumber);
    return list;
}

std::string_view IniSnapshot::List::operator[](std::size_t i) const {
    return ParseLine(*text_, begins_[i]).value;
}

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {}

IniSnapshot IniFile::Load() const {
    return IniSnapshot(LoadForWrite(path_));
}

std::string IniFile::Read(std::string_view section, std::string_view key, std::string_view fallback,
                          int size) const {
    return Load().Read(section, key, fallback, size);
}

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value) const {
    IniEdit edit(*this);
    edit.Write(section, key, value);
    edit.Commit();
}

void IniFile::DeleteSection(std::string_view section) const {
    IniEdit edit(*this);
    edit.ReplaceSection(section, {});
    edit.Commit();
}

IniEdit::IniEdit(const IniFile& file) : path_(file.Path()), text_(LoadForWrite(path_)) {}

std::string IniEdit::Read(std::string_view section, std::string_view key, std::string_view fallback,
                          int size) const {
    return ReadFrom(ParseLines(text_), section, key, fallback, size);
}

void IniEdit::Write(std::string_view section, std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    CheckSetting(section, key, value);
    const std::string& old = text_;
    const std::vector<Line> lines = ParseLines(old);
    const std::string newLine = std::string(key) + "=" + std::string(value);

    std::string text;
    if (const Line* setting = FindSetting(lines, section, key)) {
        // Keep the key as the file spells it; only the value changes.
        const std::size_t nameEnd = setting->name.data() - old.data() + setting->name.size();
        const std::size_t lf = old.find('\n', setting->begin);
        std::string_view lineEnd = kLineEnd;
        if (lf < setting->end)
            lineEnd = lf > 0 && old[lf - 1] == '\r' ? "\r\n" : "\n";
        text = old.substr(0, nameEnd) + "=" + std::string(value) + std::string(lineEnd) +
               old.substr(setting->end);
    } else if (const int after = LastLineOfSection(lines, section); after < 0) {
        text = old;
        EndLastLine(text);
        text += "[" + std::string(section) + "]" + std::string(kLineEnd);
        text += newLine + std::string(kLineEnd);
    } else {
        const std::size_t split = lines[static_cast<std::size_t>(after)].end;
        text = old.substr(0, split);
        EndLastLine(text);
        text += newLine + std::string(kLineEnd);
        text += old.substr(split);
    }
    text_ = std::move(text);
    changed_ = true;
}

void IniEdit::ReplaceSection(std::string_view section, const std::vector<IniSetting>& settings) {
    section = Trim(section);
    std::string block;
    if (!settings.empty()) {
        for (const IniSetting& setting : settings)
            CheckSetting(section, Trim(setting.key), setting.value);
        block = "[" + std::string(section) + "]" + std::string(kLineEnd);
        for (const IniSetting& setting : settings) {
            block += std::string(Trim(setting.key)) + "=" + setting.value + std::string(kLineEnd);
        }
    }
    const std::vector<Line> lines = ParseLines(text_);
    std::string text;
    text.reserve(text_.size() + block.size());
    bool placed = false;
    bool dropped = false;
    for (const Line& line : lines) {
        // Blank lines and comments stay: they belong to no section, and the
        // rest of the file keeps its look.
        const bool header = line.kind == LineKind::Header && EqualsNoCase(line.name, section);
        const bool drop =
            header || ((line.kind == LineKind::Setting || line.kind == LineKind::Other) &&
                       InSection(lines, line, section));
        if (!drop) {
            text.append(text_, line.begin, line.end - line.begin);
            continue;
        }
        dropped = true;
        if (header && !placed) {
            // The new block takes the place of the first header; a header on
            // the file's last line may lack its line end.
            EndLastLine(text);
            text += block;
            placed = true;
        }
    }
    if (!placed && !block.empty()) {
        EndLastLine(text);
        text += block;
    }
    if (!dropped && block.empty())
        return;
    text_ = std::move(text);
    changed_ = true;
}

void IniEdit::Commit() {
    if (changed_)
        WriteFileAtomic(path_, text_);
    changed_ = false;
}

void IniFile::Create(std::string_view content) const {
    WriteFileAtomic(path_, content);
}

}  // namespace marevo
