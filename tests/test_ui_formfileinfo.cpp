// The file information window on real clips: captions and names, the analysis shown per stream with the
// selectors switching streams, the stream grid, copy and save of the report, links, and the newest request
// winning over older ones.

#include "core/appparams.h"
#include "core/textutil.h"
#include "lang/appstrings.h"
#include "lang/langswitch.h"
#include "testsupport.h"
#include "ui/formfileinfo.h"
#include "ui/formparts.h"
#include "ui/uiutil.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

using namespace crvn;
using namespace crvn::test;

// A QtTest suite: each private slot other than initTestCase and init runs as a test. initTestCase
// makes the clips once for all of them, and init resets the shared settings before each one.
class TestFormFileInfo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void namesAndTexts();
    void twoAudioStreamsAndSelector();
    void oneStreamEach();
    void copyAndSave();
    void saveCancelled();
    void missingFile();
    void newestRequestWins();
    void linksAndEsc();
    void markupInNamesAndTagsShowsAsText();
    void toolSearchOffTheWindowThread();
    // Supplies ten rows for fitsALaptopScreen: five language files, each at 9 and 11 points.
    void fitsALaptopScreen_data();
    void fitsALaptopScreen();

private:
    // Gives back the label's text, or a "<no name>" marker if no label has that object name, so a
    // missing label shows up as a readable mismatch in the comparison.
    QString Text(TFormFileInfo& w, const char* name)
    {
        auto* l = w.findChild<QLabel*>(QLatin1String(name));
        return l ? l->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
    }
    // The spy is made before ShowFile, so an emission from then on is counted; this returns false
    // if fileShown has not come within 30 seconds.
    bool Show(TFormFileInfo& w, const QString& file);

    // Holds every clip and report the tests write; it is removed when the test object goes away.
    QTemporaryDir m_dir;
    // One mpeg4 video and two audio streams: AAC stereo 44100 Hz tagged eng, then MP3 mono 22050
    // Hz tagged ger.
    QString m_twoAudio;
    // One video and one audio stream, so both stream selectors hold a single entry.
    QString m_oneAudio;
};

// Needs an FFmpeg to build the clips. The lavfi sources fix the values the tests compare: 320x240
// at 25 frames a second, and sines at 44100 and 22050 Hz.
void TestFormFileInfo::initTestCase()
{
    QVERIFY(!FFmpegPath().isEmpty());
    SetAppDirOverride(test::ProgramFolder(m_dir.path()));
    m_twoAudio = m_dir.filePath(QStringLiteral("two audio.mkv"));
    const QString lavfi = QStringLiteral("lavfi");
    QString out;
    // RunProgram must give exit code 0. The -ac and -metadata options per audio stream produce the
    // channel counts ("2", "1") and the "(eng)" grid label checked later.
    QCOMPARE(RunProgram(FFmpegPath(),
                        {"-hide_banner",
                         "-y",
                         "-f",
                         lavfi,
                         "-i",
                         "testsrc=size=320x240:rate=25:duration=1",
                         "-f",
                         lavfi,
                         "-i",
                         "sine=frequency=440:sample_rate=44100:duration=1",
                         "-f",
                         lavfi,
                         "-i",
                         "sine=frequency=880:sample_rate=22050:duration=1",
                         "-map",
                         "0:v",
                         "-map",
                         "1:a",
                         "-map",
                         "2:a",
                         "-c:v",
                         "mpeg4",
                         "-c:a:0",
                         "aac",
                         "-ac:a:0",
                         "2",
                         "-c:a:1",
                         "libmp3lame",
                         "-ac:a:1",
                         "1",
                         "-metadata:s:a:0",
                         "language=eng",
                         "-metadata:s:a:1",
                         "language=ger",
                         m_twoAudio},
                        &out),
             0);
    // MakeClip gives the mpeg4 plus AAC pair that the single-stream checks expect.
    m_oneAudio = m_dir.filePath(QStringLiteral("one.mp4"));
    QVERIFY(MakeClip(m_oneAudio, {"-c:v", "mpeg4", "-c:a", "aac"}));
}

// Runs before every test. Clearing the queued answers keeps a leftover answer from one test out of
// the next test's dialogs, and SetEN undoes any language switch.
void TestFormFileInfo::init()
{
    InitAppParams(AppParams);
    AppParams.ffmpeg = FFmpegPath();
    LocateMediaInfoDll(AppParams);
    AppStrings.SetEN();
    Ask::ClearAnswers();
}

// Waits on fileShown only; unlike a plain count check, it relies on the signal coming after
// ShowFile returns.
bool TestFormFileInfo::Show(TFormFileInfo& w, const QString& file)
{
    QSignalSpy shown(&w, &TFormFileInfo::fileShown);
    w.ShowFile(file);
    return shown.wait(30000);
}

// Checks a fresh window with no file: its title, its captions, the headers of the stream grid, its
// buttons and actions, and its size limits, first in English and then in German.
void TestFormFileInfo::namesAndTexts()
{
    TFormFileInfo w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Video file properties"));
    QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const QList<QPair<const char*, const char*>> labels = {
        {"lblFileNameDesc", "File name:"},
        {"lblDirectoryDesc", "Directory:"},
        {"lblFileSizeDesc", "File size:"},
        {"lblNumberOfDataStreamsDesc", "Number of all data streams:"},
        {"lblVideoCodecDesc", "Video codec:"},
        {"lblFPSDesc", "Frames / second:"},
        {"lblVideoStreamIndexDesc", "Stream index:"},
        {"lblAudioFramesDesc", "Samples:"},
        {"lblVideoDelayDesc", "Video delay:"},
        {"lblAudioLanguageDesc", "Language:"},
        {"lblDataStreams", "  Data streams   (FFmpeg)"},
    };
    // Each pair is an object name and the English text its description label must carry.
    for (const auto& [name, text] : labels)
        QCOMPARE(Text(w, name), QString::fromUtf8(text));
    QCOMPARE(w.findChild<THeaderPanel*>("pnGeneralInfo")->Caption(), QStringLiteral("General info"));
    QCOMPARE(w.findChild<THeaderPanel*>("pnVideoStream")->Caption(), QStringLiteral("Video stream"));
    QCOMPARE(w.findChild<THeaderPanel*>("pnAudioStream")->Caption(), QStringLiteral("Audio stream"));
    QVERIFY(w.findChild<THeaderPanel*>("pnVideoStream")->findChild<QComboBox*>("cbVideoStreamNo"));
    QVERIFY(w.findChild<THeaderPanel*>("pnAudioStream")->findChild<QComboBox*>("cbAudioStreamNo"));
    QVERIFY(w.findChild<QLabel*>("lblFormat")->font().bold());
    // Every value label is empty until a file is shown.
    for (const char* name : {"lblFileName", "lblDirectory", "lblFileSize", "lblVideoCodec", "lblAudioCodec"})
        QCOMPARE(Text(w, name), QString());

    auto* ng = w.findChild<QTableWidget*>("ng");
    QVERIFY(ng);
    QCOMPARE(ng->horizontalHeaderItem(0)->text(), QStringLiteral("Stream"));
    QCOMPARE(ng->horizontalHeaderItem(1)->text(), QStringLiteral("Details"));
    QCOMPARE(ng->columnWidth(0), 110);
    QCOMPARE(ng->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(ng->selectionBehavior(), QAbstractItemView::SelectRows);

    QCOMPARE(w.findChild<QPushButton*>("btnCopy")->text(), QStringLiteral("Copy"));
    QCOMPARE(w.findChild<QPushButton*>("btnSave")->text(), QStringLiteral("Save..."));
    QCOMPARE(w.findChild<QPushButton*>("btnClose")->text(), QStringLiteral("Close"));
    QCOMPARE(w.findChild<QAction*>("actCopyToClipboard")->text(), QStringLiteral("Copy to the Clipboard"));
    QCOMPARE(w.findChild<QAction*>("actEsc")->shortcut(), QKeySequence(Qt::Key_Escape));
    // The window can grow at most 300 pixels wider than its minimum.
    QCOMPARE(w.maximumWidth(), w.minimumWidth() + 300);
    QVERIFY(w.minimumHeight() > 0);
    // A new window opens at exactly its minimum size.
    QCOMPARE(w.size(), w.minimumSize());

    // A switch to German re-texts the window through the language subscription; the longer texts widen it.
    const int englishWidth = w.minimumWidth();
    // Loads the German file from the source tree. NotifyLangChanged then reaches the window
    // through its language subscription, with no direct call on it.
    SetLanguage(QStringLiteral("German.ini"), QStringLiteral(CORVANA_SOURCE_DIR "/lang/German.ini"));
    NotifyLangChanged();
    // Makes sure the caption really changed, or the equality checks below would pass while still
    // in English.
    QVERIFY(AppStrings.FileInfo.Caption != QLatin1String("Video file properties"));
    QCOMPARE(w.windowTitle(), AppStrings.FileInfo.Caption);
    QCOMPARE(Text(w, "lblNumberOfDataStreamsDesc"), AppStrings.FileInfo.lblNumberOfDataStreams);
    QCOMPARE(ng->horizontalHeaderItem(1)->text(), AppStrings.FileInfo.ColumnTitle_Details);
    QCOMPARE(w.findChild<QPushButton*>("btnCopy")->text(), AppStrings.FileInfo.btnCopy);
    // The minimum may only grow with the longer texts, and the +300 rule still holds after the
    // switch.
    QVERIFY(w.minimumWidth() >= englishWidth);
    QCOMPARE(w.maximumWidth(), w.minimumWidth() + 300);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // After showing, the layout is done; a label at least as wide as its size hint is not cut.
    for (const char* name : {"lblNumberOfDataStreamsDesc", "lblBitsPerSampleDesc", "lblVideoEncodedLibraryDesc"}) {
        auto* l = w.findChild<QLabel*>(QLatin1String(name));
        QVERIFY2(l->width() >= l->sizeHint().width(), name);
    }
    // Goes back to English so the rest of this test run sees English texts.
    AppStrings.SetEN();
}

// Analyses the two-audio clip and checks the general, video and audio values, the grid, switching
// between the audio streams, and clearing.
void TestFormFileInfo::twoAudioStreamsAndSelector()
{
    TFormFileInfo w;
    QVERIFY(Show(w, m_twoAudio));
    QCOMPARE(w.FileName(), m_twoAudio);
    QVERIFY(Text(w, "lblFileName").contains(QStringLiteral("two audio.mkv")));
    // The directory is compared in HTML-escaped form, as the label holds it.
    QVERIFY(Text(w, "lblDirectory").contains(m_dir.path().toHtmlEscaped()));
    const qint64 size = QFileInfo(m_twoAudio).size();
    // Expects the short size, then the exact byte count with separators in brackets, then "
    // bytes)".
    QCOMPARE(Text(w, "lblFileSize"),
             GetFileSizeStr(size) + QStringLiteral(" (") + IntToStrSep(size) + QStringLiteral(" bytes)"));
    QCOMPARE(Text(w, "lblNumberOfAudioStreams"), QStringLiteral("2"));
    QCOMPARE(Text(w, "lblNumberOfVideoStreams"), QStringLiteral("1"));
    QCOMPARE(Text(w, "lblResolution"), QStringLiteral("320 x 240"));
    QCOMPARE(Text(w, "lblFPS"), QStringLiteral("25.00"));

    auto* cbAudio = w.findChild<QComboBox*>("cbAudioStreamNo");
    auto* cbVideo = w.findChild<QComboBox*>("cbVideoStreamNo");
    // A selector is enabled only when it has more than one entry: audio has 2 and is on, video has
    // 1 and is off.
    QCOMPARE(cbAudio->count(), 2);
    QVERIFY(cbAudio->isEnabled());
    QCOMPARE(cbAudio->currentIndex(), 0);
    QCOMPARE(cbVideo->count(), 1);
    QVERIFY(!cbVideo->isEnabled());
    QVERIFY2(Text(w, "lblAudioCodec").startsWith(QStringLiteral("AAC")), qPrintable(Text(w, "lblAudioCodec")));
    QCOMPARE(Text(w, "lblChannels"), QStringLiteral("2"));
    QCOMPARE(Text(w, "lblSamplingRate"), QStringLiteral("44 100 Hz"));
    // The sample count is shown as an estimate, with a "~ " prefix.
    QVERIFY(Text(w, "lblAudioFrames").startsWith(QStringLiteral("~ ")));

    auto* ng = w.findChild<QTableWidget*>("ng");
    // One grid row per stream, 1 video + 2 audio = 3. Row 1 is the first audio stream, labelled in
    // FFmpeg's "#0:1(eng)" form from its language tag.
    QCOMPARE(ng->rowCount(), 3);
    QCOMPARE(ng->item(1, 0)->text(), QStringLiteral("Stream #0:1(eng)"));
    QVERIFY2(ng->item(1, 1)->text().startsWith(QStringLiteral("Audio: aac")), qPrintable(ng->item(1, 1)->text()));

    // The selector analyses the file again and shows the second audio stream.
    QSignalSpy shown(&w, &TFormFileInfo::fileShown);
    // Changing the index starts a new analysis; fileShown comes again once the second stream's
    // values are in.
    cbAudio->setCurrentIndex(1);
    QVERIFY(shown.wait(30000));
    QCOMPARE(cbAudio->currentIndex(), 1);
    QCOMPARE(cbAudio->count(), 2);
    // The MP3 stream reports as "MPEG Audio", with 1 channel at 22050 Hz.
    QVERIFY2(Text(w, "lblAudioCodec").startsWith(QStringLiteral("MPEG Audio")), qPrintable(Text(w, "lblAudioCodec")));
    QCOMPARE(Text(w, "lblChannels"), QStringLiteral("1"));
    QCOMPARE(Text(w, "lblSamplingRate"), QStringLiteral("22 050 Hz"));
    // Choosing another audio stream leaves the video values as they were.
    QCOMPARE(Text(w, "lblResolution"), QStringLiteral("320 x 240"));

    // And back.
    cbAudio->setCurrentIndex(0);
    // The same spy is reused; wait looks only for a new emission.
    QVERIFY(shown.wait(30000));
    QCOMPARE(Text(w, "lblChannels"), QStringLiteral("2"));

    // An empty name clears the window.
    w.ShowFile(QString());
    QCOMPARE(Text(w, "lblFileName"), QString());
    QCOMPARE(Text(w, "lblChannels"), QString());
    QCOMPARE(ng->rowCount(), 0);
}

// With one stream of each kind, the audio selector lists "1", so entries count from 1, and it is
// disabled.
void TestFormFileInfo::oneStreamEach()
{
    TFormFileInfo w;
    QVERIFY(Show(w, m_oneAudio));
    auto* cbAudio = w.findChild<QComboBox*>("cbAudioStreamNo");
    QCOMPARE(cbAudio->count(), 1);
    QCOMPARE(cbAudio->itemText(0), QStringLiteral("1"));
    QVERIFY(!cbAudio->isEnabled());
    // The video codec text carries an "(ID: " part.
    QVERIFY(Text(w, "lblVideoCodec").contains(QStringLiteral("(ID: ")));
}

// reportDone carries a success flag. Copy and Save both produce the same report, whose lines end
// in CR LF.
void TestFormFileInfo::copyAndSave()
{
    TFormFileInfo w;
    QVERIFY(Show(w, m_twoAudio));
    QApplication::clipboard()->clear();
    QSignalSpy done(&w, &TFormFileInfo::reportDone);
    w.findChild<QPushButton*>("btnCopy")->click();
    QVERIFY(done.wait(30000));
    QCOMPARE(done.takeFirst().at(0).toBool(), true);
    const QString copied = QApplication::clipboard()->text();
    // The report opens with a fixed title line and lists each audio stream by number, the video
    // stream, and a CRC32 written with "$".
    QVERIFY(copied.startsWith(QStringLiteral("Corvana 1.5  [64-bit] - Video file information report\r\n")));
    QVERIFY(copied.contains(QStringLiteral("\r\nFile: ") + m_twoAudio + QStringLiteral("\r\n")));
    QVERIFY(copied.contains(QStringLiteral("\r\nAUDIO STREAM 2\r\n")));
    QVERIFY(copied.contains(QStringLiteral("\r\nVIDEO STREAM\r\n")));
    QVERIFY(copied.contains(QStringLiteral("CRC32: $")));
    QVERIFY(copied.endsWith(QStringLiteral("\r\n")));

    // Save proposes "<file>_info.txt"; a name without extension gets ".txt"; lines end in CR LF.
    const QString target = m_dir.filePath(QStringLiteral("report"));
    // The queued answer is the name that the "Save..." prompt gives back; AskedLog records the
    // prompt by its title.
    Ask::QueueAnswer(target);
    w.findChild<QPushButton*>("btnSave")->click();
    QCOMPARE(Ask::AskedLog(), QStringList{QStringLiteral("Save: Save...")});
    QVERIFY(done.wait(30000));
    QCOMPARE(done.takeFirst().at(0).toBool(), true);
    // "report" had no extension, so ".txt" was added.
    const QByteArray saved = ReadBytes(target + QStringLiteral(".txt"));
    QCOMPARE(QString::fromUtf8(saved), copied);
    // Equal counts mean every LF is preceded by a CR.
    QCOMPARE(saved.count("\r\n"), saved.count('\n'));

    // An unwritable target is reported, not claimed as saved.
    Ask::ClearAnswers();
    // A folder that does not exist makes the write fail. The second answer closes the error box,
    // which must follow the save prompt as a "Message: Cannot write" entry.
    Ask::QueueAnswer(m_dir.filePath(QStringLiteral("no/such/folder/r.txt")));
    Ask::QueueAnswer(int(QMessageBox::Ok));
    // The actSave action goes the same way as the Save button.
    w.findChild<QAction*>("actSave")->trigger();
    QVERIFY(done.wait(30000));
    // A failed write reports false rather than success.
    QCOMPARE(done.takeFirst().at(0).toBool(), false);
    QCOMPARE(Ask::AskedLog().size(), 2);
    QVERIFY(Ask::AskedLog().at(1).startsWith(QStringLiteral("Message: Cannot write")));
}

// An empty answer cancels the save prompt. Then no reportDone comes within 300 ms and no
// "_info.txt" file appears in the folder.
void TestFormFileInfo::saveCancelled()
{
    TFormFileInfo w;
    QVERIFY(Show(w, m_oneAudio));
    QSignalSpy done(&w, &TFormFileInfo::reportDone);
    Ask::QueueAnswer(QString());
    w.SaveReport();
    QVERIFY(!done.wait(300));
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*_info.txt")}), QStringList());
}

void TestFormFileInfo::missingFile()
{
    // A file that has gone away shows its name and folder; the report cannot be made and nothing is copied.
    TFormFileInfo w;
    const QString gone = m_dir.filePath(QStringLiteral("gone.mp4"));
    QVERIFY(Show(w, gone));
    // The name is still a link to "open", and the size reads zero bytes in both forms.
    QCOMPARE(Text(w, "lblFileName"), QStringLiteral("<a href=\"open\">gone.mp4</a>"));
    QCOMPARE(Text(w, "lblFileSize"), QStringLiteral(" 0 bytes (0 bytes)"));
    QCOMPARE(Text(w, "lblAudioCodec"), QString());
    // A missing file gives no streams, so the audio selector is empty.
    QCOMPARE(w.findChild<QComboBox*>("cbAudioStreamNo")->count(), 0);

    QApplication::clipboard()->setText(QStringLiteral("before"));
    // Answers the message box shown when the report cannot be made; the clipboard keeps "before".
    Ask::QueueAnswer(int(QMessageBox::Ok));
    QSignalSpy done(&w, &TFormFileInfo::reportDone);
    w.CopyToClipboard();
    QVERIFY(done.wait(30000));
    QCOMPARE(done.takeFirst().at(0).toBool(), false);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    QCOMPARE(Ask::AskedLog().size(), 1);
}

// Four requests are made back to back. Only the last one is shown, with a single fileShown, once
// Busy turns false.
void TestFormFileInfo::newestRequestWins()
{
    TFormFileInfo w;
    QSignalSpy shown(&w, &TFormFileInfo::fileShown);
    w.ShowFile(m_twoAudio);
    w.ShowFile(m_oneAudio);
    w.ShowFile(m_dir.filePath(QStringLiteral("gone.mp4")));
    w.ShowFile(m_twoAudio);
    QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 30000);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(w.FileName(), m_twoAudio);
    QCOMPARE(Text(w, "lblNumberOfAudioStreams"), QStringLiteral("2"));

    // Clearing drops a refresh still under way.
    w.ShowFile(m_oneAudio);
    w.ShowFile(QString());
    QTRY_VERIFY_WITH_TIMEOUT(!w.Busy(), 30000);
    QTest::qWait(50);
    QCOMPARE(w.FileName(), QString());
    QCOMPARE(shown.count(), 1);
}

// A TUrlCatcher takes "file" URLs through its "open" slot. Emitting linkActivated acts as a click:
// the name opens the file and the folder label opens the folder, in that order.
void TestFormFileInfo::linksAndEsc()
{
    TUrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    TFormFileInfo w;
    QVERIFY(Show(w, m_twoAudio));
    emit w.findChild<QLabel*>("lblFileName")->linkActivated(QStringLiteral("open"));
    emit w.findChild<QLabel*>("lblDirectory")->linkActivated(QStringLiteral("open"));
    QCOMPARE(catcher.urls, (QList<QUrl>{QUrl::fromLocalFile(m_twoAudio), QUrl::fromLocalFile(m_dir.path())}));
    // Removed so that later tests open links the normal way.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Escape pressed on the grid hides the window through actEsc.
    QTest::keyClick(w.findChild<QTableWidget*>("ng"), Qt::Key_Escape);
    QTRY_VERIFY(!w.isVisible());
}

// The lambda reads text the way a QLabel in auto format would. If Qt::mightBeRichText says it is
// markup, it is parsed as HTML and turned to plain text; otherwise it stays as it is.
void TestFormFileInfo::markupInNamesAndTagsShowsAsText()
{
    // File names and the texts a file's tags carry are shown as they are, never read as markup.
    const auto rendered = [](const QString& text) {
        if (!Qt::mightBeRichText(text))
            return text;
        QTextDocument doc;
        doc.setHtml(text);
        return doc.toPlainText();
    };
    TFormFileInfo w;
    // The labels are filled from a hand-built TVideoFileInfo through UpdateList, with no analysis
    // run.
    TVideoFileInfo vfi;
    vfi.FileName = QStringLiteral("/tmp/<h1>big<h1>.mp4");
    vfi.Format = QStringLiteral("<b>MPEG-4</b>");
    vfi.EncodedApplication = QStringLiteral("<none>");
    vfi.NumberOfVideoStreams = 1;
    vfi.VideoStreams[0].Codec = QStringLiteral("<i>AVC</i>");
    w.UpdateList(vfi, 1, 1);
    for (const char* name : {"lblFormat", "lblEncodedApplication", "lblVideoCodec"}) {
        auto* l = w.findChild<QLabel*>(QLatin1String(name));
        // The text still starts with '<', and the label is at least as wide as the raw string, so
        // the tags are shown rather than hidden. The rendered tooltip matches the text, so the
        // tooltip is escaped.
        QVERIFY(l->text().startsWith(u'<'));
        QVERIFY2(l->sizeHint().width() >= QFontMetrics(l->font()).horizontalAdvance(l->text()), name);
        QCOMPARE(rendered(l->toolTip()), l->text());
    }
    QCOMPARE(rendered(w.findChild<QLabel*>("lblFileName")->toolTip()), vfi.FileName);
    // The name label escapes the name inside its link markup.
    QVERIFY(Text(w, "lblFileName").contains(QStringLiteral("&lt;h1&gt;big&lt;h1&gt;.mp4")));
}

void TestFormFileInfo::toolSearchOffTheWindowThread()
{
    // With no FFmpeg at hand every refresh searches the folders around the program for a shared copy, which takes
    // long beside an installed program; the search runs with the analysis, off the window thread.
    QTemporaryDir root;
    bool released = false;
    {
        TToolSearchGate gate(root.path());
        TFormFileInfo w;
        QSignalSpy shown(&w, &TFormFileInfo::fileShown);
        w.ShowFile(m_oneAudio);
        // Release is called only after ShowFile has returned, and the file's result is waited on
        // after that.
        released = gate.Release();
        QVERIFY(shown.count() > 0 || shown.wait(30000));
        QCOMPARE(w.FileName(), m_oneAudio);
    }
    QVERIFY(released);
}

void TestFormFileInfo::fitsALaptopScreen_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("points");
    for (const char* f : {"English.ini", "German.ini", "French.ini", "Spanish.ini", "Polish.ini"})
        for (int points : {9, 11})
            QTest::addRow("%s %d pt", f, points) << QString::fromLatin1(f) << points;
}

// The font size and language change for the whole application, so both are saved and restored
// around the window's scope.
void TestFormFileInfo::fitsALaptopScreen()
{
    // Whatever the language and a somewhat larger desktop font, the window's minimum fits a screen 1280 pixels
    // wide with its frame; at that minimum no description is cut (long values are).
    QFETCH(QString, file);
    QFETCH(int, points);
    const QFont appFont = QApplication::font();
    QFont f = appFont;
    f.setPointSize(points);
    QApplication::setFont(f);
    SetLanguage(file, QStringLiteral(CORVANA_SOURCE_DIR "/lang/") + file);
    {
        TFormFileInfo w;
        QVERIFY(Show(w, m_twoAudio));
        // A 1280-pixel screen leaves 20 pixels for the frame, so the limit is 1260; at least 1000
        // rules out a collapsed layout.
        QVERIFY2(w.minimumWidth() <= 1280 - 20, qPrintable(QString::number(w.minimumWidth())));
        QVERIFY(w.minimumWidth() >= 1000);
        QCOMPARE(w.maximumWidth(), w.minimumWidth() + 300);
        w.show();
        w.resize(w.minimumSize());
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.size(), w.minimumSize());
        // Every label whose object name ends in "Desc" is checked; value labels may be cut.
        for (QLabel* l : w.findChildren<QLabel*>(QRegularExpression(QStringLiteral("Desc$"))))
            QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->objectName()));
    }
    QApplication::setFont(appFont);
    AppStrings.SetEN();
}

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestFormFileInfo)
#include "test_ui_formfileinfo.moc"
