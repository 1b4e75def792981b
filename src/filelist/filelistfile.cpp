/*
 * Decides which paths may join the file list and where they come from: extension checks, the
 * add-files dialog's filter, a natural order of file names, a breadth-first folder scan, and the
 * reading and writing of file-list files. ScanFolder collects each folder's entries first, then
 * sorts the folders by path and the files with CompareFileNames, and filters by extension only at
 * the end. Names that Qt cannot decode are found separately through each folder's raw POSIX
 * listing and returned escaped, so the caller can report them.
 */
#include "filelist/filelistfile.h"

#include "core/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <system_error>

namespace crvn {

namespace {

// Folders at this level are still read, but their subfolders are not: a folder at level 20 gives
// its files and nothing below it.
constexpr int MaxScanDepth = 20;

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Qt leaves out names it cannot decode; the folder's raw listing finds them. Returns the supported files among
// them, their bad bytes escaped.
QStringList NonUtf8Files(const QString& folder)
{
    QStringList names;
    const QByteArray dir = QFile::encodeName(folder);
    DIR* d = ::opendir(dir.constData());
    if (!d)
        return names;
    // readdir also returns "." and ".." and every name Qt already listed; all of these are valid
    // UTF-8 and skipped by the next check.
    while (const dirent* e = ::readdir(d)) {
        const QByteArray raw(e->d_name);
        if (IsValidUtf8(raw))
            continue;
        struct stat st
        {
        };
        // Folders with undecodable names are skipped, not descended into; when stat fails the name
        // goes on to the extension check.
        if (::stat((dir + '/' + raw).constData(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        const QString escaped = EscapeInvalidUtf8(raw);
        if (IsSupportedFile(escaped))
            names << folder + QLatin1Char('/') + escaped;
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

QString NameNotUtf8Text()
{
    return QStringLiteral("the name is not valid UTF-8, so the file cannot be opened (rename it)");
}

int CompareFileNames(QStringView a, QStringView b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Example: "ep2" against "ep010": after "ep", the runs "2" and "010" shrink to "2" and
        // "10"; their lengths 1 and 2 decide, so "ep2" comes first. At least one digit is kept, so
        // "0" and "000" compare as the same number.
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            // Whole numbers by value: leading zeros aside, the longer run is the larger number.
            qsizetype ie = i, je = j;
            while (ie < a.size() && IsDigit(a[ie]))
                ++ie;
            while (je < b.size() && IsDigit(b[je]))
                ++je;
            qsizetype iz = i, jz = j;
            while (iz < ie - 1 && a[iz] == QLatin1Char('0'))
                ++iz;
            while (jz < je - 1 && b[jz] == QLatin1Char('0'))
                ++jz;
            if (ie - iz != je - jz)
                return ie - iz < je - jz ? -1 : 1;
            if (const int c = a.sliced(iz, ie - iz).compare(b.sliced(jz, je - jz)); c != 0)
                return c < 0 ? -1 : 1;
            i = ie;
            j = je;
            continue;
        }
        const QChar x = a[i].toCaseFolded();
        const QChar y = b[j].toCaseFolded();
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // A name that is a prefix of the other sorts first, e.g. "clip" before "clip2".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Equal but for case or leading zeros: a fixed order all the same.
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

QString ExtractFileExt(const QString& fileName)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder name, so "/a.b/file" has no extension; only
    // '/' counts as a separator here.
    if (dot < 0 || dot < slash)
        return {};
    return fileName.mid(dot);
}

bool IsSupportedFile(const QString& fileName)
{
    QString ext = ExtractFileExt(fileName).toUpper();
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    if (ext.isEmpty())
        return false;
    // toLatin1 turns characters outside Latin-1 into '?', which matches no entry.
    const QByteArray latin = ext.toLatin1();
    const std::string_view e(latin.constData(), size_t(latin.size()));
    return std::find(SupportedExtensions.begin(), SupportedExtensions.end(), e) != SupportedExtensions.end();
}

QString AddFilesDialogFilter(const QString& filter1Caption, const QString& filter2Caption)
{
    QStringList all;
    for (std::string_view e : SupportedExtensions)
        all << QStringLiteral("*.") + QString::fromLatin1(e.data(), qsizetype(e.size())).toLower();
    // The short list is fixed text, kept apart from SupportedExtensions; captions and patterns
    // alternate, separated by '|'.
    return filter1Caption + QStringLiteral("|*.webm;*.mp4;*.flv;*.3gp;*.3gpp;*.3g2|") + filter2Caption +
           QLatin1Char('|') + all.join(QLatin1Char(';'));
}

QStringList ScanFolder(const QString& dir, const std::function<void()>& every30th, QStringList* notUtf8)
{
    struct TFolder
    {
        QString Path;
        int Level = 0;
        QStringList Files;
    };
    std::vector<TFolder> folders;
    folders.push_back({QDir::cleanPath(dir), 0, {}});
    // Links are followed, but a folder reached twice (a link back up the tree) is read once.
    QSet<QString> seen{QFileInfo(dir).canonicalFilePath()};
    // Counts files across all folders, so every30th is spaced by files found rather than once per
    // folder.
    int found = 0;
    // Indexed, not iterated: push_back below can reallocate the vector, so folders[i] is looked up
    // again on each use.
    for (size_t i = 0; i < folders.size(); ++i) {
        const QFileInfoList entries =
            QDir(folders[i].Path)
                .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
        const int level = folders[i].Level;
        if (notUtf8)
            *notUtf8 << NonUtf8Files(folders[i].Path);
        for (const QFileInfo& e : entries) {
            if (e.isDir()) {
                const QString canon = e.canonicalFilePath();
                if (level < MaxScanDepth && !seen.contains(canon)) {
                    seen.insert(canon);
                    folders.push_back({e.filePath(), level + 1, {}});
                }
                continue;
            }
            folders[i].Files << e.filePath();
            // Every non-folder entry counts, supported or not, so every30th still runs while
            // scanning folders full of other files.
            if (++found % 30 == 0 && every30th)
                every30th();
        }
    }
    std::stable_sort(folders.begin(), folders.end(), [](const TFolder& a, const TFolder& b) {
        return QString::compare(a.Path, b.Path, Qt::CaseInsensitive) < 0;
    });
    QStringList result;
    for (TFolder& f : folders) {
        // The file system's own order is hash order on ext4: take the names as a person would read them.
        const auto name = [](const QString& path) {
            return QStringView(path).sliced(path.lastIndexOf(QLatin1Char('/')) + 1);
        };
        std::sort(f.Files.begin(), f.Files.end(),
                  [&](const QString& a, const QString& b) { return CompareFileNames(name(a), name(b)) < 0; });
        for (const QString& file : f.Files)
            if (IsSupportedFile(file))
                result << file;
    }
    return result;
}

QStringList ReadFileListFile(const QString& lstFile)
{
    QStringList paths;
    // Empty lines are dropped; the remaining lines are not checked for existence here.
    for (const QString& line : SplitLines(ReadTextFile(lstFile).text))
        if (!line.isEmpty())
            paths << line;
    return paths;
}

int WriteFileListFile(const QString& lstFile, const QStringList& paths)
{
    QStringList lines;
    int left = 0;
    for (const QString& p : paths) {
        // Both CR and LF count, since either one would split the path into two entries when the
        // file is read back.
        if (p.contains(QLatin1Char('\n')) || p.contains(QLatin1Char('\r')))
            ++left;
        else
            lines << p;
    }
    WriteLinesFile(lstFile, lines);
    return left;
}

} // namespace crvn
