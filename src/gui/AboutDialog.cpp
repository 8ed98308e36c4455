// SPDX-License-Identifier: GPL-3.0-or-later
// The About window: its pictures and labels at their places, the link
// highlighting and the clicks on the links.
#include "gui/AboutDialog.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>

#include "gui/AccessibleControls.h"
#include "gui/Look.h"
#include "gui/Prompts.h"
#include "gui/QtView.h"
#include "session/AboutFigures.h"

#ifndef MAREVO_VERSION
// Used unless the build defines the version, mail and web address itself.
#define MAREVO_VERSION "0.0"
#endif
#ifndef MAREVO_MAIL
#define MAREVO_MAIL ""
#endif
#ifndef MAREVO_WEB
#define MAREVO_WEB ""
#endif

// The pictures are built into the library; a static library has to ask for
// its resources itself.
static void InitPictures() {
    Q_INIT_RESOURCE(marevo);
}

namespace marevo {
namespace {

using look::Twips;

// Label numbers: each names a slot in labels_ and is the suffix of the label's object name
// Label1_n.
constexpr int kVersion = 12, kMail = 3, kWeb = 15;
// SetLink paints a lit link in this colour, and LinkLit compares against it.
const QColor kLinkBlue(0, 0, 255);

// One caption label: its own number n and its place in twips; BuildLabels gives every caption a
// height of 255.
struct Caption {
    int n;
    const char* text;
    int left, top, width;
    int value;  // the label it captions
};

// The captions before each figure and link.
constexpr Caption kCaptions[] = {
    {2, "E-Mail:", 3240, 885, 975, kMail},          {16, "Web:", 3240, 1245, 975, kWeb},
    {4, "Program Installed:", 3240, 1680, 1455, 7}, {5, "Program Started:", 3240, 1920, 1335, 8},
    {6, "Total Time Used", 3240, 2160, 1335, 9},    {10, "Files Decoded:", 3240, 2400, 1335, 11},
};

const char* const kNotice =
    "Marevo keeps the telexes that the ship's Inmarsat-C terminal receives: one archive of "
    "folders to read, search, file and print them.";
const char* const kDisclaimer =
    "Marevo is free software under the GNU General Public License, version 3 or later, "
    "without warranty of any kind. Keep a copy of the work folder with the ship's records.";

// Draws the SVG at size * scale device pixels and marks the pixmap with that ratio, so it covers
// size logical pixels with sharp lines. With size 205x253 and scale 2, the pixmap holds 410x506
// pixels. The transparent fill lets the background show where the picture draws nothing.
QPixmap Picture(const QString& name, QSize size, qreal scale) {
    QSvgRenderer renderer(name);
    QPixmap pixmap(size * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

// Only the text role changes, in a copy of the label's own palette; the other colours stay as they
// were.
void SetColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

}  // namespace

AboutDialog::AboutDialog(const Settings& settings, double secondsNow, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    // The resources must be registered before BuildPictures loads the SVG files.
    InitPictures();
    setObjectName(QStringLiteral("tlxAbout"));
    setWindowTitle(QStringLiteral("About Marevo"));
    if (parent != nullptr)
        setWindowIcon(parent->windowIcon());
    setFont(look::Tahoma(8.25));
    setFixedSize(look::Px(7455), look::Px(4680));
    // Moves over the background unlight the links.
    setMouseTracking(true);

    // The default Tab order follows creation order. The links, made in BuildLabels, therefore come
    // before the Ok button made last.
    BuildPictures();
    BuildLabels(settings, secondsNow);
    BuildSeparators();
    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setGeometry(Twips(6150, 4200, 1215, 375));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Enter at once closes the window, as the default button; the links
    // come first in the Tab order.
    ok->setFocus();
}

void AboutDialog::BuildPictures() {
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1_0"));
    picture->setGeometry(Twips(120, 120, 3075, 3795));
    picture->setFrameShape(QFrame::Box);
    picture->setPixmap(Picture(QStringLiteral(":/pictures/about.svg"),
                               picture->contentsRect().size(), devicePixelRatioF()));
    auto* banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("Image1_1"));
    banner->setGeometry(Twips(3285, 15, 2160, 510));
    banner->setPixmap(
        Picture(QStringLiteral(":/pictures/banner.svg"), banner->size(), devicePixelRatioF()));
    // A ship and the program's name drawn: the title says as much.
    HideFromAssistiveTechnologies(picture);
    HideFromAssistiveTechnologies(banner);
}

// n must be below the size of labels_; at() throws otherwise, and a repeated n replaces the
// earlier label in its slot. Mouse tracking and this filter let eventFilter see moves without a
// button held and releases. Links also report activated to Click.
QLabel* AboutDialog::AddLabel(int n, const QString& text, QRect place, bool link) {
    QLabel* label = nullptr;
    if (link) {
        auto* control = new ActionLabel(text, QAccessible::Link, this);
        connect(control, &ActionLabel::activated, this, [this, n] { Click(n); });
        label = control;
    } else {
        label = new QLabel(text, this);
    }
    label->setObjectName(QStringLiteral("Label1_%1").arg(n));
    label->setGeometry(place);
    label->setMouseTracking(true);
    label->installEventFilter(this);
    labels_.at(static_cast<std::size_t>(n)) = label;
    return label;
}

void AboutDialog::BuildLabels(const Settings& settings, double secondsNow) {
    for (const Caption& caption : kCaptions) {
        look::FitWidth(AddLabel(caption.n, QString::fromLatin1(caption.text),
                                Twips(caption.left, caption.top, caption.width, 255)));
    }
    AddLabel(kVersion, QString::fromStdString(VersionLabel(MAREVO_VERSION)),
             Twips(6360, 120, 1095, 255));

    QLabel* mail = AddLabel(kMail, QStringLiteral(MAREVO_MAIL), Twips(4680, 885, 2655, 255), true);
    mail->setToolTip(QStringLiteral("click to send mail"));
    QLabel* web = AddLabel(kWeb, QStringLiteral(MAREVO_WEB), Twips(4680, 1245, 2655, 255), true);
    web->setToolTip(QStringLiteral("click to go to website"));
    // Links start in the dialog's own text colour and stay out of the black loop below; SetLink
    // then switches them between black and blue.
    for (QLabel* link : {mail, web}) {
        link->setCursor(Qt::PointingHandCursor);
        SetColour(link, palette().color(QPalette::WindowText));
    }

    // figures holds references into statistics, which lives to the end of this function, past the
    // loop that reads them.
    const UsageStatistics statistics =
        ReadUsageStatistics(settings.ini(), settings.startTime(), secondsNow);
    const struct {
        int n;
        const std::string& text;
        int top;
    } figures[] = {{7, statistics.installed, 1680},
                   {8, statistics.runs, 1920},
                   {9, statistics.minutes, 2160},
                   {11, statistics.decoded, 2400}};
    // These value labels exist before the buddy loop below, since each caption's value must be in
    // labels_ when setBuddy runs.
    for (const auto& figure : figures)
        AddLabel(figure.n, DisplayText(figure.text), Twips(4680, figure.top, 1815, 255));

    // A value is read with its caption: the caption labels it.
    for (const Caption& caption : kCaptions) Label1(caption.n)->setBuddy(Label1(caption.value));

    AddLabel(14, QString::fromLatin1(kNotice), Twips(3240, 2880, 4095, 780))->setWordWrap(true);
    AddLabel(13, QString::fromLatin1(kDisclaimer), Twips(120, 3990, 5775, 615))->setWordWrap(true);
    // Slots never filled by AddLabel stay null and are skipped.
    for (QLabel* label : labels_) {
        if (label != nullptr && label != mail && label != web)
            SetColour(label, Qt::black);
    }
}

void AboutDialog::BuildSeparators() {
    for (const int top : {1560, 2760, 3900}) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(Twips(3240, top, 7350 - 3240, 30));
        HideFromAssistiveTechnologies(line);
    }
}

// True exactly when SetLink(n, true) was the last call for n, since only it sets both the
// underline and the blue colour.
bool AboutDialog::LinkLit(int n) const {
    const QLabel* link = Label1(n);
    return link->font().underline() && link->palette().color(QPalette::WindowText) == kLinkBlue;
}

void AboutDialog::SetLink(int n, bool lit) {
    QLabel* link = Label1(n);
    QFont font = link->font();
    font.setUnderline(lit);
    link->setFont(font);
    SetColour(link, lit ? kLinkBlue : QColor(Qt::black));
}

// Once a link is lit, moves over any label do nothing until a move over the bare background clears
// linkHover_. The other link is switched off first, so at most one shows lit.
void AboutDialog::HoverLabel(int n) {
    if (linkHover_ || (n != kMail && n != kWeb))
        return;
    linkHover_ = true;
    SetLink(n == kMail ? kWeb : kMail, false);
    SetLink(n, true);
}

// childAt gives null only where no child lies, so moves over labels, pictures, separators or the
// button keep a link lit. Moves reach here without a button held only because of setMouseTracking
// in the constructor.
void AboutDialog::mouseMoveEvent(QMouseEvent* event) {
    // Only the bare background counts: the pictures and the lines are not.
    if (linkHover_ && childAt(event->position().toPoint()) == nullptr) {
        linkHover_ = false;
        SetLink(kMail, false);
        SetLink(kWeb, false);
    }
    QDialog::mouseMoveEvent(event);
}

// The mail label's text gets "mailto:" in front; the web label's text is used as the address
// unchanged.
void AboutDialog::Click(int n) {
    // Whether a mail program or a browser started is not examined.
    if (n == kMail)
        Prompts::OpenUrl(QUrl(QStringLiteral("mailto:") + Label1(kMail)->text()));
    else if (n == kWeb)
        Prompts::OpenUrl(QUrl(Label1(kWeb)->text()));
}

// Only labels made by AddLabel are matched. Their moves and releases are consumed here, and a
// click counts only for the left button released inside the label. Their other events pass on, and
// objects not in labels_ go to QDialog.
bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    for (int n = 0; n < kAboutLabelCount; ++n) {
        if (watched != labels_[static_cast<std::size_t>(n)])
            continue;
        if (event->type() == QEvent::MouseMove) {
            HoverLabel(n);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                Label1(n)->rect().contains(mouse->position().toPoint()))
                Click(n);
            return true;
        }
        return false;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace marevo
