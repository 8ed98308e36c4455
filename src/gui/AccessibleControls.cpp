// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/AccessibleControls.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QDialog>
#include <QHash>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <utility>

namespace marevo {
namespace {

// Presents an ActionLabel with the role it was built with. Its name is its text unless an
// accessible name is set, its accelerator is its shortcut, and its press action emits activated().
class ActionLabelAccessible : public QAccessibleWidget {
  public:
    explicit ActionLabelAccessible(ActionLabel* label)
        : QAccessibleWidget(label, label->AccessibleRole()) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return Label()->text();
        if (kind == QAccessible::Accelerator)
            return Label()->Keys().toString(QKeySequence::NativeText);
        return QAccessibleWidget::text(kind);
    }

    // Press comes first, ahead of whatever the base class offers.
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // Later, from the event loop: a command may open a modal window, and
        // the assistive technology waits for this call to return until then.
        QPointer<ActionLabel> label = Label();
        // The label is the timer's context, so a label deleted before the event loop runs drops
        // the call; the QPointer check covers the same case inside the lambda.
        QTimer::singleShot(0, label, [label] {
            if (label)
                emit label->activated();
        });
    }

    // The shortcut belongs to press alone, and only when the label has one; an empty sequence
    // falls through to the base class, which gives none of its own.
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == pressAction() && !Label()->Keys().isEmpty())
            return {Label()->Keys().toString(QKeySequence::NativeText)};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

  private:
    ActionLabel* Label() const { return static_cast<ActionLabel*>(widget()); }
};

// The name is the caption with the value, from SpokenText(), unless an accessible name is set; the
// value is the label's bare text, for example "12".
class CaptionedValueAccessible : public QAccessibleWidget {
  public:
    explicit CaptionedValueAccessible(CaptionedValue* value)
        : QAccessibleWidget(value, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<CaptionedValue*>(widget())->SpokenText();
        if (kind == QAccessible::Value)
            return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

// The value is the typed text of an editable box, which need not be an entry of the list, else the
// current entry. The name is the one the base class finds (set or from the buddy), falling back to
// the value, so a box with neither still has a name.
class NamedComboBoxAccessible : public QAccessibleWidget {
  public:
    explicit NamedComboBoxAccessible(NamedComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return Box()->isEditable() ? Box()->lineEdit()->text() : Box()->currentText();
        QString text = QAccessibleWidget::text(kind);  // the name set, or the buddy's
        if (kind == QAccessible::Name && text.isEmpty())
            text = this->text(QAccessible::Value);
        return text;
    }

    // The drop-down list, and the edit field of an editable box.
    int childCount() const override { return Box()->isEditable() ? 2 : 1; }
    // Child 0 is always the drop-down view, and child 1 is the line edit only when the box is
    // editable; indexOfChild maps them back the same way.
    QAccessibleInterface* child(int index) const override {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(Box()->view());
        if (index == 1 && Box()->isEditable())
            return QAccessible::queryAccessibleInterface(Box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child->object() == Box()->view())
            return 0;
        if (Box()->isEditable() && child->object() == Box()->lineEdit())
            return 1;
        return -1;
    }
    // The edit field has the keys while the box has the focus.
    QAccessibleInterface* focusChild() const override {
        // A box that isn't editable reports no focused child: the focus stays on the box itself.
        return Box()->isEditable() ? child(1) : nullptr;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    // Show-menu and press both open the popup.
    void doAction(const QString& name) override {
        if (name == showMenuAction() || name == pressAction())
            Box()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }
    // Alt+Down is the key reported for show-menu.
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == showMenuAction())
            return {QKeySequence(Qt::ALT | Qt::Key_Down).toString(QKeySequence::NativeText)};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

  private:
    NamedComboBox* Box() const { return static_cast<NamedComboBox*>(widget()); }
};

// One line of a LineList: an entry of its list, with no widget of its own.
class LineAccessible : public QAccessibleInterface {
  public:
    // The list's interface owns the lines: it deletes them when it goes, so list_ stays valid for
    // as long as a line does.
    LineAccessible(QAccessibleInterface* list, int line) : list_(list), line_(line) {}

    bool isValid() const override { return list_->isValid(); }
    // A line has no QObject, so WindowAccessible keeps it among the children rather than testing
    // it for the decoration flag.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_->window(); }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return list_; }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    // A line index past the end of the current text gives an empty name, because value() returns
    // an empty string.
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? Lines().value(line_) : QString();
    }
    void setText(QAccessible::Text /*kind*/, const QString& /*text*/) override {}
    QRect rect() const override {
        // The line's band of the label, on the screen.
        const auto* label = static_cast<const QLabel*>(list_->object());
        const QRect inside = label->contentsRect();
        const int height = label->fontMetrics().lineSpacing();
        const QRect band(inside.left(), inside.top() + line_ * height, inside.width(), height);
        return QRect(label->mapToGlobal(band.topLeft()), band.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    // Only readOnly is set; the line is never focusable or selectable.
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }

  private:
    // Splitting on '\n' matches childCount(): "a\nb" gives two lines, and an empty text gives one
    // empty line.
    QStringList Lines() const {
        return static_cast<const QLabel*>(list_->object())->text().split(QLatin1Char('\n'));
    }

    QAccessibleInterface* list_;
    int line_;
};

class LineListAccessible : public QAccessibleWidget {
  public:
    explicit LineListAccessible(LineList* label) : QAccessibleWidget(label, QAccessible::List) {}
    // Each line made by child() is registered with QAccessible, and is unregistered and deleted
    // here through its id.
    ~LineListAccessible() override {
        for (const QAccessible::Id id : std::as_const(lines_))
            QAccessible::deleteAccessibleInterface(id);
    }
    LineListAccessible(const LineListAccessible&) = delete;
    LineListAccessible& operator=(const LineListAccessible&) = delete;

    // One more than the number of newlines, so an empty label still has one child.
    int childCount() const override {
        const QString text = static_cast<QLabel*>(widget())->text();
        return static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
    }
    // Lines are made on first request and cached by index, so the same index always returns the
    // same interface and id. The method is const, hence the mutable hash and the const_cast.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Made once a line and kept, as assistive technologies hold them
        // by their id.
        if (!lines_.contains(index)) {
            lines_.insert(index, QAccessible::registerAccessibleInterface(new LineAccessible(
                                     const_cast<LineListAccessible*>(this), index)));
        }
        return QAccessible::accessibleInterface(lines_.value(index));
    }
    // A line kept from longer text, whose index is now at or past childCount(), gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto line = lines_.cbegin(); line != lines_.cend(); ++line) {
            if (QAccessible::accessibleInterface(line.value()) == child)
                return line.key() < childCount() ? line.key() : -1;
        }
        return -1;
    }
    // x and y are screen coordinates, as rect() is; the scan creates each line's interface as it
    // tests it.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i) {
            if (child(i)->rect().contains(x, y))
                return child(i);
        }
        return nullptr;
    }

  private:
    // Maps each line index to the registry id of its interface.
    mutable QHash<int, QAccessible::Id> lines_;
};

// The widget property that marks a decoration.
const char* const kDecoration = "marevoDecoration";

// A window of the program, its decorations left out of its children.
class WindowAccessible : public QAccessibleWidget {
  public:
    WindowAccessible(QWidget* window, QAccessible::Role role) : QAccessibleWidget(window, role) {}

    // Children() is rebuilt on every call, so the indices shift as soon as a widget gains or loses
    // the decoration flag.
    int childCount() const override { return static_cast<int>(Children().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QAccessibleInterface*> children = Children();
        return index >= 0 && index < children.size() ? children.at(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return static_cast<int>(Children().indexOf(const_cast<QAccessibleInterface*>(child)));
    }

  private:
    // Keeps the base class's children in order, skipping null entries and any child whose object
    // has the decoration property set to true.
    QList<QAccessibleInterface*> Children() const {
        QList<QAccessibleInterface*> children;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* child = QAccessibleWidget::child(i);
            if (child != nullptr &&
                (child->object() == nullptr || !child->object()->property(kDecoration).toBool()))
                children << child;
        }
        return children;
    }
};

// Qt calls installed factories with the object's class name and then with each base class name in
// turn. Because the control names are matched exactly, a subclass of a control gets that control's
// interface when Qt reaches the control's own class name.
QAccessibleInterface* ControlFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(ActionLabel::staticMetaObject.className()))
        return new ActionLabelAccessible(static_cast<ActionLabel*>(object));
    if (className == QLatin1String(CaptionedValue::staticMetaObject.className()))
        return new CaptionedValueAccessible(static_cast<CaptionedValue*>(object));
    if (className == QLatin1String(NamedComboBox::staticMetaObject.className()))
        return new NamedComboBoxAccessible(static_cast<NamedComboBox*>(object));
    if (className == QLatin1String(LineList::staticMetaObject.className()))
        return new LineListAccessible(static_cast<LineList*>(object));
    // The program's own windows. One made of a plain QWidget (the main
    // window) is a frame to assistive technologies, as a QMainWindow is; Qt
    // makes it a filler.
    const QMetaObject* meta = object->metaObject();
    // The window cases answer only the call made with the object's own class name; non-widgets,
    // non-windows and base class names return null, and Qt falls back to its own interfaces.
    if (!object->isWidgetType() || !static_cast<QWidget*>(object)->isWindow() ||
        className != QLatin1String(meta->className()))
        return nullptr;
    auto* window = static_cast<QWidget*>(object);
    // A window class derived directly from QWidget.
    if (meta->superClass() == &QWidget::staticMetaObject)
        return new WindowAccessible(window, QAccessible::Window);
    // Only dialog classes in this namespace; a plain QDialog or one of Qt's own dialogs stays with
    // Qt.
    if (qobject_cast<QDialog*>(object) != nullptr &&
        className.startsWith(QLatin1String("marevo::")))
        return new WindowAccessible(window, QAccessible::Dialog);
    return nullptr;
}

// The static is initialised once, so however many controls call this, the factory is installed a
// single time.
void InstallFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(ControlFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace

ActionLabel::ActionLabel(const QString& text, QAccessible::Role role, QWidget* parent,
                         const QKeySequence& keys)
    : QLabel(text, parent), role_(role), keys_(keys) {
    InstallFactory();
    // Tab reaches the label, but a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
}

void ActionLabel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The keypad flag is masked out so that keypad Enter counts as plain, while Ctrl+Space and the
    // like go on to QLabel.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // Held down, the key would run the command over and over.
        if (!event->isAutoRepeat())
            emit activated();
        // Auto-repeats are accepted too, so they don't reach the parent.
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void ActionLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // A frame around the text in its own colour, inside the label's place.
    QRect frame = style()->itemTextRect(fontMetrics(), contentsRect(), alignment(), true, text());
    // Widens the text rectangle by 2 pixels on the left and 1 on the right, then clips it to the
    // widget less its last column and row, so the 1-pixel pen is drawn inside the label.
    frame = frame.adjusted(-2, 0, 1, 0).intersected(rect().adjusted(0, 0, -1, -1));
    QPainter painter(this);
    painter.setPen(QPen(palette().color(foregroundRole()), 1));
    painter.drawRect(frame);
}

void ActionLabel::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    // Repaints so that the focus frame appears, and disappears again on focus-out.
    update();
}

void ActionLabel::focusOutEvent(QFocusEvent* event) {
    QLabel::focusOutEvent(event);
    update();
}

LineList::LineList(const QString& text, QWidget* parent) : QLabel(text, parent) {
    InstallFactory();
}

void HideFromAssistiveTechnologies(QWidget* decoration) {
    InstallFactory();
    // The property only marks the widget; WindowAccessible reads it when it lists a window's
    // children, which is why the factory is installed here as well.
    decoration->setProperty(kDecoration, true);
}

CaptionedValue::CaptionedValue(const QString& caption, QWidget* parent)
    : QLabel(parent), caption_(caption) {
    InstallFactory();
}

QString CaptionedValue::SpokenText() const {
    // "Telexes in folder:" with "12" gives "Telexes in folder: 12"; an empty value gives the
    // caption alone.
    return text().isEmpty() ? caption_ : caption_ + QLatin1Char(' ') + text();
}

NamedComboBox::NamedComboBox(QWidget* parent) : QComboBox(parent) {
    InstallFactory();
    // Screen readers read the entry shown as the one selected in the box's
    // list; Qt selects it there only when the list drops down.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { SelectShownEntry(); });
    // The list being filled is watched too, so the selection is set once the model has its rows.
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this] { SelectShownEntry(); });
}

void NamedComboBox::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    // An entry chosen with the box's signals blocked is drawn all the same.
    SelectShownEntry();
}

void NamedComboBox::SelectShownEntry() {
    QItemSelectionModel* selection = view()->selectionModel();
    // With no selection model there is nowhere to mark the entry.
    if (selection == nullptr)
        return;
    const QModelIndex shown = model()->index(currentIndex(), modelColumn(), rootModelIndex());
    // currentIndex() is -1 for an empty box, which gives an invalid index: the selection is
    // cleared.
    if (!shown.isValid())
        selection->clearSelection();
    else if (!selection->isSelected(shown))
        selection->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect);
}

}  // namespace marevo
