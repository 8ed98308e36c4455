// The main window's events: hover highlighting of the menu labels, the key
// preview of the Alt shortcuts, clicks on the labels, the pop-up folder list
// losing the focus, the close box, and failures of commands shown to the user.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <exception>

#include "core/Failure.h"
#include "core/Routines.h"
#include "gui/MainWindow.h"
#include "gui/MainWindowLook.h"
#include "gui/Prompts.h"
#include "gui/QtView.h"

namespace marevo {

using namespace look;

// --- hover highlighting -------------------------------------------------------

bool MainWindow::MenuLit(int index) const {
    if (index < 0 || index >= kCommandCount)
        return false;
    const QLabel* label = menuLabels_[static_cast<std::size_t>(index)];
    const QLabel* tag = menuTags_[static_cast<std::size_t>(index)];
    return label->font().underline() && TextColour(label) == kBlue && TextColour(tag) == kBlue;
}

// A lit label is underlined and blue with a blue tag; an unlit one is grey
// with a pale grey tag.
void MainWindow::SetMenuLit(int index, bool lit) {
    if (index < 0 || index >= kCommandCount)
        return;
    QLabel* label = menuLabels_[static_cast<std::size_t>(index)];
    QFont font = label->font();
    font.setUnderline(lit);
    label->setFont(font);
    SetTextColour(label, lit ? kBlue : kGrey);
    SetTextColour(menuTags_[static_cast<std::size_t>(index)], lit ? kBlue : kPaleGrey);
}

void MainWindow::HoverStep(int index) {
    if (index == hoverIndex_)
        return;
    SetMenuLit(index, true);
    SetMenuLit(hoverIndex_, false);
    hoverIndex_ = index;
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    // Only the bare background counts: moves over a control are that
    // control's own.
    if (childAt(event->position().toPoint()) == nullptr)
        SetMenuLit(hoverIndex_, false);
    QWidget::mouseMoveEvent(event);
}

// --- events -------------------------------------------------------------------

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Escape leaves the pop-up as moving away from it does.
        if (watched == targetFolders_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            HideFolderPopup();
            return true;
        }
        return MenuKey(watched, event);
    }
    if (watched == targetFolders_)
        return FolderPopupEvent(event);

    for (int i = 0; i < kCommandCount; ++i) {
        if (watched != menuLabels_[static_cast<std::size_t>(i)])
            continue;
        switch (event->type()) {
            case QEvent::MouseMove:
                HoverStep(i);
                return true;
            case QEvent::MouseButtonPress:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                    pressedMenu_ = i;
                return true;
            case QEvent::MouseButtonRelease: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                const bool click = mouse->button() == Qt::LeftButton && pressedMenu_ == i &&
                                   menuLabels_[static_cast<std::size_t>(i)]->rect().contains(
                                       mouse->position().toPoint());
                pressedMenu_ = -1;
                if (click)
                    actions_[static_cast<std::size_t>(i)]->trigger();
                return true;
            }
            default:
                return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool MainWindow::MenuKey(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only keys meant for this window: the dialogs keep their own.
    if (widget == nullptr || widget->window() != this)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
        // Taken here: passed on, the key would come through this filter again
        // on its way up to the window.
        OpenHelp();
        return true;
    }
    if (!(key->modifiers() & Qt::AltModifier) || key->key() < Qt::Key_A || key->key() > Qt::Key_O)
        return false;
    const int index = key->key() - Qt::Key_A;
    actions_[static_cast<std::size_t>(index)]->trigger();
    HoverStep(index);
    return true;
}

void MainWindow::HideFolderPopup() {
    // The focus goes back to the telex list it came from: hidden with the
    // focus, the pop-up would hand it on to the search box, its text
    // selected, where the next key would replace it.
    telexList_->setFocus(Qt::OtherFocusReason);
    targetFolders_->hide();
}

bool MainWindow::FolderPopupEvent(QEvent* event) {
    if (event->type() != QEvent::FocusOut)
        return false;
    // Switching to another program is no choice; moving within the window is.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        targetFolders_->hide();
    return false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The user's close box or window menu runs the shutdown work; a close by
    // the program itself (or the session ending) does not.
    if (event->spontaneous() && !exiting_) {
        ShutdownWork();
        event->accept();
        QCoreApplication::quit();
        return;
    }
    QWidget::closeEvent(event);
}

void MainWindow::Guarded(std::string_view doing, const std::function<void()>& work) {
    struct Busy {
        int& count;
        explicit Busy(int& c) : count(++c) {}
        ~Busy() { --count; }
    } busy(busy_);
    try {
        work();
        return;
    } catch (const std::exception& error) {
        QApplication::restoreOverrideCursor();
        Prompts::Message(this, DisplayText(FailureText(doing, error)), QMessageBox::Critical);
    }
}

void MainWindow::CountUse(std::string_view key) {
    marevo::CountUse(settings_.ini(), key, *view_);
}

}  // namespace marevo
