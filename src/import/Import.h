// SPDX-License-Identifier: GPL-3.0-or-later
// The import of received telex files from the update path.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/Settings.h"
#include "core/View.h"

namespace marevo {

class Archive;

// The ordinary, not hidden files directly in folder, in listing order.
// Throws std::system_error when the folder can't be listed.
std::vector<std::string> ListReceivedFiles(const std::filesystem::path& folder);

// Whether the received file name in folder is to be imported by the lists.
bool AcceptFile(const std::filesystem::path& folder, const std::string& name,
                const ImportLists& lists);

// Lists the update path in the telex display and asks whether to import.
// False, silently, when there is nothing or the path can't be reached.
bool CheckFloppy(Settings& settings, OperationView& view);

// What stopped an import: the system's error, when it was one, and what
// went wrong where. Every telex stored before it stays listed.
struct ImportFailure {
    std::optional<std::error_code> code{};
    std::string text{};
    // The folder whose data file could take no more telexes (it holds at
    // most 2 GiB): the run stopped at its limit.
    std::optional<int> fullFolder{};
};

// A received file that could not be read (its time, its text; it may have
// gone since the listing): the import went on without it and left it where
// it is. Its name, and what went wrong, on one line.
struct SkippedFile {
    std::string name{};
    std::string text{};
};

// What an import did: the telexes stored in each folder (that stay stored),
// by folder number, what stopped it, if anything did, and the received files
// it skipped. The shown folder's files may have changed either way: the
// caller shows it again.
struct ImportReport {
    std::vector<int> counts{};
    std::optional<ImportFailure> failure{};
    std::vector<SkippedFile> skipped{};

    int Stored() const;
};

// The words of "Error loading files" for the failure of report, as the user
// is told them: what failed, how many telexes were stored before, and for a
// full folder which one it is and what to do.
std::string ImportFailureText(const Archive& archive, const ImportReport& report);
// The received files report skipped, one a line under a line that says
// they stay on the update path; "" when it skipped none.
std::string SkippedFilesText(const ImportReport& report);

// Imports every accepted file of the update path into its folder. A received
// file that can't be read is skipped (ImportReport::skipped) and the others
// are imported; a failure of the archive's own files ends the run and is
// returned; a read-only archive throws ReadOnlyArchive before anything is
// read. The view is told progress only (the telex display, the total).
ImportReport ReadFloppy(Archive& archive, Settings& settings, OperationView& view);
// As ReadFloppy, for only the named files of the update path: the new
// telexes that have settled, while others may still be being written.
ImportReport ReadArrivals(Archive& archive, Settings& settings, OperationView& view,
                          const std::vector<std::string>& names);

}  // namespace marevo
