// SPDX-License-Identifier: GPL-3.0-or-later
// The quick search of the main window: the loaded folder's telexes that hold
// the search box's text become the telex list, the box keeps a short history
// of queries, and the shown telex has the query marked.
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <string>

#include "core/Routines.h"
#include "core/Text.h"
#include "gui/FailureGuard.h"
#include "gui/FolderView.h"
#include "gui/TelexListModel.h"
#include "search/FindInFolder.h"

namespace marevo {
namespace {

constexpr int kHistorySize = 12;

// The display turns each CR LF into one line break, so a byte position of
// the telex is that many places further on than the same place on screen.
int ScreenPosition(std::string_view text, std::size_t position) {
    int pairs = 0;
    for (std::size_t i = 1; i < position && i < text.size(); ++i) {
        if (text[i] == '\n' && text[i - 1] == '\r')
            ++pairs;
    }
    return static_cast<int>(position) - pairs;
}

// The byte position of the telex that stands at a place on screen: the
// reverse of ScreenPosition.
std::size_t BytePosition(std::string_view text, int screen) {
    std::size_t i = 0;
    for (int place = 0; place < screen && i < text.size(); ++place)
        i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    return i;
}

}  // namespace

std::string FolderView::SelectedTelexPart() const {
    const std::int32_t record = SelectedRecord();
    if (record < 0)
        return {};
    const std::string_view text = archive_.loadedFolder().TelexText(record);
    const QTextCursor cursor = w_.display->textCursor();
    const std::size_t from = BytePosition(text, cursor.selectionStart());
    const std::size_t to = BytePosition(text, cursor.selectionEnd());
    return std::string(text.substr(from, to - from));
}

bool FolderView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        (watched == w_.searchBox || watched == w_.searchBox->lineEdit())) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            guard_.Run("Search", [this] { QuickSearch(); });
            return true;
        }
    }
    // The box opens with the word "Search" in it; a click into it marks that
    // word, so that typing replaces it instead of running on from it.
    if (event->type() == QEvent::FocusIn &&
        (watched == w_.searchBox || watched == w_.searchBox->lineEdit()) &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason &&
        w_.searchBox->currentText() == QLatin1String("Search")) {
        QTimer::singleShot(0, w_.searchBox->lineEdit(), &QLineEdit::selectAll);
    }
    return QObject::eventFilter(watched, event);
}

void FolderView::QuickSearch() {
    const QString typed = w_.searchBox->currentText();
    if (typed.isEmpty()) {
        SetDisplay("Nothing to search for");
        return;
    }
    const std::string query = LowerCase(Utf8ToCp1252(typed.toStdString()));
    // A query with a line break (taken from the display) can't be kept as
    // one line of Telex.Ini, so it stays out of the history.
    if (query.find_first_of("\r\n") == std::string::npos)
        AddToHistory(QString::fromStdString(Cp1252ToUtf8(query)));

    SetDisplay("Searching...");
    w_.display->repaint();
    std::vector<std::int32_t> hits = FindInFolder(archive_.loadedFolder(), query);
    w_.telexModel->Clear();

    if (hits.empty()) {
        settings_.SetLastQuery("Search query did not give any result");
        hitHighlight_ = false;
        SetDisplay("Search text not found !");
    } else {
        HideList();
        w_.telexModel->Set(std::move(hits));
        hitHighlight_ = true;
        SelectRow(0);
        settings_.SetLastQuery("Search result for: " + query);
        ShowList();
        ShowSelectedTelex();
    }

    // The month list names the search view. Choosing " Search Result" there
    // would run this search once more with the same result; it is selected
    // without that, and the note that its handler would show is shown here.
    if (w_.monthList->count() > 1 && w_.monthList->currentIndex() != 1) {
        {
            const QSignalBlocker block(w_.monthList);
            w_.monthList->setCurrentIndex(1);
        }
        DropEmptyMonths();  // as choosing the entry would
    }
    view_.ShowStatus(settings_.lastQuery());
    CountUse(settings_.ini(), "Search", view_);
}

// A new query goes in front; with the list full, the oldest entry makes room.
// A query already listed keeps its place. The typed text stays as typed.
void FolderView::AddToHistory(const QString& query) {
    QComboBox* box = w_.searchBox;
    if (box->findText(query, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        const QString typed = box->currentText();
        {
            const QSignalBlocker block(box);
            while (box->count() >= kHistorySize) box->removeItem(box->count() - 1);
            box->insertItem(0, query);
            box->setEditText(typed);
        }
    }
    std::vector<std::string> history;
    for (int i = 0; i < box->count(); ++i) {
        history.push_back(Utf8ToCp1252(box->itemText(i).toStdString()));
    }
    settings_.SetSearchHistory(std::move(history));
}

// Marks the first place of the shown telex that holds the search box's text,
// without regard to letter case.
void FolderView::HighlightQuery(std::string_view text) {
    const std::string query = LowerCase(Utf8ToCp1252(w_.searchBox->currentText().toStdString()));
    if (query.empty())
        return;
    const std::size_t found = LowerCase(text).find(query);
    if (found == std::string::npos)
        return;
    QTextCursor cursor(w_.display->document());
    cursor.setPosition(ScreenPosition(text, found));
    cursor.setPosition(ScreenPosition(text, found + query.size()), QTextCursor::KeepAnchor);
    w_.display->setTextCursor(cursor);
}

}  // namespace marevo
