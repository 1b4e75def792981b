// The update check against a small HTTP server on 127.0.0.1: download, version file, comparison, and what
// each outcome shows.

#include "core/textcodec.h"
#include "httpserver.h"
#include "lang/appstrings.h"
#include "tools/updatecheck.h"
#include "tools/urltext.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace crvn;
using crvn::test::TestHttpServer;

namespace {

// Neutral colours given to every check built here; outcomes expects them for results that keep
// neutral colours, and clearStatusDropsRunningCheck expects them back after ClearStatus.
constexpr TStatusColors kNeutral{RGBColor(1, 2, 3), RGBColor(4, 5, 6)};

// Builds expected pane lines the same way for every PaneLines comparison: the stored language text
// is expanded, then split into lines.
QStringList Expanded(const QString& stored)
{
    return SplitLines(ExpandLangText(stored));
}

// A version file of exactly `size` bytes whose "LastVersion=1.6" line starts at byte `keyAt`.
QByteArray PaddedVersionFile(int keyAt, int size)
{
    // Worked example for (1000, 1100): this header is 16 bytes, the padding adds 982 'x' plus CRLF
    // to reach 1000, the 17-byte key line ends at 1017, and ';' plus 82 'y' bring the total to
    // 1100.
    QByteArray b = "[VersionInfo]\r\n;";
    // The two bytes taken off make room for the CRLF, so the key line begins exactly at keyAt.
    b += QByteArray(keyAt - b.size() - 2, 'x') + "\r\n";
    b += "LastVersion=1.6\r\n";
    b += ';' + QByteArray(size - b.size() - 1, 'y');
    return b;
}

} // namespace

// Registers TUpdateResult so it can be a QTest data column and be read back from the QVariant that
// QSignalSpy stores.
Q_DECLARE_METATYPE(crvn::TUpdateResult)

// Runs one check to its end; the test stops when the check misbehaves on the way.
#define RUN_CHECK(check, expected)                                                                                     \
    do {                                                                                                               \
        TUpdateResult result_;                                                                                         \
        RunCheck(check, result_);                                                                                      \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
        QCOMPARE(result_, expected);                                                                                   \
    } while (false)

class TestUpdateCheck : public QObject
{
    Q_OBJECT
private slots:
    void urlBytesToText_data();
    void urlBytesToText();
    void compareVersionText_data();
    void compareVersionText();

    void outcomes_data();
    void outcomes();
    void requestHeaders();
    void refusedConnectionThenRetry();
    void silentServerTimesOut();
    void clearStatusDropsRunningCheck();

private:
    // QTest macros in this helper return only from the helper, which is why RUN_CHECK tests
    // currentTestFailed before comparing.
    void RunCheck(TUpdateCheck& check, TUpdateResult& result);
};

void TestUpdateCheck::urlBytesToText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QByteArray("[VersionInfo]\r\n") << "[VersionInfo]\r\n";
    // Conversion stops at the first zero byte, so the 7-byte buffer yields three characters.
    QTest::newRow("stops at zero byte") << QByteArray("abc\0def", 7) << "abc";
    // Only the first 1024 bytes are converted: 1030 bytes give 1024 characters.
    QTest::newRow("first 1024 bytes") << QByteArray(1030, 'a') << QString(1024, QLatin1Char('a'));
    QTest::newRow("UTF-8") << QByteArray("Fran\xC3\xA7ois") << QString::fromUtf8("Fran\xC3\xA7ois");
    // The limit falls after the first byte of the first two-byte sequence; that partial sequence
    // is dropped and the text still decodes as UTF-8, leaving the 1023 ASCII characters.
    QTest::newRow("UTF-8 cut by the limit stays UTF-8")
        << QByteArray(1023, 'a') + "\xC3\xA7\xC3\xA7" << QString(1023, QLatin1Char('a'));
    // A broken sequence before the end makes the whole buffer use the single-byte fallback, so
    // each byte becomes one character.
    QTest::newRow("UTF-8 with a cut sequence before the end falls back")
        << QByteArray("\xC3 \xC3\xA7") << QString::fromUtf8("\xC3\x83 \xC3\x83\xC2\xA7");
    // Bytes that are not valid UTF-8 are read as Windows-1252, so 0x80 does not come out as
    // U+0080.
    QTest::newRow("Windows-1252") << QByteArray("caf\xE9 \x80") << QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC");
    // A leading UTF-8 byte-order mark is not stripped; it stays as U+FEFF at the start.
    QTest::newRow("byte-order mark kept") << QByteArray("\xEF\xBB\xBF[A]") << QString(QChar(0xFEFF)) + "[A]";
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestUpdateCheck::urlBytesToText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(UrlBytesToText(bytes), text);
}

void TestUpdateCheck::compareVersionText_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<int>("sign");
    QTest::newRow("same") << "1.5" << 0;
    QTest::newRow("1.6") << "1.6" << 1;
    QTest::newRow("2.0") << "2.0" << 1;
    // Plain text order, not numeric: the third characters '1' and '5' decide, so 1.10 ranks below
    // 1.5.
    QTest::newRow("1.10 is lower as text") << "1.10" << -1;
    // A string that extends the installed version ranks above it, and a proper prefix of it ranks
    // below.
    QTest::newRow("extension is greater") << "1.5.1" << 1;
    QTest::newRow("prefix is lower") << "1." << -1;
    QTest::newRow("case-sensitive") << "1.5a" << 1;
    QTest::newRow("1.4") << "1.4" << -1;
}

void TestUpdateCheck::compareVersionText()
{
    QFETCH(QString, remote);
    QFETCH(int, sign);
    const int cmp = CompareVersionText(remote, QStringLiteral("1.5"));
    // Only the sign counts: a result of 4 becomes 1 - 0 = 1.
    QCOMPARE((cmp > 0) - (cmp < 0), sign);
}

void TestUpdateCheck::RunCheck(TUpdateCheck& check, TUpdateResult& result)
{
    // Reset first so a failed check inside this helper leaves None rather than a value from an
    // earlier run.
    result = TUpdateResult::None;
    // The spy exists before CheckNow, so no emission of finished can be missed.
    QSignalSpy finished(&check, &TUpdateCheck::finished);
    QVERIFY(check.CheckNow());
    // During the check: the checking message, neutral colours, no download button, Check now disabled.
    QCOMPARE(check.PaneLines(), Expanded(AppStrings.CheckUpdate.CheckingUpdates));
    QCOMPARE(check.Colors(), check.StatusNone);
    QVERIFY(!check.CheckNowEnabled());
    QVERIFY(!check.DownloadVisible());
    QCOMPARE(check.LatestVersion(), QString());
    QCOMPARE(check.Result(), TUpdateResult::Checking);
    QVERIFY(!check.CheckNow()); // a second start while one runs is refused
    // Twenty seconds exceeds the default TimeoutMs of 15000, so even a stalled check ends inside
    // the wait.
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.count(), 1);
    // The first emission's first argument, converted through the registered metatype.
    result = finished.first().first().value<TUpdateResult>();
}

void TestUpdateCheck::outcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<TUpdateResult>("result");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QString>("releaseDate");

    // Each row replaces %1 in its own copy; ReleaseDate is expected in the pane only for
    // UpdateAvailable.
    const QByteArray file = "; published versions\r\n[VersionInfo]\r\nLastVersion=%1\r\nReleaseDate=2020-05-01\r\n";
    // Equal versions still report the remote text as LatestVersion.
    QTest::newRow("1.5") << 200 << QByteArray(file).replace("%1", "1.5") << TUpdateResult::NoUpdates << "1.5"
                         << "";
    QTest::newRow("1.6") << 200 << QByteArray(file).replace("%1", "1.6") << TUpdateResult::UpdateAvailable << "1.6"
                         << "2020-05-01";
    QTest::newRow("2.0") << 200 << QByteArray(file).replace("%1", "2.0") << TUpdateResult::UpdateAvailable << "2.0"
                         << "2020-05-01";
    QTest::newRow("1.10 is lower") << 200 << QByteArray(file).replace("%1", "1.10") << TUpdateResult::InstalledIsNewer
                                   << "1.10"
                                   << "";
    // Names match without regard to case or surrounding blanks, and bare LF line ends work; with
    // no ReleaseDate key that pane line ends empty.
    QTest::newRow("blanks around names and value")
        << 200 << QByteArray("  [ versioninfo ]  \n  lastversion =   1.6   \n") << TUpdateResult::UpdateAvailable
        << "1.6"
        << "";
    QTest::newRow("key within the first 1024 bytes of 1100")
        << 200 << PaddedVersionFile(1000, 1100) << TUpdateResult::UpdateAvailable << "1.6"
        << "";
    // At 1030 the key lies beyond the 1024 bytes converted, so it is never seen.
    QTest::newRow("key past byte 1024 of 1100")
        << 200 << PaddedVersionFile(1030, 1100) << TUpdateResult::CannotCheck << ""
        << "";
    // The kept byte-order mark stops the first line from being read as the section header.
    QTest::newRow("UTF-8 byte-order mark before the section")
        << 200 << QByteArray("\xEF\xBB\xBF[VersionInfo]\r\nLastVersion=1.6\r\n") << TUpdateResult::CannotCheck << ""
        << "";
    // The zero byte at offset 15 ends the text before the key; 15 + 1 + 17 gives the 33 bytes.
    QTest::newRow("zero byte before the key")
        << 200 << QByteArray("[VersionInfo]\r\n\0LastVersion=1.6\r\n", 33) << TUpdateResult::CannotCheck << ""
        << "";
    QTest::newRow("no section") << 200 << QByteArray("LastVersion=1.6\r\n") << TUpdateResult::CannotCheck << ""
                                << "";
    QTest::newRow("empty LastVersion") << 200 << QByteArray("[VersionInfo]\r\nLastVersion=\r\n")
                                       << TUpdateResult::CannotCheck << ""
                                       << "";
    // Across the 404 rows the outcome follows the body: non-version text gives CannotCheck, an
    // empty body ConnectionFailed, and a valid file is used.
    QTest::newRow("HTML error page, status 404")
        << 404 << QByteArray("<html><head><title>404 Not Found</title></head><body>Not Found</body></html>")
        << TUpdateResult::CannotCheck << ""
        << "";
    QTest::newRow("404 without a body") << 404 << QByteArray() << TUpdateResult::ConnectionFailed << ""
                                        << "";
    QTest::newRow("error page that holds a version file")
        << 404 << QByteArray("[VersionInfo]\nLastVersion=1.6\n") << TUpdateResult::UpdateAvailable << "1.6"
        << "";
}

void TestUpdateCheck::outcomes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(TUpdateResult, result);
    QFETCH(QString, latest);
    QFETCH(QString, releaseDate);

    // Each row gets its own server, so answers never carry over between rows.
    TestHttpServer server;
    server.Answer(status, body);
    TUpdateCheck check(server.Url(), kNeutral);
    RUN_CHECK(check, result);
    QCOMPARE(check.Result(), result);
    QCOMPARE(check.LatestVersion(), latest);
    QVERIFY(check.CheckNowEnabled());

    const auto& s = AppStrings.CheckUpdate;
    QStringList pane;
    TStatusColors colors = kNeutral;
    bool download = false;
    // Builds the expected pane, colours and download button; the default covers ConnectionFailed,
    // the only other result the rows use.
    switch (result) {
    case TUpdateResult::NoUpdates:
        pane = Expanded(s.NoUpdates);
        break;
    case TUpdateResult::UpdateAvailable:
        pane = Expanded(s.UpdatesAvailable) << QString() << QStringLiteral("LatestVersion=") + latest
                                            << QStringLiteral("ReleaseDate=") + releaseDate;
        colors = UpdateAvailableColors;
        download = true;
        break;
    case TUpdateResult::InstalledIsNewer:
        // InstalledIsNewer keeps the checking message, appends the raw file split into lines, then
        // a note naming the installed 1.5; reading the body as Latin-1 matches because those rows
        // are ASCII.
        pane = Expanded(s.CheckingUpdates) + SplitLines(QString::fromLatin1(body));
        pane << QStringLiteral("Your version (1.5) is newer than the published version.");
        break;
    case TUpdateResult::CannotCheck:
        pane = Expanded(s.CannotCheck);
        colors = FailedColors;
        break;
    default:
        pane = Expanded(s.ConnectionFailed);
        colors = FailedColors;
        break;
    }
    QCOMPARE(check.PaneLines(), pane);
    // PaneText must be exactly PaneLines joined by LF.
    QCOMPARE(check.PaneText(), pane.join(QLatin1Char('\n')));
    QCOMPARE(check.Colors(), colors);
    QCOMPARE(check.DownloadVisible(), download);
}

void TestUpdateCheck::requestHeaders()
{
    TestHttpServer server;
    server.Answer(200, "[VersionInfo]\nLastVersion=1.5\n");
    TUpdateCheck check(server.Url(), kNeutral);
    RUN_CHECK(check, TUpdateResult::NoUpdates);
    // The server keeps the raw bytes of the last request it received.
    const QByteArray req = server.lastRequest;
    // QVERIFY2 prints the whole request if the request line differs.
    QVERIFY2(req.startsWith("GET /products/corvana/ver.ini HTTP/1.1\r\n"), req.constData());
    QVERIFY(req.contains("\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)\r\n"));
    QVERIFY(req.contains("\r\nAccept: */*\r\n"));

    // Both helpers append a fixed path to the base; the product page is the directory that holds
    // the version file.
    QCOMPARE(VersionFileUrl(QStringLiteral("https://corvana.example")),
             QStringLiteral("https://corvana.example/products/corvana/ver.ini"));
    QCOMPARE(ProductPageUrl(QStringLiteral("https://corvana.example")),
             QStringLiteral("https://corvana.example/products/corvana/"));
}

void TestUpdateCheck::refusedConnectionThenRetry()
{
    quint16 port = 0;
    {
        // The server closes at the end of this block, so the port it was given now refuses
        // connections.
        QTcpServer probe; // a port nobody listens on any more
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    TUpdateCheck check(QStringLiteral("http://127.0.0.1:%1/products/corvana/ver.ini").arg(port), kNeutral);
    RUN_CHECK(check, TUpdateResult::ConnectionFailed);
    QCOMPARE(check.PaneLines(), Expanded(AppStrings.CheckUpdate.ConnectionFailed));
    QCOMPARE(check.Colors(), FailedColors);
    QCOMPARE(check.LatestVersion(), QString());
    QVERIFY(!check.DownloadVisible());
    QVERIFY(check.CheckNowEnabled());

    // Check now after a failure is a complete new check.
    TestHttpServer server;
    server.Answer(200, "[VersionInfo]\nLastVersion=1.6\n");
    TUpdateCheck second(server.Url(), kNeutral);
    // Two runs on one object both succeed, showing a finished check can start again.
    RUN_CHECK(second, TUpdateResult::UpdateAvailable);
    RUN_CHECK(second, TUpdateResult::UpdateAvailable);
    QCOMPARE(second.LatestVersion(), QStringLiteral("1.6"));

    // The same object going from an update to a failure loses the download button and the version.
    server.Answer(404, {});
    RUN_CHECK(second, TUpdateResult::ConnectionFailed);
    QVERIFY(!second.DownloadVisible());
    QCOMPARE(second.LatestVersion(), QString());
}

void TestUpdateCheck::silentServerTimesOut()
{
    TestHttpServer server;
    server.Silent();
    TUpdateCheck check(server.Url(), kNeutral);
    QCOMPARE(check.TimeoutMs, 15000);
    // Lowered before the check starts to keep the test short.
    check.TimeoutMs = 300;
    QElapsedTimer clock;
    clock.start();
    RUN_CHECK(check, TUpdateResult::ConnectionFailed);
    // The lower bound shows the failure came from the timeout, not an immediate error; 50 ms of
    // slack allows for timer imprecision.
    QVERIFY(clock.elapsed() >= 250);
    QCOMPARE(check.Colors(), FailedColors);
    QVERIFY(check.CheckNowEnabled());
}

void TestUpdateCheck::clearStatusDropsRunningCheck()
{
    TestHttpServer server;
    // A silent server keeps the download pending, so ClearStatus meets a running check.
    server.Silent();
    TUpdateCheck check(server.Url(), kNeutral);
    QSignalSpy finished(&check, &TUpdateCheck::finished);
    QSignalSpy changed(&check, &TUpdateCheck::changed);
    QVERIFY(check.CheckNow());
    QVERIFY(!check.CheckNowEnabled());

    check.ClearStatus();
    QCOMPARE(check.PaneText(), QString());
    QCOMPARE(check.Colors(), kNeutral);
    QVERIFY(!check.DownloadVisible());
    QVERIFY(check.CheckNowEnabled());
    QCOMPARE(check.Result(), TUpdateResult::None);
    // The start and the clear together emitted changed twice.
    QCOMPARE(changed.count(), 2);
    // Gives any late result time to arrive; none may reach finished.
    QTest::qWait(100);
    QCOMPARE(finished.count(), 0); // the dropped download reports nothing

    // The simpler one-shot form calls back once.
    server.Answer(200, "abc");
    QString got = QStringLiteral("unset");
    int calls = 0;
    QObject context;
    // The callback is tied to context, which lives until the end of the test.
    DownloadUrlText(QUrl(server.Url()), &context, [&](const QString& text) {
        got = text;
        ++calls;
    });
    // Runs the event loop until the callback has fired once or the wait times out.
    QTRY_COMPARE(calls, 1);
    QCOMPARE(got, QStringLiteral("abc"));
}

// No GUI is needed, only an event loop for the sockets and timers.
QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "test_updatecheck.moc"
