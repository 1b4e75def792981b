#pragma once
/// What the file list accepts and where its paths come from: the supported extensions, the folder scan and the
/// file-list (".lst") files.

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <string_view>

namespace crvn {

/// The extensions the list accepts, upper-case, without the dot.
inline constexpr std::array<std::string_view, 77> SupportedExtensions{
    "WEBM", "AVI", "DIVX",  "XVID", "MPG",  "MPEG",   "MPE",     "MP4V",  "WMV",    "ASF", "MP4",  "M4V",  "MOV",
    "QT",   "3GP", "3GPP",  "3G2",  "3GP2", "3GA",    "MKV",     "MKA",   "FLV",    "SWF", "F4V",  "F4P",  "F4A",
    "F4B",  "VOB", "DAT",   "RM",   "RMVB", "OGM",    "OGV",     "AMV",   "DVR-MS", "DAV", "M2TS", "MTS",  "WTV",
    "TS",   "M2T", "VIDEO", "HEVC", "WAV",  "MP3",    "AC3",     "EAC3",  "AAC",    "MPC", "MPA",  "MP1",  "MP2",
    "M4B",  "M4P", "WMA",   "FLAC", "SHN",  "APE",    "OGG",     "OGA",   "M4A",    "WV",  "AMR",  "AIFF", "DTS",
    "GSM",  "QCP", "RA",    "VQF",  "THD",  "TRUEHD", "TRUE-HD", "DTSHD", "DTS-HD", "AVS", "M4R",  "TTA",
};

/// The extension of a name: the text from the last "." of its name part, with the dot ("" when none).
QString ExtractFileExt(const QString& fileName);

/// True when the upper-cased extension of the name (without its dot) is one of SupportedExtensions.
bool IsSupportedFile(const QString& fileName);

/// The add-files dialog's filter: the short list of common formats, then every supported extension.
QString AddFilesDialogFilter(const QString& filter1Caption, const QString& filter2Caption);

/// Why a file whose name is not valid UTF-8 is not added.
QString NameNotUtf8Text();

/// Orders file names as a person reads them: without regard to case, runs of digits by their value ("ep2"
/// before "ep10"); names equal that way by their exact text. Returns -1, 0 or 1.
int CompareFileNames(QStringView a, QStringView b);

/// Every file below dir, down to 20 folder levels below it: folders (found breadth first) sorted by their
/// full paths without regard to case, each folder's files by CompareFileNames; only supported names are
/// returned. `every30th` runs after every 30th file found (to let events run). Supported files whose names are
/// not valid UTF-8 cannot be opened: they go to notUtf8 instead, their bad bytes written as "\xHH".
QStringList ScanFolder(const QString& dir, const std::function<void()>& every30th = {}, QStringList* notUtf8 = nullptr);

/// The paths of a file-list file, one per non-empty line. The encoding follows a byte-order mark, else UTF-8
/// when valid, else Windows-1252. Throws std::system_error when the file cannot be read.
QStringList ReadFileListFile(const QString& lstFile);

/// Writes the paths one per line, each ended by CR LF, UTF-8 without a byte-order mark. A path holding a line
/// break cannot be told apart from two paths on reading, so such paths are left out; returns how many were.
/// Throws std::system_error when the file cannot be written.
int WriteFileListFile(const QString& lstFile, const QStringList& paths);

} // namespace crvn
