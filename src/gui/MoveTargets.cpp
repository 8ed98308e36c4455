// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/MoveTargets.h"

#include <QKeyEvent>
#include <QListView>
#include <QListWidget>

#include "gui/Commands.h"
#include "gui/FailureGuard.h"
#include "gui/FolderView.h"
#include "gui/QtView.h"
#include "store/Archive.h"

namespace marevo {

MoveTargets::MoveTargets(QListWidget* list, QListView* telexList, Archive& archive,
                         FolderView& folderView, FailureGuard& guard)
    : QObject(list),
      list_(list),
      telexList_(telexList),
      archive_(archive),
      folderView_(folderView),
      guard_(guard) {
    list_->hide();
    list_->installEventFilter(this);
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Choose(list_->row(item)); });
    connect(list_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { Choose(list_->row(item)); });
}

void MoveTargets::Show() {
    if (archive_.folderCount() == 2)
        return;
    list_->clear();
    // The search-result folder is never a target.
    for (int folder = 1; folder < archive_.folderCount(); ++folder) {
        if (folder == archive_.shownFolder())
            continue;
        auto* item = new QListWidgetItem(DisplayText(archive_.folder(folder).name), list_);
        item->setData(Qt::UserRole, folder);
    }
    list_->show();
    list_->raise();
    list_->setFocus(Qt::OtherFocusReason);
}

void MoveTargets::Hide() {
    // The focus goes back to the telex list it came from: hidden with the
    // focus, the pop-up would hand it on to the search box, its text
    // selected, where the next key would replace it.
    telexList_->setFocus(Qt::OtherFocusReason);
    list_->hide();
}

void MoveTargets::Close() {
    if (list_->isVisible())
        list_->hide();
}

bool MoveTargets::Visible() const {
    return list_->isVisible();
}

void MoveTargets::Choose(int row) {
    QListWidgetItem* item = list_->item(row);
    if (item == nullptr || list_->isHidden())
        return;
    const int folder = item->data(Qt::UserRole).toInt();
    Hide();
    guard_.Run(NameOf(Command::MoveTelex).caption, [&] { folderView_.MoveSelected(folder); });
}

bool MoveTargets::eventFilter(QObject*, QEvent* event) {
    // Escape leaves the pop-up as moving away from it does.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Hide();
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        // Switching to another program is no choice; moving within the
        // window is.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            list_->hide();
    }
    return false;
}

}  // namespace marevo
