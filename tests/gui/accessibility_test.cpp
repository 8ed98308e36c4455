// SPDX-License-Identifier: GPL-3.0-or-later
// The windows as a keyboard user and a screen reader meet them: the Tab
// chain of the main window, its commands run by Enter and Space with the
// focus marked, and the accessible tree of every window (a role and a name
// for each control, no two alike side by side, no unnamed picture or frame,
// no letter of two buttons), each dialog opened and closed from the
// keyboard alone; the calendar's month a table of named days with the
// chosen one focused, the rules window's preview read with its boxes.
#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <utility>
#include <vector>

#include "core/Dates.h"
#include "gui/MainWindow.h"
#include "gui/Prompts.h"
#include "widget_tests.h"
#include "window_support.h"

using namespace marevo;
using namespace marevo::gui_test;

namespace {

using Run = WindowRun;

const std::vector<Telex> kTelexes = {
    {"gale warning north sea", MakeDate(2024, 3, 2, 10, 0)},
    {"crew change at manila", MakeDate(2024, 3, 5, 12, 30)},
};

// The widget that has the focus, as the user sees it: the line edit of an
// editable combo box is that box.
QWidget* Focused() {
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && qobject_cast<QComboBox*>(focus->parentWidget()) != nullptr)
        return focus->parentWidget();
    return focus;
}

QString FocusedName() {
    QWidget* focus = Focused();
    return focus == nullptr ? QStringLiteral("(none)") : focus->objectName();
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus != nullptr);
    QTest::keyClick(focus, key, modifiers);
}

// Makes window the active one, as the desktop does with a new window; keys
// go to the active window.
void Activate(QWidget* window) {
    window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), window);
}

// A control is what the user works: a widget that takes the focus or that
// an assistive technology can press. Entries of lists are the lists' own.
bool Interactive(QAccessibleInterface* node) {
    if (node->object() == nullptr || !node->object()->isWidgetType())
        return false;
    if (node->state().focusable)
        return true;
    QAccessibleActionInterface* actions = node->actionInterface();
    if (actions == nullptr)
        return false;
    QStringList names = actions->actionNames();
    names.removeAll(QAccessibleActionInterface::setFocusAction());
    return !names.isEmpty();
}

struct Control {
    QString name;
    QAccessible::Role role;
};

// Walks the accessible tree under node: every control has a role and a
// name, and no two controls side by side share a name. Collects the
// controls seen.
void Walk(QAccessibleInterface* node, const QString& path, QStringList& faults,
          std::vector<Control>& controls) {
    QStringList siblings;
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (child == nullptr || !child->isValid() || child->state().invisible)
            continue;
        const QString name = child->text(QAccessible::Name);
        const QString where =
            path + QLatin1Char('/') +
            (child->object() != nullptr ? child->object()->objectName() : QString::number(i));
        // A picture or a frame that tells nothing is left out of the tree.
        if ((child->role() == QAccessible::Graphic || child->role() == QAccessible::Border) &&
            name.trimmed().isEmpty())
            faults << where + QStringLiteral(": a picture or frame without a name");
        if (Interactive(child)) {
            const QAccessible::Role role = child->role();
            if (role == QAccessible::NoRole || role == QAccessible::Client)
                faults << where + QStringLiteral(": no role");
            if (name.trimmed().isEmpty())
                faults << where + QStringLiteral(": no name");
            else if (siblings.contains(name))
                faults << where + QStringLiteral(": name \"") + name +
                              QStringLiteral("\" twice among its siblings");
            siblings << name;
            controls.push_back({name, role});
        }
        Walk(child, where, faults, controls);
    }
}

QStringList TreeFaults(QWidget* window, const std::vector<Control>& expected) {
    QStringList faults;
    std::vector<Control> controls;
    Walk(QAccessible::queryAccessibleInterface(window), window->objectName(), faults, controls);
    for (const Control& want : expected) {
        const bool found = std::any_of(controls.begin(), controls.end(), [&](const Control& c) {
            return c.name == want.name && c.role == want.role;
        });
        if (!found) {
            faults << window->objectName() + QStringLiteral(": no control \"") + want.name +
                          QStringLiteral("\" of role ") + QString::number(want.role);
        }
    }
    return faults;
}

// The Alt key of each letter shown in window: a letter that two buttons (or
// a button and a field's caption) show presses neither, it only moves the
// focus between them.
QStringList SharedLetters(QWidget* window) {
    QMap<QString, QStringList> owners;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window))
            continue;
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
            text = label->text();
        else if (auto* frame = qobject_cast<QGroupBox*>(widget))
            text = frame->title();
        const QKeySequence letter = QKeySequence::mnemonic(text);
        if (!letter.isEmpty())
            owners[letter.toString()] << text;
    }
    QStringList faults;
    for (auto owner = owners.cbegin(); owner != owners.cend(); ++owner) {
        if (owner.value().size() > 1) {
            faults << window->objectName() + QStringLiteral(": ") + owner.key() +
                          QStringLiteral(" is the key of ") +
                          owner.value().join(QStringLiteral(", "));
        }
    }
    return faults;
}

// The entry a combo box holds, as a screen reader finds it: the one
// selected in its list; empty when none is.
QString SelectedEntry(QAccessibleInterface* box) {
    QAccessibleInterface* list = box->childCount() > 0 ? box->child(0) : nullptr;
    if (list == nullptr || list->tableInterface() == nullptr)
        return QStringLiteral("(no list)");
    const QList<QAccessibleInterface*> selected = list->tableInterface()->selectedCells();
    if (selected.size() > 1)
        return QStringLiteral("(%1 selected)").arg(selected.size());
    return selected.isEmpty() ? QString() : selected.front()->text(QAccessible::Name);
}

// Adds a fault when what was found is not what was wanted.
void Expect(QStringList& faults, const QString& what, const QString& found, const QString& wanted) {
    if (found != wanted)
        faults << what + QStringLiteral(": \"") + found + QStringLiteral("\", not \"") + wanted +
                      QLatin1Char('"');
}

// The names of the nodes, in order.
QStringList Names(const QList<QAccessibleInterface*>& nodes) {
    QStringList names;
    for (QAccessibleInterface* node : nodes) names << node->text(QAccessible::Name);
    return names;
}

QAccessibleInterface* Accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// The children of node with role, depth first.
QList<QAccessibleInterface*> Find(QAccessibleInterface* node, QAccessible::Role role) {
    QList<QAccessibleInterface*> found;
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (child == nullptr)
            continue;
        if (child->role() == role)
            found << child;
        found << Find(child, role);
    }
    return found;
}

// The controls Tab walks through in steps, from the one with the focus.
QString Walked(int steps) {
    QStringList walked{FocusedName()};
    for (int step = 0; step < steps; ++step) {
        Press(Qt::Key_Tab);
        walked << FocusedName();
    }
    return walked.join(QLatin1Char(' '));
}

// The main window's Tab chain: the lists, the display, the search box, then
// the commands A to O.
QStringList ExpectedChain() {
    QStringList chain = {QStringLiteral("cmbFilter1"), QStringLiteral("cmbFilter0"),
                         QStringLiteral("lstFiles"), QStringLiteral("txtTelex"),
                         QStringLiteral("cmbSearch")};
    for (int i = 0; i < kCommandCount; ++i) chain << QStringLiteral("lblMenu%1").arg(i);
    return chain;
}

// Tabs from the current control until the named one has the focus.
void TabTo(const QString& name) {
    for (int step = 0; step < 25 && FocusedName() != name; ++step) Press(Qt::Key_Tab);
    QCOMPARE(FocusedName(), name);
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
  private slots:
    void tabWalksTheListsTheDisplayAndTheCommands();
    void focusedCommandRunsWithSpaceOrEnterAndShowsTheFocus();
    void mainWindowControlsAreNamed();
    void everyDialogIsNamedAndClosesFromTheKeyboard();
};

void AccessibilityTest::tabWalksTheListsTheDisplayAndTheCommands() {
    Run run;
    run.WriteDefault(kTelexes);
    run.Start();
    const QStringList chain = ExpectedChain();
    // The window starts with the telex list in hand.
    const QString start = FocusedName();
    QVERIFY(chain.contains(start));
    QStringList walked;
    for (int step = 0; step < chain.size(); ++step) {
        Press(Qt::Key_Tab);
        walked << FocusedName();
    }
    QStringList expected;
    const auto first = chain.indexOf(start);
    for (int step = 1; step <= chain.size(); ++step)
        expected << chain.at((first + step) % chain.size());
    QCOMPARE(walked, expected);
    // Back the same way.
    Press(Qt::Key_Backtab);
    QCOMPARE(FocusedName(), chain.at((first + chain.size() - 1) % chain.size()));
    // The pop-up of "Move telex" takes its turn only while it is shown.
    QVERIFY(!walked.contains(QStringLiteral("lstFolder")));
}

void AccessibilityTest::focusedCommandRunsWithSpaceOrEnterAndShowsTheFocus() {
    Run run;
    run.WriteDefault(kTelexes);
    run.Start();
    run.ShowDefaultTelex(0);

    QLabel* copy = run.Menu(1);
    const QImage plain = copy->grab().toImage();
    TabTo(QStringLiteral("lblMenu1"));  // "Copy telex"
    QVERIFY(copy->grab().toImage() != plain);
    Prompts::Shown().clear();
    Press(Qt::Key_Space);
    QCOMPARE(Prompts::Shown().size(), 1);
    QVERIFY(Prompts::Shown().front().startsWith(QStringLiteral("Current telex copied")));
    QCOMPARE(run.Counter("Copy"), std::string("1"));

    // The focus moves on: the mark goes with it.
    Press(Qt::Key_Tab);
    QCOMPARE(FocusedName(), QStringLiteral("lblMenu2"));  // "Delete telex"
    QCOMPARE(copy->grab().toImage(), plain);

    // Enter asks before deleting; No keeps the telex.
    Prompts::Shown().clear();
    Prompts::QueueAnswer(false);
    Press(Qt::Key_Return);
    QCOMPARE(Prompts::Shown(),
             QStringList{QStringLiteral(
                 "Please confirm that you will delete currently displayed telex !")});
    QCOMPARE(run.Find<QListView>("lstFiles")->model()->rowCount(), 2);
    // Other keys are not the command's.
    Prompts::Shown().clear();
    Press(Qt::Key_X);
    QVERIFY(Prompts::Shown().isEmpty());

    // An assistive technology's press runs it too, once back in the event loop.
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(copy);
    QVERIFY(button->actionInterface() != nullptr);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(Prompts::Shown().size(), 1);
    QCOMPARE(run.Counter("Copy"), std::string("2"));
}

void AccessibilityTest::mainWindowControlsAreNamed() {
    Run run;
    run.WriteDefault(kTelexes);
    run.Start();
    // The lists hold their entry where a screen reader looks for it, as the
    // start chose it.
    const auto entriesHeld = [&] {
        for (const char* name : {"cmbFilter1", "cmbFilter0"}) {
            auto* box = run.Find<QComboBox>(name);
            QCOMPARE(SelectedEntry(Accessible(box)), box->currentText());
        }
    };
    entriesHeld();
    run.ShowDefaultTelex(0);
    entriesHeld();

    std::vector<Control> expected = {
        {QStringLiteral("Folders"), QAccessible::ComboBox},
        {QStringLiteral("Months"), QAccessible::ComboBox},
        {QStringLiteral("Telexes"), QAccessible::List},
        {QStringLiteral("Telex"), QAccessible::EditableText},
        {QStringLiteral("Search text"), QAccessible::ComboBox},
    };
    for (const CommandName& command : kCommands)
        expected.push_back({QString::fromLatin1(command.caption), QAccessible::Button});
    const QStringList faults = TreeFaults(run.window.get(), expected);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(run.window.get());
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Marevo"));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

    // A command says what it does where its caption doesn't, and its key.
    QAccessibleInterface* readFloppy = QAccessible::queryAccessibleInterface(run.Menu(0));
    QVERIFY(!readFloppy->text(QAccessible::Description).isEmpty());
    QVERIFY(readFloppy->text(QAccessible::Accelerator).contains(QLatin1Char('A')));
    // A counter is read with its caption, and follows its value.
    QAccessibleInterface* inFolder =
        QAccessible::queryAccessibleInterface(run.Find<QLabel>("Label1_3"));
    QCOMPARE(inFolder->text(QAccessible::Name), QStringLiteral("Telexes in folder: 2"));
    QCOMPARE(QAccessible::queryAccessibleInterface(run.Find<QLabel>("Label1_4"))
                 ->text(QAccessible::Name),
             QStringLiteral("Telexes in file: 2"));
    // Each counter is described by what it counts, never by another's words.
    const std::pair<const char*, const char*> counts[] = {
        {"Label1_0", "listed now"},         {"Label1_4", "shown folder"},
        {"Label1_3", "whole archive"},      {"Label1_8", "shown telex"},
        {"Label1_1", "folder's data file"}, {"Label1_9", "data files of the whole archive"},
    };
    QStringList descriptions;
    for (const auto& [label, words] : counts) {
        const QString description =
            Accessible(run.Find<QLabel>(label))->text(QAccessible::Description);
        QVERIFY2(description.contains(QLatin1String(words)),
                 qPrintable(QString::fromLatin1(label) + QStringLiteral(": ") + description));
        QVERIFY2(!descriptions.contains(description), qPrintable(description));
        descriptions << description;
    }
}

void AccessibilityTest::everyDialogIsNamedAndClosesFromTheKeyboard() {
    using Check = std::function<void(QWidget*)>;
    // Opens the window by the main window's Alt key and checks it there.
    const auto byKey = [](Qt::Key key) {
        return [key](Run& run, const Check& check) {
            OnNextModal(check);
            QTest::keyClick(run.Find<QListView>("lstFiles"), key, Qt::AltModifier);
        };
    };
    const auto pressKey = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        return [key, modifiers](QWidget*) { Press(key, modifiers); };
    };
    using More = std::function<void(QWidget*, QStringList&)>;
    struct DialogCase {
        const char* window;
        std::function<void(Run&, const Check&)> open;
        std::function<void(QWidget*)> close;
        std::vector<Control> controls;
        More more = {};  // what else the window must show a screen reader
    };
    // The rules window: Tab in reading order; the preview read, and heard
    // with the box that changes it; the chosen folder where a screen reader
    // finds it.
    const More rules = [](QWidget* window, QStringList& faults) {
        Expect(faults, QStringLiteral("Tab order"), Walked(9),
               QStringLiteral("cmbQr txtQr0 txtQr1 txtQr2 txtQr3 cmdQr3 cmdQr4 cmdQr2 cmdQr0 "
                              "cmbQr"));  // "&Update" waits for an edit
        auto* folders = window->findChild<QComboBox*>(QStringLiteral("cmbQr"));
        Expect(faults, QStringLiteral("folder box"), SelectedEntry(Accessible(folders)),
               QStringLiteral("Weather"));
        QAccessibleInterface* preview = Accessible(window->findChild<QLabel*>("lblPreview"));
        const auto heard = [&](const QString& sentence) {
            Expect(faults, QStringLiteral("preview"), preview->text(QAccessible::Name), sentence);
            for (const char* box : {"cmbQr", "txtQr0", "txtQr1", "txtQr2", "txtQr3"}) {
                Expect(faults, QString::fromLatin1(box),
                       Accessible(window->findChild<QWidget*>(QString::fromLatin1(box)))
                           ->text(QAccessible::Description),
                       sentence);
            }
        };
        heard(QStringLiteral("These rules would take 2 of the 2 telexes of the Default folder."));
        TabTo(QStringLiteral("txtQr3"));  // "Do NOT Contain"
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("corrected"));
        heard(QStringLiteral("These rules would take 1 of the 2 telexes of the Default folder."));
        Press(Qt::Key_U, Qt::AltModifier);  // "&Update", so that Escape closes
        QTest::qWait(200);
    };
    // The calendar: the month a table of its days, the chosen one focused
    // and read by its full date, the month buttons by where they go.
    const More calendar = [](QWidget* window, QStringList& faults) {
        auto* days = window->findChild<QTableWidget*>();
        QAccessibleInterface* table = Accessible(days);
        if (days == nullptr || table->role() != QAccessible::Table ||
            table->tableInterface() == nullptr) {
            faults << QStringLiteral("tlxCalendar: the days are no table");
            return;
        }
        Expect(faults, QStringLiteral("table"),
               QStringLiteral("%1 by %2")
                   .arg(table->tableInterface()->rowCount())
                   .arg(table->tableInterface()->columnCount()),
               QStringLiteral("6 by 7"));
        // The From box held today's date.
        QDate chosen = QDate::currentDate();
        const auto focused = [&](const QString& after) {
            Expect(faults, after + QStringLiteral(": the focus"), FocusedName(),
                   days->objectName());
            QAccessibleInterface* cell = table->focusChild();
            if (cell == nullptr || cell->role() != QAccessible::Cell || !cell->state().focused ||
                !cell->state().selected) {
                faults << after + QStringLiteral(": no cell focused and selected");
                return;
            }
            Expect(faults, after + QStringLiteral(": the focused day"),
                   cell->text(QAccessible::Name), QLocale().toString(chosen, QLocale::LongFormat));
            Expect(
                faults, after + QStringLiteral(": the next month button"),
                Accessible(window->findChild<QPushButton*>("CmdMenu4"))->text(QAccessible::Name),
                QStringLiteral("Next month, ") + QLocale().monthName(chosen.addMonths(1).month()));
        };
        focused(QStringLiteral("opened"));
        Press(Qt::Key_Right);
        chosen = chosen.addDays(1);
        focused(QStringLiteral("Right"));
        Press(Qt::Key_PageDown);
        chosen = chosen.addMonths(1);  // the last day where the month is shorter
        focused(QStringLiteral("Page Down"));
        // From a button, the keys move the day and the focus with it.
        window->findChild<QPushButton*>("CmdMenu2")->setFocus();
        Press(Qt::Key_Down);
        chosen = chosen.addDays(7);
        focused(QStringLiteral("Down on \"Today\""));
    };
    // The extended search: each column of help a list of its lines.
    const More search = [](QWidget* window, QStringList& faults) {
        QStringList lists;
        for (QAccessibleInterface* list : Find(Accessible(window), QAccessible::List)) {
            QList<QAccessibleInterface*> lines;
            for (int i = 0; i < list->childCount(); ++i) lines << list->child(i);
            if (list->object() != nullptr && list->object()->objectName().startsWith("Label1_"))
                lists << list->text(QAccessible::Name) + QStringLiteral(": ") +
                             Names(lines).join(QStringLiteral(" | "));
        }
        Expect(faults, QStringLiteral("help"), lists.join(QLatin1Char('\n')),
               QStringLiteral("Forms of the search text: xxx AND yyy | xxx OR yyy | xxx NOT yyy | "
                              "xxx | ----\n"
                              "What each form finds: [contains both words] | [contains any of "
                              "words] | [contains first but not the second] | [search single word "
                              "across files] | Leave emty to serch for date range"));
    };
    // About: every value tied to its caption.
    const More about = [](QWidget* window, QStringList& faults) {
        const std::pair<const char*, const char*> values[] = {
            {"Label1_3", "E-Mail:"},
            {"Label1_15", "Web:"},
            {"Label1_7", "Program Installed:"},
            {"Label1_8", "Program Started:"},
            {"Label1_9", "Total Time Used"},
            {"Label1_11", "Files Decoded:"},
        };
        for (const auto& [value, caption] : values) {
            QStringList captions;
            for (const auto& relation :
                 Accessible(window->findChild<QLabel*>(QString::fromLatin1(value)))
                     ->relations(QAccessible::Label))
                captions << relation.first->text(QAccessible::Name);
            Expect(faults, QString::fromLatin1(value), captions.join(QLatin1Char(',')),
                   QString::fromLatin1(caption));
        }
    };
    const std::vector<DialogCase> cases = {
        {"tlxRules",
         byKey(Qt::Key_F),
         pressKey(Qt::Key_Escape),
         {{"Filter Name", QAccessible::ComboBox},
          {"Contain", QAccessible::EditableText},
          {"AND Contain", QAccessible::EditableText},
          {"OR Contain", QAccessible::EditableText},
          {"Do NOT Contain", QAccessible::EditableText},
          {"Rename Filter and Files", QAccessible::Button},
          {"Show Rules", QAccessible::Button},
          {"Close", QAccessible::Button}},
         rules},
        {"tlxSetUP",
         byKey(Qt::Key_J),
         pressKey(Qt::Key_Escape),
         {{"Update path", QAccessible::EditableText},
          {"Change Path", QAccessible::Button},
          {"Ignore file extension", QAccessible::List},
          {"Add extension", QAccessible::Button},
          {"Remove content text", QAccessible::Button},
          {"Ok", QAccessible::Button}},
         // Tab in reading order, each list followed by its two buttons.
         [](QWidget*, QStringList& faults) {
             Expect(faults, QStringLiteral("Tab order"), Walked(14),
                    QStringLiteral("txtPath chkAutoImport cmdS0 lstExt cmdS1 cmdS2 lstName cmdS6 "
                                   "cmdS5 lstConta cmdS7 cmdS8 cmdS3 cmdS4 txtPath"));
         }},
        {"tlxSearch",
         byKey(Qt::Key_M),
         pressKey(Qt::Key_C, Qt::AltModifier),  // Cancel; Escape is no button's here
         {{"Search In", QAccessible::List},
          {"Full Text", QAccessible::EditableText},
          {"Select All", QAccessible::CheckBox},
          {"From", QAccessible::CheckBox},
          {"From date", QAccessible::EditableText},
          {"Calendar for the to date", QAccessible::Button},
          {"Search", QAccessible::Button}},
         search},
        {"tlxCalendar",
         // From the extended search: "&From" switches the dates on, then
         // Space on the first calendar button.
         [](Run& run, const Check& check) {
             OnNextModal([check](QWidget* search) {
                 Activate(search);
                 Press(Qt::Key_F, Qt::AltModifier);
                 auto* calendar = search->findChild<QPushButton*>(QStringLiteral("CmdCal0"));
                 QTRY_VERIFY(calendar->isEnabled());
                 OnNextModal(check);
                 QTest::keyClick(calendar, Qt::Key_Space);
             });
             QTest::keyClick(run.Find<QListView>("lstFiles"), Qt::Key_M, Qt::AltModifier);
         },
         pressKey(Qt::Key_Escape),
         {{"Go To", QAccessible::Button}, {"Ok", QAccessible::Button}},
         calendar},
        {"tlxDouble",
         byKey(Qt::Key_H),
         // "&Close" (Escape skips a pair).
         pressKey(Qt::Key_C, Qt::AltModifier),
         {{"First telex", QAccessible::EditableText},
          {"Second telex", QAccessible::EditableText},
          {"Delete", QAccessible::Button},
          {"Skip", QAccessible::Button}}},
        {"exportDialog",
         // Ctrl+E is a shortcut of the window, which takes keys once active.
         [](Run& run, const Check& check) {
             Activate(run.window.get());
             OnNextModal(check);
             QTest::keyClick(run.Find<QListView>("lstFiles"), Qt::Key_E, Qt::ControlModifier);
         },
         pressKey(Qt::Key_Escape),
         {{"The month", QAccessible::RadioButton},
          {"Month to export", QAccessible::ComboBox},
          {"Only the days from", QAccessible::CheckBox},
          {"From date", QAccessible::EditableText},
          {"To date", QAccessible::EditableText},
          {"Plain text", QAccessible::RadioButton},
          {"Export…", QAccessible::Button},
          {"Cancel", QAccessible::Button}}},
        {"tlxAbout",
         byKey(Qt::Key_N),
         pressKey(Qt::Key_Return),  // the default button, which has the focus
         {{"Ok", QAccessible::Button}},
         about},
    };

    Run run;
    // Two telexes of one time: the duplicate checker has a pair to show.
    run.WriteDefault({{"gale warning north sea", MakeDate(2024, 3, 2, 10, 0)},
                      {"gale warning north sea, corrected", MakeDate(2024, 3, 2, 10, 0)}});
    // Two folders of the user: the rules window opens on the second.
    WriteImportedFolder(run.Home(), "Agents", "Agents", {}, "agency");
    WriteImportedFolder(run.Home(), "Weather", "Weather", {}, "gale");
    run.Start();
    run.ShowDefaultTelex(0);
    for (const DialogCase& dialog : cases) {
        QStringList faults;
        bool opened = false;
        bool closed = false;
        std::vector<Control> controls;
        for (const Control& control : dialog.controls) controls.push_back(control);
        dialog.open(run, [&](QWidget* window) {
            opened = true;
            QCOMPARE(window->objectName(), QString::fromLatin1(dialog.window));
            Activate(window);
            faults = TreeFaults(window, controls) + SharedLetters(window);
            if (dialog.more)
                dialog.more(window, faults);
            dialog.close(window);
            // A button's mnemonic clicks it a moment later, as it shows the press.
            closed = QTest::qWaitFor([window] { return !window->isVisible(); }, 2000);
        });
        QVERIFY2(opened, dialog.window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QVERIFY2(closed, dialog.window);
    }
}

MAREVO_WIDGET_TEST(AccessibilityTest)
#include "accessibility_test.moc"
