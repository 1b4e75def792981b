// The application context, INI files, text helpers, the shared tools search and checksums.

#include "core/appfolders.h"
#include "core/appparams.h"
#include "core/eventpump.h"
#include "core/inifile.h"
#include "core/textcodec.h"
#include "core/textutil.h"
#include "core/sharedtool.h"

#include "testsupport.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <limits>
#include <system_error>
#include <thread>

using namespace crvn;
using namespace crvn::test;

class TestCore : public QObject
{
    Q_OBJECT
private slots:
    void fileSizeStr_data();
    void fileSizeStr();
    void intToStrSep_data();
    void intToStrSep();
    void msToTimeStr_data();
    void msToTimeStr();
    void parseInt_data();
    void parseInt();
    void roundHalfEven();
    void splitCommandLine_data();
    void splitCommandLine();
    void normalizeDir_data();
    void normalizeDir();
    void initAppParams();
    void appFolders_data();
    void appFolders();
    void locateTools();
    void systemLibraryFromLoader();
    void escapeInvalidUtf8_data();
    void escapeInvalidUtf8();

    void iniRead();
    void iniRoundTripKeepsEverythingElse();
    void iniAddsKeysAndSections();
    void iniBom_data();
    void iniBom();
    void iniSaveIsAtomicAndRespectsReadOnly();
    void ansiFallback();

    void findSharedTool();
    void crc32();

    void eventWait();
};

// Below 1024 the count is printed as bytes, and a single digit gets one leading space. From 1024
// on the value is divided and shown with two decimals, up to GB at most.
void TestCore::fileSizeStr_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << " 0 bytes";
    QTest::newRow("5") << qint64(5) << " 5 bytes";
    QTest::newRow("1023") << qint64(1023) << "1023 bytes";
    QTest::newRow("1024") << qint64(1024) << "1.00 KB";
    QTest::newRow("1536") << qint64(1536) << "1.50 KB";
    // 1048575 / 1024 = 1023.999..., which rounds to 1024.00 yet stays in KB. The unit is picked
    // from the byte count before rounding.
    QTest::newRow("below MB") << qint64(1024 * 1024 - 1) << "1024.00 KB";
    QTest::newRow("1 MB") << qint64(1024 * 1024) << "1.00 MB";
    QTest::newRow("below GB") << qint64(1024LL * 1024 * 1024 - 1) << "1024.00 MB";
    QTest::newRow("1 GB") << qint64(1024LL * 1024 * 1024) << "1.00 GB";
    // GB is the largest unit: 5 * 1024^4 bytes / 1024^3 = 5120.00 GB.
    QTest::newRow("5 TB in GB") << qint64(5LL * 1024 * 1024 * 1024 * 1024) << "5120.00 GB";
    QTest::newRow("-1536") << qint64(-1536) << "-1.50 KB";
    // The sign goes before the padding of a one-digit count, giving "- 5".
    QTest::newRow("-5") << qint64(-5) << "- 5 bytes";
}

void TestCore::fileSizeStr()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(GetFileSizeStr(bytes), text);
}

// Groups of three digits separated by a blank, with the sign kept in front.
void TestCore::intToStrSep_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0";
    QTest::newRow("999") << qint64(999) << "999";
    QTest::newRow("1500") << qint64(1500) << "1 500";
    QTest::newRow("123456") << qint64(123456) << "123 456";
    QTest::newRow("1234567") << qint64(1234567) << "1 234 567";
    QTest::newRow("-1500") << qint64(-1500) << "-1 500";
}

void TestCore::intToStrSep()
{
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(IntToStrSep(value), text);
}

// Hours do not wrap at 24, and negative durations show as zero. The second form rounds the
// milliseconds half up.
void TestCore::msToTimeStr_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("longForm");
    QTest::addColumn<QString>("secForm");
    QTest::newRow("zero") << qint64(0) << "00:00:00.000" << "00:00:00";
    QTest::newRow("negative") << qint64(-5) << "00:00:00.000" << "00:00:00";
    QTest::newRow("499") << qint64(499) << "00:00:00.499" << "00:00:00";
    // Unlike Round, half a second rounds up here: 500 ms gives 00:00:01 while Round(0.5) gives 0.
    QTest::newRow("500 rounds up") << qint64(500) << "00:00:00.500" << "00:00:01";
    QTest::newRow("minute") << qint64(61001) << "00:01:01.001" << "00:01:01";
    // Rounding carries into the minutes: 59.5 s becomes 00:01:00.
    QTest::newRow("59.5 s") << qint64(59500) << "00:00:59.500" << "00:01:00";
    QTest::newRow("100 hours") << qint64(100LL * 3600 * 1000 + 1) << "100:00:00.001" << "100:00:00";
    // A list footer's sum of absurd durations: rounding must not overflow.
    QTest::newRow("64-bit maximum") << std::numeric_limits<qint64>::max() << "2562047788015:12:55.807"
                                    << "2562047788015:12:56";
}

// For the maximum, 9223372036854775807 ms is 9223372036854775 s and 807 ms. That is 2562047788015
// h, 12 min and 55 s, and the .807 rounds the seconds to 56.
void TestCore::msToTimeStr()
{
    QFETCH(qint64, ms);
    QFETCH(QString, longForm);
    QFETCH(QString, secForm);
    QCOMPARE(MsToTimeStr(ms), longForm);
    QCOMPARE(MsToTimeStrSec(ms), secForm);
}

// Exact halves go to the even neighbour: 0.5 to 0, 1.5 and 2.5 to 2, and -2.5 to -2. 2.51 is not a
// half and goes to 3.
void TestCore::roundHalfEven()
{
    QCOMPARE(Round(0.5), 0);
    QCOMPARE(Round(1.5), 2);
    QCOMPARE(Round(2.5), 2);
    QCOMPARE(Round(-2.5), -2);
    QCOMPARE(Round(2.51), 3);
    // Values beyond the 64-bit range (absurd numbers in a hostile media report) are limited, never undefined.
    QCOMPARE(Round(1e300), std::numeric_limits<std::int64_t>::max());
    // Overflow clamps at both ends: -1e300 gives the lowest 64-bit value.
    QCOMPARE(Round(-1e300), std::numeric_limits<std::int64_t>::min());
    // Infinity saturates like a finite overflow.
    QCOMPARE(Round(std::numeric_limits<double>::infinity()), std::numeric_limits<std::int64_t>::max());
    // NaN has no nearest integer and maps to 0.
    QCOMPARE(Round(std::numeric_limits<double>::quiet_NaN()), 0);
}

// Words split on blanks. Double quotes group text and are removed, and nothing is interpreted as a
// shell would.
void TestCore::splitCommandLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("blanks") << "  -c:v  libx264 " << QStringList{"-c:v", "libx264"};
    QTest::newRow("quotes group") << "-metadata \"title=a b\"" << QStringList{"-metadata", "title=a b"};
    // A quoted part inside a word joins its neighbours: scale="1:2"x becomes scale=1:2x.
    QTest::newRow("quote inside word") << "-vf scale=\"1:2\"x" << QStringList{"-vf", "scale=1:2x"};
    // A quoted empty string is kept as an empty word, unlike runs of blanks, which produce
    // nothing.
    QTest::newRow("empty quoted") << "a \"\" b" << QStringList{"a", "", "b"};
    // Shell characters are ordinary text; the split only cuts at blanks.
    QTest::newRow("no expansion") << "$(rm -rf x) ;|&" << QStringList{"$(rm", "-rf", "x)", ";|&"};
}

void TestCore::splitCommandLine()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(SplitCommandLine(text), words);
}

// A trailing "/" or "/." is removed, while ".." and a dot belonging to a name are kept.
void TestCore::normalizeDir_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("plain") << "/opt/corvana" << "/opt/corvana";
    QTest::newRow("slash") << "/opt/corvana/" << "/opt/corvana";
    QTest::newRow("slash dot") << "/opt/corvana/." << "/opt/corvana";
    QTest::newRow("parent kept") << "/opt/corvana/.."
                                 << "/opt/corvana/..";
    QTest::newRow("name ending in a dot") << "/opt/corvana-1.5."
                                          << "/opt/corvana-1.5.";
    QTest::newRow("name ending in a dot, slash") << "/opt/corvana-1.5./"
                                                 << "/opt/corvana-1.5.";
    // The root folder normalises to an empty string, with or without "/.".
    QTest::newRow("root dot") << "/."
                              << "";
    QTest::newRow("root") << "/" << "";
}

void TestCore::normalizeDir()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(NormalizeDir(in), out);
}

void TestCore::initAppParams()
{
    // The override replaces the program's folder; its trailing "/." must be normalised away in
    // every derived path.
    SetAppDirOverride(QStringLiteral("/opt/corvana/."));
    TAppParams ap;
    ap.KeepFileDates = true;
    ap.LogDir = QStringLiteral("stale");
    // InitAppParams resets fields rather than merging into them: KeepFileDates and LogDir set
    // above come back at their defaults.
    InitAppParams(ap);
    // Cleared before the checks, because a failing QCOMPARE returns at once and would leave the
    // override set for later tests.
    SetAppDirOverride({});
    QCOMPARE(ap.ToolsDir, QStringLiteral("/opt/corvana/tools"));
    QCOMPARE(ap.ffmpeg, QStringLiteral("/opt/corvana/tools/FFmpeg64/ffmpeg"));
    QCOMPARE(ap.MediaInfoDll, QStringLiteral("/opt/corvana/tools/MediaInfo64/libmediainfo.so.0"));
    QCOMPARE(ap.IniName, QStringLiteral("/opt/corvana/corvana.ini"));
    QCOMPARE(ap.FourccTagsFile, QStringLiteral("/opt/corvana/data/fourcc_video_tags.txt"));
    QCOMPARE(ap.LastProfileFile, QStringLiteral("/opt/corvana/profiles/__Last.ini"));
    QCOMPARE(ap.LastDir, QStringLiteral("/opt/corvana"));
    QCOMPARE(ap.ColorOK, TColor(0xE06C1F));
    QCOMPARE(ap.ColorError, TColor(0x1D35E2));
    // 31 is the lowest byte, 0x1F, of 0xE06C1F, so ColorRed reads red from the low byte.
    QCOMPARE(ColorRed(ap.ColorOK), 31);
    QCOMPARE(ap.FileAnalysis, faFull);
    QVERIFY(ap.OverwritePrompt && ap.DragAcceptDirectories && ap.OpenFileAfterIconClick && ap.ScrollProgressToBottom);
    QVERIFY(!ap.KeepFileDates && ap.LogDir.isEmpty() && ap.LanguageIni.isEmpty());
    // With the override cleared, AppDir is normalised too and has no trailing slash.
    QVERIFY(!AppDir().endsWith(QLatin1Char('/')));
}

void TestCore::appFolders_data()
{
    // Paths relative to a temporary folder; "xdg" stands for $XDG_CONFIG_HOME/corvana.
    QTest::addColumn<QString>("appDir");
    QTest::addColumn<QStringList>("folders"); // made before the call
    QTest::addColumn<bool>("readOnly");       // appDir loses its write bits
    // Expected folders in the same relative notation, for shipped data and for user settings.
    QTest::addColumn<QString>("shipped");
    QTest::addColumn<QString>("config");
    // app/lang marks a portable layout even though app/../share/corvana exists here too.
    QTest::newRow("portable") << "app" << QStringList{"app/lang", "share/corvana"} << false << "app" << "app";
    QTest::newRow("portable, first start") << "app" << QStringList{"app"} << false << "app" << "app";
    // A read-only program folder moves only the settings to the user's config folder; shipped data
    // is still read from it.
    QTest::newRow("portable, read-only") << "app" << QStringList{"app/profiles"} << true << "app" << "xdg";
    // bin/../share/corvana/lang marks an installed layout, whose settings always go to the user's
    // folder.
    QTest::newRow("installed") << "usr/bin" << QStringList{"usr/bin", "usr/share/corvana/lang"} << false
                               << "usr/share/corvana" << "xdg";
    // share/corvana counts even without its lang folder.
    QTest::newRow("installed, read-only") << "usr/bin" << QStringList{"usr/bin", "usr/share/corvana"} << true
                                          << "usr/share/corvana" << "xdg";
    // share alone, without corvana inside, leaves the program folder serving both roles.
    QTest::newRow("bin without share") << "usr/bin" << QStringList{"usr/bin", "usr/share"} << false << "usr/bin"
                                       << "usr/bin";
}

// Read-only is the owner write bit, so the answer is the same when the tests run as root.
void TestCore::appFolders()
{
    QFETCH(QString, appDir);
    QFETCH(QStringList, folders);
    QFETCH(bool, readOnly);
    QFETCH(QString, shipped);
    QFETCH(QString, config);
    QTemporaryDir dir;
    // XDG_CONFIG_HOME points into the temporary folder, so the user's real config folder is never
    // touched.
    const QString xdg = dir.filePath(QStringLiteral("config"));
    const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(xdg));
    for (const QString& f : folders)
        QVERIFY(QDir().mkpath(dir.filePath(f)));
    const QString app = dir.filePath(appDir);
    const auto rw = QFile::permissions(app);
    if (readOnly)
        QVERIFY(QFile::setPermissions(app, rw & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup |
                                                  QFile::WriteOther)));
    // "xdg" maps to the corvana folder under the redirected config home; every other value is
    // relative to the temporary folder.
    const auto where = [&](const QString& rel) { return rel == "xdg" ? xdg + "/corvana" : dir.filePath(rel); };

    QCOMPARE(IsReadOnlyFolder(app), readOnly);
    // TAppFolders lists the shipped folder first, then the settings folder.
    QCOMPARE(AppFoldersOf(app), (TAppFolders{where(shipped), where(config)}));

    SetAppDirOverride(app);
    TAppParams ap;
    // InitAppParams must reach the same decision as AppFoldersOf.
    InitAppParams(ap);
    SetAppDirOverride({});
    QFile::setPermissions(app, rw);
    qputenv("XDG_CONFIG_HOME", oldXdg);
    // Language, data, profile and tools paths come from the shipped folder; the ini and last
    // profile come from the settings folder.
    QCOMPARE(ap.LangDir, where(shipped) + "/lang");
    QCOMPARE(ap.FourccTagsFile, where(shipped) + "/data/fourcc_video_tags.txt");
    QCOMPARE(ap.ShippedProfilesDir, where(shipped) + "/profiles");
    QCOMPARE(ap.IniName, where(config) + "/corvana.ini");
    QCOMPARE(ap.LastProfileFile, where(config) + "/profiles/__Last.ini");
    QCOMPARE(ap.ToolsDir, where(shipped) + "/tools");
    // The one file the program writes into its data folder goes to the user's folder instead.
    QVERIFY2(ap.AudioBitratesTxt.startsWith(where(config) + "/"), qPrintable(ap.AudioBitratesTxt));
}

// FFmpeg is looked up in this order: an existing current value, a copy in the tools folder, a
// shared copy (portable layout only), then PATH.
void TestCore::locateTools()
{
    QTemporaryDir dir;
    // The program folder does not exist yet, so its tools folder holds nothing.
    SetAppDirOverride(dir.path() + QStringLiteral("/app"));
    TAppParams ap;
    InitAppParams(ap);

    // Nothing in the tools folder: FFmpeg comes from PATH, the library from the system.
    ap.ffmpeg = QStringLiteral("missing-ffmpeg");
    QCOMPARE(LocateFFmpeg(ap), FFmpegPath());
    // LocateFFmpeg also stores its answer in ap.ffmpeg, which is why each later step resets it
    // first.
    QCOMPARE(ap.ffmpeg, FFmpegPath());
    // Only the file name is checked, because the system folder holding the library differs between
    // machines.
    QVERIFY(LocateMediaInfoDll(ap).endsWith(QStringLiteral("/libmediainfo.so.0")));

    // A copy in the tools folder wins over PATH.
    const QString own = dir.path() + QStringLiteral("/app/tools/FFmpeg64/ffmpeg");
    WriteBytes(own, "x");
    ap.ffmpeg = QStringLiteral("missing-ffmpeg");
    // The one-byte file is only required to exist; nothing here runs it.
    QCOMPARE(LocateFFmpeg(ap), own);
    // An existing current value wins over everything.
    const QString custom = dir.path() + QStringLiteral("/custom/ff");
    WriteBytes(custom, "x");
    ap.ffmpeg = custom;
    QCOMPARE(LocateFFmpeg(ap), custom);

    // A shared copy beside the program folder is found for a portable program; an installed one (its files
    // in ../share/corvana) does not search the system's prefix.
    QFile::remove(own);
    // A description beside the program folder, matching tool name, 64 bits and the version the
    // search wants.
    WriteBytes(dir.filePath(QStringLiteral("_common/ff/ffmpeg.ver")),
               QByteArray("[MAIN]\ntool=ffmpeg\nbits=64\nver=") + FFmpegSharedVersion + "\n");
    const QString shared = dir.filePath(QStringLiteral("_common/ff/ffmpeg"));
    WriteBytes(shared, "x");
    // A lang folder makes the program folder portable, which allows the shared search.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("app/lang"))));
    ap.ffmpeg = QStringLiteral("missing-ffmpeg");
    QCOMPARE(LocateFFmpeg(ap), shared);
    QVERIFY(QDir(dir.filePath(QStringLiteral("app/lang"))).removeRecursively());
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("share/corvana/lang"))));
    // Now the program sits in bin with ../share/corvana beside it: an installed layout, so the
    // shared copy is not searched and PATH wins.
    SetAppDirOverride(dir.path() + QStringLiteral("/bin"));
    ap.ffmpeg = QStringLiteral("missing-ffmpeg");
    QCOMPARE(LocateFFmpeg(ap), FFmpegPath());
    SetAppDirOverride({});
}

void TestCore::systemLibraryFromLoader()
{
    // The loader's own cache (what `ldconfig -p` lists) names the library, whatever folder it is in.
    QString listed;
    QString out;
    // ldconfig's list is used only when it runs and exits with 0; otherwise only the weaker checks
    // below apply.
    if (RunProgram(QStringLiteral("/sbin/ldconfig"), {QStringLiteral("-p")}, &out) == 0) {
        for (const QString& line : out.split(QLatin1Char('\n'))) {
            // Lines look like "name (flags) => path"; the 64-bit entry is taken, and the last
            // matching line wins.
            if (line.trimmed().startsWith(QLatin1String("libmediainfo.so.0 ")) &&
                line.contains(QLatin1String("x86-64")))
                listed = line.section(QStringLiteral("=> "), 1).trimmed();
        }
    }
    const QString found = FindSystemLibrary(QStringLiteral("libmediainfo.so.0"));
    // Compared only when ldconfig listed the library and LD_LIBRARY_PATH is unset, since that
    // variable can make the loader pick another copy. Canonical paths make symlinks compare equal.
    if (!listed.isEmpty() && qEnvironmentVariableIsEmpty("LD_LIBRARY_PATH"))
        QCOMPARE(QFileInfo(found).canonicalFilePath(), QFileInfo(listed).canonicalFilePath());
    QVERIFY(found.startsWith(QLatin1Char('/')));
    QVERIFY(QFileInfo(found).isFile());

    // zlib is linked in: the path is the very file mapped into this process.
    const QString zlib = QFileInfo(FindSystemLibrary(QStringLiteral("libz.so.1"))).canonicalFilePath();
    QVERIFY(!zlib.isEmpty());
    // /proc/self/maps lists every file mapped into this process, so the path found must be the
    // loaded zlib.
    QVERIFY(ReadBytes(QStringLiteral("/proc/self/maps")).contains(QFile::encodeName(zlib)));

    // An unknown library gives an empty string rather than an error.
    QVERIFY(FindSystemLibrary(QStringLiteral("libno-such-corvana.so.7")).isEmpty());
}

// Valid UTF-8 decodes normally; each byte of an invalid sequence is written as \x with two
// uppercase hex digits.
void TestCore::escapeInvalidUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << QByteArray("clip.mp4") << "clip.mp4";
    QTest::newRow("valid UTF-8") << QByteArray("caf\xc3\xa9.mp4") << QStringLiteral("caf\u00e9.mp4");
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9.mp4") << "caf\\xE9.mp4";
    // A sequence cut off by the end of the data has each of its bytes escaped.
    QTest::newRow("cut sequence") << QByteArray("a\xe2\x82") << "a\\xE2\\x82";
    // An overlong encoding is rejected, not decoded to '/', so both of its bytes are escaped.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xafx") << "\\xC0\\xAFx";
    // A valid four-byte sequence yields one character outside the 16-bit range, and the stray 0xFF
    // after it is escaped.
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x8e\xac\xff") << QStringLiteral("\U0001F3AC\\xFF");
}

void TestCore::escapeInvalidUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(EscapeInvalidUtf8(bytes), text);
}

// Section and key lookup ignores case. Keys and values are trimmed, and a value may hold '='. A
// key before the first section belongs to none, ';' starts a comment, and the first of two equal
// keys wins.
void TestCore::iniRead()
{
    const IniFile ini = IniFile::FromText(QStringLiteral(
        "orphan=1\n[Main]\n  Key = value with = sign  \n;Commented=1\nNum=42\nBad=4x\nHex=$1F\nflag=7\n"
        "dup=first\ndup=second\n[ other ]\nkey=other\n"));
    QCOMPARE(ini.ReadString("MAIN", "key"), QStringLiteral("value with = sign"));
    QCOMPARE(ini.ReadString("main", "KEY"), QStringLiteral("value with = sign"));
    QCOMPARE(ini.ReadString("Other", "key"), QStringLiteral("other"));
    // "orphan" precedes any section header, so Main does not have it and the default comes back.
    QCOMPARE(ini.ReadString("Main", "orphan", "def"), QStringLiteral("def"));
    QVERIFY(!ini.ValueExists("Main", "Commented"));
    QCOMPARE(ini.ReadInteger("Main", "Num", 0), 42);
    // "4x" is not a whole number, so the default is returned instead of a partial 4.
    QCOMPARE(ini.ReadInteger("Main", "Bad", 5), 5);
    QCOMPARE(ini.ReadInteger("Main", "Missing", 5), 5);
    // A "$" prefix reads hex: $1F is 31.
    QCOMPARE(ini.ReadInteger("Main", "Hex", 0), 31);
    // A nonzero number such as 7 reads as true.
    QCOMPARE(ini.ReadBool("Main", "flag", false), true);
    QCOMPARE(ini.ReadBool("Main", "Bad", true), true);
    QCOMPARE(ini.ReadString("Main", "dup"), QStringLiteral("first"));
    // Blanks inside the brackets are trimmed, and each name keeps its spelling from the file.
    QCOMPARE(ini.Sections(), (QStringList{"Main", "other"}));
    // Keys come in file order with their own spelling; the comment line is absent and "dup"
    // appears once.
    QCOMPARE(ini.Keys("main"), (QStringList{"Key", "Num", "Bad", "Hex", "flag", "dup"}));
}

// ParseInt accepts surrounding blanks, a sign, and "$" or "0x" hex, and fails for values outside
// int.
void TestCore::parseInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("decimal") << " -42 " << true << -42;
    QTest::newRow("lowest") << "-2147483648" << true << INT_MIN;
    // 2147483648 is INT_MAX + 1 and fails.
    QTest::newRow("too big") << "2147483648" << false << 0;
    // 0x80000000 is 2147483648, and negating it gives INT_MIN, so the range is checked after the
    // sign is applied.
    QTest::newRow("negated hex") << "-$80000000" << true << INT_MIN;
    QTest::newRow("0x") << "0x7fffffff" << true << INT_MAX;
    // The lowest 64-bit value after the prefix, negated again.
    QTest::newRow("-$-8000000000000000") << "-$-8000000000000000" << false << 0;
    // The same value written with "0x" fails like the "$" form.
    QTest::newRow("-0x-8000000000000000") << "-0x-8000000000000000" << false << 0;
    // A sign without digits is not a number.
    QTest::newRow("sign only") << "-" << false << 0;
}

// The value is compared only for rows that parse; a failing row makes no claim about v.
void TestCore::parseInt()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    int v = 0;
    QCOMPARE(IniFile::ParseInt(text, v), ok);
    if (ok)
        QCOMPARE(v, value);
}

// Saving rewrites only the changed line, using the key's spelling from the write call ("left").
// Comments, blank lines, the spacing around "UserKey" and CRLF line ends are kept.
void TestCore::iniRoundTripKeepsEverythingElse()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("s.ini");
    const QByteArray original = "; my comment\r\n[MAIN]\r\nLeft=10\r\nUserKey = kept  \r\n\r\n[Other]\r\nx=1\r\n";
    WriteBytes(path, original);
    IniFile ini(path);
    QVERIFY(ini.loaded());
    // "main" finds the existing [MAIN], and that header keeps its own spelling.
    ini.WriteInteger("main", "left", 20);
    ini.Save();
    QCOMPARE(ReadBytes(path),
             QByteArray("; my comment\r\n[MAIN]\r\nleft=20\r\nUserKey = kept  \r\n\r\n[Other]\r\nx=1\r\n"));

    // Unchanged save keeps the bytes, LF files stay LF.
    const QByteArray lf = "[A]\nk=v\n; note\n";
    WriteBytes(path, lf);
    // Saving a file that was only read must reproduce its bytes, including LF line ends.
    IniFile(path).Save();
    QCOMPARE(ReadBytes(path), lf);
}

void TestCore::iniAddsKeysAndSections()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new/../s.ini");
    // A missing file leaves loaded() false, yet writes and Save still work and create it.
    IniFile ini(dir.filePath("s.ini"));
    QVERIFY(!ini.loaded());
    ini.WriteString("MAIN", "a", "1");
    ini.WriteBool("MAIN", "b", true);
    ini.WriteString("PROGRESS", "w", "x=y");
    // A key added later to an existing section is placed in that section after b, not after
    // PROGRESS.
    ini.WriteString("MAIN", "c", "3");
    ini.Save();
    // A new file uses CRLF and one blank line between sections, and WriteBool writes 1.
    QCOMPARE(ReadBytes(dir.filePath("s.ini")), QByteArray("[MAIN]\r\na=1\r\nb=1\r\nc=3\r\n\r\n[PROGRESS]\r\nw=x=y\r\n"));
    const IniFile back(dir.filePath("s.ini"));
    // The value is split at the first '=' only, so "x=y" comes back whole.
    QCOMPARE(back.ReadString("progress", "W"), QStringLiteral("x=y"));
    Q_UNUSED(path);
}

void TestCore::iniBom_data()
{
    QTest::addColumn<int>("encoding");
    QTest::newRow("utf8 bom") << int(TextEncoding::Utf8Bom);
    QTest::newRow("utf16 le") << int(TextEncoding::Utf16LE);
    QTest::newRow("utf16 be") << int(TextEncoding::Utf16BE);
    QTest::newRow("utf8 plain") << int(TextEncoding::Utf8);
}

// The same non-ASCII text is written in each encoding; the encoding is detected on read and kept
// for the save.
void TestCore::iniBom()
{
    QFETCH(int, encoding);
    QTemporaryDir dir;
    const QString path = dir.filePath("l.ini");
    const QString text = QStringLiteral("[INFO]\r\nLangName_Native=Español – Ελληνικά\r\n");
    const QByteArray bytes = EncodeText(text, TextEncoding(encoding));
    WriteBytes(path, bytes);
    IniFile ini(path);
    // Lookup ignores case even when the file is UTF-16.
    QCOMPARE(ini.ReadString("info", "langname_native"), QStringLiteral("Español – Ελληνικά"));
    // Saved back in the same encoding, byte for byte.
    ini.Save();
    // Byte-for-byte equality also keeps any byte-order mark and the byte order itself.
    QCOMPARE(ReadBytes(path), bytes);
}

void TestCore::iniSaveIsAtomicAndRespectsReadOnly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ro.ini");
    WriteBytes(path, "[MAIN]\r\nLeft=1\r\n");
    // Only the file loses its write bits; the folder stays writable.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    IniFile ini(path);
    ini.WriteInteger("MAIN", "Left", 2);
    // Save reports failure with std::system_error instead of returning quietly.
    QVERIFY_THROWS_EXCEPTION(std::system_error, ini.Save());
    // The failed save leaves the old contents on disk.
    QCOMPARE(ReadBytes(path), QByteArray("[MAIN]\r\nLeft=1\r\n"));

    // A folder that does not exist cannot take the file; nothing is left behind.
    IniFile lost(dir.filePath("no/such/dir/x.ini"));
    lost.WriteString("A", "b", "c");
    // Save does not create missing folders.
    QVERIFY_THROWS_EXCEPTION(std::system_error, lost.Save());
    // Only ro.ini remains, so neither failed save left a temporary file in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"ro.ini"});
}

void TestCore::ansiFallback()
{
    // Invalid UTF-8 falls back to Windows-1252.
    const DecodedText d = DecodeText(QByteArray("caf\xE9 \x80"));
    // Windows-1252 maps 0xE9 to é and 0x80 to €.
    QCOMPARE(d.encoding, TextEncoding::Windows1252);
    QCOMPARE(d.text, QString::fromUtf8("café €"));
    // Valid UTF-8 is read as UTF-8, not through the fallback.
    QCOMPARE(DecodeText(QByteArray("caf\xC3\xA9")).text, QString::fromUtf8("café"));
    // CRLF, CR and LF each count as one break, and a final break adds no empty line.
    QCOMPARE(SplitLines(QStringLiteral("a\r\nb\rc\nd\r\n")), (QStringList{"a", "b", "c", "d"}));
}

// A match needs a <tool>.ver file with a MAIN section whose tool (case-insensitive), bits and ver
// all agree, plus the tool file beside it. The search covers _common and up to three levels below
// the program folder's parent.
void TestCore::findSharedTool()
{
    QTemporaryDir root;
    const QString app = root.filePath("prog");
    QDir().mkpath(app);
    // Writes a description and, if asked, the tool file beside it.
    const auto desc = [&](const QString& folder, const QByteArray& tool, const QByteArray& ver, bool withTool) {
        WriteBytes(root.filePath(folder + "/ffmpeg.ver"), "[MAIN]\ntool=" + tool + "\nbits=64\nver=" + ver + "\n");
        if (withTool)
            WriteBytes(root.filePath(folder + "/ffmpeg"), "bin");
    };
    const QString want = QStringLiteral("N-90708-g8daca7697b");

    // Nothing has been written yet, so both searches find nothing.
    QCOMPARE(FindSharedTool(app, "ffmpeg", "64", want), QString());
    QCOMPARE(FindSharedTool(app, "other", "64", want), QString());

    // Only the version differs: ignored.
    desc("x/old", "ffmpeg", "N-1", true);
    // Tool and bits match but the version differs.
    QCOMPARE(FindSharedTool(app, "ffmpeg", "64", want), QString());

    // Found below the parent, three levels deep; "tool" in capitals still matches.
    desc("a/b/c", "FFMPEG", want.toLatin1(), true);
    // a/b/c is three levels below the parent, and "FFMPEG" in the description still matches.
    QCOMPARE(FindSharedTool(app, "ffmpeg", "64", want), root.filePath("a/b/c/ffmpeg"));
    // Four levels deep is out of reach.
    desc("d/e/f/g", "ffmpeg", want.toLatin1(), true);

    // Two matches under _common: the alphabetically first folder wins, case-insensitively.
    desc("_common/B", "ffmpeg", want.toLatin1(), true);
    // Compared without case, "a" sorts before "B", although in plain byte order "B" comes first.
    desc("_common/a", "ffmpeg", want.toLatin1(), true);
    // _common/a wins over a/b/c, found earlier, so _common is searched first. The tool name in the
    // call also ignores case.
    QCOMPARE(FindSharedTool(app, "FFmpeg", "64", want), root.filePath("_common/a/ffmpeg"));

    // The first match lacks its tool file: _common gives nothing, the parent's search decides.
    QFile::remove(root.filePath("_common/a/ffmpeg"));
    // The parent's search also meets "_common/a" first (it sorts before "a" and "_common/B"), so nothing.
    QCOMPARE(FindSharedTool(app, "ffmpeg", "64", want), QString());

    // A description file without section MAIN is skipped.
    QDir(root.filePath("_common")).removeRecursively();
    // Folder "0" sorts before every other candidate, so it would win if a description without MAIN
    // were accepted.
    WriteBytes(root.filePath("0/ffmpeg.ver"), "tool=ffmpeg\nbits=64\nver=" + want.toLatin1() + "\n");
    WriteBytes(root.filePath("0/ffmpeg"), "bin");
    QCOMPARE(FindSharedTool(app, "ffmpeg", "64", want), root.filePath("a/b/c/ffmpeg"));

    // A named pipe with a description file's name is passed over: opening it would wait for a writer forever.
    QVERIFY(QDir().mkpath(root.filePath("_common")));
    // A FIFO named like a description file; mkfifo returns 0 on success.
    QCOMPARE(::mkfifo(QFile::encodeName(root.filePath("_common/ffmpeg.ver")).constData(), 0600), 0);
    // The FIFO is skipped without blocking, and the search goes on to a/b/c.
    QCOMPARE(FindSharedTool(app, "ffmpeg", "64", want), root.filePath("a/b/c/ffmpeg"));
    QVERIFY(!IniFile(root.filePath("_common/ffmpeg.ver")).loaded());
    // Reading a FIFO as text throws rather than waiting for data.
    QVERIFY_THROWS_EXCEPTION(std::system_error, ReadTextFile(root.filePath("_common/ffmpeg.ver")));
}

void TestCore::crc32()
{
    QTemporaryDir dir;
    WriteBytes(dir.filePath("empty"), {});
    WriteBytes(dir.filePath("digits"), "123456789");
    QCOMPARE(GetFileCrc32(dir.filePath("empty")), 0u);
    // 0xCBF43926 is the standard CRC-32 check value for "123456789", and an empty file gives 0.
    QCOMPARE(GetFileCrc32(dir.filePath("digits")), 0xCBF43926u);
    // Larger than one block.
    QByteArray big(250000, 'a');
    WriteBytes(dir.filePath("big"), big);
    QCOMPARE(GetFileCrc32(dir.filePath("big")), 0x14A80868u);
    // A missing file throws instead of returning 0, which would be confused with the empty file's
    // checksum.
    QVERIFY_THROWS_EXCEPTION(std::system_error, GetFileCrc32(dir.filePath("missing")));
}

// Waiting on the application's thread sleeps until something happens, and ends as soon as it does. Run on
// both of Qt's event dispatchers (CTest runs it once more with QT_NO_GLIB).
void TestCore::eventWait()
{
    // Reused by wakesIn100Ms and by every case below.
    QElapsedTimer clock;
    // Not installed: the caller polls itself.
    QVERIFY(!WaitForEvents(10));
    // TOff uninstalls the wait on any exit, including an early return from a failed QVERIFY.
    SetEventWait(true);
    struct TOff
    {
        ~TOff() { SetEventWait(false); }
    } off;
    // Nowhere but on the application's thread.
    bool onWorker = true;
    // join() finishes before onWorker is read, so there is no race on it.
    std::thread([&] { onWorker = WaitForEvents(10); }).join();
    QVERIFY(!onWorker);

    // With nothing to do it sleeps: a few wakes in 100 ms, not one per loop.
    const auto wakesIn100Ms = [&] {
        // Each call waits for the rest of the 100 ms. A busy wait would return thousands of times,
        // a sleeping one only a few.
        int wakes = 0;
        for (clock.start(); clock.elapsed() < 100; ++wakes)
            WaitForEvents(static_cast<int>(100 - clock.elapsed()));
        return wakes;
    };
    QVERIFY2(wakesIn100Ms() < 10, "busy");

    // The pipe feeds the Readable case; TClose closes both ends on every exit.
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    struct TClose
    {
        int* Fds;
        ~TClose()
        {
            ::close(Fds[0]);
            ::close(Fds[1]);
        }
    } closePipe{fds};
    // Whatever ends a wait of 20 s ends it at once: a timer, a wake from another thread, a descriptor becoming
    // readable; also when a handler that runs meanwhile has an event loop of its own that sees it first (a
    // dialog's), and that loop neither spins on it nor keeps the wait from ending after it.
    int awakes = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++awakes; });
    // A zero timer starts a nested QEventLoop for ms milliseconds, so the 20 ms event arrives
    // while that loop runs and may be seen by it first.
    const auto innerLoop = [&](int ms) {
        QTimer::singleShot(0, [ms] {
            QEventLoop inner;
            QTimer::singleShot(ms, &inner, &QEventLoop::quit);
            inner.exec();
        });
    };
    const auto later = [](std::function<void()> f) {
        return std::thread([f = std::move(f)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            f();
        });
    };
    char byte = 0;
    enum TEnd { Timer, Wake, Readable };
    // Six cases: each way of ending the wait, with and without the inner loop.
    for (const bool nested : {false, true}) {
        for (const TEnd what : {Timer, Wake, Readable}) {
            // Indexed by the TEnd value, 0 to 2.
            static const char* const names[] = {"timer", "wake", "readable"};
            const QString name = QLatin1String(names[what]) + QLatin1String(nested ? ", inner loop" : "");
            // Stays unjoinable in the Timer case, which needs no thread.
            std::thread worker;
            // Set before the signal is given: once the wait ends, the loop below stops.
            std::atomic<bool> fired = false;
            // Stays true unless the pipe write fails.
            bool written = true;
            if (what == Timer)
                QTimer::singleShot(20, [&] { fired = true; });
            else if (what == Wake)
                worker = later([&] {
                    fired = true;
                    WakeEventWait();
                });
            else
                worker = later([&] {
                    fired = true;
                    written = ::write(fds[1], "x", 1) == 1;
                });
            if (nested)
                innerLoop(200);
            // Reset so that only this case's wake-ups count.
            awakes = 0;
            clock.start();
            // Repeats until the event has fired or 20 s pass. Every wait must report true, and
            // only the Readable case watches a descriptor (-1 means none).
            while (!fired && clock.elapsed() < 20000)
                QVERIFY(WaitForEvents(20000, what == Readable ? fds[0] : -1));
            if (worker.joinable())
                worker.join();
            QVERIFY2(fired && written, qPrintable(name));
            // Under 10 s means the event ended the wait, not the 20 s limit.
            QVERIFY2(clock.elapsed() < 10000, qPrintable(name + QLatin1Char(' ') + QString::number(clock.elapsed())));
            // Left unread, the descriptor ends every wait that watches it at once (the first also inside the
            // inner loop) and then wakes nothing more.
            if (what == Readable) {
                if (nested)
                    innerLoop(200);
                clock.start();
                // The unread byte must end the next wait at once.
                QVERIFY(WaitForEvents(20000, fds[0]));
                QVERIFY2(clock.elapsed() < 10000, qPrintable(name));
                // Drained so that later waits are not ended by this byte.
                QVERIFY(::read(fds[0], &byte, 1) == 1);
            }
            QVERIFY2(awakes < 100, qPrintable(name + QStringLiteral(": busy, ") + QString::number(awakes)));
            // Once the case is done, idle waits must sleep again with no leftover wakes.
            QVERIFY2(wakesIn100Ms() < 10, qPrintable(name + QStringLiteral(": busy after")));
        }
    }

    // A wake that an event loop run meanwhile takes first still ends the wait.
    bool done = false;
    // The handler wakes the wait and then runs processEvents, which may consume the wake first;
    // the outer wait must still end.
    QTimer::singleShot(0, [&] {
        done = true;
        WakeEventWait();
        QCoreApplication::processEvents();
    });
    clock.start();
    while (!done && clock.elapsed() < 20000)
        QVERIFY(WaitForEvents(20000));
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
}

// The event-wait tests need the QCoreApplication this macro creates, whose thread is the
// application's thread.
QTEST_GUILESS_MAIN(TestCore)
#include "test_core.moc"
