// SPDX-License-Identifier: GPL-3.0-or-later
// The windows as a keyboard user and a screen reader meet them: the Tab
// chain of the main window, its commands run by Enter and Space with the
// focus marked, and the accessible tree of every window (a role and a name
// for each control, no two alike side by side), each dialog opened and
// closed from the keyboard alone.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <utility>
#include <vector>

#include "core/Dates.h"
#include "gui/MainWindow.h"
#include "gui/Prompts.h"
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
    run.ShowDefaultTelex(0);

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
    struct DialogCase {
        const char* window;
        std::function<void(Run&, const Check&)> open;
        std::function<void(QWidget*)> close;
        std::vector<Control> controls;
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
          {"Close", QAccessible::Button}}},
        {"tlxSetUP",
         byKey(Qt::Key_J),
         pressKey(Qt::Key_Escape),
         {{"Update path", QAccessible::EditableText},
          {"Change Path", QAccessible::Button},
          {"Ignore file extension", QAccessible::List},
          {"Add extension", QAccessible::Button},
          {"Remove content text", QAccessible::Button},
          {"Ok", QAccessible::Button}}},
        {"tlxSearch",
         byKey(Qt::Key_M),
         pressKey(Qt::Key_C, Qt::AltModifier),  // Cancel; Escape is no button's here
         {{"Search In", QAccessible::List},
          {"Full Text", QAccessible::EditableText},
          {"Select All", QAccessible::CheckBox},
          {"From", QAccessible::CheckBox},
          {"From date", QAccessible::EditableText},
          {"Calendar for the to date", QAccessible::Button},
          {"Search", QAccessible::Button}}},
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
         {{"Previous month, " + QLocale().monthName(QDate::currentDate().addMonths(-1).month()),
           QAccessible::Button},
          {"Next year, " + QString::number(QDate::currentDate().year() + 1), QAccessible::Button},
          {"Go To", QAccessible::Button},
          {"Ok", QAccessible::Button}}},
        {"tlxDouble",
         byKey(Qt::Key_H),
         // Tab to "&Close" (Alt+C is also "&Change Time"'s; Escape skips a pair).
         [](QWidget*) {
             TabTo(QStringLiteral("cmdBt1"));
             Press(Qt::Key_Space);
         },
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
          {"Plain text", QAccessible::RadioButton},
          {"Export…", QAccessible::Button},
          {"Cancel", QAccessible::Button}}},
        {"tlxAbout",
         byKey(Qt::Key_N),
         pressKey(Qt::Key_Return),  // the default button, which has the focus
         {{"Ok", QAccessible::Button}}},
    };

    Run run;
    // Two telexes of one time: the duplicate checker has a pair to show.
    run.WriteDefault({{"gale warning north sea", MakeDate(2024, 3, 2, 10, 0)},
                      {"gale warning north sea, corrected", MakeDate(2024, 3, 2, 10, 0)}});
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
            faults = TreeFaults(window, controls);
            dialog.close(window);
            // A button's mnemonic clicks it a moment later, as it shows the press.
            closed = QTest::qWaitFor([window] { return !window->isVisible(); }, 2000);
        });
        QVERIFY2(opened, dialog.window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QVERIFY2(closed, dialog.window);
    }
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
