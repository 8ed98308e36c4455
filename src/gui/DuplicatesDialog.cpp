// SPDX-License-Identifier: GPL-3.0-or-later
// The duplicate checker's window and its buttons.
#include "gui/DuplicatesDialog.h"

#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QVBoxLayout>
#include <utility>

#include "core/Dates.h"
#include "core/Text.h"
#include "duplicates/LineMarks.h"
#include "gui/Prompts.h"

namespace marevo {
namespace {

enum Button { kDelete = 0, kClose = 1, kChangeTime = 2, kSkip = 3 };

struct ButtonText {
    Button index;
    const char* caption;
    const char* tooltip;
};

// In their order from the left. "Change Time" takes its T: C is Close's,
// and one letter can press only one button.
constexpr ButtonText kButtons[] = {
    {kDelete, "&Delete", "Delete duplicate"},
    {kChangeTime, "Change &Time", "1 second incriment"},
    {kSkip, "&Skip", nullptr},
    {kClose, "&Close", nullptr},
};

QString FromCp1252(std::string_view text) {
    return QString::fromStdString(Cp1252ToUtf8(text));
}

// The system's long date and its long time without the time zone, which a
// telex's time doesn't carry.
QString LongDateTime(double time) {
    const DateParts parts = SplitDate(time);
    const QLocale locale = QLocale::system();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    return locale.toString(QDate(parts.year, parts.month, parts.day), QLocale::LongFormat) +
           QLatin1Char(' ') +
           locale.toString(QTime(parts.hour, parts.minute, parts.second), timeFormat.trimmed());
}

// The pane shows the lines of its telex, so that block k is line k, and
// tints those the other telex lacks.
void ShowLines(QPlainTextEdit* pane, const std::vector<MarkedLine>& lines) {
    QStringList texts;
    for (const MarkedLine& line : lines) texts << FromCp1252(line.text);
    pane->setPlainText(texts.join(QLatin1Char('\n')));
    QList<QTextEdit::ExtraSelection> marks;
    QTextBlock block = pane->document()->firstBlock();
    for (const MarkedLine& line : lines) {
        if (line.marked && block.isValid()) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(block);
            mark.format.setBackground(DuplicatesDialog::MarkColour());
            mark.format.setProperty(QTextFormat::FullWidthSelection, true);
            marks << mark;
        }
        block = block.next();
    }
    pane->setExtraSelections(marks);
}

}  // namespace

DuplicatesDialog::DuplicatesDialog(Archive& archive, const QString& folderCaption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      check_(archive) {
    setObjectName(QStringLiteral("tlxDouble"));
    setWindowTitle(QStringLiteral("Checking - ") + folderCaption);
    if (parent != nullptr)
        setWindowIcon(parent->windowIcon());

    // About 410 by 170 pixels a pane, as much as the window leaves them.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Label1"));
    // A long date in a large font takes a second line rather than the edge.
    status_->setWordWrap(true);
    layout->addWidget(status_);
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        auto* pane = new QPlainTextEdit(this);
        pane->setObjectName(QStringLiteral("txtCont%1").arg(i));
        pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab leaves the pane for the buttons, never types into the telex.
        pane->setTabChangesFocus(true);
        pane->setAccessibleName(i == 0 ? QStringLiteral("First telex")
                                       : QStringLiteral("Second telex"));
        layout->addWidget(pane);
        panes_[i] = pane;
    }
    auto* row = new QHBoxLayout;
    for (const ButtonText& text : kButtons) {
        auto* button = new QPushButton(QString::fromLatin1(text.caption), this);
        button->setObjectName(QStringLiteral("cmdBt%1").arg(text.index));
        if (text.tooltip != nullptr)
            button->setToolTip(QString::fromLatin1(text.tooltip));
        // Enter never deletes a telex by itself: no button is the default.
        button->setAutoDefault(false);
        row->addWidget(button);
        buttons_[text.index] = button;
    }
    layout->addLayout(row);
    // 430 by 405 pixels, or what a large system font needs beyond that.
    setFixedSize(layout->sizeHint().expandedTo(QSize(430, 405)));

    connect(buttons_[kDelete], &QPushButton::clicked, this, [this] {
        Act([this] {
            check_.DeleteUpper();
            CheckNext();
        });
    });
    connect(buttons_[kChangeTime], &QPushButton::clicked, this, [this] {
        Act([this] {
            check_.ChangeTime();
            CheckNext();
        });
    });
    connect(buttons_[kSkip], &QPushButton::clicked, this, [this] { Act([this] { CheckNext(); }); });
    connect(buttons_[kClose], &QPushButton::clicked, this,
            [this] { Act([this] { CloseCheck(); }); });
}

QColor DuplicatesDialog::MarkColour() {
    return {255, 226, 184};
}

void DuplicatesDialog::StartCheck() {
    check_.Restart();
    if (!CheckNext())
        return;
    exec();
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
}

bool DuplicatesDialog::CheckNext() {
    if (!check_.Next()) {
        Prompts::Message(parentWidget(), QStringLiteral("All telexes checked!\nNo duplicates."),
                         QMessageBox::Information);
        CloseCheck();
        return false;
    }
    ShowPair();
    return true;
}

void DuplicatesDialog::ShowPair() {
    const LineMarks marks = MarkDifferences(check_.UpperText(), check_.LowerText());
    ShowLines(panes_[0], marks.a);
    ShowLines(panes_[1], marks.b);
    // "identical" stands before the position, which ends the line.
    status_->setText(LongDateTime(check_.Time()) +
                     (check_.Identical() ? QStringLiteral(", identical") : QString()) +
                     QStringLiteral("     %1 / %2").arg(check_.PairPos()).arg(check_.Count()));
}

void DuplicatesDialog::CloseCheck() {
    if (check_.DataChanged()) {
        check_.Save();
        status_->clear();
    }
    done(QDialog::Accepted);
}

void DuplicatesDialog::Act(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        failure_ = std::current_exception();
        done(QDialog::Rejected);
    }
}

void DuplicatesDialog::keyPressEvent(QKeyEvent* event) {
    // Escape skips the pair; the close box is the way out without writing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        buttons_[kSkip]->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace marevo
