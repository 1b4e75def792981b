/*
 * Parses library and report text into numbers and reshapes size and number texts. A text that
 * doesn't fully parse gives std::nullopt instead of a default.
 */
#include "media/valuetext.h"

#include <cmath>

namespace crvn {

// toInt fails on extra text and on values outside int, so "12 ms" and "3000000000" both give
// nothing.
std::optional<std::int32_t> TextToInt(const QString& s)
{
    bool ok = false;
    const int v = s.toInt(&ok, 10);
    return ok ? std::optional<std::int32_t>(v) : std::nullopt;
}

std::optional<std::int64_t> TextToInt64(const QString& s)
{
    bool ok = false;
    const qlonglong v = s.toLongLong(&ok, 10);
    return ok ? std::optional<std::int64_t>(v) : std::nullopt;
}

std::optional<double> TextToNumber(const QString& s)
{
    bool ok = false;
    const double v = s.toDouble(&ok); // always the C locale
    // Infinite results such as "inf" are rejected as well.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString NormalizeNumberText(QString s)
{
    // The decimal point in use is always ".", so only a comma needs replacing.
    const qsizetype comma = s.indexOf(QLatin1Char(','));
    // Only the first comma changes: "1,234,5" becomes "1.234,5", which then fails to parse.
    if (comma >= 0)
        s[comma] = QLatin1Char('.');
    return s;
}

std::optional<double> NormalizedNumber(const QString& s)
{
    return TextToNumber(NormalizeNumberText(s));
}

QString SizeText(QString s)
{
    // Each unit is replaced at its first match only, ignoring case: "1.5 mib" becomes "1.5 MB".
    static const char* const kUnits[][2] = {{"MiB", "MB"}, {"KiB", "KB"}, {"GiB", "GB"}};
    for (const auto& u : kUnits) {
        const qsizetype at = s.indexOf(QLatin1String(u[0]), 0, Qt::CaseInsensitive);
        if (at >= 0)
            s.replace(at, 3, QLatin1String(u[1]));
    }
    return s;
}

StreamSizeText SplitStreamSizeText(const QString& s)
{
    const QString t = SizeText(s);
    const qsizetype open = t.indexOf(QLatin1Char('('));
    if (open < 0)
        return {t, std::nullopt};
    // Example: "1.23 MiB (95%)" gives "1.23 MB" and, once "%)" is removed from "95%)", the
    // percentage 95. A text whose rest isn't a bare integer gives no percentage.
    QString rest = t.mid(open + 1);
    const qsizetype close = rest.indexOf(QLatin1String("%)"));
    if (close >= 0)
        rest.remove(close, 2);
    return {t.left(open).trimmed(), TextToInt(rest)};
}

std::optional<double> ComputeBitsPerPixel(std::int32_t kbps, int width, int height, double fps)
{
    if (kbps <= 0 || width == 0 || height == 0 || fps <= 0)
        return std::nullopt;
    // The width is converted to double before multiplying, so large sizes can't overflow int.
    return kbps * 1000.0 / (double(width) * height * fps);
}

} // namespace crvn
