/*
 * Decides, in one call to InitControls, which ruled controls are enabled and fills a few captions,
 * from the list counts, the window state and the EncoderSettings. Pass writes the returned flags
 * by TRuledControl index, and a later Set or Disable overwrites an earlier one. Each group is
 * therefore enabled broadly first and narrowed afterwards, and the label rules read combo states
 * with Get only after that narrowing. The lock sweep runs last, and EnableAll clears the lock
 * before running the pass again.
 */
#include "settings/controlstate.h"

#include <initializer_list>
#include <string_view>

namespace crvn {

namespace {

using C = TRuledControl;

// Holds a reference to the states being built and owns nothing, so it must not outlive that
// TControlStates.
class Pass
{
public:
    explicit Pass(TControlStates& s) : m_s(s) {}

    void Set(std::initializer_list<C> controls, bool on)
    {
        // Every listed control gets the same value, overwriting whatever an earlier rule set for
        // it.
        for (C c : controls)
            m_s.Enabled[std::size_t(c)] = on;
    }
    void Disable(std::initializer_list<C> controls) { Set(controls, false); }
    // Returns the value decided so far in this pass, so it reflects only the rules already
    // applied.
    bool Get(C c) const { return m_s.Enabled[std::size_t(c)]; }

private:
    TControlStates& m_s;
};

// Classifies by object name: a name starting with "act" is an action, and btnConvert counts as one
// without the prefix. The index must lie in 0..RuledControlCount-1.
bool IsAction(int control)
{
    const std::string_view name = RuledControlNames[control];
    return name.starts_with("act") || name == "btnConvert";
}

// f switches the whole filter group; each value control also needs its own check box set, e.g. f
// true with chBrightness false leaves tbBrightness and its label disabled.
void Filters(Pass& p, const EncoderSettings& es, bool f)
{
    p.Set({C::chConvertColors}, f);
    p.Set({C::cbConvertColors}, f && es.chConvertColors);
    p.Set({C::chBrightness}, f);
    p.Set({C::tbBrightness, C::lblBrightnessValue}, f && es.chBrightness);
    p.Set({C::chSaturation}, f);
    p.Set({C::tbSaturation, C::lblSaturationValue}, f && es.chSaturation);
    p.Set({C::chFlipHorizontal, C::chFlipVertical, C::chNegative, C::chRotate}, f);
    p.Set({C::cbRotate}, f && es.chRotate);
}

constexpr std::initializer_list<C> kResolutionSize = {C::udResWidth, C::edResWidth, C::udResHeight, C::edResHeight,
                                                      C::lblResX};
constexpr std::initializer_list<C> kGeometry = {C::cbResolution, C::edCropTop,    C::udCropTop,
                                                C::edCropBottom, C::udCropBottom, C::edCropLeft,
                                                C::udCropLeft,   C::edCropRight,  C::udCropRight};

} // namespace

TControlStates InitControls(const TControlInputs& in, const EncoderSettings& es, const TMainModuleStrings& texts)
{
    TControlStates s;
    Pass p(s);

    // The file list's commands.
    p.Set({C::actSaveFileList, C::actClearFileList, C::actShowHideFileInfo, C::actInvertSelection}, in.RowCount > 0);
    p.Set({C::actUncheckSelected}, in.SelectedCheckedCount > 0);
    p.Set({C::actCheckSelected}, in.SelectedUncheckedCount > 0);
    p.Set({C::actSaveBat, C::actConvert, C::btnConvert, C::actRemoveChecked}, in.CheckedCount > 0);
    // On while at least one row is unchecked: with RowCount 5 and CheckedCount 5 it is off.
    p.Set({C::actCheckAll}, in.RowCount > 0 && in.CheckedCount < in.RowCount);
    // On unless every row is unchecked; an empty list keeps it off.
    p.Set({C::actUncheckAll}, in.RowCount >= 1 && in.UncheckedCount != in.RowCount);
    // The default SelectedRow of -1 makes this false, and the caption then gets an empty folder.
    const bool rowValid = in.SelectedRow >= 0 && in.SelectedRow < in.RowCount;
    s.actExploreDirectoryCaption = ExpandLangText(texts.actExploreDirectory, rowValid ? in.SelectedRowDir : QString());
    p.Set({C::actExploreDirectory}, rowValid);
    s.actShowHideMainWindowCaption = in.MainWindowVisible ? texts.actMinimizeToTray : texts.actShowMainWindow;

    const bool mpg = es.pcVideoFormat == tsMpg;
    const bool mpgNoVideo = mpg && es.chMpgVideoDontCopy;
    const bool aviCopy = !mpg && es.cbAviVideoCodec == AviVideoCodecCopy;
    const bool aviNoVideo = !mpg && es.chAviVideoDontCopy;
    const bool custom = es.cbMpgVideo == MpgVideoCustom;

    // Entries 0 and 1 take their info text from the preset table; any other value shows the
    // user-settings text.
    s.lblMpgInfoText = es.cbMpgVideo == 0 || es.cbMpgVideo == 1
                           ? QString::fromLatin1(MpgVideoPresets[es.cbMpgVideo].Info)
                           : texts.MpgUserSettings;

    // MPEG page.
    p.Set({C::lblMpgVideoBitrate, C::lblMpgVideoKbps, C::cbMpgVideoBitrate, C::lblMpgVideoFPS, C::cbMpgVideoFPS,
           C::lblMpegVersion, C::cbMpegVersion},
          custom);
    // These are enabled first so the Disable below can take them back when the video is not
    // copied; swapping the two steps would leave them on.
    p.Set({C::chMpgVideo2Pass, C::lblMpgVideo, C::cbMpgVideo, C::lblMpgInfo}, true);
    if (es.chMpgVideoDontCopy) {
        p.Disable({C::lblMpgVideoBitrate, C::lblMpgVideoKbps, C::cbMpgVideoBitrate, C::lblMpgVideoFPS, C::cbMpgVideoFPS,
                   C::lblMpegVersion, C::cbMpegVersion, C::chMpgVideo2Pass, C::lblMpgVideo, C::cbMpgVideo,
                   C::lblMpgInfo});
    }

    // AVI page.
    p.Set({C::cbAviVideoCodec, C::cbAviVideoBitrate, C::cbAviVideoFPS, C::chAviVideo2Pass, C::cbAviVideoThreads,
           C::lblAviVideoCodec, C::lblAviVideoThreads, C::cbAviVideoAspect},
          !es.chAviVideoDontCopy);
    s.ThreadsVisible = es.cbAviVideoCodec == AviVideoCodecH264;

    // Audio; the deinterlacing choice follows the audio condition.
    bool audio = !es.chAudioDontCopy;
    p.Set({C::chAudioDontCopy}, true);
    // An MPG preset that is not custom forces audio off whatever the check box says, and disables
    // the check box too.
    if (mpg && !custom) {
        audio = false;
        p.Disable({C::chAudioDontCopy});
    }
    p.Set({C::cbAudioCodec, C::cbAudioBitrate, C::cbAudioSampling, C::cbAudioChannels, C::lblAudioCodec,
           C::lblAudioBitrate, C::lblAudioKbps, C::lblAudioSampling, C::lblAudioHz, C::lblAudioChannels,
           C::tbAudioVolume, C::lblAudioVolumeInfo, C::lblAudioVolume, C::cbAudioTrackNo, C::gbAudioTrackNo,
           C::cbInterlacing},
          audio);
    // Codec-specific narrowing comes after the group enable, so it can only turn controls off.
    if (es.cbAudioCodec == AudioCodecPcm)
        p.Disable({C::cbAudioBitrate});
    if (es.cbAudioCodec == AudioCodecCopy)
        p.Disable({C::cbAudioBitrate, C::cbAudioSampling, C::cbAudioChannels});

    if (es.cbAviVideoCodec == AviVideoCodecHuffYUV)
        p.Disable({C::cbAviVideoBitrate});
    if (es.cbAviVideoCodec == AviVideoCodecCopy)
        p.Disable({C::cbAviVideoBitrate, C::cbAviVideoFPS, C::cbAviVideoAspect});
    // The labels mirror their combo boxes after the codec narrowing above, which therefore has to
    // run first.
    p.Set({C::lblAviVideoBitrate, C::lblAviVideoKbps}, p.Get(C::cbAviVideoBitrate));
    p.Set({C::lblAviVideoFPS}, p.Get(C::cbAviVideoFPS));
    p.Set({C::lblAviVideoAspect}, p.Get(C::cbAviVideoAspect));

    // Forced video tag.
    const bool tag = mpg ? !es.chMpgVideoDontCopy && custom : !es.chAviVideoDontCopy;
    p.Set({C::chVideoFourcc, C::lblVideoFourcc}, tag);
    p.Set({C::cbVideoTag}, tag && es.chVideoFourcc);

    // Picture: geometry and filters.
    const bool customSize = es.cbResolution == 1;
    if (mpg) {
        // MPG: the size editors need the custom preset and resolution entry 1, geometry needs the
        // custom preset and copied video, the filters only copied video; a preset with copied
        // video keeps the filters on and geometry off.
        p.Set(kResolutionSize, custom && customSize);
        p.Set(kGeometry, custom && !mpgNoVideo);
        Filters(p, es, !mpgNoVideo);
    } else {
        // AVI: geometry, filters and size are off when the codec copies the stream or the video is
        // not copied.
        const bool f = !(aviCopy || aviNoVideo);
        p.Set(kGeometry, f);
        Filters(p, es, f);
        p.Set(kResolutionSize, f && customSize);
    }
    s.lblBrightnessValueText = FilterValueText(es.tbBrightness);
    s.lblSaturationValueText = FilterValueText(es.tbSaturation);

    // Output folder.
    p.Set({C::edOutDir, C::actBrowseOutDir}, !es.rbOutDirIsInDir);
    p.Set({C::actExploreOutDir}, p.Get(C::actBrowseOutDir));

    // A pass during a conversion must not hand the user back the commands the lock took away.
    if (in.Locked) {
        // Runs after every rule, so no earlier Set can re-enable an action while a conversion
        // holds the window.
        for (int c = 0; c < RuledControlCount; ++c) {
            if (IsAction(c))
                s.Enabled[std::size_t(c)] = false;
        }
    }
    return s;
}

void DisableAll(TMainWindowLock& lock)
{
    // Only sets the flag; no states are computed here.
    lock.Locked = true;
}

TControlStates EnableAll(TMainWindowLock& lock, TControlInputs in, const EncoderSettings& es,
                         const TMainModuleStrings& texts)
{
    lock.Locked = false;
    // in is a copy, so clearing its lock skips the final sweep without touching the caller's
    // inputs.
    in.Locked = false;
    return InitControls(in, es, texts);
}

} // namespace crvn
