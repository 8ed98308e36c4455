/*
 * Sets the look of dialog widgets: a font taken from the named family when it is installed, or
 * else from the system's general face set semi-condensed, and background or text colours written
 * into a copy of one widget's palette that is then set back on that widget.
 */
#include "ui/DialogLook.h"

#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

namespace marevo::look {

QFont DialogFont(const QString& family, double points, bool bold) {
    QFont font;
    // The family is looked up without regard to letter case.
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

void SetBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Button, colour);
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
    // Without this, a plain widget leaves its Window colour unpainted, and the new background
    // wouldn't show.
    widget->setAutoFillBackground(true);
}

void SetInk(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

}  // namespace marevo::look
