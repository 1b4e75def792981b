#pragma once
/// Where the program's files live: the shipped files (portable folder or an installed share folder) and the
/// user's files (settings, own profiles), which stay beside the executable only while that folder is writable.

#include <QString>

namespace crvn {

struct TAppFolders
{
    QString Shipped; ///< holds lang/, data/, profiles/ and tools/ as shipped
    QString Config;  ///< holds the settings file and the user's profiles/
    bool operator==(const TAppFolders&) const = default;
};

/// The folders for a program living in appDir: the shipped files beside it, or, when none lie there and
/// appDir/../share/corvana exists, that folder (an installed program). The user's files go beside the
/// executable in the portable case while the folder is writable, otherwise to UserConfigDir().
TAppFolders AppFoldersOf(const QString& appDir);

/// True when dir exists and we may not write into it, or its owner write bit is off (the user's "read-only",
/// which holds for root too, whom the file system lets write anyway).
bool IsReadOnlyFolder(const QString& dir);

/// $XDG_CONFIG_HOME/corvana, by default ~/.config/corvana.
QString UserConfigDir();

} // namespace crvn
