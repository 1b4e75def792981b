#pragma once
/// The main window's control-state rules: which actions and controls are enabled or visible, and the few
/// captions and labels that follow the state, derived in one idempotent pass from the file list's counts,
/// the window's visibility and the encoder settings. The window applies the result; it stores nothing.

#include "filelist/gridinfo.h"
#include "encoder/encodersettings.h"
#include "lang/appstrings.h"

#include <QString>
#include <array>
#include <cstddef>

namespace crvn {

// The actions and controls the rules switch, named as in the main window.
// clang-format off
#define CRVN_RULED_CONTROLS(X)                                                                                       \
    X(actSaveFileList) X(actClearFileList) X(actShowHideFileInfo) X(actInvertSelection) X(actUncheckSelected)        \
    X(actCheckSelected) X(actSaveBat) X(actConvert) X(btnConvert) X(actRemoveChecked) X(actCheckAll)                 \
    X(actUncheckAll) X(actExploreDirectory)                                                                          \
    X(lblMpgVideoBitrate) X(lblMpgVideoKbps) X(cbMpgVideoBitrate) X(lblMpgVideoFPS) X(cbMpgVideoFPS)                 \
    X(lblMpegVersion) X(cbMpegVersion) X(chMpgVideo2Pass) X(lblMpgVideo) X(cbMpgVideo) X(lblMpgInfo)                 \
    X(cbAviVideoCodec) X(cbAviVideoBitrate) X(cbAviVideoFPS) X(chAviVideo2Pass) X(cbAviVideoThreads)                 \
    X(lblAviVideoCodec) X(lblAviVideoThreads) X(cbAviVideoAspect) X(lblAviVideoBitrate) X(lblAviVideoKbps)           \
    X(lblAviVideoFPS) X(lblAviVideoAspect)                                                                           \
    X(chAudioDontCopy) X(cbAudioCodec) X(cbAudioBitrate) X(cbAudioSampling) X(cbAudioChannels) X(lblAudioCodec)      \
    X(lblAudioBitrate) X(lblAudioKbps) X(lblAudioSampling) X(lblAudioHz) X(lblAudioChannels) X(tbAudioVolume)        \
    X(lblAudioVolumeInfo) X(lblAudioVolume) X(cbAudioTrackNo) X(gbAudioTrackNo) X(cbInterlacing)                     \
    X(chVideoFourcc) X(lblVideoFourcc) X(cbVideoTag)                                                                 \
    X(udResWidth) X(edResWidth) X(udResHeight) X(edResHeight) X(lblResX) X(cbResolution)                             \
    X(edCropTop) X(udCropTop) X(edCropBottom) X(udCropBottom) X(edCropLeft) X(udCropLeft) X(edCropRight)             \
    X(udCropRight)                                                                                                   \
    X(chConvertColors) X(cbConvertColors) X(chBrightness) X(tbBrightness) X(lblBrightnessValue) X(chSaturation)      \
    X(tbSaturation) X(lblSaturationValue) X(chFlipHorizontal) X(chFlipVertical) X(chNegative) X(chRotate)            \
    X(cbRotate)                                                                                                      \
    X(edOutDir) X(actBrowseOutDir) X(actExploreOutDir)
// clang-format on

#define CRVN_ENUM_ITEM(name) name,
enum class TRuledControl : int { CRVN_RULED_CONTROLS(CRVN_ENUM_ITEM) Count };
#undef CRVN_ENUM_ITEM

inline constexpr int RuledControlCount = int(TRuledControl::Count);

#define CRVN_NAME_ITEM(name) #name,
/// The object names of the ruled controls, by TRuledControl.
inline constexpr const char* RuledControlNames[] = {CRVN_RULED_CONTROLS(CRVN_NAME_ITEM)};
#undef CRVN_NAME_ITEM
static_assert(std::size(RuledControlNames) == RuledControlCount);

/// What the rules look at besides the encoder settings: the file list's counts and these.
struct TControlInputs : TGridInfo
{
    int SelectedRow = -1;   ///< the grid's selected row; valid when 0 <= SelectedRow < RowCount
    QString SelectedRowDir; ///< that row's folder
    bool MainWindowVisible = true;
    bool Locked = false; ///< a conversion holds the window (DisableAll): every action stays disabled
};

/// The result of one pass.
struct TControlStates
{
    std::array<bool, RuledControlCount> Enabled{};
    bool ThreadsVisible = false; ///< lblAviVideoThreads and cbAviVideoThreads: only for H.264
    QString actExploreDirectoryCaption;
    QString actShowHideMainWindowCaption;
    QString lblMpgInfoText;
    QString lblBrightnessValueText;
    QString lblSaturationValueText;

    bool enabled(TRuledControl c) const { return Enabled[std::size_t(c)]; }
    bool operator==(const TControlStates&) const = default;
};

/// One pass of the rules. The window then repaints the track bars and recounts the list's footer.
TControlStates InitControls(const TControlInputs& in, const EncoderSettings& es,
                            const TMainModuleStrings& texts = AppStrings.Main);

/// The lock a conversion holds on the main window.
struct TMainWindowLock
{
    bool Locked = false;
    bool EscExit = false; ///< the settings key: whether the Esc action may close the program

    /// tbMain, ng, pnMid, pnVideo, pnAudio and pnAdvancedSettings.
    bool ContainersEnabled() const { return !Locked; }
    /// Every action the rules do not decide.
    bool ActionsEnabled() const { return !Locked; }
    /// The Esc action keeps what the settings file says, also after a conversion.
    bool EscEnabled() const { return !Locked && EscExit; }
};

/// The containers the lock disables.
inline constexpr const char* LockedContainers[] = {"tbMain", "ng", "pnMid", "pnVideo", "pnAudio", "pnAdvancedSettings"};

/// Locks the window when a conversion starts.
void DisableAll(TMainWindowLock& lock);
/// Unlocks it when the conversion ends and derives every state again.
TControlStates EnableAll(TMainWindowLock& lock, TControlInputs in, const EncoderSettings& es,
                         const TMainModuleStrings& texts = AppStrings.Main);

} // namespace crvn
