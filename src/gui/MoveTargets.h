// SPDX-License-Identifier: GPL-3.0-or-later
// The pop-up list of "Move telex": the folders the shown telex can move to,
// over the telex list. A click or Enter on one moves the telex there (through
// the window's failure guard); Escape, or the focus going elsewhere in the
// window, closes it.
#pragma once

#include <QObject>

class QListView;
class QListWidget;

namespace marevo {

class Archive;
class FailureGuard;
class FolderView;

class MoveTargets : public QObject {
  public:
    MoveTargets(QListWidget* list, QListView* telexList, Archive& archive, FolderView& folderView,
                FailureGuard& guard);

    // Lists every folder but the search results and the one shown, and takes
    // the focus; with no other folder it stays hidden.
    void Show();
    // Closes it and gives the focus back to the telex list it came from.
    void Hide();
    // Closes it for another command, which keeps the focus where it is.
    void Close();
    bool Visible() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Choose(int row);

    QListWidget* list_;
    QListView* telexList_;
    Archive& archive_;
    FolderView& folderView_;
    FailureGuard& guard_;
};

}  // namespace marevo
