// SPDX-License-Identifier: GPL-3.0-or-later
// The window's way to export telexes: "Export…" in the telex list's context
// menu (right click, the Menu key, Shift+F10) and Ctrl+E open the export
// dialog; the telexes chosen are written by the export marevo-cli runs too,
// in the order the telex list shows them.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QComboBox;
class QListView;
class QWidget;

namespace marevo {

class Archive;
class FailureGuard;
class FolderView;
class TelexListModel;

class TelexExport : public QObject {
  public:
    struct Widgets {
        QWidget* window = nullptr;
        QComboBox* monthList = nullptr;
        QListView* telexList = nullptr;
        TelexListModel* telexModel = nullptr;
    };
    struct Hooks {
        // Whether an export may start now; the window puts away what
        // belongs to another command.
        std::function<bool()> mayStart;
        // Says in the status line what became of an export.
        std::function<void(const QString&)> status;
    };

    TelexExport(Archive& archive, FolderView& folderView, Widgets widgets, FailureGuard& guard,
                Hooks hooks);

    QAction* Action() const { return action_; }

  private:
    void Export();

    Archive& archive_;
    FolderView& folderView_;
    Widgets w_;
    FailureGuard& guard_;
    Hooks hooks_;
    QAction* action_ = nullptr;
};

}  // namespace marevo
