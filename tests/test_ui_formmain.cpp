// The main window frame: caption, start size and minimum size.

#include "core/appparams.h"
#include "ui/formmain.h"

#include <QApplication>
#include <QtTest>

using namespace crvn;

class TestFormMain : public QObject
{
    Q_OBJECT
private slots:
    void frame();
};

void TestFormMain::frame()
{
    TFormMain w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Corvana 1.5  [64-bit]"));
    QCOMPARE(w.size(), QSize(934, 712));
    QCOMPARE(w.minimumSize(), QSize(650, 400));
    QVERIFY(AppParams.ScrollProgressToBottom);
    QVERIFY(!AppParams.ffmpeg.isEmpty()); // found on PATH at least
}

QTEST_MAIN(TestFormMain)
#include "test_ui_formmain.moc"
