#pragma once
/// The errors log: the text that collects one record per failed FFmpeg run of a batch. It lives in memory for
/// one batch; the errors window shows it and may save it.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace crvn {

/// The lines of one error record: "Error # N", ten hyphens, the date and time in the user's locale, the input
/// and output paths, the error text (which may span several lines) and a closing line of 69 hyphens.
QStringList ErrorRecordLines(const QString& errorText, const QString& inFile, const QString& outFile, int errorNo,
                             const QDateTime& when = QDateTime::currentDateTime());

/// The log of one batch.
class TErrorsLog
{
public:
    /// Empties the text (a new batch starts).
    void Clear() { m_lines.clear(); }
    /// Appends a record numbered errorNo; returns its lines.
    QStringList AddRecord(const QString& errorText, const QString& inFile, const QString& outFile, int errorNo);
    const QStringList& Lines() const { return m_lines; }
    /// The text with CR LF line ends, as the errors window shows it.
    QString Text() const;

private:
    QStringList m_lines;
};

/// Writes a log text (the window's text, edits included) with CR LF line ends, UTF-8. Throws std::system_error
/// when the file cannot be written; the text is left as it was.
void SaveErrorsLog(const QString& fileName, const QString& text);

} // namespace crvn
