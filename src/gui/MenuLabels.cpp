// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/MenuLabels.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "gui/AccessibleControls.h"
#include "gui/CommandTable.h"
#include "gui/Look.h"
#include "gui/MainWindowLook.h"

namespace marevo {
namespace {

using namespace look;

// Places of the menu labels and their tags, in menu order (gui/Commands.h).
struct MenuPlace {
    // Each label's place is given to Twips() with the fixed kMenuHeight, so only its left, top and
    // width vary from entry to entry.
    int left, top, width;  // label
    // The tag is always kTagWidth wide and kMenuHeight high, so only its corner is stored.
    int tagLeft, tagTop;
};

// Index i here matches kCommands[i], the shortcut Alt plus the letter 'A'+i, and the tag letter.
// For example, entry 0 puts its label at 570, 4680 and its tag at 285, 4650, 285 to the left and
// 30 higher. Entries 0 to 10 share left 570 and step down the column, mostly 312 apart. Entries 11
// and 12 sit near the top, and 13 and 14 at the lower right.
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
// Only labels up to this index are set grey at construction; the rest keep the palette they were
// made with.
constexpr int kLastColumnLabel = 10;  // labels 0..10 form the column at the lower left

}  // namespace

// The labels and tags are children of the window, and this object is too, so all of them go with
// the window.
MenuLabels::MenuLabels(QWidget* window, const CommandTable& commands, std::function<void()> help)
    : QObject(window), window_(window), commands_(commands), help_(std::move(help)) {
    for (int i = 0; i < kCommandCount; ++i) {
        const CommandName& name = kCommands[static_cast<std::size_t>(i)];
        const MenuPlace& entry = kMenu[i];
        // The label gets the key sequence Alt plus the letter 'A'+i; for example, i = 3 gives
        // Alt+D and the tag "D.".
        auto* label = new ActionLabel(QString::fromLatin1(name.caption), QAccessible::Button,
                                      window, QKeySequence(Qt::ALT | Qt::Key(Qt::Key_A + i)));
        label->setAccessibleDescription(QString::fromLatin1(kMenuDescriptions[i]));
        // The label's own activated signal triggers the same action that a mouse click triggers
        // through eventFilter.
        connect(label, &ActionLabel::activated, commands.Action(name.command), &QAction::trigger);
        label->setObjectName(QStringLiteral("lblMenu%1").arg(i));
        label->setGeometry(Twips(entry.left, entry.top, entry.width, kMenuHeight));
        label->setFont(Tahoma(8.25));
        FitWidth(label);
        label->setCursor(Qt::PointingHandCursor);
        // Mouse tracking makes MouseMove arrive without a button held, which the hover lighting
        // needs.
        label->setMouseTracking(true);
        // The filter sees this label's mouse events before the label does.
        label->installEventFilter(this);
        // Labels 11 to 14 start in the system's text colour.
        if (i <= kLastColumnLabel)
            SetTextColour(label, kGrey);
        labels_[static_cast<std::size_t>(i)] = label;

        QLabel* tag = new QLabel(QStringLiteral("%1.").arg(QChar('A' + i)), window);
        tag->setObjectName(QStringLiteral("lblC%1").arg(i));
        tag->setGeometry(Twips(entry.tagLeft, entry.tagTop, kTagWidth, kMenuHeight));
        tag->setFont(Tahoma(9.75, true));
        FitWidth(tag);
        FitInk(tag);
        tag->setAutoFillBackground(true);
        // Tags stay green only until SetLit first touches them; after that, an unlit tag is pale
        // grey.
        SetTextColour(tag, kGreen);
        tags_[static_cast<std::size_t>(i)] = tag;
    }
    // Key preview: the shortcuts work whatever control has the focus.
    qApp->installEventFilter(this);
}

// Lit reads the state back from the font and palettes, with no flag of its own; all three must
// match.
bool MenuLabels::Lit(int index) const {
    if (index < 0 || index >= kCommandCount)
        return false;
    const QLabel* label = labels_[static_cast<std::size_t>(index)];
    const QLabel* tag = tags_[static_cast<std::size_t>(index)];
    return label->font().underline() && TextColour(label) == kBlue && TextColour(tag) == kBlue;
}

// A lit label is underlined and blue with a blue tag; an unlit one is grey
// with a pale grey tag.
void MenuLabels::SetLit(int index, bool lit) {
    // Out-of-range indexes are ignored, so unlighting a missing hover index does nothing.
    if (index < 0 || index >= kCommandCount)
        return;
    QLabel* label = labels_[static_cast<std::size_t>(index)];
    QFont font = label->font();
    font.setUnderline(lit);
    label->setFont(font);
    SetTextColour(label, lit ? kBlue : kGrey);
    SetTextColour(tags_[static_cast<std::size_t>(index)], lit ? kBlue : kPaleGrey);
}

void MenuLabels::HoverStep(int index) {
    // Without this check, hovering the same label again would light it and then unlight it at
    // once.
    if (index == hoverIndex_)
        return;
    SetLit(index, true);
    // The new label is lit before the old one goes dark.
    SetLit(hoverIndex_, false);
    hoverIndex_ = index;
}

bool MenuLabels::eventFilter(QObject* watched, QEvent* event) {
    // Because the filter is installed on the application, every key press anywhere passes here;
    // Key sorts out which ones count.
    if (event->type() == QEvent::KeyPress)
        return Key(watched, event);
    for (int i = 0; i < kCommandCount; ++i) {
        if (watched != labels_[static_cast<std::size_t>(i)])
            continue;
        switch (event->type()) {
            case QEvent::MouseMove:
                HoverStep(i);
                return true;
            case QEvent::MouseButtonPress:
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                    pressedMenu_ = i;
                return true;
            case QEvent::MouseButtonRelease: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                // Qt sends the release to the label that got the press, even after a drag. A
                // release outside the label's rect therefore cancels the click, as does a press on
                // another label.
                const bool click = mouse->button() == Qt::LeftButton && pressedMenu_ == i &&
                                   labels_[static_cast<std::size_t>(i)]->rect().contains(
                                       mouse->position().toPoint());
                // Reset on every release, so a stale press never counts toward a later click.
                pressedMenu_ = -1;
                if (click)
                    commands_.Action(kCommands[static_cast<std::size_t>(i)].command)->trigger();
                return true;
            }
            default:
                // Other label events go on to the label itself.
                return false;
        }
    }
    // Events of objects other than the labels pass through untouched.
    return false;
}

bool MenuLabels::Key(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only keys meant for this window: the dialogs keep their own.
    if (widget == nullptr || widget->window() != window_)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
        // Taken here: passed on, the key would come through this filter again
        // on its way up to the window.
        help_();
        return true;
    }
    // Alt with any other modifiers still counts. A to O gives 15 indexes, one for each command.
    if (!(key->modifiers() & Qt::AltModifier) || key->key() < Qt::Key_A || key->key() > Qt::Key_O)
        return false;
    const int index = key->key() - Qt::Key_A;
    // For example, Alt+G gives index 6, which triggers the command of kCommands[6].
    commands_.Action(kCommands[static_cast<std::size_t>(index)].command)->trigger();
    // The label of the triggered command is lit, as if the mouse had gone over it.
    HoverStep(index);
    return true;
}

}  // namespace marevo
