// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/AccessibleControls.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTimer>

namespace marevo {
namespace {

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
        QTimer::singleShot(0, label, [label] {
            if (label)
                emit label->activated();
        });
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == pressAction() && !Label()->Keys().isEmpty())
            return {Label()->Keys().toString(QKeySequence::NativeText)};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

  private:
    ActionLabel* Label() const { return static_cast<ActionLabel*>(widget()); }
};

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
        return Box()->isEditable() ? child(1) : nullptr;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == showMenuAction() || name == pressAction())
            Box()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == showMenuAction())
            return {QKeySequence(Qt::ALT | Qt::Key_Down).toString(QKeySequence::NativeText)};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

  private:
    NamedComboBox* Box() const { return static_cast<NamedComboBox*>(widget()); }
};

QAccessibleInterface* ControlFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(ActionLabel::staticMetaObject.className()))
        return new ActionLabelAccessible(static_cast<ActionLabel*>(object));
    if (className == QLatin1String(CaptionedValue::staticMetaObject.className()))
        return new CaptionedValueAccessible(static_cast<CaptionedValue*>(object));
    if (className == QLatin1String(NamedComboBox::staticMetaObject.className()))
        return new NamedComboBoxAccessible(static_cast<NamedComboBox*>(object));
    // A window made of a plain QWidget (the main window) is a frame to
    // assistive technologies, as a QMainWindow is; Qt makes it a filler.
    const QMetaObject* meta = object->metaObject();
    if (object->isWidgetType() && static_cast<QWidget*>(object)->isWindow() &&
        className == QLatin1String(meta->className()) &&
        meta->superClass() == &QWidget::staticMetaObject)
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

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
    setFocusPolicy(Qt::TabFocus);
}

void ActionLabel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // Held down, the key would run the command over and over.
        if (!event->isAutoRepeat())
            emit activated();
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
    frame = frame.adjusted(-2, 0, 1, 0).intersected(rect().adjusted(0, 0, -1, -1));
    QPainter painter(this);
    painter.setPen(QPen(palette().color(foregroundRole()), 1));
    painter.drawRect(frame);
}

void ActionLabel::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    update();
}

void ActionLabel::focusOutEvent(QFocusEvent* event) {
    QLabel::focusOutEvent(event);
    update();
}

CaptionedValue::CaptionedValue(const QString& caption, QWidget* parent)
    : QLabel(parent), caption_(caption) {
    InstallFactory();
}

QString CaptionedValue::SpokenText() const {
    return text().isEmpty() ? caption_ : caption_ + QLatin1Char(' ') + text();
}

NamedComboBox::NamedComboBox(QWidget* parent) : QComboBox(parent) {
    InstallFactory();
}

}  // namespace marevo
