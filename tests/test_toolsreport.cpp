// The tools report: the block of one file, its labels and values, the version lines of Windows and Linux
// tools, and the whole report with a tool missing.

#include "core/appparams.h"
#include "core/sharedtool.h"
#include "encoder/conrun.h"
#include "tools/toolsreport.h"

#include "peimage.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <system_error>

using namespace crvn;
using namespace crvn::test;

namespace {

// Every line of a tool's block ends in this CRLF pair except the last one. The tests split the
// report on it to check lines one at a time.
const QString kCrLf = QStringLiteral("\r\n");
// The rule that follows each tool's section in the whole report, once after FFmpeg and once after
// MediaInfo, as the expected string in wholeReport shows.
const QString kHyphens = QString(83, QLatin1Char('-'));

// Builds a PE image in memory whose version resource holds one string table with three entries.
// The report is expected to show them as the Product version, File version and File description
// lines. peBlock checks that the image comes out 1500 bytes long.
QByteArray VersionedPe()
{
    PeImageLayout layout;
    layout.resources = ResourceSectionWithVersion(VersionInfo(
        {{QStringLiteral("040904b0"),
          {{"ProductVersion", "18.05.0.0"}, {"FileVersion", "18.5.0.0"}, {"FileDescription", "MediaInfo"}}}},
        {{0x409, 0x4B0}}));
    return BuildPeImage(layout);
}

QString CrcText(const QString& path)
{
    // Formats the checksum the way the report does: a '$' and then eight hex digits, zero-padded
    // on the left and upper-cased. For example, a CRC of 0x1a2b gives "$00001A2B"; toUpper leaves
    // the '$' as it is.
    return QStringLiteral("$%1").arg(GetFileCrc32(path), 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

class TestToolsReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void plainFileBlock_data();
    void plainFileBlock();
    void noFileNoBlock();
    void peBlock();
    void labelsLongerThanWidth();
    void peWithoutVersionAsksNoTool();
    void linuxTools();
    void wholeReport();

private:
    // One temporary folder for all slots. Rows that reuse a file name overwrite the same file.
    QTemporaryDir m_dir;
};

void TestToolsReport::initTestCase()
{
    // Every slot writes into m_dir, so a folder that could not be made stops the test run here.
    QVERIFY(m_dir.isValid());
}

void TestToolsReport::plainFileBlock_data()
{
    // Each row gives the file's content and the exact size and CRC texts expected in the block.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("crc");

    QByteArray pattern;
    // Byte values 0 to 255 repeated six times. In the expected size text, 1536 / 1024 = 1.50 KB,
    // and the byte count is grouped by thousands with a space.
    for (int i = 0; i < 1536; ++i)
        pattern.append(char(i % 256));
    QTest::newRow("1536 bytes") << pattern << "1 536 bytes (1.50 KB)"
                                << "$AD484D3F";
    QTest::newRow("5 bytes") << QByteArray("12345") << "5 bytes ( 5 bytes)"
                             << "$CBF53A1C";
    // An empty file still gets a full three-line block. Its size text keeps the padded "( 0
    // bytes)" form used for counts under a kilobyte.
    QTest::newRow("empty") << QByteArray() << "0 bytes ( 0 bytes)"
                           << "$00000000";
}

void TestToolsReport::plainFileBlock()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, size);
    QFETCH(QString, crc);
    const QString path = m_dir.filePath(QStringLiteral("tool.bin"));
    WriteBytes(path, content);
    int asked = 0;
    // Counts the version questions. The empty answer means no version line, so the block keeps
    // exactly three lines.
    const ToolVersionQuery none = [&asked](const QString&) {
        ++asked;
        return QString();
    };
    // Labels end in column 18, values start in column 20; no line break after the last line.
    QCOMPARE(BuildToolFileReport(path, 18, none), QStringLiteral("        File name: ") + path + kCrLf +
                                                      QStringLiteral("        File size: ") + size + kCrLf +
                                                      QStringLiteral("       File CRC32: ") + crc);
    QCOMPARE(asked, 1); // a file that is no PE image may still answer for its version
}

void TestToolsReport::noFileNoBlock()
{
    // An empty path, a path that does not exist and a folder all give an empty string, with no
    // exception. These calls use the overload without a version query.
    QCOMPARE(BuildToolFileReport(QString(), 18), QString());
    QCOMPARE(BuildToolFileReport(m_dir.filePath(QStringLiteral("missing")), 18), QString());
    QCOMPARE(BuildToolFileReport(m_dir.path(), 18), QString());

    // A tool that exists but cannot be read fails the report instead of showing a made-up checksum.
    QLocalServer socket;
    // The socket is an entry in the file system but cannot be opened and read like a file.
    QVERIFY(socket.listen(m_dir.filePath(QStringLiteral("socket"))));
    QVERIFY_THROWS_EXCEPTION(std::system_error, BuildToolFileReport(socket.fullServerName(), 18));
}

void TestToolsReport::peBlock()
{
    const QString path = m_dir.filePath(QStringLiteral("MediaInfo.dll"));
    WriteBytes(path, VersionedPe());
    const QString expected =
        QStringLiteral("        File name: ") + path + kCrLf +
        QStringLiteral("        File size: 1 500 bytes (1.46 KB)") + kCrLf + QStringLiteral("       File CRC32: ") +
        CrcText(path) + kCrLf + QStringLiteral("      Binary type: 64-bit Executable / Win PE32+ / AMD64") + kCrLf +
        QStringLiteral("  Product version: 18.05.0.0") + kCrLf + QStringLiteral("     File version: 18.5.0.0") + kCrLf +
        QStringLiteral(" File description: MediaInfo");
    // This pins the size behind the expected "1 500 bytes (1.46 KB)": 1500 / 1024 = 1.4648, shown
    // with two decimals.
    QCOMPARE(QFileInfo(path).size(), 1500);
    // The query would answer "not asked", and the expected text has no such line. So for a PE with
    // a version resource, the three version lines come from the resource and not from the query.
    QCOMPARE(BuildToolFileReport(path, 18, [](const QString&) { return QStringLiteral("not asked"); }), expected);
}

void TestToolsReport::labelsLongerThanWidth()
{
    const QString path = m_dir.filePath(QStringLiteral("narrow.dll"));
    WriteBytes(path, VersionedPe());
    // With width 12, labels shorter than 12 characters are still right-aligned ("File name:" gets
    // two spaces). Labels of 12 characters or more start at column 1, with one space before the
    // value. That gives seven lines: name, size, CRC, binary type and the three version lines.
    const QStringList lines = BuildToolFileReport(path, 12).split(kCrLf);
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[0], QStringLiteral("  File name: ") + path);
    QCOMPARE(lines[3], QStringLiteral("Binary type: 64-bit Executable / Win PE32+ / AMD64"));
    QCOMPARE(lines[4], QStringLiteral("Product version: 18.05.0.0"));
    QCOMPARE(lines[6], QStringLiteral("File description: MediaInfo"));
}

void TestToolsReport::peWithoutVersionAsksNoTool()
{
    // A PE image with no resource section. Its header fields are set so that the expected binary
    // type reads as a 32-bit library.
    PeImageLayout layout;
    layout.machine = 0x014C;
    layout.characteristics = 0x2102;
    layout.magic = 0x10B;
    layout.optionalHeaderBytes = 224;
    const QString path = m_dir.filePath(QStringLiteral("plain.dll"));
    WriteBytes(path, BuildPeImage(layout));
    int asked = 0;
    const QStringList lines = BuildToolFileReport(path, 18, [&asked](const QString&) {
                                  ++asked;
                                  return QStringLiteral("x");
                              }).split(kCrLf);
    // Four lines: name, size, CRC and binary type, with no version line at all.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[3], QStringLiteral("      Binary type: 32-bit Library / Win PE32 / Intel 386"));
    QCOMPARE(asked, 0); // a Windows binary cannot be asked on this system
}

static QString Machine()
{
    // Any architecture other than x86_64 is expected to be named ARM64 in the ELF binary type
    // line.
    return QSysInfo::currentCpuArchitecture() == QLatin1String("x86_64") ? QStringLiteral("AMD64")
                                                                         : QStringLiteral("ARM64");
}

void TestToolsReport::linuxTools()
{
    const QString ffmpeg = FFmpegPath();
    // The version question is no conversion: its lines stay off the progress display.
    QStringList sink;
    // Captures every console line while the version is asked. The scope guard below removes the
    // sink even when a QCOMPARE returns early.
    SetConsoleLineSink([&](std::uint32_t, const QString& line) { sink << line; });
    const auto noSink = qScopeGuard([] { SetConsoleLineSink({}); });
    // Five lines: name, size, CRC, binary type, and the product version taken from the query.
    QStringList lines = BuildToolFileReport(ffmpeg, 18, FFmpegVersionLine).split(kCrLf);
    QVERIFY2(sink.isEmpty(), qPrintable(sink.join(QLatin1Char('\n'))));
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[3], QStringLiteral("      Binary type: 64-bit Executable / ELF64 / ") + Machine());
    QVERIFY2(lines[4].startsWith(QStringLiteral("  Product version: ffmpeg version ")), qPrintable(lines[4]));

    TAppParams ap;
    InitAppParams(ap);
    const QString library = LocateMediaInfoDll(ap);
    lines = BuildToolFileReport(library, 18, MediaInfoLibraryVersion).split(kCrLf);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[3], QStringLiteral("      Binary type: 64-bit Library / ELF64 / ") + Machine());
    QVERIFY2(lines[4].startsWith(QStringLiteral("  Product version: MediaInfoLib - v")), qPrintable(lines[4]));

    // Tools that cannot answer leave the version line out.
    const QString text = m_dir.filePath(QStringLiteral("not-a-tool"));
    WriteBytes(text, "just text\n");
    // The executable bit makes the text file look like a program, so the question reaches the
    // running step and fails there.
    QFile::setPermissions(text, QFile::permissions(text) | QFileDevice::ExeOwner);
    QCOMPARE(FFmpegVersionLine(text), QString());
    QCOMPARE(FFmpegVersionLine(m_dir.filePath(QStringLiteral("missing"))), QString());
    QCOMPARE(MediaInfoLibraryVersion(text), QString());
    // The ffmpeg executable is no MediaInfo library, so the library query gives an empty answer
    // for it.
    QCOMPARE(MediaInfoLibraryVersion(ffmpeg), QString());
    // The text file gets only name, size and CRC. There is no binary type line, and the failed
    // query leaves out the version line.
    QCOMPARE(BuildToolFileReport(text, 18, FFmpegVersionLine).split(kCrLf).size(), 3);

    // Asked while a conversion runs (here: from its line callback), FFmpeg still answers.
    QString during;
    QStringList converting;
    // The fake child prints one frame line. The callback runs while RunConsole is still busy, so
    // FFmpegVersionLine is called inside a running conversion; the isEmpty check asks only once.
    RunConsole(FakeChildPath(), {QStringLiteral("out:frame=1\\n")}, converting, [&](std::uint32_t, const QString&) {
        if (during.isEmpty())
            during = FFmpegVersionLine(ffmpeg);
    });
    QVERIFY2(during.startsWith(QStringLiteral("ffmpeg version ")), qPrintable(during));
}

void TestToolsReport::wholeReport()
{
    // A program folder whose tools folder holds only a (Windows) MediaInfo library, and no ffmpeg on PATH.
    QTemporaryDir dir;
    const QString app = dir.filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkpath(app));
    // With the override set, InitAppParams looks for the tools under this empty program folder.
    SetAppDirOverride(app);
    InitAppParams(AppParams);
    // The real ffmpeg path is taken before PATH is emptied, because it is copied into the tools
    // folder later on.
    const QString realFFmpeg = FFmpegPath();
    const QByteArray oldPath = qgetenv("PATH");
    // PATH names a folder that does not exist, so no ffmpeg can be found through it.
    qputenv("PATH", dir.filePath(QStringLiteral("empty")).toLocal8Bit());
    // PATH and the folder override are restored on every way out of the slot, including failed
    // comparisons.
    const auto restore = qScopeGuard([&oldPath] {
        qputenv("PATH", oldPath);
        SetAppDirOverride({});
    });
    // A Windows PE stored under the Linux library name. It is still found and reported as
    // MediaInfo's file.
    const QString library = app + QStringLiteral("/tools/MediaInfo64/libmediainfo.so.0");
    WriteBytes(library, VersionedPe());

    const QString report = BuildToolsReport(18);
    // With no ffmpeg, the FFmpeg section is only its heading and an empty line. Each section ends
    // with the hyphen rule, and no CRLF follows the last rule.
    QCOMPARE(report, QStringLiteral("FFmpeg") + kCrLf + kCrLf + kHyphens + kCrLf + QStringLiteral("MediaInfo") + kCrLf +
                         BuildToolFileReport(library, 18) + kCrLf + kHyphens);
    QVERIFY(report.contains(QStringLiteral(" File description: MediaInfo\r\n---")));
    // Building the report also updates AppParams with the tools it found.
    QCOMPARE(AppParams.ffmpeg, QString());
    QCOMPARE(AppParams.MediaInfoDll, library);

    // A tool installed since the last report is found and reported at its place, and used from then on.
    const QString ffmpeg = app + QStringLiteral("/tools/FFmpeg64/ffmpeg");
    QVERIFY(QDir().mkpath(QFileInfo(ffmpeg).path()));
    QVERIFY(QFile::copy(realFFmpeg, ffmpeg));
    const QStringList lines = BuildToolsReport(18).split(kCrLf);
    QCOMPARE(lines[1], QStringLiteral("        File name: ") + ffmpeg);
    QVERIFY(lines[5].startsWith(QStringLiteral("  Product version: ffmpeg version ")));
    QCOMPARE(lines[6], kHyphens);
    QCOMPARE(lines[7], QStringLiteral("MediaInfo"));
    QCOMPARE(AppParams.ffmpeg, ffmpeg);

    // ... and one removed since is no longer reported (the system's library takes its place).
    QVERIFY(QFile::remove(library));
    QVERIFY(!BuildToolsReport(18).contains(library));
    QVERIFY(AppParams.MediaInfoDll != library);
}

QTEST_GUILESS_MAIN(TestToolsReport)
#include "test_toolsreport.moc"
