#pragma once
/// The options window's "Create shortcut on the Desktop": a freedesktop desktop entry for the running program.

#include <QString>

namespace crvn {

/// The text of a desktop entry that starts exePath in its own folder. Empty when the path cannot be written
/// into an Exec line (a line break).
QString DesktopShortcutText(const QString& exePath, const QString& iconName);

/// Writes desktopDir/ShortcutFileName (creating the folder) and marks it executable, unless that file already
/// exists. Every failure is silent, as the command reports nothing; returns whether a file was written.
bool CreateDesktopShortcut(const QString& desktopDir, const QString& exePath);

} // namespace crvn
