// SPDX-License-Identifier: GPL-3.0-or-later
// Printing the shown telex as the display lays it out: its lines as the box
// wraps them, under a heading that names the folder, the telex and the page,
// on the printer the user picks, or into a PDF file when no printer is
// installed.
#pragma once

#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QPrinter;
class QWidget;

namespace marevo {

// Most characters printed of one display line.
inline constexpr int kPrintLineLength = 79;

// What the heading of every page names.
struct PrintHeading {
    QString folder;   // caption of the shown folder
    int record = 0;   // the telex's record number
    QString created;  // the telex's caption in the telex list

    // "File: folder,  Message: record,  Created: created   Page:page".
    QString Text(int page) const;
};

// The lines of a text box as it shows them, its own wrapping included, each
// cut to kPrintLineLength characters. An empty box shows one empty line.
QStringList DisplayLines(QPlainTextEdit* box);

// Prints lines in Courier New 10 pt (the system's fixed-pitch font where it
// is missing), 1200 twips from the left and top of the printable area, with
// the heading and an empty line at the top of every page; a page is full
// when a line ends within 1200 twips of the bottom, and a new page begins
// only for a line that follows. Throws std::runtime_error with the failure's
// description when the printer can't be opened or fails.
void PrintLines(QPrinter& printer, const PrintHeading& heading, const QStringList& lines);

// The command: the user picks the printer in the standard print dialog, or,
// with no printer installed, names a PDF file (the telex's caption in the
// documents folder is proposed); then the display's lines are printed. A
// failure is shown in a message box with its description. Returns whether
// the telex was printed (false also when the user cancelled).
bool PrintTelex(QWidget* parent, QPlainTextEdit* telex, const PrintHeading& heading);

// The PDF file name proposed for a telex of this caption in folder: the
// caption with the characters a file name can't hold (':' among them) made
// '-', and ".pdf".
QString ProposedPdfName(const QString& folder, const QString& caption);

}  // namespace marevo
