// Message and question boxes of the program, through one seam: tests queue
// the answers of the next questions and read what was shown, so that no test
// waits on a real modal box.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <deque>

class QWidget;

namespace marevo {

class Prompts {
public:
    // Asks with Yes and No buttons; true for Yes.
    static bool Question(QWidget* parent, const QString& text);
    // Shows a message with an OK button and the icon given.
    static void Message(QWidget* parent, const QString& text, QMessageBox::Icon icon);
    // Asks for one line of text; empty when cancelled.
    static QString Input(QWidget* parent, const QString& prompt, const QString& title = {});

    // Test seam. While scripted, no box is shown: questions take the queued
    // answers (No when the queue is empty), inputs the queued texts, and every
    // text shown is kept in Shown().
    static void Script();
    static void QueueAnswer(bool yes);
    static void QueueInput(const QString& text);
    static QStringList& Shown();
    static bool Scripted();

private:
    static bool scripted_;
    static std::deque<bool> answers_;
    static std::deque<QString> inputs_;
    static QStringList shown_;
};

}  // namespace marevo
