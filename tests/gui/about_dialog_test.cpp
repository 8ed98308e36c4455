// SPDX-License-Identifier: GPL-3.0-or-later
// The About window: the statistics it reads from Telex.Ini, the version
// line, the links lit and unlit by the mouse and opened by a click, and the
// main window's command that opens it.
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "gui/AboutDialog.h"
#include "widget_tests.h"
#include "window_support.h"

using namespace marevo;
using namespace marevo::gui_test;

namespace {

// Builds a shown About window over a scratch Telex.Ini. The file is written before the IniFile is
// made from it, and the dialog is created only after the settings hold the file and the start
// time. The dialog is given nowSeconds as the current time.
class Fixture {
  public:
    explicit Fixture(const std::string& ini, double startSeconds = 0, double nowSeconds = 0) {
        WriteFileAtomic(fs::path(dir.path().toStdString()) / "Telex.Ini", ini);
        settings.SetIniFile(IniFile(fs::path(dir.path().toStdString()) / "Telex.Ini"));
        settings.SetStartTime(startSeconds);
        dialog = std::make_unique<AboutDialog>(settings, nowSeconds);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }
    // Text of the dialog's label number n.
    QString Text(int n) const { return dialog->Label1(n)->text(); }

    // Declared first, so the directory exists before the constructor writes into it. Members are
    // destroyed in reverse order, so the dialog goes before settings and before dir.
    QTemporaryDir dir;
    Settings settings;
    std::unique_ptr<AboutDialog> dialog;
};

void Hover(QWidget* widget) {
    QTest::mouseMove(widget, widget->rect().center());
}

}  // namespace

class AboutDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void statisticsAsTheCountersAndTheRunMake();
    void linksLightUnderTheMouseAndOpenOnAClick();
    void aboutOpensTheWindow();
};

// The arithmetic and the missing keys are the core's tests; here the labels
// that show them.
void AboutDialogTest::statisticsAsTheCountersAndTheRunMake() {
    // Worked numbers: Run=4 shows as 5, counting this run. Time=90 minutes plus 36210−36000 = 210
    // seconds, which is 93.5 minutes, shows as 93. Decoded and Installed appear as written.
    Fixture fixture(
        "[SetUp]\r\nInstalled=Fri, 07 Jun 2002\r\n[Counts]\r\nRun=4\r\nDecoded=250\r\nTime=90\r\n",
        36000, 36210);
    QCOMPARE((QStringList{fixture.Text(7), fixture.Text(8), fixture.Text(9), fixture.Text(11)}),
             (QStringList{"Fri, 07 Jun 2002", "5", "93 minutes", "250"}));
    QCOMPARE(fixture.dialog->windowTitle(), QStringLiteral("About Marevo"));
    // Only the form of the version line is fixed, two numbers joined by a dot, so the test does
    // not depend on a particular version.
    QVERIFY(QRegularExpression(QStringLiteral("^Version \\d+\\.\\d+$"))
                .match(fixture.Text(12))
                .hasMatch());
    QCOMPARE(fixture.Text(4), QStringLiteral("Program Installed:"));
    QCOMPARE(fixture.dialog->Label1(3)->toolTip(), QStringLiteral("click to send mail"));
}

void AboutDialogTest::linksLightUnderTheMouseAndOpenOnAClick() {
    Fixture fixture("");
    AboutDialog* dialog = fixture.dialog.get();
    Prompts::Script();
    // Between the two links lies background.
    const QPoint background(
        (dialog->Label1(2)->geometry().left() + 5),
        (dialog->Label1(3)->geometry().bottom() + dialog->Label1(15)->geometry().top()) / 2);
    QCOMPARE(dialog->childAt(background), nullptr);

    Hover(dialog->Label1(3));
    QVERIFY(dialog->LinkLit(3));
    QVERIFY(!dialog->LinkLit(15));
    QTest::mouseMove(dialog, background);
    QVERIFY(!dialog->LinkLit(3));
    QVERIFY(!dialog->Label1(3)->font().underline());
    QCOMPARE(dialog->Label1(3)->palette().color(QPalette::WindowText), QColor(Qt::black));
    Hover(dialog->Label1(15));
    QVERIFY(dialog->LinkLit(15));
    QVERIFY(!dialog->LinkLit(3));
    // A lit link stays lit until the mouse passes over the background.
    Hover(dialog->Label1(3));
    QVERIFY(dialog->LinkLit(15));
    QVERIFY(!dialog->LinkLit(3));

    // The captions 2 and 16 are clicked first to show that only the two links open anything.
    for (const int caption : {2, 16}) QTest::mouseClick(dialog->Label1(caption), Qt::LeftButton);
    QVERIFY(Prompts::Opened().isEmpty());
    QTest::mouseClick(dialog->Label1(3), Qt::LeftButton);
    QTest::mouseClick(dialog->Label1(15), Qt::LeftButton);
    // The mail link opens as "mailto:" followed by its address. The web link opens its own text.
    QCOMPARE(Prompts::Opened(),
             (QStringList{QStringLiteral("mailto:") + fixture.Text(3), fixture.Text(15)}));
    QVERIFY(fixture.Text(3).contains(QLatin1Char('@')));
    QVERIFY(fixture.Text(15).startsWith(QStringLiteral("http")));
    QVERIFY(dialog->isVisible());
}

void AboutDialogTest::aboutOpensTheWindow() {
    WindowRun run;
    run.Start();
    QString title;
    // The callback runs while the About window is modal. It records the title and closes the
    // window with Ok, so the key click below returns.
    OnNextModal([&title](QWidget* shown) {
        title = shown->windowTitle();
        QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
        QVERIFY(!shown->isVisible());
    });
    // Alt+N on the main window is the command that opens About.
    QTest::keyClick(run.window.get(), Qt::Key_N, Qt::AltModifier);
    QCOMPARE(title, QStringLiteral("About Marevo"));
}

MAREVO_WIDGET_TEST(AboutDialogTest)
#include "about_dialog_test.moc"
