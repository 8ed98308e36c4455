// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls at their places, with their fonts, colours and
// tooltips, the parts that run them wired together; the close box, the start
// and the end of a run; and the commands the window runs on its own lists and
// display, with the windows they open (print, rules, re-filter, duplicates,
// settings, extended search, About), and which of them each menu command is.
#include "gui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QUrl>
#include <filesystem>
#include <system_error>

#include "core/Dates.h"
#include "core/Platform.h"
#include "core/Routines.h"
#include "core/Text.h"
#include "gui/AboutDialog.h"
#include "gui/AccessibleControls.h"
#include "gui/CommandTable.h"
#include "gui/DuplicatesDialog.h"
#include "gui/FolderView.h"
#include "gui/IncomingTelexes.h"
#include "gui/Look.h"
#include "gui/MainWindowLook.h"
#include "gui/MenuLabels.h"
#include "gui/MoveTargets.h"
#include "gui/PrintTelex.h"
#include "gui/Prompts.h"
#include "gui/QtView.h"
#include "gui/RulesDialog.h"
#include "gui/SearchDialog.h"
#include "gui/SessionController.h"
#include "gui/SetupDialog.h"
#include "gui/TelexExport.h"
#include "gui/TelexListModel.h"
#include "gui/TextMargin.h"
#include "import/Import.h"
#include "rules/FilterFolder.h"
#include "session/FolderList.h"
#include "session/Startup.h"

namespace marevo {
namespace {

using namespace look;

const QColor kNavy(0, 0, 128);  // month list

struct CounterEntry {
    int caption;  // Label1 index of the caption
    const char* text;
    int left, top, width;
    int value;  // Label1 index of the value
    int valueLeft;
    const char* tooltip;
    // What it counts, for assistive technologies: the tooltips are terse,
    // and most say "Number of tlx in folder" whatever they stand by.
    const char* description;
};

const CounterEntry kCounters[] = {
    {5, "Filtered telexes:", 7350, 45, 1260, 0, 8700, "number:displayed/folder",
     "Telexes listed now, of the month or the search shown"},
    {6, "Telexes in file:", 7470, 300, 1140, 4, 8700, "Number of tlx in folder",
     "Telexes stored in the shown folder"},
    {7, "Telexes in folder:", 7350, 555, 1260, 3, 8700, "Number of tlx in folder",
     "Telexes stored in the whole archive, search results left out"},
    {10, "Telex Size:", 9840, 45, 900, 8, 10845, "number:displayed/folder",
     "Characters of the shown telex"},
    {11, "File size:", 9960, 300, 780, 1, 10845, "Number of tlx in folder",
     "Bytes of the shown folder's data file"},
    {12, "Folder size:", 9840, 555, 900, 9, 10845, "Number of tlx in folder",
     "Bytes of the data files of the whole archive, search results left out"},
};
constexpr int kCounterHeight = 195;
constexpr int kValueWidth = 900;

}  // namespace

MainWindow::MainWindow(ArchiveSession& session, Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      archive_(session.archive()),
      settings_(settings),
      view_(std::make_unique<QtView>(*this)),
      guard_(*view_) {
    setObjectName(QStringLiteral("tlxMain"));
    setWindowTitle(QStringLiteral("Marevo"));
    setFixedSize(Px(11820), Px(8145));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    // Mouse moves over the background unlight the hovered menu label.
    setMouseTracking(true);

    session_ = std::make_unique<SessionController>(session, settings_, *view_, this, guard_);
    arrivals_ = std::make_unique<IncomingTelexes>(
        archive_, settings_, *view_, guard_, [this](const QString& text) { ShowStatusText(text); },
        this);
    // The watch looks at the update path of the archive now held.
    session_->OnRetaken([this] { arrivals_->Watch(); });

    BuildLists();
    BuildDisplay();
    view_->WatchDisplay();
    CommandTable::Hooks hooks;
    hooks.before = [this](Command command) {
        // The pop-up folder list belongs to the command that showed it; any
        // other command closes it, so a later pick can't use a folder table
        // that changed.
        if (command != Command::MoveTelex)
            moveTargets_->Close();
    };
    hooks.writeRefused = [this](Command command) {
        return session_->RefusesWrite(NameOf(command).caption);
    };
    commands_ = new CommandTable(this, guard_, std::move(hooks));
    menu_ = new MenuLabels(this, *commands_, [this] { OpenHelp(); });
    BuildCounters();
    ConnectHandlers();
    HandleCommands();

    TelexExport::Widgets exportWidgets;
    exportWidgets.window = this;
    exportWidgets.monthList = monthList_;
    exportWidgets.telexList = telexList_;
    exportWidgets.telexModel = telexModel_;
    TelexExport::Hooks exportHooks;
    exportHooks.mayStart = [this] {
        if (session_->Exiting())
            return false;
        // The move's pop-up belongs to that command.
        if (moveTargets_->Visible())
            moveTargets_->Hide();
        return true;
    };
    exportHooks.status = [this](const QString& text) { ShowStatusText(text); };
    export_ =
        new TelexExport(archive_, *folderView_, exportWidgets, guard_, std::move(exportHooks));

    // The pop-up list lies over the telex list and the top of the menu column.
    targetFolders_->raise();
    SetTabOrder();
}

MainWindow::~MainWindow() = default;

View& MainWindow::view() {
    return *view_;
}

QPlainTextEdit* MainWindow::TelexDisplay() const {
    return display_;
}

ArrivalsWatch* MainWindow::Arrivals() const {
    return arrivals_->watch();
}

int MainWindow::HoverIndex() const {
    return menu_->HoverIndex();
}

bool MainWindow::MenuLit(int index) const {
    return menu_->Lit(index);
}

void MainWindow::SetTabOrder() {
    // Tab goes from the lists to the display and the search box, then
    // through the commands A to O; the pop-up list takes its turn only
    // while it is shown.
    QWidget* previous = folderList_;
    for (QWidget* next : {static_cast<QWidget*>(monthList_), static_cast<QWidget*>(telexList_),
                          static_cast<QWidget*>(targetFolders_), static_cast<QWidget*>(display_),
                          static_cast<QWidget*>(searchBox_)}) {
        setTabOrder(previous, next);
        previous = next;
    }
    for (int i = 0; i < kCommandCount; ++i) {
        setTabOrder(previous, menu_->Label(i));
        previous = menu_->Label(i);
    }
}

void MainWindow::BuildLists() {
    folderList_ = new NamedComboBox(this);
    folderList_->setObjectName(QStringLiteral("cmbFilter1"));
    folderList_->setGeometry(Twips(120, 120, 1955, 360));
    folderList_->setFont(Tahoma(9.75));
    folderList_->setToolTip(QStringLiteral("Filter"));
    folderList_->setAccessibleName(QStringLiteral("Folders"));
    folderList_->setAccessibleDescription(QStringLiteral("The folder shown"));

    monthList_ = new NamedComboBox(this);
    monthList_->setObjectName(QStringLiteral("cmbFilter0"));
    monthList_->setGeometry(Twips(120, 600, 1955, 360));
    monthList_->setFont(Tahoma(9.75));
    monthList_->setToolTip(QStringLiteral("Filter"));
    monthList_->setAccessibleName(QStringLiteral("Months"));
    monthList_->setAccessibleDescription(
        QStringLiteral("All telexes of the folder, the search result, or one month"));
    SetTextColour(monthList_, kNavy);

    telexList_ = new QListView(this);
    telexList_->setObjectName(QStringLiteral("lstFiles"));
    telexList_->setGeometry(Twips(120, 1080, 1935, 3390));
    // The list was made just wide enough for a caption in Tahoma beside the
    // scroll bar; a stand-in face is narrowed further so the time still shows.
    telexList_->setFont(Tahoma(9.75, false, QFont::Condensed));
    telexList_->setUniformItemSizes(true);
    telexList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    telexList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    telexList_->setSelectionMode(QAbstractItemView::SingleSelection);
    telexList_->setAccessibleName(QStringLiteral("Telexes"));
    SetTextColour(telexList_, kBlue);
    telexModel_ = new TelexListModel(this);

    targetFolders_ = new QListWidget(this);
    targetFolders_->setObjectName(QStringLiteral("lstFolder"));
    targetFolders_->setGeometry(Twips(120, 3870, 1935, 1980));
    targetFolders_->setFont(Tahoma(8.25));
    SetTextColour(targetFolders_, Qt::black);
    targetFolders_->setAccessibleName(QStringLiteral("Move to folder"));

    searchBox_ = new NamedComboBox(this);
    searchBox_->setObjectName(QStringLiteral("cmbSearch"));
    searchBox_->setGeometry(Twips(2175, 135, 1995, 315));
    searchBox_->setFont(Tahoma(8.25));
    searchBox_->setEditable(true);
    // The quick search keeps its history itself: lower case, newest first.
    searchBox_->setInsertPolicy(QComboBox::NoInsert);
    SetTextColour(searchBox_, kBlue);
    searchBox_->setEditText(QStringLiteral("Search"));
    searchBox_->setAccessibleName(QStringLiteral("Search text"));
    searchBox_->setAccessibleDescription(
        QStringLiteral("Text to find in the shown folder; Enter searches"));
    searchBox_->lineEdit()->setAccessibleName(searchBox_->accessibleName());
}

void MainWindow::BuildDisplay() {
    display_ = new MarginTextEdit(this);
    display_->setObjectName(QStringLiteral("txtTelex"));
    display_->setGeometry(Twips(2250, 960, 9465, 6795));
    display_->setFont(CourierNew(9.75));
    display_->setReadOnly(true);
    // The keyboard selects a part to copy or to search for, as the mouse does.
    display_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    display_->setTabChangesFocus(true);
    display_->setAccessibleName(QStringLiteral("Telex"));
    display_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetTextColour(display_, kBlue);
    // A search hit stays visible when the focus goes elsewhere.
    QPalette palette = display_->palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    }
    display_->setPalette(palette);

    // The text stands 10 pixels inside the box on every side.
    TextMargin margin(display_);
    int left = 0, top = 0, right = 0, bottom = 0;
    margin.GetRect(left, top, right, bottom);
    margin.SetRect(left + 10, top + 10, right - 10, bottom - 10);
}

void MainWindow::BuildCounters() {
    // A value is read out with its caption; the status line says what it is.
    for (const CounterEntry& entry : kCounters) {
        counterLabels_[static_cast<std::size_t>(entry.caption)] =
            new QLabel(QString::fromLatin1(entry.text), this);
        counterLabels_[static_cast<std::size_t>(entry.value)] =
            new CaptionedValue(QString::fromLatin1(entry.text), this);
    }
    counterLabels_[2] = new CaptionedValue(QStringLiteral("Status:"), this);
    for (int n = 0; n < kCounterLabelCount; ++n)
        Label1(n)->setObjectName(QStringLiteral("Label1_%1").arg(n));
    for (const CounterEntry& entry : kCounters) {
        QLabel* caption = Label1(entry.caption);
        caption->setGeometry(Twips(entry.left, entry.top, entry.width, kCounterHeight));
        caption->setFont(Tahoma(8.25));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        FitWidth(caption);
        SetTextColour(caption, kGrey);

        QLabel* value = Label1(entry.value);
        value->setGeometry(Twips(entry.valueLeft, entry.top, kValueWidth, kCounterHeight));
        value->setFont(Tahoma(8.25, true));
        value->setToolTip(QString::fromLatin1(entry.tooltip));
        value->setAccessibleDescription(QString::fromLatin1(entry.description));
        SetTextColour(value, kBlue);
    }
    QLabel* status = Label1(2);
    status->setGeometry(Twips(2280, 7875, 6705, 195));
    status->setFont(Tahoma(8.25));
    SetTextColour(status, kBlue);
}

void MainWindow::ConnectHandlers() {
    FolderViewWidgets widgets;
    widgets.folderList = folderList_;
    widgets.monthList = monthList_;
    widgets.telexList = telexList_;
    widgets.telexModel = telexModel_;
    widgets.display = display_;
    widgets.searchBox = searchBox_;
    widgets.filtered = Label1(0);
    widgets.inFile = Label1(4);
    widgets.inFolder = Label1(3);
    widgets.telexSize = Label1(8);
    widgets.fileSize = Label1(1);
    widgets.folderSize = Label1(9);
    // The folder view connects the lists' selection handlers and the search
    // box itself.
    folderView_ = new FolderView(archive_, settings_, *view_, guard_, widgets, this);
    moveTargets_ = new MoveTargets(targetFolders_, telexList_, archive_, *folderView_, guard_);
}

QAction* MainWindow::Action(Command command) const {
    return commands_->Action(command);
}

void MainWindow::RunCommand(Command command) {
    commands_->Run(command);
}

void MainWindow::ShowStatusText(const QString& text) {
    Label1(2)->setText(text);
}

void MainWindow::CountUse(std::string_view key) {
    marevo::CountUse(settings_.ini(), key, *view_);
}

// --- the background and the close box ---------------------------------------

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    // Only the bare background counts: moves over a control are that
    // control's own.
    if (childAt(event->position().toPoint()) == nullptr)
        menu_->Unlight();
    QWidget::mouseMoveEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The user's close box or window menu runs the shutdown work; a close by
    // the program itself (or the session ending) does not.
    if (event->spontaneous() && !session_->Exiting()) {
        session_->Shutdown(SearchHistory());
        event->accept();
        QCoreApplication::quit();
        return;
    }
    QWidget::closeEvent(event);
}

// --- the start and the end of a run -----------------------------------------

void MainWindow::StartUp(const std::vector<std::string>& args) {
    // The window is up, with the hourglass, while the rest loads.
    show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();

    session_->Start(args, [this] {
        if (!settings_.searchHistory().empty())
            SetSearchHistory(settings_.searchHistory());
    });
    QApplication::restoreOverrideCursor();
    session_->TellState();
    session_->OfferRestore();

    // What waits on the update path is offered at once.
    if (!archive_.readOnly())
        guard_.Run(NameOf(Command::ReadFloppy).caption, [this] { ReadFloppy(); });
    arrivals_->Watch();
}

void MainWindow::SaveAndExit() {
    session_->Shutdown(SearchHistory());
    // The close that follows is the program's own and does no shutdown work.
    close();
    QCoreApplication::quit();
}

void MainWindow::SetSearchHistory(const std::vector<std::string>& entries) {
    // Replacing the items must not change what stands in the edit field.
    const QString text = searchBox_->currentText();
    const QSignalBlocker blocker(searchBox_);
    searchBox_->clear();
    for (const std::string& entry : entries) searchBox_->addItem(DisplayText(entry));
    searchBox_->setEditText(text);
}

std::vector<std::string> MainWindow::SearchHistory() const {
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(searchBox_->count()));
    for (int i = 0; i < searchBox_->count(); ++i)
        entries.push_back(LowerCase(Utf8ToCp1252(searchBox_->itemText(i).toStdString())));
    return entries;
}

// --- the commands ---------------------------------------------------------------

namespace {

// Text of the display as the user sees it: a paragraph break is a line break.
QString PlainText(const QString& text) {
    QString plain = text;
    plain.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    plain.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return plain;
}

// The re-filter's question, progress and time in this window.
class WindowFilterDisplay : public FilterDisplay {
  public:
    explicit WindowFilterDisplay(MainWindow& window) : window_(window) {}
    bool Confirm(const std::string& question) override {
        return Prompts::Question(&window_, DisplayText(question), QStringLiteral("Filter Folder"));
    }
    void ShowProgress(const std::string& percent) override {
        QLabel* label = window_.Label1(0);
        label->setText(QString::fromStdString(percent));
        label->repaint();
    }
    void ClearFileSize() override { window_.Label1(1)->clear(); }
    void ShowFilterTime(const std::string& text) override {
        Prompts::Message(&window_, DisplayText(text), QMessageBox::NoIcon);
    }

  private:
    MainWindow& window_;
};

}  // namespace

bool MainWindow::TelexSelected() const {
    return folderView_->SelectedRecord() >= 0;
}

bool MainWindow::FolderNotEmpty() const {
    return monthList_->currentIndex() >= 0;
}

void MainWindow::HandleCommands() {
    // A command that acts on a telex or a folder does nothing without one.
    const auto onTelex = [this](void (MainWindow::*command)()) {
        return [this, command] {
            if (TelexSelected())
                (this->*command)();
        };
    };
    const auto onFolder = [this](void (MainWindow::*command)()) {
        return [this, command] {
            if (FolderNotEmpty())
                (this->*command)();
        };
    };
    CommandTable& table = *commands_;
    table.Handle(Command::ReadFloppy, [this] { ReadFloppy(); });
    table.Handle(Command::CopyTelex, onTelex(&MainWindow::CopyTelex));
    table.Handle(Command::DeleteTelex, onTelex(&MainWindow::DeleteTelex));
    table.Handle(Command::MoveTelex, [this] {
        if (TelexSelected())
            moveTargets_->Show();
    });
    table.Handle(Command::PrintTelex, onTelex(&MainWindow::PrintTelex));
    table.Handle(Command::SetRules, [this] { SetRules(); });
    table.Handle(Command::FilterFolder, onFolder(&MainWindow::FilterShownFolder));
    table.Handle(Command::CheckDuplicates, onFolder(&MainWindow::CheckDuplicates));
    table.Handle(Command::ChangeFolder, [this] { ChangeFolder(); });
    table.Handle(Command::ConfigureProgram, [this] { ConfigureProgram(); });
    table.Handle(Command::SaveAndExit, [this] { SaveAndExit(); });
    table.Handle(Command::Search, onTelex(&MainWindow::SearchSelection));
    table.Handle(Command::ExtendedSearch, [this] { ExtendedSearch(); });
    table.Handle(Command::About, [this] { ShowAbout(); });
    table.Handle(Command::Instructions, [this] { OpenInstructions(); });
}

void MainWindow::ReadFloppy() {
    // After "Change Folder" to a folder without an archive there is no
    // folder table to file telexes into.
    if (archive_.folderCount() > 1 && CheckFloppy(settings_, *view_))
        view_->ShowImported(archive_, marevo::ReadFloppy(archive_, settings_, *view_));
    // What was offered is no longer new, taken or not.
    arrivals_->Offered();
}

void MainWindow::CopyTelex() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // The second entry of the list always copies the whole telex.
    const QTextCursor cursor = display_->textCursor();
    QString text;
    if (folderView_->SelectedRow() != 1 && cursor.hasSelection())
        text = PlainText(cursor.selectedText());
    else
        text = display_->toPlainText();
    clipboard->setText(text);
    Prompts::Message(
        this,
        QStringLiteral("Current telex copied to clipboard !\n[%1 characters]").arg(text.size()),
        QMessageBox::Information);
    CountUse("Copy");
}

void MainWindow::DeleteTelex() {
    if (!Prompts::Question(
            this,
            QStringLiteral("Please confirm that you will delete currently displayed telex !")))
        return;
    folderView_->DeleteSelected();
    CountUse("Delete");
}

void MainWindow::ChangeFolder() {
    const std::string chosen = view_->BrowseFolder();
    if (chosen.empty())
        return;
    // A folder that can't be entered changes nothing.
    if (const std::error_code ec = CannotEnter(chosen))
        throw std::filesystem::filesystem_error("cannot set current path", chosen, ec);
    settings_.SetWorkFolder(chosen);
    // The loaded folder belongs to the old work folder: the shutdown must not
    // write it into the new one over a folder of the same name.
    archive_.ForgetLoaded();
    const QString folder = QString::fromStdString(settings_.workFolder().string());
    // A folder with no archive yet may be where the user means to start one.
    if (FileExists(settings_.workFolder() / kDefaultDataFile) ||
        Prompts::Question(this, QStringLiteral("There is no archive in ") + folder +
                                    QStringLiteral(". Start a new archive there?"))) {
        // The new table, its list, and the default folder shown: read once.
        session_->Open();
        FillFolderList(archive_, *view_);
        view_->ShowTotalTelexes(archive_.totalTelexes());
        view_->ShowFolder(1);
        ShowStatusText(folder);
        session_->TellState();
    } else {
        session_->CloseFor(chosen);
        view_->ClearFolderList();
        const QSignalBlocker monthBlocker(monthList_);
        monthList_->clear();
        telexModel_->Clear();
        display_->setPlainText(QStringLiteral("No files in ") + folder);
        // The figures of the archive left behind would describe nothing here.
        view_->ShowTotalTelexes(0);
        for (const int counter : {0, 1, 4, 8}) Label1(counter)->clear();
        Label1(9)->setText(QStringLiteral("0"));  // the folder size, as the total
    }
    QApplication::processEvents();
}

void MainWindow::SearchSelection() {
    // The query is the selection as the telex stores it: the display shows a
    // CR LF as one line break, which would never match the stored text.
    if (display_->textCursor().selectedText().size() > 1) {
        searchBox_->setEditText(
            QString::fromStdString(Cp1252ToUtf8(folderView_->SelectedTelexPart())));
    }
    folderView_->QuickSearch();
}

void MainWindow::OpenInstructions() {
    const std::filesystem::path manual = FindManual(settings_.manualFolders());
    if (manual.empty()) {
        Prompts::Message(this,
                         QStringLiteral("Marevo manual 'Marevo.Hht' not found in application "
                                        "folder!"),
                         QMessageBox::Warning);
        return;
    }
    Prompts::OpenUrl(QUrl::fromLocalFile(QString::fromStdString(manual.string())));
}

void MainWindow::OpenHelp() {
    // F1: the Windows help file where there is one, else the manual.
    const std::filesystem::path help = settings_.programFolder() / "Marevo.chm";
    if (FileExists(help))
        Prompts::OpenUrl(QUrl::fromLocalFile(QString::fromStdString(help.string())));
    else
        OpenInstructions();
}

void MainWindow::PrintTelex() {
    PrintHeading heading;
    heading.folder = folderList_->currentText();
    heading.record = folderView_->SelectedRecord();
    heading.created =
        telexModel_->index(folderView_->SelectedRow()).data(Qt::DisplayRole).toString();
    if (marevo::PrintTelex(this, display_, heading))
        CountUse("Print");
}

void MainWindow::SetRules() {
    RulesDialog dialog(archive_, folderList_, display_, this);
    dialog.exec();
    // The rules listing stays on screen through the refill of the lists.
    const QString shown = display_->toPlainText();
    // New and renamed folders take their places by name now, not only at
    // the next start: the table's order says where a telex goes.
    archive_.ArrangeFolderTable();
    FillFolderCombo(archive_, *view_);
    if (shown.startsWith(QStringLiteral("++")))
        display_->setPlainText(shown);
}

void MainWindow::FilterShownFolder() {
    if (archive_.shownFolder() == 0) {
        // Said as marevo-cli filter 0 says it: doing nothing without a word
        // looks like a command that did not work.
        Prompts::Message(this,
                         QStringLiteral("The search results are never re-filtered: they are "
                                        "copies of telexes stored in other folders."),
                         QMessageBox::Information);
        return;
    }
    // A refusal reaches the user through the failure guard, as a warning.
    WindowFilterDisplay display(*this);
    std::vector<int> counts;
    bool mayHaveChanged = false;
    guard_.Run(
        NameOf(Command::FilterFolder).caption,
        [&] {
            try {
                counts = FilterFolder(archive_, archive_.shownFolder(), settings_.names(), *view_,
                                      display);
            } catch (const FilterRefused&) {
                throw;  // refused before anything was touched
            } catch (...) {
                mayHaveChanged = true;
                throw;
            }
        },
        [&] {
            // A run that failed halfway, or after it was done (removing its
            // backups), may have changed the folder: it is shown as it is on
            // disk now. The failure told is the run's.
            if (mayHaveChanged)
                view_->ShowFolder(archive_.shownFolder());
        });
    if (!counts.empty())
        view_->ShowFiltered(archive_, counts);
}

void MainWindow::CheckDuplicates() {
    const bool checked = guard_.Run(
        NameOf(Command::CheckDuplicates).caption,
        [this] {
            DuplicatesDialog checker(archive_, folderList_->currentText(), this);
            checker.StartCheck();
        },
        [this] {
            // The view shows what the checker left on disk, however it
            // ended: time changes it did not write are dropped here, and the
            // telexes it deleted leave the total.
            view_->ShowTotalTelexes(archive_.totalTelexes());
            view_->ShowFolder(archive_.shownFolder());
        });
    if (checked)
        CountUse("Duplicates");
}

void MainWindow::ConfigureProgram() {
    SetupDialog setup(settings_, this);
    if (setup.exec() == QDialog::Accepted && Arrivals() != nullptr)
        arrivals_->Watch();  // another path, other lists
}

void MainWindow::ShowAbout() {
    AboutDialog about(settings_, SecondsSinceMidnight(), this);
    about.exec();
}

// The extended search's dialog is loaded at the first search and kept, with
// its query, ticks and dates, until its close box unloads it.
void MainWindow::ExtendedSearch() {
    auto* dialog = findChild<SearchDialog*>(QString(), Qt::FindDirectChildrenOnly);
    if (dialog == nullptr) {
        dialog = new SearchDialog(
            archive_, settings_, *view_, [this] { RunCommand(Command::ChangeFolder); }, this);
    }
    dialog->StartForm();
    if (dialog->Unloaded())
        delete dialog;
}

}  // namespace marevo
