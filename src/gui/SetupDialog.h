// SPDX-License-Identifier: GPL-3.0-or-later
// The import settings window (tlxSetUP): the update path and the three import
// lists, edited on copies and made the settings in force, and written to
// Telex.Ini, by "&Ok" alone.
//
// A new import setting takes three steps: a field of ImportSetup, its control
// here (filled in the constructor, read in Edited), and its line in
// WriteImportSetup.
#pragma once

#include <QDialog>
#include <array>
#include <string>

#include "core/Settings.h"
#include "import/ImportSetup.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace marevo {

class SetupDialog : public QDialog {
    Q_OBJECT
  public:
    SetupDialog(Settings& settings, QWidget* parent = nullptr);

    // The settings as the window shows them now.
    ImportSetup Edited() const;

  private:
    enum List { kExtensions, kNames, kIncludes };

    void Build();
    QWidget* ListFrame(List list, const char* title, int addButton, int removeButton);
    // Gives "&Add" and "&Remove" of list's frame their letters, Alt+A and
    // Alt+R; the other frames' two buttons go without.
    void GiveLetters(List list);
    void ChangePath();
    void AddEntry(List list);
    void RemoveEntry(List list);
    // "&Ok": the edits become the settings in force and go to Telex.Ini in
    // one write; a write that fails is told, and the window closes.
    void Apply();

    Settings& settings_;
    std::string path_;                       // the update path as stored (bytes)
    bool pathChosen_ = false;                // a path was picked in this window
    bool autoImportBefore_ = false;          // the tick when the window opened
    QLineEdit* pathBox_ = nullptr;           // txtPath
    QCheckBox* autoImport_ = nullptr;        // chkAutoImport
    std::array<QListWidget*, 3> lists_{};    // lstExt, lstName, lstConta
    std::array<QWidget*, 3> frames_{};       // the frames of the three lists
    std::array<QPushButton*, 9> buttons_{};  // cmdS(0..8)
};

}  // namespace marevo
