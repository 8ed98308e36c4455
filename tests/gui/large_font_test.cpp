// SPDX-License-Identifier: GPL-3.0-or-later
// The windows with a large system font (17 pt): no caption, field or button
// is cut off, and none sticks out of its window. Controls whose font the
// windows set themselves keep it; the others take the system's.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <vector>

#include "core/Dates.h"
#include "gui/DuplicatesDialog.h"
#include "gui/SetupDialog.h"
#include "gui/RulesDialog.h"
#include "gui/SearchDialog.h"
#include "gui/AboutDialog.h"
#include "gui/MainWindow.h"
#include "widget_tests.h"
#include "window_support.h"

using namespace marevo;
using namespace marevo::gui_test;

namespace {

QString Shown(QString text) {
    // A mnemonic's '&' is not drawn.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The room the text needs in widget's font: the widest line, and the lines.
QSize TextSize(const QWidget* widget, const QString& text) {
    const QFontMetrics metrics(widget->font());
    int width = 0;
    const QStringList lines = Shown(text).split(QLatin1Char('\n'));
    for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    return {width, metrics.height() * static_cast<int>(lines.size())};
}

// Whether the letters of a label of one line stand inside it: a line box
// may be taller than a small label as long as what is drawn is not.
bool InkFits(const QLabel* label) {
    const QFontMetrics metrics(label->font());
    const QRect room = label->contentsRect();
    const QStringList lines = Shown(label->text()).split(QLatin1Char('\n'));
    const int block = metrics.height() * static_cast<int>(lines.size());
    if (lines.size() > 1)
        return block <= room.height();
    int top = room.top();  // of the line box
    if (label->alignment() & Qt::AlignVCenter)
        top += (room.height() - block) / 2;
    else if (label->alignment() & Qt::AlignBottom)
        top += room.height() - block;
    const QRect ink = metrics.tightBoundingRect(lines.front());
    const int baseline = top + metrics.ascent();
    return baseline + ink.top() >= 0 && baseline + ink.bottom() < label->height();
}

// What of window's controls is cut off or outside its parent.
QStringList CutOff(QWidget* window) {
    QStringList faults;
    const auto fault = [&faults](const QWidget* widget, const char* what) {
        const QString name = widget->objectName().isEmpty()
                                 ? QString::fromLatin1(widget->metaObject()->className())
                                 : widget->objectName();
        faults << widget->window()->objectName() + QLatin1Char('/') + name + QStringLiteral(" \"") +
                      widget->property("text").toString() + QStringLiteral("\": ") +
                      QString::fromLatin1(what);
    };
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || widget->isWindow())
            continue;
        QWidget* parent = widget->parentWidget();
        if (!parent->rect().contains(widget->geometry()))
            fault(widget, "outside its parent");
        QSize needed;
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
            const QRect room = label->contentsRect();
            if (label->wordWrap()) {
                if (label->heightForWidth(room.width()) > room.height())
                    fault(widget, "text cut off");
            } else if (TextSize(label, label->text()).width() > room.width() || !InkFits(label)) {
                fault(widget, "text cut off");
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget);
                   button && !button->text().isEmpty()) {
            // Buttons and check boxes: their own idea of the room they need.
            if (button->sizeHint().width() > button->width() ||
                TextSize(button, button->text()).height() > button->height())
                fault(widget, "caption cut off");
        } else if (qobject_cast<QLineEdit*>(widget) != nullptr ||
                   qobject_cast<QComboBox*>(widget) != nullptr) {
            if (widget->fontMetrics().height() > widget->height())
                fault(widget, "text cut off");
        } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
            if (TextSize(frame, frame->title()).width() > frame->width())
                fault(widget, "title cut off");
        }
    }
    return faults;
}

}  // namespace

class LargeFontTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void nothingIsCutOff();
};

void LargeFontTest::initTestCase() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(17);
    QApplication::setFont(font);
}

void LargeFontTest::nothingIsCutOff() {
    WindowRun run;
    run.WriteDefault({{"gale warning north sea", MakeDate(2024, 3, 2, 10, 0)},
                      {"gale warning north sea, corrected", MakeDate(2024, 3, 2, 10, 0)}});
    run.Start();
    run.ShowDefaultTelex(0);
    MainWindow* main = run.window.get();

    std::vector<std::unique_ptr<QWidget>> windows;
    windows.push_back(
        std::make_unique<RulesDialog>(run.archive, main->FolderList(), main->TelexDisplay(), main));
    windows.push_back(std::make_unique<SetupDialog>(run.settings, main));
    windows.push_back(std::make_unique<SearchDialog>(
        run.archive, run.settings, main->view(), [] {}, main));
    windows.push_back(
        std::make_unique<DuplicatesDialog>(run.archive, QStringLiteral(" 'Default"), main));
    windows.push_back(std::make_unique<AboutDialog>(run.settings, 0.0, main));

    QStringList faults = CutOff(main);
    for (const auto& window : windows) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        faults += CutOff(window.get());
        window->close();
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

MAREVO_WIDGET_TEST(LargeFontTest)
#include "large_font_test.moc"
