#pragma once
/// The columns of the file list, their kinds and the texts the grid shows for stored cell values.

#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>

namespace crvn {

/// Column indexes in display order. Each row holds one cell per column.
enum TFileListColumn : int {
    colNo,
    colActive,
    colIcon,
    colFileName,
    colDirectory,
    colSize,
    colDuration,
    colVideo,
    colVideoCodec,
    colVideoCodecID,
    colVideoProfile,
    colVideoBitrate,
    colVideoWidth,
    colVideoHeight,
    colVideoResolution,
    colVideoDisplayAspect,
    colVideoFPS,
    colVideoBpp,
    colVideoScanType,
    colVideoStreamSize,
    colAudio,
    colAudioCodec,
    colAudioCodecID,
    colAudioProfile,
    colAudioBitrate,
    colAudioChannels,
    colAudioSampling,
    colAudioStreamSize,
    colStatus,
    FileListColumnCount
};

enum class TCellKind : std::uint8_t { Integer, Number, Text, Check, Image };

/// What a column holds and how the grid lays it out by default.
struct TFileListColumnInfo
{
    TFileListColumn Column;
    const char* Name;     ///< the column's name ("colVideoFPS")
    TCellKind Kind;
    int Width;            ///< default width in pixels
    bool Visible;         ///< visible by default
    bool AlignLeft;       ///< otherwise centred
    bool Footer;          ///< the footer shows a total
    const char* Unit;     ///< appended to the translated header text ("" for none)
};

inline constexpr std::array<TFileListColumnInfo, FileListColumnCount> FileListColumns{{
    {colNo, "colNo", TCellKind::Integer, 40, true, false, true, ""},
    {colActive, "colActive", TCellKind::Check, 34, true, false, true, ""},
    {colIcon, "colIcon", TCellKind::Image, 24, true, false, false, ""},
    {colFileName, "colFileName", TCellKind::Text, 220, true, true, false, ""},
    {colDirectory, "colDirectory", TCellKind::Text, 180, true, true, false, ""},
    {colSize, "colSize", TCellKind::Number, 70, true, false, true, ""},
    {colDuration, "colDuration", TCellKind::Number, 70, true, false, true, ""},
    {colVideo, "colVideo", TCellKind::Text, 120, true, true, false, ""},
    {colVideoCodec, "colVideoCodec", TCellKind::Text, 80, false, false, false, ""},
    {colVideoCodecID, "colVideoCodecID", TCellKind::Text, 80, false, false, false, ""},
    {colVideoProfile, "colVideoProfile", TCellKind::Text, 80, false, false, false, ""},
    {colVideoBitrate, "colVideoBitrate", TCellKind::Integer, 80, false, false, true, " [kbit/s]"},
    {colVideoWidth, "colVideoWidth", TCellKind::Integer, 80, false, false, false, ""},
    {colVideoHeight, "colVideoHeight", TCellKind::Integer, 80, false, false, false, ""},
    {colVideoResolution, "colVideoResolution", TCellKind::Text, 80, false, false, false, ""},
    {colVideoDisplayAspect, "colVideoDisplayAspect", TCellKind::Text, 80, false, false, false, ""},
    {colVideoFPS, "colVideoFPS", TCellKind::Number, 80, false, false, true, ""},
    {colVideoBpp, "colVideoBpp", TCellKind::Number, 80, false, false, true, ""},
    {colVideoScanType, "colVideoScanType", TCellKind::Text, 80, false, false, false, ""},
    {colVideoStreamSize, "colVideoStreamSize", TCellKind::Number, 80, false, false, true, ""},
    {colAudio, "colAudio", TCellKind::Text, 120, true, true, false, ""},
    {colAudioCodec, "colAudioCodec", TCellKind::Text, 80, false, false, false, ""},
    {colAudioCodecID, "colAudioCodecID", TCellKind::Text, 80, false, false, false, ""},
    {colAudioProfile, "colAudioProfile", TCellKind::Text, 80, false, false, false, ""},
    {colAudioBitrate, "colAudioBitrate", TCellKind::Integer, 80, false, false, true, " [kbit/s]"},
    {colAudioChannels, "colAudioChannels", TCellKind::Integer, 80, false, false, false, ""},
    {colAudioSampling, "colAudioSampling", TCellKind::Integer, 80, false, false, false, " [Hz]"},
    {colAudioStreamSize, "colAudioStreamSize", TCellKind::Number, 80, false, false, true, ""},
    {colStatus, "colStatus", TCellKind::Text, 90, true, false, false, ""},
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

/// The header text of a column in the current language: the translated caption, its unit suffix, and one
/// leading blank for the file and folder columns. colActive has no text.
QString FileListColumnCaption(int column);

/// The text the grid shows for a stored cell value (grouped numbers, size and clock texts, empty for values
/// that mean "unknown"). A value that does not parse as the column's kind is shown as stored.
QString GetDrawText(int column, const QVariant& value);

} // namespace crvn
