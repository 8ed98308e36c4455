// SPDX-License-Identifier: GPL-3.0-or-later
// The colours of the main window and how a control's text colour is set and
// read; shared by the files that build the window and light its labels.
#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace marevo::look {

inline const QColor kBlue(80, 104, 143);       // lit labels, values, list and display text
inline const QColor kGrey(80, 87, 80);         // unlit labels, counter captions
inline const QColor kPaleGrey(160, 168, 160);  // unlit tags
inline const QColor kGreen(181, 209, 163);     // tags before any hover

inline void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

inline QColor TextColour(const QWidget* widget) {
    return widget->palette().color(QPalette::WindowText);
}

}  // namespace marevo::look
