// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/DialogLook.h"

#include <QFontDatabase>
#include <QPalette>
#include <QWidget>
#include <initializer_list>

namespace marevo::look {

// The family is matched against the installed families without regard to case. Size and weight are
// applied after either branch, so the fallback face also gets the requested points and bold.
QFont DialogFont(const QString& family, double points, bool bold) {
    QFont font;
    if (QFontDatabase::families().contains(family, Qt::CaseInsensitive)) {
        font = QFont(family);
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        // The places were made for a narrow face.
        font.setStretch(QFont::SemiCondensed);
    }
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

namespace {

// Works on a copy of the widget's palette and sets it back whole, so roles not listed keep their
// colours.
void SetColour(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles,
               const QColor& colour) {
    QPalette palette = widget->palette();
    for (const QPalette::ColorRole role : roles) palette.setColor(role, colour);
    widget->setPalette(palette);
}

}  // namespace

void SetBackground(QWidget* widget, const QColor& colour) {
    SetColour(widget, {QPalette::Window, QPalette::Button, QPalette::Base}, colour);
    // Without auto-fill, the Window colour set above would not paint the widget's own area.
    widget->setAutoFillBackground(true);
}

void SetInk(QWidget* widget, const QColor& colour) {
    SetColour(widget, {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}, colour);
}

}  // namespace marevo::look
