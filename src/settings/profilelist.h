#pragma once
/// The list of encoder profiles in the profiles folder: which files are listed, in what order, with what text
/// and colours, and what choosing an entry of the profile combo box loads.

#include "core/appparams.h"
#include "core/types.h"
#include "lang/appstrings.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace crvn {

/// One listed profile.
struct TProfileInfo
{
    QString ShortFileName; ///< file name with extension; the file lies in Folder
    QString DisplayName;   ///< may hold the escapes "\n" and "\t"
    double SortIndex = -1;
    QString ProfileType; ///< kept for the file format; nothing fills it
    TColor BgColor = 0xFFFFFF;
    TColor FontColor = 0xFFFFFF;
    QString Folder; ///< empty: ProfilesDir; else the shipped profiles' folder
    bool operator==(const TProfileInfo&) const = default;
};

/// The listed profiles in the order of the combo box entries 2, 3, ...
extern std::vector<TProfileInfo> ProfileList;

/// Reads a colour: "$BBGGRR", "#RRGGBB" or "#RGB", hexadecimal digits ("0xBBGGRR", "ff00ff"), three decimal
/// components ("255, 0, 0", "rgb(255 0 0)") or a plain decimal TColor value. False when unreadable.
bool ColorFromText(const QString& text, TColor& color);

/// Appends the profile to the list when it is a file of this program and version; false otherwise.
bool AP_AddProfile(const QString& fName, std::vector<TProfileInfo>& list = ProfileList);

/// Sorts by SortIndex with the program's quicksort; equal keys end up where that procedure puts them.
void SortProfileList(std::vector<TProfileInfo>& list);

/// A display name as the combo box shows it: "\n" becomes a line break, "\t" a tab.
QString ExpandDisplayName(const QString& displayName);

/// Rebuilds the list from the "*.ini" files directly in ap.ProfilesDir (the last-session profile left out) and
/// in ap.ShippedProfilesDir when that is another folder (a user's file of the same name hides the shipped one), and
/// returns the combo box entries: the last session, the encoder defaults, then one per listed profile. The
/// window selects entry 0, which loads nothing.
QStringList GetProfiles(const TAppParams& ap = AppParams, std::vector<TProfileInfo>& list = ProfileList,
                        const TMainModuleStrings& texts = AppStrings.Main);

/// What choosing an entry of the profile combo box does.
struct TProfileChoice
{
    enum Kind { LoadFile, SetDefaults, Nothing } Action = Nothing;
    QString FileName; ///< for LoadFile
};
TProfileChoice ProfileForEntry(int entry, const TAppParams& ap = AppParams,
                               const std::vector<TProfileInfo>& list = ProfileList);

/// The combo box entry of a profile file in the list (position + 2, matched without regard to case); 0 when
/// it is not listed.
int ProfileEntryOf(const QString& shortFileName, const std::vector<TProfileInfo>& list = ProfileList);

/// Colours of one painted entry.
struct TEntryColors
{
    TColor Background;
    TColor Text;
    bool operator==(const TEntryColors&) const = default;
};
/// The colours of combo box entry `entry` (profile = its list item for entries from 2 on).
TEntryColors ProfileEntryColors(int entry, const TProfileInfo* profile);
/// Lightens (percent > 0) or darkens (percent < 0) each component by percent * component / 100, within 0..255.
TColor ShadeColor(TColor color, int percent);

} // namespace crvn
