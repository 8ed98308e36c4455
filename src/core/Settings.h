// SPDX-License-Identifier: GPL-3.0-or-later
// The program's settings and run-wide values, read from Telex.Ini at start
// and written back at the end of the run.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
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

class Settings {
  public:
    // The program's own files (the manual).
    const std::filesystem::path& programFolder() const { return programFolder_; }
    // Telex.Ini, which the run reads and writes.
    const IniFile& ini() const { return ini_; }
    const std::filesystem::path& workFolder() const { return workFolder_; }
    // The work folder Telex.Ini names (Work_Folder) when it could not be
    // used at start (a disk not mounted), and why: the run works in
    // workFolder() instead. Empty once another work folder is set.
    const std::filesystem::path& missingWorkFolder() const { return missingWorkFolder_; }
    const std::error_code& missingWorkFolderError() const { return missingWorkFolderError_; }
    // The work folder when Telex.Ini names none: the program folder, or for
    // an installed program the user's data folder.
    const std::filesystem::path& defaultWorkFolder() const { return defaultWorkFolder_; }
    // Where "Instructions" looks.
    const std::vector<std::filesystem::path>& manualFolders() const { return manualFolders_; }
    // The folder scanned for received files, as the user wrote it.
    const std::string& updatePath() const { return updatePath_; }
    const ImportLists& lists() const { return lists_; }
    // New telexes are imported as they arrive, unasked.
    bool autoImport() const { return autoImport_; }
    // Newest first, lower case.
    const std::vector<std::string>& searchHistory() const { return searchHistory_; }
    // Telexes ever imported.
    int decodedCount() const { return decodedCount_; }
    // Time of day at start, seconds since midnight.
    double startTime() const { return startTime_; }
    // What the status line says of the last search.
    const std::string& lastQuery() const { return lastQuery_; }
    const LocaleNames& names() const { return names_; }

    // The update path as a path: one written relative to a folder means the
    // work folder's.
    std::filesystem::path UpdateFolder() const;

    void SetProgramFolder(std::filesystem::path folder) { programFolder_ = std::move(folder); }
    void SetIniFile(IniFile ini) { ini_ = std::move(ini); }
    // A work folder chosen replaces the one Telex.Ini named, missing or not.
    void SetWorkFolder(std::filesystem::path folder) {
        workFolder_ = std::move(folder);
        missingWorkFolder_.clear();
        missingWorkFolderError_.clear();
    }
    void SetMissingWorkFolder(std::filesystem::path folder, std::error_code why) {
        missingWorkFolder_ = std::move(folder);
        missingWorkFolderError_ = why;
    }
    void SetDefaultWorkFolder(std::filesystem::path folder) {
        defaultWorkFolder_ = std::move(folder);
    }
    void SetManualFolders(std::vector<std::filesystem::path> folders) {
        manualFolders_ = std::move(folders);
    }
    void SetUpdatePath(std::string path) { updatePath_ = std::move(path); }
    void SetLists(ImportLists lists) { lists_ = std::move(lists); }
    void SetAutoImport(bool on) { autoImport_ = on; }
    void SetSearchHistory(std::vector<std::string> history) { searchHistory_ = std::move(history); }
    void SetDecodedCount(int count) { decodedCount_ = count; }
    void SetStartTime(double seconds) { startTime_ = seconds; }
    void SetLastQuery(std::string note) { lastQuery_ = std::move(note); }
    void SetNames(LocaleNames names) { names_ = std::move(names); }

  private:
    std::filesystem::path programFolder_;
    IniFile ini_{std::filesystem::path{}};
    std::filesystem::path workFolder_;
    std::filesystem::path missingWorkFolder_;
    std::error_code missingWorkFolderError_;
    std::filesystem::path defaultWorkFolder_;
    std::vector<std::filesystem::path> manualFolders_;
    std::string updatePath_;
    ImportLists lists_;
    bool autoImport_ = false;
    std::vector<std::string> searchHistory_;
    int decodedCount_ = 0;
    double startTime_ = 0;
    std::string lastQuery_ = "Search query is empty";
    LocaleNames names_ = LocaleNames::English();
};

// The text of a new Telex.Ini.
extern const char* const kDefaultIni;

}  // namespace marevo
