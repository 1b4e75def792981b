#pragma once
/// Number tests and text rules shared by both media analyses (library values and FFmpeg's report).

#include <QString>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace crvn {

/// The whole text as a signed 32-bit decimal integer, or nothing.
std::optional<std::int32_t> TextToInt(const QString& s);
/// The whole text as a signed 64-bit decimal integer, or nothing.
std::optional<std::int64_t> TextToInt64(const QString& s);
/// The text as a finite floating-point number with "." as decimal point, or nothing.
std::optional<double> TextToNumber(const QString& s);

/// Replaces the first "." and then the first "," with the decimal point ("1,5" gives "1.5").
QString NormalizeNumberText(QString s);
/// TextToNumber of the normalised text.
std::optional<double> NormalizedNumber(const QString& s);

/// Binary unit names as the program shows them: the first "MiB", "KiB" and "GiB" (any case) become "MB", "KB", "GB".
QString SizeText(QString s);

/// A stream size text such as "1.23 MiB (95%)" split into "1.23 MB" and 95; without "(" the whole text and
/// no percentage.
struct StreamSizeText
{
    QString text;
    std::optional<std::int32_t> percent;
};
StreamSizeText SplitStreamSizeText(const QString& s);

/// Bits per pixel and frame of a video stream: kbit/s × 1000 / (width × height × fps); nothing when a factor is 0.
std::optional<double> ComputeBitsPerPixel(std::int32_t kbps, int width, int height, double fps);

/// Stores v in a narrower unsigned or signed field, limited to the field's range.
template <class T> T Saturate(std::int64_t v)
{
    return T(std::clamp<std::int64_t>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

} // namespace crvn
