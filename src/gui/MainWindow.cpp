// The main window's controls at their places, with their fonts, colours and
// tooltips, and the folder view wired to them.
#include "gui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>

#include "gui/AccessibleControls.h"
#include "gui/FolderView.h"
#include "gui/Look.h"
#include "gui/MainWindowLook.h"
#include "gui/QtView.h"
#include "gui/TelexListModel.h"
#include "gui/TextMargin.h"

namespace marevo {
namespace {

using namespace look;

const QColor kNavy(0, 0, 128);  // month list

// Places of the menu labels and their tags, in menu order (ui/Commands.h).
struct MenuPlace {
    int left, top, width;  // label
    int tagLeft, tagTop;
};

const MenuPlace kMenu[kCommandCount] = {
    {570, 4680, 1395, 285, 4650}, {570, 4992, 1395, 285, 4962},  {570, 5304, 1395, 285, 5274},
    {570, 5616, 1395, 285, 5586}, {570, 5928, 1395, 285, 5898},  {570, 6240, 1395, 285, 6210},
    {570, 6552, 1395, 285, 6522}, {570, 6864, 1395, 285, 6834},  {570, 7155, 1395, 285, 7146},
    {570, 7488, 1395, 285, 7458}, {570, 7800, 1395, 285, 7770},  {2400, 570, 540, 2175, 555},
    {3435, 570, 795, 3120, 555},  {9660, 7875, 705, 9345, 7845}, {10770, 7875, 1020, 10485, 7845},
};
// What a command does, for assistive technologies, where its caption
// alone does not say it; in menu order.
const char* const kMenuDescriptions[kCommandCount] = {
    "Imports the telex files waiting on the update path",
    "Copies the shown telex, or its selected part, to the clipboard",
    "Deletes the shown telex after asking",
    "Moves the shown telex into another folder",
    "Prints the shown telex",
    "Opens the rules window: the folders and the texts that file telexes into them",
    "Files the telexes of the shown folder anew by the rules",
    "Looks for telexes of the shown folder stored twice",
    "Chooses another work folder",
    "Opens the import settings",
    "Saves the archive and ends Marevo",
    "Finds the text of the search box, or the selected text, in the shown folder",
    "Searches several folders for words and dates",
    "Shows the version and the usage figures",
    "Opens the manual",
};
constexpr int kMenuHeight = 195;
constexpr int kTagWidth = 225;
constexpr int kLastColumnLabel = 10;  // labels 0..10 form the column at the lower left

struct CounterEntry {
    int caption;  // Label1 index of the caption
    const char* text;
    int left, top, width;
    int value;  // Label1 index of the value
    int valueLeft;
    const char* tooltip;
};

const CounterEntry kCounters[] = {
    {5, "Filtered telexes:", 7350, 45, 1260, 0, 8700, "number:displayed/folder"},
    {6, "Telexes in file:", 7470, 300, 1140, 4, 8700, "Number of tlx in folder"},
    {7, "Telexes in folder:", 7350, 555, 1260, 3, 8700, "Number of tlx in folder"},
    {10, "Telex Size:", 9840, 45, 900, 8, 10845, "number:displayed/folder"},
    {11, "File size:", 9960, 300, 780, 1, 10845, "Number of tlx in folder"},
    {12, "Folder size:", 9840, 555, 900, 9, 10845, "Number of tlx in folder"},
};
constexpr int kCounterHeight = 195;
constexpr int kValueWidth = 900;

}  // namespace

MainWindow::MainWindow(ArchiveSession& session, Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      session_(session),
      archive_(session.archive()),
      settings_(settings),
      view_(std::make_unique<QtView>(*this)) {
    setObjectName(QStringLiteral("tlxMain"));
    setWindowTitle(QStringLiteral("Marevo"));
    setFixedSize(Px(11820), Px(8145));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    // Mouse moves over the background unlight the hovered menu label.
    setMouseTracking(true);

    BuildLists();
    BuildDisplay();
    view_->WatchDisplay();
    BuildMenu();
    BuildCounters();
    ConnectHandlers();
    BuildExport();
    // The pop-up list lies over the telex list and the top of the menu column.
    targetFolders_->raise();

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
    for (QLabel* label : menuLabels_) {
        setTabOrder(previous, label);
        previous = label;
    }

    // Key preview: the shortcuts work whatever control has the focus.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() = default;

View& MainWindow::view() {
    return *view_;
}

QPlainTextEdit* MainWindow::TelexDisplay() const {
    return display_;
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
    targetFolders_->hide();
    targetFolders_->installEventFilter(this);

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

void MainWindow::BuildMenu() {
    for (int i = 0; i < kCommandCount; ++i) {
        const CommandName& name = kCommands[static_cast<std::size_t>(i)];
        auto* action = new QAction(QString::fromLatin1(name.caption), this);
        action->setObjectName(QString::fromLatin1(name.action));
        connect(action, &QAction::triggered, this,
                [this, command = name.command] { RunCommand(command); });
        addAction(action);
        actions_[static_cast<std::size_t>(i)] = action;

        const MenuPlace& entry = kMenu[i];
        auto* label = new ActionLabel(QString::fromLatin1(name.caption), QAccessible::Button, this,
                                      QKeySequence(Qt::ALT | Qt::Key(Qt::Key_A + i)));
        label->setAccessibleDescription(QString::fromLatin1(kMenuDescriptions[i]));
        connect(label, &ActionLabel::activated, action, &QAction::trigger);
        label->setObjectName(QStringLiteral("lblMenu%1").arg(i));
        label->setGeometry(Twips(entry.left, entry.top, entry.width, kMenuHeight));
        label->setFont(Tahoma(8.25));
        FitWidth(label);
        label->setCursor(Qt::PointingHandCursor);
        label->setMouseTracking(true);
        label->installEventFilter(this);
        // Labels 11 to 14 start in the system's text colour.
        if (i <= kLastColumnLabel)
            SetTextColour(label, kGrey);
        menuLabels_[static_cast<std::size_t>(i)] = label;

        QLabel* tag = new QLabel(QStringLiteral("%1.").arg(QChar('A' + i)), this);
        tag->setObjectName(QStringLiteral("lblC%1").arg(i));
        tag->setGeometry(Twips(entry.tagLeft, entry.tagTop, kTagWidth, kMenuHeight));
        tag->setFont(Tahoma(9.75, true));
        FitWidth(tag);
        FitInk(tag);
        tag->setAutoFillBackground(true);
        SetTextColour(tag, kGreen);
        menuTags_[static_cast<std::size_t>(i)] = tag;
    }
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
    folderView_ = new FolderView(archive_, settings_, *view_, widgets, this);

    connect(targetFolders_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ChooseTargetFolder(targetFolders_->row(item)); });
    connect(targetFolders_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { ChooseTargetFolder(targetFolders_->row(item)); });
}

QAction* MainWindow::Action(Command command) const {
    return actions_[static_cast<std::size_t>(MenuIndex(command))];
}

void MainWindow::ShowStatusText(const QString& text) {
    Label1(2)->setText(text);
}

}  // namespace marevo
