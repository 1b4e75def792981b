#pragma once
/// The file list's column layout and look, as the settings file keeps them.

#include "core/types.h"

#include <array>
#include <cstddef>

namespace crvn {

/// The grid's columns in the order the settings file names them (not the order they are shown in).
enum TGridColumn : int {
    colNo,
    colActive,
    colIcon,
    colFileName,
    colDirectory,
    colSize,
    colDuration,
    colStatus,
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
    colVideoScanType,
    colVideoBpp,
    colVideoStreamSize,
    colAudio,
    colAudioCodec,
    colAudioCodecID,
    colAudioProfile,
    colAudioBitrate,
    colAudioChannels,
    colAudioSampling,
    colAudioStreamSize,
    GridColumnCount
};

/// Built-in look of one column.
struct TGridColumnDef
{
    const char* Name; ///< also the prefix of its settings keys ("colVideoFPS_Width")
    int Width;        ///< pixels
    int Position;     ///< display order
    bool Visible;
    bool CanHide; ///< colActive and colFileName are always shown
};

inline constexpr TGridColumnDef GridColumns[] = {
    {"colNo", 40, 0, true, true},
    {"colActive", 34, 1, true, false},
    {"colIcon", 24, 2, true, true},
    {"colFileName", 220, 3, true, false},
    {"colDirectory", 180, 4, true, true},
    {"colSize", 70, 5, true, true},
    {"colDuration", 70, 6, true, true},
    {"colStatus", 90, 28, true, true},
    {"colVideo", 120, 7, true, true},
    {"colVideoCodec", 80, 8, false, true},
    {"colVideoCodecID", 80, 9, false, true},
    {"colVideoProfile", 80, 10, false, true},
    {"colVideoBitrate", 80, 11, false, true},
    {"colVideoWidth", 80, 12, false, true},
    {"colVideoHeight", 80, 13, false, true},
    {"colVideoResolution", 80, 14, false, true},
    {"colVideoDisplayAspect", 80, 15, false, true},
    {"colVideoFPS", 80, 16, false, true},
    {"colVideoScanType", 80, 18, false, true},
    {"colVideoBpp", 80, 17, false, true},
    {"colVideoStreamSize", 80, 19, false, true},
    {"colAudio", 120, 20, true, true},
    {"colAudioCodec", 80, 21, false, true},
    {"colAudioCodecID", 80, 22, false, true},
    {"colAudioProfile", 80, 23, false, true},
    {"colAudioBitrate", 80, 24, false, true},
    {"colAudioChannels", 80, 25, false, true},
    {"colAudioSampling", 80, 26, false, true},
    {"colAudioStreamSize", 80, 27, false, true},
};
static_assert(std::size(GridColumns) == GridColumnCount);

struct TGridColumnLayout
{
    int Width = 80;
    int Position = 0;
    bool Visible = true;
    bool operator==(const TGridColumnLayout&) const = default;
};

/// Limits the grid keeps whatever the settings file says.
inline constexpr int MinRowHeight = 12;
inline constexpr int MaxRowHeight = 50;
inline constexpr int MinListFontSize = 6;
inline constexpr int MaxListFontSize = 20;

/// Header height for a list font size: 22 pixels up to 13 points, 34 from 14 on.
constexpr int HeaderHeightForFontSize(int size)
{
    return size >= 14 ? 34 : 22;
}

/// Everything of the file list that the settings file keeps. Positions always form a permutation of 0..28.
struct TGridLayout
{
    std::array<TGridColumnLayout, GridColumnCount> Columns = DefaultColumns();
    TFontParams Font{QStringLiteral("Segoe UI"), 8};
    int HeaderHeight = 22;
    int RowHeight = 20;
    bool GridLines = true;
    bool RowIndicator = true;
    bool Footer = true;
    bool AllowRowMoving = true;
    bool AllowColumnMoving = true;

    bool operator==(const TGridLayout&) const = default;

    static std::array<TGridColumnLayout, GridColumnCount> DefaultColumns();
};

/// Moves a column to a display position (clamped to 0..28); the columns in between shift by one, as
/// dragging a header does.
void SetColumnPosition(TGridLayout& grid, int column, int position);

/// Sets the list font (size clamped to 6..20) and the header height that goes with it.
void SetListFont(TGridLayout& grid, const QString& name, int size);

} // namespace crvn
