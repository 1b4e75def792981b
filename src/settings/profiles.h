#pragma once
/// Encoder profiles: one complete set of encoder settings in a small INI file, and the profile commands of the
/// main window without their dialogs. "__Last.ini" in the profiles folder carries the settings from one
/// session to the next.
///
/// Keys the program never writes (DisplayName, SortIndex, BgColor, FontColor and anything a user adds) stay
/// in the file when it is saved over.

#include "core/appparams.h"
#include "encoder/encodersettings.h"
#include "settings/profilelist.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace crvn {

/// Writes the encoder settings (not the job options) to the file, creating it if needed. Throws
/// std::system_error when the file cannot be read (it would lose its other keys) or written; the file is then
/// left as it was.
void SaveProfile(const QString& presetFile, const EncoderSettings& es);

/// Reads the file into the encoder settings; out-of-range values fall back as the format says. Returns false
/// and changes nothing when the file does not exist; throws std::system_error, changing nothing, when it
/// exists but cannot be read. In both other cases the window re-derives its control states afterwards.
bool LoadProfile(const QString& presetFile, EncoderSettings& es);

/// Saves the last-session profile at close; every failure is swallowed (false).
bool SaveLastSessionProfile(const EncoderSettings& es, const TAppParams& ap = AppParams);

/// What a profile command did to the profile combo box.
struct TProfileComboUpdate
{
    bool Relisted = false; ///< Entries holds the new entries
    QStringList Entries;
    int Selected = -1; ///< entry to select; -1 leaves the selection as it is
};

/// Choosing entry `entry` of the combo box: 0 loads the last-session profile, 1 restores the encoder
/// defaults, from 2 on the listed profile (the first one for an entry past the end). A profile file deleted
/// meanwhile changes nothing. Returns whether the settings may have changed.
bool actLoadSelectedProfile(int entry, EncoderSettings& es, const TAppParams& ap = AppParams,
                            const std::vector<TProfileInfo>& list = ProfileList);

/// The combo box's change handler: actLoadSelectedProfile with every failure swallowed.
bool cbProfileNewChange(int entry, EncoderSettings& es, const TAppParams& ap = AppParams,
                        const std::vector<TProfileInfo>& list = ProfileList);

/// "Save encoder settings..." after the dialog: saves (failures are thrown to the caller) and, for a file in
/// the profiles folder, lists the profiles again and selects the saved one.
TProfileComboUpdate actSaveProfile(const QString& fileName, const EncoderSettings& es, const TAppParams& ap = AppParams,
                                   std::vector<TProfileInfo>& list = ProfileList,
                                   const TMainModuleStrings& texts = AppStrings.Main);

/// "Load encoder settings..." after the dialog: loads any profile file, listed or not; the combo box
/// selection stays.
bool actLoadProfile(const QString& fileName, EncoderSettings& es);

} // namespace crvn
