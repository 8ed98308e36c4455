/*
 * Shows the program's message, question and input boxes through Qt dialogs titled with kTitle.
 * While scripted, no box appears: each text goes into shown_, and questions and inputs take the
 * next queued answer or text, first in, first out. Script() clears the queues and shown_, so
 * answers must be queued after calling it.
 */
#include "ui/Prompts.h"

#include <QInputDialog>

namespace marevo {

// This state is static and shared by every caller; none of the shown code turns scripting off.
bool Prompts::scripted_ = false;
std::deque<bool> Prompts::answers_;
std::deque<QString> Prompts::inputs_;
QStringList Prompts::shown_;

static const QString kTitle = QStringLiteral("Marevo");

bool Prompts::Question(QWidget* parent, const QString& text) {
    if (scripted_) {
        shown_ << text;
        // An empty queue answers No.
        if (answers_.empty()) return false;
        const bool yes = answers_.front();
        answers_.pop_front();
        return yes;
    }
    return QMessageBox::question(parent, kTitle, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void Prompts::Message(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
    if (scripted_) {
        shown_ << text;
        return;
    }
    QMessageBox box(icon, kTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

QString Prompts::Input(QWidget* parent, const QString& prompt, const QString& title) {
    if (scripted_) {
        shown_ << prompt;
        // An empty queue gives an empty string, just as a cancelled dialog does.
        if (inputs_.empty()) return {};
        const QString text = inputs_.front();
        inputs_.pop_front();
        return text;
    }
    return QInputDialog::getText(parent, title, prompt);
}

void Prompts::Script() {
    scripted_ = true;
    answers_.clear();
    inputs_.clear();
    shown_.clear();
}

void Prompts::QueueAnswer(bool yes) { answers_.push_back(yes); }
void Prompts::QueueInput(const QString& text) { inputs_.push_back(text); }
QStringList& Prompts::Shown() { return shown_; }
bool Prompts::Scripted() { return scripted_; }

}  // namespace marevo
