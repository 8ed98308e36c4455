// SPDX-License-Identifier: GPL-3.0-or-later
// The rules window: its controls at their places, the button states after a
// selection and after an edit, the five buttons, and the preview line.
#include "gui/RulesDialog.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextOption>
#include <QVBoxLayout>
#include <initializer_list>
#include <iterator>

#include "core/Failure.h"
#include "core/Text.h"
#include "gui/AccessibleControls.h"
#include "gui/Prompts.h"
#include "gui/QtView.h"
#include "rules/FolderNames.h"
#include "rules/RulePreview.h"

namespace marevo {
namespace {

enum Button { kClose, kUpdate, kNewFilter, kRename, kShowRules };

const char* const kRuleCaptions[4] = {"Contain", "AND Contain", "OR Contain", "Do NOT Contain"};

// Typed text for the archive: Windows-1252, '?' for what it can't hold.
std::string Typed(const QString& text) {
    return Utf8ToCp1252(text.toStdString());
}

// A typed folder name for the archive. A character Windows-1252 lacks would
// become '?', and the name be refused for a '?' nobody typed: the
// characters are named instead.
std::string FolderName(const QString& text) {
    const std::string typed = text.toStdString();
    if (const std::string lacking = CharactersOutsideCp1252(typed); !lacking.empty()) {
        throw NameRefused(typed, lacking +
                                     " can't be stored: the archive keeps names in "
                                     "Windows-1252 (Western European letters)");
    }
    return Typed(text);
}

}  // namespace

RulesDialog::RulesDialog(Archive& archive, QComboBox* folderList, QPlainTextEdit* display,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      archive_(archive),
      display_(display) {
    setObjectName(QStringLiteral("tlxRules"));
    setWindowTitle(QStringLiteral("Filter Rules Setup"));
    if (parent != nullptr)
        setWindowIcon(parent->windowIcon());
    setModal(true);
    Build();
    // The preview classifies the Default folder's telexes as they are on
    // disk; the main window's loaded folder is left as it was.
    try {
        defaultFolder_ = archive_.ReadFolder(1);
    } catch (...) {
        defaultFolder_ = LoadedFolder{};  // no preview beats no window
    }
    FillFolders(folderList);
    SetButtons(false);
    UpdatePreview();
}

void RulesDialog::Build() {
    // Laid out rather than placed, at the sizes the window was drawn with
    // (560 by 246 pixels): a large system font makes it grow, never cuts a
    // caption off.
    auto* nameLabel = new QLabel(QStringLiteral("Filter Name"), this);
    nameLabel->setObjectName(QStringLiteral("Label1_0"));
    folders_ = new NamedComboBox(this);
    folders_->setObjectName(QStringLiteral("cmbQr"));
    folders_->setMinimumWidth(260);
    nameLabel->setBuddy(folders_);
    connect(folders_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            FolderSelected();
    });

    const char* captions[5] = {"&Close", "&Update", "&New Filter", "&Rename Filter and Files",
                               "&Show Rules"};
    const int widths[5] = {88, 90, 100, 258, 110};
    for (int i = 0; i < 5; ++i) {
        auto* button = new QPushButton(QString::fromLatin1(captions[i]), this);
        button->setObjectName(QStringLiteral("cmdQr%1").arg(i));
        button->setAutoDefault(false);
        button->setMinimumSize(widths[i], 28);
        buttons_[static_cast<std::size_t>(i)] = button;
    }

    auto* frame = new QGroupBox(QStringLiteral("Telex Content Rules"), this);
    auto* rules = new QGridLayout(frame);
    rules->setHorizontalSpacing(6);
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromLatin1(kRuleCaptions[i]), frame);
        label->setObjectName(QStringLiteral("Label1_%1").arg(i + 1));
        auto* box = new QLineEdit(frame);
        box->setObjectName(QStringLiteral("txtQr%1").arg(i));
        box->setMinimumWidth(125);
        label->setBuddy(box);
        connect(box, &QLineEdit::textChanged, this, [this] {
            if (!filling_)
                RulesEdited();
        });
        rules_[static_cast<std::size_t>(i)] = box;
        rules->addWidget(label, 0, i);
        rules->addWidget(box, 1, i);
    }
    preview_ = new QLabel(frame);
    preview_->setObjectName(QStringLiteral("lblPreview"));
    preview_->setWordWrap(true);
    // Two lines: the longest preview wraps once in the width of the boxes.
    preview_->setMinimumHeight(2 * preview_->fontMetrics().lineSpacing());
    preview_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    rules->addWidget(preview_, 2, 0, 1, 4);

    auto* top = new QGridLayout;
    top->setHorizontalSpacing(18);
    top->addWidget(nameLabel, 0, 0);
    top->addWidget(folders_, 1, 0);
    top->addWidget(buttons_[kRename], 1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(buttons_[kShowRules]);
    bottom->addStretch();
    bottom->addWidget(buttons_[kNewFilter]);
    bottom->addWidget(buttons_[kUpdate]);
    bottom->addWidget(buttons_[kClose]);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->addLayout(top);
    layout->addWidget(frame);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab follows the reading order: the name, the four rule boxes, then
    // the buttons from the top.
    QWidget* chain[] = {folders_,
                        rules_[0],
                        rules_[1],
                        rules_[2],
                        rules_[3],
                        buttons_[kRename],
                        buttons_[kShowRules],
                        buttons_[kNewFilter],
                        buttons_[kUpdate],
                        buttons_[kClose]};
    for (std::size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);

    connect(buttons_[kClose], &QPushButton::clicked, this, &QDialog::reject);
    connect(buttons_[kUpdate], &QPushButton::clicked, this, [this] { Update(); });
    connect(buttons_[kNewFilter], &QPushButton::clicked, this, [this] { NewFilter(); });
    connect(buttons_[kRename], &QPushButton::clicked, this, [this] { Rename(); });
    connect(buttons_[kShowRules], &QPushButton::clicked, this, [this] { ShowRules(); });
}

void RulesDialog::FillFolders(QComboBox* folderList) {
    // The first two entries of the main list are the search results and
    // the default folder, whose names sort before all others.
    filling_ = true;
    for (int i = 2; i < folderList->count(); ++i)
        AddEntry(folderList->itemText(i), folderList->itemData(i).toInt());
    folders_->setCurrentIndex(-1);
    filling_ = false;
    if (folders_->count() > 1)
        folders_->setCurrentIndex(1);
}

int RulesDialog::AddEntry(const QString& caption, int folder) {
    int row = folders_->count();
    for (int i = 0; i < folders_->count(); ++i) {
        if (QString::compare(folders_->itemText(i), caption, Qt::CaseInsensitive) > 0) {
            row = i;
            break;
        }
    }
    folders_->insertItem(row, caption, folder);
    return row;
}

int RulesDialog::SelectedFolder() const {
    return folders_->currentIndex() < 0 ? -1 : folders_->currentData().toInt();
}

void RulesDialog::FolderSelected() {
    const int folder = SelectedFolder();
    filling_ = true;
    for (int i = 0; i < 4; ++i) {
        rules_[static_cast<std::size_t>(i)]->setText(
            IsUserFolder(archive_, folder) ? DisplayText(archive_.folder(folder).rules[i])
                                           : QString());
    }
    filling_ = false;
    SetButtons(false);
    UpdatePreview();
}

void RulesDialog::RulesEdited() {
    SetButtons(true);
    UpdatePreview();
}

void RulesDialog::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel) && !buttons_[kClose]->isEnabled()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void RulesDialog::SetButtons(bool edited) {
    buttons_[kUpdate]->setEnabled(edited);
    buttons_[kNewFilter]->setEnabled(!edited);
    buttons_[kClose]->setEnabled(!edited);
}

QString RulesDialog::PreviewText() const {
    return preview_->text();
}

void RulesDialog::UpdatePreview() {
    const int folder = SelectedFolder();
    if (!IsUserFolder(archive_, folder)) {
        ShowPreview(QString());
        return;
    }
    std::vector<FolderRecord> folders = archive_.folders();
    for (int i = 0; i < 4; ++i) {
        folders[static_cast<std::size_t>(folder)].rules[i] =
            LowerCase(Typed(rules_[static_cast<std::size_t>(i)]->text()));
    }
    const int taken = CountTakenBy(folders, archive_.folderCount(), defaultFolder_, folder);
    ShowPreview(QStringLiteral("These rules would take %1 of the %2 telexes of the Default "
                               "folder.")
                    .arg(taken)
                    .arg(std::max(defaultFolder_.recordCount(), 0)));
}

void RulesDialog::ShowPreview(const QString& sentence) {
    preview_->setText(sentence);
    // A screen reader reads the line by itself only when asked to; as the
    // description of the boxes that change it, it is read with the box that
    // has the focus, and read again as it changes while the user types or
    // picks another folder.
    for (QWidget* box :
         std::initializer_list<QWidget*>{folders_, rules_[0], rules_[1], rules_[2], rules_[3]}) {
        if (box->accessibleDescription() != sentence)
            box->setAccessibleDescription(sentence);
    }
}

void RulesDialog::Guarded(const char* doing, const std::function<void()>& work) {
    try {
        work();
    } catch (const NameRefused& refused) {
        Prompts::Message(this, DisplayText(refused.BoxText()), QMessageBox::Critical);
    } catch (const std::exception& error) {
        Prompts::Message(this, DisplayText(FailureText(doing, error)), QMessageBox::Critical);
    }
}

void RulesDialog::Update() {
    const int folder = SelectedFolder();
    if (folder < 0)
        return;
    Guarded("Update", [&] {
        std::array<std::string, 4> texts;
        for (int i = 0; i < 4; ++i)
            texts[static_cast<std::size_t>(i)] = Typed(rules_[static_cast<std::size_t>(i)]->text());
        SetRules(archive_, folder, texts);
        FolderSelected();
    });
}

void RulesDialog::NewFilter() {
    const QString name = Prompts::Input(this, QStringLiteral("Please enter new folder name ?"),
                                        QStringLiteral("New Folder"));
    if (name.isEmpty())
        return;
    Guarded("New Filter", [&] {
        const int folder = NewFolder(archive_, FolderName(name));
        folders_->setCurrentIndex(AddEntry(name, folder));
    });
}

void RulesDialog::Rename() {
    const QString name =
        Prompts::Input(this, QStringLiteral("Please enter new name for ") + folders_->currentText(),
                       QStringLiteral("Change Name"));
    Guarded("Rename Filter and Files", [&] {
        CheckFileName(archive_, FolderName(name));  // Cancel ends with its box too
        const int folder = SelectedFolder();
        if (folder < 0)
            return;
        RenameFolder(archive_, folder, FolderName(name));
        filling_ = true;
        folders_->setItemText(folders_->currentIndex(), name);
        filling_ = false;
    });
}

std::string RulesDialog::RulesListing(const Archive& archive) {
    std::string text = "++ Rules ++\r\n\r\nName\tContains\tAnd\tOr\tNot\r\n\r\n";
    for (int folder = 2; folder < archive.folderCount(); ++folder) {
        const FolderRecord& record = archive.folder(folder);
        text += record.name;
        for (const std::string& rule : record.rules) text += "\t" + rule;
        text += "\r\n";
    }
    return text;
}

void RulesDialog::SetTabStops(QPlainTextEdit* display) {
    const qreal average = QFontMetricsF(display->font()).averageCharWidth();
    QTextOption option = display->document()->defaultTextOption();
    QList<QTextOption::Tab> tabs;
    for (const int stop : {20, 35, 50, 65})
        tabs.append(QTextOption::Tab(stop * average, QTextOption::LeftTab));
    option.setTabs(tabs);
    display->document()->setDefaultTextOption(option);
    display->viewport()->update();
}

void RulesDialog::ShowRules() {
    SetTabStops(display_);
    display_->setPlainText(DisplayText(RulesListing(archive_)));
    accept();
}

}  // namespace marevo
