// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts and places of the program's windows: places given in twips on a
// screen of 15 twips to the pixel, Tahoma and Courier New with the system's
// own faces standing in where they are missing, and labels that grow to
// show a text wider than the place made for it.
#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QRect>
#include <QString>
#include <algorithm>

namespace marevo::look {

inline int Px(int twips) {
    return (twips + 7) / 15;
}
inline QRect Twips(int left, int top, int width, int height) {
    return {Px(left), Px(top), Px(width), Px(height)};
}

// The face where installed, else the system's font of that kind; a stand-in
// takes the stretch given (Tahoma is a narrow face, and the places were made
// for it).
inline QFont FontOf(const QString& family, QFontDatabase::SystemFont fallback, double points,
                    bool bold, int stretch) {
    QFont font;
    if (QFontDatabase::families().contains(family, Qt::CaseInsensitive)) {
        font = QFont(family);
    } else {
        font = QFontDatabase::systemFont(fallback);
        font.setStretch(stretch);
    }
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
inline QFont Tahoma(double points, bool bold = false, int stretch = QFont::SemiCondensed) {
    return FontOf(QStringLiteral("Tahoma"), QFontDatabase::GeneralFont, points, bold, stretch);
}
inline QFont CourierNew(double points) {
    return FontOf(QStringLiteral("Courier New"), QFontDatabase::FixedFont, points, false,
                  QFont::Unstretched);
}

// A label whose text is wider than its place (another font than the one the
// place was made for) grows to show it all: to the right, or to the left
// when it is right-aligned.
inline void FitWidth(QLabel* label) {
    const int needed = label->sizeHint().width();
    if (needed <= label->width())
        return;
    QRect place = label->geometry();
    if (label->alignment() & Qt::AlignRight)
        place.setLeft(place.right() + 1 - needed);
    else
        place.setWidth(needed);
    label->setGeometry(place);
}

// A label of one line whose letters reach beyond the top or bottom of its
// place (a stand-in face whose J goes below the line) grows as much at both
// ends, so that its text stays where it was and shows whole.
inline void FitInk(QLabel* label) {
    const QFontMetrics metrics(label->font());
    const QRect ink = metrics.tightBoundingRect(label->text());
    const int baseline = (label->height() - metrics.height()) / 2 + metrics.ascent();
    const int over = -(baseline + ink.top());
    const int under = baseline + ink.bottom() - (label->height() - 1);
    const int grow = std::max({over, under, 0});
    if (grow > 0)
        label->setGeometry(label->geometry().adjusted(0, -grow, 0, grow));
}

}  // namespace marevo::look
