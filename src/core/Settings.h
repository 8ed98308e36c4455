// The program's settings and run-wide values, read from Telex.Ini at start
// and written back at the end of the run.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/Dates.h"
#include "core/IniFile.h"

namespace marevo {

// The three lists that decide which received files the import takes. Each
// holds at least one entry; an empty entry never matches.
struct ImportLists {
    std::vector<std::string> exemptExtensions{""};
    std::vector<std::string> exemptNames{""};
    std::vector<std::string> includeStrings{""};
};

struct Settings {
    std::filesystem::path programFolder;  // the program's own files (the manual)
    IniFile ini{std::filesystem::path{}};
    std::filesystem::path workFolder;
    // The work folder when Telex.Ini names none: the program folder, or for
    // an installed program the user's data folder.
    std::filesystem::path defaultWorkFolder;
    std::vector<std::filesystem::path> manualFolders;  // where "Instructions" looks
    std::string updatePath;  // folder scanned for received files, as the user wrote it
    ImportLists lists;
    bool autoImport = false;                 // new telexes are imported as they arrive, unasked
    std::vector<std::string> searchHistory;  // newest first, lower case
    int decodedCount = 0;                    // telexes ever imported
    double startTime = 0;                    // time of day at start, seconds since midnight
    std::string lastQuery = "Search query is empty";
    LocaleNames names = LocaleNames::English();

    // The update path as a path: one written relative to a folder means the
    // work folder's.
    std::filesystem::path UpdateFolder() const;
};

// The text of a new Telex.Ini.
extern const char* const kDefaultIni;

}  // namespace marevo
