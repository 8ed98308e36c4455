// SPDX-License-Identifier: GPL-3.0-or-later
// Message, question and input boxes and the folder picker of the program,
// through one seam: tests queue the answers of the next questions and read
// what was shown, so that no test waits on a real modal box.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>

class QPrinter;
class QWidget;

namespace marevo {

class Prompts {
  public:
    // Asks with Yes and No buttons; true for Yes. The title is the program's
    // unless one is given.
    static bool Question(QWidget* parent, const QString& text, const QString& title = {});
    // Shows a message with an OK button and the icon given, titled title
    // (the program's name when empty).
    static void Message(QWidget* parent, const QString& text, QMessageBox::Icon icon,
                        const QString& title = {});
    // Asks for one line of text; empty when cancelled.
    static QString Input(QWidget* parent, const QString& prompt, const QString& title = {});
    // Lets the user pick a folder; empty when cancelled.
    static QString PickFolder(QWidget* parent, const QString& title);
    // Hands a document or link to the desktop (the manual, a mail address).
    static void OpenUrl(const QUrl& url);
    // Asks for the name of a file to write, proposing one (a full path);
    // filter as QFileDialog takes it. A name typed without an extension gets
    // suffix, when one is given, before the dialog asks about replacing a
    // file of that name. Empty when cancelled.
    static QString SaveFile(QWidget* parent, const QString& title, const QString& proposed,
                            const QString& filter, const QString& suffix = {});
    // Whether the system has a printer installed.
    static bool PrintersInstalled();
    // The standard print dialog: the user picks the printer for printer;
    // false when cancelled.
    static bool ChoosePrinter(QWidget* parent, QPrinter& printer);

    // Test seam. While scripted, no box is shown: questions take the queued
    // answers (No when the queue is empty), inputs the queued texts, the
    // folder picker the queued folders (cancelled when none), the save
    // dialog the queued file names (cancelled when none), the system has no
    // printer unless SetPrintersInstalled says so and the print dialog is
    // cancelled; every text shown (the save dialog's proposal, the print
    // dialog's title "Print") is kept in Shown() and every address opened in
    // Opened().
    static void Script();
    static void QueueAnswer(bool yes);
    static void QueueInput(const QString& text);
    static void QueueFolder(const QString& folder);
    static void QueueSaveFile(const QString& file);
    static void SetPrintersInstalled(bool installed);
    static QStringList& Shown();
    static QStringList& Opened();

  private:
    static bool scripted_;
    static std::deque<bool> answers_;
    static std::deque<QString> inputs_;
    static std::deque<QString> folders_;
    static std::deque<QString> saveFiles_;
    static bool printersInstalled_;
    static QStringList shown_;
    static QStringList opened_;
};

}  // namespace marevo
