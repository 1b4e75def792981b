/*
 * Builds the plain-text tools report. BuildToolFileReport writes name, size and CRC-32, then tries
 * the file as a PE image. A PE file ends its block there with its type and any version-resource
 * lines. Only other files are checked for an ELF header and offered to the version callback.
 * BuildToolsReport locates both tools through the given parameters and joins their two blocks with
 * separator lines.
 */
#include "tools/toolsreport.h"

#include "core/appparams.h"
#include "core/sharedtool.h"
#include "core/textutil.h"
#include "tools/elffile.h"
#include "tools/pefile.h"
#include "tools/peversion.h"

#include <QFile>
#include <QFileInfo>

namespace crvn {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString Label(const char* text, int width)
{
    // Pads on the left: "File size:" (10 characters) at width 12 gets two leading spaces.
    return QString::fromLatin1(text).rightJustified(width, QLatin1Char(' '));
}

} // namespace

std::int64_t ToolFileSize(const QString& fileName)
{
    QFile f(fileName);
    // The opened file's length is tried first, then the file system's size, and -1 when the file
    // does not exist.
    if (f.open(QIODevice::ReadOnly))
        return f.size();
    const QFileInfo fi(fileName);
    return fi.exists() ? fi.size() : -1;
}

QString BuildToolFileReport(const QString& fileName, int labelWidth, const ToolVersionQuery& productVersion)
{
    const QFileInfo fi(fileName);
    if (fileName.isEmpty() || !fi.exists() || fi.isDir())
        return {};

    const std::int64_t size = ToolFileSize(fileName);
    QStringList lines;
    lines << Label("File name:", labelWidth) + QLatin1Char(' ') + fileName;
    lines << Label("File size:", labelWidth) + QLatin1Char(' ') + IntToStrSep(size, QLatin1Char(' ')) +
                 QStringLiteral(" bytes (") + GetFileSizeStr(size) + QLatin1Char(')');
    lines << Label("File CRC32:", labelWidth) + QStringLiteral(" $") +
                 QStringLiteral("%1").arg(GetFileCrc32(fileName), 8, 16, QLatin1Char('0')).toUpper();

    TPeFile pe;
    pe.FileName = fileName;
    pe.GetFileInfo();
    if (pe.IsValidPeFile) {
        lines << Label("Binary type:", labelWidth) + QLatin1Char(' ') + QString::number(pe.Bits) +
                     QStringLiteral("-bit ") + pe.InfoStr;
        if (const auto ver = ReadPeVersionStrings(pe)) {
            lines << Label("Product version:", labelWidth) + QLatin1Char(' ') + ver->ProductVersion;
            lines << Label("File version:", labelWidth) + QLatin1Char(' ') + ver->FileVersion;
            lines << Label("File description:", labelWidth) + QLatin1Char(' ') + ver->FileDescription;
        }
        // A PE file returns here, so it never gets the ELF check or the `productVersion` callback.
        return lines.join(kCrLf);
    }

    TElfFile elf;
    elf.FileName = fileName;
    elf.GetFileInfo();
    if (elf.IsValidElfFile)
        lines << Label("Binary type:", labelWidth) + QLatin1Char(' ') + QString::number(elf.Bits) +
                     QStringLiteral("-bit ") + elf.InfoStr;
    if (productVersion) {
        const QString v = productVersion(fileName);
        if (!v.isEmpty())
            lines << Label("Product version:", labelWidth) + QLatin1Char(' ') + v;
    }
    return lines.join(kCrLf);
}

QString BuildToolsReport(int labelWidth)
{
    // Uses the global AppParams, so the located paths are written back to it.
    return BuildToolsReport(labelWidth, AppParams);
}

QString BuildToolsReport(int labelWidth, TAppParams& ap)
{
    const QString ffmpeg = LocateFFmpeg(ap);
    const QString mediaInfo = LocateMediaInfoDll(ap);
    // The separator starts with CR LF because each block ends without a line break. A missing tool
    // gives an empty block and so an empty line.
    const QString separator = kCrLf + QString(83, QLatin1Char('-'));
    return QStringLiteral("FFmpeg") + kCrLf + BuildToolFileReport(ffmpeg, labelWidth, FFmpegVersionLine) + separator +
           kCrLf + QStringLiteral("MediaInfo") + kCrLf +
           BuildToolFileReport(mediaInfo, labelWidth, MediaInfoLibraryVersion) + separator;
}

} // namespace crvn
