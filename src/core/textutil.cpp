/*
 * Formats numbers, sizes and durations as text, and splits process output and command lines into
 * pieces. The helpers keep no state. GetFileSizeStr calls itself once for negative sizes, and both
 * clock formatters share Clock.
 */
#include "core/textutil.h"

#include <QStringList>
#include <cmath>

namespace crvn {

std::int64_t Round(double v)
{
    // Converting a double beyond the 64-bit range is undefined: absurd values are limited instead.
    if (std::isnan(v))
        return 0;
    // The bounds are ±2^63 as doubles. 2^63 is one past INT64_MAX, so it and anything above clamp,
    // while -2^63 is exactly INT64_MIN and still converts.
    if (v >= 9223372036854775808.0)
        return INT64_MAX;
    if (v < -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<std::int64_t>(std::nearbyint(v)); // default FE_TONEAREST: halves to even
}

QString FloatToStrPoint(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

QString GetFileSizeStr(std::int64_t bytes, const QString& smallUnit)
{
    if (bytes < 0) {
        // The magnitude, with a minus in front.
        const std::uint64_t mag = bytes == INT64_MIN ? std::uint64_t(INT64_MAX) + 1 : std::uint64_t(-bytes);
        return QLatin1Char('-') + GetFileSizeStr(std::int64_t(std::min<std::uint64_t>(mag, INT64_MAX)), smallUnit);
    }
    constexpr double K = 1024.0;
    const double b = double(bytes);
    if (bytes < 1024)
        return QStringLiteral("%1").arg(bytes, 2, 10, QLatin1Char(' ')) + smallUnit;
    if (bytes < 1024LL * 1024)
        return FloatToStrPoint(b / K, 2) + QStringLiteral(" KB");
    if (bytes < 1024LL * 1024 * 1024)
        return FloatToStrPoint(b / (K * K), 2) + QStringLiteral(" MB");
    return FloatToStrPoint(b / (K * K * K), 2) + QStringLiteral(" GB");
}

QString IntToStrSep(std::int64_t value, QChar sep)
{
    QString digits = QString::number(value);
    QString sign;
    if (digits.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        digits.remove(0, 1);
    }
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A separator goes before each digit whose remaining count, itself included, is a multiple
        // of three: for "1234567" (n 7) that is at i 1 and i 4, giving "1 234 567".
        if (i > 0 && (n - i) % 3 == 0)
            out += sep;
        out += digits.at(i);
    }
    return (sign + out).trimmed();
}

namespace {
QString Clock(std::int64_t totalSec)
{
    const std::int64_t h = totalSec / 3600;
    const std::int64_t m = (totalSec / 60) % 60;
    const std::int64_t s = totalSec % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}
} // namespace

QString MsToTimeStr(std::int64_t ms)
{
    if (ms <= 0)
        return QStringLiteral("00:00:00.000");
    return Clock(ms / 1000) + QLatin1Char('.') + QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QString MsToTimeStrSec(std::int64_t ms)
{
    if (ms <= 0)
        return QStringLiteral("00:00:00");
    // Adds the rounding second apart from the division: 1 499 ms gives 00:00:01 and 1 500 ms gives
    // 00:00:02.
    return Clock(ms / 1000 + (ms % 1000 >= 500 ? 1 : 0)); // ms + 500 could overflow near the maximum
}

QStringList ConsoleLines(const QString& text)
{
    QStringList out;
    QString cur;
    bool redraw = false, afterCR = false;
    // After a CR (redraw), overwrites the line that CR ended instead of appending, so output
    // updated in place keeps only its last state.
    const auto endLine = [&] {
        if (redraw && !out.isEmpty())
            out.last() = cur;
        else
            out << cur;
        cur.clear();
    };
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            // An LF right after a CR was already handled by the CR, so CR LF ends one line.
            // "a\r\nb" gives "a", "b", while "10%\r20%\n" gives "20%", "".
            if (!afterCR)
                endLine();
            redraw = afterCR = false;
        } else if (c == QLatin1Char('\r')) {
            endLine();
            redraw = afterCR = true;
        } else {
            cur += c;
            afterCR = false;
        }
    }
    endLine();
    return out;
}

QStringList SplitCommandLine(const QString& text)
{
    QStringList words;
    QString cur;
    bool inQuotes = false;
    bool haveWord = false;
    for (QChar c : text) {
        // Quotes only toggle grouping and are dropped from the word; they may sit mid-word, so a"b
        // c"d gives one word "ab cd".
        if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            haveWord = true; // "" is an empty argument
            continue;
        }
        if (!inQuotes && (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
                          c == QLatin1Char('\n'))) {
            if (haveWord) {
                words << cur;
                cur.clear();
                haveWord = false;
            }
            continue;
        }
        cur += c;
        haveWord = true;
    }
    if (haveWord)
        words << cur;
    return words;
}

} // namespace crvn
