// SPDX-License-Identifier: GPL-3.0-or-later
// Controls that screen readers and the keyboard can use: a label that acts
// as a control (the menu entries, the About window's links), a label that
// shows a figure under a caption of its own (the main window's counters),
// a combo box that is read by what it holds, a label that is read as a list
// of its lines, and decorations that assistive technologies don't meet.
//
// A plain QLabel is static text to an assistive technology and is never
// reached by Tab. These keep the look of a label and add what a control
// needs: a role, a name, an action, and a visible focus mark.
#pragma once

#include <QAccessible>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QString>

namespace marevo {

// A label the user runs like a button: Tab reaches it (a click does not
// take the focus, so the list or text the user works in keeps it), Enter or
// Space runs it, and an assistive technology's "press" runs it too. The
// focused one has a frame around its text.
class ActionLabel : public QLabel {
    Q_OBJECT
  public:
    // role: how an assistive technology presents it (a button, a link).
    // keys: its shortcut, where it has one, told to assistive technologies.
    ActionLabel(const QString& text, QAccessible::Role role, QWidget* parent,
                const QKeySequence& keys = {});

    QAccessible::Role AccessibleRole() const { return role_; }
    QKeySequence Keys() const { return keys_; }

  signals:
    // The user ran it from the keyboard or through an assistive technology.
    void activated();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    QAccessible::Role role_;
    QKeySequence keys_;
};

// The value of a counter: a screen reader says its caption with it
// ("Telexes in folder: 12"), as a sighted user reads the two labels.
class CaptionedValue : public QLabel {
    Q_OBJECT
  public:
    CaptionedValue(const QString& caption, QWidget* parent);

    // The caption followed by the value, as assistive technologies get it.
    QString SpokenText() const;

  private:
    QString caption_;
};

// A combo box whose accessible name is what it holds (its accessible name,
// else the caption of its buddy label) and whose value is the entry shown.
// Qt's own names a combo box on Linux by its entry alone, and leaves the
// caption to a label beside it: a box without one is announced as
// "Default" or "Search", never as the folder list or the search text.
class NamedComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit NamedComboBox(QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Selects the entry shown in the drop-down list, where assistive
    // technologies look for the chosen one.
    void SelectShownEntry();
};

// A label of several lines that a screen reader reads as a list of them,
// one entry a line, as a sighted user reads a column of lines.
class LineList : public QLabel {
    Q_OBJECT
  public:
    LineList(const QString& text, QWidget* parent);
};

// Leaves decoration (a picture or a line that tells nothing) out of what
// assistive technologies meet in the program's windows: a screen reader
// would announce it as an unnamed image or frame.
void HideFromAssistiveTechnologies(QWidget* decoration);

}  // namespace marevo
