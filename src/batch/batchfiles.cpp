/*
 * Path and file helpers for the batch driver, sharing no state. Files are identified by device and
 * inode through stat, and paths are split and re-extended by slash and dot. The helpers also build
 * the HTML labels of output names, save and restore access and modification times, delete an empty
 * output, and choose the output path or a free numbered variant of it. Only PlannedOutputPath
 * changes the disk, by creating the output folder.
 */
#include "batch/batchfiles.h"

#include "encoder/builder.h"
#include "encoder/encodersettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace crvn {

std::optional<TFileId> FileIdOf(const QString& path)
{
    struct stat st
    {
    };
    // An empty path or a failed stat gives no id.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return TFileId(quint64(st.st_dev), quint64(st.st_ino));
}

bool PathExists(const QString& path)
{
    const QFileInfo fi(path);
    // exists() follows the link, so a dangling link alone would report false.
    return fi.exists() || fi.isSymLink();
}

QString ChangeFileExt(const QString& path, const QString& ext)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Only a dot after the last slash starts an extension: "a.b/c" with ".mp4" gives "a.b/c.mp4",
    // while "a/c.mkv" gives "a/c.mp4".
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? path.left(dot) : path) + ext;
}

QString FolderPart(const QString& path)
{
    // With no slash lastIndexOf is -1, so the folder part is empty and NamePart returns the whole
    // path; the folder part keeps its trailing slash.
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString NamePart(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString OutputHtml(const QString& out)
{
    // Folder and name are escaped separately, so a "<" or "&" in a name shows as written.
    return QStringLiteral("<b><font bgcolor=\"#696969\" color=\"#FFFFFF\">") + FolderPart(out).toHtmlEscaped() +
           QStringLiteral("</font>") + NamePart(out).toHtmlEscaped() + QStringLiteral("</b>");
}

QString SkippedOutputHtml(const QString& out)
{
    return QStringLiteral("<font bgcolor=\"#C0C0C0\">") + FolderPart(out).toHtmlEscaped() +
           QStringLiteral("</font><b>") + NamePart(out).toHtmlEscaped() + QStringLiteral("</b>");
}

TFileTimes ReadFileTimes(const QString& path)
{
    TFileTimes t;
    struct stat st
    {
    };
    // On a failed stat Read stays false, and callers then leave the output's times alone.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        t.Read = true;
        t.Access = st.st_atim;
        t.Modify = st.st_mtim;
    }
    return t;
}

void ApplyFileTimes(const QString& path, const TFileTimes& t)
{
    // The first entry is the access time and the second the modification time; flag 0 follows a
    // link to its target.
    const timespec times[2] = {t.Access, t.Modify};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

void DeleteEmptyFile(const QString& path)
{
    // The second try, with the owner's write permission added, runs only when the first removal
    // failed and the file is still there.
    if (QFile::remove(path) || !QFileInfo::exists(path))
        return;
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    QFile::remove(path);
}

QString FirstFreeNumberedName(const QString& path, const std::function<bool(const QString&)>& taken)
{
    const QString base = ChangeFileExt(path, QString());
    // ext keeps its dot and is empty for a path without an extension.
    const QString ext = path.mid(base.size());
    for (int i = 1; i <= 100000; ++i) {
        // "out/clip.mp4" gives "out/clip_001.mp4", then "out/clip_002.mp4"; width 3 is a minimum,
        // so 1000 gives "_1000".
        const QString candidate = base + QLatin1Char('_') + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')) + ext;
        if (!taken(candidate))
            return candidate;
    }
    return {};
}

QString PlannedOutputPath(const EncoderSettings& es, const QString& in)
{
    QString out = in;
    if (!es.rbOutDirIsInDir) {
        const QString dir =
            es.edOutDir.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(es.edOutDir).absoluteFilePath());
        if (!dir.isEmpty() && !QFileInfo(dir).isDir())
            QDir().mkpath(dir);
        if (dir.isEmpty() || !QFileInfo(dir).isDir())
            return {};
        // cleanPath drops a trailing slash except on "/", which already ends in one.
        out = (dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/')) + NamePart(in);
    }
    return ChangeFileExt(out, GetExt(es, true));
}

} // namespace crvn
