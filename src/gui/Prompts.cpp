// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Prompts.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace marevo {

// Real boxes are shown until Script() sets this; nothing here sets it back to false.
bool Prompts::scripted_ = false;
// Queues are consumed from the front, in the order they were queued.
std::deque<bool> Prompts::answers_;
std::deque<QString> Prompts::inputs_;
std::deque<QString> Prompts::folders_;
std::deque<QString> Prompts::saveFiles_;
bool Prompts::printersInstalled_ = false;
QStringList Prompts::shown_;
QStringList Prompts::opened_;

static const QString kTitle = QStringLiteral("Marevo");

bool Prompts::Question(QWidget* parent, const QString& text, const QString& title) {
    // The text asked about is recorded; an empty queue answers No.
    if (scripted_) {
        shown_ << text;
        if (answers_.empty())
            return false;
        const bool yes = answers_.front();
        answers_.pop_front();
        return yes;
    }
    // Any result other than Yes, such as closing the box, counts as No.
    return QMessageBox::question(parent, title.isEmpty() ? kTitle : title, text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void Prompts::Message(QWidget* parent, const QString& text, QMessageBox::Icon icon,
                      const QString& title) {
    // The message is only recorded; no box is shown.
    if (scripted_) {
        shown_ << text;
        return;
    }
    QMessageBox box(icon, title.isEmpty() ? kTitle : title, text, QMessageBox::Ok, parent);
    box.exec();
}

QString Prompts::Input(QWidget* parent, const QString& prompt, const QString& title) {
    if (scripted_) {
        // Records the prompt, not the title; unlike Question and Message, the real dialog gets the
        // title exactly as given, even when empty.
        shown_ << prompt;
        if (inputs_.empty())
            return {};
        const QString text = inputs_.front();
        inputs_.pop_front();
        return text;
    }
    return QInputDialog::getText(parent, title, prompt);
}

QString Prompts::PickFolder(QWidget* parent, const QString& title) {
    if (scripted_) {
        // For the folder picker, the title is what gets recorded.
        shown_ << title;
        if (folders_.empty())
            return {};
        const QString folder = folders_.front();
        folders_.pop_front();
        return folder;
    }
    return QFileDialog::getExistingDirectory(parent, title);
}

void Prompts::OpenUrl(const QUrl& url) {
    if (scripted_) {
        opened_ << url.toString();
        return;
    }
    // Whether the desktop could open it is not examined.
    QDesktopServices::openUrl(url);
}

QString Prompts::SaveFile(QWidget* parent, const QString& title, const QString& proposed,
                          const QString& filter, const QString& suffix) {
    if (scripted_) {
        // Records the proposed path, so a test can check the proposal.
        shown_ << proposed;
        if (saveFiles_.empty())
            return {};
        const QString file = saveFiles_.front();
        saveFiles_.pop_front();
        return file;
    }
    // With no suffix the static dialog is enough; a dialog object is needed only so
    // setDefaultSuffix applies. It opens in the proposal's folder with its file name preselected.
    if (suffix.isEmpty())
        return QFileDialog::getSaveFileName(parent, title, proposed, filter);
    QFileDialog dialog(parent, title, QFileInfo(proposed).absolutePath(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(QFileInfo(proposed).fileName());
    // A rejected dialog, or one with no selection, yields an empty name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

bool Prompts::PrintersInstalled() {
    // After Script() this is false unless SetPrintersInstalled has said otherwise.
    if (scripted_)
        return printersInstalled_;
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

bool Prompts::ChoosePrinter(QWidget* parent, QPrinter& printer) {
    if (scripted_) {
        // Records "Print" and behaves as if cancelled, leaving printer untouched.
        shown_ << QStringLiteral("Print");
        return false;
    }
    // An accepted dialog has written the user's choices into printer.
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// Switches to scripted mode and clears every queue, record and the printer flag, so each test
// starts afresh.
void Prompts::Script() {
    scripted_ = true;
    answers_.clear();
    inputs_.clear();
    folders_.clear();
    saveFiles_.clear();
    printersInstalled_ = false;
    opened_.clear();
    shown_.clear();
}

void Prompts::QueueAnswer(bool yes) {
    answers_.push_back(yes);
}
void Prompts::QueueInput(const QString& text) {
    inputs_.push_back(text);
}
void Prompts::QueueFolder(const QString& folder) {
    folders_.push_back(folder);
}
void Prompts::QueueSaveFile(const QString& file) {
    saveFiles_.push_back(file);
}
void Prompts::SetPrintersInstalled(bool installed) {
    printersInstalled_ = installed;
}
// Returned by reference so tests can both read and clear what was shown.
QStringList& Prompts::Shown() {
    return shown_;
}
QStringList& Prompts::Opened() {
    return opened_;
}

}  // namespace marevo
