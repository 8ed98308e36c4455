// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/FolderList.h"

#include "store/Archive.h"

namespace marevo {

// Clears the list first so that refilling never duplicates entries; each entry carries its table
// index, folder 0 included.
void FillFolderList(const Archive& archive, View& view) {
    view.ClearFolderList();
    for (int i = 0; i < archive.folderCount(); ++i) view.AddFolderEntry(archive.folder(i).name, i);
}

void LoadFolders(Archive& archive, View& view) {
    archive.ReadFolderTable();
    ShowFolderTable(archive, view);
}

void ShowFolderTable(Archive& archive, View& view) {
    FillFolderList(archive, view);
    // Only a table with a folder beyond 0 and 1 makes folder 1 the shown folder; otherwise the one
    // shown before stays.
    if (archive.folderCount() > 2)
        archive.SetShownFolder(1);
    view.ShowFolder(archive.shownFolder());
    view.ShowTotalTelexes(archive.totalTelexes());
}

void FillFolderCombo(Archive& archive, View& view) {
    // A table holding only folder 0 leaves the list and the shown folder as they are.
    if (archive.folderCount() == 1)
        return;
    FillFolderList(archive, view);
    view.ShowFolder(archive.shownFolder() == 0 ? 1 : archive.shownFolder());
}

}  // namespace marevo
