#pragma once
/// The tools report: where FFmpeg and the MediaInfo library are, how big they are, their CRC-32, what kind
/// of binary each is and what version it reports.

#include <QString>
#include <cstdint>
#include <functional>

namespace crvn {

struct TAppParams;

/// Asks a tool for its product version when its file carries no version resource (the Linux tools).
using ToolVersionQuery = std::function<QString(const QString& fileName)>;

/// The block for one file, lines separated by CR LF with none after the last; empty text when no file exists
/// at fileName. Labels are right-aligned to labelWidth (a longer label is not cut). A PE image gets its
/// "Binary type:" from TPeFile and its three version lines from its version resource; any other file gets
/// "Binary type:" from its ELF header and, when `productVersion` answers, a "Product version:" line only.
/// Throws std::system_error when the file exists but cannot be read.
QString BuildToolFileReport(const QString& fileName, int labelWidth, const ToolVersionQuery& productVersion = {});

/// Locates both tools again (refreshing AppParams.ffmpeg and AppParams.MediaInfoDll) and returns the whole
/// report: "FFmpeg", its block, a line of 83 hyphens, "MediaInfo", its block, a line of 83 hyphens.
QString BuildToolsReport(int labelWidth);
/// The same with the tool paths of `ap`, which receives the located paths (a copy of AppParams lets the
/// report be built away from the window thread).
QString BuildToolsReport(int labelWidth, TAppParams& ap);

/// The size of a file: its length when it opens for reading, else what the file system says, else -1.
std::int64_t ToolFileSize(const QString& fileName);

/// The first line FFmpeg prints for "-version"; empty when it cannot be run.
QString FFmpegVersionLine(const QString& ffmpeg);
/// The MediaInfo library's "Info_Version" text; empty when the library cannot be loaded.
QString MediaInfoLibraryVersion(const QString& library);

} // namespace crvn
