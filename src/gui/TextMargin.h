// SPDX-License-Identifier: GPL-3.0-or-later
// The inner margin of the telex display: the text is laid out inside a
// formatting rectangle that can be read and set, so that it stands clear of
// the box's border.
#pragma once

#include <QMargins>
#include <QPlainTextEdit>

namespace marevo {

// A plain text box whose formatting rectangle can be moved in from the
// box's client area (the area inside its border and scroll bars).
class MarginTextEdit : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit MarginTextEdit(QWidget* parent = nullptr) : QPlainTextEdit(parent) {}

    // The space between the client area and the area the viewport covers.
    QMargins ClientMargins() const { return viewportMargins(); }
    void SetClientMargins(const QMargins& margins) { setViewportMargins(margins); }
};

// Reads and sets the formatting rectangle of one text box, in pixels of the
// box's client area; right and bottom lie just outside it.
class TextMargin {
  public:
    explicit TextMargin(MarginTextEdit* ctrl) : Ctrl(ctrl) {}

    void GetRect(int& left, int& top, int& right, int& bottom) const;
    void SetRect(int left, int top, int right, int bottom);

    MarginTextEdit* Ctrl;
};

}  // namespace marevo
