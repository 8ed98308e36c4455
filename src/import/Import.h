// The import of received telex files from the update path.
#pragma once

#include <filesystem>
#include <string>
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
bool CheckFloppy(Settings& settings, View& view);

// Imports every accepted file of the update path into its folder, shows the
// shown folder again and then the report. On a failure shows "Error loading files"
// with the failure's text, keeps every telex stored before it listed and
// reloads the shown folder. Returns false after a failure.
bool ReadFloppy(Archive& archive, Settings& settings, View& view);
// As ReadFloppy, for only the named files of the update path: the new
// telexes that have settled, while others may still be being written.
bool ReadArrivals(Archive& archive, Settings& settings, View& view,
                  const std::vector<std::string>& names);

}  // namespace marevo
