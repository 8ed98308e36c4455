// SPDX-License-Identifier: GPL-3.0-or-later
// Reader and writer of Telex.Ini in the Windows initialization-file format:
// CR LF lines, "[Section]" headers, "key=value" settings, comment lines that
// begin with an apostrophe or a semicolon. Section and key names match without
// regard to letter case. A write changes only the line it concerns (or adds
// one) and keeps every other line byte for byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace marevo {

// The settings file as it was read once: looking keys up reads nothing
// more, so a command reads all it needs from one snapshot. Only the sections
// are noted when it is made; a lookup parses the lines of its own section,
// so a long list costs one pass when it is read and nothing otherwise.
class IniSnapshot {
  public:
    // An empty file: every key reads as its fallback.
    IniSnapshot();
    explicit IniSnapshot(std::string text);

    // As IniFile::Read, from the text read.
    std::string Read(std::string_view section, std::string_view key, std::string_view fallback,
                     int size) const;
    // The values of the keys prefix0, prefix1, ... of the section (names in
    // any letter case, numbers without leading zeros), in number order, up
    // to the first number missing. Each key is the first of its name, as
    // Read finds it; blanks around a value are not part of it.
    class List {
      public:
        std::size_t size() const { return begins_.size(); }
        // Value i (< size()), parsed from the text as it is asked for.
        std::string_view operator[](std::size_t i) const;

      private:
        friend class IniSnapshot;
        std::shared_ptr<const std::string> text_;
        std::vector<std::uint32_t> begins_;  // where each value's line starts
    };
    List Numbered(std::string_view section, std::string_view prefix) const;

  private:
    struct Section {
        std::string_view name;
        std::size_t begin = 0, end = 0;  // its lines after the header
    };
    // Calls take(line) for each setting of the section's headers in file
    // order, until it returns false.
    template <typename Take>
    void ForLines(std::string_view section, Take take) const;

    // The sections point into the text, which therefore never moves.
    std::shared_ptr<const std::string> text_;
    std::vector<Section> sections_;
};

// An IniFile names a file: writing changes the file, never the object, so a
// const one writes as well.
class IniFile {
  public:
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& Path() const { return path_; }

    // Reads and parses the file. A missing file is an empty one; a file that
    // exists but can't be read (no permission, a folder in its place, a read
    // error) throws std::system_error naming it: its settings are unknown,
    // and the defaults would be taken for them without a word.
    IniSnapshot Load() const;

    // The value of the key, or fallback when the file, the section or the key
    // is missing; cut to size - 1 characters (size <= 0 gives ""). Blanks
    // around the value are not part of it. Reads the whole file: a caller
    // that wants several keys takes one Load(). Throws as Load does.
    std::string Read(std::string_view section, std::string_view key, std::string_view fallback,
                     int size) const;

    // Replaces the key's value, or adds the key at the end of its section, or
    // adds the section with the key at the end of the file (creating the file
    // when missing). The file is replaced atomically; throws std::system_error.
    void Write(std::string_view section, std::string_view key, std::string_view value) const;

    // Removes the section's header and all its lines. Missing: nothing happens.
    void DeleteSection(std::string_view section) const;

    // Creates the file with exactly these bytes, atomically.
    void Create(std::string_view content) const;

  private:
    std::filesystem::path path_;
};

// One setting of a section, for IniEdit::ReplaceSection.
struct IniSetting {
    std::string key;
    std::string value;
};

// Several changes of a settings file made on its text in memory and written
// in one atomic replace: a failure leaves the file as it was, never with some
// of the changes made and others not.
class IniEdit {
  public:
    // Reads the file (a missing one is empty). Throws std::system_error when
    // it exists but can't be read, so that a write never replaces a file it
    // could not read.
    explicit IniEdit(const IniFile& file);

    // As IniFile::Read, on the text in memory.
    std::string Read(std::string_view section, std::string_view key, std::string_view fallback,
                     int size) const;

    // As IniFile::Write, on the text in memory. Throws std::invalid_argument
    // for a name or value that would break the line structure.
    void Write(std::string_view section, std::string_view key, std::string_view value);
    // Puts the section with exactly these settings, in their order, where its
    // first header stands; its other headers and all its old settings go,
    // blank lines and comments stay. A missing section is added at the end.
    // No settings: the section is removed, as IniFile::DeleteSection does.
    void ReplaceSection(std::string_view section, const std::vector<IniSetting>& settings);

    // Writes the text when anything changed. Throws std::system_error; the
    // file is then as it was (as WriteFileAtomic leaves it).
    void Commit();

    const std::string& Text() const { return text_; }

  private:
    std::filesystem::path path_;
    std::string text_;
    bool changed_ = false;
};

}  // namespace marevo
