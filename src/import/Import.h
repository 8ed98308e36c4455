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
};

// The words of "Error loading files" for a failure, as the user is told them.
std::string ImportFailureText(const ImportFailure& failure);

// What an import did: the telexes stored in each folder, by folder number,
// and what stopped it, if anything did. The shown folder's files may have
// changed either way: the caller shows it again.
struct ImportReport {
    std::vector<int> counts{};
    std::optional<ImportFailure> failure{};
};

// Imports every accepted file of the update path into its folder. A failure
// of a file or of the archive ends the run and is returned; a read-only
// archive throws ReadOnlyArchive before anything is read. The view is told
// progress only (the telex display, the total).
ImportReport ReadFloppy(Archive& archive, Settings& settings, OperationView& view);
// As ReadFloppy, for only the named files of the update path: the new
// telexes that have settled, while others may still be being written.
ImportReport ReadArrivals(Archive& archive, Settings& settings, OperationView& view,
                          const std::vector<std::string>& names);

}  // namespace marevo
