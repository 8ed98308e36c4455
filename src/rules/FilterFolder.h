// SPDX-License-Identifier: GPL-3.0-or-later
// Re-filtering a folder: every telex of it is classified again by the rules
// as they are now and stored in the folder it belongs to, which may be the
// same one. The folder's two files are kept as ".Bak" backups for the run;
// a run that is cut off at any moment leaves every telex of the folder
// listed in some folder's index or in the backups, and RestoreFolder puts
// the folder back from them.
#pragma once

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Dates.h"
#include "core/View.h"

namespace marevo {

class Archive;

// What a re-filter shows besides its OperationView: the main window's
// question box titled "Filter Folder", the value labels beside "Filtered
// telexes:" and "File size:", and the box with the time the run took.
class FilterDisplay {
  public:
    virtual ~FilterDisplay() = default;
    virtual bool Confirm(const std::string& question) = 0;
    // Shown and repainted at once.
    virtual void ShowProgress(const std::string& percent) = 0;
    virtual void ClearFileSize() = 0;
    // A box with an OK button and no icon.
    virtual void ShowFilterTime(const std::string& text) = 0;
};

// A re-filter that could not start; nothing was changed.
class FilterRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A re-filter that failed after its backups were made: the failure, and
// where the backups are kept.
class FilterFailed : public std::runtime_error {
  public:
    FilterFailed(const std::exception& cause, const std::string& note);
    // The failure's file and description, then the note, joined by separator.
    std::string Text(const std::string& separator) const;

  private:
    std::string cause_, note_;
};

// The backups of folder's data file and index file, in that order: their
// own names followed by ".Bak".
std::array<std::filesystem::path, 2> BackupsOf(const Archive& archive, int folder);
// Whether either backup of folder exists.
bool HasBackups(const Archive& archive, int folder);
// The folders of the table (1 to folderCount() - 1) with backups left.
std::vector<int> FoldersWithBackups(const Archive& archive);

// The progress text of telex i of the records 0..n: i / n as a whole
// percentage, "100%" when n is 0.
std::string ProgressText(int i, int n);
// Seconds as "###0.000".
std::string SecondsText(double seconds);

// Re-filters folder: asks first (anything but Yes ends there), refuses a
// folder with backups left, while a file of any folder can't be read (its
// telexes would go elsewhere), and a folder with records that are no whole
// telexes of its data file (outside it, or not ending in "@@@"), does
// nothing for an empty folder or the search results. Then shows progress
// and the time box. Deletes only its own two backups, and only after every
// index is written. Returns the number stored in each folder (the report,
// ReportText), empty when it did not run. Throws FilterRefused before
// anything is changed, FilterFailed after (the backups kept, every telex
// stored so far listed). Whenever it ran, the shown folder's files may have
// changed: the caller shows it again.
std::vector<int> FilterFolder(Archive& archive, int folder, const LocaleNames& names,
                              OperationView& view, FilterDisplay& display);

// The counts a re-filter of folder would report, computed by the same run
// with nothing created, changed or deleted.
std::vector<int> DryRunFilter(Archive& archive, int folder, const LocaleNames& names);

// Puts folder back as it was before an interrupted re-filter, from its
// backups, which are then gone; a lone index backup left by a finished run
// is only removed. First the telexes the run had stored in other folders
// are taken back out of them: those listed after the counts the run kept of
// each, that the backups hold (as a store finds a telex). Telexes the folder's files list now that
// the backups don't hold (received since the run was cut off) are stored again in it; those the run
// had stored again are found, as a store finds a telex. A restore cut off at any step is finished
// by running it again. Returns what was done, for the user. Throws FilterRefused, with nothing
// changed, when there are no backups, when a record of the pair to put back is no whole telex of
// its data file, or when a file can't be read.
std::string RestoreFolder(Archive& archive, int folder, const LocaleNames& names);

}  // namespace marevo
