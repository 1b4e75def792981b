#pragma once
/// The shared tools search and file checksums.

#include <QString>

#include <functional>
#include <cstdint>

namespace crvn {

/// Looks for a tool described by a description file ("ffmpeg.ver" / "MediaInfo.ver") whose tool, bits and
/// version match, first under "_common" beside the program folder, then below the program folder's parent
/// (three levels deep, folders in case-insensitive alphabetical order). Returns the tool file or empty text.
QString FindSharedTool(const QString& appDir, const QString& toolName, const QString& bits, const QString& version);

/// Standard CRC-32 (zlib) of a whole file, read in blocks of 102 400 bytes.
/// Throws std::system_error when the file cannot be opened or read.
std::uint32_t GetFileCrc32(const QString& fileName);

/// Test seam: runs at the start of every FindSharedTool, on the thread that searches. Empty: nothing.
void SetSharedToolSearchHook(std::function<void()> hook);

} // namespace crvn
