/*
 * Decides where a program living in a given folder finds its shipped files and keeps the user's.
 * Shipped files stay beside the executable when lang, data or profiles lies there, else an
 * existing ../share/corvana takes over. The user's files go to the XDG config folder once the
 * shipped files have moved or the program folder is read-only.
 */
#include "core/appfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace crvn {

namespace {

bool HasShippedFiles(const QString& dir)
{
    for (const char* sub : {"lang", "data", "profiles"})
        if (QFileInfo(dir + QLatin1Char('/') + QLatin1String(sub)).isDir())
            return true;
    return false;
}

} // namespace

bool IsReadOnlyFolder(const QString& dir)
{
    const QFileInfo fi(dir);
    if (!fi.isDir())
        return false; // a folder still to be made is the portable program's first start
    if (::access(QFile::encodeName(dir).constData(), W_OK) != 0)
        return true;
    // access() lets root write anyway, so the owner write bit is checked as well.
    return !(QFile::permissions(dir) & QFileDevice::WriteOwner);
}

QString UserConfigDir()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The base directory rules ignore a relative value.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/corvana"));
}

TAppFolders AppFoldersOf(const QString& appDir)
{
    TAppFolders f{appDir, appDir};
    const QString share = QDir::cleanPath(appDir + QStringLiteral("/../share/corvana"));
    if (!HasShippedFiles(appDir) && QFileInfo(share).isDir())
        f.Shipped = share;
    if (f.Shipped != appDir || IsReadOnlyFolder(appDir))
        f.Config = UserConfigDir();
    return f;
}

} // namespace crvn
