// The batch-file export: the batch-file layout, the shell script (run for real), quoting of hostile names,
// and no file at all when the export ends early.

#include "core/appparams.h"
#include "core/notifier.h"
#include "batch/batch.h"
#include "batch/exportscript.h"
#include "filelist/filelist.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace crvn;
using namespace crvn::test;

namespace {

// Counts calls to ShowProgressWindow, ignoring the bool, so a test can prove that exporting a
// script never opens the conversion progress display.
struct TExportObserver : TBatchObserver
{
    int ProgressShown = 0;
    void ShowProgressWindow(bool) override { ++ProgressShown; }
};

// Builds one job with fixed option groups. The ADD group holds a double-quoted title, so writers
// must deal with embedded quotes. The h264 and twoPass flags decide which extra ffmpeg arguments
// and how many command lines the expected output holds.
TScriptJob Job(int no, const QString& in, const QString& out, bool twoPass, bool h264)
{
    TScriptJob j;
    j.FileNo = no;
    j.Groups.VC = QStringLiteral("-c:v libxvid");
    j.Groups.VP = QStringLiteral("-b:v 800k -r 25.000");
    j.Groups.AC = QStringLiteral("-c:a libmp3lame");
    j.Groups.AP = QStringLiteral("-b:a 96k -async 1");
    j.Groups.ADV = QStringLiteral("-vf scale=320:240");
    j.Groups.ADD = QStringLiteral("-metadata title=\"two words\"");
    j.Groups.H264 = h264;
    j.In = in;
    j.Out = out;
    j.TwoPass = twoPass;
    return j;
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void batCommandLines_data();
    void batCommandLines();
    void shellLines();
    void batLayoutOfTwoFiles();
    void shellScriptConverts();
    void policiesJudgedAtExport();
    void noFileWhenExportEndsEarly_data();
    void noFileWhenExportEndsEarly();

private:
    QStringList AddClips(const QStringList& names);
    QStringList ReadLines(const QString& file, const char* eol);

    QTemporaryDir m_tmp;
    QString m_clip;
    TFileList m_list;
    TQuietNotifier m_notes;
};

// QSKIP here skips every case of the class, even those that only build lines. The source clip is
// encoded once, and AddClips copies it for each case. The notifier is set so that
// noFileWhenExportEndsEarly can count the messages an export posts.
void TestExport::initTestCase()
{
    if (FFmpegPath().isEmpty())
        QSKIP("ffmpeg is not installed");
    m_clip = m_tmp.filePath(QStringLiteral("source.mp4"));
    QVERIFY(MakeClip(m_clip,
                     {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("aac")}));
    SetNotifier(&m_notes);
}

void TestExport::init()
{
    // AppParams is reset before every case so that a setting changed by one case cannot reach the
    // next. The ffmpeg path is assigned after the reset so the reset cannot overwrite it.
    InitAppParams(AppParams);
    AppParams.ffmpeg = FFmpegPath();
    m_list.ClearFileList();
    // Messages are cleared so each case counts only the notices its own export posted.
    m_notes.Messages.clear();
}

// Each case gets its own folder, named after the running test function. Outputs and the file count
// in shellScriptConverts then see only that case's clips. A file the list rejects is only warned
// about and still returned, so the case's own checks are the ones that fail.
QStringList TestExport::AddClips(const QStringList& names)
{
    QStringList files;
    const QString dir = m_tmp.filePath(QString::fromLatin1(QTest::currentTestFunction()));
    QDir().mkpath(dir);
    for (const QString& n : names) {
        const QString f = dir + QLatin1Char('/') + n;
        QFile::copy(m_clip, f);
        if (!m_list.AddToList(f))
            qWarning("not added: %s", qPrintable(f));
        files << f;
    }
    return files;
}

// Returns an empty list unless the text ends with eol. The size comparison that follows then fails
// instead of silently passing. The final eol is chopped before the split, so "a\r\nb\r\n" gives
// ["a", "b"] with no trailing empty entry.
QStringList TestExport::ReadLines(const QString& file, const char* eol)
{
    const QString text = QString::fromUtf8(ReadBytes(file));
    if (!text.endsWith(QLatin1String(eol)))
        return {};
    return text.chopped(int(qstrlen(eol))).split(QLatin1String(eol));
}

void TestExport::batCommandLines_data()
{
    QTest::addColumn<bool>("twoPass");
    QTest::addColumn<bool>("h264");
    QTest::addColumn<QStringList>("commands");
    // The expected names are already in cmd.exe form: each % is doubled, each double quote is
    // written twice, and the whole name is wrapped in double quotes.
    const QString in = QStringLiteral("\"/v/100%% \"\"real\"\".mp4\"");
    const QString out = QStringLiteral("\"/o/100%% \"\"real\"\".avi\"");
    const QString head =
        QStringLiteral("%ffmpeg% -y -i ") + in + QStringLiteral(" %VCodec% %VParams% %ACodec% %AParams% %AdvParams% ");
    // Each pass gets its own command line. H.264 puts "-preset:v faster" before any "-pass N", and
    // %AddParams% always comes last, just before the output name.
    QTest::newRow("one pass") << false << false << QStringList{head + QStringLiteral("%AddParams% ") + out};
    QTest::newRow("one pass H.264") << false << true
                                    << QStringList{head + QStringLiteral("-preset:v faster %AddParams% ") + out};
    QTest::newRow("two passes") << true << false
                                << QStringList{head + QStringLiteral("-pass 1 %AddParams% ") + out,
                                               head + QStringLiteral("-pass 2 %AddParams% ") + out};
    QTest::newRow("two passes H.264") << true << true
                                      << QStringList{
                                             head + QStringLiteral("-preset:v faster -pass 1 %AddParams% ") + out,
                                             head + QStringLiteral("-preset:v faster -pass 2 %AddParams% ") + out};
}

void TestExport::batCommandLines()
{
    QFETCH(bool, twoPass);
    QFETCH(bool, h264);
    QFETCH(QStringList, commands);
    // "%" is doubled and a double quote written as two, so cmd.exe hands the names over unchanged.
    const QStringList lines = BatFileLines(
        QStringLiteral("/usr/bin/ff%mpeg"),
        {Job(3, QStringLiteral("/v/100% \"real\".mp4"), QStringLiteral("/o/100% \"real\".avi"), twoPass, h264)});
    // The ffmpeg path gets the same % doubling as the file names and is quoted in the set line.
    QCOMPARE(lines[1], QStringLiteral("set ffmpeg=\"/usr/bin/ff%%mpeg\""));
    // Command lines start at index 10 whatever the pass count, and two lines follow them. A
    // one-pass file therefore has 13 lines and a two-pass file 14.
    QCOMPARE(lines.mid(10, commands.size()), commands);
    QCOMPARE(lines.size(), 10 + commands.size() + 2);
    // The separator carries the job's FileNo, 3 here, not its position in the job list.
    QCOMPARE(lines[7],
             QStringLiteral("rem ///////////////////////////////// file 3 /////////////////////////////////"));
}

void TestExport::shellLines()
{
    const QStringList lines =
        ShellScriptLines(QStringLiteral("/usr/bin/ffmpeg"),
                         {Job(1, QStringLiteral("/v/it's $x.mp4"), QStringLiteral("/o/it's.avi"), true, true)});
    // In sh, "set -f" turns off pathname expansion, so the unquoted $VCodec-style variables in the
    // commands split into words but are never matched against file names.
    QCOMPARE(lines.mid(0, 3), (QStringList{"#!/bin/sh", "set -f", "ffmpeg='/usr/bin/ffmpeg'"}));
    QCOMPARE(lines[6], QStringLiteral("AddParams='-metadata title=\"two words\"'"));
    // The separator uses "#" in place of "rem" but is otherwise the same as in the .bat.
    QCOMPARE(lines[8], QStringLiteral("# ///////////////////////////////// file 1 /////////////////////////////////"));
    // The additional group holds quotes, so its words are written out the way the runner splits them.
    QCOMPARE(lines[11], QStringLiteral("\"$ffmpeg\" -y -i '/v/it'\\''s $x.mp4' $VCodec $VParams $ACodec $AParams "
                                       "$AdvParams -preset:v faster -pass 1 '-metadata' 'title=two words' "
                                       "'/o/it'\\''s.avi'"));
    QVERIFY(lines[12].contains(QStringLiteral("-pass 2")));
    // 11 lines come before the first command, and the two passes add two more, giving 13.
    QCOMPARE(lines.size(), 13);
    // A single quote is closed, written as \' and reopened: a'b becomes 'a'\''b'.
    QCOMPARE(ShellQuote(QStringLiteral("a'b")), QStringLiteral("'a'\\''b'"));
}

void TestExport::batLayoutOfTwoFiles()
{
    const QStringList files = AddClips({QStringLiteral("one.mp4"), QStringLiteral("two 100%.mp4")});
    const QString bat = m_tmp.filePath(QStringLiteral("two.bat"));
    EncoderSettings es;
    TExportObserver obs;
    TBatchDriver driver(m_list, obs, TBatchOptions{0, {}});
    // The default EncoderSettings are enough for a full export of the two listed clips.
    const TBatchResult r = driver.ExportScript(es, bat);
    QVERIFY(r.ScriptWritten);
    // Every .bat line, the last included, must end in CRLF, or ReadLines returns nothing and the
    // size check fails.
    const QStringList lines = ReadLines(bat, "\r\n");
    const QString dir = QFileInfo(files[0]).absolutePath();
    // Expected lines that start with "~" are regular expressions, because the bit-rate numbers are
    // not fixed. For each file the shared set lines are written again, then a blank line, the
    // separator, the file's own VParams and AParams, and its command. The "%" in the second name
    // is doubled in both the input and the output.
    const QStringList expected{
        QStringLiteral("@echo off"),
        QStringLiteral("set ffmpeg=\"%1\"").arg(AppParams.ffmpeg),
        QStringLiteral("set VCodec=-c:v libxvid"),
        QStringLiteral("set ACodec=-c:a libmp3lame"),
        QStringLiteral("set AdvParams="),
        QStringLiteral("set AddParams="),
        QString(),
        QStringLiteral("rem ///////////////////////////////// file 1 /////////////////////////////////"),
        QStringLiteral("~set VParams=-b:v \\d+k -r 25\\.000"),
        QStringLiteral("~set AParams=-b:a \\d+k -async 1"),
        QStringLiteral("%ffmpeg% -y -i \"%1/one.mp4\" %VCodec% %VParams% %ACodec% %AParams% %AdvParams% %AddParams% "
                       "\"%1/one.avi\"")
            .arg(dir),
        QStringLiteral("set VCodec=-c:v libxvid"),
        QStringLiteral("set ACodec=-c:a libmp3lame"),
        QStringLiteral("set AdvParams="),
        QStringLiteral("set AddParams="),
        QString(),
        QStringLiteral("rem ///////////////////////////////// file 2 /////////////////////////////////"),
        QStringLiteral("~set VParams=-b:v \\d+k -r 25\\.000"),
        QStringLiteral("~set AParams=-b:a \\d+k -async 1"),
        QStringLiteral("%ffmpeg% -y -i \"%1/two 100%%.mp4\" %VCodec% %VParams% %ACodec% %AParams% %AdvParams% "
                       "%AddParams% \"%1/two 100%%.avi\"")
            .arg(dir),
        QString(),
        QStringLiteral("pause"),
    };
    QCOMPARE(lines.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        if (expected[i].startsWith(QLatin1Char('~')))
            QVERIFY2(
                QRegularExpression(QLatin1Char('^') + expected[i].mid(1) + QLatin1Char('$')).match(lines[i]).hasMatch(),
                qPrintable(lines[i]));
        else
            QCOMPARE(lines[i], expected[i]);
    }
    // The export converts nothing and leaves the list alone.
    QCOMPARE(obs.ProgressShown, 0);
    QCOMPARE(m_list.Status(0), QStringLiteral("Ready"));
    QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/one.avi")));
}

void TestExport::shellScriptConverts()
{
    // The names carry a single quote, $HOME, % and double quotes, which sh must pass to ffmpeg
    // unchanged when the script really runs.
    const QStringList files = AddClips({QStringLiteral("it's.mp4"), QStringLiteral("$HOME 100% \"x\".mp4")});
    const QString sh = m_tmp.filePath(QStringLiteral("convert.sh"));
    EncoderSettings es;
    es.meParams = QStringLiteral("-metadata title=\"two words\"");
    TExportObserver obs;
    TBatchDriver driver(m_list, obs, TBatchOptions{0, {}});
    QVERIFY(driver.ExportScript(es, sh).ScriptWritten);
    // The script must carry the owner's execute bit and use LF only, so it is checked for both
    // before sh runs it.
    QVERIFY(QFileInfo(sh).permissions() & QFileDevice::ExeOwner);
    QVERIFY(!ReadBytes(sh).contains('\r'));
    QString output;
    QCOMPARE(RunProgram(QStringLiteral("sh"), {sh}, &output), 0);
    const QString dir = QFileInfo(files[0]).absolutePath();
    for (const QString& out : {QStringLiteral("/it's.avi"), QStringLiteral("/$HOME 100% \"x\".avi")})
        QVERIFY2(QFileInfo(dir + out).size() > 0, qPrintable(output));
    // 4 files means exactly the two copied clips and their two outputs. A name mangled by the
    // shell would leave a file missing or an extra one behind.
    QCOMPARE(QDir(dir).entryList(QDir::Files).size(), 4);
    QString probe;
    RunProgram(FFprobePath(), {QStringLiteral("-hide_banner"), dir + QStringLiteral("/it's.avi")}, &probe);
    // The title set through meParams, inner quotes included, must arrive in the output's metadata
    // as the two words.
    QVERIFY2(probe.contains(QStringLiteral("two words")), qPrintable(probe));
}

// The existing-output policy is judged when the script is written, not when it runs. With the
// value 2, kept.mp4, whose output already exists, is left out completely, yet the other clip keeps
// its number 2.
void TestExport::policiesJudgedAtExport()
{
    const QStringList files = AddClips({QStringLiteral("kept.mp4"), QStringLiteral("renamed.mp4")});
    const QString dir = QFileInfo(files[0]).absolutePath();
    WriteBytes(dir + QStringLiteral("/kept.avi"), "x");
    EncoderSettings es;
    es.cbOutputExists = 2;
    TExportObserver obs;
    TBatchDriver driver(m_list, obs, TBatchOptions{0, {}});
    const QString bat = m_tmp.filePath(QStringLiteral("skip.bat"));
    QVERIFY(driver.ExportScript(es, bat).ScriptWritten);
    QString text = QString::fromUtf8(ReadBytes(bat));
    QVERIFY(!text.contains(QStringLiteral("kept.")));
    QVERIFY(text.contains(QStringLiteral("file 2 ")));
    QVERIFY(!text.contains(QStringLiteral("file 1 ")));

    es.cbOutputExists = 0;
    QVERIFY(driver.ExportScript(es, bat).ScriptWritten);
    text = QString::fromUtf8(ReadBytes(bat));
    // With the value 0 the export picks a numbered name for the clash but does not create that
    // file, as the next check shows.
    QVERIFY(text.contains(QStringLiteral("/kept_001.avi\"")));
    QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/kept_001.avi")));
}

// Each row is one way for an export to stop before anything is written: a bad bit rate, an output
// folder that cannot be made, a name a .bat line cannot hold, or no checked file.
void TestExport::noFileWhenExportEndsEarly_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("target");
    QTest::newRow("invalid bit rate") << "bitrate"
                                      << "x.bat";
    QTest::newRow("missing output folder") << "folder"
                                           << "x.sh";
    QTest::newRow("line break in a .bat") << "newline"
                                          << "x.bat";
    QTest::newRow("nothing checked") << "unchecked"
                                     << "x.bat";
}

void TestExport::noFileWhenExportEndsEarly()
{
    QFETCH(QString, what);
    QFETCH(QString, target);
    // Only the "newline" row uses a name with a line break. Every other row needs an ordinary
    // clip, so its failure comes from the setting under test.
    AddClips({what == QLatin1String("newline") ? QStringLiteral("two\nlines.mp4") : QStringLiteral("a.mp4")});
    EncoderSettings es;
    if (what == QLatin1String("bitrate"))
        es.cbAviVideoBitrate = QStringLiteral("12k");
    if (what == QLatin1String("folder")) {
        // A plain file named "blocker" makes "blocker/out" impossible to create as a folder.
        WriteBytes(m_tmp.filePath(QStringLiteral("blocker")), "x");
        es.rbOutDirIsInDir = false;
        es.edOutDir = m_tmp.filePath(QStringLiteral("blocker/out"));
    }
    if (what == QLatin1String("unchecked"))
        m_list.UncheckAll();
    const QString file = m_tmp.filePath(target);
    // Removing the target first makes the existence check below reflect this run alone.
    QFile::remove(file);
    TExportObserver obs;
    TBatchDriver driver(m_list, obs, TBatchOptions{0, {}});
    const TBatchResult r = driver.ExportScript(es, file);
    QVERIFY(!r.ScriptWritten);
    QVERIFY(!QFileInfo::exists(file));
    // Every early stop except an empty selection posts exactly one message; with nothing checked
    // the export ends silently.
    QCOMPARE(m_notes.Messages.size(), what == QLatin1String("unchecked") ? 0 : 1);
}

QTEST_GUILESS_MAIN(TestExport)
#include "test_export.moc"
