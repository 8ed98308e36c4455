// SPDX-License-Identifier: GPL-3.0-or-later
// The import settings window: its frames, the path picker, the list buttons
// and "&Ok".
#include "gui/SetupDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <iterator>
#include <memory>
#include <vector>

#include "core/Failure.h"
#include "core/Text.h"
#include "gui/Look.h"
#include "gui/Prompts.h"
#include "gui/QtView.h"

namespace marevo {
namespace {

// The numbers are the n of each button's object name cmdSn, set from its index in buttons_.
// Together with the two tables below they fill all nine slots, 0 to 8, exactly once: 0, 3, 4 here,
// 1/6/7 for Add and 2/5/8 for Remove.
constexpr int kChangePath = 0, kOk = 3, kCancel = 4;
// cmdS(n) of each list's "&Add" and "&Remove"
constexpr int kAddButton[3] = {1, 6, 7};
// Both tables are indexed by List: kExtensions uses buttons 1 and 2, kNames 6 and 5, kIncludes 7
// and 8.
constexpr int kRemoveButton[3] = {2, 5, 8};

// Texts for one import list; kLists holds one per List value.
struct ListText {
    const char* objectName;
    const char* prompt;   // of its "&Add"
    const char* entries;  // what its entries are, in the names of its buttons
};

// The order must match the List enum (kExtensions, kNames, kIncludes), since kLists[list] picks
// the texts of a list.
const ListText kLists[] = {
    {"lstExt",
     "Add new extension. Do not enter dot or wild card, just extension caharcte i.e. EXE, OCX, "
     "DLL",
     "extension"},
    {"lstName", "Add string for file names which has to be ignored, for example EGC",
     "file name text"},
    {"lstConta",
     "Add string contained in ignored files to be saved. For example 'IMBPCI' for piracy report",
     "content text"},
};

// An entry keeps its stored bytes; the list shows them as text.
void AddItem(QListWidget* list, const std::string& entry) {
    // The row shows the entry converted from CP1252, while the stored bytes ride along in
    // Qt::UserRole. This lets Entries hand back exactly what was stored, not the displayed text
    // converted back.
    auto* item = new QListWidgetItem(QString::fromStdString(Cp1252ToUtf8(entry)), list);
    item->setData(Qt::UserRole, QByteArray(entry.data(), static_cast<qsizetype>(entry.size())));
}

// Read in row order, so the order saved is the order the list shows.
std::vector<std::string> Entries(const QListWidget* list) {
    std::vector<std::string> entries;
    for (int row = 0; row < list->count(); ++row)
        entries.push_back(list->item(row)->data(Qt::UserRole).toByteArray().toStdString());
    return entries;
}

}  // namespace

SetupDialog::SetupDialog(Settings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      settings_(settings) {
    setObjectName(QStringLiteral("tlxSetUP"));
    setWindowTitle(QStringLiteral("Set up"));
    if (parent != nullptr)
        setWindowIcon(parent->windowIcon());
    setFont(look::Tahoma(8.25));
    // The controls must exist before the current setup is copied into them below.
    Build();

    const ImportSetup setup = CurrentImportSetup(settings_);
    path_ = setup.updatePath;
    pathBox_->setText(DisplayText(path_));
    autoImport_->setChecked(setup.autoImport);
    // The tick at opening is kept apart from the box's tick, so Edited can report both the old and
    // the new state.
    autoImportBefore_ = setup.autoImport;
    for (const std::string& entry : setup.exemptExtensions) AddItem(lists_[kExtensions], entry);
    for (const std::string& entry : setup.exemptNames) AddItem(lists_[kNames], entry);
    for (const std::string& entry : setup.includeStrings) AddItem(lists_[kIncludes], entry);
}

void SetupDialog::Build() {
    auto* pathFrame = new QGroupBox(QStringLiteral("Update path"), this);
    pathBox_ = new QLineEdit(pathFrame);
    pathBox_->setObjectName(QStringLiteral("txtPath"));
    pathBox_->setReadOnly(true);
    pathBox_->setMinimumWidth(look::Px(5400));
    pathBox_->setAccessibleName(pathFrame->title());
    buttons_[kChangePath] = new QPushButton(QStringLiteral("Change &Path"), pathFrame);
    autoImport_ = new QCheckBox(QStringLiteral("Import new telexes as they arrive"), pathFrame);
    autoImport_->setObjectName(QStringLiteral("chkAutoImport"));
    auto* pathLayout = new QVBoxLayout(pathFrame);
    pathLayout->addWidget(pathBox_);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(autoImport_);
    pathRow->addStretch();
    pathRow->addWidget(buttons_[kChangePath]);
    pathLayout->addLayout(pathRow);

    buttons_[kOk] = new QPushButton(QStringLiteral("&Ok"), this);
    buttons_[kOk]->setDefault(true);
    buttons_[kCancel] = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* okColumn = new QVBoxLayout;
    okColumn->addStretch();
    okColumn->addWidget(buttons_[kOk]);
    okColumn->addWidget(buttons_[kCancel]);

    auto* grid = new QGridLayout(this);
    // The path frame spans both columns of the first row; the lists fill the rest, and Ok/Cancel
    // sit in the cell beside the third list.
    grid->addWidget(pathFrame, 0, 0, 1, 2);
    grid->addWidget(ListFrame(kExtensions, "Ignore file extension", kAddButton[kExtensions],
                              kRemoveButton[kExtensions]),
                    1, 0);
    grid->addWidget(
        ListFrame(kNames, "Ignore file name containing", kAddButton[kNames], kRemoveButton[kNames]),
        1, 1);
    grid->addWidget(ListFrame(kIncludes, "Include files containing", kAddButton[kIncludes],
                              kRemoveButton[kIncludes]),
                    2, 0);
    grid->addLayout(okColumn, 2, 1, Qt::AlignRight | Qt::AlignBottom);
    // The dialog takes its size from the layout and cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Every slot must be filled by now; the ListFrame calls above fill 1, 2 and 5 to 8.
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setObjectName(QStringLiteral("cmdS%1").arg(i));
    connect(buttons_[kChangePath], &QPushButton::clicked, this, [this] { ChangePath(); });
    connect(buttons_[kOk], &QPushButton::clicked, this, [this] { Apply(); });
    connect(buttons_[kCancel], &QPushButton::clicked, this, &QDialog::reject);

    // Tab follows the reading order: the path, then each list with its two
    // buttons, then "&Ok" and "&Cancel".
    QWidget* chain[] = {pathBox_,
                        autoImport_,
                        buttons_[kChangePath],
                        lists_[kExtensions],
                        buttons_[kAddButton[kExtensions]],
                        buttons_[kRemoveButton[kExtensions]],
                        lists_[kNames],
                        buttons_[kAddButton[kNames]],
                        buttons_[kRemoveButton[kNames]],
                        lists_[kIncludes],
                        buttons_[kAddButton[kIncludes]],
                        buttons_[kRemoveButton[kIncludes]],
                        buttons_[kOk],
                        buttons_[kCancel]};
    // Each control is linked to the one after it, giving one tab chain over all fourteen controls.
    for (std::size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);

    // Three frames have an "&Add" and a "&Remove", and a letter can press
    // only one button: Alt+A and Alt+R are those of the frame the user
    // worked in last, the first one until then. Their letters show where
    // they are.
    GiveLetters(kExtensions);
    // Whenever the focus lands inside one of the three frames, that frame's buttons get the
    // letters. Focus moving to the path, Ok or Cancel, or to nothing (now is null), leaves the
    // letters where they were. The dialog is the connection's context, so the handler goes with
    // it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* /*old*/, QWidget* now) {
        for (int list = 0; list < 3 && now != nullptr; ++list) {
            if (frames_[static_cast<std::size_t>(list)]->isAncestorOf(now))
                GiveLetters(static_cast<List>(list));
        }
    });
}

// For example, with keyed kNames, buttons 6 and 5 read "&Add" and "&Remove", while 1, 2, 7 and 8
// lose their ampersands.
void SetupDialog::GiveLetters(List keyed) {
    for (int list = 0; list < 3; ++list) {
        const bool letters = list == keyed;
        buttons_[static_cast<std::size_t>(kAddButton[list])]->setText(
            letters ? QStringLiteral("&Add") : QStringLiteral("Add"));
        buttons_[static_cast<std::size_t>(kRemoveButton[list])]->setText(
            letters ? QStringLiteral("&Remove") : QStringLiteral("Remove"));
    }
}

// The list on the left, "&Add" above "&Remove" on its right.
QWidget* SetupDialog::ListFrame(List list, const char* title, int addButton, int removeButton) {
    auto* frame = new QGroupBox(QString::fromLatin1(title), this);
    // frames_ is filled here and used by the focus handler for all three lists, so Build must call
    // ListFrame for each list before connecting it.
    frames_[list] = frame;
    auto* box = new QListWidget(frame);
    box->setObjectName(QString::fromLatin1(kLists[list].objectName));
    box->setFixedSize(look::Px(2400), look::Px(1500));
    box->setAccessibleName(frame->title());
    lists_[list] = box;
    // Every frame's buttons start with letters; GiveLetters at the end of Build takes them from
    // all frames but the first.
    buttons_[static_cast<std::size_t>(addButton)] = new QPushButton(QStringLiteral("&Add"), frame);
    buttons_[static_cast<std::size_t>(removeButton)] =
        new QPushButton(QStringLiteral("&Remove"), frame);
    // Three frames have an "&Add" and a "&Remove": a screen reader tells
    // them apart by what they add and remove.
    const QString entries = QString::fromLatin1(kLists[list].entries);
    buttons_[static_cast<std::size_t>(addButton)]->setAccessibleName(QStringLiteral("Add ") +
                                                                     entries);
    buttons_[static_cast<std::size_t>(addButton)]->setAccessibleDescription(
        QString::fromLatin1(kLists[list].prompt));
    buttons_[static_cast<std::size_t>(removeButton)]->setAccessibleName(QStringLiteral("Remove ") +
                                                                        entries);
    auto* column = new QVBoxLayout;
    column->addWidget(buttons_[static_cast<std::size_t>(addButton)]);
    column->addWidget(buttons_[static_cast<std::size_t>(removeButton)]);
    column->addStretch();
    auto* layout = new QHBoxLayout(frame);
    layout->addWidget(box);
    layout->addLayout(column);
    // list is captured by value, so each pair of buttons acts on its own list.
    connect(buttons_[static_cast<std::size_t>(addButton)], &QPushButton::clicked, this,
            [this, list] { AddEntry(list); });
    connect(buttons_[static_cast<std::size_t>(removeButton)], &QPushButton::clicked, this,
            [this, list] { RemoveEntry(list); });
    return frame;
}

void SetupDialog::ChangePath() {
    const QString chosen =
        Prompts::PickFolder(this, QStringLiteral("Select folder which contains files"));
    // An empty answer, as from a cancelled picker, changes neither the path nor pathChosen_.
    if (chosen.isEmpty())
        return;
    // The stored path is the chosen name in the local file-name encoding QFile::encodeName gives,
    // while the box shows the name as picked.
    path_ = QFile::encodeName(chosen).toStdString();
    pathChosen_ = true;
    pathBox_->setText(chosen);
}

void SetupDialog::AddEntry(List list) {
    const QString typed = Prompts::Input(this, QString::fromLatin1(kLists[list].prompt));
    // The typed text is converted to CP1252 bytes, then shaped by the rule of its list. Extensions
    // go through ExtensionEntry, the other two lists through ListEntry. A result that comes out
    // empty adds nothing, and an entry already listed is not checked for, so it can appear twice.
    const std::string bytes = Utf8ToCp1252(typed.toStdString());
    const std::string entry = list == kExtensions ? ExtensionEntry(bytes) : ListEntry(bytes);
    if (!entry.empty())
        AddItem(lists_[list], entry);
}

void SetupDialog::RemoveEntry(List list) {
    QListWidget* box = lists_[list];
    const QList<QListWidgetItem*> selected = box->selectedItems();
    if (selected.isEmpty())
        return;
    // Only the first selected row is removed. takeItem hands the item over, and the unique_ptr
    // deletes it when the function ends.
    const std::unique_ptr<QListWidgetItem> removed(box->takeItem(box->row(selected.front())));
}

ImportSetup SetupDialog::Edited() const {
    // The values follow the field order of the ImportSetup aggregate: path, the three lists,
    // whether a path was picked, then the tick now and at opening.
    return {path_,
            Entries(lists_[kExtensions]),
            Entries(lists_[kNames]),
            Entries(lists_[kIncludes]),
            pathChosen_,
            autoImport_->isChecked(),
            autoImportBefore_};
}

void SetupDialog::Apply() {
    const ImportSetup setup = Edited();
    // The edits are in force before the write is tried, so a failed write still leaves them in
    // force for this run.
    ApplyImportSetup(settings_, setup);
    try {
        IniEdit edit(settings_.ini());
        // Every import setting goes into one IniEdit and reaches Telex.Ini only with Commit. An
        // exception from any of these three steps lands in the catch.
        WriteImportSetup(edit, setup);
        edit.Commit();
    } catch (const std::exception& error) {
        // The settings hold for this run; said, so that nobody counts on
        // finding them at the next start.
        Prompts::Message(this,
                         DisplayText(FailureText("Saving the import settings", error)) +
                             QStringLiteral("\n\nThe new settings hold until Marevo ends."),
                         QMessageBox::Warning);
    }
    // The window closes whether the write succeeded or not.
    accept();
}

}  // namespace marevo
