// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program: the application, the settings and the archive of this
// run, and the main window that starts the run.
#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <exception>
#include <string>
#include <vector>

#include "core/Failure.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "gui/MainWindow.h"
#include "gui/Prompts.h"
#include "gui/QtView.h"
#include "session/ArchiveSession.h"
#include "session/Startup.h"

namespace {

// A failure that escapes an event handler is shown, and the program goes on
// with its files as the failure left them.
class MarevoApplication : public QApplication {
  public:
    MarevoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            QApplication::restoreOverrideCursor();
            marevo::Prompts::Message(activeWindow(),
                                     marevo::DisplayText(marevo::FailureText("", error)),
                                     QMessageBox::Critical);
        }
        return false;
    }
};

std::string Cp1252(const QString& text) {
    return marevo::Utf8ToCp1252(text.toStdString());
}

// Month and day abbreviations of the system language, for the dates the
// archive writes (month keys, labels, the installation date).
marevo::LocaleNames SystemNames() {
    const QLocale locale = QLocale::system();
    marevo::LocaleNames names;
    for (int month = 1; month <= 12; ++month)
        names.shortMonths[static_cast<std::size_t>(month - 1)] =
            Cp1252(locale.monthName(month, QLocale::ShortFormat));
    // Qt counts Monday as 1 and Sunday as 7; the names start on Sunday.
    for (int day = 0; day < 7; ++day)
        names.shortDays[static_cast<std::size_t>(day)] =
            Cp1252(locale.dayName(day == 0 ? 7 : day, QLocale::ShortFormat));
    return names;
}

// The program's icon in every size drawn for it, for the window, its dialogs
// and the desktop's task bar.
QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/marevo-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    MarevoApplication app(argc, argv);
    QApplication::setWindowIcon(ProgramIcon());
    // The desktop entry this window belongs to (its icon on Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("marevo"));

    marevo::Settings settings;
    settings.SetProgramFolder(marevo::ProgramFolder(argc > 0 ? argv[0] : nullptr));
    settings.SetNames(SystemNames());
    marevo::ArchiveSession session;

    marevo::MainWindow window(session, settings);
    window.StartUp(std::vector<std::string>(argv + 1, argv + argc));
    return app.exec();
}
