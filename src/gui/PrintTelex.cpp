// SPDX-License-Identifier: GPL-3.0-or-later
// Printing a telex with its own page layout in twips, as the program always
// laid out its printouts: the printer's own margins and fonts play no part
// beyond its printable area.
#include "gui/PrintTelex.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextLayout>
#include <exception>
#include <stdexcept>

#include "gui/Look.h"
#include "gui/Prompts.h"

namespace marevo {
namespace {

// Measured from the top-left of the printable area; PageWriter converts it to printer pixels, e.g.
// 1000 pixels at 1200 dpi and 500 at 600 dpi.
constexpr double kMarginTwips = 1200;
constexpr double kTwipsPerInch = 1440;
constexpr double kFontPoints = 10;

// Every printing failure travels as this exception up to PrintTelex, which shows its text in a
// message box.
std::runtime_error Failure(const QString& text) {
    return std::runtime_error(text.toStdString());
}

// Why the printer could not be opened, in the words of the system where it
// gives them (a PDF file that can't be written).
QString OpenFailure(const QPrinter& printer) {
    // An empty output file name means a real printer; only its name can then be reported.
    const QString file = printer.outputFileName();
    if (file.isEmpty())
        return QStringLiteral("Can't print on %1").arg(printer.printerName());
    // Opening the file here tells what opening it there met; a file this
    // opening made is taken away again.
    const bool existed = QFile::exists(file);
    QFile probe(file);
    // Kept when the file can be opened here, so the failure lay with the printer itself rather
    // than with the file.
    QString reason = QStringLiteral("the printer could not start");
    // Append mode, so that probing an existing file leaves its contents as they were.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
        reason = probe.errorString();
    } else {
        probe.close();
        if (!existed)
            probe.remove();
    }
    return QStringLiteral("Can't write %1: %2").arg(QDir::toNativeSeparators(file), reason);
}

// The file's path when printing to PDF, else the printer's name; used for failures that happen
// after painting has begun.
QString Where(const QPrinter& printer) {
    return printer.outputFileName().isEmpty() ? printer.printerName()
                                              : QDir::toNativeSeparators(printer.outputFileName());
}

// The print position and the page, in the printer's pixels.
class PageWriter {
  public:
    // metrics_ takes the painter's font with the printer as device, so line spacing and ascent are
    // in printer pixels; the font must therefore be set before construction, as PrintLines does.
    PageWriter(QPrinter& printer, QPainter& painter, const PrintHeading& heading)
        : printer_(printer),
          painter_(painter),
          heading_(heading),
          metrics_(painter.font(), &printer) {
        // perTwip is pixels per twip; at 1200 dpi it is 1200 / 1440 ≈ 0.833, giving a margin of
        // 1000 pixels.
        const double perTwip = printer.resolution() / kTwipsPerInch;
        margin_ = kMarginTwips * perTwip;
        // The printable height in the same pixels, which Full compares against.
        height_ = printer.pageLayout().paintRectPixels(printer.resolution()).height();
    }

    // Starts a page: the print position goes back to the top margin and the page number is
    // advanced first, so the first page is numbered 1.
    void Heading() {
        y_ = margin_;
        ++page_;
        Line(heading_.Text(page_));
        y_ += metrics_.lineSpacing();  // the empty line under it
    }
    void Line(const QString& text) {
        // drawText places the baseline at the point given, so ascent is added to put the line's
        // top at y_.
        painter_.drawText(QPointF(margin_, y_ + metrics_.ascent()), text);
        y_ += metrics_.lineSpacing();
    }
    // y_ is where the next line would begin; with a height of 10000 and a margin of 1000, the page
    // counts as full once y_ passes 9000.
    bool Full() const { return y_ + margin_ > height_; }
    void NewPage() {
        // The page number reported is the one that could not be begun.
        if (!printer_.newPage())
            throw Failure(QStringLiteral("Printing on %1 failed at page %2")
                              .arg(Where(printer_))
                              .arg(page_ + 1));
        Heading();
    }

  private:
    QPrinter& printer_;
    QPainter& painter_;
    const PrintHeading& heading_;
    QFontMetricsF metrics_;
    double margin_ = 0;
    double height_ = 0;
    double y_ = 0;
    // Pages begun so far; 0 until the first Heading.
    int page_ = 0;
};

}  // namespace

QString PrintHeading::Text(int page) const {
    return QStringLiteral("File: %1,  Message: %2,  Created: %3   Page:%4")
        .arg(folder)
        .arg(record)
        .arg(created)
        .arg(page);
}

QStringList DisplayLines(QPlainTextEdit* box) {
    QTextDocument* document = box->document();
    // Null when the document uses another layout; blocks are then taken as they already stand.
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document->documentLayout());
    QStringList lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // The box lays out only what it has shown; the rest is laid out now,
        // at the box's width.
        if (layout != nullptr)
            layout->ensureBlockLayout(block);
        const QString text = block.text();
        const QTextLayout* blockLayout = block.layout();
        // No lines means the block was never laid out; it is then printed as a single unwrapped
        // line.
        const int count = blockLayout != nullptr ? blockLayout->lineCount() : 0;
        if (count == 0) {
            lines << text.left(kPrintLineLength);
            continue;
        }
        for (int i = 0; i < count; ++i) {
            const QTextLine line = blockLayout->lineAt(i);
            // Each wrapped line is a slice of the block's text, cut to kPrintLineLength; a
            // 100-character unwrapped line keeps its first 79.
            lines << text.mid(line.textStart(), line.textLength()).left(kPrintLineLength);
        }
    }
    // Guarantees at least one line, so PrintLines always prints a page carrying the heading.
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

void PrintLines(QPrinter& printer, const PrintHeading& heading, const QStringList& lines) {
    QPainter painter;
    if (!painter.begin(&printer))
        throw Failure(OpenFailure(printer));
    // The font must be in place before PageWriter reads the painter's font for its metrics.
    painter.setFont(look::CourierNew(kFontPoints));
    PageWriter writer(printer, painter, heading);
    writer.Heading();
    for (qsizetype j = 0; j < lines.size(); ++j) {
        writer.Line(lines[j]);
        // A new page begins only when another line follows; if the last of three lines fills the
        // page, j + 1 equals 3 and no blank page is added.
        if (writer.Full() && j + 1 < lines.size())
            writer.NewPage();
    }
    // end() returning false means the job failed after painting had begun.
    if (!painter.end())
        throw Failure(QStringLiteral("Printing on %1 failed").arg(Where(printer)));
}

QString ProposedPdfName(const QString& folder, const QString& caption) {
    // Each character a file name can't hold, and each control character, becomes '-'; the caption
    // "A:B/C" proposes "A-B-C.pdf".
    QString name = caption.trimmed();
    for (QChar& c : name) {
        if (QStringLiteral(":/\\*?\"<>|").contains(c) || c.unicode() < 32)
            c = QLatin1Char('-');
    }
    // A caption that is empty or only spaces proposes "Telex.pdf".
    if (name.isEmpty())
        name = QStringLiteral("Telex");
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

bool PrintTelex(QWidget* parent, QPlainTextEdit* telex, const PrintHeading& heading) {
    try {
        QPrinter printer(QPrinter::HighResolution);
        if (Prompts::PrintersInstalled()) {
            // A cancelled dialog returns false with no message.
            if (!Prompts::ChoosePrinter(parent, printer))
                return false;
        } else {
            const QString documents =
                QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            const QString file = Prompts::SaveFile(parent, QStringLiteral("Print telex to PDF"),
                                                   ProposedPdfName(documents, heading.created),
                                                   QStringLiteral("PDF files (*.pdf)"));
            if (file.isEmpty())
                return false;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
        }
        // Any exception thrown by PrintLines is caught below and reported.
        PrintLines(printer, heading, DisplayLines(telex));
        return true;
    } catch (const std::exception& error) {
        Prompts::Message(parent, QString::fromStdString(error.what()), QMessageBox::NoIcon);
        return false;
    }
}

}  // namespace marevo
