// Encoder output parsing: the noise filter, the progress figures, the status line and the output pane.

#include "encoder/conev.h"
#include "encoder/conrun.h"

#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace crvn;
using namespace crvn::test;

namespace {

// With 3000 expected frames, 1500 frames gives 50 %, and 2048 kB is reported as 2.00 MB.
const QString ProgressLine = QStringLiteral(
    "frame= 1500 fps= 92 q=4.0 size=    2048kB time=00:01:00.00 bitrate= 279.6kbits/s speed=3.68x");

// The expected speed highlight, with the value padded by two spaces on each side.
QString SpeedBox(const QString& speed)
{
    return QStringLiteral(" <b><FONT bgcolor=\"#496954\" color=\"#E0EBE0\">  %1  </FONT></b> ").arg(speed);
}

// The start of FFmpeg 5.1's output as the runner delivers it.
QStringList Banner()
{
    // Of these lines, shownOutputIsFiltered expects only the Input and Duration lines to survive
    // filtering.
    return {QStringLiteral("ffmpeg version 5.1.9-0+deb12u1 Copyright (c) 2000-2026 the FFmpeg developers"),
            QStringLiteral("  built with gcc 12 (Debian 12.2.0-14+deb12u1)"),
            QStringLiteral("  configuration: --prefix=/usr --enable-gpl"),
            QStringLiteral("  libavutil      57. 28.100 / 57. 28.100"),
            QStringLiteral("  libswscale      6.  7.100 /  6.  7.100"),
            QStringLiteral("Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'in.mp4':"),
            QStringLiteral("  Duration: 00:02:00.00, start: 0.000000, bitrate: 262 kb/s"),
            QStringLiteral("Press [q] to stop, [?] for help")};
}

} // namespace

class TestConev : public QObject
{
    Q_OBJECT
private slots:
    void progressFigures_data();
    void progressFigures();
    void lineNearestTheTopWins();
    void figuresOnlyFromProgressLines();
    void statusLine_data();
    void statusLine();
    void titlesOnlyWithPercentage();
    void hiddenOutputWaitsForSummary();
    void shownOutputIsFiltered();
    void multipleFramesMessageShowsNothing();
    void filter_data();
    void filter();
    void cacheGivesTheSameViews_data();
    void cacheGivesTheSameViews();
    void cacheGivesTheSameViewsOnCapturedOutput();
    void realFFmpegOutput();
};

// A percent of -1 means conev reports none. Frames, fps and speed are the raw field texts, and
// size is the formatted HTML.
void TestConev::progressFigures_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<uint>("expected");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("frames");
    QTest::addColumn<QString>("fps");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("size");
    const QString mb2 = QStringLiteral("<b>2.00 MB</b>");
    QTest::newRow("5.1 progress") << ProgressLine << 3000u << 50 << "1500" << "92" << "3.68x" << mb2;
    // FFmpeg 7 writes KiB where 5.1 wrote kB; both must give the same figures.
    QTest::newRow("KiB (7.x)") << QString(ProgressLine).replace("kB", "KiB") << 3000u << 50 << "1500" << "92" << "3.68x"
                               << mb2;
    QTest::newRow("elapsed after speed") << ProgressLine + " elapsed=0:00:16.30" << 3000u << 50 << "1500" << "92"
                                         << "3.68x" << mb2;
    // The final line uses Lsize. 75 of 75 frames gives 100 %, and 277 kB shows as 277.00 KB.
    QTest::newRow("5.1 final line") << "frame=   75 fps=0.0 q=2.0 Lsize=     277kB time=00:00:03.00 "
                                       "bitrate= 754.5kbits/s speed=  53x    "
                                    << 75u << 100 << "75" << "0.0" << "53x" << "<b>277.00 KB</b>";
    // When every field is N/A there is no percent and no size, even though frame= reads 0.
    QTest::newRow("N/A values") << "frame=    0 fps=0.0 q=0.0 size=N/A time=N/A bitrate=N/A speed=N/A" << 3000u << -1
                                << "0" << "0.0" << "N/A" << "";
    QTest::newRow("N/A frame count") << "frame=N/A fps=N/A q=-0.0 size=     512kB time=00:00:01.00 speed=2.36e+03x"
                                     << 3000u << -1 << "" << "N/A" << "2.36e+03x" << "<b>512.00 KB</b>";
    // Without an fps= field the frame count is not taken: Frames stays empty and there is no
    // percent, although size and speed still are.
    QTest::newRow("no fps") << "frame= 1500 q=4.0 size=    2048kB speed=3.68x" << 3000u << -1 << "" << "" << "3.68x"
                            << mb2;
    QTest::newRow("unknown frame count") << ProgressLine << 0u << -1 << "1500" << "92" << "3.68x" << mb2;
    // 3100 of 3000 frames is capped at 100 %.
    QTest::newRow("above 100 %") << "frame= 3100 fps=50 size=1kB speed=1x" << 3000u << 100 << "3100" << "50" << "1x"
                                 << "<b>1.00 KB</b>";
    // 1 of 200 frames is 0.5 %, which rounds to 0. 3 of 200 is 1.5 %, which rounds to 2. Halves go
    // to the even neighbour, and 0 kB shows as " 0 bytes".
    QTest::newRow("half rounds to even, 0") << "frame= 1 fps=1 size=0kB speed=1x" << 200u << 0 << "1" << "1" << "1x"
                                            << "<b> 0 bytes</b>";
    QTest::newRow("half rounds to even, 2") << "frame= 3 fps=1 size=0kB speed=1x" << 200u << 2 << "3" << "1" << "1x"
                                            << "<b> 0 bytes</b>";
    // A fractional size cannot be formatted and is passed through as plain text without bold.
    QTest::newRow("size not an integer") << "frame= 10 fps=5 size=  12.5kB speed=1x" << 100u << 10 << "10" << "5"
                                         << "1x" << "12.5";
    QTest::newRow("size without kB") << "frame= 10 fps=5 size=  12345 speed=1x" << 100u << 10 << "10" << "5" << "1x"
                                     << "";
    // Field names and the unit match regardless of letter case.
    QTest::newRow("letter case") << "FRAME= 10 fps=5 size=  1KB speed=1x" << 100u << 10 << "10" << "5" << "1x"
                                 << "<b>1.00 KB</b>";
    QTest::newRow("audio only") << "size=    1024kB time=00:00:10.00 bitrate= 838.9kbits/s speed=50.2x" << 0u << -1
                                << "" << "" << "50.2x" << "<b>1.00 MB</b>";
    // The size in bytes would not fit in 64 bits, yet it still formats, with GB as the largest
    // unit.
    QTest::newRow("size beyond 64 bits") << "frame= 1 fps=1 size=9223372036854775807kB speed=1x" << 0u << -1 << "1"
                                         << "1" << "1x" << "<b>8589934592.00 GB</b>";
    // Field values reach HTML escaped. Figures.Speed keeps the raw text, and only its highlight is
    // escaped, which the check in progressFigures mirrors.
    QTest::newRow("markup is escaped") << "frame= 1 fps=<i> size=<b>kB speed=a<b>" << 10u << 10 << "1" << "&lt;i&gt;"
                                       << "a<b>" << "&lt;b&gt;";
}

void TestConev::progressFigures()
{
    QFETCH(QString, line);
    QFETCH(uint, expected);
    QFETCH(int, percent);
    QFETCH(QString, frames);
    QFETCH(QString, fps);
    QFETCH(QString, speed);
    QFETCH(QString, size);
    // Each row is parsed after the banner, so banner lines must not disturb the figures.
    QStringList output = Banner() << line;
    TConevInput st;
    st.FileNo = 1;
    st.FilesTotal = 1;
    st.ExpectedFrames = expected;
    const TProgressView v = conev(output, st);
    QVERIFY(v.Changed);
    QCOMPARE(v.Percent, percent);
    // The bar is moved only for a positive percent, so a result that rounds to 0 % leaves it
    // alone.
    QCOMPARE(v.SetBar, percent > 0);
    QCOMPARE(v.Figures.Frames, frames);
    QCOMPARE(v.Figures.Speed, speed);
    QCOMPARE(v.Figures.SizeHtml, size);
    // The fps value is checked through the status line. A single-pass line puts a space inside
    // each parenthesis.
    QVERIFY(v.StatusHtml.contains(QStringLiteral("( %1 frames/sec )").arg(fps)));
    QCOMPARE(v.Figures.SpeedHtml, speed.isEmpty() ? QString() : SpeedBox(speed.toHtmlEscaped()));
}

// ParseProgress takes each field from the line nearest the top that has it.
void TestConev::lineNearestTheTopWins()
{
    const QStringList output{"frame= 10 fps=5 size=1kB speed=1x", "frame= 20 fps=6 size=2kB speed=2x"};
    const TProgressFigures f = ParseProgress(output);
    QCOMPARE(f.Frames, QStringLiteral("10"));
    QCOMPARE(f.Fps, QStringLiteral("5"));
    QCOMPARE(f.Speed, QStringLiteral("1x"));
    QCOMPARE(f.SizeHtml, QStringLiteral("<b>1.00 KB</b>"));
    // A value missing in the upper line is taken from a lower one.
    const TProgressFigures g = ParseProgress({"size=    1024kB time=00:00:10.00", "frame= 20 fps=6 speed=2x"});
    QCOMPARE(g.Frames, QStringLiteral("20"));
    QCOMPARE(g.SizeHtml, QStringLiteral("<b>1.00 MB</b>"));
}

void TestConev::figuresOnlyFromProgressLines()
{
    // FFmpeg echoes the input's tags while converting; a title holding progress fields changes nothing.
    const QStringList tags{"  Metadata:", "    title           : size=9223372036854775807kB speed=999x",
                           "                    : frame= 99999 fps=1 q=0 size=1kB speed=1x",
                           "    comment         : Lsize=5kB speed=2x"};
    TConevInput st;
    st.ExpectedFrames = 3000;
    QStringList output = Banner() + tags;
    // Only echoed tag lines: none of their progress-like fields may be taken.
    TProgressView v = conev(output, st);
    QCOMPARE(v.Figures.Frames, QString());
    QCOMPARE(v.Figures.Speed, QString());
    QCOMPARE(v.Figures.SizeHtml, QString());
    output = Banner() + tags + QStringList{ProgressLine};
    // Once a real progress line follows, the figures come from it alone: 1500 of 3000 frames gives
    // 50 %.
    v = conev(output, st);
    QCOMPARE(v.Figures.Frames, QStringLiteral("1500"));
    QCOMPARE(v.Figures.Speed, QStringLiteral("3.68x"));
    QCOMPARE(v.Figures.SizeHtml, QStringLiteral("<b>2.00 MB</b>"));
    QCOMPARE(v.Percent, 50);
}

// Single-pass lines write "( 92 frames/sec )" with inner spaces, while two-pass lines drop them
// and add a coloured pass badge: red for pass 1, blue for pass 2. Audio-only lines show only the
// file count, without bold.
void TestConev::statusLine_data()
{
    QTest::addColumn<bool>("twoPass");
    QTest::addColumn<int>("passNo");
    QTest::addColumn<bool>("audioOnly");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("html");
    const QString speed = SpeedBox(QStringLiteral("3.68x"));
    const QString sep = QStringLiteral("    ::    ");
    QTest::newRow("one pass") << false << 1 << false << ProgressLine
                              << "Converting file: <b>2</b> / <b>5</b>" + sep + "Speed: " + speed +
                                     " ( 92 frames/sec )" + sep + "Frame: 1500 / ~3000" + sep + "<b>2.00 MB</b>";
    QTest::newRow("pass 1 on red") << true << 1 << false << ProgressLine
                                   << "Converting file: <b>2</b> / <b>5</b>  <font bgcolor=\"#D63D16\" "
                                      "color=\"#FAD3C9\"><b>  pass 1  </b></font> " +
                                          sep + "Speed: " + speed + " (92 frames/sec)" + sep + "Frame: 1500 / ~3000" +
                                          sep + "<b>2.00 MB</b>";
    QTest::newRow("pass 2 on blue, 10 %")
        << true << 2 << false << QString(ProgressLine).replace("1500", "300")
        << "Converting file: <b>2</b> / <b>5</b>  <font bgcolor=\"#2462C8\" color=\"#D5EBFD\"><b>  pass 2  "
           "</b></font> " +
               sep + "Speed: " + speed + " (92 frames/sec)" + sep + "Frame: 300 / ~3000" + sep + "<b>2.00 MB</b>";
    QTest::newRow("audio only") << false << 1 << true << ProgressLine << "Converting file: 2 / 5";
    QTest::newRow("audio only, no frames") << false << 1 << true << "size=  1024kB speed=50x"
                                           << "Converting file: 2 / 5";
    // With no progress line yet, the fields stay empty but the expected count still appears as
    // ~3000.
    QTest::newRow("before the first progress line")
        << false << 1 << false << "Stream mapping:"
        << "Converting file: <b>2</b> / <b>5</b>" + sep + "Speed:  (  frames/sec )" + sep + "Frame:  / ~3000" + sep;
}

void TestConev::statusLine()
{
    QFETCH(bool, twoPass);
    QFETCH(int, passNo);
    QFETCH(bool, audioOnly);
    QFETCH(QString, line);
    QFETCH(QString, html);
    TConevInput st;
    st.FileNo = 2;
    st.FilesTotal = 5;
    st.TwoPass = twoPass;
    st.PassNo = passNo;
    st.AudioOnly = audioOnly;
    st.ExpectedFrames = 3000;
    QStringList output{line};
    QCOMPARE(conev(output, st).StatusHtml, html);
}

// 1500 of 2941 frames is 51.003 %, shown as 51 in both titles. With no expected count there is no
// percent, the titles stay empty and the bar is not moved.
void TestConev::titlesOnlyWithPercentage()
{
    TConevInput st;
    st.ExpectedFrames = 2941;
    QStringList output{ProgressLine};
    TProgressView v = conev(output, st);
    QCOMPARE(v.Percent, 51);
    QCOMPARE(v.AppTitle, QStringLiteral("51% Corvana 1.5  [64-bit]"));
    QCOMPARE(v.Caption, QStringLiteral("Progress: 51%"));
    st.ExpectedFrames = 0;
    v = conev(output, st);
    QCOMPARE(v.AppTitle, QString());
    QCOMPARE(v.Caption, QString());
    QVERIFY(!v.SetBar);
}

// While output is hidden, the pane shows a wait text until the muxing summary and a final empty
// line arrive, or until the percent reaches 100. The output list is not filtered meanwhile, so the
// full text, banner included, appears at the end.
void TestConev::hiddenOutputWaitsForSummary()
{
    TConevInput st;
    st.HideEncoderOutput = true;
    st.ExpectedFrames = 3000;
    QStringList output = Banner();
    QCOMPARE(conev(output, st).OutputText(), QStringLiteral("Please wait..."));
    output << ProgressLine;
    TProgressView v = conev(output, st);
    QCOMPARE(v.OutputText(), QStringLiteral("Please wait..."));
    QCOMPARE(v.Percent, 50);
    QCOMPARE(output.size(), Banner().size() + 1); // nothing filtered while hidden
    output << "video:79kB audio:96kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 7.3%" << "";
    v = conev(output, st);
    QCOMPARE(v.OutputText(), output.join('\n'));
    QVERIFY(v.OutputText().startsWith(QStringLiteral("ffmpeg version")));
    // ScrollToBottom was not requested in the input, so the view does not ask for it.
    QVERIFY(!v.ScrollToBottom);

    // At 100 % the whole output shows even before the summary.
    QStringList done = Banner() << QString(ProgressLine).replace("1500", "3000");
    QCOMPARE(conev(done, st).OutputText(), done.join('\n'));
}

// conev filters the caller's list in place when output is shown. Only the Input and Duration lines
// and the progress line remain, and the trailing empty line is dropped too. ScrollToBottom is
// passed through from the input.
void TestConev::shownOutputIsFiltered()
{
    TConevInput st;
    st.ScrollToBottom = true;
    QStringList output = Banner() << ProgressLine << "";
    const TProgressView v = conev(output, st);
    const QStringList kept{"Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'in.mp4':",
                           "  Duration: 00:02:00.00, start: 0.000000, bitrate: 262 kb/s", ProgressLine};
    QCOMPARE(output, kept);
    QCOMPARE(v.OutputText(), kept.join('\n'));
    QVERIFY(v.ScrollToBottom);
    QVERIFY(!v.OutputText().contains(QStringLiteral("Press [q]")));
}

void TestConev::multipleFramesMessageShowsNothing()
{
    TConevInput st;
    st.HideEncoderOutput = true;
    st.ExpectedFrames = 3000;
    // The message redraws the progress line it follows (it ends in LF, the progress line in CR).
    QStringList output = Banner() << "Multiple frames in a packet from stream 0";
    // The message alone must not produce a changed view.
    QVERIFY(!conev(output, st).Changed);
    // The message stays in the hidden output; later progress still shows.
    output << QString(ProgressLine).replace("1500", "1800");
    const TProgressView v = conev(output, st);
    QVERIFY(v.Changed);
    // 1800 of 3000 frames gives 60 %.
    QCOMPARE(v.Percent, 60);
}

// The kept lines sit close to noise patterns and show how narrow they are. The lower-case "invalid
// data" stays, while the capitalised form is removed. "Press [q]" is removed only at the start of
// a line. A bare "header missing" and a plain "[h263 @ 0x1] warning" stay. Empty and
// whitespace-only lines are removed.
void TestConev::filter_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("removed");
    const QStringList noise{
        "FFmpeg version N-90708", "ffmpeg version 5.1.9 Copyright", "  configuration: --enable-gpl",
        "  built with gcc 12", "  libavutil      57. 28.100", "  LIBAVCODEC     59. 37.100", "  libavresample   4.  0.  0",
        "  libavformat    59. 27.100", "  libavdevice    59.  7.100", "  libswscale      6.  7.100",
        "  libpostproc    56.  6.100", "  built on Jan  1 2018", "  libavcore 0.16", "  libavfilter     8. 44.100",
        "  libswresample   4.  7.100", "Unable to parse option value \"x\"", "Multiple frames in a packet from stream 1",
        "[mpeg4 @ 01478BD0] warning", "-async is forwarded to lavfi similarly to -af", "Press [q] to stop, [?] for help",
        "Past duration 0.999992 too large", "x Note: libopencore_amrnb supports dtx y",
        "The requested thread algorithm is not supported with this thread library.",
        "Buffering several frames is not supported. Please consume all available frames",
        "[avi] Warning, extension is not supported", "[asf] ff asf skip 12", "ff asf bad header 3",
        "freeing incomplete packet size 12", "    Last message repeated 3 times",
        "Invalid and inefficient vfw-avi packed B frames detected",
        "in.avi: Invalid data found when processing input", "[mp3 @ 0x1] Header missing",
        "start time is not set in estimate_timings_from_pts",
        "Consider increasing the value for the 'analyzeduration' and 'probesize' options",
        "Application provided invalid, non monotonically increasing dts to muxer",
        "[avi @ 0x1] Non-monotonous DTS in output stream 0:1", "Queue input is backward in time",
        "Not yet implemented in FFmpeg, patches welcome", "Update your FFmpeg version to the newest one from Git.",
        "Using AVStream.codec to pass codec parameters to muxers is deprecated",
        "video_delay is larger in decoder than demuxer 1 > 0.", "If you want to help, upload a sample of this file",
        "[h264] pts has no value", "[h263 @ 0x1] warning, clipping 1 dct coefficients to -127..127",
        "[vcd @ 0x1] buffer underflow i=0", "[mpeg4 @ 0x1] Error at MB: 123", "[mpeg4 @ 0x1] concealing 10 DC errors",
        "[mpeg @ 0x1] Invalid timestamps", "[mpegts @ 0x1] hdmv_pgs_subtitle ignored",
        "[amrnb @ 0x1] Corrupt bitstream", "[x] warning: clipping 3 dct coefficients to -2048..2047",
        "[wma] overread in enddists: 5", "[mpeg4] Invalid pixel aspect ratio 0/1, reducing", "", "   \t "};
    for (const QString& n : noise)
        QTest::newRow(qPrintable("noise: " + n)) << n << true;
    const QStringList kept{"Input #0, avi, from 'in.avi':", "  Stream #0:0: Video: mpeg4", "Stream mapping:",
                           ProgressLine, "x Press [q] to stop", "in.avi: invalid data found when processing input",
                           "header missing", "[vcd @ 0x1] bitrate too low", "[h263 @ 0x1] warning",
                           "Conversion failed!"};
    for (const QString& k : kept)
        QTest::newRow(qPrintable("kept: " + k)) << k << false;
}

void TestConev::filter()
{
    QFETCH(QString, line);
    QFETCH(bool, removed);
    // Neighbouring lines surround the tested one, to show that removal takes out exactly that line
    // and keeps the order of the others.
    QStringList output{"first", line, "last"};
    FilterEncoderOutput(output);
    const QStringList expected = removed ? QStringList{"first", "last"} : QStringList{"first", line, "last"};
    QCOMPARE(output, expected);
}

void TestConev::cacheGivesTheSameViews_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::newRow("output shown") << false;
    QTest::newRow("output hidden") << true;
}

void TestConev::cacheGivesTheSameViews()
{
    // The runner's moves (append, redraw the last line, a new run) over a mix of lines; the cached
    // computation must match the full one after every step.
    QFETCH(bool, hidden);
    const QStringList pool = Banner() + QStringList{ProgressLine,
                                                    QString(ProgressLine).replace("1500", "1800"),
                                                    "size=    1024kB time=00:00:10.00 speed=50x",
                                                    "",
                                                    "  ",
                                                    "Multiple frames in a packet from stream 0",
                                                    "Past duration 0.99 too large",
                                                    "[mp3 @ 0x1] Header missing",
                                                    "video:79kB audio:96kB global headers:0kB muxing overhead: 7%",
                                                    "Stream mapping:",
                                                    // several joins in one line: filtering twice must not cut again
                                                    "x ffmpeg.org)frame= 1 ffmpeg.org)frame= 2 fps=1 size=1kB speed=1x",
                                                    "ffmpeg.org)frame=ffmpeg.org)frame=  ",
                                                    "ffmpeg.org)frame=Past duration 0.5",
                                                    "    title           : size=9kB speed=9x"};
    TConevInput st;
    st.HideEncoderOutput = hidden;
    st.ExpectedFrames = 3000;
    TConevCache cache;
    QStringList cached, full;
    // A fixed seed makes every run perform the same 3000 steps. The generator's upper bits are
    // used because its low bits repeat quickly.
    quint32 seed = 12345;
    auto next = [&seed](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 3000; ++step) {
        const quint32 move = next(100);
        const QString line = pool.at(next(quint32(pool.size())));
        // About 2 % of steps clear the list as a new run does, 38 % overwrite the last line as a
        // redraw does, and the rest append. An overwrite on an empty list becomes an append.
        if (move < 2) {
            cached.clear();
        } else if (move < 40 && !cached.isEmpty()) {
            cached.last() = line;
        } else {
            cached << line;
        }
        // The copy is taken before either call because conev may filter its list in place; after
        // both calls the two lists must still be equal.
        full = cached;
        const TProgressView a = conev(cached, st, ConevTexts(), &cache);
        const TProgressView b = conev(full, st);
        QCOMPARE(cached, full);
        QCOMPARE(a.Changed, b.Changed);
        QCOMPARE(a.Percent, b.Percent);
        QCOMPARE(a.StatusHtml, b.StatusHtml);
        QCOMPARE(a.OutputLines, b.OutputLines);
        QCOMPARE(a.Figures.SpeedHtml, b.Figures.SpeedHtml);
        QCOMPARE(a.Figures.Fps, b.Figures.Fps);
    }
}

void TestConev::cacheGivesTheSameViewsOnCapturedOutput()
{
    // A real conversion's lines, replayed as the runner delivers them (progress lines redraw each other), with
    // joined banners mixed in; the cached and the full computation must agree after every line.
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.mp4"));
    // The title holds progress-like fields that FFmpeg echoes while converting, so they must never
    // become figures.
    QVERIFY(MakeClip(in, {"-c:v", "mpeg4", "-c:a", "aac", "-metadata", "title=size=1kB speed=9x"}, 2.0));
    QStringList emitted, scratch;
    // Progress is requested every 0.05 seconds to get many redraws. Each line is collected through
    // the callback, and scratch is only the runner's own output list.
    const std::uint32_t rc = RunConsole(
        FFmpegPath(), {"-y", "-stats_period", "0.05", "-i", in, "-c:v", "mpeg4", "-c:a", "mp2", dir.filePath("o.avi")},
        scratch, [&](std::uint32_t, const QString& line) { emitted << line; }, dir.path());
    QCOMPARE(rc, 0u);
    QVERIFY(emitted.size() > 20);
    for (const bool hidden : {false, true}) {
        TConevInput st;
        st.HideEncoderOutput = hidden;
        st.ExpectedFrames = 50;
        TConevCache cache;
        QStringList cached;
        bool lastWasProgress = false;
        for (qsizetype i = 0; i < emitted.size(); ++i) {
            QString line = emitted.at(i);
            // Every seventh line, starting at index 3, gets banner text joined in front, as seen
            // when a banner runs into a progress line.
            if (i % 7 == 3)
                line = "libavutil (ffmpeg.org)frame=ffmpeg.org)frame=" + line;
            const bool progress = line.startsWith(QLatin1String("frame=")) || line.startsWith(QLatin1String("size="));
            // A progress line that directly follows another replaces it, as a carriage-return
            // redraw does, and every other line is appended.
            if (progress && lastWasProgress && !cached.isEmpty())
                cached.last() = line;
            else
                cached << line;
            lastWasProgress = progress;
            QStringList full = cached;
            const TProgressView a = conev(cached, st, ConevTexts(), &cache);
            const TProgressView b = conev(full, st);
            QCOMPARE(cached, full);
            QCOMPARE(a.StatusHtml, b.StatusHtml);
            QCOMPARE(a.OutputLines, b.OutputLines);
            QCOMPARE(a.Percent, b.Percent);
        }
    }
}

// First checks that the filter splits a banner joined to a progress line. Then it runs a real
// conversion through TProgressFeed and checks every view it delivered, ending with the summary
// line at the bottom of the output.
void TestConev::realFFmpegOutput()
{
    // A banner that ran into the progress line is freed from it.
    QStringList joined{"libavfilter 7.16 (www.ffmpeg.org)frame=  12 fps=0.0 size=1kB speed=1x"};
    FilterEncoderOutput(joined);
    QCOMPARE(joined, QStringList{"frame=  12 fps=0.0 size=1kB speed=1x"});

    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.mp4"));
    QVERIFY(MakeClip(in, {"-c:v", "mpeg4", "-c:a", "aac"}, 2.0));
    TStopFlags flags;
    // Nothing sets the stop flags, so the conversion runs to its end.
    TStopControl stop(flags);
    TConevInput st;
    st.FileNo = 1;
    st.FilesTotal = 1;
    st.ExpectedFrames = 50;
    QStringList output;
    QList<TProgressView> views;
    {
        TProgressFeed feed(output, st, stop, [&](const TProgressView& v) { views << v; });
        feed.Install();
        const std::uint32_t rc =
            RunConsole(FFmpegPath(), {"-y", "-i", in, "-c:v", "mpeg4", "-c:a", "mp2", dir.filePath("out.avi")},
                       output, {}, dir.path());
        QCOMPARE(rc, 0u);
    }
    QVERIFY(!views.isEmpty());
    for (const TProgressView& v : views)
        QVERIFY(!v.OutputText().contains(QStringLiteral("Press [q]")) && !v.OutputText().contains("ffmpeg version"));
    const TProgressView& last = views.last();
    // The last view must report all 50 expected frames, and so 100 %.
    QCOMPARE(last.Percent, 100);
    QCOMPARE(last.Figures.Frames, QStringLiteral("50"));
    QVERIFY(last.Figures.SizeHtml.startsWith(QStringLiteral("<b>")) && last.Figures.SizeHtml.endsWith(" KB</b>"));
    QVERIFY(last.StatusHtml.contains(QStringLiteral("Frame: 50 / ~50")));
    QCOMPARE(last.AppTitle, QStringLiteral("100% Corvana 1.5  [64-bit]"));
    QVERIFY(output.last().contains(QStringLiteral("muxing overhead:")));
}

QTEST_GUILESS_MAIN(TestConev)
#include "test_conev.moc"
