#pragma once
/// The columns of the file list, their kinds and the texts the grid shows for stored cell values.

#include "filelist/gridlayout.h"

#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>

namespace crvn {

/// The list's columns are the grid's columns (TGridColumn, in the order the settings file names them); the
/// view shows them in the order of their positions.
using TFileListColumn = TGridColumn;
inline constexpr int FileListColumnCount = GridColumnCount;

enum class TCellKind : std::uint8_t { Integer, Number, Text, Check, Image };

/// What a column holds; its name, default width, position and visibility are in GridColumns.
struct TFileListColumnInfo
{
    TFileListColumn Column;
    TCellKind Kind;
    bool AlignLeft;   ///< otherwise centred
    bool Footer;      ///< the footer shows a total
    const char* Unit; ///< appended to the translated header text ("" for none)
};

inline constexpr std::array<TFileListColumnInfo, FileListColumnCount> FileListColumns{{
    {colNo, TCellKind::Integer, false, true, ""},
    {colActive, TCellKind::Check, false, true, ""},
    {colIcon, TCellKind::Image, false, false, ""},
    {colFileName, TCellKind::Text, true, false, ""},
    {colDirectory, TCellKind::Text, true, false, ""},
    {colSize, TCellKind::Number, false, true, ""},
    {colDuration, TCellKind::Number, false, true, ""},
    {colStatus, TCellKind::Text, false, false, ""},
    {colVideo, TCellKind::Text, true, false, ""},
    {colVideoCodec, TCellKind::Text, false, false, ""},
    {colVideoCodecID, TCellKind::Text, false, false, ""},
    {colVideoProfile, TCellKind::Text, false, false, ""},
    {colVideoBitrate, TCellKind::Integer, false, true, " [kbit/s]"},
    {colVideoWidth, TCellKind::Integer, false, false, ""},
    {colVideoHeight, TCellKind::Integer, false, false, ""},
    {colVideoResolution, TCellKind::Text, false, false, ""},
    {colVideoDisplayAspect, TCellKind::Text, false, false, ""},
    {colVideoFPS, TCellKind::Number, false, true, ""},
    {colVideoScanType, TCellKind::Text, false, false, ""},
    {colVideoBpp, TCellKind::Number, false, true, ""},
    {colVideoStreamSize, TCellKind::Number, false, true, ""},
    {colAudio, TCellKind::Text, true, false, ""},
    {colAudioCodec, TCellKind::Text, false, false, ""},
    {colAudioCodecID, TCellKind::Text, false, false, ""},
    {colAudioProfile, TCellKind::Text, false, false, ""},
    {colAudioBitrate, TCellKind::Integer, false, true, " [kbit/s]"},
    {colAudioChannels, TCellKind::Integer, false, false, ""},
    {colAudioSampling, TCellKind::Integer, false, false, " [Hz]"},
    {colAudioStreamSize, TCellKind::Number, false, true, ""},
}};
static_assert(std::size(FileListColumns) == FileListColumnCount);

constexpr bool FileListColumnsInOrder()
{
    for (int i = 0; i < FileListColumnCount; ++i)
        if (FileListColumns[i].Column != i)
            return false;
    return true;
}
static_assert(FileListColumnsInOrder(), "the table's rows follow the enum");

/// The columns in their default display order (by GridColumns' positions).
std::array<int, FileListColumnCount> FileListDisplayOrder();

/// The header text of a column in the current language: the translated caption, its unit suffix, and one
/// leading blank for the file and folder columns. colActive and colIcon have none.
QString FileListColumnCaption(int column);

/// The text the grid shows for a stored cell value (grouped numbers, size and clock texts, empty for values
/// that mean "unknown"). A value that does not parse as the column's kind is shown as stored.
QString GetDrawText(int column, const QVariant& value);

} // namespace crvn
