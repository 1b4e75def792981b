/*
 * Finds a helper executable by scanning folders near the program for a matching description INI,
 * and computes zlib CRC-32 checksums of files. FindSharedTool first runs the optional hook. It
 * then maps the tool name to its description and tool file names, derives the parent of the
 * program folder, and asks SearchFolder to look under that parent's "_common" child and then under
 * the parent itself. SearchFolder gathers subfolders up to three levels deep, sorts them, and
 * returns the tool beside the first description whose MAIN tool, bits and version match. The hook
 * is shared state guarded by a mutex.
 */
#include "core/sharedtool.h"

#include "core/appparams.h"
#include "core/inifile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <mutex>
#include <system_error>
#include <vector>
#include <zlib.h>

namespace crvn {

namespace {

// Guards SearchHook only; FindSharedTool copies the hook out under the lock so that it runs
// without holding the lock.
std::mutex HookMutex;
std::function<void()> SearchHook;

struct ToolNames
{
    QString descFile;
    QString toolFile;
};

// Appends dir before its children, depth-first, so depthLeft 3 at the root yields the root plus
// three levels below it. Hidden and system folders are included, and entries come unsorted, so the
// caller sorts them.
void CollectFolders(const QString& dir, int depthLeft, std::vector<QString>& out)
{
    out.push_back(dir);
    if (depthLeft == 0)
        return;
    const QDir d(dir);
    const QStringList subs =
        d.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QString& s : subs)
        CollectFolders(dir + QLatin1Char('/') + s, depthLeft - 1, out);
}

QString SearchFolder(const QString& root, const ToolNames& names, const QString& tool, const QString& bits,
                     const QString& version)
{
    if (!QFileInfo(root).isDir())
        return {};
    std::vector<QString> folders;
    CollectFolders(root, 3, folders);
    // Sorting the whole list case-insensitively makes the search order independent of the file
    // system's listing order; a parent also sorts before its own subfolders, since its path is
    // their prefix.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& folder : folders) {
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
        for (const QString& f : files) {
            if (f.compare(names.descFile, Qt::CaseInsensitive) != 0)
                continue;
            const IniFile ini(folder + QLatin1Char('/') + f);
            if (!ini.SectionExists(QStringLiteral("MAIN")))
                continue;
            if (ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("tool")).toUpper() != tool ||
                ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("bits")).toUpper() != bits ||
                ini.ReadString(QStringLiteral("MAIN"), QStringLiteral("ver")).toUpper() != version)
                continue;
            // The first matching description decides the result: if its tool file is absent, the
            // search ends with empty text instead of trying later folders.
            const QString candidate = NormalizeDir(folder) + QLatin1Char('/') + names.toolFile;
            return QFileInfo::exists(candidate) ? candidate : QString();
        }
    }
    return {};
}

} // namespace

void SetSharedToolSearchHook(std::function<void()> hook)
{
    std::lock_guard lock(HookMutex);
    SearchHook = std::move(hook);
}

QString FindSharedTool(const QString& appDir, const QString& toolName, const QString& bits, const QString& version)
{
    std::function<void()> hook;
    {
        std::lock_guard lock(HookMutex);
        hook = SearchHook;
    }
    if (hook)
        hook();
    const QString tool = toolName.toUpper();
    ToolNames names;
    if (tool == QLatin1String("FFMPEG"))
        names = {QStringLiteral("ffmpeg.ver"), QStringLiteral("ffmpeg")};
    else if (tool == QLatin1String("MEDIAINFO"))
        names = {QStringLiteral("MediaInfo.ver"), QStringLiteral("libmediainfo.so.0")};
    else
        return {};

    // Takes the parent folder. For a normalized "/opt/app" the last slash is at 4, giving "/opt";
    // a slash only at position 0 gives "/"; with no slash the text is kept.
    QString base = NormalizeDir(appDir);
    const qsizetype sep = base.lastIndexOf(QLatin1Char('/'));
    if (sep > 0)
        base = base.left(sep);
    else if (sep == 0)
        base = QStringLiteral("/");
    base = NormalizeDir(base);
    if (base.isEmpty())
        base = QStringLiteral("/");
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');

    const QString inCommon =
        SearchFolder(prefix + QStringLiteral("_common"), names, tool, bits.toUpper(), version.toUpper());
    if (!inCommon.isEmpty() && QFileInfo::exists(inCommon))
        return inCommon;
    return SearchFolder(base, names, tool, bits.toUpper(), version.toUpper());
}

std::uint32_t GetFileCrc32(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw std::system_error(std::make_error_code(std::errc::io_error),
                                QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, f.errorString()).toStdString());
    uLong crc = crc32(0L, Z_NULL, 0);
    QByteArray block(102400, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(block.data(), block.size());
        if (n < 0)
            throw std::system_error(std::make_error_code(std::errc::io_error),
                                    QStringLiteral("Cannot read file \"%1\": %2").arg(fileName, f.errorString()).toStdString());
        if (n == 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block.constData()), uInt(n));
    }
    return std::uint32_t(crc);
}

} // namespace crvn
