// SPDX-License-Identifier: GPL-3.0-or-later
// Printing a telex into a PDF printer, read back with pdftotext: the heading
// on every page, the display's lines as the box wraps them and cut to 79
// characters, the page breaks, and the command of the main window with no
// printer installed.
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>

#include "gui/Look.h"
#include "gui/PrintTelex.h"
#include "widget_tests.h"
#include "window_support.h"

using namespace marevo;
using namespace marevo::gui_test;

namespace {

const PrintHeading kHeading{QStringLiteral(" 'Default"), 3, QStringLiteral("05 Mar 2024 12:00")};

QString HeadingLine(int page) {
    return QStringLiteral("File:  'Default,  Message: 3,  Created: 05 Mar 2024 12:00   Page:%1")
        .arg(page);
}

// The width in points of one character of the printer's font, for pdftotext
// to put every character in its column.
QString Pitch() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const double pixels =
        QFontMetricsF(look::CourierNew(10), &printer).horizontalAdvance(QLatin1Char('x'));
    return QString::number(pixels * 72.0 / printer.resolution());
}

// The pages of a PDF as pdftotext lays them out, each a list of lines
// without the trailing blanks.
QList<QStringList> PdfPages(const QString& file) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-fixed"), Pitch(), file, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("pdftotext failed on %s", qPrintable(file));
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    QList<QStringList> result;
    for (const QString& page : pages) {
        QStringList lines;
        for (QString line : page.split(QLatin1Char('\n'))) {
            while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
            lines << line;
        }
        while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
        while (!lines.isEmpty() && lines.front().isEmpty()) lines.removeFirst();
        // The left margin becomes blanks in front of every line.
        qsizetype indent = -1;
        for (const QString& line : lines) {
            if (line.isEmpty())
                continue;
            const qsizetype blanks =
                line.size() -
                QString(line).remove(QRegularExpression(QStringLiteral("^ +"))).size();
            indent = indent < 0 ? blanks : std::min(indent, blanks);
        }
        for (QString& line : lines) line = line.mid(std::max<qsizetype>(indent, 0));
        result << lines;
    }
    return result;
}

// A telex display: a box of the given width, in a fixed-pitch font.
class TelexBox {
  public:
    explicit TelexBox(const QString& text, int width = 1000) {
        box.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        box.resize(width, 300);
        box.setPlainText(text);
        box.show();
    }
    QPlainTextEdit box;
};

class Pdf {
  public:
    QString Print(const QStringList& lines) {
        const QString file = dir.filePath(QStringLiteral("telex%1.pdf").arg(++count));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(file);
        PrintLines(printer, kHeading, lines);
        return file;
    }
    QTemporaryDir dir;
    int count = 0;
};

}  // namespace

class PrintTest : public QObject {
    Q_OBJECT
  private slots:
    void onePageWithHeadingAndLinesCutAt79();
    void linesAreTheDisplaysWrappedLines();
    void emptyDisplayPrintsOneEmptyLine();
    void pageBreakLeavesNoHeadingOnlyPage();
    void commandPrintsIntoAPdfWithoutAPrinter();
};

void PrintTest::onePageWithHeadingAndLinesCutAt79() {
    const QString longLine = QString(60, QLatin1Char('a')) + QString(40, QLatin1Char('b'));
    TelexBox display(QStringLiteral("zczc 123\n") + longLine + QStringLiteral("\n\nnnnn"));
    const QStringList lines = DisplayLines(&display.box);
    QCOMPARE(lines, (QStringList{"zczc 123", longLine.left(79), "", "nnnn"}));

    Pdf pdf;
    const QList<QStringList> pages = PdfPages(pdf.Print(lines));
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0],
             (QStringList{HeadingLine(1), "", "zczc 123", longLine.left(79), "", "nnnn"}));
}

void PrintTest::linesAreTheDisplaysWrappedLines() {
    QString text;
    for (int word = 0; word < 40; ++word)
        text += QStringLiteral("word%1 ").arg(word, 2, 10, QLatin1Char('0'));
    TelexBox display(text.trimmed(), 200);
    const QStringList lines = DisplayLines(&display.box);
    QVERIFY(lines.size() > 3);
    // Each is one line of the box as it lays the text out.
    const QTextLayout* layout = display.box.document()->firstBlock().layout();
    QCOMPARE(lines.size(), layout->lineCount());
    for (int i = 0; i < lines.size(); ++i) {
        const QTextLine line = layout->lineAt(i);
        QCOMPARE(lines[i], text.trimmed().mid(line.textStart(), line.textLength()));
    }
    QCOMPARE(lines.join(QString()), text.trimmed());
}

void PrintTest::emptyDisplayPrintsOneEmptyLine() {
    TelexBox display{QString()};
    QCOMPARE(DisplayLines(&display.box), QStringList{QString()});
    Pdf pdf;
    const QList<QStringList> pages = PdfPages(pdf.Print({QString()}));
    QCOMPARE(pages, (QList<QStringList>{{HeadingLine(1)}}));
}

void PrintTest::pageBreakLeavesNoHeadingOnlyPage() {
    QStringList many;
    for (int i = 1; i <= 150; ++i)
        many << QStringLiteral("line %1").arg(i, 3, 10, QLatin1Char('0'));
    Pdf pdf;
    const QList<QStringList> pages = PdfPages(pdf.Print(many));
    QVERIFY(pages.size() >= 2);
    // Every page begins with its heading and an empty line; the lines go on
    // from page to page without a gap.
    QStringList printed;
    for (int p = 0; p < pages.size(); ++p) {
        QCOMPARE(pages[p].mid(0, 2), (QStringList{HeadingLine(p + 1), QString()}));
        printed << pages[p].mid(2);
    }
    QCOMPARE(printed, many);

    // A telex that ends exactly where the first page is full prints one page;
    // one line more begins the second page with that line.
    const qsizetype fit = pages[0].size() - 2;
    QCOMPARE(PdfPages(pdf.Print(many.mid(0, fit))).size(), 1);
    const QList<QStringList> two = PdfPages(pdf.Print(many.mid(0, fit + 1)));
    QCOMPARE(two.size(), 2);
    QCOMPARE(two[1], (QStringList{HeadingLine(2), QString(), many[fit]}));
}

void PrintTest::commandPrintsIntoAPdfWithoutAPrinter() {
    WindowRun run;
    run.WriteDefault({{"to master\r\neta 0600", MakeDate(2024, 3, 5, 12, 0)},
                      {"older telex", MakeDate(2024, 3, 1, 9, 30)}});
    run.Start();
    run.ShowDefaultTelex(0);
    const QString proposed =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(QStringLiteral("05 Mar 2024 12-00.pdf"));

    // Cancelled: nothing printed, nothing counted.
    run.Trigger("actionPrintTelex");
    QCOMPARE(Prompts::Shown(), QStringList{proposed});
    QCOMPARE(run.Counter("Print"), std::string());

    // A file that can't be written: the failure's description, no count.
    const QString lost = run.home.filePath(QStringLiteral("gone/telex.pdf"));
    Prompts::QueueSaveFile(lost);
    run.Trigger("actionPrintTelex");
    QCOMPARE(Prompts::Shown().size(), 3);
    QVERIFY2(Prompts::Shown()[2].startsWith(QStringLiteral("Can't write ") + lost + ": "),
             qPrintable(Prompts::Shown()[2]));
    QCOMPARE(run.Counter("Print"), std::string());

    const QString file = run.home.filePath(QStringLiteral("telex.pdf"));
    Prompts::QueueSaveFile(file);
    run.Trigger("actionPrintTelex");
    QCOMPARE(run.Counter("Print"), std::string("1"));
    QCOMPARE(PdfPages(file),
             (QList<QStringList>{{QStringLiteral("File:  'Default,  Message: 0,  Created: 05 Mar "
                                                 "2024 12:00   Page:1"),
                                  "", "to master", "eta 0600"}}));

    // With a printer installed the print dialog picks it, and no file is
    // asked for; cancelled, nothing is printed.
    Prompts::SetPrintersInstalled(true);
    const qsizetype shown = Prompts::Shown().size();
    run.Trigger("actionPrintTelex");
    QCOMPARE(Prompts::Shown().mid(shown), QStringList{QStringLiteral("Print")});
    QCOMPARE(run.Counter("Print"), std::string("1"));
}

MAREVO_WIDGET_TEST(PrintTest)
#include "print_test.moc"
