// SPDX-License-Identifier: GPL-3.0-or-later
// The formatting rectangle of a text box: the viewport, less the document's
// own margin, measured from the client area that the viewport margins cut
// into.
#include "gui/TextMargin.h"

#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace marevo {

namespace {

// The client area in the box's own coordinates: the viewport with the
// margins around it given back.
QRect ClientArea(const MarginTextEdit& box) {
    return box.viewport()->geometry().marginsAdded(box.ClientMargins());
}

int DocumentMargin(const MarginTextEdit& box) {
    return static_cast<int>(std::lround(box.document()->documentMargin()));
}

}  // namespace

void TextMargin::GetRect(int& left, int& top, int& right, int& bottom) const {
    const QRect client = ClientArea(*Ctrl);
    const QRect viewport = Ctrl->viewport()->geometry().translated(-client.topLeft());
    const int inner = DocumentMargin(*Ctrl);
    left = viewport.left() + inner;
    top = viewport.top() + inner;
    right = viewport.left() + viewport.width() - inner;
    bottom = viewport.top() + viewport.height() - inner;
}

void TextMargin::SetRect(int left, int top, int right, int bottom) {
    const QRect client = ClientArea(*Ctrl);
    const int inner = DocumentMargin(*Ctrl);
    const QMargins margins(std::max(0, left - inner), std::max(0, top - inner),
                           std::max(0, client.width() - right - inner),
                           std::max(0, client.height() - bottom - inner));
    Ctrl->SetClientMargins(margins);
}

}  // namespace marevo
