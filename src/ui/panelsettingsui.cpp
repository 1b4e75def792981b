// The settings panel's controls and their layout; behaviour and binding are in panelsettings.cpp.

#include "media/videofileinfo.h"
#include "ui/ownerdrawcombo.h"
#include "ui/panelsettings.h"
#include "ui/uiutil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace crvn {

namespace {

// Every control gets its object name here, and controls are later found again by these names (as
// findChild does further down), so a renamed literal fails only at lookup time, not at compile
// time.
template <class W> W* Make(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A label made without text stays empty until its texts are set elsewhere; only units and starting
// values such as "kbps" or "0" are given here.
QLabel* Label(QWidget* parent, const char* name, const QString& text = {})
{
    auto* l = Make<QLabel>(parent, name);
    l->setText(text);
    return l;
}

// A fixed choice that cannot be edited; adding items to the empty box makes entry 0 current.
QComboBox* List(QWidget* parent, const char* name, const QStringList& items)
{
    auto* cb = Make<QComboBox>(parent, name);
    cb->addItems(items);
    return cb;
}

// A text choice: suggestions plus free text.
QComboBox* TextChoice(QWidget* parent, const char* name, const QStringList& items)
{
    auto* cb = List(parent, name, items);
    cb->setEditable(true);
    // NoInsert keeps typed text out of the suggestion list, so the list stays as given and a typed
    // value lives only in the edit text.
    cb->setInsertPolicy(QComboBox::NoInsert);
    return cb;
}

// An up-down box; its edit field carries the edit's name, so both halves resolve by name.
QSpinBox* UpDown(QWidget* parent, const char* name, const char* editName, int min, int max, int step)
{
    auto* ud = Make<QSpinBox>(parent, name);
    ud->setRange(min, max);
    // The step applies only to the arrows and keys; for the crop boxes, with step 8, the value
    // goes 0, 8, 16, but a typed 5 is still accepted within the range.
    ud->setSingleStep(step);
    // The spin box's own edit field is renamed (for example to "edCropTop"), so the up-down and
    // its edit can each be found by name.
    ud->findChild<QLineEdit*>()->setObjectName(QLatin1String(editName));
    ud->setMinimumWidth(64);
    return ud;
}

QSlider* TrackBar(QWidget* parent, const char* name, int min, int max)
{
    auto* tb = Make<QSlider>(parent, name);
    tb->setOrientation(Qt::Horizontal);
    tb->setRange(min, max);
    tb->setMinimumWidth(90);
    return tb;
}

QPushButton* InfoButton(QWidget* parent, const char* name)
{
    auto* b = Make<QPushButton>(parent, name);
    b->setText(QStringLiteral("Info"));
    // The width is the advance of the text "Info" plus 18 pixels for the frame, so the button
    // stays narrow whatever the style.
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("Info")) + 18);
    return b;
}

// A panel with a caption bar, like the program's header panels.
QFrame* HeaderPanel(QWidget* parent, const char* name, const char* captionName, QVBoxLayout** content)
{
    auto* pn = Make<QFrame>(parent, name);
    pn->setFrameShape(QFrame::StyledPanel);
    auto* l = new QVBoxLayout(pn);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // The caption label is created without text, under captionName.
    auto* caption = Label(pn, captionName);
    caption->setFixedHeight(20);
    caption->setContentsMargins(6, 0, 6, 0);
    caption->setAutoFillBackground(true);
    caption->setStyleSheet(QStringLiteral("QLabel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                          "stop:0 #f4f7fb, stop:1 #d9e2ee); color: #1f2f46; font-weight: bold; "
                                          "border-bottom: 1px solid #b8c4d4; }"));
    l->addWidget(caption);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(4, 3, 4, 3);
    inner->setSpacing(3);
    // Stretch 1 gives all the height below the fixed 20-pixel caption to the content; the caller
    // adds its widgets through the layout returned in content.
    l->addLayout(inner, 1);
    *content = inner;
    return pn;
}

// A frameless scroll box around a new content widget that follows the box's size.
QScrollArea* ScrollBox(QWidget* parent, const char* name, const char* contentName, QWidget** content)
{
    auto* scroll = Make<QScrollArea>(parent, name);
    // With a resizable widget the content follows the viewport, and scroll bars appear only when
    // the content's minimum size is larger than the box.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    *content = new QWidget;
    (*content)->setObjectName(QLatin1String(contentName));
    scroll->setWidget(*content);
    return scroll;
}

QGridLayout* Grid(QWidget* w)
{
    auto* g = new QGridLayout(w);
    g->setContentsMargins(4, 4, 4, 4);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(3);
    return g;
}

} // namespace

void TPanelSettings::BuildUi()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_header = Make<QToolButton>(this, "btnConversionSettings");
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setArrowType(Qt::DownArrow);
    m_header->setAutoRaise(true);
    // The header keeps HeaderHeight (22) whatever its font.
    m_header->setFixedHeight(HeaderHeight);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    outer->addWidget(m_header);

    // Narrow windows scroll the whole body sideways; the advanced settings scroll on their own.
    QWidget* content = nullptr;
    // The body is a scroll box, so a window narrower than the fixed video and audio widths plus
    // the advanced panel's minimum scrolls sideways instead of squeezing the controls.
    m_body = ScrollBox(this, "sbConversionSettings", "pnConversionSettingsBody", &content);
    auto* h = new QHBoxLayout(content);
    h->setContentsMargins(2, 2, 2, 2);
    h->setSpacing(4);

    auto* pnLeft = Make<QWidget>(content, "pnLeft");
    auto* left = new QVBoxLayout(pnLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(3);
    auto* pnProfile = Make<QWidget>(pnLeft, "pnProfile");
    auto* prof = new QHBoxLayout(pnProfile);
    prof->setContentsMargins(2, 0, 0, 0);
    prof->addWidget(Label(pnProfile, "lblProfile"));
    // The profile box styles each entry through ProfileEntryStyle, using only the entry's index;
    // the text argument is ignored.
    m_cbProfileNew = new TOwnerDrawCombo([](int entry, const QString&) { return ProfileEntryStyle(entry); }, pnProfile);
    m_cbProfileNew->setObjectName(QStringLiteral("cbProfileNew"));
    prof->addWidget(m_cbProfileNew, 1);
    left->addWidget(pnProfile);
    auto* panes = new QHBoxLayout;
    panes->setSpacing(5);
    QWidget* pnVideo = BuildVideoPanel();
    QWidget* pnAudio = BuildAudioPanel();
    panes->addWidget(pnVideo);
    panes->addWidget(pnAudio);
    left->addLayout(panes, 1);
    h->addWidget(pnLeft);
    // The advanced panel takes all extra width, since the video (285) and audio (280) panels have
    // fixed widths.
    h->addWidget(BuildAdvancedPanel(), 1);
    outer->addWidget(m_body, 1);
    // The whole panel is fixed at ExpandedHeight (302): the 22-pixel header leaves 280 pixels for
    // the body.
    setFixedHeight(ExpandedHeight);
}

QWidget* TPanelSettings::BuildVideoPanel()
{
    QVBoxLayout* l = nullptr;
    QFrame* pn = HeaderPanel(this, "pnVideo", "lblPnVideo", &l);
    auto* pc = Make<QTabWidget>(pn, "pcVideoFormat");
    pc->setDocumentMode(true);

    auto* avi = Make<QWidget>(pc, "tsAvi");
    QGridLayout* g = Grid(avi);
    g->addWidget(Label(avi, "lblAviVideoCodec"), 0, 0);
    // The codec list spans columns 1 and 2, while the rows below put a unit label in column 2.
    g->addWidget(List(avi, "cbAviVideoCodec", AviVideoCodecItems()), 0, 1, 1, 2);
    g->addWidget(Label(avi, "lblAviVideoBitrate"), 1, 0);
    g->addWidget(TextChoice(avi, "cbAviVideoBitrate", AviVideoBitrateItems()), 1, 1);
    g->addWidget(Label(avi, "lblAviVideoKbps", QStringLiteral("kbps")), 1, 2);
    g->addWidget(Label(avi, "lblAviVideoFPS"), 2, 0);
    g->addWidget(TextChoice(avi, "cbAviVideoFPS", VideoFpsItems()), 2, 1);
    g->addWidget(Label(avi, "lblAviVideoAspect"), 3, 0);
    g->addWidget(TextChoice(avi, "cbAviVideoAspect", AviVideoAspectItems()), 3, 1);
    g->addWidget(Label(avi, "lblAviVideoThreads"), 4, 0);
    g->addWidget(TextChoice(avi, "cbAviVideoThreads", AviVideoThreadItems()), 4, 1);
    g->addWidget(Make<QCheckBox>(avi, "chAviVideo2Pass"), 5, 0, 1, 3);
    g->addWidget(Make<QCheckBox>(avi, "chAviVideoDontCopy"), 6, 0, 1, 3);
    g->setColumnStretch(1, 1);
    // The stretch on the empty row 7 keeps rows 0 to 6 packed at the top of the tab.
    g->setRowStretch(7, 1);
    // AVI is added first, so it is tab 0 and MPG is tab 1.
    pc->addTab(avi, QStringLiteral("AVI"));

    auto* mpg = Make<QWidget>(pc, "tsMpg");
    g = Grid(mpg);
    g->addWidget(Label(mpg, "lblMpgVideo"), 0, 0);
    g->addWidget(List(mpg, "cbMpgVideo", MpgVideoItems()), 0, 1, 1, 2);
    auto* info = Label(mpg, "lblMpgInfo");
    info->setStyleSheet(QStringLiteral("QLabel { color: #2b4f81; }"));
    // The MPG info label spans all three columns and sits at the right, in its own colour.
    g->addWidget(info, 1, 0, 1, 3, Qt::AlignRight);
    g->addWidget(Label(mpg, "lblMpegVersion"), 2, 0);
    g->addWidget(List(mpg, "cbMpegVersion", MpegVersionItems()), 2, 1);
    g->addWidget(Label(mpg, "lblMpgVideoBitrate"), 3, 0);
    g->addWidget(TextChoice(mpg, "cbMpgVideoBitrate", MpgVideoBitrateItems()), 3, 1);
    g->addWidget(Label(mpg, "lblMpgVideoKbps", QStringLiteral("kbps")), 3, 2);
    g->addWidget(Label(mpg, "lblMpgVideoFPS"), 4, 0);
    g->addWidget(TextChoice(mpg, "cbMpgVideoFPS", VideoFpsItems()), 4, 1);
    g->addWidget(Make<QCheckBox>(mpg, "chMpgVideo2Pass"), 5, 0, 1, 3);
    g->addWidget(Make<QCheckBox>(mpg, "chMpgVideoDontCopy"), 6, 0, 1, 3);
    g->setColumnStretch(1, 1);
    g->setRowStretch(7, 1);
    pc->addTab(mpg, QStringLiteral("MPG"));

    l->addWidget(pc, 1);
    // This fixed width, with the audio panel's 280, sets how wide the left side of the body is.
    pn->setFixedWidth(285);
    return pn;
}

QWidget* TPanelSettings::BuildAudioPanel()
{
    QVBoxLayout* l = nullptr;
    QFrame* pn = HeaderPanel(this, "pnAudio", "lblPnAudio", &l);
    auto* w = new QWidget(pn);
    QGridLayout* g = Grid(w);
    g->addWidget(Label(w, "lblAudioCodec"), 0, 0);
    g->addWidget(List(w, "cbAudioCodec", AudioCodecItems()), 0, 1, 1, 3);
    g->addWidget(Label(w, "lblAudioBitrate"), 1, 0);
    g->addWidget(TextChoice(w, "cbAudioBitrate", AudioBitrateItems()), 1, 1);
    g->addWidget(Label(w, "lblAudioKbps", QStringLiteral("kbps")), 1, 2);
    g->addWidget(InfoButton(w, "btnInfoAudioBitrates"), 1, 3);
    g->addWidget(Label(w, "lblAudioSampling"), 2, 0);
    g->addWidget(TextChoice(w, "cbAudioSampling", AudioSamplingItems()), 2, 1);
    g->addWidget(Label(w, "lblAudioHz", QStringLiteral("Hz")), 2, 2);
    g->addWidget(Label(w, "lblAudioChannels"), 3, 0);
    g->addWidget(List(w, "cbAudioChannels", AudioChannelItems()), 3, 1);
    g->addWidget(Label(w, "lblAudioVolumeInfo"), 4, 0);
    // The volume slider runs from 1 to 300; the label next to it spans the last two columns.
    g->addWidget(TrackBar(w, "tbAudioVolume", 1, 300), 4, 1);
    g->addWidget(Label(w, "lblAudioVolume"), 4, 2, 1, 2);
    g->addWidget(Make<QCheckBox>(w, "chAudioDontCopy"), 5, 0, 1, 4);
    g->setColumnStretch(1, 1);
    g->setRowStretch(6, 1);
    l->addWidget(w, 1);
    pn->setFixedWidth(280);
    return pn;
}

QWidget* TPanelSettings::BuildAdvancedPanel()
{
    QVBoxLayout* l = nullptr;
    QFrame* pn = HeaderPanel(this, "pnAdvancedSettings", "lblPnAdvancedSettings", &l);
    // The content margins from HeaderPanel are cleared here, so the scroll box sits right under
    // the caption.
    l->setContentsMargins(0, 0, 0, 0);
    QWidget* w = nullptr;
    QScrollArea* scroll = ScrollBox(pn, "sbAdvancedSettings", "pnAdvancedContent", &w);
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setSpacing(4);

    auto* gbCropping = Make<QGroupBox>(w, "gbCropping");
    QGridLayout* g = Grid(gbCropping);
    const struct
    {
        const char *Label, *UpDown, *Edit;
    } crops[] = {{"lblCropTop", "udCropTop", "edCropTop"},
                 {"lblCropBottom", "udCropBottom", "edCropBottom"},
                 {"lblCropLeft", "udCropLeft", "edCropLeft"},
                 {"lblCropRight", "udCropRight", "edCropRight"}};
    for (int i = 0; i < 4; ++i) {
        // Index i goes to row i / 2 and label column (i % 2) * 2, so Top takes (0,0) with its
        // up-down at (0,1), Bottom (0,2) and (0,3), Left (1,0) and (1,1), and Right (1,2) and
        // (1,3): a two-by-two block.
        g->addWidget(Label(gbCropping, crops[i].Label), i / 2, (i % 2) * 2);
        // Crop values run from 0 to 5000 in steps of 8.
        g->addWidget(UpDown(gbCropping, crops[i].UpDown, crops[i].Edit, 0, 5000, 8), i / 2, (i % 2) * 2 + 1);
    }
    grid->addWidget(gbCropping, 0, 0, 1, 2);

    auto* gbResolution = Make<QGroupBox>(w, "gbResolution");
    g = Grid(gbResolution);
    // The resolution box styles entries through ResolutionEntryStyle, and its list is filled from
    // ResolutionItems at once.
    m_cbResolution = new TOwnerDrawCombo(ResolutionEntryStyle, gbResolution);
    m_cbResolution->setObjectName(QStringLiteral("cbResolution"));
    m_cbResolution->addItems(ResolutionItems());
    m_cbResolution->setMinimumHeight(0);
    g->addWidget(m_cbResolution, 0, 0);
    // Width and height run from 2 to 30000 in steps of 2, so the arrows step from one even value
    // to the next.
    g->addWidget(UpDown(gbResolution, "udResWidth", "edResWidth", 2, 30000, 2), 0, 1);
    g->addWidget(Label(gbResolution, "lblResX", QStringLiteral("x")), 0, 2);
    g->addWidget(UpDown(gbResolution, "udResHeight", "edResHeight", 2, 30000, 2), 0, 3);
    g->setColumnStretch(0, 1);
    grid->addWidget(gbResolution, 1, 0, 1, 2);

    auto* gbInterlacing = Make<QGroupBox>(w, "gbInterlacing");
    g = Grid(gbInterlacing);
    g->addWidget(List(gbInterlacing, "cbInterlacing", InterlacingItems()), 0, 0);
    grid->addWidget(gbInterlacing, 2, 0);

    auto* gbVideoTag = Make<QGroupBox>(w, "gbVideoTag");
    g = Grid(gbVideoTag);
    g->addWidget(Make<QCheckBox>(gbVideoTag, "chVideoFourcc"), 0, 0);
    g->addWidget(Label(gbVideoTag, "lblVideoFourcc", QStringLiteral("FourCC:")), 0, 1);
    QComboBox* tag = TextChoice(gbVideoTag, "cbVideoTag", VideoTagItems());
    // A typed video tag is cut off at four characters, the length of a FourCC.
    tag->lineEdit()->setMaxLength(4);
    g->addWidget(tag, 0, 2);
    g->addWidget(InfoButton(gbVideoTag, "btnInfoFourcc"), 0, 3);
    g->setColumnStretch(2, 1);
    grid->addWidget(gbVideoTag, 3, 0, 1, 2);

    auto* gbAudioTrackNo = Make<QGroupBox>(w, "gbAudioTrackNo");
    g = Grid(gbAudioTrackNo);
    // Only the first entry that AudioTrackItems gives for an empty file info is used, and mid(0,
    // 1) yields no entry if that list is empty; SetAudioTrackItems replaces the list later.
    g->addWidget(List(gbAudioTrackNo, "cbAudioTrackNo", AudioTrackItems(TVideoFileInfo{}).mid(0, 1)), 0, 0);
    grid->addWidget(gbAudioTrackNo, 2, 1);

    auto* pnVideoFilters = Make<QFrame>(w, "pnVideoFilters");
    pnVideoFilters->setFrameShape(QFrame::StyledPanel);
    g = Grid(pnVideoFilters);
    g->addWidget(Make<QCheckBox>(pnVideoFilters, "chBrightness"), 0, 0);
    // Brightness runs from -20 to 20, and its value label starts at "0".
    g->addWidget(TrackBar(pnVideoFilters, "tbBrightness", -20, 20), 0, 1);
    g->addWidget(Label(pnVideoFilters, "lblBrightnessValue", QStringLiteral("0")), 0, 2);
    g->addWidget(Make<QCheckBox>(pnVideoFilters, "chSaturation"), 1, 0);
    // Saturation runs from 1 to 30, and its value label starts at "1".
    g->addWidget(TrackBar(pnVideoFilters, "tbSaturation", 1, 30), 1, 1);
    g->addWidget(Label(pnVideoFilters, "lblSaturationValue", QStringLiteral("1")), 1, 2);
    g->addWidget(Make<QCheckBox>(pnVideoFilters, "chConvertColors"), 2, 0);
    g->addWidget(List(pnVideoFilters, "cbConvertColors", ConvertColorsItems()), 2, 1);
    g->addWidget(Make<QCheckBox>(pnVideoFilters, "chRotate"), 3, 0);
    g->addWidget(TextChoice(pnVideoFilters, "cbRotate", RotateItems()), 3, 1);
    auto* flips = new QHBoxLayout;
    for (const char* name : {"chFlipHorizontal", "chFlipVertical", "chNegative"})
        flips->addWidget(Make<QCheckBox>(pnVideoFilters, name));
    flips->addStretch(1);
    // The flip and negative check boxes share one row across all three columns; the trailing
    // stretch keeps them at the left.
    g->addLayout(flips, 4, 0, 1, 3);
    g->setColumnStretch(1, 1);
    for (const char* name : {"lblBrightnessValue", "lblSaturationValue"})
        pnVideoFilters->findChild<QLabel*>(QLatin1String(name))->setMinimumWidth(28);
    grid->addWidget(pnVideoFilters, 4, 0, 1, 2);

    auto* pnFFmpegParams = Make<QWidget>(w, "pnFFmpegParams");
    auto* pl = new QGridLayout(pnFFmpegParams);
    pl->setContentsMargins(2, 2, 2, 2);
    pl->addWidget(Label(pnFFmpegParams, "lblFFmpegParams"), 0, 0);
    pl->addWidget(InfoButton(pnFFmpegParams, "btnFFParams"), 0, 1);
    auto* me = Make<QPlainTextEdit>(pnFFmpegParams, "meParams");
    me->setFont(MonospaceFont());
    // The parameter box is fixed at 56 pixels high and set in the monospace font.
    me->setFixedHeight(56);
    pl->addWidget(me, 1, 0, 1, 2);
    pl->setColumnStretch(0, 1);
    grid->addWidget(pnFFmpegParams, 5, 0, 1, 2);
    // The stretch on the empty row 6 keeps all the groups at the top of the scroll area.
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    l->addWidget(scroll, 1);
    // Only vertical scrolling here; a narrow window scrolls the whole panel sideways instead.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The minimum width is the content's minimum width plus the vertical scroll bar's width plus 2
    // (for example 400 + 15 + 2 = 417), so the content fits beside a visible scroll bar; any
    // narrower space is handled by the body's sideways scrolling.
    pn->setMinimumWidth(w->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() + 2);
    return pn;
}

} // namespace crvn
