#pragma once
/// Small types shared by every part of the program.

#include <QString>
#include <cstdint>

namespace crvn {

/// Colours are laid out as $00BBGGRR (red in the low byte).
using TColor = std::uint32_t;

constexpr TColor RGBColor(int r, int g, int b)
{
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}
constexpr int ColorRed(TColor c) { return int(c & 0xFF); }
constexpr int ColorGreen(TColor c) { return int((c >> 8) & 0xFF); }
constexpr int ColorBlue(TColor c) { return int((c >> 16) & 0xFF); }

/// A font by name and point size.
struct TFontParams
{
    QString Name;
    int Size = 0;
    bool operator==(const TFontParams&) const = default;
};

/// How deeply added files are analysed.
enum TFileAnalysis : std::uint8_t { faNone = 0, faQuick = 1, faFull = 2 };

} // namespace crvn
