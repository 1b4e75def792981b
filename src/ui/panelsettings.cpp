/*
 * Implements the conversion settings panel: a collapsible body of video, audio and advanced
 * controls, a profile bar and info buttons. One table, Bindings, pairs each control's object name
 * with the TEncoderParams field of the same name, and Write and Read dispatch on the field's type
 * to move values between controls and record in both directions. QScopedValueRollback holds
 * m_updating true around the panel's own fills, so OnChange and the profile combo's handler ignore
 * the signals those fills raise. Profile loads, defaults and language changes all read the
 * controls into an EncoderSettings record, change it and write it back.
 */
#include "ui/panelsettings.h"

#include "core/appparams.h"
#include "core/notifier.h"
#include "encoder/builder.h"
#include "lang/appstrings.h"
#include "media/videofileinfo.h"
#include "settings/profiles.h"
#include "ui/formtextview.h"
#include "ui/ownerdrawcombo.h"
#include "ui/uiutil.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <variant>

namespace crvn {

namespace {

// The one binding between the controls and the record: each entry names a control and the field of the same
// name. Both directions walk this table.
using TField = std::variant<TVideoFormatPage TEncoderParams::*, int TEncoderParams::*, bool TEncoderParams::*,
                            QString TEncoderParams::*>;
// One row of the binding table: the control's object name, which is also the field's name, and a
// pointer to that member.
struct TBinding
{
    const char* Name;
    TField Field;
};

// clang-format off
#define CRVN_BIND(name) TBinding{#name, &TEncoderParams::name}
// Each name must match a child widget's object name, or WriteToControls and ReadFromControls skip
// the entry; the widget's class must also suit the field's type, since Write and Read cast to it.
const TBinding Bindings[] = {
    CRVN_BIND(pcVideoFormat),
    CRVN_BIND(cbAviVideoCodec),  CRVN_BIND(cbAviVideoThreads), CRVN_BIND(cbAviVideoBitrate), CRVN_BIND(cbAviVideoFPS),
    CRVN_BIND(cbAviVideoAspect), CRVN_BIND(chAviVideo2Pass),   CRVN_BIND(chAviVideoDontCopy),
    CRVN_BIND(cbMpgVideo),       CRVN_BIND(cbMpegVersion),     CRVN_BIND(cbMpgVideoBitrate),  CRVN_BIND(cbMpgVideoFPS),
    CRVN_BIND(chMpgVideo2Pass),  CRVN_BIND(chMpgVideoDontCopy),
    CRVN_BIND(cbAudioCodec),     CRVN_BIND(cbAudioBitrate),    CRVN_BIND(cbAudioSampling),    CRVN_BIND(cbAudioChannels),
    CRVN_BIND(tbAudioVolume),    CRVN_BIND(chAudioDontCopy),
    CRVN_BIND(cbAudioTrackNo),   CRVN_BIND(cbResolution),      CRVN_BIND(udResWidth),         CRVN_BIND(udResHeight),
    CRVN_BIND(udCropTop),        CRVN_BIND(udCropBottom),      CRVN_BIND(udCropLeft),         CRVN_BIND(udCropRight),
    CRVN_BIND(cbInterlacing),    CRVN_BIND(chVideoFourcc),     CRVN_BIND(cbVideoTag),
    CRVN_BIND(chBrightness),     CRVN_BIND(tbBrightness),      CRVN_BIND(chSaturation),       CRVN_BIND(tbSaturation),
    CRVN_BIND(chFlipHorizontal), CRVN_BIND(chFlipVertical),    CRVN_BIND(chNegative),
    CRVN_BIND(chRotate),         CRVN_BIND(cbRotate),          CRVN_BIND(chConvertColors),    CRVN_BIND(cbConvertColors),
    CRVN_BIND(meParams),
};
#undef CRVN_BIND
// clang-format on

void Write(QWidget* w, const TEncoderParams& es, const TField& field)
{
    // The member's type picks the branch at compile time, and the widget is treated as the control
    // class that type implies; apart from the combo and spin box tests, the casts are not checked.
    std::visit(
        [&](auto member) {
            using T = std::decay_t<decltype(es.*member)>;
            const T& v = es.*member;
            if constexpr (std::is_same_v<T, TVideoFormatPage>) {
                // tsMpg selects tab 1; every other page value selects tab 0.
                static_cast<QTabWidget*>(w)->setCurrentIndex(v == tsMpg ? 1 : 0);
            } else if constexpr (std::is_same_v<T, bool>) {
                static_cast<QAbstractButton*>(w)->setChecked(v);
            } else if constexpr (std::is_same_v<T, int>) {
                // An int field backs a combo's index, a spin box's value or a slider's value,
                // tested in that order.
                if (auto* cb = qobject_cast<QComboBox*>(w)) {
                    // An index a file brought in from outside the list shows the default item.
                    cb->setCurrentIndex(v >= 0 && v < cb->count() ? v : TEncoderParams{}.*member);
                } else if (auto* ud = qobject_cast<QSpinBox*>(w)) {
                    // Spin boxes and sliders clamp a value outside their range to their own
                    // limits.
                    ud->setValue(v);
                } else {
                    static_cast<QAbstractSlider*>(w)->setValue(v);
                }
            } else {
                // A QString field is either a multi-line edit's text or a combo's edit text;
                // setEditText leaves the combo's list index alone.
                if (auto* me = qobject_cast<QPlainTextEdit*>(w))
                    me->setPlainText(v);
                else
                    static_cast<QComboBox*>(w)->setEditText(v);
            }
        },
        field);
}

// Mirror of Write, with the same type dispatch reading the widget into the field instead.
void Read(const QWidget* w, TEncoderParams& es, const TField& field)
{
    std::visit(
        [&](auto member) {
            using T = std::decay_t<decltype(es.*member)>;
            T& v = es.*member;
            if constexpr (std::is_same_v<T, TVideoFormatPage>) {
                // Tab 1 reads back as tsMpg; any other index, including -1 for no tab, reads as
                // tsAvi.
                v = static_cast<const QTabWidget*>(w)->currentIndex() == 1 ? tsMpg : tsAvi;
            } else if constexpr (std::is_same_v<T, bool>) {
                v = static_cast<const QAbstractButton*>(w)->isChecked();
            } else if constexpr (std::is_same_v<T, int>) {
                // An empty combo's -1 is replaced by the field's default taken from a fresh
                // TEncoderParams.
                if (auto* cb = qobject_cast<const QComboBox*>(w))
                    v = cb->currentIndex() >= 0 ? cb->currentIndex() : TEncoderParams{}.*member;
                else if (auto* ud = qobject_cast<const QSpinBox*>(w))
                    v = ud->value();
                else
                    v = static_cast<const QAbstractSlider*>(w)->value();
            } else {
                // For an editable combo currentText is the typed text, so a value not in the list
                // is kept as typed.
                if (auto* me = qobject_cast<const QPlainTextEdit*>(w))
                    v = me->toPlainText();
                else
                    v = static_cast<const QComboBox*>(w)->currentText();
            }
        },
        field);
}

// A function-local static, created on first use; SetUrlOpener replaces it for every later call of
// the info buttons.
TPanelSettings::TUrlOpener& UrlOpener()
{
    static TPanelSettings::TUrlOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

// Routes the builder's messages to a box over the panel while a check runs.
class TAskNotifier : public Notifier
{
public:
    // Installs itself as the current notifier and remembers the one before, which the destructor
    // puts back; instances must end in reverse order of creation for the right notifier to return.
    explicit TAskNotifier(QWidget* parent) : m_parent(parent), m_previous(&CurrentNotifier()) { SetNotifier(this); }
    ~TAskNotifier() override { SetNotifier(m_previous); }
    // Every message kind becomes a warning box over the panel.
    void Notify(MessageKind, const QString& text) override { Ask::Message(m_parent, QMessageBox::Warning, text); }

private:
    QWidget* m_parent;
    Notifier* m_previous;
};

// A list entry the builder reads as width x height or as a percentage.
bool ResolutionEntryUsable(const QString& entry)
{
    // Digits, x or X, digits, optionally a dash and any text: "640x480" and " 720 X 576 - wide"
    // pass, "640x" fails.
    static const QRegularExpression size(QStringLiteral(R"(^\s*\d+\s*[xX]\s*\d+\s*(-.*)?$)"));
    // Only the start is anchored: "50%" and "50 % of source" pass, "%50" fails.
    static const QRegularExpression percent(QStringLiteral(R"(^\s*\d+\s*%)"));
    return size.match(entry).hasMatch() || percent.match(entry).hasMatch();
}

QString WithoutEllipsis(QString caption)
{
    // A menu caption such as "Load profile..." loses its three dots to serve as a dialog title.
    if (caption.endsWith(QLatin1String("...")))
        caption.chop(3);
    return caption;
}

const char* const FourccPage = "https://www.fourcc.org/codecs/";

} // namespace

TPanelSettings::TPanelSettings(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fpConversionSettings"));
    // Keeps the Auto text of the current language so SetLang can later find choices still holding
    // it.
    m_autoText = AutoText();
    BuildUi();
    // Index i of m_ruled caches the child named RuledControlNames[i]; a name without a matching
    // child stays nullptr and ApplyControlStates skips it.
    for (int i = 0; i < RuledControlCount; ++i)
        m_ruled[std::size_t(i)] = findChild<QWidget*>(QLatin1String(RuledControlNames[i]));
    m_ffHelp = new TFFmpegHelp(this);
    connect(m_ffHelp, &TFFmpegHelp::Ready, this,
            [this](const QString& text) { ShowText(QStringLiteral("ffmpeg -h long"), text); });
    // Connected after BuildUi so findChild finds the widgets, and before SetLang and the first
    // write, whose signals the m_updating guard turns into no-ops.
    ConnectHandlers();
    SetLang();
    // The panel starts from the values SetDefaultParams gives.
    EncoderSettings es;
    SetDefaultParams(es);
    WriteToControls(es);
    // Without a profiles folder the combo holds just the two fixed entries that SetLang and
    // SetDefaultEncoderSettings address as items 0 and 1.
    if (!AppParams.ProfilesDir.isEmpty())
        GetProfiles();
    else
        FillProfileCombo({AppStrings.Main.cbProfile_TheLastSessionSettings, AppStrings.Main.cbProfile_DefaultSettings});
    // Enabled states are derived once from empty inputs and the default record, so they match the
    // first values shown.
    ApplyControlStates(InitControls(TControlInputs{}, es));
}

TPanelSettings::~TPanelSettings() = default;

QStringList TPanelSettings::BoundControlNames()
{
    // Names come out in table order.
    QStringList out;
    for (const TBinding& b : Bindings)
        out << QLatin1String(b.Name);
    return out;
}

void TPanelSettings::SetUrlOpener(TUrlOpener opener)
{
    UrlOpener() = std::move(opener);
}

void TPanelSettings::WriteToControls(const EncoderSettings& es)
{
    // Held over the whole loop so each set's signal reaches OnChange as a no-op; the value labels
    // are refreshed directly at the end instead.
    const QScopedValueRollback guard(m_updating, true);
    for (const TBinding& b : Bindings) {
        if (QWidget* w = findChild<QWidget*>(QLatin1String(b.Name)))
            Write(w, es, b.Field);
    }
    UpdateValueLabels();
}

void TPanelSettings::ReadFromControls(EncoderSettings& es) const
{
    for (const TBinding& b : Bindings) {
        if (const QWidget* w = findChild<QWidget*>(QLatin1String(b.Name)))
            Read(w, es, b.Field);
    }
}

void TPanelSettings::ApplyControlStates(const TControlStates& states)
{
    const QScopedValueRollback guard(m_updating, true);
    // Index i of states.Enabled applies to the widget cached from RuledControlNames[i].
    for (int i = 0; i < RuledControlCount; ++i) {
        if (QWidget* w = m_ruled[std::size_t(i)])
            w->setEnabled(states.Enabled[std::size_t(i)]);
    }
    // The threads label and combo are shown or hidden together.
    for (const char* name : {"lblAviVideoThreads", "cbAviVideoThreads"}) {
        if (QWidget* w = findChild<QWidget*>(QLatin1String(name)))
            w->setVisible(states.ThreadsVisible);
    }
    // These label texts come from the states here and from UpdateValueLabels after writes and
    // edits; whichever runs last is shown.
    findChild<QLabel*>(QStringLiteral("lblMpgInfo"))->setText(states.lblMpgInfoText);
    findChild<QLabel*>(QStringLiteral("lblBrightnessValue"))->setText(states.lblBrightnessValueText);
    findChild<QLabel*>(QStringLiteral("lblSaturationValue"))->setText(states.lblSaturationValueText);
}

void TPanelSettings::SetLocked(bool locked)
{
    m_locked = locked;
    // The profile bar goes too: loading a profile mid-batch would change the settings under the conversion.
    for (const char* name : {"pnProfile", "pnVideo", "pnAudio", "pnAdvancedSettings"})
        findChild<QWidget*>(QLatin1String(name))->setEnabled(!locked);
}

bool TPanelSettings::IsCollapsed() const
{
    return m_collapsed;
}

void TPanelSettings::SetCollapsed(bool collapsed)
{
    // CollapsedChanged fires only on a real change, but visibility, arrow and height are applied
    // on every call, so a repeated call with the same value restores the look.
    const bool changed = m_collapsed != collapsed;
    m_collapsed = collapsed;
    m_body->setVisible(!collapsed);
    m_header->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow);
    // The height is fixed either way: HeaderHeight alone when collapsed, ExpandedHeight with the
    // body.
    setFixedHeight(collapsed ? HeaderHeight : ExpandedHeight);
    if (changed)
        emit CollapsedChanged(collapsed);
}

void TPanelSettings::SetAudioTrackItems(const QStringList& items)
{
    const QScopedValueRollback guard(m_updating, true);
    auto* cb = findChild<QComboBox*>(QStringLiteral("cbAudioTrackNo"));
    // The chosen track survives the refill by index: with 3 new items an old index 4 falls back to
    // 0, an old 1 stays 1.
    const int keep = cb->currentIndex();
    cb->clear();
    cb->addItems(items);
    cb->setCurrentIndex(keep >= 0 && keep < cb->count() ? keep : 0);
}

void TPanelSettings::ReloadDataLists()
{
    const QScopedValueRollback guard(m_updating, true);
    // The resolution list keeps its selection by index, the video tag below keeps its typed text.
    const int resolution = m_cbResolution->currentIndex();
    m_cbResolution->clear();
    m_cbResolution->addItems(ResolutionItems());
    m_cbResolution->setCurrentIndex(resolution >= 0 && resolution < m_cbResolution->count() ? resolution : 0);
    auto* tag = findChild<QComboBox*>(QStringLiteral("cbVideoTag"));
    const QString typed = tag->currentText();
    tag->clear();
    tag->addItems(VideoTagItems());
    // setEditText brings the typed tag back even when it is not among the reloaded items.
    tag->setEditText(typed);
}

bool TPanelSettings::ValidateForConversion()
{
    // A fresh record of the current controls; nothing in this check writes back to them.
    EncoderSettings es;
    ReadFromControls(es);
    {
        // While the notifier lives, builder messages appear as warning boxes over this panel; its
        // scope ends before the resolution check shows its own box.
        const TAskNotifier notifier(this);
        // An empty file info, so the checks run on the typed values without an input file.
        const TVideoFileInfo none;
        // The groups that check typed values, in the batch's order; the first refusal is enough.
        const std::function<QString()> groups[] = {
            [&] { return GetAdvancedParamsStr(es, none); },
            [&] { return GetVideoParamsStr(es, none); },
            [&] { return GetAudioParamsStr(es, none); },
        };
        for (const auto& group : groups) {
            // A group refuses by returning BuilderError, surrounding spaces allowed; the groups
            // after it are not run.
            if (group().trimmed() == QLatin1String(BuilderError))
                return false;
        }
    }
    // An entry of the data file that names no size would reach FFmpeg as a 0-pixel scale.
    if (GeometryApplies(es) && es.cbResolution >= 2 && es.cbResolution < m_cbResolution->count()) {
        // Indexes 2 and up are data-file entries: an entry "Custom" is refused here, "1280x720"
        // passes.
        const QString entry = m_cbResolution->itemText(es.cbResolution);
        if (!ResolutionEntryUsable(entry)) {
            // ExpandLangText puts the entry in place of %s.
            Ask::Message(this, QMessageBox::Warning,
                         ExpandLangText(QStringLiteral("Resolution: %s\\nResolution must be \"width x height\" or a "
                                                       "percentage!"),
                                        entry));
            return false;
        }
    }
    return true;
}

// ---- Profiles -------------------------------------------------------------------------------------------------

void TPanelSettings::FillProfileCombo(const QStringList& entries)
{
    // Refilling always selects entry 0 under the guard.
    const QScopedValueRollback guard(m_updating, true);
    m_cbProfileNew->clear();
    m_cbProfileNew->addItems(entries);
    m_cbProfileNew->setCurrentIndex(0);
}

void TPanelSettings::GetProfiles()
{
    // The qualified name calls the profiles module's free function, not this member, and its list
    // refills the combo.
    FillProfileCombo(crvn::GetProfiles());
}

void TPanelSettings::LoadSelectedProfile()
{
    // cbProfileNewChange starts from the controls' record; the controls are overwritten only when
    // it returns true, yet SettingsChanged is emitted either way.
    const int entry = m_cbProfileNew->currentIndex();
    EncoderSettings es;
    ReadFromControls(es);
    if (cbProfileNewChange(entry, es))
        WriteToControls(es);
    emit SettingsChanged();
}

void TPanelSettings::LoadProfileDialog()
{
    // The dialog opens in the profiles folder with an .ini filter.
    const QString file = Ask::OpenFileName(this, WithoutEllipsis(AppStrings.Main.actLoadProfile), AppParams.ProfilesDir,
                                           AppStrings.Main.dlgOpenProfile_Filter + QStringLiteral(" (*.ini)"));
    if (file.isEmpty())
        return;
    EncoderSettings es;
    ReadFromControls(es);
    // On an exception the error box is shown and WriteToControls is skipped, so the controls keep
    // their values.
    try {
        if (actLoadProfile(file, es))
            WriteToControls(es);
    } catch (const std::exception& e) {
        ShowError(e);
    }
    emit SettingsChanged();
}

void TPanelSettings::SaveProfileDialog()
{
    QString file = Ask::SaveFileName(this, WithoutEllipsis(AppStrings.Main.actSaveProfile), AppParams.ProfilesDir,
                                     AppStrings.Main.dlgSaveProfile_Filter + QStringLiteral(" (*.ini)"));
    if (file.isEmpty())
        return;
    // A name without suffix gets ".ini": "fast" becomes "fast.ini", while "fast.cfg" is kept.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".ini");
    EncoderSettings es;
    ReadFromControls(es);
    try {
        // The update says whether the combo needs a new list and which entry to select; a Selected
        // below 0 leaves the selection alone.
        const TProfileComboUpdate u = actSaveProfile(file, es);
        if (u.Relisted)
            FillProfileCombo(u.Entries);
        if (u.Selected >= 0) {
            const QScopedValueRollback guard(m_updating, true);
            m_cbProfileNew->setCurrentIndex(u.Selected);
        }
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

void TPanelSettings::SetDefaultEncoderSettings()
{
    EncoderSettings es;
    // Read first so SetDefaultParams starts from the current record; any field it does not set
    // keeps the controls' value.
    ReadFromControls(es);
    SetDefaultParams(es);
    WriteToControls(es);
    {
        const QScopedValueRollback guard(m_updating, true);
        // Item 1 is the fixed defaults entry.
        m_cbProfileNew->setCurrentIndex(1);
    }
    emit SettingsChanged();
}

// ---- Info buttons ---------------------------------------------------------------------------------------------

void TPanelSettings::ShowText(const QString& title, const QString& text)
{
    // The text window is created on first use with the panel as parent and reused afterwards.
    if (!m_textView)
        m_textView = new TFormTextView(this);
    m_textView->ShowText(title, text);
}

void TPanelSettings::ShowError(const std::exception& e)
{
    // what() is read as local 8-bit text.
    Ask::Message(this, QMessageBox::Critical, QString::fromLocal8Bit(e.what()));
}

void TPanelSettings::ShowAudioBitratesInfo()
{
    try {
        QDir().mkpath(QFileInfo(AppParams.AudioBitratesTxt).absolutePath()); // the user's folder may be new
        WriteAudioBitratesInfo(AppParams.AudioBitratesTxt);
    } catch (const std::exception&) {
        // A read-only program folder: show the table itself instead of an old or missing file.
        ShowText(QFileInfo(AppParams.AudioBitratesTxt).fileName(), AudioBitratesInfoText());
        return;
    }
    // A desktop without a handler for text files still gets to see the table.
    if (QFileInfo::exists(AppParams.AudioBitratesTxt) && !UrlOpener()(QUrl::fromLocalFile(AppParams.AudioBitratesTxt)))
        ShowText(QFileInfo(AppParams.AudioBitratesTxt).fileName(), AudioBitratesInfoText());
}

void TPanelSettings::ShowFourccInfo()
{
    // Uses the same replaceable opener as the bitrates file; its result is not checked.
    UrlOpener()(QUrl(QString::fromLatin1(FourccPage)));
}

void TPanelSettings::ShowFFmpegHelp()
{
    // Searched again as a conversion does, so an FFmpeg installed since the start is found.
    const QString ffmpeg = LocateFFmpeg(AppParams);
    // An empty path or one that is not a regular file gets a warning and no help request.
    if (ffmpeg.isEmpty() || !QFileInfo(ffmpeg).isFile()) {
        Ask::Message(
            this, QMessageBox::Warning,
            ExpandLangText(AppStrings.Main.FFmpegNotExists, QStringLiteral("Corvana.zip"), QStringLiteral("Corvana")));
        return;
    }
    // The text arrives through TFFmpegHelp::Ready, which the constructor connects to ShowText.
    m_ffHelp->Request(ffmpeg);
}

// ---- Change handlers and texts --------------------------------------------------------------------------------

void TPanelSettings::OnChange()
{
    // Signals raised by the panel's own fills end here.
    if (m_updating)
        return;
    // The labels follow each user edit before the owner is told.
    UpdateValueLabels();
    emit SettingsChanged();
}

void TPanelSettings::UpdateValueLabels()
{
    findChild<QLabel*>(QStringLiteral("lblAudioVolume"))
        ->setText(AudioVolumeText(findChild<QAbstractSlider*>(QStringLiteral("tbAudioVolume"))->value()));
    findChild<QLabel*>(QStringLiteral("lblBrightnessValue"))
        ->setText(FilterValueText(findChild<QAbstractSlider*>(QStringLiteral("tbBrightness"))->value()));
    findChild<QLabel*>(QStringLiteral("lblSaturationValue"))
        ->setText(FilterValueText(findChild<QAbstractSlider*>(QStringLiteral("tbSaturation"))->value()));
}

void TPanelSettings::ConnectHandlers()
{
    // The controls whose change can switch other controls on or off.
    for (const char* name :
         {"chBrightness", "chSaturation", "chRotate", "chConvertColors", "chVideoFourcc", "chAviVideo2Pass",
          "chAviVideoDontCopy", "chMpgVideo2Pass", "chMpgVideoDontCopy", "chAudioDontCopy"})
        connect(findChild<QAbstractButton*>(QLatin1String(name)), &QAbstractButton::toggled, this,
                &TPanelSettings::OnChange);
    for (const char* name : {"tbBrightness", "tbSaturation"})
        connect(findChild<QAbstractSlider*>(QLatin1String(name)), &QAbstractSlider::valueChanged, this,
                &TPanelSettings::OnChange);
    for (const char* name : {"cbAviVideoCodec", "cbAudioCodec", "cbMpgVideo", "cbResolution"})
        connect(findChild<QComboBox*>(QLatin1String(name)), &QComboBox::currentIndexChanged, this,
                &TPanelSettings::OnChange);
    connect(findChild<QTabWidget*>(QStringLiteral("pcVideoFormat")), &QTabWidget::currentChanged, this,
            &TPanelSettings::OnChange);
    // The volume slider is not among the OnChange sources; its moves only refresh the labels.
    connect(findChild<QAbstractSlider*>(QStringLiteral("tbAudioVolume")), &QAbstractSlider::valueChanged, this,
            &TPanelSettings::UpdateValueLabels);
    // activated comes from user selection; the m_updating test also drops any that arrive during a
    // fill.
    connect(m_cbProfileNew, &QComboBox::activated, this, [this] {
        if (!m_updating)
            LoadSelectedProfile();
    });
    connect(m_header, &QToolButton::clicked, this, [this] { SetCollapsed(!m_collapsed); });
    connect(findChild<QAbstractButton*>(QStringLiteral("btnInfoAudioBitrates")), &QAbstractButton::clicked, this,
            &TPanelSettings::ShowAudioBitratesInfo);
    connect(findChild<QAbstractButton*>(QStringLiteral("btnInfoFourcc")), &QAbstractButton::clicked, this,
            &TPanelSettings::ShowFourccInfo);
    connect(findChild<QAbstractButton*>(QStringLiteral("btnFFParams")), &QAbstractButton::clicked, this,
            &TPanelSettings::ShowFFmpegHelp);
}

void TPanelSettings::SetLang()
{
    // Guards the item renames and the write-back below against OnChange.
    const QScopedValueRollback guard(m_updating, true);
    const TMainModuleStrings& t = AppStrings.Main;

    // Captions: a label, check box or group box takes the text of the field of its own name.
    const QHash<QString, QString> captionOf = {
        {QStringLiteral("lblAudioVolumeInfo"), QStringLiteral("lblAudioVolume")},
        {QStringLiteral("lblFFmpegParams"), QStringLiteral("gbFFmpegParams")},
        {QStringLiteral("lblCropTop"), QStringLiteral("edCropTop")},
        {QStringLiteral("lblCropBottom"), QStringLiteral("edCropBottom")},
        {QStringLiteral("lblCropLeft"), QStringLiteral("edCropLeft")},
        {QStringLiteral("lblCropRight"), QStringLiteral("edCropRight")},
        {QStringLiteral("lblResWidth"), QStringLiteral("edResWidth")},
        {QStringLiteral("lblResHeight"), QStringLiteral("edResHeight")},
        {QStringLiteral("lblAudioVolume"), QString()}, // the volume factor
    };
    // Each named child takes the MAIN text of its own name, or of the field captionOf maps it to;
    // a mapping to an empty string, as for lblAudioVolume, leaves the widget alone.
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (name.isEmpty())
            continue;
        // lblCropTop looks up edCropTop; chNegative, absent from the map, looks up its own name.
        const QString field = captionOf.value(name, name);
        const QString* text = field.isEmpty() ? nullptr : AppStrings.FindText(u"MAIN", field);
        if (!text)
            continue;
        // Labels take the text, then buttons other than tool buttons, then group box titles; other
        // widget kinds and tool buttons are left unchanged.
        if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(*text);
        else if (auto* b = qobject_cast<QAbstractButton*>(w); b && !qobject_cast<QToolButton*>(w))
            b->setText(*text);
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(*text);
    }
    m_header->setText(t.pnConversionSettings);
    for (const auto& [name, field] : {std::pair{"lblPnVideo", &TMainModuleStrings::lblOutputFormatVideoSettings},
                                      std::pair{"lblPnAudio", &TMainModuleStrings::lblAudioSettings},
                                      std::pair{"lblPnAdvancedSettings", &TMainModuleStrings::lblAdvancedSettings}})
        findChild<QLabel*>(QLatin1String(name))->setText(t.*field);

    // Translated entries are replaced in place; selections and typed texts stay. A text choice that held the
    // old Auto text takes the new one, or the next conversion would read it as a typed value.
    EncoderSettings es;
    // Read before any item text changes, so the record holds the selections and typed texts of the
    // old language.
    ReadFromControls(es);
    const std::pair<const char*, QStringList> lists[] = {
        {"cbAviVideoCodec", AviVideoCodecItems()},
        {"cbAviVideoThreads", AviVideoThreadItems()},
        {"cbAviVideoBitrate", AviVideoBitrateItems()},
        {"cbAviVideoFPS", VideoFpsItems()},
        {"cbAviVideoAspect", AviVideoAspectItems()},
        {"cbMpgVideo", MpgVideoItems()},
        {"cbMpgVideoBitrate", MpgVideoBitrateItems()},
        {"cbMpgVideoFPS", VideoFpsItems()},
        {"cbAudioCodec", AudioCodecItems()},
        {"cbAudioBitrate", AudioBitrateItems()},
        {"cbAudioSampling", AudioSamplingItems()},
        {"cbAudioChannels", AudioChannelItems()},
        {"cbInterlacing", InterlacingItems()},
        {"cbResolution", ResolutionItems()},
        {"cbAudioTrackNo", AudioTrackItems(TVideoFileInfo{}).mid(0, 1)},
    };
    for (const auto& [name, items] : lists) {
        auto* cb = findChild<QComboBox*>(QLatin1String(name));
        // Only existing items are renamed, up to the shorter of the two lists; item count and
        // current index stay as they were, and for cbAudioTrackNo only item 0 is renamed.
        for (int i = 0; i < items.size() && i < cb->count(); ++i)
            cb->setItemText(i, items[i]);
    }
    // The two fixed entries are renamed only when present.
    if (m_cbProfileNew->count() >= 2) {
        m_cbProfileNew->setItemText(0, t.cbProfile_TheLastSessionSettings);
        m_cbProfileNew->setItemText(1, t.cbProfile_DefaultSettings);
    }
    // RetranslateTextChoices needs the old language's Auto text, still in m_autoText; updating
    // m_autoText first would leave old Auto values unrecognised.
    RetranslateTextChoices(es, m_autoText);
    m_autoText = AutoText();
    // Only these text-choice combos are written back, so a value RetranslateTextChoices changed
    // reaches its control; each name is found in Bindings by string comparison.
    for (const char* name : {"cbAviVideoThreads", "cbAviVideoBitrate", "cbAviVideoFPS", "cbAviVideoAspect",
                             "cbMpgVideoBitrate", "cbMpgVideoFPS", "cbAudioBitrate", "cbAudioSampling"}) {
        for (const TBinding& b : Bindings) {
            if (qstrcmp(b.Name, name) == 0)
                Write(findChild<QWidget*>(QLatin1String(name)), es, b.Field);
        }
    }
    // The spin boxes take the same edResWidth and edResHeight texts as tooltips that their labels
    // receive through captionOf.
    findChild<QWidget*>(QStringLiteral("udResWidth"))->setToolTip(t.edResWidth);
    findChild<QWidget*>(QStringLiteral("udResHeight"))->setToolTip(t.edResHeight);
}

} // namespace crvn
