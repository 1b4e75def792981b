// The tools information window: its frame and actions, and the report of the real FFmpeg and MediaInfo
// library built off the window thread, with the tools located again.

#include "core/appparams.h"
#include "lang/appstrings.h"
#include "testsupport.h"
#include "ui/formtoolsinfo.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace crvn;
using namespace crvn::test;

// Qt Test runs initTestCase once, then window and report in order, all sharing the global
// AppParams and AppStrings.
class TestFormToolsInfo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void window();
    void report();

private:
    QTemporaryDir m_dir;
};

void TestFormToolsInfo::initTestCase()
{
    // FFmpeg has to be found before any window is built.
    QVERIFY(!FFmpegPath().isEmpty());
    // Points the program folder at one derived from the temporary folder through
    // test::ProgramFolder, then fills AppParams and the English strings.
    SetAppDirOverride(test::ProgramFolder(m_dir.path()));
    InitAppParams(AppParams);
    AppStrings.SetEN();
}

void TestFormToolsInfo::window()
{
    TFormToolsInfo w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Tools info"));
    QCOMPARE(w.minimumSize(), QSize(300, 200));
    QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    auto* me = w.findChild<QPlainTextEdit*>("me");
    QVERIFY(me && me->isReadOnly());
    QCOMPARE(me->toPlainText(), QString());
    QCOMPARE(me->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(me->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    const QFontMetrics fm(me->font());
    // Equal widths for "iiiiii" and "MMMMMM" show that the pane uses a fixed-pitch font.
    QCOMPARE(fm.horizontalAdvance(QStringLiteral("iiiiii")), fm.horizontalAdvance(QStringLiteral("MMMMMM")));
    QCOMPARE(w.findChild<QPushButton*>("btnClose")->text(), QStringLiteral("Close"));
    QCOMPARE(w.findChild<QPushButton*>("btnClose")->font().pointSize(), 8);
    QCOMPARE(w.findChild<QAction*>("actClose")->text(), QStringLiteral("Close"));
    QCOMPARE(w.findChild<QAction*>("actEsc")->shortcut(), QKeySequence(Qt::Key_Escape));
    QCOMPARE(w.findChild<QAction*>("actSelectAll")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));

    // The strings are set directly and SetLang applies them to the open window; English is then
    // restored for the report test.
    AppStrings.ToolsInfo.Caption = QStringLiteral("Werkzeuge");
    AppStrings.ToolsInfo.actClose = QStringLiteral("Schließen");
    w.SetLang();
    QCOMPARE(w.windowTitle(), QStringLiteral("Werkzeuge"));
    QCOMPARE(w.findChild<QPushButton*>("btnClose")->text(), QStringLiteral("Schließen"));
    AppStrings.SetEN();

    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The Close button hides the window.
    w.findChild<QPushButton*>("btnClose")->click();
    QVERIFY(!w.isVisible());
}

void TestFormToolsInfo::report()
{
    // FFmpeg is found again (on PATH here) and AppParams takes the path.
    AppParams.ffmpeg.clear();
    // Both paths are cleared, so the report must locate the tools again and store what it finds.
    AppParams.MediaInfoDll.clear();
    TFormToolsInfo w;
    // The report is built off the window thread and announced by reportShown, whose first argument
    // is true on success.
    QSignalSpy shown(&w, &TFormToolsInfo::reportShown);
    w.ShowToolsReport();
    QVERIFY(w.isVisible());
    QVERIFY(shown.wait(30000));
    QCOMPARE(shown.takeFirst().at(0).toBool(), true);
    QVERIFY(!AppParams.ffmpeg.isEmpty());
    QVERIFY(!AppParams.MediaInfoDll.isEmpty());

    const QStringList lines = w.Text().split(QLatin1Char('\n'));
    QVERIFY(lines.size() > 8);
    QCOMPARE(lines[0], QStringLiteral("FFmpeg"));
    // Labels are right-aligned to one width, so "File name:" is padded to line up with the other
    // labels.
    QCOMPARE(lines[1], QStringLiteral("        File name: ") + AppParams.ffmpeg);
    QVERIFY(lines[2].startsWith(QStringLiteral("        File size: ")));
    QVERIFY(lines[3].startsWith(QStringLiteral("       File CRC32: $")));
    // A line of 83 hyphens appears twice, and the last line is one of them.
    const QString hyphens(83, QLatin1Char('-'));
    QCOMPARE(lines.count(hyphens), 2);
    QCOMPARE(lines.last(), hyphens);
    QVERIFY(lines.contains(QStringLiteral("MediaInfo")));
    QVERIFY(w.Text().contains(QStringLiteral("  Product version: ")));
    QVERIFY(w.Text().contains(QStringLiteral("       File name: ") + AppParams.MediaInfoDll));

    // Ctrl+A selects the whole report.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The select-all shortcut works through the window even when the button has focus; the
    // selection must cover the whole report.
    QTest::keyClick(w.findChild<QPushButton*>("btnClose"), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(w.findChild<QPlainTextEdit*>("me")->textCursor().selectedText().size(), w.Text().size());

    // Opening it again starts from an empty pane.
    w.ShowToolsReport();
    // Calling it again clears the pane at once; the same report text then arrives through the
    // signal.
    QCOMPARE(w.Text(), QString());
    QVERIFY(shown.wait(30000));
    QCOMPARE(w.Text(), QString(lines.join(QLatin1Char('\n'))));

    // Esc in the pane closes the window through the Esc action.
    QTest::keyClick(w.findChild<QPlainTextEdit*>("me"), Qt::Key_Escape);
    QTRY_VERIFY(!w.isVisible());
}

QTEST_MAIN(TestFormToolsInfo)
#include "test_ui_formtoolsinfo.moc"
