// SPDX-License-Identifier: GPL-3.0-or-later
// The rules window tlxRules: picks a user folder, edits and saves its four
// rule texts, makes a new folder, renames a folder with its files, and
// writes the listing of every folder's rules into the main window's telex
// display. A line under the rule boxes tells how many telexes of the
// Default folder the rules in the boxes would take, saved or not.
#pragma once

#include <QDialog>
#include <array>
#include <string>

#include "store/Archive.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace marevo {

class RulesDialog : public QDialog {
    Q_OBJECT
  public:
    // folderList is the main window's folder list (its entries from the third
    // on are the user's folders), display its telex display.
    RulesDialog(Archive& archive, QComboBox* folderList, QPlainTextEdit* display,
                QWidget* parent = nullptr);

    // The preview line's text.
    QString PreviewText() const;

    // The rules listing of the folder table, with CR LF line breaks.
    static std::string RulesListing(const Archive& archive);
    // Sets the display's tab stops at 20, 35, 50 and 65 average character
    // widths of its font; they hold for whatever it shows afterwards.
    static void SetTabStops(QPlainTextEdit* display);

  protected:
    // Escape answers "&Close", and like it does nothing while a rule edit
    // waits to be saved.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Build();
    void FillFolders(QComboBox* folderList);
    // Adds an entry where the sorted list puts it; returns its row.
    int AddEntry(const QString& caption, int folder);
    int SelectedFolder() const;
    void FolderSelected();
    void RulesEdited();
    void SetButtons(bool edited);
    void UpdatePreview();
    void ShowPreview(const QString& sentence);
    void Update();
    void NewFilter();
    void Rename();
    void ShowRules();
    // Runs a button's work; a failure is shown in a box, never thrown at Qt.
    void Guarded(const char* doing, const std::function<void()>& work);

    Archive& archive_;
    QPlainTextEdit* display_;
    LoadedFolder defaultFolder_;             // for the preview
    QComboBox* folders_ = nullptr;           // cmbQr
    std::array<QLineEdit*, 4> rules_{};      // txtQr
    std::array<QPushButton*, 5> buttons_{};  // cmdQr
    QLabel* preview_ = nullptr;
    bool filling_ = false;
};

}  // namespace marevo
