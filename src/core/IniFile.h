// Reader and writer of Telex.Ini in the Windows initialization-file format:
// CR LF lines, "[Section]" headers, "key=value" settings, comment lines that
// begin with an apostrophe or a semicolon. Section and key names match without
// regard to letter case. A write changes only the line it concerns (or adds
// one) and keeps every other line byte for byte.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace marevo {

class IniFile {
public:
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& Path() const { return path_; }

    // The value of the key, or fallback when the file, the section or the key
    // is missing; cut to size - 1 characters (size <= 0 gives ""). Blanks
    // around the value are not part of it.
    std::string Read(std::string_view section, std::string_view key, std::string_view fallback,
                     int size) const;

    // Replaces the key's value, or adds the key at the end of its section, or
    // adds the section with the key at the end of the file (creating the file
    // when missing). The file is replaced atomically; throws std::system_error.
    void Write(std::string_view section, std::string_view key, std::string_view value);

    // Removes the section's header and all its lines. Missing: nothing happens.
    void DeleteSection(std::string_view section);

    // Creates the file with exactly these bytes, atomically.
    void Create(std::string_view content);

private:
    std::filesystem::path path_;
};

}  // namespace marevo
