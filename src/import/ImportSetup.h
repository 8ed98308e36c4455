// SPDX-License-Identifier: GPL-3.0-or-later
// The import settings as the set-up dialog edits them: the update path and
// the three import lists, how a typed extension is taken, and how the
// settings go into Telex.Ini.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/IniFile.h"
#include "core/Settings.h"

namespace marevo {

// What the set-up dialog edits. Each list holds its entries in the order
// they were added, none of them empty (an empty list is an empty vector).
struct ImportSetup {
    std::string updatePath;
    std::vector<std::string> exemptExtensions;
    std::vector<std::string> exemptNames;
    std::vector<std::string> includeStrings;
    // Whether the user chose the path in the window. Only a chosen path is
    // written: the path in force may be one that "/F:" gave for this run.
    bool pathChosen = false;
    bool autoImport = false;  // new telexes are imported as they arrive
    // The tick in force when the window opened: one left as it was is not
    // written, so a Telex.Ini without the key keeps its bytes.
    bool autoImportBefore = false;
};

// The settings in force: the update path and the non-empty list entries.
ImportSetup CurrentImportSetup(const Settings& settings);

// A typed list entry as it is kept: without the blanks around it, which the
// settings file can't keep (an entry of blanks alone would end the list
// there at the next start). "" means nothing to add.
std::string ListEntry(std::string_view typed);
// A typed extension as it is kept: everything up to and including its last
// dot is dropped ("*.exe" and "a.b.exe" give "exe"); other characters stay
// as typed. "" (nothing to add) for "" and for a text that ends in a dot.
std::string ExtensionEntry(std::string_view typed);

// Puts the three lists into their sections (ExemptExtension, ExemptNames,
// InclFiles) as File0, File1, ... in list order, each section where it stood
// (an emptied one removed), a chosen update path as Update_Path of SetUp and
// a changed tick as Auto_Import of SetUp ("1" or "0").
// Throws std::invalid_argument for an entry that holds a line break.
void WriteImportSetup(IniEdit& edit, const ImportSetup& setup);

// Makes the setup the one in force: an empty list becomes a list of one
// empty entry, as an empty section gives at start-up.
void ApplyImportSetup(Settings& settings, const ImportSetup& setup);

}  // namespace marevo
