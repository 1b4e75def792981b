/*
 * Saves and loads encoder profiles as INI files through one key table, kProfileKeys. Each entry
 * turns an EncoderSettings field into a stored value and back, clamping it or substituting a
 * fallback on the way in. SaveProfile writes every entry in table order. LoadProfile reads the
 * whole file as text first, then applies the sections in kReadSections order, with ADVANCED in
 * kAdvancedReadOrder and write-only keys skipped, and finally checks the video tag. The remaining
 * functions adapt these steps to the window's actions: a last-session save that swallows errors, a
 * combo-box choice resolved through ProfileForEntry, and a save-as that relists the profiles when
 * the file lands in ProfilesDir.
 */
#include "settings/profiles.h"

#include "core/inifile.h"
#include "core/notifier.h"
#include "core/textcodec.h"
#include "core/version.h"
#include "encoder/builder.h"
#include "settings/keytable.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <system_error>

namespace crvn {

namespace {

using keytable::B;
using keytable::I;
using keytable::Kind;
using keytable::ReadKey;
using keytable::ReadWrite;
using keytable::S;
using keytable::Value;
using keytable::WriteKey;
using keytable::WriteOnly;
using KeyDef = keytable::KeyDef<EncoderSettings>;

// Uses the INI reader's own integer parse, so text counts as an integer here exactly when a stored
// key would.
bool IsInteger(const QString& text)
{
    int v = 0;
    return IniFile::ParseInt(text, v);
}

// Non-integer text such as the auto text is saved as an empty value. On load IntegerOrAuto turns
// that empty value back into AutoText(), so auto round-trips as "" in the file.
QString IntegerOrEmpty(const QString& text)
{
    return IsInteger(text) ? text.trimmed() : QString();
}
QString IntegerOrAuto(const QString& text)
{
    // Keeps the text as given, untrimmed, when it parses; anything else, empty included, becomes
    // the auto text.
    return IsInteger(text) ? text : AutoText();
}
// The same round trip for free-text fields: auto is written as empty, and EmptyAsAuto restores it
// on load.
QString AutoAsEmpty(const QString& text)
{
    return IsAutoText(text) ? QString() : text;
}
QString EmptyAsAuto(const QString& text)
{
    return text.isEmpty() ? AutoText() : text;
}

// Out-of-range values are replaced, not clamped: InRange(5, 0, 2, 1) gives 1, whereas the
// std::clamp keys move a value to the nearest bound.
int InRange(int v, int lo, int hi, int fallback)
{
    return v >= lo && v <= hi ? v : fallback;
}

// A stored number is used as the index directly; otherwise the name is looked up, with the
// fallback passed along. Either way the index must be below count, so "7" with a count of 5 yields
// the fallback.
int CodecIndex(const QString& text, int count, int (*byName)(const QString&, int), int fallback)
{
    int index = 0;
    if (!IniFile::ParseInt(text, index))
        index = byName(text, fallback);
    return InRange(index, 0, count - 1, fallback);
}

int RotateDegrees(const QString& text)
{
    int v = 0;
    // Text that does not parse, an empty value included, is written as 180.
    return IniFile::ParseInt(text, v) ? v : 180;
}

// Joins the memo's lines with spaces so the value stays on one INI line, and encodes '"' as
// &quot;, which the AdditionalParams reader decodes again.
QString JoinedParams(const QString& memo)
{
    QString s = SplitLines(memo).join(QLatin1Char(' ')).trimmed();
    return s.replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

// Sections and keys in the order a save writes them.
constexpr KeyDef kProfileKeys[] = {
    {"MAIN", "AppName", Kind::Str, WriteOnly, nullptr,
     [](const EncoderSettings&) { return S(QString::fromLatin1(AppName)); }, nullptr},
    {"MAIN", "AppVer", Kind::Str, WriteOnly, nullptr,
     [](const EncoderSettings&) { return S(QString::fromLatin1(AppVersion)); }, nullptr},
    {"MAIN", "OutputFormat", Kind::Str, ReadWrite, nullptr,
     [](const EncoderSettings& e) {
         return S(e.pcVideoFormat == tsMpg ? QStringLiteral("MPG") : QStringLiteral("AVI"));
     },
     [](EncoderSettings& e, const Value& v) {
         // Any value other than MPG (compared case-insensitively), including an empty or unknown
         // one, loads as AVI.
         e.pcVideoFormat = v.Str.compare(QLatin1String("MPG"), Qt::CaseInsensitive) == 0 ? tsMpg : tsAvi;
     }},

    {"AVI", "VideoCodec", Kind::Str, ReadWrite, "XVID",
     [](const EncoderSettings& e) {
         // An index with no INI name is written under the default codec's name.
         return S(GetVideoCodecIniName(e.cbAviVideoCodec, GetVideoCodecIniName(DefaultVideoCodecIndex, {})));
     },
     [](EncoderSettings& e, const Value& v) {
         // The fixed default "XVID" applies when the key is missing; the index is then
         // range-checked against AviVideoCodecCount.
         e.cbAviVideoCodec = CodecIndex(v.Str, AviVideoCodecCount, GetVideoCodecIndexByName, DefaultVideoCodecIndex);
     }},
    {"AVI", "VideoBitrate", Kind::Str, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return S(IntegerOrEmpty(e.cbAviVideoBitrate)); },
     [](EncoderSettings& e, const Value& v) { e.cbAviVideoBitrate = IntegerOrAuto(v.Str); }},
    {"AVI", "VideoFPS", Kind::Str, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return S(AutoAsEmpty(e.cbAviVideoFPS)); },
     [](EncoderSettings& e, const Value& v) { e.cbAviVideoFPS = EmptyAsAuto(v.Str); }},
    {"AVI", "VideoAspect", Kind::Str, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return S(AutoAsEmpty(e.cbAviVideoAspect.trimmed())); },
     [](EncoderSettings& e, const Value& v) { e.cbAviVideoAspect = EmptyAsAuto(v.Str); }},
    {"AVI", "Video2Pass", Kind::Bool, ReadWrite, nullptr, [](const EncoderSettings& e) { return B(e.chAviVideo2Pass); },
     [](EncoderSettings& e, const Value& v) { e.chAviVideo2Pass = v.Int != 0; }},
    {"AVI", "DoNotCopyVideo", Kind::Bool, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return B(e.chAviVideoDontCopy); },
     [](EncoderSettings& e, const Value& v) { e.chAviVideoDontCopy = v.Int != 0; }},
    {"AVI", "EncoderThreads", Kind::Str, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return S(IntegerOrEmpty(e.cbAviVideoThreads)); },
     [](EncoderSettings& e, const Value& v) { e.cbAviVideoThreads = IntegerOrAuto(v.Str); }},

    {"MPG", "VideoFormat", Kind::Int, ReadWrite, nullptr, [](const EncoderSettings& e) { return I(e.cbMpgVideo); },
     [](EncoderSettings& e, const Value& v) { e.cbMpgVideo = InRange(v.Int, 0, 2, TEncoderParams{}.cbMpgVideo); }},
    {"MPG", "MPEGVersion", Kind::Int, ReadWrite, nullptr, [](const EncoderSettings& e) { return I(e.cbMpegVersion); },
     [](EncoderSettings& e, const Value& v) {
         // Indexes past the MpegVersions table fall back to 0.
         e.cbMpegVersion = InRange(v.Int, 0, int(std::size(MpegVersions)) - 1, 0);
     }},
    {"MPG", "VideoBitrate", Kind::Str, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return S(IntegerOrEmpty(e.cbMpgVideoBitrate)); },
     [](EncoderSettings& e, const Value& v) { e.cbMpgVideoBitrate = IntegerOrAuto(v.Str); }},
    {"MPG", "VideoFPS", Kind::Str, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return S(AutoAsEmpty(e.cbMpgVideoFPS)); },
     [](EncoderSettings& e, const Value& v) { e.cbMpgVideoFPS = EmptyAsAuto(v.Str); }},
    {"MPG", "Video2Pass", Kind::Bool, ReadWrite, nullptr, [](const EncoderSettings& e) { return B(e.chMpgVideo2Pass); },
     [](EncoderSettings& e, const Value& v) { e.chMpgVideo2Pass = v.Int != 0; }},
    {"MPG", "DoNotCopyVideo", Kind::Bool, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return B(e.chMpgVideoDontCopy); },
     [](EncoderSettings& e, const Value& v) { e.chMpgVideoDontCopy = v.Int != 0; }},

    {"AUDIO", "AudioCodec", Kind::Str, ReadWrite, "AUTO",
     [](const EncoderSettings& e) { return S(GetAudioCodecIniName(e.cbAudioCodec, QStringLiteral("AUTO"))); },
     [](EncoderSettings& e, const Value& v) {
         // Unreadable names or out-of-range indices select codec 0; a missing key uses the fixed
         // "AUTO".
         e.cbAudioCodec = CodecIndex(v.Str, AudioCodecCount, GetAudioCodecIndexByName, 0);
     }},
    {"AUDIO", "AudioBitrate", Kind::Str, ReadWrite, "",
     [](const EncoderSettings& e) { return S(IntegerOrEmpty(e.cbAudioBitrate)); },
     [](EncoderSettings& e, const Value& v) { e.cbAudioBitrate = IntegerOrAuto(v.Str); }},
    {"AUDIO", "AudioSampling", Kind::Str, ReadWrite, "",
     [](const EncoderSettings& e) { return S(IntegerOrEmpty(e.cbAudioSampling)); },
     [](EncoderSettings& e, const Value& v) { e.cbAudioSampling = IntegerOrAuto(v.Str); }},
    {"AUDIO", "AudioChannels", Kind::Int, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return I(e.cbAudioChannels); },
     [](EncoderSettings& e, const Value& v) {
         e.cbAudioChannels = InRange(v.Int, 0, int(std::size(AudioChannelChoices)) - 1, 0);
     }},
    {"AUDIO", "DoNotCopyAudio", Kind::Bool, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return B(e.chAudioDontCopy); },
     [](EncoderSettings& e, const Value& v) { e.chAudioDontCopy = v.Int != 0; }},
    // The track bar's range is 1..300; a stored 0 ends at its minimum.
    {"AUDIO", "Volume", Kind::Int, ReadWrite, nullptr, [](const EncoderSettings& e) { return I(e.tbAudioVolume); },
     [](EncoderSettings& e, const Value& v) { e.tbAudioVolume = std::clamp(v.Int, 1, 300); }},

    {"ADVANCED", "Resolution", Kind::Int, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return I(e.cbResolution); },
     [](EncoderSettings& e, const Value& v) {
         // Accepts 0 through the resolution list's size + 1, e.g. 0..5 with 4 listed resolutions;
         // anything else becomes 0.
         e.cbResolution = InRange(v.Int, 0, 1 + int(EncoderLists.Resolutions.size()), 0);
     }},
    {"ADVANCED", "ResWidth", Kind::Int, ReadWrite, nullptr, [](const EncoderSettings& e) { return I(e.udResWidth); },
     [](EncoderSettings& e, const Value& v) { e.udResWidth = std::clamp(v.Int, 2, 30000); }},
    {"ADVANCED", "ResHeight", Kind::Int, ReadWrite, nullptr, [](const EncoderSettings& e) { return I(e.udResHeight); },
     [](EncoderSettings& e, const Value& v) { e.udResHeight = std::clamp(v.Int, 2, 30000); }},
    {"ADVANCED", "ForceVideoTag", Kind::Bool, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return B(e.chVideoFourcc); },
     [](EncoderSettings& e, const Value& v) { e.chVideoFourcc = v.Int != 0; }},
    {"ADVANCED", "VideoTag", Kind::Str, ReadWrite, nullptr, [](const EncoderSettings& e) { return S(e.cbVideoTag); },
     [](EncoderSettings& e, const Value& v) { e.cbVideoTag = v.Str; }},
    {"ADVANCED", "CropTop", Kind::Int, ReadWrite, nullptr, [](const EncoderSettings& e) { return I(e.udCropTop); },
     [](EncoderSettings& e, const Value& v) { e.udCropTop = std::clamp(v.Int, 0, 5000); }},
    {"ADVANCED", "CropBottom", Kind::Int, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return I(e.udCropBottom); },
     [](EncoderSettings& e, const Value& v) { e.udCropBottom = std::clamp(v.Int, 0, 5000); }},
    {"ADVANCED", "CropLeft", Kind::Int, ReadWrite, nullptr, [](const EncoderSettings& e) { return I(e.udCropLeft); },
     [](EncoderSettings& e, const Value& v) { e.udCropLeft = std::clamp(v.Int, 0, 5000); }},
    {"ADVANCED", "CropRight", Kind::Int, ReadWrite, nullptr, [](const EncoderSettings& e) { return I(e.udCropRight); },
     [](EncoderSettings& e, const Value& v) { e.udCropRight = std::clamp(v.Int, 0, 5000); }},
    {"ADVANCED", "AdditionalParams", Kind::Str, ReadWrite, "",
     [](const EncoderSettings& e) { return S(JoinedParams(e.meParams)); },
     [](EncoderSettings& e, const Value& v) {
         // Reverses only the quote encoding of JoinedParams; the joined lines stay one line.
         e.meParams = QString(v.Str).replace(QLatin1String("&quot;"), QLatin1String("\""));
     }},
    {"ADVANCED", "Interlacing", Kind::Int, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return I(e.cbInterlacing); },
     [](EncoderSettings& e, const Value& v) { e.cbInterlacing = InRange(v.Int, 0, 2, 0); }},
    {"ADVANCED", "ConvertColors", Kind::Bool, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return B(e.chConvertColors); },
     [](EncoderSettings& e, const Value& v) { e.chConvertColors = v.Int != 0; }},
    {"ADVANCED", "ConvertColorsValue", Kind::Int, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return I(e.cbConvertColors); },
     [](EncoderSettings& e, const Value& v) { e.cbConvertColors = InRange(v.Int, 0, 1, 0); }},
    {"ADVANCED", "Brightness", Kind::Bool, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return B(e.chBrightness); },
     [](EncoderSettings& e, const Value& v) { e.chBrightness = v.Int != 0; }},
    {"ADVANCED", "BrightnessValue", Kind::Int, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return I(e.tbBrightness); },
     [](EncoderSettings& e, const Value& v) { e.tbBrightness = InRange(v.Int, -20, 20, 0); }},
    {"ADVANCED", "Saturation", Kind::Bool, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return B(e.chSaturation); },
     [](EncoderSettings& e, const Value& v) { e.chSaturation = v.Int != 0; }},
    {"ADVANCED", "SaturationValue", Kind::Int, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return I(e.tbSaturation); },
     [](EncoderSettings& e, const Value& v) { e.tbSaturation = InRange(v.Int, 1, 30, 10); }},
    {"ADVANCED", "FlipHorizontal", Kind::Bool, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return B(e.chFlipHorizontal); },
     [](EncoderSettings& e, const Value& v) { e.chFlipHorizontal = v.Int != 0; }},
    {"ADVANCED", "FlipVertical", Kind::Bool, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return B(e.chFlipVertical); },
     [](EncoderSettings& e, const Value& v) { e.chFlipVertical = v.Int != 0; }},
    {"ADVANCED", "Negative", Kind::Bool, ReadWrite, nullptr, [](const EncoderSettings& e) { return B(e.chNegative); },
     [](EncoderSettings& e, const Value& v) { e.chNegative = v.Int != 0; }},
    {"ADVANCED", "Rotate", Kind::Bool, ReadWrite, nullptr, [](const EncoderSettings& e) { return B(e.chRotate); },
     [](EncoderSettings& e, const Value& v) { e.chRotate = v.Int != 0; }},
    {"ADVANCED", "RotateValue", Kind::Int, ReadWrite, nullptr,
     [](const EncoderSettings& e) { return I(RotateDegrees(e.cbRotate)); },
     [](EncoderSettings& e, const Value& v) { e.cbRotate = QString::number(v.Int); }},
};

// Sections are read in another order than written, and ADVANCED in its own key order.
constexpr const char* kReadSections[] = {"MAIN", "AVI", "AUDIO", "MPG", "ADVANCED"};
// Each name must match an ADVANCED key of kProfileKeys, because AdvancedKey dereferences its
// search result; the static_assert below compares only the counts.
constexpr const char* kAdvancedReadOrder[] = {
    "Resolution",      "ResWidth",    "ResHeight",       "ForceVideoTag",      "VideoTag",     "CropTop",
    "CropBottom",      "CropLeft",    "CropRight",       "AdditionalParams",   "Interlacing",  "Saturation",
    "SaturationValue", "Brightness",  "BrightnessValue", "FlipHorizontal",     "FlipVertical", "Negative",
    "Rotate",          "RotateValue", "ConvertColors",   "ConvertColorsValue",
};
static_assert(std::ptrdiff_t(std::size(kAdvancedReadOrder)) ==
                  std::count_if(std::begin(kProfileKeys), std::end(kProfileKeys),
                                [](const KeyDef& k) { return std::string_view(k.Section) == "ADVANCED"; }),
              "every ADVANCED key is read exactly once");

const KeyDef& AdvancedKey(std::string_view name)
{
    // A linear search over the whole table, run once per ADVANCED key on each load.
    return *std::find_if(std::begin(kProfileKeys), std::end(kProfileKeys),
                         [&](const KeyDef& k) { return std::string_view(k.Section) == "ADVANCED" && name == k.Name; });
}

bool SameFolder(const QString& a, const QString& b)
{
    // Both paths are made absolute and cleaned, then compared case-insensitively, so "dir/./x" and
    // "DIR/x" match.
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath())
               .compare(QDir::cleanPath(QFileInfo(b).absoluteFilePath()), Qt::CaseInsensitive) == 0;
}

// A tag FFmpeg would split into two words (or cut) is never used: the tag stays off and the user is told.
void RefuseBadVideoTag(const QString& presetFile, EncoderSettings& es)
{
    // An empty tag passes; any other tag must satisfy IsValidVideoTag.
    if (es.cbVideoTag.isEmpty() || IsValidVideoTag(es.cbVideoTag))
        return;
    NotifyUser(MessageKind::Warning,
               QStringLiteral("Profile \"%1\": the video tag \"%2\" is not used (a tag is one word of at most "
                              "4 characters); the forced video tag is switched off.")
                   .arg(QFileInfo(presetFile).fileName(), es.cbVideoTag));
    // Both the check box and the tag are cleared, so a later save writes neither back.
    es.chVideoFourcc = false;
    es.cbVideoTag.clear();
}

} // namespace

void SaveProfile(const QString& presetFile, const EncoderSettings& es)
{
    IniFile ini(presetFile);
    // An existing file that IniFile did not load makes the save throw permission_denied before any
    // key is written.
    if (!ini.loaded() && QFileInfo::exists(presetFile)) {
        throw std::system_error(std::make_error_code(std::errc::permission_denied),
                                QStringLiteral("Cannot read file \"%1\"").arg(presetFile).toStdString());
    }
    // Every key is written, WriteOnly ones included, so AppName and AppVer reach the file that
    // AP_AddProfile later checks.
    for (const KeyDef& k : kProfileKeys)
        WriteKey(ini, k, es);
    ini.Save();
    // Runs after Save, so the warning lists the keys left out by this save.
    keytable::ReportRefusedKeys(ini);
}

bool LoadProfile(const QString& presetFile, EncoderSettings& es)
{
    // A missing path or a folder returns false without touching es.
    if (!QFileInfo(presetFile).isFile())
        return false;
    // Read the whole file first: an unreadable one throws before any setting changes.
    const IniFile ini = IniFile::FromText(ReadTextFile(presetFile).text);
    // A key missing from the file gets its DefaultOf value. That is the fixed default where the
    // table has one; otherwise the field's current value is passed back through Put and still
    // checked. A current tbAudioVolume of 0 with no Volume key becomes 1.
    for (const char* section : kReadSections) {
        if (std::string_view(section) == "ADVANCED") {
            for (const char* name : kAdvancedReadOrder)
                ReadKey(ini, AdvancedKey(name), es);
            continue;
        }
        for (const KeyDef& k : kProfileKeys) {
            // WriteOnly keys (AppName, AppVer) are skipped, so loading a profile never applies
            // them.
            if (std::string_view(k.Section) == section && !(k.Flags & WriteOnly))
                ReadKey(ini, k, es);
        }
    }
    // Runs after all keys, so it checks the loaded tag and may switch the forced tag off again.
    RefuseBadVideoTag(presetFile, es);
    return true;
}

bool SaveLastSessionProfile(const EncoderSettings& es, const TAppParams& ap)
{
    // Any exception from SaveProfile, such as the unreadable-file error, becomes false.
    try {
        SaveProfile(ap.LastProfileFile, es);
        return true;
    } catch (...) {
        // Closing the program must not fail because the profile could not be written.
        return false;
    }
}

bool actLoadSelectedProfile(int entry, EncoderSettings& es, const TAppParams& ap, const std::vector<TProfileInfo>& list)
{
    // Entry 0 loads the last-session file, entry 1 resets to the defaults, and later entries load
    // the listed profile. A negative entry, or any entry from 2 on with an empty list, does
    // nothing and returns false.
    const TProfileChoice choice = ProfileForEntry(entry, ap, list);
    switch (choice.Action) {
    case TProfileChoice::LoadFile:
        return LoadProfile(choice.FileName, es);
    case TProfileChoice::SetDefaults:
        SetDefaultParams(es);
        return true;
    case TProfileChoice::Nothing:
        break;
    }
    return false;
}

bool cbProfileNewChange(int entry, EncoderSettings& es, const TAppParams& ap, const std::vector<TProfileInfo>& list)
{
    try {
        // Gives the same result as actLoadSelectedProfile, except that an exception gives false.
        // LoadProfile reads the whole text before applying any key, so a failed read leaves es
        // unchanged.
        return actLoadSelectedProfile(entry, es, ap, list);
    } catch (...) {
        return false;
    }
}

TProfileComboUpdate actSaveProfile(const QString& fileName, const EncoderSettings& es, const TAppParams& ap,
                                   std::vector<TProfileInfo>& list, const TMainModuleStrings& texts)
{
    // Exceptions from SaveProfile reach the caller, and no relisting happens then.
    SaveProfile(fileName, es);
    TProfileComboUpdate update;
    // A file saved outside ProfilesDir is not listed, so the update is returned as constructed,
    // without relisting.
    if (!SameFolder(QFileInfo(fileName).absolutePath(), ap.ProfilesDir))
        return update;
    update.Relisted = true;
    update.Entries = GetProfiles(ap, list, texts);
    // The entry of the saved file in the refreshed list, or 0 when it is not listed, e.g. when it
    // is the last-session file.
    update.Selected = ProfileEntryOf(QFileInfo(fileName).fileName(), list);
    return update;
}

bool actLoadProfile(const QString& fileName, EncoderSettings& es)
{
    // Unlike cbProfileNewChange, exceptions from reading the file reach the caller.
    return LoadProfile(fileName, es);
}

} // namespace crvn
