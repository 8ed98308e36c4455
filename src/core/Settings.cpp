// SPDX-License-Identifier: GPL-3.0-or-later
// The content of a new Telex.Ini: the comment line and the three import
// lists with their first entries, every line ended by CR LF.
#include "core/Settings.h"

#include "core/Platform.h"

namespace marevo {

const char* const kDefaultIni =
    "'Marevo configuration file\r\n"
    "\r\n"
    "[ExemptExtension]\r\n"
    "File0=exe\r\n"
    "File1=com\r\n"
    "\r\n"
    "[ExemptNames]\r\n"
    "File0=egc\r\n"
    "\r\n"
    "[InclFiles]\r\n";

std::filesystem::path Settings::UpdateFolder() const {
    const std::filesystem::path folder = PathOfName(updatePath_);
    // An empty one is no folder at all, and stays one.
    if (folder.empty() || folder.is_absolute() || folder.has_root_name() || workFolder_.empty())
        return folder;
    return workFolder_ / folder;
}

}  // namespace marevo
