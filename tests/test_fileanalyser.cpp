// Analyses of listed files off the window thread: results land on the row they belong to, whatever happened to
// the list meanwhile, and the footer totals follow.

#include "core/appparams.h"
#include "core/textutil.h"
#include "filelist/fileanalyser.h"
#include "filelist/filelist.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace crvn;
using namespace crvn::test;

class TestFileAnalyser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void rowsAtOnceCellsLater();
    void resultsFollowRowIds();
    void cancelDropsLateResults();

private:
    QStringList Copies(const QString& dir, int count);

    QTemporaryDir m_media;
    QString m_small; // 320 x 240
    QString m_wide;  // 640 x 360
};

void TestFileAnalyser::initTestCase()
{
    m_small = m_media.filePath(QStringLiteral("small.mp4"));
    m_wide = m_media.filePath(QStringLiteral("wide.mp4"));
    QVERIFY(MakeClip(m_small, {"-c:v", "libx264", "-c:a", "aac"}, 1.0, 320, 240));
    QVERIFY(MakeClip(m_wide, {"-c:v", "libx264", "-c:a", "aac"}, 2.0, 640, 360));
}

void TestFileAnalyser::init()
{
    InitAppParams(AppParams);
    LocateFFmpeg(AppParams);
    LocateMediaInfoDll(AppParams);
    AppParams.FileAnalysis = faQuick;
}

QStringList TestFileAnalyser::Copies(const QString& dir, int count)
{
    QStringList files;
    for (int i = 0; i < count; ++i) {
        // Even names are small clips, odd names wide ones: a row's name tells which result it should get.
        files << QStringLiteral("%1/%2-%3.mp4").arg(dir).arg(i, 3, 10, QLatin1Char('0')).arg(i % 2 ? "wide" : "small");
        QFile::copy(i % 2 ? m_wide : m_small, files.last());
    }
    return files;
}

void TestFileAnalyser::rowsAtOnceCellsLater()
{
    TFileList list;
    TFileAnalyser analyser(list);
    QVERIFY(list.AddToList(m_small));
    QVERIFY(list.AddToList(m_wide));
    QCOMPARE(list.rowCount(), 2);
    QVERIFY(analyser.Pending() > 0 || !list.Cell(0, colVideoResolution).toString().isEmpty());
    QSignalSpy idle(&analyser, &TFileAnalyser::Idle);
    QVERIFY(analyser.WaitForIdle(30000));
    QCOMPARE(idle.size(), 1);
    QCOMPARE(list.Cell(0, colVideoResolution).toString(), QStringLiteral("320 x 240"));
    QCOMPARE(list.Cell(1, colVideoResolution).toString(), QStringLiteral("640 x 360"));
    list.CalcFooter();
    const double ms = list.Cell(0, colDuration).toDouble() + list.Cell(1, colDuration).toDouble();
    QCOMPARE(list.Footer(colDuration), MsToTimeStrSec(Round(ms)));
    QCOMPARE(list.Footer(colNo), QStringLiteral("2"));

    // Unchecking a row takes it out of the totals; none checked leaves only the row count.
    list.SetChecked(1, false);
    list.CalcFooter();
    QCOMPARE(list.Footer(colDuration), MsToTimeStrSec(Round(list.Cell(0, colDuration).toDouble())));
    list.SetChecked(0, false);
    list.CalcFooter();
    QVERIFY(list.Footer(colDuration).isEmpty());
    QCOMPARE(list.Footer(colActive), QStringLiteral("0"));

    // Without an analyser the list analyses before AddToList returns.
    TFileList plain;
    QVERIFY(plain.AddToList(m_small));
    QCOMPARE(plain.Cell(0, colVideoResolution).toString(), QStringLiteral("320 x 240"));
}

void TestFileAnalyser::resultsFollowRowIds()
{
    QTemporaryDir dir;
    const QStringList files = Copies(dir.path(), 40);
    TFileList list;
    TFileAnalyser analyser(list);
    for (const QString& f : files)
        QVERIFY(list.AddToList(f));
    // Reorder and remove rows while the results come in.
    list.sort(colFileName, Qt::DescendingOrder);
    const std::uint64_t removedId = list.RowId(0);
    for (int r = 0; r < list.rowCount(); r += 4)
        list.SetChecked(r, false);
    list.InvertChecks();
    list.RemoveChecked();
    QCOMPARE(list.rowCount(), 30);
    QVERIFY(analyser.WaitForIdle(60000));
    for (int r = 0; r < list.rowCount(); ++r) {
        const bool wide = list.GetNgShortFileName(r).contains(QLatin1String("wide"));
        QCOMPARE(list.Cell(r, colVideoResolution).toString(),
                 wide ? QStringLiteral("640 x 360") : QStringLiteral("320 x 240"));
        QCOMPARE(list.RowOfId(list.RowId(r)), r);
    }
    QCOMPARE(list.RowOfId(removedId), -1);
    QVERIFY(!list.ApplyAnalysis(removedId, TVideoFileInfo{}));
}

void TestFileAnalyser::cancelDropsLateResults()
{
    QTemporaryDir dir;
    const QStringList files = Copies(dir.path(), 100);
    TFileList list;
    TFileAnalyser analyser(list);
    QSignalSpy analysed(&analyser, &TFileAnalyser::Analysed);
    for (const QString& f : files)
        list.AddToList(f);
    analyser.Cancel();
    list.ClearFileList();
    QCOMPARE(analyser.Pending(), 0);
    QVERIFY(list.AddToList(files[1])); // a wide clip, now row 0
    QVERIFY(analyser.WaitForIdle(60000));
    QTest::qWait(300); // results of analyses that were running when cancelled arrive and are dropped
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.Cell(0, colVideoResolution).toString(), QStringLiteral("640 x 360"));
    QVERIFY(analysed.size() < 100);
}

QTEST_MAIN(TestFileAnalyser)
#include "test_fileanalyser.moc"
