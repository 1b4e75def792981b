// The file list: accepted names, rows, display texts, footer totals, check marks, folder scans and .lst files.

#include "core/appparams.h"
#include "core/textcodec.h"
#include "encoder/encodersettings.h"
#include "filelist/filelist.h"
#include "filelist/filelistfile.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

using namespace crvn;
using namespace crvn::test;

namespace {

// Returns the path it wrote so a call can sit inside AddToList or a list literal; the default
// content is one byte, which is enough for files that are only listed and never analysed.
QString Touch(const QString& path, const QByteArray& bytes = QByteArray("x"))
{
    WriteBytes(path, bytes);
    return path;
}

// Short names in row order, for checking the order after sorting, removing or dropping.
QStringList Names(const TFileList& fl)
{
    QStringList n;
    for (int r = 0; r < fl.rowCount(); ++r)
        n << fl.GetNgShortFileName(r);
    return n;
}

// The colNo values in row order; they show whether a step renumbered rows or let the numbers
// travel with them.
QList<int> Numbers(const TFileList& fl)
{
    QList<int> n;
    for (int r = 0; r < fl.rowCount(); ++r)
        n << fl.Cell(r, colNo).toInt();
    return n;
}

} // namespace

// Each slot ending in _data fills the table that QtTest runs its partner slot with, once per row.
class TestFileList : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before every test function, so each one starts from fresh settings.
    void init();

    void isSupportedFile_data();
    void isSupportedFile();
    void addToListRow();
    void addToListRefuses_data();
    void addToListRefuses();
    void caseDiffersTwoFiles();
    void analysedRowsAndTrackList();

    void drawText_data();
    void drawText();
    void headerCaptions();
    void analysisCells();
    void audioTrackItems_data();
    void audioTrackItems();

    void footer_data();
    void footer();
    void checkMarksAndGridInfo();
    void removeCheckedRenumbers();
    void removeAllAndClear();
    void sortKeepsNumbers();

    void scanFolderOrderAndDepth();
    void compareFileNames_data();
    void compareFileNames();
    void scanSortsEachFolderByName();
    void scanReportsNamesNotUtf8();
    void droppedUnreadableLst();
    void addFolderStepsEveryTenFiles();
    void droppedItems();
    void lstRoundTrip();
    void lstReading();

private:
    // One folder for the whole run, so tests use their own sub-folders or name prefixes to keep
    // their files apart.
    QTemporaryDir m_tmp;
};

void TestFileList::init()
{
    InitAppParams(AppParams);
    // With no analysis AddToList only records names, sizes and status; the tests that need
    // analysis cells set the depth themselves.
    AppParams.FileAnalysis = faNone;
    QVERIFY(m_tmp.isValid());
}

void TestFileList::isSupportedFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ok");
    QTest::newRow("webm") << "clip.webm" << true;
    // Extensions match regardless of case.
    QTest::newRow("upper") << "CLIP.WEBM" << true;
    // Only the last suffix counts, so a partly downloaded file is refused.
    QTest::newRow("part") << "movie.mkv.part" << false;
    QTest::newRow("dvr-ms") << "record.dvr-ms" << true;
    QTest::newRow("true-hd") << "/a/b/x.True-HD" << true;
    QTest::newRow("last of table") << "x.tta" << true;
    QTest::newRow("no extension") << "/a/README" << false;
    // The extension is taken from the file name alone, not from a dotted folder above it.
    QTest::newRow("dot in folder only") << "/a/dir.avi/file" << false;
    QTest::newRow("txt") << "notes.txt" << false;
    // A trailing dot leaves an empty extension, which matches nothing.
    QTest::newRow("trailing dot") << "clip.avi." << false;
    // The whole extension must match an entry; "mp" being the start of "mp4" is not enough.
    QTest::newRow("prefix of entry") << "x.mp" << false;
}

void TestFileList::isSupportedFile()
{
    QFETCH(QString, name);
    QFETCH(bool, ok);
    QCOMPARE(IsSupportedFile(name), ok);
}

void TestFileList::addToListRow()
{
    const QString dir = m_tmp.filePath(QStringLiteral("row"));
    // 1536 bytes is 1.5 × 1024, which the size column shows as "1.50 KB".
    Touch(dir + QStringLiteral("/clip one.mp4"), QByteArray(1536, 'a'));
    TFileList fl;
    QSignalSpy folders(&fl, &TFileList::InitialFolderChanged);
    QSignalSpy refresh(&fl, &TFileList::ControlsChanged);
    // A relative, unclean spelling resolves against the current folder.
    const QString old = QDir::currentPath();
    // The current folder is restored before any check runs, so a failing check cannot leave it
    // changed for later tests.
    QDir::setCurrent(dir);
    // "sub" does not exist, so the path can only resolve if "./" and "sub/.." are cleaned out
    // lexically rather than looked up on disk.
    const bool added = fl.AddToList(QStringLiteral("./sub/../clip one.mp4"));
    QDir::setCurrent(old);
    QVERIFY(added);
    QCOMPARE(fl.rowCount(), 1);
    QCOMPARE(fl.Cell(0, colNo).toInt(), 1);
    QVERIFY(fl.IsChecked(0));
    QCOMPARE(fl.GetNgShortFileName(0), QStringLiteral("clip one.mp4"));
    // The directory comes back without a trailing slash, and the full name is directory plus "/"
    // plus short name.
    QCOMPARE(fl.GetNgDirectory(0), dir);
    QCOMPARE(fl.GetNgFullFileName(0), dir + QStringLiteral("/clip one.mp4"));
    QCOMPARE(fl.Cell(0, colSize).toDouble(), 1536.0);
    QCOMPARE(fl.Status(0), QStringLiteral("Ready"));
    QCOMPARE(fl.data(fl.index(0, colSize)).toString(), QStringLiteral("1.50 KB"));
    QCOMPARE(fl.data(fl.index(0, colActive), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Without analysis the analysis cells stay empty.
    QVERIFY(!fl.Cell(0, colDuration).isValid());
    // Adding a file reports its folder once through InitialFolderChanged.
    QCOMPARE(folders.size(), 1);
    QCOMPARE(folders.at(0).at(0).toString(), dir);
    // One ControlsChanged per successful add.
    QCOMPARE(refresh.size(), 1);
    // Rows outside the list, past the end or negative, give an empty name instead of failing.
    QVERIFY(fl.GetNgFullFileName(1).isEmpty());
    QVERIFY(fl.GetNgFullFileName(-1).isEmpty());
}

void TestFileList::addToListRefuses_data()
{
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("reason");
    // dir.filePath gives "<dir>/./a.avi" here, which must be recognised as the file already
    // listed.
    QTest::newRow("same path, cleaned") << "a.avi"
                                        << "./a.avi"
                                        << "duplicate";
    QTest::newRow("same path") << "a.avi"
                               << "a.avi"
                               << "duplicate";
    // Nothing is created for "missing", so the second path does not exist.
    QTest::newRow("missing") << "a.avi"
                             << "gone.avi"
                             << "missing";
    QTest::newRow("unsupported") << "a.avi"
                                 << "a.txt"
                                 << "unsupported";
    // A folder with a supported extension must still be refused.
    QTest::newRow("folder") << "a.avi"
                            << "folder.mkv"
                            << "folder";
    // Opening a named pipe for analysis would wait for a writer forever.
    QTest::newRow("named pipe") << "a.avi"
                                << "pipe.avi"
                                << "fifo";
}

void TestFileList::addToListRefuses()
{
    QFETCH(QString, listed);
    QFETCH(QString, second);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    Touch(dir.filePath(listed));
    // Only the second path differs between rows; which kind of object gets created there is picked
    // by the reason text.
    if (reason == QLatin1String("duplicate") || reason == QLatin1String("unsupported"))
        Touch(dir.filePath(second));
    else if (reason == QLatin1String("folder"))
        QDir().mkpath(dir.filePath(second));
    else if (reason == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(second)).constData(), 0600), 0);
    TFileList fl;
    QVERIFY(fl.AddToList(dir.filePath(listed)));
    // Each refusal leaves the list as it was: one row, the first file still on it.
    QVERIFY(!fl.AddToList(dir.filePath(second)));
    QCOMPARE(fl.rowCount(), 1);
    QVERIFY(fl.IsFileOnList(dir.filePath(listed)));
}

void TestFileList::caseDiffersTwoFiles()
{
    // Linux file names are case-sensitive: both files go into the batch.
    QTemporaryDir dir;
    Touch(dir.filePath(QStringLiteral("CLIP.mp4")));
    Touch(dir.filePath(QStringLiteral("clip.MP4")));
    TFileList fl;
    QVERIFY(fl.AddToList(dir.filePath(QStringLiteral("CLIP.mp4"))));
    QVERIFY(fl.AddToList(dir.filePath(QStringLiteral("clip.MP4"))));
    // The exact same spelling a second time is still a duplicate.
    QVERIFY(!fl.AddToList(dir.filePath(QStringLiteral("clip.MP4"))));
    QCOMPARE(fl.rowCount(), 2);
    QVERIFY(fl.IsFileOnList(dir.filePath(QStringLiteral("CLIP.mp4"))));
    // IsFileOnList compares case-sensitively too, so a third spelling that exists on no row is not
    // found.
    QVERIFY(!fl.IsFileOnList(dir.filePath(QStringLiteral("Clip.mp4"))));
}

void TestFileList::analysedRowsAndTrackList()
{
    // FFmpegPath is empty when no ffmpeg was found, and the clip cannot be made without it.
    if (FFmpegPath().isEmpty())
        QSKIP("ffmpeg is not installed");
    const QString clip = m_tmp.filePath(QStringLiteral("analysed.mkv"));
    QVERIFY(MakeClip(clip,
                     {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("mp2")},
                     2.0, 320, 240));
    // Quick and full analysis must fill the same cells with the same values for this clip.
    for (TFileAnalysis depth : {faQuick, faFull}) {
        AppParams.FileAnalysis = depth;
        TFileList fl;
        QVERIFY(fl.AddToList(clip));
        // The duration cell holds milliseconds; a 2.0 s clip must land within 100 ms of 2000, and
        // the message prints the cell on failure.
        QVERIFY2(qAbs(fl.Cell(0, colDuration).toDouble() - 2000) < 100, qPrintable(fl.Cell(0, colDuration).toString()));
        QCOMPARE(fl.Cell(0, colVideoWidth).toInt(), 320);
        QCOMPARE(fl.Cell(0, colVideoResolution).toString(), QStringLiteral("320 x 240"));
        // The fps cell is displayed with two decimals.
        QCOMPARE(fl.data(fl.index(0, colVideoFPS)).toString(), QStringLiteral("25.00"));
        QCOMPARE(fl.Cell(0, colAudioSampling).toInt(), 44100);
        QCOMPARE(fl.Cell(0, colAudioChannels).toInt(), 1);
        QCOMPARE(fl.Status(0), QStringLiteral("Ready"));
    }

    // A second audio stream gives a second track item; a chosen index beyond the list falls back to item 0.
    const QString two = m_tmp.filePath(QStringLiteral("two tracks.mkv"));
    QVERIFY(MakeClip(two, {QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("1:a"),
                           QStringLiteral("-map"), QStringLiteral("1:a"), QStringLiteral("-c:v"),
                           QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("mp2")}));
    // Analysis is off for this list, yet the track list below still names both streams, so
    // UpdateCbAudioTrackNo reads the streams on demand.
    AppParams.FileAnalysis = faNone;
    TFileList fl;
    QVERIFY(fl.AddToList(two));
    // Items are the automatic choice plus one per stream: 1 + 2 = 3, and index 2 is the second
    // stream.
    const TAudioTrackList tracks = fl.UpdateCbAudioTrackNo(0, 2);
    QCOMPARE(tracks.Items.size(), 3);
    QCOMPARE(tracks.Index, 2);
    QVERIFY2(tracks.Items[2].startsWith(QStringLiteral("2: ")), qPrintable(tracks.Items[2]));
    // Index 5 is past the three items, so the choice falls back to 0.
    QCOMPARE(fl.UpdateCbAudioTrackNo(0, 5).Index, 0);
    // Row 1 does not exist; the result has no items at all.
    QVERIFY(fl.UpdateCbAudioTrackNo(1, 0).Items.isEmpty());
}

void TestFileList::drawText_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    // Thousands are grouped with a space: 1234 becomes "1 234".
    QTest::newRow("no") << int(colNo) << QVariant(1234) << "1 234";
    // A zero size still shows as " 0 bytes" with a leading space, while zero in the other numeric
    // columns shows nothing.
    QTest::newRow("size 0") << int(colSize) << QVariant(0.0) << " 0 bytes";
    QTest::newRow("size") << int(colSize) << QVariant(1536.0) << "1.50 KB";
    // Durations of zero or less leave the cell blank.
    QTest::newRow("duration 0") << int(colDuration) << QVariant(0.0) << "";
    QTest::newRow("duration negative") << int(colDuration) << QVariant(-5.0) << "";
    // 59.8 s rounds to the nearest second, 60 s, so it shows one minute, not 00:00:59.
    QTest::newRow("duration 59.8 s") << int(colDuration) << QVariant(59800.0) << "00:01:00";
    // The milliseconds are rounded first: 3723499.6 becomes 3723500 ms, which is 3723.5 s and
    // rounds up to 3724 s = 1 h 2 min 4 s; rounding the seconds straight from 3723.4996 would give
    // 01:02:03.
    QTest::newRow("duration rounded ms") << int(colDuration) << QVariant(3723499.6) << "01:02:04";
    QTest::newRow("bitrate") << int(colVideoBitrate) << QVariant(1536) << "1 536";
    QTest::newRow("bitrate 0") << int(colAudioBitrate) << QVariant(0) << "";
    QTest::newRow("sampling") << int(colAudioSampling) << QVariant(44100) << "44 100";
    QTest::newRow("stream size 0") << int(colVideoStreamSize) << QVariant(0.0) << "";
    // Stream sizes use 1024-based units: 2 × 1024 × 1024 bytes is "2.00 MB".
    QTest::newRow("stream size") << int(colAudioStreamSize) << QVariant(2.0 * 1024 * 1024) << "2.00 MB";
    QTest::newRow("fps") << int(colVideoFPS) << QVariant(29.97) << "29.97";
    QTest::newRow("fps 0") << int(colVideoFPS) << QVariant(0.0) << "";
    // Bits per pixel get three decimals, against two for fps.
    QTest::newRow("bpp") << int(colVideoBpp) << QVariant(0.1) << "0.100";
    // A value that is not a number is shown as it is, even in a numeric column.
    QTest::newRow("not a number") << int(colVideoWidth) << QVariant(QStringLiteral("n/a")) << "n/a";
    QTest::newRow("unset") << int(colSize) << QVariant() << "";
    QTest::newRow("text") << int(colVideo) << QVariant(QStringLiteral("AVC, 1 000 kbit/s")) << "AVC, 1 000 kbit/s";
}

void TestFileList::drawText()
{
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(GetDrawText(column, value), text);
}

void TestFileList::headerCaptions()
{
    // The file and directory captions start with a space; the numeric captions carry their unit in
    // brackets.
    QCOMPARE(FileListColumnCaption(colFileName), QStringLiteral(" File"));
    QCOMPARE(FileListColumnCaption(colDirectory), QStringLiteral(" Directory"));
    QCOMPARE(FileListColumnCaption(colVideoBitrate), QStringLiteral("Video bitrate [kbit/s]"));
    QCOMPARE(FileListColumnCaption(colAudioSampling), QStringLiteral("Sampling [Hz]"));
    QCOMPARE(FileListColumnCaption(colStatus), QStringLiteral("Status"));
    QCOMPARE(FileListColumnCaption(colVideoScanType), QStringLiteral("Scan type"));
    QCOMPARE(FileListColumnCaption(colVideoBpp), QStringLiteral("Bits/pixel"));
    // The display order begins with the number column, has the video summary at position 7 and
    // ends with the status.
    const auto order = FileListDisplayOrder();
    QCOMPARE(order.front(), int(colNo));
    QCOMPARE(order[7], int(colVideo));
    QCOMPARE(order.back(), int(colStatus));
    // The check-box and icon columns have no header text.
    QVERIFY(FileListColumnCaption(colActive).isEmpty());
    QVERIFY(FileListColumnCaption(colIcon).isEmpty());
    TFileList fl;
    // The model's header for the icon column is empty as well, while colNo is captioned "No".
    QVERIFY(fl.headerData(colIcon, Qt::Horizontal).toString().isEmpty());
    QCOMPARE(fl.headerData(colNo, Qt::Horizontal).toString(), QStringLiteral("No"));
}

void TestFileList::analysisCells()
{
    TVideoFileInfo vfi;
    // The duration is copied into its cell unchanged, in milliseconds.
    vfi.Duration = 61500;
    vfi.NumberOfVideoStreams = 1;
    // Only the first NumberOfVideoStreams entries count, so setting it to 1 makes this stream the
    // one the cells are built from.
    TVideoStreamInfo& v = vfi.VideoStreams[0];
    v.Codec = QStringLiteral("AVC");
    v.Bitrate = 1500;
    v.Width = 1920;
    v.Height = 1080;
    // The scan type is trimmed and lower-cased, giving "interlaced".
    v.ScanType = QStringLiteral(" Interlaced ");
    v.FPS = 25;
    v.DARStr = QStringLiteral("16:9");
    vfi.NumberOfAudioStreams = 1;
    TAudioStreamInfo& a = vfi.AudioStreams[0];
    // Codec "MPEG Audio - Version 1" with profile "Layer 3" is shown as "MP3".
    a.Codec = QStringLiteral("MPEG Audio - Version 1");
    a.Profile = QStringLiteral("Layer 3");
    a.Bitrate = 128;
    a.BitrateMode = QStringLiteral("CBR");
    a.Channels = 2;
    a.SamplingRate = 44100;

    TFileListCells c = AnalysisCells(vfi);
    QCOMPARE(c[colDuration].toDouble(), 61500.0);
    QCOMPARE(c[colVideoResolution].toString(), QStringLiteral("1 920 x 1 080"));
    QCOMPARE(c[colVideo].toString(), QStringLiteral("AVC, 1 500 kbit/s, 1 920 x 1 080"));
    QCOMPARE(c[colVideoScanType].toString(), QStringLiteral("interlaced"));
    QCOMPARE(c[colAudioCodec].toString(), QStringLiteral("MP3"));
    // The summary joins codec, bit rate with its mode, and channel count.
    QCOMPARE(c[colAudio].toString(), QStringLiteral("MP3, 128 kbit/s CBR, Channels: 2"));
    QCOMPARE(c[colAudioSampling].toInt(), 44100);

    // Unknown values: no bit rate part, no resolution, a negative video bit rate raised to 0.
    v.Bitrate = -7;
    v.Width = 0;
    v.ScanType = QStringLiteral("MBAFF");
    // The part in parentheses is removed from the codec name.
    a.Codec = QStringLiteral("Windows Media Audio 9 (Windows Media Audio)");
    a.Profile.clear();
    a.Bitrate = 0;
    a.Channels = 0;
    c = AnalysisCells(vfi);
    QCOMPARE(c[colVideoBitrate].toInt(), 0);
    QCOMPARE(c[colVideo].toString(), QStringLiteral("AVC"));
    QVERIFY(c[colVideoResolution].toString().isEmpty());
    QCOMPARE(c[colVideoScanType].toString(), QStringLiteral("mbaff"));
    QCOMPARE(c[colAudioCodec].toString(), QStringLiteral("Windows Media Audio 9"));
    QCOMPARE(c[colAudio].toString(), QStringLiteral("Windows Media Audio 9"));

    // No codec text: the summary loses its leading separator.
    a.Codec.clear();
    a.BitrateMode.clear();
    a.Bitrate = 96;
    a.Channels = 1;
    c = AnalysisCells(vfi);
    QVERIFY(!c[colAudioCodec].isValid());
    QCOMPARE(c[colAudio].toString(), QStringLiteral("96 kbit/s, Channels: 1"));

    // With no streams counted, the summary cells are left unset, whatever the stream entries still
    // hold.
    vfi.NumberOfVideoStreams = 0;
    vfi.NumberOfAudioStreams = 0;
    c = AnalysisCells(vfi);
    QVERIFY(!c[colVideo].isValid());
    QVERIFY(!c[colAudio].isValid());
}

void TestFileList::audioTrackItems_data()
{
    QTest::addColumn<int>("streams");
    QTest::addColumn<QStringList>("items");
    const QString auto0 = QStringLiteral("Auto (first audio track)");
    // Even a file without audio gets the automatic choice as its only item.
    QTest::newRow("none") << 0 << QStringList{auto0};
    QTest::newRow("two") << 2
                         << QStringList{auto0, QStringLiteral("1: AAC - 128 kbit/s - Channels: 2 - Language: English"),
                                        QStringLiteral("2: MP3 - Channels: 2 - Language: (undefined)")};
    // 60 is more than the record holds; this row is checked by count in the test, so its list
    // stays empty.
    QTest::newRow("more than the record holds") << 60 << QStringList{};
}

void TestFileList::audioTrackItems()
{
    QFETCH(int, streams);
    QFETCH(QStringList, items);
    TVideoFileInfo vfi;
    // The stream count field holds one byte, hence the cast.
    vfi.NumberOfAudioStreams = std::uint8_t(streams);
    // The first entry is reset so only the fields set below are in it.
    vfi.AudioStreams[0] = {};
    vfi.AudioStreams[0].Codec = QStringLiteral("AAC");
    vfi.AudioStreams[0].Bitrate = 128;
    vfi.AudioStreams[0].Channels = 2;
    vfi.AudioStreams[0].Language = QStringLiteral("English");
    vfi.AudioStreams[1].Codec = QStringLiteral("MPEG Audio (MP3)");
    vfi.AudioStreams[1].Bitrate = 0;
    vfi.AudioStreams[1].Channels = 2;
    const QStringList got = AudioTrackItems(vfi);
    // The stream count is capped: items are the automatic one plus MaxAudioStreams tracks, and the
    // last numbered track is 48.
    if (streams > MaxAudioStreams) {
        QCOMPARE(got.size(), MaxAudioStreams + 1);
        QVERIFY(got.last().startsWith(QStringLiteral("48: ")));
    } else {
        QCOMPARE(got, items);
    }
}

void TestFileList::footer_data()
{
    // Rows: size, duration ms, video bit rate, fps, checked.
    QTest::addColumn<QList<QVariantList>>("rows");
    // Each row gives the expected footer text for these six columns, in this order.
    QTest::addColumn<QStringList>("footers"); // colNo, colActive, colSize, colDuration, colVideoBitrate, colVideoFPS
    // With nothing checked only the row count remains; the checked count is 0 and all totals are
    // blank.
    QTest::newRow("nothing checked") << QList<QVariantList>{{1000.0, 5000.0, 800, 25.0, false},
                                                            {2000.0, 5000.0, 900, 30.0, false}}
                                     << QStringList{"2", "0", "", "", "", ""};
    // 59.8 s twice is 119.6 s, shown as 00:02:00; 2 × 1024 bytes is "2.00 KB"; zero bit rates and
    // fps give no average.
    QTest::newRow("59.8 s twice") << QList<QVariantList>{{1024.0, 59800.0, 0, 0.0, true},
                                                         {1024.0, 59800.0, 0, 0.0, true}}
                                  << QStringList{"2", "2", "2.00 KB", "00:02:00", "", ""};
    // The third row is unchecked and left out; of the two checked rows the second has bit rate 0
    // and fps 0 and is not averaged, so both averages come from the first row alone, while the
    // size still sums both: 20 bytes.
    QTest::newRow("zero bit rate not averaged")
        << QList<QVariantList>{{10.0, 0.0, 1000, 25.0, true}, {10.0, 0.0, 0, 0.0, true}, {10.0, 0.0, 3000, 50.0, false}}
        << QStringList{"3", "2", "20 bytes", "", "AVG  1000.00", "AVG  25.00"};
    // (1000 + 1500) / 2 = 1250 and (29.97 + 25.03) / 2 = 27.50; a zero size total shows blank
    // here, unlike " 0 bytes" in a cell; 2 × 1000 ms is 00:00:02.
    QTest::newRow("averages") << QList<QVariantList>{{0.0, 1000.0, 1000, 29.97, true}, {0.0, 1000.0, 1500, 25.03, true}}
                              << QStringList{"2", "2", "", "00:00:02", "AVG  1250.00", "AVG  27.50"};
}

void TestFileList::footer()
{
    QFETCH(QList<QVariantList>, rows);
    QFETCH(QStringList, footers);
    TFileList fl;
    for (int i = 0; i < rows.size(); ++i)
        QVERIFY(fl.AddToList(Touch(m_tmp.filePath(QStringLiteral("%1_%2.avi").arg(QTest::currentDataTag()).arg(i)))));
    for (int i = 0; i < rows.size(); ++i) {
        // These cells replace what AddToList filled in, so the totals come from the table values,
        // not from the touched files.
        fl.SetCell(i, colSize, rows[i][0]);
        fl.SetCell(i, colDuration, rows[i][1]);
        fl.SetCell(i, colVideoBitrate, rows[i][2]);
        fl.SetCell(i, colVideoFPS, rows[i][3]);
        fl.SetChecked(i, rows[i][4].toBool());
    }
    // The spy is made after the adds, so it counts only what CalcFooter itself emits.
    QSignalSpy changed(&fl, &TFileList::FooterChanged);
    fl.CalcFooter();
    QCOMPARE(changed.size(), 1);
    const QList<int> cols{colNo, colActive, colSize, colDuration, colVideoBitrate, colVideoFPS};
    for (int i = 0; i < cols.size(); ++i)
        QCOMPARE(fl.Footer(cols[i]), footers[i]);
    // Bits per pixel are never totalled.
    QVERIFY(fl.Footer(colVideoBpp).isEmpty());
    // ClearFooter empties every footer, the row count included.
    fl.ClearFooter();
    QVERIFY(fl.Footer(colNo).isEmpty());
}

void TestFileList::checkMarksAndGridInfo()
{
    TFileList fl;
    for (int i = 0; i < 4; ++i)
        QVERIFY(fl.AddToList(Touch(m_tmp.filePath(QStringLiteral("gi%1.mkv").arg(i)))));
    // The numbers fit rows, checked and unchecked, then the same three for the selection: rows 1
    // and 2 selected, both checked.
    QCOMPARE(fl.GetGridInfo({1, 2}), (TGridInfo{4, 4, 0, 2, 2, 0}));
    // Row 9 does not exist and is skipped.
    fl.UncheckSelected({1, 2, 9});
    // The selection counts row 1 once and ignores -1: two rows, row 0 checked and row 1 unchecked.
    QCOMPARE(fl.GetGridInfo({0, 1, 1, -1}), (TGridInfo{4, 2, 2, 2, 1, 1}));
    fl.InvertChecks();
    QCOMPARE(fl.GetNgCheckedCount(), 2);
    // Inverting swaps each mark: rows 1 and 2 were unchecked and are now the checked ones.
    QVERIFY(!fl.IsChecked(0) && fl.IsChecked(1) && fl.IsChecked(2) && !fl.IsChecked(3));
    fl.CheckSelected({3});
    QCOMPARE(fl.GetNgCheckedCount(), 3);
    fl.UncheckAll();
    // With no selection given, the selection counts are 0.
    QCOMPARE(fl.GetGridInfo(), (TGridInfo{4, 0, 4, 0, 0, 0}));
    fl.CheckAll();
    QCOMPARE(fl.GetNgCheckedCount(), 4);
    // The view toggles a check box through the model.
    QVERIFY(fl.setData(fl.index(2, colActive), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!fl.IsChecked(2));
}

void TestFileList::removeCheckedRenumbers()
{
    TFileList fl;
    for (int i = 1; i <= 5; ++i)
        QVERIFY(fl.AddToList(Touch(m_tmp.filePath(QStringLiteral("rm%1.avi").arg(i)))));
    fl.UncheckAll();
    // Only rm2 and rm4, at rows 1 and 3, stay checked, so they are the ones removed.
    fl.CheckSelected({1, 3});
    QSignalSpy icons(&fl, &TFileList::IconsCleared);
    fl.RemoveChecked();
    QCOMPARE(Names(fl), (QStringList{"rm1.avi", "rm3.avi", "rm5.avi"}));
    // The remaining rows are renumbered from 1 with no gaps.
    QCOMPARE(Numbers(fl), (QList<int>{1, 2, 3}));
    // IconsCleared is not emitted while rows remain.
    QCOMPARE(icons.size(), 0);
    // A removed file can be added again; a kept one still counts as listed.
    QVERIFY(fl.AddToList(m_tmp.filePath(QStringLiteral("rm2.avi"))));
    QVERIFY(!fl.AddToList(m_tmp.filePath(QStringLiteral("rm3.avi"))));
    QCOMPARE(fl.rowCount(), 4);
}

void TestFileList::removeAllAndClear()
{
    TFileList fl;
    for (int i = 1; i <= 3; ++i)
        QVERIFY(fl.AddToList(Touch(m_tmp.filePath(QStringLiteral("all%1.avi").arg(i)))));
    QSignalSpy icons(&fl, &TFileList::IconsCleared);
    // Every added row starts checked, so RemoveChecked empties the list, and emptying it emits
    // IconsCleared once.
    fl.RemoveChecked();
    QCOMPARE(fl.rowCount(), 0);
    QCOMPARE(icons.size(), 1);
    QVERIFY(fl.AddToList(m_tmp.filePath(QStringLiteral("all1.avi"))));
    // ClearFileList also forgets the names, so they no longer count as listed.
    fl.ClearFileList();
    QCOMPARE(fl.rowCount(), 0);
    QVERIFY(!fl.IsFileOnList(m_tmp.filePath(QStringLiteral("all1.avi"))));
}

void TestFileList::sortKeepsNumbers()
{
    TFileList fl;
    const QList<int> sizes{300, 20, 1000};
    for (int i = 0; i < sizes.size(); ++i)
        QVERIFY(fl.AddToList(Touch(m_tmp.filePath(QStringLiteral("s%1.avi").arg(i)), QByteArray(sizes[i], 'x'))));
    // Sizes 20, 300 and 1000 put s1, s0, s2 in that order, and each keeps the number it got when
    // added: 2, 1, 3.
    fl.sort(colSize, Qt::AscendingOrder);
    QCOMPARE(Names(fl), (QStringList{"s1.avi", "s0.avi", "s2.avi"}));
    QCOMPARE(Numbers(fl), (QList<int>{2, 1, 3}));
    fl.sort(colFileName, Qt::DescendingOrder);
    QCOMPARE(Names(fl), (QStringList{"s2.avi", "s1.avi", "s0.avi"}));
}

void TestFileList::scanFolderOrderAndDepth()
{
    const QString root = m_tmp.filePath(QStringLiteral("scan"));
    // A folder's own files come before its sub-folders, and "A" sorts before "b" as case is
    // ignored.
    Touch(root + QStringLiteral("/top.avi"));
    Touch(root + QStringLiteral("/notes.txt"));
    Touch(root + QStringLiteral("/b/b.mkv"));
    Touch(root + QStringLiteral("/A/a.mkv"));
    Touch(root + QStringLiteral("/A/deep/d.mp4"));
    QString deep = root;
    // Twenty-one nested "l" folders, each holding one file one level deeper than the last.
    for (int level = 1; level <= 21; ++level) {
        deep += QStringLiteral("/l");
        Touch(deep + QStringLiteral("/level%1.avi").arg(level));
    }
    // A link back up the tree must not make the scan run round in circles.
    QVERIFY(QFile::link(root, root + QStringLiteral("/b/loop")));

    int ticks = 0;
    // The callback counts progress ticks from the scan.
    const QStringList files = ScanFolder(root, [&] { ++ticks; });
    QStringList rel;
    for (const QString& f : files)
        rel << f.mid(root.size() + 1);
    QCOMPARE(rel.mid(0, 4), (QStringList{"top.avi", "A/a.mkv", "A/deep/d.mp4", "b/b.mkv"}));
    // level20.avi, twenty folders down, is still found.
    QVERIFY(rel.contains(QStringLiteral("l/l/l/l/l/l/l/l/l/l/l/l/l/l/l/l/l/l/l/l/level20.avi")));
    // The joined text is searched, so level21.avi must be absent under any prefix.
    QVERIFY(!rel.join(QLatin1Char(' ')).contains(QStringLiteral("level21.avi")));
    QVERIFY(!rel.contains(QStringLiteral("notes.txt")));
    // Four files outside the "l" chain plus twenty inside it; nothing more is found through the
    // loop link.
    QCOMPARE(rel.size(), 4 + 20);
    QCOMPARE(ticks, 0); // fewer than 30 files were found
}

void TestFileList::compareFileNames_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    // Runs of digits compare by value, so 2 comes before 10.
    QTest::newRow("digits by value") << "ep2.mp4"
                                     << "ep10.mp4" << -1;
    // Leading zeros do not change a number's value: 02 is still less than 10.
    QTest::newRow("leading zeros") << "ep02.mp4"
                                   << "ep10.mp4" << -1;
    QTest::newRow("case ignored") << "Ep3.mp4"
                                  << "ep10.mp4" << -1;
    // Letters compare without case, so "alpha" comes before "Beta".
    QTest::newRow("letters") << "alpha.mp4"
                             << "Beta.mp4" << -1;
    // A name that is a prefix of the other comes first.
    QTest::newRow("prefix first") << "ep2.mp4"
                                  << "ep2b.mp4" << -1;
    // Both numbers are larger than a 64-bit unsigned integer can hold, yet they still compare by
    // value.
    QTest::newRow("long numbers") << "x99999999999999999999.mp4"
                                  << "x100000000000000000000.mp4" << -1;
    // Names equal apart from case still get a fixed order, upper case first, so 0 is returned only
    // for identical names.
    QTest::newRow("same but case: fixed order") << "CLIP.mp4"
                                                << "clip.mp4" << -1;
    QTest::newRow("equal") << "a1.mp4"
                           << "a1.mp4" << 0;
}

void TestFileList::compareFileNames()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(CompareFileNames(a, b), order);
    // Swapping the arguments must flip the sign.
    QCOMPARE(CompareFileNames(b, a), -order);
}

void TestFileList::scanSortsEachFolderByName()
{
    // ext4 lists a folder in hash order; the batch must still run ep01 ... ep12 in that order.
    const QString root = m_tmp.filePath(QStringLiteral("episodes"));
    QStringList expected;
    for (int i = 1; i <= 12; ++i)
        expected << QStringLiteral("ep%1.mkv").arg(i);
    // The files are created out of order, so the folder listing alone cannot supply the expected
    // order.
    for (int i : {7, 12, 1, 10, 3, 9, 2, 11, 5, 8, 4, 6})
        Touch(root + QStringLiteral("/ep%1.mkv").arg(i));
    // In the sub-folder ep9 comes before Ep10: numbers by value, case ignored.
    Touch(root + QStringLiteral("/sub/Ep10.mkv"));
    Touch(root + QStringLiteral("/sub/ep9.mkv"));
    QStringList rel;
    for (const QString& f : ScanFolder(root))
        rel << f.mid(root.size() + 1);
    // Files of the sub-folder follow all files of the folder above it.
    expected << QStringLiteral("sub/ep9.mkv") << QStringLiteral("sub/Ep10.mkv");
    QCOMPARE(rel, expected);
}

void TestFileList::scanReportsNamesNotUtf8()
{
    const QString root = m_tmp.filePath(QStringLiteral("latin1"));
    Touch(root + QStringLiteral("/good.mp4"));
    const QByteArray rawRoot = QFile::encodeName(root);
    // Both names are raw bytes that are not valid UTF-8; the second also has an unsupported
    // extension.
    for (const QByteArray& name : {QByteArray("caf\xe9.mp4"), QByteArray("\xff\xfe.txt")}) {
        // The names cannot be written as QString paths, so the files are made with POSIX open.
        const int fd = ::open((rawRoot + '/' + name).constData(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    QStringList bad;
    // Only good.mp4 is returned, and only the name with a supported extension is reported, with
    // its bad byte written as a "\xE9" escape.
    QCOMPARE(ScanFolder(root, {}, &bad), QStringList{root + QStringLiteral("/good.mp4")});
    QCOMPARE(bad, QStringList{root + QStringLiteral("/caf\\xE9.mp4")});

    TFileList fl;
    QSignalSpy notAdded(&fl, &TFileList::ItemNotAdded);
    // AddFolder returns the number of files added and reports the bad name through ItemNotAdded
    // with a reason text.
    QCOMPARE(fl.AddFolder(root), 1);
    QCOMPARE(notAdded.size(), 1);
    QCOMPARE(notAdded[0][0].toString(), root + QStringLiteral("/caf\\xE9.mp4"));
    QVERIFY(notAdded[0][1].toString().contains(QStringLiteral("not valid UTF-8")));
    // Dropping the folder again adds nothing, since good.mp4 is already listed, and brings one
    // more report.
    QCOMPARE(fl.AddDroppedItems({root}), 0);
    QCOMPARE(notAdded.size(), 2);
    // Qt cannot see these names, so it could not remove the folder either.
    for (const QByteArray& name : {QByteArray("caf\xe9.mp4"), QByteArray("\xff\xfe.txt")})
        ::unlink((rawRoot + '/' + name).constData());
}

void TestFileList::droppedUnreadableLst()
{
    // A list that cannot be read is reported; the other dropped items are still added.
    const QString root = m_tmp.filePath(QStringLiteral("badlst"));
    const QString a = Touch(root + QStringLiteral("/a.avi"));
    const QString z = Touch(root + QStringLiteral("/z.avi"));
    const QString folderLst = root + QStringLiteral("/folder.lst");
    // mkpath makes a folder named like a list file, so opening it as a list fails.
    QVERIFY(QDir().mkpath(folderLst));
    const QString missingLst = root + QStringLiteral("/missing.lst");
    TFileList fl;
    QSignalSpy notAdded(&fl, &TFileList::ItemNotAdded);
    // Two lists fail and the two files are still added; a.avi comes before z.avi though dropped
    // after it.
    QCOMPARE(fl.AddDroppedItems({z, folderLst, missingLst, a}), 2);
    QCOMPARE(Names(fl), (QStringList{"a.avi", "z.avi"}));
    QCOMPARE(notAdded.size(), 2);
    // The failures are reported in the order they were dropped.
    QCOMPARE(notAdded[0][0].toString(), folderLst);
    QCOMPARE(notAdded[1][0].toString(), missingLst);
    QVERIFY(!notAdded[0][1].toString().isEmpty());
}

void TestFileList::addFolderStepsEveryTenFiles()
{
    const QString root = m_tmp.filePath(QStringLiteral("twentyfive"));
    for (int i = 0; i < 25; ++i)
        Touch(root + QStringLiteral("/f%1.webm").arg(i, 2, 10, QLatin1Char('0')));
    for (int i = 0; i < 40; ++i)
        Touch(root + QStringLiteral("/other%1.dat.bak").arg(i));
    TFileList fl;
    QSignalSpy steps(&fl, &TFileList::BulkAddStep);
    QSignalSpy footers(&fl, &TFileList::FooterChanged);
    QCOMPARE(fl.AddFolder(root), 25);
    QCOMPARE(fl.rowCount(), 25);
    QCOMPARE(steps.size(), 3);   // before the 1st, 11th and 21st file
    QCOMPARE(footers.size(), 4); // and once more at the end
    QCOMPARE(fl.Footer(colNo), QStringLiteral("25"));
    // The last row carries number 25.
    QCOMPARE(Numbers(fl).last(), 25);
}

void TestFileList::droppedItems()
{
    const QString root = m_tmp.filePath(QStringLiteral("drop"));
    const QString b = Touch(root + QStringLiteral("/B.avi"));
    const QString a = Touch(root + QStringLiteral("/a.avi"));
    Touch(root + QStringLiteral("/folder/in folder.mkv"));
    const QString listed = Touch(root + QStringLiteral("/listed.mp4"));
    const QString lst = root + QStringLiteral("/z.LST");
    // The list file holds one name, listed.mp4.
    WriteFileListFile(lst, {listed});

    // With directories refused, the dropped folder adds nothing.
    AppParams.DragAcceptDirectories = false;
    TFileList fl;
    // Of five items, the two files and the one name from the list are added; the empty string and
    // the folder are not.
    QCOMPARE(fl.AddDroppedItems({b, QString(), root + QStringLiteral("/folder"), lst, a}), 3);
    QCOMPARE(Names(fl), (QStringList{"a.avi", "B.avi", "listed.mp4"}));
    QCOMPARE(Numbers(fl), (QList<int>{1, 2, 3}));
    // The footer has been recalculated once the drop is done.
    QCOMPARE(fl.Footer(colNo), QStringLiteral("3"));

    AppParams.DragAcceptDirectories = true;
    // With directories accepted, the folder's file is added after the three rows already listed.
    QCOMPARE(fl.AddDroppedItems({root + QStringLiteral("/folder")}), 1);
    QCOMPARE(fl.GetNgShortFileName(3), QStringLiteral("in folder.mkv"));
}

void TestFileList::lstRoundTrip()
{
    const QString root = m_tmp.filePath(QStringLiteral("lst"));
    // A non-ASCII name and a file in a sub-folder both go through the save and load round trip.
    QStringList files{Touch(root + QStringLiteral("/zeta.avi")), Touch(root + QStringLiteral("/Ärger clip.mkv")),
                      Touch(root + QStringLiteral("/sub/alpha.mp4"))};
    TFileList fl;
    for (const QString& f : files)
        QVERIFY(fl.AddToList(f));
    // Row 1 is unchecked, yet it is saved like the others, and loading checks every row.
    fl.UncheckSelected({1});
    const QString lst = root + QStringLiteral("/list.lst");
    // SaveFileList returns the number of names it left out.
    QCOMPARE(fl.SaveFileList(lst), 0);
    const QByteArray bytes = ReadBytes(lst);
    // The file is the full names in row order as UTF-8 with no byte-order mark, each line ending
    // in CR LF, the last one included.
    QCOMPARE(bytes, (files.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());

    TFileList again;
    QCOMPARE(again.LoadFileList(lst), 3);
    QCOMPARE(again.FullFileNames(), files);
    QCOMPARE(again.GetNgCheckedCount(), 3);

    // A name holding a line break cannot be written as one line; it is left out and counted.
    const QString odd = Touch(root + QStringLiteral("/two\nlines.avi"));
    QVERIFY(fl.AddToList(odd));
    // One name is skipped, and the written bytes match the earlier file exactly.
    QCOMPARE(fl.SaveFileList(lst), 1);
    QCOMPARE(ReadBytes(lst), bytes);

    // Failing to write or read the list file throws std::system_error instead of returning a
    // count.
    QVERIFY_THROWS_EXCEPTION(std::system_error, fl.SaveFileList(root + QStringLiteral("/no/such/dir/x.lst")));
    QVERIFY_THROWS_EXCEPTION(std::system_error, fl.LoadFileList(root + QStringLiteral("/missing.lst")));
}

void TestFileList::lstReading()
{
    const QString root = m_tmp.filePath(QStringLiteral("lstread"));
    const QString one = Touch(root + QStringLiteral("/one.avi"));
    const QString two = Touch(root + QStringLiteral("/dir/Übung.mkv"));
    // UTF-16 with a byte-order mark, LF line ends, an empty line, a missing file and an unsupported one.
    const QString text = one + QStringLiteral("\n\n") + root + QStringLiteral("/missing.avi\n") + root +
                         QStringLiteral("/notes.txt\n") + root + QStringLiteral("/dir/./Übung.mkv\n");
    Touch(root + QStringLiteral("/notes.txt"));
    const QString lst = root + QStringLiteral("/u16.lst");
    WriteBytes(lst, EncodeText(text, TextEncoding::Utf16LE));
    TFileList fl;
    // Of the five lines only two give files: the empty line, the missing file and the unsupported
    // one are dropped, and "dir/./Übung.mkv" is cleaned into the same name as two.
    QCOMPARE(fl.LoadFileList(lst), 2);
    QCOMPARE(fl.FullFileNames(), (QStringList{one, two}));

    // Without a byte-order mark and not valid UTF-8: Windows-1252.
    const QString latin = Touch(root + QStringLiteral("/caf\u00e9.avi"));
    // Byte 0xE9 on its own is not valid UTF-8; read as Windows-1252 it is "é", matching the file
    // touched above.
    WriteBytes(lst, (root.toUtf8() + "/caf\xe9.avi\r\n"));
    TFileList fl2;
    QCOMPARE(fl2.LoadFileList(lst), 1);
    QCOMPARE(fl2.GetNgFullFileName(0), latin);
}

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestFileList)
#include "test_filelist.moc"
