#include "filelist/filelistfile.h"

#include "core/textcodec.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <system_error>

namespace crvn {

namespace {

constexpr int MaxScanDepth = 20;

} // namespace

QString ExtractFileExt(const QString& fileName)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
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
    const QByteArray latin = ext.toLatin1();
    const std::string_view e(latin.constData(), size_t(latin.size()));
    return std::find(SupportedExtensions.begin(), SupportedExtensions.end(), e) != SupportedExtensions.end();
}

QString AddFilesDialogFilter(const QString& filter1Caption, const QString& filter2Caption)
{
    QStringList all;
    for (std::string_view e : SupportedExtensions)
        all << QStringLiteral("*.") + QString::fromLatin1(e.data(), qsizetype(e.size())).toLower();
    return filter1Caption + QStringLiteral("|*.webm;*.mp4;*.flv;*.3gp;*.3gpp;*.3g2|") + filter2Caption +
           QLatin1Char('|') + all.join(QLatin1Char(';'));
}

QStringList ScanFolder(const QString& dir, const std::function<void()>& every30th)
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
    int found = 0;
    for (size_t i = 0; i < folders.size(); ++i) {
        const QFileInfoList entries =
            QDir(folders[i].Path)
                .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
        const int level = folders[i].Level;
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
            if (++found % 30 == 0 && every30th)
                every30th();
        }
    }
    std::stable_sort(folders.begin(), folders.end(), [](const TFolder& a, const TFolder& b) {
        return QString::compare(a.Path, b.Path, Qt::CaseInsensitive) < 0;
    });
    QStringList result;
    for (const TFolder& f : folders)
        for (const QString& file : f.Files)
            if (IsSupportedFile(file))
                result << file;
    return result;
}

QStringList ReadFileListFile(const QString& lstFile)
{
    QStringList paths;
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
        if (p.contains(QLatin1Char('\n')) || p.contains(QLatin1Char('\r')))
            ++left;
        else
            lines << p;
    }
    WriteLinesFile(lstFile, lines);
    return left;
}

} // namespace crvn
