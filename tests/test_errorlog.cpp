// The error records of a batch and the saved log text.

#include "batch/errorlog.h"

#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <system_error>

using namespace crvn;
using namespace crvn::test;

// Qt Test runs each private slot below as its own case. QTEST_GUILESS_MAIN at the end builds the
// entry point without a GUI application, and the moc include provides the slot table.
class TestErrorLog : public QObject
{
    Q_OBJECT
private slots:
    void recordLayout();
    void twoRecordsAndClear();
    void saveKeepsEditsWithCrLf();
};

void TestErrorLog::recordLayout()
{
    const QDateTime when(QDate(2018, 5, 14), QTime(13, 5, 9));
    // The message mixes a CRLF break and a lone LF, and both must split it. Its three lines, plus
    // five head lines and the closing rule, give the 9 lines counted below.
    const QStringList lines = ErrorRecordLines(QStringLiteral("ExitCode: 1\r\nfirst line\nsecond line"),
                                               QStringLiteral("/in/a b.mkv"), QStringLiteral("/out/a b.avi"), 3, when);
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines[0], QStringLiteral("Error # 3"));
    QCOMPARE(lines[1], QStringLiteral("----------"));
    // Only the prefix, the " / " between the date and time parts and the end of the time are
    // checked. Both a 24-hour and a 12-hour ending pass, so the check holds whatever format the
    // date and clock take.
    QVERIFY2(lines[2].startsWith(QStringLiteral("Date & Time: ")), qPrintable(lines[2]));
    QVERIFY2(lines[2].contains(QStringLiteral(" / ")), qPrintable(lines[2]));
    // The long time shows the seconds and no time-zone name.
    QVERIFY2(lines[2].endsWith(QStringLiteral("13:05:09")) || lines[2].endsWith(QStringLiteral("1:05:09 PM")),
             qPrintable(lines[2]));
    QCOMPARE(lines[3], QStringLiteral("Input file: /in/a b.mkv"));
    QCOMPARE(lines[4], QStringLiteral("Output file: /out/a b.avi"));
    QCOMPARE(lines.mid(5, 3), (QStringList{"ExitCode: 1", "first line", "second line"}));
    QCOMPARE(lines[8], QString(69, QLatin1Char('-')));
}

void TestErrorLog::twoRecordsAndClear()
{
    TErrorsLog log;
    log.AddRecord(QStringLiteral("ExitCode: 1"), QStringLiteral("a"), QStringLiteral("b"), 1);
    log.AddRecord(QStringLiteral("ExitCode: 2"), QStringLiteral("c"), QStringLiteral("d"), 2);
    QCOMPARE(log.Lines().count(QStringLiteral("Error # 1")), 1);
    // A one-line message gives a 7-line record: header, underline, date, input, output, message
    // and closing rule. The first record therefore fills indices 0 to 6, and the second header
    // sits at 7.
    QCOMPARE(log.Lines().indexOf(QStringLiteral("Error # 2")), 7);
    // count matches whole lines only, so the 10-dash underlines are not counted; only the two
    // 69-dash closing rules are.
    QCOMPARE(log.Lines().count(QString(69, QLatin1Char('-'))), 2);
    // Text joins the lines with CRLF and puts no blank line between one record's closing rule and
    // the next header.
    QVERIFY(log.Text().contains(QStringLiteral("ExitCode: 1\r\n") + QString(69, QLatin1Char('-')) +
                                QStringLiteral("\r\nError # 2\r\n")));
    log.Clear();
    QVERIFY(log.Lines().isEmpty());
    QVERIFY(log.Text().isEmpty());
}

void TestErrorLog::saveKeepsEditsWithCrLf()
{
    QTemporaryDir tmp;
    TErrorsLog log;
    log.AddRecord(QStringLiteral("ExitCode: 1"), QStringLiteral("/in/é.mkv"), QStringLiteral("/out/é.avi"), 1);
    // The appended note starts with a bare LF, so the saved bytes show whether line breaks are
    // normalized.
    const QString edited = log.Text() + QStringLiteral("\nmy own note");
    const QString file = tmp.filePath(QStringLiteral("Corvana_Errors.log"));
    SaveErrorsLog(file, edited);
    const QByteArray bytes = ReadBytes(file);
    QVERIFY(bytes.endsWith("\r\nmy own note\r\n"));
    // The 7 record lines plus the note make 8 lines. Finding 8 CRLF pairs and 8 LF bytes in all
    // means every line, the last one included, ends in CRLF and no bare LF is left.
    QCOMPARE(bytes.count("\r\n"), 8);
    QCOMPARE(bytes.count('\n'), 8);
    // The non-ASCII path must appear in the file as its UTF-8 bytes.
    QVERIFY(bytes.contains(QStringLiteral("Input file: /in/é.mkv").toUtf8()));
    // Saving under a directory that does not exist must throw std::system_error rather than return
    // quietly.
    QVERIFY_THROWS_EXCEPTION(std::system_error, SaveErrorsLog(tmp.filePath(QStringLiteral("no/dir/x.log")), edited));
}

QTEST_GUILESS_MAIN(TestErrorLog)
#include "test_errorlog.moc"
