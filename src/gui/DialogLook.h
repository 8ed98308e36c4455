// SPDX-License-Identifier: GPL-3.0-or-later
// Places, fonts and colours of the program's dialogs: places are given in
// twips (15 to the pixel), and the faces they were made for (Tahoma, MS Sans
// Serif) fall back to the system's sans-serif, a little condensed, where
// they are not installed.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QWidget;

namespace marevo::look {

inline int Px(int twips) {
    return (twips + 7) / 15;
}
inline QRect Twips(int left, int top, int width, int height) {
    return {Px(left), Px(top), Px(width), Px(height)};
}

// family at points, or the system's sans-serif in its place.
QFont DialogFont(const QString& family, double points, bool bold = false);

// Sets the background of a widget (and of its button face) to colour.
void SetBackground(QWidget* widget, const QColor& colour);
// Sets the colour of a widget's text.
void SetInk(QWidget* widget, const QColor& colour);

}  // namespace marevo::look
