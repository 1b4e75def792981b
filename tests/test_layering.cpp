// The source folders are one-way: each includes only itself and the folders before it.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// A file may include headers from its own folder or from any folder listed before it; core ranks
// lowest and app highest.
const QStringList FolderOrder{"core", "lang", "media", "encoder", "filelist", "settings", "batch", "tools", "ui", "app"};

// Returns -1 for any folder that is not in the order.
int Rank(const QString& folder)
{
    return FolderOrder.indexOf(folder);
}

} // namespace

class TestLayering : public QObject
{
    Q_OBJECT

private slots:
    void includesRunOneWay()
    {
        const QString srcDir = QStringLiteral(CORVANA_SOURCE_DIR "/src");
        // Captures the first path part of a quoted include such as "core/inifile.h". Angle-bracket
        // includes and quoted names without a folder are not matched.
        const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([a-z_]+)/[^\"]+\""),
                                         QRegularExpression::MultilineOption);
        QStringList faults;
        int files = 0;
        QDirIterator it(srcDir, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString folder = QDir(srcDir).relativeFilePath(path).section('/', 0, 0);
            // Every source file must lie in a ranked folder, so a new folder fails the test until
            // it is added to FolderOrder.
            QVERIFY2(Rank(folder) >= 0, qPrintable("source folder missing from the order: " + folder));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            ++files;
            auto m = include.globalMatch(QString::fromUtf8(f.readAll()));
            while (m.hasNext()) {
                const QString target = m.next().captured(1);
                const int rank = Rank(target);
                // An unknown target, or one ranked after the including folder, is a fault. For
                // example, a core file including "lang/x.h" fails because lang ranks 1 and core
                // ranks 0.
                if (rank < 0 || rank > Rank(folder))
                    faults << QDir(srcDir).relativeFilePath(path) + " -> " + target;
            }
        }
        // Guards against passing by scanning nothing, as a wrong CORVANA_SOURCE_DIR would.
        QVERIFY(files > 50);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestLayering)
#include "test_layering.moc"
