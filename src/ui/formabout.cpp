/*
 * Builds the about window in code: a tinted window around a bordered pale panel of centred labels
 * for the program, the donation and home links, and the two tools with their versions and sites.
 * AddLabel and AddSeparator both append to the panel's vertical layout, so the constructor's call
 * order is the on-screen order. SetLang fills every text and then fixes the window's size through
 * FitSize. It runs at construction and again on each language change. The window is centred on its
 * owner at its first show only.
 */
#include "ui/formabout.h"

#include "core/appparams.h"
#include "core/version.h"
#include "lang/appstrings.h"
#include "lang/langswitch.h"
#include "ui/formparts.h"

#include <QAction>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace crvn {

namespace {

// The designed client size; FitSize only grows the window beyond it and never shrinks it below.
constexpr QSize kClientSize(435, 345);
// Fills the margin around the panel and the separator bars, so the bars look like cuts through the
// panel.
const QColor kWindowColor(158, 194, 168);
const QColor kPanelColor(249, 249, 249);
constexpr const char* kReleaseDate = "2018.07.06";
constexpr const char* kProducer = "Holtmark";
constexpr const char* kFFmpegSite = "https://ffmpeg.org/";
constexpr const char* kMediaInfoSite = "https://mediaarea.net/MediaInfo";

// Builds one anchor. The url and the text are HTML-escaped, but the style is inserted as given, so
// only literal style strings are passed. For example, Link("a&b", "x", "color: #0000ff;") gives <a
// href="a&amp;b" style="color: #0000ff;">x</a>.
QString Link(const QString& url, const QString& text, const char* style)
{
    return QStringLiteral("<a href=\"%1\" style=\"%2\">%3</a>")
        .arg(url.toHtmlEscaped(), QLatin1String(style), text.toHtmlEscaped());
}

} // namespace

QString DonationPageUrl()
{
    return QString::fromLatin1(MakerSite) + QStringLiteral("/donation/");
}

QString HomePageUrl()
{
    return QString::fromLatin1(MakerSite) + QStringLiteral("/products/corvana/");
}

TFormAbout::TFormAbout(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FormAbout"));
    // Together with the palette below, this paints the window area in kWindowColor.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kWindowColor);
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(5, 5, 5, 5);
    m_pnMain = new QFrame(this);
    m_pnMain->setObjectName(QStringLiteral("pnMain"));
    // The border takes the palette's Dark colour as it is at construction.
    const QColor shadow = palette().color(QPalette::Dark);
    // The object-name selector keeps this style from reaching the labels and bars inside the
    // panel. Those are QFrame subclasses too and would otherwise get the border.
    m_pnMain->setStyleSheet(QStringLiteral("QFrame#pnMain { background: %1; border: 4px solid %2; }")
                                .arg(kPanelColor.name(), shadow.name()));
    outer->addWidget(m_pnMain);
    auto* body = new QVBoxLayout(m_pnMain);
    // The separator bars run across the whole panel; the labels are centred in it.
    body->setContentsMargins(4, 8, 4, 8);
    body->setSpacing(1);

    m_lblName = AddLabel("lblName", 24, true);
    m_lblVersion = AddLabel("lblVersion", 16, false);
    // A size of 0 keeps the label's default font size; only the bold flag is set.
    m_lblBits = AddLabel("lblBits", 0, false);
    m_lblDate = AddLabel("lblDate", 0, false);
    m_lblFreeware = AddLabel("lblFreeware", 0, false);
    body->addSpacing(4);
    m_lblDonation = AddLabel("lblDonation", 13, true);
    body->addSpacing(4);
    m_lblProducer = AddLabel("lblProducer", 0, false);
    m_lblWWW = AddLabel("lblWWW", 0, false);
    AddSeparator();
    m_lblFFmpegVersionInfo1 = AddLabel("lblFFmpegVersionInfo1", 15, true);
    m_lblFFmpegVersionInfo2 = AddLabel("lblFFmpegVersionInfo2", 0, false);
    m_lblWwwFFmpeg = AddLabel("lblWwwFFmpeg", 0, false);
    AddSeparator();
    m_lblMediaInfoVersionInfo = AddLabel("lblMediaInfoVersionInfo", 15, true);
    m_lblWwwMediaInfo = AddLabel("lblWwwMediaInfo", 0, false);
    body->addStretch(1);

    // The link labels use a 9-point font. The donation label starts from that font but switches to
    // a 13-pixel bold size.
    QFont linkFont = font();
    linkFont.setPointSize(9);
    for (QLabel* l : {m_lblWWW, m_lblWwwFFmpeg, m_lblWwwMediaInfo}) {
        l->setFont(linkFont);
        l->setTextFormat(Qt::RichText);
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // A click opens the href that Link wrote in the system's browser; the label itself does
        // not navigate.
        connect(l, &QLabel::linkActivated, this, [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); });
    }
    QFont donationFont = linkFont;
    donationFont.setPixelSize(13);
    donationFont.setBold(true);
    m_lblDonation->setFont(donationFont);
    m_lblDonation->setTextFormat(Qt::RichText);
    m_lblDonation->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(m_lblDonation, &QLabel::linkActivated, this,
            [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); });

    // The same key that opens the window closes it.
    m_actClose = AddCloseAction(this, QStringLiteral("actClose"), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F1));
    m_actEsc = AddCloseAction(this, QStringLiteral("actEsc"), QKeySequence(Qt::Key_Escape));

    // SetLang also sets the texts that never change with the language, so a single method fills
    // every label.
    SetLang();
    // Re-runs SetLang, and with it FitSize, whenever the language of the about window changes.
    SubscribeLangChange(TLangWindow::About, this, [this] { SetLang(); });
}

QLabel* TFormAbout::AddLabel(const char* name, int pixelSize, bool bold)
{
    // The label is parented to the panel and placed by the cast below. The cast holds because the
    // constructor gives the panel a QVBoxLayout before any label is added.
    auto* l = new QLabel(m_pnMain);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignHCenter);
    QFont f = l->font();
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    f.setBold(bold);
    l->setFont(f);
    static_cast<QVBoxLayout*>(m_pnMain->layout())->addWidget(l, 0, Qt::AlignHCenter);
    return l;
}

QFrame* TFormAbout::AddSeparator()
{
    auto* bar = new QFrame(m_pnMain);
    // A 6-pixel band in the window colour with 4 pixels of space on each side.
    bar->setFixedHeight(6);
    bar->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(kWindowColor.name()));
    auto* body = static_cast<QVBoxLayout*>(m_pnMain->layout());
    body->addSpacing(4);
    body->addWidget(bar);
    body->addSpacing(4);
    return bar;
}

void TFormAbout::SetLang()
{
    setWindowTitle(AppStrings.About.Caption);
    m_lblName->setText(QString::fromLatin1(AppName));
    m_lblVersion->setText(QStringLiteral("Version ") + QString::fromLatin1(AppVersion));
    m_lblBits->setText(QString::fromLatin1(AppBits) + QStringLiteral("-bit"));
    m_lblDate->setText(QString::fromLatin1(kReleaseDate));
    m_lblFreeware->setText(QStringLiteral("Freeware"));
    // The donation text is translated; its link target is not.
    m_lblDonation->setText(
        Link(DonationPageUrl(), AppStrings.About.Donation, "color: #e00000; text-decoration: none;"));
    m_lblDonation->setToolTip(DonationPageUrl());
    m_lblProducer->setText(QString::fromLatin1(kProducer));
    // The home page shows its own URL as the link text.
    m_lblWWW->setText(Link(HomePageUrl(), HomePageUrl(), "color: #0000ff;"));
    m_lblFFmpegVersionInfo1->setText(QStringLiteral("FFmpeg"));
    m_lblFFmpegVersionInfo2->setText(QString::fromLatin1(FFmpegSharedVersion));
    m_lblWwwFFmpeg->setText(
        Link(QString::fromLatin1(kFFmpegSite), QString::fromLatin1(kFFmpegSite), "color: #0000ff;"));
    m_lblMediaInfoVersionInfo->setText(QStringLiteral("MediaInfo ") + QString::fromLatin1(MediaInfoSharedVersion));
    m_lblWwwMediaInfo->setText(
        Link(QString::fromLatin1(kMediaInfoSite), QString::fromLatin1(kMediaInfoSite), "color: #0000ff;"));
    // Runs last so that the minimum size reflects the texts just set.
    FitSize();
}

void TFormAbout::FitSize()
{
    // Fixed size; a longer translation of the donation text widens it instead of being cut.
    setFixedSize(layout()->totalMinimumSize().expandedTo(kClientSize));
}

void TFormAbout::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Centred only on the first show, so a window the user has moved stays there when it is shown
    // again.
    if (!m_centred) {
        m_centred = true;
        CenterOnOwner(this);
    }
}

} // namespace crvn
