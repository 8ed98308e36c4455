// SPDX-License-Identifier: GPL-3.0-or-later
// The duplicate checker's window (tlxDouble): the two telexes of a pair of
// equal time one above the other, the lines where they differ marked, and
// the buttons that delete the upper one, move its time on, skip the pair or
// end the check.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <exception>
#include <functional>

#include "duplicates/DuplicateCheck.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace marevo {

class DuplicatesDialog : public QDialog {
    Q_OBJECT
  public:
    // Checks the shown folder of archive, whose caption in the folder list
    // is folderCaption. The loaded folder must be the shown one.
    DuplicatesDialog(Archive& archive, const QString& folderCaption, QWidget* parent = nullptr);

    // Runs the whole check and returns when it has ended, however it ended;
    // the window is shown modally only while a pair is on display. A failure
    // of a delete or of the final write ends the check and is thrown here.
    void StartCheck();

    // Background of the lines that the other telex of the pair lacks.
    static QColor MarkColour();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Shows the next pair, or says that all telexes are checked and ends.
    bool CheckNext();
    void ShowPair();
    // "&Close": writes what changed, then ends the check.
    void CloseCheck();
    // Runs a button's action; a failure ends the check and is kept for
    // StartCheck to throw.
    void Act(const std::function<void()>& action);

    DuplicateCheck check_;
    QLabel* status_ = nullptr;                // Label1
    std::array<QPlainTextEdit*, 2> panes_{};  // txtCont(0), txtCont(1)
    std::array<QPushButton*, 4> buttons_{};   // cmdBt(0..3)
    std::exception_ptr failure_;
};

}  // namespace marevo
