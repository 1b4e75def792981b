#pragma once
/// The text report on an analysed file, and the value texts the file information window shares with it.

#include "lang/appstrings.h"
#include "media/videofileinfo.h"

#include <QString>
#include <utility>
#include <vector>

namespace crvn {

/// Files up to this size get a CRC-32 line in the report.
inline constexpr std::int64_t ReportCrcLimit = 300LL * 1024 * 1024;

/// One "label value" line of the report.
struct TInfoLine
{
    QString label;
    QString value;
    bool glued = false; ///< written without the blank between label and value (the "~ " frame counts)
    bool operator==(const TInfoLine&) const = default;
};

/// The general lines after the size and CRC: duration, overall bit rate, format, encoded application and the
/// three stream counts, with their values as the window shows them.
std::vector<TInfoLine> GeneralInfoLines(const TVideoFileInfo& vfi, const TFileInfoModuleStrings& texts);
/// The lines of one video / audio stream (the codec without its identifier).
std::vector<TInfoLine> VideoStreamLines(const TVideoStreamInfo& v, const TFileInfoModuleStrings& texts);
std::vector<TInfoLine> AudioStreamLines(const TAudioStreamInfo& a, const TFileInfoModuleStrings& texts);

/// The library's scan type, with "interlaced" / "progressive" (any case, blanks around) translated.
QString ScanTypeText(const QString& scanType, const TFileInfoModuleStrings& texts);

/// A stream line split for the stream grid: the text before its second ":" and the text after it (both
/// trimmed); a line without two colons gives an empty first part and the whole line.
std::pair<QString, QString> SplitStreamLine(const QString& line);

/// The report, every line ending in CR LF. Reads the file's CRC-32 when FileSize is at most 300 MiB and throws
/// std::system_error when that read fails (a file that has gone away).
QString GetInfoAsText(const TVideoFileInfo& vfi, const TFileInfoModuleStrings& texts = AppStrings.FileInfo);

} // namespace crvn
