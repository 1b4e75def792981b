#pragma once
/// Text helpers shared across the program: sizes, grouped numbers, clock texts, rounding.

#include <QString>
#include <cstdint>

namespace crvn {

/// Rounds halves to the even neighbour (the rounding the program uses everywhere). Values beyond the 64-bit
/// range give its limits, NaN gives 0.
std::int64_t Round(double v);

/// Bytes as text in units of 1024: " 5 bytes", "1.50 KB", "2.00 MB", "1.00 GB". smallUnit replaces " bytes".
QString GetFileSizeStr(std::int64_t bytes, const QString& smallUnit = QStringLiteral(" bytes"));

/// Decimal text with sep before every group of three digits from the right: 1500 gives "1 500".
QString IntToStrSep(std::int64_t value, QChar sep = QLatin1Char(' '));

/// "hh:mm:ss.zzz" for a millisecond count; <= 0 gives "00:00:00.000". Hours take as many digits as needed.
QString MsToTimeStr(std::int64_t ms);
/// "hh:mm:ss", rounded to the nearest second (500 ms rounds up); <= 0 gives "00:00:00".
QString MsToTimeStrSec(std::int64_t ms);

/// A number with a point as decimal separator and the given decimals, whatever the locale.
QString FloatToStrPoint(double v, int decimals);

/// The lines the console runner makes of a child's text: LF or CR ends a line (CR LF once), and text after a CR
/// redraws the line it ended. The text after the last line end is the last line, also when empty.
QStringList ConsoleLines(const QString& text);

/// Splits a command-line text into words: blanks separate, double quotes group, nothing else is special.
QStringList SplitCommandLine(const QString& text);

} // namespace crvn
