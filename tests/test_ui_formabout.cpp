// The about window: its fixed texts, the translated caption and donation link, the links' targets, the
// labels staying centred after a longer translation, and the keys that close it.

#include "lang/appstrings.h"
#include "testsupport.h"
#include "ui/formabout.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QtTest>

using namespace crvn;
using crvn::test::TUrlCatcher;

namespace {

// Label texts may be rich text (the link labels carry anchors), so the text is parsed as HTML in a
// QTextDocument and compared as plain text; for plain labels this mainly collapses HTML
// whitespace.
QString PlainText(QLabel* l)
{
    QTextDocument doc;
    doc.setHtml(l->text());
    return doc.toPlainText();
}

} // namespace

class TestFormAbout : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function and each of its data rows, so the translated strings set by
    // translationKeepsCentred do not leak into later tests through the shared AppStrings.
    void init() { AppStrings.SetEN(); }
    void texts_data();
    void texts();
    void links();
    void translationKeepsCentred();
    void keysClose_data();
    void keysClose();
};

// Each row pairs a label's object name with the plain English text it must show; texts() runs once
// per row.
void TestFormAbout::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("name") << "lblName"
                          << "Corvana";
    QTest::newRow("version") << "lblVersion"
                             << "Version 1.5";
    QTest::newRow("bitness") << "lblBits"
                             << "64-bit";
    QTest::newRow("date") << "lblDate"
                          << "2018.07.06";
    QTest::newRow("freeware") << "lblFreeware"
                              << "Freeware";
    QTest::newRow("donation") << "lblDonation"
                              << "DONATION";
    QTest::newRow("home") << "lblWWW"
                          << "https://corvana.example/products/corvana/";
    QTest::newRow("ffmpeg") << "lblFFmpegVersionInfo1"
                            << "FFmpeg";
    QTest::newRow("ffmpeg build") << "lblFFmpegVersionInfo2"
                                  << "N-90708-g8daca7697b";
    QTest::newRow("mediainfo") << "lblMediaInfoVersionInfo"
                               << "MediaInfo 18.05.0.0";
}

// Besides the row's own label, every row also rechecks the window-wide facts: the English caption,
// the label sitting directly in pnMain, the fixed size and the window colour.
void TestFormAbout::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    TFormAbout w;
    QCOMPARE(w.windowTitle(), QStringLiteral("About"));
    auto* l = w.findChild<QLabel*>(name);
    // findChild searches all descendants by object name and returns null when nothing matches, so
    // a renamed label fails here instead of crashing on the next line.
    QVERIFY(l);
    QCOMPARE(PlainText(l), text);
    QVERIFY(l->parentWidget()->objectName() == QLatin1String("pnMain"));
    // A fixed-size window of at least the designed client area.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(w.width() >= 435 && w.height() >= 345);
    QCOMPARE(w.palette().color(QPalette::Window), QColor(158, 194, 168));
}

// Registering catcher for https makes QDesktopServices::openUrl call its open slot instead of
// starting a browser, and emitting linkActivated with the href stands in for a click.
void TestFormAbout::links()
{
    TUrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    TFormAbout w;
    for (const char* name : {"lblDonation", "lblWWW", "lblWwwFFmpeg", "lblWwwMediaInfo"}) {
        auto* l = w.findChild<QLabel*>(QLatin1String(name));
        const QString html = l->text();
        // Adding 6 skips the six characters of href=" and only the first href is used; for <a
        // href="x"> indexOf gives 3, so at is 9, the closing quote is at 10 and mid(9, 1) yields
        // x.
        const qsizetype at = html.indexOf(QLatin1String("href=\"")) + 6;
        emit l->linkActivated(html.mid(at, html.indexOf(QLatin1Char('"'), at) - at));
    }
    // Unset before any comparison, because a failing QCOMPARE returns at once and would leave the
    // handler pointing at the destroyed catcher.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // The URLs arrive in the loop's label order; the last two are checked only by host.
    QCOMPARE(catcher.urls.size(), 4);
    QCOMPARE(catcher.urls[0], QUrl(QStringLiteral("https://corvana.example/donation/")));
    QCOMPARE(catcher.urls[1], QUrl(QStringLiteral("https://corvana.example/products/corvana/")));
    QCOMPARE(catcher.urls[2].host(), QStringLiteral("ffmpeg.org"));
    QVERIFY(catcher.urls[3].host().contains(QLatin1String("mediaarea")));
    QCOMPARE(w.findChild<QLabel*>("lblDonation")->toolTip(), QStringLiteral("https://corvana.example/donation/"));
    QVERIFY(w.findChild<QLabel*>("lblDonation")->font().bold());
    QCOMPARE(w.findChild<QLabel*>("lblDonation")->font().pixelSize(), 13);
}

void TestFormAbout::translationKeepsCentred()
{
    TFormAbout w;
    // Shown and exposed first so the layout has given the labels real geometry before it is
    // measured.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    AppStrings.About.Caption = QStringLiteral("O programie");
    AppStrings.About.Donation = QStringLiteral("A MUCH LONGER DONATION TEXT THAN BEFORE");
    w.SetLang();
    // Lets the layout requests posted by SetLang run before geometry is read.
    QApplication::processEvents();
    QCOMPARE(w.windowTitle(), QStringLiteral("O programie"));
    auto* panel = w.findChild<QFrame*>("pnMain");
    for (const char* name : {"lblDonation", "lblName", "lblWwwMediaInfo"}) {
        auto* l = w.findChild<QLabel*>(QLatin1String(name));
        const int centre = l->geometry().center().x();
        // Two pixels of slack allow for rounding when a width is odd.
        QVERIFY2(qAbs(centre - panel->width() / 2) <= 2, name);
        // A width below the size hint would mean the label's text is clipped.
        QVERIFY2(l->width() >= l->sizeHint().width(), name);
    }
    QCOMPARE(PlainText(w.findChild<QLabel*>("lblDonation")), AppStrings.About.Donation);

    // A text wider than the designed window widens the fixed size at once, the maximum included.
    AppStrings.About.Donation = QStringLiteral("UNTERSTÜTZEN SIE DIE ENTWICKLUNG DIESES PROGRAMMS MIT EINER SPENDE");
    w.SetLang();
    QApplication::processEvents();
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QCOMPARE(w.size(), w.minimumSize());
    auto* donation = w.findChild<QLabel*>("lblDonation");
    // 435 is the designed width checked in texts(), so this text forces the window wider than
    // designed.
    QVERIFY(donation->sizeHint().width() > 435);
    QVERIFY(donation->width() >= donation->sizeHint().width());
    QVERIFY(qAbs(donation->geometry().center().x() - panel->width() / 2) <= 2);
}

void TestFormAbout::keysClose_data()
{
    QTest::addColumn<QKeySequence>("key");
    QTest::newRow("Esc") << QKeySequence(Qt::Key_Escape);
    // Keys are sent to the window itself, so both must be handled at window level.
    QTest::newRow("the about shortcut") << QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F1);
}

void TestFormAbout::keysClose()
{
    QFETCH(QKeySequence, key);
    TFormAbout w;
    w.show();
    // Key events only reach an active window, and the window manager may activate it later, hence
    // the wait.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::keySequence(&w, key);
    // Closing may happen after the key event returns, so the check is polled until QTRY_VERIFY's
    // timeout.
    QTRY_VERIFY(!w.isVisible());
}

QTEST_MAIN(TestFormAbout)
#include "test_ui_formabout.moc"
