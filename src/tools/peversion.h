#pragma once
/// The version resource of a PE file: its "ProductVersion", "FileVersion" and "FileDescription" strings.

#include <QByteArray>
#include <QString>
#include <optional>

namespace crvn {

class TPeFile;

/// Strings of a version resource; a string the resource does not hold stays empty.
struct TFileVersionStrings
{
    QString ProductVersion;
    QString FileVersion;
    QString FileDescription;
};

/// Reads the version resource of a file that `pe` has already inspected (GetFileInfo ran). The strings come
/// from the string table of the first translation the resource lists (the first table when it lists
/// none). Empty when the file is no valid PE image or has no readable version resource.
/// Throws std::system_error when the file cannot be opened.
std::optional<TFileVersionStrings> ReadPeVersionStrings(const TPeFile& pe);

/// Parses raw VS_VERSIONINFO data (the resource's bytes). Empty when it is not a version resource.
std::optional<TFileVersionStrings> ParseVersionInfo(const QByteArray& data);

} // namespace crvn
