/*
 * Builds and fills the file-information window. It has the file name and folder as links, three
 * panels of description/value label pairs for general, video and audio data, and a table of the
 * streams FFmpeg lists. The pairs come from the kGeneral, kVideo and kAudio tables, and UpdateList
 * fills values by index from GeneralInfoLines, VideoStreamLines and AudioStreamLines, so the
 * orders must match. ShowFile, or a change in a stream selector, requests an analysis through
 * m_refresh off the window thread, and UpdateList applies the result. Copy and Save analyse the
 * file again in the background to build a text report.
 */
#include "ui/formfileinfo.h"

#include "core/appparams.h"
#include "core/textutil.h"
#include "encoder/ffanalysis.h"
#include "lang/appstrings.h"
#include "lang/langswitch.h"
#include "media/inforeport.h"
#include "ui/formparts.h"
#include "ui/uiutil.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace crvn {

namespace {

using TText = QString TFileInfoModuleStrings::*;

/// A description label `lbl<Name>Desc`, its value label `lbl<Name>` and the text the description shows.
struct TPairDef
{
    // Used to build the labels' object names, and by Pair to find a pair again through "lbl" +
    // name.
    const char* name;
    // A member pointer into the file-info string table, read by SetLang so the description follows
    // the current language.
    TText text;
};

using S = TFileInfoModuleStrings;

// The rows after the size follow GeneralInfoLines; the stream rows follow VideoStreamLines / AudioStreamLines.
constexpr TPairDef kGeneral[] = {
    {"FileSize", &S::lblFileSize},
    {"Duration", &S::lblDuration},
    {"OverallBitrate", &S::lblOverallBitrate},
    {"Format", &S::lblFormat},
    {"EncodedApplication", &S::lblEncodedApplication},
    {"NumberOfDataStreams", &S::lblNumberOfDataStreams},
    {"NumberOfVideoStreams", &S::lblNumberOfVideoStreams},
    {"NumberOfAudioStreams", &S::lblNumberOfAudioStreams},
};
// Entry 0 (the codec) is rewritten in UpdateList to the codec name plus its ID.
constexpr TPairDef kVideo[] = {
    {"VideoCodec", &S::lblVideoCodec},
    {"VideoProfile", &S::lblVideoProfile},
    {"VideoBitrate", &S::lblVideoBitrate},
    {"Resolution", &S::lblResolution},
    {"DisplayAspectRatio", &S::lblDisplayAspectRatio},
    {"FPS", &S::lblFPS},
    {"ScanType", &S::lblScanType},
    {"PixelFormat", &S::lblPixelFormat},
    {"BitsPerPixel", &S::lblBitsPerPixel},
    {"VideoFrames", &S::lblVideoFrames},
    {"VideoStreamSize", &S::lblVideoStreamSize},
    {"VideoEncodedLibrary", &S::lblVideoEncodedLibrary},
    {"VideoStreamIndex", &S::lblVideoStreamIndex},
};
constexpr TPairDef kAudio[] = {
    {"AudioCodec", &S::lblAudioCodec},
    {"AudioProfile", &S::lblAudioProfile},
    {"AudioBitrate", &S::lblAudioBitrate},
    {"Channels", &S::lblChannels},
    {"SamplingRate", &S::lblSamplingRate},
    {"BitsPerSample", &S::lblBitsPerSample},
    {"AudioFrames", &S::lblAudioFrames},
    {"VideoDelay", &S::lblVideoDelay},
    {"AudioLanguage", &S::lblAudioLanguage},
    {"AudioStreamSize", &S::lblAudioStreamSize},
    {"AudioEncodedLibrary", &S::lblAudioEncodedLibrary},
    {"AudioStreamIndex", &S::lblAudioStreamIndex},
};
// A change in either table's length stops the build here. Each panel's row count has to match its
// line list and the string members it points at.
static_assert(std::size(kVideo) == 13 && std::size(kAudio) == 12);

/// The window's designed size; it may grow 300 pixels wider and is never smaller.
constexpr QSize kDesignedSize(1000, 610);
// How far beyond the minimum width the user may widen the window. For example, a 1000-pixel
// minimum allows at most 1300.
constexpr int kMaxExtraWidth = 300;
/// Room for the values beside the descriptions of the general, video and audio panels, and what a panel's
/// frame and margins take.
constexpr int kValueRoom[] = {180, 240, 190};
// Added once per panel when the opening width is summed in UpdateSizeLimits.
constexpr int kPanelChrome = 20;
/// What the window manager's frame takes of the screen's width.
constexpr int kFrameRoom = 20;

/// A value label that elides a text too long for it rather than cutting it off; its hint shows it whole.
class TValueLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    // Rich text (the file and folder links) is painted normally, and so is plain text that fits.
    // Only longer plain text is drawn elided, with the label's own alignment, palette and role.
    // For example, a 400-pixel value in a 250-pixel label ends in an ellipsis.
    void paintEvent(QPaintEvent* event) override
    {
        const QRect r = contentsRect();
        if (textFormat() == Qt::RichText || fontMetrics().horizontalAdvance(text()) <= r.width()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter p(this);
        style()->drawItemText(&p, r, QStyle::visualAlignment(layoutDirection(), alignment()), palette(), isEnabled(),
                              fontMetrics().elidedText(text(), Qt::ElideRight, r.width()), foregroundRole());
    }
};

QString CodecWithId(const QString& codec, const QString& id)
{
    // An empty ID leaves the codec alone. "h264" with ID "avc1" becomes "h264 (ID: avc1)".
    return id.isEmpty() ? codec : codec + QStringLiteral(" (ID: ") + id + QLatin1Char(')');
}

QString LinkHtml(const QString& text)
{
    // The text is escaped before it is wrapped in the link, so a name containing "<" or "&" shows
    // as written. The href is a fixed word, because the link handlers open m_fileName rather than
    // the URL. An empty text gives an empty label with no link.
    return text.isEmpty() ? QString()
                          : QStringLiteral("<a href=\"open\">") + text.toHtmlEscaped() + QStringLiteral("</a>");
}

void SetValue(QLabel* label, const QString& text)
{
    label->setText(text);
    // The tool tip carries the whole value, because TValueLabel may show the label elided.
    label->setToolTip(PlainToolTip(text));
}

QFont WithPointSize(QFont f, int size)
{
    // The font is taken by value, so the font it came from keeps its own size.
    f.setPointSize(size);
    return f;
}

} // namespace

// The order matters. The widgets must exist before SetLang sets their texts and ClearAll empties
// the values. The subscription reruns SetLang on each later language change.
TFormFileInfo::TFormFileInfo(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormFileInfo"));
    BuildUi();
    SetLang();
    ClearAll();
    SubscribeLangChange(TLangWindow::FileInfo, this, [this] { SetLang(); });
}

void TFormFileInfo::BuildUi()
{
    const QFont linkFont = WithPointSize(font(), 9);
    auto makeLabel = [this](const QString& name) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        return l;
    };
    auto makeValue = [this](const QString& name) {
        QLabel* l = new TValueLabel(this);
        l->setObjectName(name);
        // Long values are elided at the panel's edge instead of widening the window; the hint shows them whole.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // With the Ignored policy, the text no longer sets the label's width. The 60-pixel floor
        // keeps a value from collapsing to nothing.
        l->setMinimumWidth(60);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Values come from the file's tags: shown as they are, never as markup.
        l->setTextFormat(Qt::PlainText);
        return l;
    };

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(6);

    auto* top = new QGridLayout;
    top->setHorizontalSpacing(6);
    top->setVerticalSpacing(2);
    m_lblFileNameDesc = makeLabel(QStringLiteral("lblFileNameDesc"));
    m_lblFileName = makeValue(QStringLiteral("lblFileName"));
    m_lblDirectoryDesc = makeLabel(QStringLiteral("lblDirectoryDesc"));
    m_lblDirectory = makeValue(QStringLiteral("lblDirectory"));
    for (QLabel* l : {m_lblFileNameDesc, m_lblFileName, m_lblDirectoryDesc, m_lblDirectory})
        l->setFont(linkFont);
    // These two labels are the exception to plain text: they are rich text so they can show a
    // link. That also means TValueLabel paints them normally, without elision, and they can be
    // activated by mouse or keyboard.
    for (QLabel* l : {m_lblFileName, m_lblDirectory}) {
        l->setTextFormat(Qt::RichText);
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    }
    // Opens the file itself with the system's default handler, using the stored full path rather
    // than the shown name.
    connect(m_lblFileName, &QLabel::linkActivated, this, [this] {
        if (!m_fileName.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(m_fileName));
    });
    // Opens the folder that contains the file, worked out from the stored full path.
    connect(m_lblDirectory, &QLabel::linkActivated, this, [this] {
        if (!m_fileName.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_fileName).absolutePath()));
    });
    top->addWidget(m_lblFileNameDesc, 0, 0);
    top->addWidget(m_lblFileName, 0, 1);
    top->addWidget(m_lblDirectoryDesc, 1, 0);
    top->addWidget(m_lblDirectory, 1, 1);
    top->setColumnStretch(1, 1);
    root->addLayout(top);

    // Builds one panel from a definition table: an optional stream selector on the first row, then
    // one description/value row per entry, with the labels moved into the panel. Pairs are pushed
    // in table order, and SetLang and UpdateList index them by that order. The stretch on the row
    // after the last one keeps the rows packed at the top.
    auto makePanel = [&](const QString& name, const auto& defs, std::vector<TPair>& pairs, QComboBox** selector) {
        auto* panel = new THeaderPanel(name, this);
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(1);
        int row = 0;
        if (selector) {
            auto* cb = new QComboBox(panel);
            cb->setObjectName(name == QLatin1String("pnVideoStream") ? QStringLiteral("cbVideoStreamNo")
                                                                     : QStringLiteral("cbAudioStreamNo"));
            cb->setMinimumWidth(60);
            // Every selector change reaches StreamChanged, which ignores the changes UpdateList
            // makes while it refills the boxes.
            connect(cb, &QComboBox::currentIndexChanged, this, &TFormFileInfo::StreamChanged);
            *selector = cb;
            grid->addWidget(cb, row++, 0, Qt::AlignLeft);
        }
        for (const TPairDef& d : defs) {
            const QString base = QStringLiteral("lbl") + QLatin1String(d.name);
            TPair p{makeLabel(base + QStringLiteral("Desc")), makeValue(base)};
            // makeLabel and makeValue create the labels as children of the window, so they are
            // moved into the panel that shows them.
            p.desc->setParent(panel);
            p.value->setParent(panel);
            grid->addWidget(p.desc, row, 0);
            grid->addWidget(p.value, row, 1);
            pairs.push_back(p);
            ++row;
        }
        grid->setColumnStretch(1, 1);
        grid->setRowStretch(row, 1);
        panel->Body()->addLayout(grid);
        return panel;
    };
    m_pnGeneralInfo = makePanel(QStringLiteral("pnGeneralInfo"), kGeneral, m_general, nullptr);
    m_pnVideoStream = makePanel(QStringLiteral("pnVideoStream"), kVideo, m_video, &m_cbVideoStreamNo);
    m_pnAudioStream = makePanel(QStringLiteral("pnAudioStream"), kAudio, m_audio, &m_cbAudioStreamNo);
    // Pair finds the value label by its object name, and the file format value is made bold.
    QFont bold = Pair("Format").value->font();
    bold.setBold(true);
    Pair("Format").value->setFont(bold);

    m_panels = new QHBoxLayout;
    m_panels->setSpacing(6);
    m_panels->addWidget(m_pnGeneralInfo);
    m_panels->addWidget(m_pnVideoStream);
    m_panels->addWidget(m_pnAudioStream);
    root->addLayout(m_panels);

    m_lblDataStreams = makeLabel(QStringLiteral("lblDataStreams"));
    QFont headerFont = m_lblDataStreams->font();
    headerFont.setBold(true);
    m_lblDataStreams->setFont(headerFont);
    root->addWidget(m_lblDataStreams);

    // Two columns, stream and details. The table is read-only, selects one whole row at a time and
    // uses fixed 18-pixel rows.
    m_ng = new QTableWidget(0, 2, this);
    m_ng->setObjectName(QStringLiteral("ng"));
    m_ng->setFont(WithPointSize(font(), 8));
    m_ng->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ng->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ng->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ng->setShowGrid(true);
    m_ng->verticalHeader()->hide();
    m_ng->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_ng->verticalHeader()->setDefaultSectionSize(18);
    m_ng->horizontalHeader()->setFixedHeight(20);
    m_ng->horizontalHeader()->setSectionsMovable(false);
    m_ng->horizontalHeader()->setStretchLastSection(true);
    m_ng->horizontalHeader()->setMinimumSectionSize(60);
    m_ng->setColumnWidth(0, 110);
    // The header items carry their column names in the user role. Their visible texts are set in
    // SetLang.
    for (int c = 0; c < 2; ++c) {
        auto* item = new QTableWidgetItem;
        item->setData(Qt::UserRole, c == 0 ? QStringLiteral("colStreamNo") : QStringLiteral("colStreamInfo"));
        m_ng->setHorizontalHeaderItem(c, item);
    }
    m_ng->setMinimumHeight(80);
    root->addWidget(m_ng, 1);

    m_actClose = AddCloseAction(this, QStringLiteral("actClose"), {});
    m_actEsc = AddCloseAction(this, QStringLiteral("actEsc"), QKeySequence(Qt::Key_Escape));
    m_actSave = new QAction(this);
    m_actSave->setObjectName(QStringLiteral("actSave"));
    connect(m_actSave, &QAction::triggered, this, &TFormFileInfo::SaveReport);
    m_actCopyToClipboard = new QAction(this);
    m_actCopyToClipboard->setObjectName(QStringLiteral("actCopyToClipboard"));
    connect(m_actCopyToClipboard, &QAction::triggered, this, &TFormFileInfo::CopyToClipboard);
    addActions({m_actSave, m_actCopyToClipboard});

    const QFont buttonFont = WithPointSize(font(), 8);
    auto makeButton = [&](const QString& name, QAction* act) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        b->setFont(buttonFont);
        b->setMinimumWidth(90);
        // The buttons only trigger the actions, so a click and the action run the same handler.
        connect(b, &QPushButton::clicked, act, &QAction::trigger);
        return b;
    };
    m_btnCopy = makeButton(QStringLiteral("btnCopy"), m_actCopyToClipboard);
    m_btnSave = makeButton(QStringLiteral("btnSave"), m_actSave);
    m_btnClose = makeButton(QStringLiteral("btnClose"), m_actClose);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnCopy);
    buttons->addWidget(m_btnSave);
    buttons->addWidget(m_btnClose);
    root->addLayout(buttons);

    // The starting size. UpdateSizeLimits, which runs from the constructor's SetLang, may widen
    // it.
    resize(kDesignedSize);
}

// Searches all three lists in turn by the value label's object name. The name must be one of the
// table entries, because the end of the search is marked unreachable.
TFormFileInfo::TPair& TFormFileInfo::Pair(const char* name)
{
    const QString wanted = QStringLiteral("lbl") + QLatin1String(name);
    for (auto* list : {&m_general, &m_video, &m_audio})
        for (TPair& p : *list)
            if (p.value->objectName() == wanted)
                return p;
    Q_UNREACHABLE();
}

void TFormFileInfo::SetLang()
{
    const TFileInfoModuleStrings& s = AppStrings.FileInfo;
    setWindowTitle(s.Caption);
    m_lblFileNameDesc->setText(s.lblFileName);
    m_lblDirectoryDesc->setText(s.lblDirectory);
    m_pnGeneralInfo->SetCaption(s.gbGeneralInfo);
    m_pnVideoStream->SetCaption(s.gbVideoStream);
    m_pnAudioStream->SetCaption(s.gbAudioStream);
    const auto apply = [&s](const auto& defs, std::vector<TPair>& pairs) {
        // Pairs and definitions have the same order and length, because makePanel built the pairs
        // from the definitions.
        for (size_t i = 0; i < pairs.size(); ++i)
            pairs[i].desc->setText(s.*(defs[i].text));
    };
    apply(kGeneral, m_general);
    apply(kVideo, m_video);
    apply(kAudio, m_audio);

    // A trailing colon in the translation is dropped before the suffix is added. For example,
    // "Data streams:" is shown as "  Data streams   (FFmpeg)".
    QString dataStreams = s.lblDataStreams;
    if (dataStreams.endsWith(QLatin1Char(':')))
        dataStreams.chop(1);
    m_lblDataStreams->setText(QStringLiteral("  ") + dataStreams + QStringLiteral("   (FFmpeg)"));
    m_ng->horizontalHeaderItem(0)->setText(s.ColumnTitle_Stream);
    m_ng->horizontalHeaderItem(1)->setText(s.ColumnTitle_Details);
    m_ng->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignCenter);

    const auto applyAction = [](QAction* act, const QString& text) {
        act->setText(text);
        act->setToolTip(text);
    };
    applyAction(m_actClose, s.actClose);
    applyAction(m_actSave, s.actSave);
    applyAction(m_actCopyToClipboard, s.actCopy);
    // The buttons are not bound to their actions' texts, so they are set here. The Copy button has
    // a short text of its own and uses the action's text as its tool tip.
    m_btnClose->setText(s.actClose);
    m_btnSave->setText(s.actSave);
    m_btnCopy->setText(s.btnCopy);
    m_btnCopy->setToolTip(s.actCopy);
    // Description widths change with the language, so the limits are recomputed only after every
    // text is set.
    UpdateSizeLimits();
    m_ng->viewport()->update();
}

void TFormFileInfo::UpdateSizeLimits()
{
    // The minimum is the designed size, or what the descriptions need beside short values, so the window fits
    // a laptop screen in any language; values too long for it are elided. The window opens wider, with room
    // for typical values beside each panel's descriptions, as far as the screen allows.
    const auto columnWidth = [](const std::vector<TPair>& pairs) {
        int w = 0;
        for (const TPair& p : pairs)
            w = std::max(w, p.desc->sizeHint().width());
        return w;
    };
    // Each panel's stretch is its widest description plus room for values. For example, a widest
    // video description of 150 pixels gives 150 + 240 = 390, and with the chrome that panel adds
    // 410 to panelsWidth.
    const int stretch[] = {columnWidth(m_general) + kValueRoom[0], columnWidth(m_video) + kValueRoom[1],
                           columnWidth(m_audio) + kValueRoom[2]};
    int panelsWidth = 0;
    for (int i = 0; i < 3; ++i) {
        m_panels->setStretch(i, stretch[i]);
        panelsWidth += stretch[i] + kPanelChrome;
    }
    // The layouts keep their children's old size hints until they run; they run now, inner ones first.
    for (THeaderPanel* panel : {m_pnGeneralInfo, m_pnVideoStream, m_pnAudioStream})
        panel->layout()->activate();
    layout()->activate();
    // Takes the larger of the designed size and the layout's need in each dimension. A layout
    // needing 1100×500 gives 1100×610.
    const QSize minimum = layout()->totalMinimumSize().expandedTo(kDesignedSize);
    // The limits are set only when they change, so repeated language switches with the same widths
    // leave them alone.
    if (minimum != m_designed) {
        m_designed = minimum;
        setMinimumSize(m_designed);
        setMaximumSize(m_designed.width() + kMaxExtraWidth, QWIDGETSIZE_MAX);
    }
    const QMargins margins = layout()->contentsMargins();
    // The opening width is the panels plus the two gaps between them plus the root margins, capped
    // by the maximum width and by the screen. For example, panelsWidth 1200 gives 1200 + 12 + 16 =
    // 1228.
    int wanted = std::min(panelsWidth + 2 * m_panels->spacing() + margins.left() + margins.right(), maximumWidth());
    if (const QScreen* s = screen())
        wanted = std::min(wanted, s->availableGeometry().width() - kFrameRoom);
    // The window is only ever widened. One that is already wider, for example one the user
    // enlarged, is not shrunk.
    if (width() < wanted)
        resize(wanted, height());
}

void TFormFileInfo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_centred) {
        m_centred = true;
        CenterOnOwner(this);
    }
}

// Clearing m_fileName also stops the link handlers, Copy, Save and StreamChanged from acting until
// a file is shown again.
void TFormFileInfo::ClearAll()
{
    m_fileName.clear();
    m_lblFileName->clear();
    m_lblDirectory->clear();
    for (auto* list : {&m_general, &m_video, &m_audio})
        for (TPair& p : *list)
            SetValue(p.value, QString());
    m_ng->setRowCount(0);
}

void TFormFileInfo::UpdateList(const TVideoFileInfo& vfi, int audioStreamNo, int videoStreamNo)
{
    ClearAll();
    {
        // Refilling the selectors fires currentIndexChanged, and m_updating makes StreamChanged
        // ignore those signals. The scope guard clears the flag when the block ends, even if
        // filling throws.
        m_updating = true;
        const auto restore = qScopeGuard([this] { m_updating = false; });
        const auto fill = [](QComboBox* cb, int count, int chosen) {
            cb->clear();
            for (int i = 1; i <= count; ++i)
                cb->addItem(QString::number(i));
            // Stream numbers are 1-based, so chosen 2 selects index 1, and any negative number
            // selects the first stream. A box with one stream or none is disabled.
            cb->setCurrentIndex(chosen < 0 ? 0 : chosen - 1);
            cb->setEnabled(count > 1);
        };
        fill(m_cbAudioStreamNo, vfi.NumberOfAudioStreams, audioStreamNo);
        fill(m_cbVideoStreamNo, vfi.NumberOfVideoStreams, videoStreamNo);
    }

    const TFileInfoModuleStrings& s = AppStrings.FileInfo;
    m_fileName = vfi.FileName;
    const QFileInfo fi(vfi.FileName);
    m_lblFileName->setText(LinkHtml(fi.fileName()));
    m_lblFileName->setToolTip(PlainToolTip(vfi.FileName));
    const QString folder = QDir::toNativeSeparators(fi.absolutePath());
    m_lblDirectory->setText(LinkHtml(folder));
    m_lblDirectory->setToolTip(PlainToolTip(folder));

    // The first general row is the file size, shown as a short size plus the exact byte count.
    // GeneralInfoLines supplies the rows after it, so its line i goes to row i + 1.
    SetValue(m_general[0].value, GetFileSizeStr(vfi.FileSize, QStringLiteral(" bytes")) + QStringLiteral(" (") +
                                     IntToStrSep(vfi.FileSize) + QStringLiteral(" bytes)"));
    const std::vector<TInfoLine> general = GeneralInfoLines(vfi, s);
    for (size_t i = 0; i < general.size(); ++i)
        SetValue(m_general[i + 1].value, general[i].value);

    // The stream is shown only if its 1-based number falls within both the file's stream count and
    // the array limit. Otherwise the video panel stays empty from ClearAll.
    const int v = videoStreamNo - 1;
    if (v >= 0 && v < vfi.NumberOfVideoStreams && v < MaxVideoStreams) {
        const TVideoStreamInfo& vs = vfi.VideoStreams[size_t(v)];
        const std::vector<TInfoLine> lines = VideoStreamLines(vs, s);
        for (size_t i = 0; i < lines.size(); ++i)
            SetValue(m_video[i].value, lines[i].value);
        // The first row is rewritten after the loop so that it also carries the codec ID.
        SetValue(m_video[0].value, CodecWithId(vs.Codec, vs.CodecID));
    }
    const int a = audioStreamNo - 1;
    if (a >= 0 && a < vfi.NumberOfAudioStreams && a < MaxAudioStreams) {
        const TAudioStreamInfo& as = vfi.AudioStreams[size_t(a)];
        const std::vector<TInfoLine> lines = AudioStreamLines(as, s);
        for (size_t i = 0; i < lines.size(); ++i)
            SetValue(m_audio[i].value, lines[i].value);
        SetValue(m_audio[0].value, CodecWithId(as.Codec, as.CodecID));
    }

    // Only lines marked as existing become rows. Each is split into a stream column and its
    // details, and the details get a tool tip in case the column cuts them.
    for (const TSTreamInfoStr& line : vfi.StreamsStr) {
        if (!line.StreamExists)
            continue;
        const auto [stream, details] = SplitStreamLine(line.Str1);
        const int row = m_ng->rowCount();
        m_ng->insertRow(row);
        auto* streamItem = new QTableWidgetItem(stream);
        streamItem->setTextAlignment(Qt::AlignCenter);
        m_ng->setItem(row, 0, streamItem);
        auto* detailsItem = new QTableWidgetItem(details);
        detailsItem->setToolTip(PlainToolTip(details));
        m_ng->setItem(row, 1, detailsItem);
    }
}

// The worker gets copies of the name and the application parameters, and the completion handler
// runs on the window thread. On failure the window is cleared before the warning is shown.
// fileShown is emitted either way.
void TFormFileInfo::Analyse(const QString& fileName, int audioStreamNo, int videoStreamNo)
{
    // Without FFmpeg at hand, locating it searches the folders around the program: that runs with the analysis.
    m_refresh.Request(
        [fileName, params = AppParams]() mutable { return GetVideoFileInfo(fileName, LocateFFmpeg(params)); },
        [this, audioStreamNo, videoStreamNo](const TJobResult<TVideoFileInfo>& r) {
            if (r.Failed()) {
                ClearAll();
                Ask::Message(this, QMessageBox::Warning, r.Error);
            } else {
                UpdateList(r.Value, audioStreamNo, videoStreamNo);
            }
            emit fileShown();
        });
}

void TFormFileInfo::ShowFile(const QString& fileName)
{
    if (fileName.isEmpty()) {
        // Any request still pending is cancelled before the window is cleared.
        m_refresh.Cancel();
        ClearAll();
        return;
    }
    // A newly shown file opens on its first audio stream and first video stream.
    Analyse(fileName, 1, 1);
}

void TFormFileInfo::StreamChanged()
{
    // Ignores changes made while UpdateList refills the boxes, and changes made while no file is
    // shown.
    if (m_updating || m_fileName.isEmpty())
        return;
    // Combo box indexes are 0-based and stream numbers 1-based, so index 0 asks for stream 1.
    Analyse(m_fileName, m_cbAudioStreamNo->currentIndex() + 1, m_cbVideoStreamNo->currentIndex() + 1);
}

void TFormFileInfo::RunReport(const QString& target)
{
    // The worker takes copies of the file name, the parameters and the strings. It analyses the
    // file afresh and never reads the window's labels.
    const QString fileName = m_fileName;
    const TFileInfoModuleStrings texts = AppStrings.FileInfo;
    RunInBackground<QString>(
        this,
        [fileName, params = AppParams, texts, target]() mutable {
            const QString report = GetInfoAsText(GetVideoFileInfo(fileName, LocateFFmpeg(params)), texts);
            if (!target.isEmpty()) {
                QFile f(target);
                // A failure to open, write or flush is thrown with the file's error text, and the
                // completion handler below shows it as a failed result.
                if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(report.toUtf8()) < 0 || !f.flush())
                    throw std::runtime_error(
                        (QStringLiteral("Cannot write \"%1\": ").arg(target) + f.errorString()).toStdString());
            }
            return report;
        },
        [this, target](const TJobResult<QString>& r) {
            if (r.Failed()) {
                Ask::Message(this, QMessageBox::Critical, r.Error);
            } else if (target.isEmpty()) {
                QApplication::clipboard()->setText(r.Value);
            }
            // reportDone carries true only when the report was built, and written if a file was
            // asked for.
            emit reportDone(!r.Failed());
        });
}

void TFormFileInfo::CopyToClipboard()
{
    // Nothing is shown, so there is nothing to report.
    if (m_fileName.isEmpty())
        return;
    RunReport(QString());
}

void TFormFileInfo::SaveReport()
{
    if (m_fileName.isEmpty())
        return;
    const TFileInfoModuleStrings& s = AppStrings.FileInfo;
    // The suggested name sits beside the analysed file. For example, "clip.mp4" gives
    // "clip.mp4_info.txt".
    QString target = Ask::SaveFileName(this, s.actSave, m_fileName + QStringLiteral("_info.txt"),
                                       DialogFilter(s.dlgSaveFilter, QStringLiteral("*.txt")));
    if (target.isEmpty())
        return;
    // Only a name without an extension gets ".txt"; a name the user gave an extension keeps it.
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".txt");
    RunReport(target);
}

} // namespace crvn
