/*
 * Builds the text records of the errors log, keeps them as lines in memory and writes a log text
 * to a file. ErrorRecordLines formats one record with the system locale, AddRecord appends it to
 * the batch's lines, and Text joins all of them with CR LF.
 */
#include "batch/errorlog.h"

#include "core/textcodec.h"

#include <QLocale>
#include <QRegularExpression>

namespace crvn {

namespace {

// The locale's long time without the time-zone name the desktop platform's long time never showed.
QString LongTime(const QLocale& loc, const QTime& t)
{
    QString fmt = loc.timeFormat(QLocale::LongFormat);
    // Removes a word made only of "t" letters together with the blanks before it, so "HH:mm:ss t"
    // becomes "HH:mm:ss".
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    fmt.remove(zone);
    return loc.toString(t, fmt.trimmed());
}

} // namespace

QStringList ErrorRecordLines(const QString& errorText, const QString& inFile, const QString& outFile, int errorNo,
                             const QDateTime& when)
{
    const QLocale loc = QLocale::system();
    QStringList lines{
        QStringLiteral("Error # %1").arg(errorNo),
        QString(10, QLatin1Char('-')),
        QStringLiteral("Date & Time: ") + loc.toString(when.date(), QLocale::ShortFormat) + QStringLiteral(" / ") +
            LongTime(loc, when.time()),
        QStringLiteral("Input file: ") + inFile,
        QStringLiteral("Output file: ") + outFile,
    };
    // Each line of the error text becomes its own entry, so its original line ends do not survive.
    lines << SplitLines(errorText);
    lines << QString(69, QLatin1Char('-'));
    return lines;
}

QStringList TErrorsLog::AddRecord(const QString& errorText, const QString& inFile, const QString& outFile, int errorNo)
{
    const QStringList record = ErrorRecordLines(errorText, inFile, outFile, errorNo);
    m_lines << record;
    return record;
}

QString TErrorsLog::Text() const
{
    return m_lines.join(QStringLiteral("\r\n"));
}

void SaveErrorsLog(const QString& fileName, const QString& text)
{
    // Splitting first means the written file gets the writer's line ends, whatever ends the edited
    // text had.
    WriteLinesFile(fileName, SplitLines(text));
}

} // namespace crvn
