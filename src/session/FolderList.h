// SPDX-License-Identifier: GPL-3.0-or-later
// The folder table as a front end shows it: the folder list filled from the
// table, the folder to show chosen and shown, the total. The archive only
// reads and writes files; the window and the tests decide what to show of
// it, through these.
#pragma once

#include "core/View.h"

namespace marevo {

class Archive;

// Fills the view's folder list from the table; shows nothing.
void FillFolderList(const Archive& archive, View& view);
// The folder table of a work folder as the program opens it: the table
// read, the list filled, the folder to show shown (the default folder when
// there are others, else the one shown before), the total shown.
void LoadFolders(Archive& archive, View& view);
// The part of LoadFolders after the table is read.
void ShowFolderTable(Archive& archive, View& view);
// Fills the view's folder list from the table and shows the shown folder
// again (the default folder when the search results were shown).
void FillFolderCombo(Archive& archive, View& view);

}  // namespace marevo
