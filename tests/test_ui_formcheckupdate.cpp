// The update-check window against a small HTTP server on 127.0.0.1: the frame and texts, the delayed first
// check, and the four end states with their texts, colours, latest version and download button.

#include "httpserver.h"
#include "lang/appstrings.h"
#include "testsupport.h"
#include "tools/updatecheck.h"
#include "ui/formcheckupdate.h"
#include "ui/formparts.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace crvn;
using crvn::test::TestHttpServer;
using crvn::test::TUrlCatcher;

// Needed so TUpdateResult can be a QTest data column, be fetched with QFETCH and be compared in
// QCOMPARE.
Q_DECLARE_METATYPE(crvn::TUpdateResult)

namespace {

// Reads the read-only message pane, whose object name is me.
QString Pane(TFormCheckUpdate& w)
{
    return w.findChild<QPlainTextEdit*>("me")->toPlainText();
}

QColor PaneColor(TFormCheckUpdate& w, QPalette::ColorRole role)
{
    return w.findChild<QPlainTextEdit*>("me")->palette().color(role);
}

// Expected pane texts are built from the stored language strings through ExpandLangText, with CRLF
// turned into LF because toPlainText reports line breaks as LF.
QString Expanded(const QString& stored)
{
    return ExpandLangText(stored).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

class TestFormCheckUpdate : public QObject
{
    Q_OBJECT
private slots:
    // Resets the shared strings that window() changes, before each test and each data row.
    void init() { AppStrings.SetEN(); }
    void window();
    void firstCheckAfterOpening();
    void endStates_data();
    void endStates();
    void downloadButtonOpensProductPage();
};

void TestFormCheckUpdate::window()
{
    TFormCheckUpdate w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Check for updates"));
    QCOMPARE(w.minimumSize(), w.maximumSize()); // fixed size
    QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(w.findChild<QLabel*>("lblUserVersionDesc")->text(), QStringLiteral("Your version:"));
    QCOMPARE(w.findChild<QLabel*>("lblUserVersion")->text(), QStringLiteral("1.5"));
    QCOMPARE(w.findChild<QLabel*>("lblLatestVersionDesc")->text(), QStringLiteral("The latest version:"));
    QCOMPARE(w.findChild<QLabel*>("lblLatestVersion")->text(), QString());
    QCOMPARE(w.findChild<QPushButton*>("btnCheckNow")->text(), QStringLiteral("Check now"));
    QCOMPARE(w.findChild<QPushButton*>("btnGoToDownloadPage")->text(), QStringLiteral("Download..."));
    QCOMPARE(w.findChild<QAction*>("actGoToDownloadPage")->toolTip(), QStringLiteral("Go to the download page..."));
    QCOMPARE(w.findChild<QPushButton*>("btnClose")->text(), QStringLiteral("Close"));
    QCOMPARE(w.findChild<QAction*>("actEsc")->shortcut(), QKeySequence(Qt::Key_Escape));
    auto* tm = w.findChild<QTimer*>("tmCheckUpdate");
    QVERIFY(tm && !tm->isActive());
    // The one-second delay between opening the window and the first check; firstCheckAfterOpening
    // relies on it being longer than its 300 ms wait.
    QCOMPARE(tm->interval(), 1000);
    auto* me = w.findChild<QPlainTextEdit*>("me");
    QVERIFY(me->isReadOnly());
    const QFontMetrics fm(me->font());
    // Six narrow and six wide letters with the same advance show that the pane uses a fixed-pitch
    // font.
    QCOMPARE(fm.horizontalAdvance(QStringLiteral("iiiiii")), fm.horizontalAdvance(QStringLiteral("MMMMMM")));
    QVERIFY(!w.findChild<QAction*>("actGoToDownloadPage")->isVisible());

    // A language switch: the close text is the shared one.
    AppStrings.CheckUpdate.Caption = QStringLiteral("Aktualisierung");
    AppStrings.ToolsInfo.actClose = QStringLiteral("Schließen");
    AppStrings.CheckUpdate.CheckNow = QStringLiteral("Jetzt prüfen");
    w.SetLang();
    QCOMPARE(w.windowTitle(), QStringLiteral("Aktualisierung"));
    QCOMPARE(w.findChild<QPushButton*>("btnClose")->text(), QStringLiteral("Schließen"));
    QCOMPARE(w.findChild<QAction*>("actCheckNow")->text(), QStringLiteral("Jetzt prüfen"));

    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Esc goes to the pane rather than the window, so actEsc must close the window while the text
    // edit has focus.
    QTest::keyClick(me, Qt::Key_Escape);
    QTRY_VERIFY(!w.isVisible());
}

void TestFormCheckUpdate::firstCheckAfterOpening()
{
    TestHttpServer server;
    // The served version equals the 1.5 the window shows as the user's version.
    server.Answer(200, "[VersionInfo]\r\nLastVersion=1.5\r\n");
    TFormCheckUpdate w;
    w.SetVersionFileUrl(server.Url());
    // The spy is made before OpenAndCheck so an early finished signal is not missed.
    QSignalSpy finished(&w.Check(), &TUpdateCheck::finished);
    w.OpenAndCheck();
    QVERIFY(w.isVisible());
    QCOMPARE(Pane(w), QString());
    QVERIFY(w.findChild<QTimer*>("tmCheckUpdate")->isActive());
    // Nothing is asked before the timer fires; then Check now is disabled while the check runs.
    QTest::qWait(300);
    QCOMPARE(server.lastRequest, QByteArray());
    // The disabled state can be brief; accepting a finished signal as well covers a check that
    // ended before polling saw the button disabled.
    QTRY_VERIFY_WITH_TIMEOUT(!w.findChild<QPushButton*>("btnCheckNow")->isEnabled() || finished.count() > 0, 5000);
    // wait returns false if the signal came before it started, so an earlier emission is counted
    // as success too.
    QVERIFY(finished.wait(10000) || finished.count() > 0);
    QVERIFY(server.lastRequest.startsWith("GET /products/corvana/ver.ini "));
    QVERIFY(!w.findChild<QTimer*>("tmCheckUpdate")->isActive());
    QVERIFY(w.findChild<QPushButton*>("btnCheckNow")->isEnabled());

    // Opening it again clears the state before the next check.
    w.OpenAndCheck();
    QCOMPARE(Pane(w), QString());
    // Only the pane is empty at once; the latest-version label still shows the result of the
    // previous check.
    QCOMPARE(w.findChild<QLabel*>("lblLatestVersion")->text(), QStringLiteral("1.5"));
}

void TestFormCheckUpdate::endStates_data()
{
    QTest::addColumn<int>("status"); // 0: nobody listens
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<TUpdateResult>("result");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<bool>("download");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    // Neutral states use the application palette, Button behind and WindowText in front, read when
    // the rows are built.
    const QColor neutralBack = QApplication::palette().color(QPalette::Button);
    const QColor neutralText = QApplication::palette().color(QPalette::WindowText);
    const QColor failBack(250, 218, 218), failText(79, 11, 11);
    QTest::newRow("no updates") << 200 << QByteArray("[VersionInfo]\r\nLastVersion=1.5\r\n") << TUpdateResult::NoUpdates
                                << Expanded(AppStrings.CheckUpdate.NoUpdates) << "1.5" << false << neutralBack
                                << neutralText;
    // Here the body uses LF line ends where the first row uses CRLF; the pane adds a blank line
    // and then the latest version and release date lines.
    QTest::newRow("update available") << 200 << QByteArray("[VersionInfo]\nLastVersion=1.6\nReleaseDate=2019.01.02\n")
                                      << TUpdateResult::UpdateAvailable
                                      << Expanded(AppStrings.CheckUpdate.UpdatesAvailable) +
                                             "\n\nLatestVersion=1.6\nReleaseDate=2019.01.02"
                                      << "1.6" << true << QColor(230, 240, 227) << QColor(29, 47, 26);
    // The label must show the tags literally, and an absent release date leaves ReleaseDate= with
    // nothing after it.
    QTest::newRow("markup as the version")
        << 200 << QByteArray("[VersionInfo]\nLastVersion=<h1>9.9</h1>\n") << TUpdateResult::UpdateAvailable
        << Expanded(AppStrings.CheckUpdate.UpdatesAvailable) + "\n\nLatestVersion=<h1>9.9</h1>\nReleaseDate="
        << "<h1>9.9</h1>" << true << QColor(230, 240, 227) << QColor(29, 47, 26);
    // 602 characters, far wider than the 600-pixel bound that endStates puts on the window.
    const QByteArray longVersion = "9." + QByteArray(600, '9');
    QTest::newRow("a very long version") << 200 << QByteArray("[VersionInfo]\nLastVersion=" + longVersion + "\n")
                                         << TUpdateResult::UpdateAvailable
                                         << Expanded(AppStrings.CheckUpdate.UpdatesAvailable) +
                                                "\n\nLatestVersion=" + longVersion + "\nReleaseDate="
                                         << QString::fromLatin1(longVersion) << true << QColor(230, 240, 227)
                                         << QColor(29, 47, 26);
    // Status 0 makes endStates point at a closed port, so no HTTP reply exists at all, unlike the
    // 404 row.
    QTest::newRow("connection failed") << 0 << QByteArray() << TUpdateResult::ConnectionFailed
                                       << Expanded(AppStrings.CheckUpdate.ConnectionFailed) << "" << false << failBack
                                       << failText;
    // A reply that is an error page, not a version file, ends in CannotCheck rather than
    // ConnectionFailed, yet uses the same failure colours.
    QTest::newRow("error page") << 404 << QByteArray("<html>Not here</html>") << TUpdateResult::CannotCheck
                                << Expanded(AppStrings.CheckUpdate.CannotCheck) << "" << false << failBack << failText;
}

void TestFormCheckUpdate::endStates()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(TUpdateResult, result);
    QFETCH(QString, pane);
    QFETCH(QString, latest);
    QFETCH(bool, download);
    QFETCH(QColor, background);
    QFETCH(QColor, text);

    TFormCheckUpdate w;
    QString url;
    TestHttpServer server;
    server.Answer(status, body);
    if (status == 0) {
        // The system picks a free port, and probe closes it when it goes out of scope at the
        // closing brace, so the later connection is refused.
        QTcpServer probe; // a port nobody listens on any more
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        url = QStringLiteral("http://127.0.0.1:%1/products/corvana/ver.ini").arg(probe.serverPort());
    } else {
        url = server.Url();
    }
    w.SetVersionFileUrl(url);
    w.show();
    // Made after show and before the click, so the finished signal of this check is caught.
    QSignalSpy finished(&w.Check(), &TUpdateCheck::finished);
    w.findChild<QPushButton*>("btnCheckNow")->click();
    // The click disables the button and shows the checking text at once, before any reply arrives.
    QVERIFY(!w.findChild<QPushButton*>("btnCheckNow")->isEnabled());
    QCOMPARE(Pane(w), Expanded(AppStrings.CheckUpdate.CheckingUpdates));
    // A generous limit, since a failed connection may take longer to be reported than a reply.
    QVERIFY(finished.wait(20000));
    QCOMPARE(w.Check().Result(), result);
    QCOMPARE(Pane(w), pane);
    auto* lblLatest = w.findChild<QLabel*>("lblLatestVersion");
    QCOMPARE(lblLatest->text(), latest);
    // What the server sends is shown as text, never read as markup.
    QVERIFY(lblLatest->sizeHint().width() >= QFontMetrics(lblLatest->font()).horizontalAdvance(latest));
    // However long, it leaves the fixed size as it was.
    QApplication::processEvents();
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QCOMPARE(w.size(), w.minimumSize());
    QVERIFY(w.width() < 600);
    QCOMPARE(w.findChild<QPushButton*>("btnGoToDownloadPage")->isVisible(), download);
    QCOMPARE(w.findChild<QAction*>("actGoToDownloadPage")->isVisible(), download);
    // The pane's state is shown by its palette: Base as the background, Text as the text colour.
    QCOMPARE(PaneColor(w, QPalette::Base), background);
    QCOMPARE(PaneColor(w, QPalette::Text), text);
    QVERIFY(w.findChild<QPushButton*>("btnCheckNow")->isEnabled());

    // Check now again runs a complete new check.
    w.findChild<QPushButton*>("btnCheckNow")->click();
    // The click clears the previous latest version and hides the download button synchronously.
    QCOMPARE(w.findChild<QLabel*>("lblLatestVersion")->text(), QString());
    QVERIFY(!w.findChild<QPushButton*>("btnGoToDownloadPage")->isVisible());
    // The same spy serves again: wait waits for a new emission, and the pane must reach the same
    // end state.
    QVERIFY(finished.wait(20000));
    QCOMPARE(Pane(w), pane);
}

void TestFormCheckUpdate::downloadButtonOpensProductPage()
{
    TUrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    TFormCheckUpdate w;
    // Triggered with no check run and the action hidden, so the product page is opened regardless
    // of the check's state.
    w.findChild<QAction*>("actGoToDownloadPage")->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("https://corvana.example/products/corvana/"))});
}

QTEST_MAIN(TestFormCheckUpdate)
#include "test_ui_formcheckupdate.moc"
