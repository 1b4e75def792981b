// The conversion settings panel: the binding table in both directions, the control-state rules applied to the
// real controls, profiles through the panel against the command-line program, validation, texts, info buttons.

#include "core/appparams.h"
#include "encoder/builder.h"
#include "encoder/ffanalysis.h"
#include "lang/appstrings.h"
#include "lang/langswitch.h"
#include "media/videofileinfo.h"
#include "settings/profilelist.h"
#include "settings/profiles.h"
#include "testsupport.h"
#include "ui/formtextview.h"
#include "ui/ownerdrawcombo.h"
#include "ui/panelsettings.h"
#include "ui/uiutil.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

using namespace crvn;

namespace {

using TMutation = std::function<void(EncoderSettings&)>;

// One non-default value per bound field. The job options (rbOutDir..., edOutDir, cbOutputExists,
// cbAfterConversion, chKeepDates) belong to the output panel of the main window.
const std::vector<std::pair<const char*, TMutation>>& Mutations()
{
    // Built once and shared by every test. The order must equal TPanelSettings::BoundControlNames,
    // because everyFieldIsBound compares the two lists. Each entry changes one field away from its
    // default, and the name is both the data-row label and the name of the control that shows the
    // field. The meParams value holds quotes and a line break, so a multi-line text has to survive
    // the round trip unchanged.
    static const std::vector<std::pair<const char*, TMutation>> m = {
        {"pcVideoFormat", [](EncoderSettings& e) { e.pcVideoFormat = tsMpg; }},
        {"cbAviVideoCodec", [](EncoderSettings& e) { e.cbAviVideoCodec = 7; }},
        {"cbAviVideoThreads", [](EncoderSettings& e) { e.cbAviVideoThreads = QStringLiteral("12"); }},
        {"cbAviVideoBitrate", [](EncoderSettings& e) { e.cbAviVideoBitrate = QStringLiteral("1234"); }},
        {"cbAviVideoFPS", [](EncoderSettings& e) { e.cbAviVideoFPS = QStringLiteral("23.976"); }},
        {"cbAviVideoAspect", [](EncoderSettings& e) { e.cbAviVideoAspect = QStringLiteral("2.35"); }},
        {"chAviVideo2Pass", [](EncoderSettings& e) { e.chAviVideo2Pass = true; }},
        {"chAviVideoDontCopy", [](EncoderSettings& e) { e.chAviVideoDontCopy = true; }},
        {"cbMpgVideo", [](EncoderSettings& e) { e.cbMpgVideo = 1; }},
        {"cbMpegVersion", [](EncoderSettings& e) { e.cbMpegVersion = 1; }},
        {"cbMpgVideoBitrate", [](EncoderSettings& e) { e.cbMpgVideoBitrate = QStringLiteral("27000"); }},
        {"cbMpgVideoFPS", [](EncoderSettings& e) { e.cbMpgVideoFPS = QStringLiteral("29,97"); }},
        {"chMpgVideo2Pass", [](EncoderSettings& e) { e.chMpgVideo2Pass = true; }},
        {"chMpgVideoDontCopy", [](EncoderSettings& e) { e.chMpgVideoDontCopy = true; }},
        {"cbAudioCodec", [](EncoderSettings& e) { e.cbAudioCodec = 6; }},
        {"cbAudioBitrate", [](EncoderSettings& e) { e.cbAudioBitrate = QStringLiteral("100"); }},
        {"cbAudioSampling", [](EncoderSettings& e) { e.cbAudioSampling = QStringLiteral("22050"); }},
        {"cbAudioChannels", [](EncoderSettings& e) { e.cbAudioChannels = 3; }},
        {"tbAudioVolume", [](EncoderSettings& e) { e.tbAudioVolume = 250; }},
        {"chAudioDontCopy", [](EncoderSettings& e) { e.chAudioDontCopy = true; }},
        {"cbAudioTrackNo", [](EncoderSettings& e) { e.cbAudioTrackNo = 2; }},
        {"cbResolution", [](EncoderSettings& e) { e.cbResolution = 5; }},
        {"udResWidth", [](EncoderSettings& e) { e.udResWidth = 1280; }},
        {"udResHeight", [](EncoderSettings& e) { e.udResHeight = 720; }},
        {"udCropTop", [](EncoderSettings& e) { e.udCropTop = 8; }},
        {"udCropBottom", [](EncoderSettings& e) { e.udCropBottom = 16; }},
        {"udCropLeft", [](EncoderSettings& e) { e.udCropLeft = 24; }},
        {"udCropRight", [](EncoderSettings& e) { e.udCropRight = 4096; }},
        {"cbInterlacing", [](EncoderSettings& e) { e.cbInterlacing = 2; }},
        {"chVideoFourcc", [](EncoderSettings& e) { e.chVideoFourcc = true; }},
        {"cbVideoTag", [](EncoderSettings& e) { e.cbVideoTag = QStringLiteral("abcd"); }},
        {"chBrightness", [](EncoderSettings& e) { e.chBrightness = true; }},
        {"tbBrightness", [](EncoderSettings& e) { e.tbBrightness = -17; }},
        {"chSaturation", [](EncoderSettings& e) { e.chSaturation = true; }},
        {"tbSaturation", [](EncoderSettings& e) { e.tbSaturation = 29; }},
        {"chFlipHorizontal", [](EncoderSettings& e) { e.chFlipHorizontal = true; }},
        {"chFlipVertical", [](EncoderSettings& e) { e.chFlipVertical = true; }},
        {"chNegative", [](EncoderSettings& e) { e.chNegative = true; }},
        {"chRotate", [](EncoderSettings& e) { e.chRotate = true; }},
        {"cbRotate", [](EncoderSettings& e) { e.cbRotate = QStringLiteral("37"); }},
        {"chConvertColors", [](EncoderSettings& e) { e.chConvertColors = true; }},
        {"cbConvertColors", [](EncoderSettings& e) { e.cbConvertColors = 1; }},
        {"meParams",
         [](EncoderSettings& e) { e.meParams = QStringLiteral("-metadata title=\"A b\"\n-movflags +faststart"); }},
    };
    return m;
}

// Each call builds a fresh record filled by SetDefaultParams, so callers can change it without
// affecting other uses.
EncoderSettings Defaults()
{
    EncoderSettings es;
    SetDefaultParams(es);
    return es;
}

// findChild searches all descendants. qFatal stops the whole run at a missing name, instead of
// letting a test go on with a null pointer.
template <class W> W* Child(QWidget& p, const char* name)
{
    W* w = p.findChild<W*>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// What the main window does on SettingsChanged.
void Wire(TPanelSettings& p)
{
    // Reads the controls into a fresh record, works out the states with empty inputs, and applies
    // them. Tests that check enabling call this first, because these rules reach the panel only
    // through this signal.
    QObject::connect(&p, &TPanelSettings::SettingsChanged, &p, [&p] {
        EncoderSettings es;
        p.ReadFromControls(es);
        p.ApplyControlStates(InitControls(TControlInputs{}, es));
    });
}

// RuledControlNames also lists controls that belong to the main window: every name starting with
// "act", plus btnConvert and edOutDir. Tests skip these when looking up the panel's children.
bool IsWindowControl(const char* name)
{
    const QByteArray n(name);
    return n.startsWith("act") || n == "btnConvert" || n == "edOutDir";
}

} // namespace

// Tests the conversion settings panel. It runs in a temporary program folder that holds copies of
// the shipped profiles and a short clip, and it replaces the URL opener with a recorder.
class TestPanelSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void everyFieldIsBound();
    void outOfListIndexesShowTheDefault();
    void ruledNamesResolve();

    void controlStates_data();
    void controlStates();
    void lockAndCollapse();

    void shippedProfiles_data();
    void shippedProfiles();
    void profileCombo();
    void profileActions();
    void malformedProfiles();

    void validation_data();
    void validation();
    void languageSwitch();
    void resolutionColours_data();
    void resolutionColours();
    void infoButtons();
    void ffmpegHelpFailures();

    void screenshots();

private:
    // Holds the program folder, profiles, data, clip and scratch files. It is removed when the
    // test object is destroyed.
    QTemporaryDir m_dir;
    // The clip path has a space in its name, so the preview and the command-line program both have
    // to quote it.
    QString m_clip;
    // Every URL the panel asked to open, in order.
    QList<QUrl> m_opened;
    // What the replaced URL opener returns. Setting it false makes the panel behave as if nothing
    // on the desktop could open the file.
    bool m_openerWorks = true;
};

// The app-folder override is set before InitAppParams, which fills ProfilesDir and DataDir; both
// folders are created right after.
void TestPanelSettings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    SetAppDirOverride(test::ProgramFolder(m_dir.path()));
    InitAppParams(AppParams);
    QDir().mkpath(AppParams.ProfilesDir);
    QDir().mkpath(AppParams.DataDir);
    // Copying the shipped profiles lets tests add and delete profiles without touching the source
    // tree.
    const QDir shipped(QStringLiteral(CORVANA_SOURCE_DIR "/profiles"));
    for (const QString& f : shipped.entryList({QStringLiteral("*.ini")}, QDir::Files))
        QVERIFY(QFile::copy(shipped.filePath(f), AppParams.ProfilesDir + QLatin1Char('/') + f));
    AppParams.ffmpeg = test::FFmpegPath();
    m_clip = m_dir.filePath(QStringLiteral("clip one.mp4"));
    QVERIFY(test::MakeClip(
        m_clip, {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"), QStringLiteral("aac")}));
    // The opener is static, so it is set once for every panel made in this run. It records each
    // URL and returns m_openerWorks.
    TPanelSettings::SetUrlOpener([this](const QUrl& u) {
        m_opened << u;
        return m_openerWorks;
    });
}

void TestPanelSettings::init()
{
    // Clears answers left unused by the previous test, so they cannot answer a dialog in this one.
    Ask::ClearAnswers();
    m_opened.clear();
}

void TestPanelSettings::cleanup()
{
    // Restores English after each test. languageSwitch and others change the shared texts.
    AppStrings.SetEN();
    Ask::ClearAnswers();
}

void TestPanelSettings::roundTrip_data()
{
    // The row is an index into Mutations, or -1 to apply every mutation to one record.
    QTest::addColumn<int>("row"); // -1: every mutation at once
    for (int i = 0; i < int(Mutations().size()); ++i)
        QTest::addRow("%s", Mutations()[std::size_t(i)].first) << i;
    QTest::addRow("all") << -1;
}

void TestPanelSettings::roundTrip()
{
    QFETCH(int, row);
    TPanelSettings p;
    // Two extra track entries, so that the track index 2 set by the mutation exists in the list.
    // An index outside the list is read back as 0.
    p.SetAudioTrackItems(AudioTrackItems(TVideoFileInfo{}) << QStringLiteral("1: a") << QStringLiteral("2: b"));
    EncoderSettings es = Defaults();
    if (row >= 0) {
        Mutations()[std::size_t(row)].second(es);
        // A mutation equal to the default would prove nothing about its binding.
        QVERIFY(!(es == Defaults()));
    } else {
        for (const auto& [name, m] : Mutations())
            m(es);
    }
    p.WriteToControls(es);
    EncoderSettings back = Defaults();
    p.ReadFromControls(back);
    // Compared on its own so a failure prints both texts; the record comparison below reports only
    // true or false.
    QCOMPARE(back.meParams, es.meParams);
    QVERIFY(back == es);

    // The other way round: the controls survive record and back.
    p.WriteToControls(Defaults());
    p.WriteToControls(back);
    EncoderSettings again = Defaults();
    p.ReadFromControls(again);
    QVERIFY(again == es);
}

void TestPanelSettings::everyFieldIsBound()
{
    // Every bound control has a mutation, in the same order, and each named control exists in the
    // panel.
    QStringList mutated;
    for (const auto& [name, m] : Mutations())
        mutated << QLatin1String(name);
    QCOMPARE(TPanelSettings::BoundControlNames(), mutated);
    TPanelSettings p;
    for (const QString& name : mutated)
        QVERIFY2(p.findChild<QWidget*>(name), qPrintable(name));
}

// Indexes outside a list come back as a fallback: resolution 99 gives 0, MPG preset 7 gives 2,
// channels -3 give 0, and track 5 gives 0.
void TestPanelSettings::outOfListIndexesShowTheDefault()
{
    TPanelSettings p;
    EncoderSettings es = Defaults();
    es.cbResolution = 99;
    es.cbMpgVideo = 7;
    es.cbAudioChannels = -3;
    es.cbAudioTrackNo = 5; // the selected file has fewer tracks
    p.WriteToControls(es);
    // Not started from Defaults, so every field checked comes only from the controls.
    EncoderSettings back;
    p.ReadFromControls(back);
    QCOMPARE(back.cbResolution, 0);
    QCOMPARE(back.cbMpgVideo, 2);
    QCOMPARE(back.cbAudioChannels, 0);
    QCOMPARE(back.cbAudioTrackNo, 0);

    // The data folder's lists arrive after the panel was built; selections and the typed tag stay.
    es = Defaults();
    es.cbResolution = 3;
    es.cbVideoTag = QStringLiteral("ab12");
    p.WriteToControls(es);
    const QStringList saved = EncoderLists.Resolutions;
    // The panel reads the list when built. ReloadDataLists picks up the new three entries, and the
    // combo then counts 5: two fixed entries ahead of them plus the three.
    EncoderLists.Resolutions = {QStringLiteral("1 x 1"), QStringLiteral("2 x 2"), QStringLiteral("50%")};
    p.ReloadDataLists();
    // Restored before the checks, so a failure does not leave the shared list changed for later
    // tests.
    EncoderLists.Resolutions = saved;
    QCOMPARE(Child<QComboBox>(p, "cbResolution")->count(), 5);
    p.ReadFromControls(back);
    // The selected index 3 and the typed tag survive the reload.
    QCOMPARE(back.cbResolution, 3);
    QCOMPARE(back.cbVideoTag, QStringLiteral("ab12"));
}

void TestPanelSettings::ruledNamesResolve()
{
    TPanelSettings p;
    int found = 0;
    // Every ruled name except the window's own must resolve to a widget in the panel.
    for (const char* name : RuledControlNames) {
        if (IsWindowControl(name))
            continue;
        QVERIFY2(p.findChild<QWidget*>(QLatin1String(name)), name);
        ++found;
    }
    QCOMPARE(found, RuledControlCount - 16); // 14 actions, btnConvert and edOutDir are the window's
    // Up-down boxes and their edit fields are one control with two names.
    QCOMPARE(Child<QLineEdit>(p, "edCropTop")->parent(), Child<QSpinBox>(p, "udCropTop"));
}

// ---- Control states --------------------------------------------------------------------------------------------

namespace {

// One row of controlStates. Drive changes controls the way a user would. Enabled and Disabled list
// the names to check. ThreadsVisible is 1 or 0 when the threads controls must be shown or hidden.
struct TStateCase
{
    std::function<void(TPanelSettings&)> Drive;
    QStringList Enabled;
    QStringList Disabled;
    int ThreadsVisible = -1; // -1: not checked
};

// The data rows carry only an index into this vector, because a case holds a std::function, which
// the test rows here do not take.
std::vector<TStateCase>& StateCases()
{
    static std::vector<TStateCase> cases;
    return cases;
}

// Splits a space-separated list of names and drops empty parts, so double spaces in the literals
// are harmless.
QStringList L(const char* names)
{
    return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// setCurrentIndex fires the change handlers only when the index really changes.
void Combo(TPanelSettings& p, const char* name, int index)
{
    Child<QComboBox>(p, name)->setCurrentIndex(index);
}
void Check(TPanelSettings& p, const char* name, bool on)
{
    // setChecked fires toggled only on a real change, which is why some cases set the opposite
    // state first.
    Child<QAbstractButton>(p, name)->setChecked(on);
}
void Page(TPanelSettings& p, int page)
{
    // Page 0 is the AVI page and page 1 the MPG page of the format tabs.
    Child<QTabWidget>(p, "pcVideoFormat")->setCurrentIndex(page);
}

} // namespace

void TestPanelSettings::controlStates_data()
{
    QTest::addColumn<int>("row");
    auto& cases = StateCases();
    // Cleared so that each row's index matches its place in the vector.
    cases.clear();
    // The row value is the vector size before the push, which is the index the case gets.
    const auto add = [&](const QString& name, TStateCase c) {
        QTest::newRow(qPrintable(name)) << int(cases.size());
        cases.push_back(std::move(c));
    };
    // For each AVI codec: codecs at or above HuffYUV turn the bitrate controls off, and Copy turns
    // the picture controls off. The threads controls show only for H.264. Each ternary picks which
    // list receives the names.
    for (int codec = 0; codec < AviVideoCodecCount; ++codec) {
        const bool copy = codec == AviVideoCodecCopy;
        QStringList on = L("cbAviVideoCodec lblAviVideoCodec chAviVideo2Pass");
        QStringList off;
        (codec >= AviVideoCodecHuffYUV ? off : on) << L("cbAviVideoBitrate lblAviVideoBitrate lblAviVideoKbps");
        (copy ? off : on) << L("cbAviVideoFPS cbAviVideoAspect cbResolution udCropTop edCropLeft chBrightness "
                               "chRotate chNegative");
        on << L("chVideoFourcc cbAudioCodec");
        add(QStringLiteral("AVI codec %1").arg(codec),
            {[codec](TPanelSettings& p) { Combo(p, "cbAviVideoCodec", codec); }, on, off,
             codec == AviVideoCodecH264 ? 1 : 0});
    }
    for (int preset = 0; preset < 3; ++preset) {
        // Only the custom MPG preset enables bitrate, FPS, MPEG version, audio, cropping and the
        // other listed controls; the fixed presets disable them.
        const bool custom = preset == MpgVideoCustom;
        QStringList on = L("cbMpgVideo lblMpgVideo chMpgVideo2Pass chBrightness chSaturation chRotate "
                           "chConvertColors chFlipVertical");
        QStringList off;
        (custom ? on : off) << L("cbMpgVideoBitrate cbMpgVideoFPS cbMpegVersion lblMpegVersion cbAudioCodec "
                                 "chAudioDontCopy cbInterlacing cbAudioTrackNo gbAudioTrackNo chVideoFourcc "
                                 "cbResolution udCropBottom edCropBottom tbAudioVolume");
        add(QStringLiteral("MPG preset %1").arg(preset), {[preset](TPanelSettings& p) {
                                                              Page(p, 1);
                                                              Combo(p, "cbMpgVideo", preset);
                                                          },
                                                          on, off});
    }
    // Copying audio disables bitrate, sampling and channels, but leaves volume, track and
    // interlacing enabled.
    add(QStringLiteral("audio copy"), {[](TPanelSettings& p) { Combo(p, "cbAudioCodec", AudioCodecCopy); },
                                       L("cbAudioCodec tbAudioVolume cbAudioTrackNo cbInterlacing"),
                                       L("cbAudioBitrate cbAudioSampling cbAudioChannels")});
    add(QStringLiteral("audio PCM"), {[](TPanelSettings& p) { Combo(p, "cbAudioCodec", AudioCodecPcm); },
                                      L("cbAudioSampling cbAudioChannels"), L("cbAudioBitrate")});
    // With no audio, every audio control is disabled except the box itself; the video codec stays
    // enabled.
    add(QStringLiteral("no audio"),
        {[](TPanelSettings& p) { Check(p, "chAudioDontCopy", true); }, L("chAudioDontCopy cbAviVideoCodec"),
         L("cbAudioCodec cbAudioBitrate tbAudioVolume lblAudioVolume cbInterlacing "
           "cbAudioTrackNo")});
    add(QStringLiteral("AVI no video"),
        {[](TPanelSettings& p) { Check(p, "chAviVideoDontCopy", true); }, L("cbAudioCodec"),
         L("cbAviVideoCodec cbAviVideoBitrate chAviVideo2Pass chVideoFourcc cbResolution udCropTop chBrightness "
           "chFlipHorizontal")});
    add(QStringLiteral("MPG custom no video"), {[](TPanelSettings& p) {
                                                    Page(p, 1);
                                                    Check(p, "chMpgVideoDontCopy", true);
                                                },
                                                L("cbAudioCodec chAudioDontCopy"),
                                                L("cbMpgVideo chMpgVideo2Pass cbMpgVideoBitrate lblMpgInfo "
                                                  "cbResolution udCropTop chBrightness chVideoFourcc")});
    // In both states of each 2-pass box, the box, its codec and its bitrate stay enabled.
    for (const bool on : {true, false}) {
        add(QStringLiteral("AVI 2-pass %1").arg(on), {[on](TPanelSettings& p) { Check(p, "chAviVideo2Pass", on); },
                                                      L("chAviVideo2Pass cbAviVideoCodec cbAviVideoBitrate"),
                                                      {}});
        add(QStringLiteral("MPG 2-pass %1").arg(on), {[on](TPanelSettings& p) {
                                                          Page(p, 1);
                                                          Check(p, "chMpgVideo2Pass", on);
                                                      },
                                                      L("chMpgVideo2Pass cbMpgVideo cbMpgVideoBitrate"),
                                                      {}});
    }
    // Each filter box enables the value controls paired with it. When the box is off, the box
    // itself stays enabled and its values are disabled.
    const std::pair<const char*, const char*> filters[] = {
        {"chBrightness", "tbBrightness lblBrightnessValue"},
        {"chSaturation", "tbSaturation lblSaturationValue"},
        {"chRotate", "cbRotate"},
        {"chConvertColors", "cbConvertColors"},
        {"chVideoFourcc", "cbVideoTag"},
    };
    for (const auto& [check, values] : filters) {
        for (const bool on : {true, false}) {
            const char* c = check;
            add(QStringLiteral("%1 %2").arg(QLatin1String(check)).arg(on),
                {[c, on](TPanelSettings& p) {
                     Check(p, c, !on); // a real change, so the handler runs
                     Check(p, c, on);
                 },
                 on ? L(values) : L(check), on ? QStringList() : L(values)});
        }
    }
    // Entry 1 is Custom, which enables the width and height fields.
    add(QStringLiteral("resolution custom"), {[](TPanelSettings& p) { Combo(p, "cbResolution", 1); },
                                              L("udResWidth edResWidth udResHeight edResHeight lblResX"),
                                              {}});
    // Goes through Custom first, so the switch back to Auto is a real change that disables the
    // fields.
    add(QStringLiteral("resolution auto"), {[](TPanelSettings& p) {
                                                Combo(p, "cbResolution", 1);
                                                Combo(p, "cbResolution", 0);
                                            },
                                            L("cbResolution"), L("udResWidth edResWidth udResHeight lblResX")});
    // A fixed MPG preset overrides a custom resolution: the size fields and the resolution combo
    // itself are disabled.
    add(QStringLiteral("MPG preset, resolution custom"), {[](TPanelSettings& p) {
                                                              Combo(p, "cbResolution", 1);
                                                              Page(p, 1);
                                                              Combo(p, "cbMpgVideo", 0);
                                                          },
                                                          {},
                                                          L("udResWidth cbResolution")});
}

// The panel is shown because isVisible is true only when every ancestor is shown, and
// ThreadsVisible depends on that.
void TestPanelSettings::controlStates()
{
    QFETCH(int, row);
    const TStateCase& c = StateCases()[std::size_t(row)];
    TPanelSettings p;
    Wire(p);
    p.show();
    c.Drive(p);
    for (const QString& name : c.Enabled)
        QVERIFY2(Child<QWidget>(p, qPrintable(name))->isEnabled(), qPrintable(name + " should be enabled"));
    for (const QString& name : c.Disabled)
        QVERIFY2(!Child<QWidget>(p, qPrintable(name))->isEnabled(), qPrintable(name + " should be disabled"));
    if (c.ThreadsVisible >= 0) {
        QCOMPARE(Child<QWidget>(p, "cbAviVideoThreads")->isVisible(), c.ThreadsVisible == 1);
        QCOMPARE(Child<QWidget>(p, "lblAviVideoThreads")->isVisible(), c.ThreadsVisible == 1);
    }
    // Every ruled control of the panel shows what the rules say for the state the controls hold.
    EncoderSettings es;
    p.ReadFromControls(es);
    const TControlStates s = InitControls(TControlInputs{}, es);
    for (int i = 0; i < RuledControlCount; ++i) {
        if (IsWindowControl(RuledControlNames[i]))
            continue;
        // Position i in RuledControlNames matches s.Enabled[i].
        QVERIFY2(Child<QWidget>(p, RuledControlNames[i])->isEnabled() == s.Enabled[std::size_t(i)],
                 RuledControlNames[i]);
    }
    QCOMPARE(Child<QLabel>(p, "lblMpgInfo")->text(), s.lblMpgInfoText);
}

void TestPanelSettings::lockAndCollapse()
{
    TPanelSettings p;
    Wire(p);
    p.show();
    // Locking disables the profile combo and the settings controls; unlocking brings back what the
    // rules allow.
    p.SetLocked(true);
    for (const char* name : {"cbProfileNew", "cbAviVideoCodec", "cbAudioCodec", "cbResolution", "meParams"})
        QVERIFY2(!Child<QWidget>(p, name)->isEnabled(), name);
    p.SetLocked(false);
    QVERIFY(Child<QWidget>(p, "cbAudioCodec")->isEnabled());

    // The brightness label follows its track bar, also while the main window is not listening.
    Check(p, "chBrightness", true);
    // The labels follow their track bars even without a listener: brightness 5 shows "0.5", and
    // volume 250 shows "2.50x".
    Child<QSlider>(p, "tbBrightness")->setValue(5);
    QCOMPARE(Child<QLabel>(p, "lblBrightnessValue")->text(), QStringLiteral("0.5"));
    Child<QSlider>(p, "tbAudioVolume")->setValue(250);
    QCOMPARE(Child<QLabel>(p, "lblAudioVolume")->text(), QStringLiteral("2.50x"));

    // Counts collapse changes. Both the button click and SetCollapsed must emit one.
    QSignalSpy spy(&p, &TPanelSettings::CollapsedChanged);
    QVERIFY(!p.IsCollapsed());
    // The panel is 302 high when open, and its maximum height drops to 22 when collapsed.
    QCOMPARE(p.height(), 302);
    QTest::mouseClick(Child<QToolButton>(p, "btnConversionSettings"), Qt::LeftButton);
    QVERIFY(p.IsCollapsed());
    QCOMPARE(spy.count(), 1);
    QVERIFY(!Child<QScrollArea>(p, "sbConversionSettings")->isVisible());
    QCOMPARE(p.maximumHeight(), 22);
    p.SetCollapsed(false);
    QVERIFY(Child<QScrollArea>(p, "sbConversionSettings")->isVisible());
    QCOMPARE(p.maximumHeight(), 302);
    QCOMPARE(spy.count(), 2);
}

// ---- Profiles --------------------------------------------------------------------------------------------------

void TestPanelSettings::shippedProfiles_data()
{
    // Lists the same files that initTestCase copied, so each row's profile exists in ProfilesDir.
    QTest::addColumn<QString>("file");
    for (const QString& f : QDir(QStringLiteral(CORVANA_SOURCE_DIR "/profiles")).entryList({"*.ini"}, QDir::Files))
        QTest::newRow(qPrintable(f)) << f;
}

void TestPanelSettings::shippedProfiles()
{
    QFETCH(QString, file);
    const QString path = AppParams.ProfilesDir + QLatin1Char('/') + file;
    TPanelSettings p;
    Wire(p);
    // Start from something else, so the profile has to set every value.
    EncoderSettings other = Defaults();
    for (const auto& [name, m] : Mutations())
        m(other);
    // No audio-track list is set on this panel, so only index 0 can be held there.
    other.cbAudioTrackNo = 0;
    p.WriteToControls(other);

    auto* combo = Child<QComboBox>(p, "cbProfileNew");
    // Entries 0 and 1 are the last session and the defaults, so shipped profiles start at entry 2.
    const int entry = ProfileEntryOf(file);
    QVERIFY(entry >= 2);
    combo->setCurrentIndex(entry);
    emit combo->activated(entry);
    EncoderSettings es;
    p.ReadFromControls(es);

    // The preview the window would show, against the command-line program on the same file.
    const QString input = QFileInfo(m_clip).absoluteFilePath();
    const TVideoFileInfo src = GetVideoFileInfo(input, AppParams.ffmpeg);
    QString preview = PreviewText(es, src, input);
    preview.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QString cliOut;
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/corvana-cli");
    QCOMPARE(test::RunProgram(cli,
                              {QStringLiteral("--ffmpeg"), AppParams.ffmpeg, QStringLiteral("command"),
                               QStringLiteral("--profile"), path, input},
                              &cliOut),
             0);
    QCOMPARE(preview.trimmed(), cliOut.trimmed());

    // Saving it back from the panel gives the same file.
    const QString copy = m_dir.filePath(QStringLiteral("elsewhere/") + file);
    QDir().mkpath(QFileInfo(copy).path());
    // QFile::copy does not overwrite, so a copy left from an earlier row is removed first.
    QFile::remove(copy);
    QVERIFY(QFile::copy(path, copy));
    // The queued path answers the save dialog. Saving the panel's state must reproduce the profile
    // byte for byte, which also shows that loading set every field.
    Ask::QueueAnswer(copy);
    p.SaveProfileDialog();
    QCOMPARE(test::ReadBytes(copy), test::ReadBytes(path));
    QCOMPARE(combo->currentIndex(), entry); // saved outside the profiles folder: the list stays
}

void TestPanelSettings::profileCombo()
{
    TPanelSettings p;
    auto* combo = Child<TOwnerDrawCombo>(p, "cbProfileNew");
    // Two fixed entries plus the four shipped profiles.
    QCOMPARE(combo->count(), 2 + int(ProfileList.size()));
    QCOMPARE(int(ProfileList.size()), 4);
    QCOMPARE(combo->itemText(0), AppStrings.Main.cbProfile_TheLastSessionSettings);
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(combo->maxVisibleItems(), 14);
    // Single-line rows are 26 high. A name with a line break needs at least two line spacings.
    QCOMPARE(combo->view()->sizeHintForRow(0), 26);
    // A two-line name gets the room its lines need.
    QVERIFY(combo->view()->sizeHintForRow(2) >= std::max(26, 2 * combo->fontMetrics().lineSpacing()));

    // Entry 1 is bold; the shipped profiles bring their colours; the escapes became line breaks.
    QVERIFY(combo->EntryStyle(1).Bold);
    QVERIFY(!combo->EntryStyle(0).Bold && !combo->EntryStyle(2).Bold);
    QCOMPARE(combo->EntryStyle(0).Colors.Background, RGBColor(236, 244, 238));
    const int dvd = ProfileEntryOf(QStringLiteral("DVD_PAL.ini"));
    QCOMPARE(dvd, 2); // SortIndex 1 comes first
    QCOMPARE(combo->EntryStyle(dvd).Colors, (TEntryColors{RGBColor(0x2E, 0x4A, 0x7D), RGBColor(255, 255, 255)}));
    QVERIFY(combo->itemText(dvd).contains(QLatin1Char('\n')));

    // Painting an open entry uses the profile's colour at the bottom of its gradient.
    QImage img(200, 26, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter painter(&img);
        combo->PaintEntry(&painter, img.rect(), dvd, false, true);
    }
    // The bottom-right pixel carries the profile colour itself, and the top-middle pixel carries
    // that colour shaded by -6.
    QCOMPARE(QColor(img.pixel(199, 25)), QColor(0x2E, 0x4A, 0x7D));
    QCOMPARE(QColor(img.pixel(100, 0)), ToQColor(ShadeColor(RGBColor(0x2E, 0x4A, 0x7D), -6)));
}

void TestPanelSettings::profileActions()
{
    TPanelSettings p;
    Wire(p);
    QSignalSpy changed(&p, &TPanelSettings::SettingsChanged);
    auto* combo = Child<QComboBox>(p, "cbProfileNew");

    // Defaults: the record is reset and entry 1 shows.
    Combo(p, "cbAudioCodec", 3);
    Check(p, "chNegative", true);
    p.SetDefaultEncoderSettings();
    EncoderSettings es;
    p.ReadFromControls(es);
    QVERIFY(es == Defaults());
    QCOMPARE(combo->currentIndex(), 1);
    QVERIFY(changed.count() > 0);

    // Saving into the profiles folder lists the new file and selects it.
    Check(p, "chFlipVertical", true);
    // Given without an extension, the saved file gets ".ini" added.
    const QString saved = AppParams.ProfilesDir + QStringLiteral("/Mine");
    Ask::QueueAnswer(saved);
    p.SaveProfileDialog();
    QVERIFY(QFileInfo::exists(saved + QStringLiteral(".ini")));
    // The first question asked was a save dialog.
    QCOMPARE(Ask::AskedLog().value(0).left(5), QStringLiteral("Save:"));
    // Four shipped profiles plus Mine make 5, giving 7 entries. Mine has no SortIndex, so it sorts
    // ahead of the others at entry 2.
    QCOMPARE(int(ProfileList.size()), 5);
    QCOMPARE(combo->count(), 7);
    QCOMPARE(combo->currentText(), QStringLiteral("Mine")); // no SortIndex: first
    QCOMPARE(combo->currentIndex(), 2);
    // Saving over a file keeps its listing keys; the entry is found by its place in the sorted list.
    test::WriteBytes(saved + QStringLiteral("2.ini"), "[MAIN]\r\nSortIndex=9\r\nDisplayName=Last one\r\n");
    Ask::QueueAnswer(saved + QStringLiteral("2.ini"));
    p.SaveProfileDialog();
    QCOMPARE(combo->count(), 8);
    QCOMPARE(combo->currentIndex(), 7);
    QCOMPARE(combo->currentText(), QStringLiteral("Last one"));

    // Loading through the dialog: any file, the selection stays.
    p.SetDefaultEncoderSettings();
    // Loading any file through the dialog keeps the current selection at 3.
    combo->setCurrentIndex(3);
    Ask::QueueAnswer(saved + QStringLiteral(".ini"));
    p.LoadProfileDialog();
    p.ReadFromControls(es);
    QVERIFY(es.chFlipVertical);
    QCOMPARE(combo->currentIndex(), 3);
    // Cancelled dialogs change nothing.
    Ask::QueueAnswer(QString());
    p.LoadProfileDialog();
    Ask::QueueAnswer(QString());
    p.SaveProfileDialog();

    // Entry 0 loads the last session; a deleted profile's entry changes nothing.
    EncoderSettings last = Defaults();
    last.cbAudioCodec = 5;
    // Entry 0 loads LastProfileFile, written here with a codec that differs from the default.
    SaveProfile(AppParams.LastProfileFile, last);
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    p.ReadFromControls(es);
    QCOMPARE(es.cbAudioCodec, 5);
    // Entry 7 still names the deleted file. Activating it must leave the panel as it was.
    QVERIFY(QFile::remove(saved + QStringLiteral("2.ini")));
    combo->setCurrentIndex(7);
    emit combo->activated(7);
    EncoderSettings after;
    p.ReadFromControls(after);
    QVERIFY(after == es);
    QFile::remove(AppParams.LastProfileFile);
    QFile::remove(saved + QStringLiteral(".ini"));
    // After the cleanup, a rescan lists the two fixed entries plus the four shipped profiles.
    p.GetProfiles();
    QCOMPARE(combo->count(), 6);
}

void TestPanelSettings::malformedProfiles()
{
    const QString bad = m_dir.filePath(QStringLiteral("bad.ini"));
    // Every value in this profile is unknown or out of range. The checks below pin what each one
    // becomes: Volume 500 gives 300, SaturationValue 99 gives 10, RotateValue abc gives "180", and
    // &quot; is read as a quote.
    test::WriteBytes(bad, "[MAIN]\nAppName=Corvana\nAppVer=1.5\nOutputFormat=MPG\nBgColor=zzz\n"
                          "[AVI]\nVideoCodec=NoSuchCodec\n[AUDIO]\nAudioCodec=42\nAudioChannels=-3\nVolume=500\n"
                          "[MPG]\nVideoFormat=9\nMPEGVersion=7\n"
                          "[ADVANCED]\nResolution=99\nInterlacing=5\nSaturationValue=99\nRotateValue=abc\n"
                          "AdditionalParams=-metadata title=&quot;x y&quot;\n");
    TPanelSettings p;
    Wire(p);
    Ask::QueueAnswer(bad);
    p.LoadProfileDialog();
    EncoderSettings es;
    p.ReadFromControls(es);
    QCOMPARE(es.pcVideoFormat, tsMpg);
    QCOMPARE(es.cbAviVideoCodec, DefaultVideoCodecIndex);
    QCOMPARE(es.cbAudioCodec, 0);
    QCOMPARE(es.cbAudioChannels, 0);
    QCOMPARE(es.tbAudioVolume, 300);
    QCOMPARE(es.cbMpgVideo, 2);
    QCOMPARE(es.cbMpegVersion, 0);
    QCOMPARE(es.cbResolution, 0);
    QCOMPARE(es.cbInterlacing, 0);
    QCOMPARE(es.tbSaturation, 10);
    QCOMPARE(es.cbRotate, QStringLiteral("180"));
    QCOMPARE(es.meParams, QStringLiteral("-metadata title=\"x y\""));

    // Listed, its unreadable colour gives the default entry colours.
    const QString listed = AppParams.ProfilesDir + QStringLiteral("/bad.ini");
    // Once listed, the unreadable BgColor gives the default entry colours: the same background as
    // entry 0, with black text.
    QVERIFY(QFile::copy(bad, listed));
    p.GetProfiles();
    const int entry = ProfileEntryOf(QStringLiteral("bad.ini"));
    QVERIFY(entry >= 2);
    QCOMPARE(Child<TOwnerDrawCombo>(p, "cbProfileNew")->EntryStyle(entry).Colors,
             (TEntryColors{RGBColor(236, 244, 238), RGBColor(0, 0, 0)}));
    QFile::remove(listed);
    p.GetProfiles();

    // A folder in place of the file loads nothing and says nothing, like a missing file.
    const QString dirProfile = m_dir.filePath(QStringLiteral("folder.ini"));
    // A folder named like a profile: loading it changes nothing, and the file dialog stays the
    // only question asked.
    QDir().mkpath(dirProfile);
    Ask::ClearAnswers();
    Ask::QueueAnswer(dirProfile);
    p.LoadProfileDialog();
    EncoderSettings after;
    p.ReadFromControls(after);
    QVERIFY(after == es);
    QCOMPARE(Ask::AskedLog().size(), 1);

    // A write failure is reported, not thrown out of the window.
    Ask::ClearAnswers();
    Ask::QueueAnswer(dirProfile);
    // Saving onto the folder fails. The queued Ok answers the error message, so the log holds the
    // dialog and the message.
    Ask::QueueAnswer(int(QMessageBox::Ok));
    p.SaveProfileDialog();
    QCOMPARE(Ask::AskedLog().size(), 2);
}

// ---- Validation, texts, colours, info buttons -----------------------------------------------------------------

void TestPanelSettings::validation_data()
{
    // An empty message means the value is valid. A message has the control's caption and the typed
    // text, then CRLF, then the rule.
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: valid
    const QString nl = QStringLiteral("\r\n");
    QTest::newRow("fps abc") << "cbAviVideoFPS" << 0 << "abc"
                             << "Video FPS: abc" + nl + "FPS must be a float value!";
    QTest::newRow("fps comma") << "cbAviVideoFPS" << 0 << "29,97"
                               << "";
    QTest::newRow("bitrate 12k") << "cbAviVideoBitrate" << 0 << "12k"
                                 << "Video bitrate: 12k" + nl + "Bitrate must be an integer value!";
    QTest::newRow("bitrate untrimmed") << "cbAviVideoBitrate" << 0 << " 800 "
                                       << "";
    QTest::newRow("mpg bitrate") << "cbMpgVideoBitrate" << 1 << "fast"
                                 << "Video bitrate: fast" + nl + "Bitrate must be an integer value!";
    QTest::newRow("mpg fps") << "cbMpgVideoFPS" << 1 << "2x5"
                             << "Video FPS: 2x5" + nl + "FPS must be a float value!";
    QTest::newRow("audio bitrate") << "cbAudioBitrate" << 0 << "12k"
                                   << "Audio bitrate: 12k" + nl + "Bitrate must be an integer value!";
    QTest::newRow("sampling") << "cbAudioSampling" << 0 << "44.1"
                              << "Audio sampling frequency: 44.1" + nl + "Frequency must be an integer value!";
    QTest::newRow("auto lower case") << "cbAudioSampling" << 0 << " auto"
                                     << "";
    QTest::newRow("resolution 800x") << "cbResolution" << 0 << "800x - broken"
                                     << "Resolution: 800x - broken" + nl +
                                            "Resolution must be \"width x height\" or a percentage!";
    QTest::newRow("resolution percent") << "cbResolution" << 0 << "50%"
                                        << "";
}

void TestPanelSettings::validation()
{
    QFETCH(QString, control);
    QFETCH(int, page);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    const QStringList saved = EncoderLists.Resolutions;
    // The panel reads the resolution list when built, so the broken entry is put in before
    // construction and the shared list is restored right after.
    EncoderLists.Resolutions = {QStringLiteral("640 x 480 - VGA"), QStringLiteral("800x - broken"),
                                QStringLiteral("50%")};
    TPanelSettings p;
    EncoderLists.Resolutions = saved;
    Page(p, page);
    auto* cb = Child<QComboBox>(p, qPrintable(control));
    // Editable combos get the text typed key by key. The others select the entry with that text.
    if (cb->isEditable()) {
        cb->setFocus();
        cb->lineEdit()->clear();
        QTest::keyClicks(cb->lineEdit(), typed);
    } else {
        cb->setCurrentIndex(cb->findText(typed));
    }
    // Queued for every row. For valid values it must stay unused, with nothing logged.
    Ask::QueueAnswer(int(QMessageBox::Ok));
    QCOMPARE(p.ValidateForConversion(), message.isEmpty());
    if (message.isEmpty()) {
        QVERIFY(Ask::AskedLog().isEmpty());
    } else {
        QCOMPARE(Ask::AskedLog(), QStringList{QStringLiteral("Message: ") + message});
    }
}

void TestPanelSettings::languageSwitch()
{
    TPanelSettings p;
    Combo(p, "cbAudioCodec", AudioCodecCopy);
    Child<QComboBox>(p, "cbAviVideoBitrate")->setEditText(QStringLiteral("900"));
    QCOMPARE(Child<QComboBox>(p, "cbAviVideoFPS")->currentText(), QStringLiteral("Auto"));

    // German with a translated Auto.
    QByteArray german = test::ReadBytes(QStringLiteral(CORVANA_SOURCE_DIR "/lang/German.ini"));
    // The shipped German file with Auto translated, so the translated Auto can be told apart from
    // the English word.
    german.replace("\nAuto=Auto", "\nAuto=Automatisch");
    const QString langFile = m_dir.filePath(QStringLiteral("German.ini"));
    test::WriteBytes(langFile, german);
    SetLanguage(QStringLiteral("German.ini"), langFile);
    const QString autoText = AppStrings.Main.Auto;
    QVERIFY(autoText != QStringLiteral("Auto"));
    // Re-texting keeps the selections. The FPS and sampling entries that showed Auto now read the
    // translated Auto, while the typed bitrate 900 and the audio codec index stay.
    p.SetLang();
    EncoderSettings es;
    p.ReadFromControls(es);
    QCOMPARE(es.cbAviVideoFPS, autoText);
    QCOMPARE(es.cbAudioSampling, autoText);
    QCOMPARE(es.cbAviVideoBitrate, QStringLiteral("900"));
    QCOMPARE(es.cbAudioCodec, AudioCodecCopy);
    QCOMPARE(Child<QComboBox>(p, "cbAudioCodec")->currentText(), AppStrings.Main.cbAudioCodec_Copy);
    QCOMPARE(Child<QComboBox>(p, "cbAviVideoFPS")->itemText(0), autoText);
    QCOMPARE(Child<QComboBox>(p, "cbResolution")->itemText(1), AppStrings.Main.Custom);
    QCOMPARE(Child<QLabel>(p, "lblAudioVolumeInfo")->text(), AppStrings.Main.lblAudioVolume);
    QCOMPARE(Child<QLabel>(p, "lblAudioVolume")->text(), QStringLiteral("1.00x"));
    QCOMPARE(Child<QCheckBox>(p, "chAudioDontCopy")->text(), AppStrings.Main.chAudioDontCopy);
    QCOMPARE(Child<QToolButton>(p, "btnConversionSettings")->text(), AppStrings.Main.pnConversionSettings);
    QCOMPARE(Child<QComboBox>(p, "cbProfileNew")->itemText(1), AppStrings.Main.cbProfile_DefaultSettings);
    Ask::QueueAnswer(int(QMessageBox::Ok));
    QVERIFY(p.ValidateForConversion()); // the translated Auto is no typed value

    // Back to English by calling SetLang directly, without NotifyLangChanged.
    AppStrings.SetEN();
    p.SetLang();
    p.ReadFromControls(es);
    QCOMPARE(es.cbAviVideoFPS, QStringLiteral("Auto"));
    QCOMPARE(Child<QLabel>(p, "lblAviVideoCodec")->text(), QStringLiteral("Video codec:"));
}

void TestPanelSettings::resolutionColours_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("background");
    QTest::addColumn<uint>("textColour");
    QTest::addColumn<bool>("bold");
    // Auto and Custom are drawn bold. A text ending in "64:3" gets the default look, not the
    // colours given to "4/3".
    QTest::newRow("auto") << 0 << "Auto" << uint(RGBColor(248, 248, 248)) << uint(0) << true;
    QTest::newRow("custom") << 1 << "Custom" << uint(RGBColor(91, 91, 91)) << uint(RGBColor(220, 220, 220)) << true;
    QTest::newRow("percent") << 2 << "50% (16:9)" << uint(RGBColor(251, 244, 198)) << uint(0) << false;
    QTest::newRow("wide") << 3 << "1280 x 720 - 16:9" << uint(RGBColor(67, 126, 90)) << uint(RGBColor(240, 240, 240))
                          << false;
    QTest::newRow("standard") << 4 << "320 x 240 - 4/3" << uint(RGBColor(232, 193, 193)) << uint(RGBColor(20, 20, 20))
                              << false;
    QTest::newRow("64 is no 4:3") << 5 << "640 x 480 - 64:3" << uint(RGBColor(248, 248, 248)) << uint(0) << false;
}

void TestPanelSettings::resolutionColours()
{
    QFETCH(int, entry);
    QFETCH(QString, text);
    QFETCH(uint, background);
    QFETCH(uint, textColour);
    QFETCH(bool, bold);
    QCOMPARE(ResolutionEntryStyle(entry, text), (TDrawnEntry{{background, textColour}, bold}));
}

void TestPanelSettings::infoButtons()
{
    TPanelSettings p;
    p.show();
    QTest::mouseClick(Child<QAbstractButton>(p, "btnInfoAudioBitrates"), Qt::LeftButton);
    // The button writes AudioBitratesInfoText into AudioBitratesTxt and passes that file to the
    // opener.
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(AppParams.AudioBitratesTxt)});
    QCOMPARE(QString::fromLatin1(test::ReadBytes(AppParams.AudioBitratesTxt)), AudioBitratesInfoText());
    QTest::mouseClick(Child<QAbstractButton>(p, "btnInfoFourcc"), Qt::LeftButton);
    QCOMPARE(m_opened.size(), 2);
    QCOMPARE(m_opened[1].scheme(), QStringLiteral("https"));

    // FFmpeg's long help, read once without holding the window.
    QTest::mouseClick(Child<QAbstractButton>(p, "btnFFParams"), Qt::LeftButton);
    TFormTextView* view = nullptr;
    // The help opens in a text view owned by the panel once FFmpeg answers, so it is polled for up
    // to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT((view = p.findChild<TFormTextView*>()) && view->isVisible(), 20000);
    QVERIFY(view->Text().contains(QStringLiteral("-h long")));
    QVERIFY(view->findChild<QPlainTextEdit*>()->isReadOnly());

    // An FFmpeg installed after the start is found as a conversion would find it.
    const QString ffmpeg = std::exchange(AppParams.ffmpeg, m_dir.filePath(QStringLiteral("tools/none")));
    view->close();
    Ask::QueueAnswer(int(QMessageBox::Ok)); // only taken if FFmpeg is reported missing
    QTest::mouseClick(Child<QAbstractButton>(p, "btnFFParams"), Qt::LeftButton);
    QCOMPARE(Ask::AskedLog(), QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), 20000);
    Ask::ClearAnswers();

    // Without FFmpeg: the usual message.
    AppParams.ffmpeg = m_dir.filePath(QStringLiteral("tools/none"));
    const QByteArray path = qgetenv("PATH");
    // PATH is set to the tools folder of the temporary directory, so no FFmpeg can be found. It is
    // restored right after the click, before any check can fail.
    qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("tools"))));
    Ask::QueueAnswer(int(QMessageBox::Ok));
    QTest::mouseClick(Child<QAbstractButton>(p, "btnFFParams"), Qt::LeftButton);
    qputenv("PATH", path);
    AppParams.ffmpeg = ffmpeg;
    QCOMPARE(Ask::AskedLog().size(), 1);
    QVERIFY2(Ask::AskedLog()[0].contains(QStringLiteral("Could not find FFmpeg encoder!")),
             qPrintable(Ask::AskedLog()[0]));

    // An installed program writes the bit-rate table into the user's folder, made on first use.
    const QString fresh = m_dir.filePath(QStringLiteral("config/corvana/audio_bitrates.txt"));
    const QString txt = std::exchange(AppParams.AudioBitratesTxt, fresh);
    m_opened.clear();
    QTest::mouseClick(Child<QAbstractButton>(p, "btnInfoAudioBitrates"), Qt::LeftButton);
    AppParams.AudioBitratesTxt = txt;
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(fresh)});

    // Nothing on the desktop opens text files: the table is shown in the program's own window.
    m_openerWorks = false;
    view->close();
    QTest::mouseClick(Child<QAbstractButton>(p, "btnInfoAudioBitrates"), Qt::LeftButton);
    m_openerWorks = true;
    QCOMPARE(m_opened.size(), 2);
    QVERIFY(view->isVisible());
    // The view holds LF line ends, so the expected text is converted before comparing.
    QCOMPARE(view->Text(), AudioBitratesInfoText().replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

// An FFmpeg that hangs or fails: the request is answered with what there is, and only a whole answer is kept.
void TestPanelSettings::ffmpegHelpFailures()
{
    const QString hang = m_dir.filePath(QStringLiteral("hang.sh"));
    const QString fail = m_dir.filePath(QStringLiteral("fail.sh"));
    test::WriteBytes(hang, "#!/bin/sh\nexec sleep 30\n");
    test::WriteBytes(fail, "#!/bin/sh\necho partial help\nexit 1\n");
    for (const QString& f : {hang, fail})
        QFile::setPermissions(f, QFile::permissions(f) | QFile::ExeOwner);

    TFFmpegHelp help;
    // A 300 ms limit cuts off the script that sleeps 30 seconds.
    help.SetTimeout(300);
    QSignalSpy ready(&help, &TFFmpegHelp::Ready);
    help.Request(hang);
    QVERIFY(ready.wait(10000));
    QVERIFY(!help.Running());
    // After the timeout the process is gone, and the answer says there was none.
    QVERIFY2(ready.last().at(0).toString().contains(QStringLiteral("no answer")),
             qPrintable(ready.last().at(0).toString()));

    help.Request(fail);
    QVERIFY(ready.wait(10000));
    // A failing run still delivers the output it printed.
    QCOMPARE(ready.last().at(0).toString().trimmed(), QStringLiteral("partial help"));
    // A failed answer is not cached, so the next request starts FFmpeg again and is running at
    // once; three Ready signals in all.
    help.Request(fail); // asked again, not taken from the cache
    QVERIFY(help.Running());
    QVERIFY(ready.wait(10000));
    QCOMPARE(ready.count(), 3);
}

// Under Xvfb with CORVANA_SHOT_DIR set: the panel in a window of the minimum and the default size, on both pages,
// with the profile list open.
void TestPanelSettings::screenshots()
{
    const QString dir = qEnvironmentVariable("CORVANA_SHOT_DIR");
    // Skipped unless CORVANA_SHOT_DIR is set and the platform is xcb.
    if (dir.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("screenshots are taken under Xvfb with CORVANA_SHOT_DIR");
    for (const QSize size : {QSize(650, 400), QSize(934, 712)}) {
        for (int page : {0, 1}) {
            QWidget host;
            host.setWindowTitle(QStringLiteral("Corvana"));
            auto* l = new QVBoxLayout(&host);
            l->setContentsMargins(0, 0, 0, 0);
            // The stretch pushes the panel to the bottom of the host window.
            l->addStretch(1);
            auto* p = new TPanelSettings(&host);
            Wire(*p);
            l->addWidget(p);
            host.resize(size);
            host.move(0, 0);
            host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host));
            // A shipped profile of each page, loaded from the list.
            auto* combo = Child<QComboBox>(*p, "cbProfileNew");
            const int entry =
                ProfileEntryOf(page ? QStringLiteral("DVD_PAL.ini") : QStringLiteral("AVI_H264_High_Quality.ini"));
            combo->setCurrentIndex(entry);
            emit combo->activated(entry);
            // Loading the profile switches the format tabs to its page.
            QCOMPARE(Child<QTabWidget>(*p, "pcVideoFormat")->currentIndex(), page);
            Check(*p, "chBrightness", true);
            for (const bool open : {false, true}) {
                if (open)
                    combo->showPopup();
                QTest::qWait(400);
                const QString file = QStringLiteral("%1/panel_%2x%3_%4%5.png")
                                         .arg(dir)
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(page ? "mpg" : "avi", open ? "_list" : "");
                // The import command captures the root window into the file, which must then
                // exist.
                QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
                QVERIFY(QFileInfo::exists(file));
            }
            combo->hidePopup();
            // The advanced settings as a whole, which the panel shows scrolled.
            QVERIFY(Child<QWidget>(*p, "pnAdvancedContent")
                        ->grab()
                        .save(QStringLiteral("%1/advanced_%2.png").arg(dir).arg(size.width())));
        }
    }
}

QTEST_MAIN(TestPanelSettings)
#include "test_ui_panelsettings.moc"
