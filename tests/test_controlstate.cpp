// The main window's control-state rules as a table of inputs and expected states.

#include "settings/controlstate.h"

#include <QtTest>

#include <functional>
#include <map>

using namespace crvn;

namespace {

// Bundles the two arguments InitControls takes. A case starts from the types' own defaults, and
// Apply changes only the fields its tokens name, so rows without "mpg" keep the default video
// format, which the AVI rows test.
struct Case
{
    // Row counts, selection, window visibility and lock, read by InitControls as the list and
    // window state.
    TControlInputs In;
    // Encoder page settings; only fields that some rule depends on have a token.
    EncoderSettings Es;
};

/// Applies "key" or "key=value" tokens to a case.
void Apply(Case& c, const QString& steps)
{
    using Setter = std::function<void(Case&, int)>;
    // Key-to-setter table. Flag keys ignore the number, so "hidden=5" acts like "hidden". Each
    // flag only moves its field one way, for example "outDir" clears rbOutDirIsInDir. Keys are
    // matched exactly and case-sensitively.
    const std::map<QString, Setter> setters = {
        {"rows", [](Case& c, int v) { c.In.RowCount = v; }},
        {"checked", [](Case& c, int v) { c.In.CheckedCount = v; }},
        {"unchecked", [](Case& c, int v) { c.In.UncheckedCount = v; }},
        {"selected", [](Case& c, int v) { c.In.SelectedCount = v; }},
        {"selChecked", [](Case& c, int v) { c.In.SelectedCheckedCount = v; }},
        {"selUnchecked", [](Case& c, int v) { c.In.SelectedUncheckedCount = v; }},
        {"selRow", [](Case& c, int v) { c.In.SelectedRow = v; }},
        {"hidden", [](Case& c, int) { c.In.MainWindowVisible = false; }},
        {"locked", [](Case& c, int) { c.In.Locked = true; }},
        {"mpg", [](Case& c, int) { c.Es.pcVideoFormat = tsMpg; }},
        {"aviCodec", [](Case& c, int v) { c.Es.cbAviVideoCodec = v; }},
        {"audioCodec", [](Case& c, int v) { c.Es.cbAudioCodec = v; }},
        {"mpgVideo", [](Case& c, int v) { c.Es.cbMpgVideo = v; }},
        {"resolution", [](Case& c, int v) { c.Es.cbResolution = v; }},
        {"aviNoVideo", [](Case& c, int) { c.Es.chAviVideoDontCopy = true; }},
        {"mpgNoVideo", [](Case& c, int) { c.Es.chMpgVideoDontCopy = true; }},
        {"noAudio", [](Case& c, int) { c.Es.chAudioDontCopy = true; }},
        {"fourcc", [](Case& c, int) { c.Es.chVideoFourcc = true; }},
        {"colors", [](Case& c, int) { c.Es.chConvertColors = true; }},
        {"brightness", [](Case& c, int) { c.Es.chBrightness = true; }},
        {"saturation", [](Case& c, int) { c.Es.chSaturation = true; }},
        {"rotate", [](Case& c, int) { c.Es.chRotate = true; }},
        {"outDir", [](Case& c, int) { c.Es.rbOutDirIsInDir = false; }},
    };
    // SkipEmptyParts makes double blanks harmless, and an empty input string yields no tokens,
    // leaving the case at its defaults.
    for (const QString& token : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Section 0 is the text before the first '=': "rows=3" gives "rows", and a bare "locked"
        // gives the whole token.
        const QString key = token.section(QLatin1Char('='), 0, 0);
        const auto it = setters.find(key);
        // qFatal ends the whole test run rather than one row, so a misspelt key cannot pass
        // unnoticed as a no-op.
        if (it == setters.end())
            qFatal("unknown input %s", qPrintable(key));
        // Everything after the first '=' is converted: "rows=3" gives 3. A bare flag yields an
        // empty section, toInt returns 0 and flag setters ignore it; a non-number also becomes 0.
        it->second(c, token.section(QLatin1Char('='), 1).toInt());
    }
}

/// Names of groups that several rows check together.
const std::map<QString, QStringList> kGroups = {
    {"@mpgCustom",
     {"lblMpgVideoBitrate", "lblMpgVideoKbps", "cbMpgVideoBitrate", "lblMpgVideoFPS", "cbMpgVideoFPS", "lblMpegVersion",
      "cbMpegVersion"}},
    {"@audio",
     {"cbAudioCodec", "cbAudioBitrate", "cbAudioSampling", "cbAudioChannels", "lblAudioCodec", "lblAudioBitrate",
      "lblAudioKbps", "lblAudioSampling", "lblAudioHz", "lblAudioChannels", "tbAudioVolume", "lblAudioVolumeInfo",
      "lblAudioVolume", "cbAudioTrackNo", "gbAudioTrackNo", "cbInterlacing"}},
    {"@tag", {"chVideoFourcc", "lblVideoFourcc"}},
    {"@geometry",
     {"cbResolution", "edCropTop", "udCropTop", "edCropBottom", "udCropBottom", "edCropLeft", "udCropLeft",
      "edCropRight", "udCropRight"}},
    {"@size", {"udResWidth", "edResWidth", "udResHeight", "edResHeight", "lblResX"}},
    {"@filters",
     {"chConvertColors", "chBrightness", "chSaturation", "chFlipHorizontal", "chFlipVertical", "chNegative",
      "chRotate"}},
    {"@listActions",
     {"actSaveFileList", "actClearFileList", "actShowHideFileInfo", "actInvertSelection", "actUncheckSelected",
      "actCheckSelected", "actSaveBat", "actConvert", "btnConvert", "actRemoveChecked", "actCheckAll", "actUncheckAll",
      "actExploreDirectory"}},
};

// Maps a control name to its slot in TControlStates::Enabled by a linear, case-sensitive search of
// RuledControlNames. An unknown name, from an expected string or a kGroups member, aborts the run.
int ControlIndex(const QString& name)
{
    for (int i = 0; i < RuledControlCount; ++i) {
        if (name == QLatin1String(RuledControlNames[i]))
            return i;
    }
    // qFatal does not return, so the function needs no value after the loop.
    qFatal("unknown control %s", qPrintable(name));
}

} // namespace

class TestControlState : public QObject
{
    Q_OBJECT
private slots:
    // Switches the application strings to English before any test; texts() compares English
    // captions such as "Open directory" and "Show main window".
    void initTestCase() { AppStrings.SetEN(); }
    // Each row pairs an Apply token string with a list of signed control names. Only the listed
    // controls are checked, so a row states just the part of the rules it concerns.
    void rules_data();
    void rules();
    void texts_data();
    void texts();
    // Two passes over identical inputs must give equal states, compared with TControlStates'
    // operator==.
    void passIsIdempotent();
    // Follows a conversion: DisableAll on a lock, a pass while locked, then EnableAll.
    void lockAroundConversion();
};

void TestControlState::rules_data()
{
    QTest::addColumn<QString>("inputs");
    QTest::addColumn<QString>("expected"); // "+name" enabled, "-name" disabled, "@group" for every member

    // The file list's commands.
    QTest::newRow("empty list") << ""
                                << "-@listActions";
    // With nothing unchecked, Check all is off while Uncheck all and every command needing a
    // checked row is on.
    QTest::newRow("three rows all checked")
        << "rows=3 checked=3"
        << "-actCheckAll +actUncheckAll +actConvert +btnConvert +actSaveBat +actRemoveChecked "
           "+actSaveFileList +actClearFileList +actInvertSelection +actShowHideFileInfo";
    // Three rows with none checked leave nothing to convert, save as a batch or remove.
    QTest::newRow("three rows none checked")
        << "rows=3 unchecked=3"
        << "-actConvert -btnConvert -actSaveBat -actRemoveChecked +actCheckAll -actUncheckAll +actSaveFileList";
    // A mixed list (1 checked, 2 unchecked) enables both Check all and Uncheck all. The one
    // selected row is checked, so only Uncheck selected is offered.
    QTest::newRow("one selected checked row")
        << "rows=3 checked=1 unchecked=2 selected=1 selChecked=1"
        << "+actUncheckSelected -actCheckSelected +actCheckAll +actUncheckAll +actConvert";
    // The mirror case: the selection holds only unchecked rows, so only Check selected is on.
    QTest::newRow("selected unchecked rows") << "rows=3 unchecked=3 selected=2 selUnchecked=2"
                                             << "-actUncheckSelected +actCheckSelected";
    // With 3 rows valid selected rows are 0 to 2; row 2 is the last valid one.
    QTest::newRow("valid selected row") << "rows=3 selRow=2"
                                        << "+actExploreDirectory";
    // Row 3 is one past the end of a 3-row list, so the directory command is off.
    QTest::newRow("selected row out of range") << "rows=3 selRow=3"
                                               << "-actExploreDirectory";

    // MPEG page.
    QTest::newRow("MPEG PAL preset")
        << "mpg mpgVideo=0"
        << "-@mpgCustom -@audio -chAudioDontCopy -@tag -cbVideoTag -@geometry -@size +@filters +cbMpgVideo "
           "+lblMpgVideo +lblMpgInfo +chMpgVideo2Pass";
    // Setting the fourcc flag does not bring the tag controls back while a preset is chosen.
    QTest::newRow("MPEG NTSC preset") << "mpg mpgVideo=1 fourcc"
                                      << "-@mpgCustom -@audio -@tag -cbVideoTag +@filters";
    // mpgVideo=2 is the custom entry. It opens bitrate, FPS, version, audio, tag and geometry, but
    // the size fields stay off at the default resolution index.
    QTest::newRow("MPEG custom") << "mpg mpgVideo=2"
                                 << "+@mpgCustom +@audio +chAudioDontCopy +@tag +@geometry -@size +@filters";
    // A nonzero resolution index is what enables the width and height fields.
    QTest::newRow("MPEG custom size") << "mpg mpgVideo=2 resolution=1"
                                      << "+@size +@geometry";
    // Without MPEG video every picture control goes off. The size fields still follow
    // resolution=1, and audio stays on.
    QTest::newRow("MPEG custom without video")
        << "mpg mpgVideo=2 mpgNoVideo resolution=1"
        << "-@mpgCustom -cbMpgVideo -lblMpgVideo -lblMpgInfo -chMpgVideo2Pass -@geometry -@filters -@tag +@size "
           "+@audio";
    // The same case with the resolution index left at 0 turns the size fields off.
    QTest::newRow("MPEG custom without video, auto size") << "mpg mpgVideo=2 mpgNoVideo"
                                                          << "-@size";
    // Without video a preset also loses audio, as presets already do in the first MPEG row.
    QTest::newRow("MPEG preset without video") << "mpg mpgVideo=0 mpgNoVideo"
                                               << "-@filters -@geometry -@audio";
    // In MPEG format the AVI no-video flag and AVI codec index have no effect: tag, geometry and
    // filters stay on.
    QTest::newRow("MPEG ignores the AVI flags") << "mpg mpgVideo=2 aviNoVideo aviCodec=9"
                                                << "+@tag +@geometry +@filters";

    // AVI page.
    QTest::newRow("AVI defaults")
        << ""
        << "+cbAviVideoCodec +cbAviVideoBitrate +lblAviVideoBitrate +lblAviVideoKbps +cbAviVideoFPS "
           "+lblAviVideoFPS +cbAviVideoAspect +lblAviVideoAspect +@audio +chAudioDontCopy +@tag +@geometry "
           "-@size +@filters";
    // Under codec index 9 the codec box stays usable, but rate, FPS, aspect and all picture
    // controls go off; the tag group is kept.
    QTest::newRow("AVI copy")
        << "aviCodec=9"
        << "+cbAviVideoCodec -cbAviVideoBitrate -lblAviVideoBitrate -lblAviVideoKbps -cbAviVideoFPS "
           "-lblAviVideoFPS -cbAviVideoAspect -lblAviVideoAspect -@geometry -@size -@filters +@tag";
    // The codec rule outranks the resolution index: resolution=1 does not bring the size fields
    // back under index 9.
    QTest::newRow("AVI copy, custom size") << "aviCodec=9 resolution=1"
                                           << "-@size";
    // Codec index 8 drops only the bitrate controls; FPS, aspect, geometry and filters stay on.
    QTest::newRow("AVI HuffYUV")
        << "aviCodec=8"
        << "-cbAviVideoBitrate -lblAviVideoBitrate -lblAviVideoKbps +cbAviVideoFPS +lblAviVideoFPS "
           "+cbAviVideoAspect +@geometry +@filters";
    // With the default codec, resolution=1 enables the size fields as it does on the MPEG custom
    // page.
    QTest::newRow("AVI custom size") << "resolution=1"
                                     << "+@size";
    // Dropping AVI video disables even the codec box and its labels, and overrides resolution=1;
    // audio is unaffected.
    QTest::newRow("AVI without video")
        << "aviNoVideo resolution=1"
        << "-cbAviVideoCodec -lblAviVideoCodec -cbAviVideoThreads -lblAviVideoThreads -chAviVideo2Pass "
           "-cbAviVideoBitrate -lblAviVideoBitrate -@geometry -@size -@filters -@tag +@audio";

    // Audio.
    QTest::newRow("audio PCM") << "audioCodec=7"
                               << "-cbAudioBitrate +cbAudioSampling +cbAudioChannels +tbAudioVolume +cbInterlacing";
    // Audio codec index 8 keeps codec, volume and track number but disables bitrate, sampling and
    // channels. lblAudioBitrate stays on although its box is off.
    QTest::newRow("audio copy") << "audioCodec=8"
                                << "-cbAudioBitrate -cbAudioSampling -cbAudioChannels +cbAudioCodec +tbAudioVolume "
                                   "+cbAudioTrackNo +lblAudioBitrate";
    // Every audio control goes off except the checkbox that turns audio back on.
    QTest::newRow("no audio") << "noAudio"
                              << "-@audio +chAudioDontCopy";

    // Value controls follow their flags.
    QTest::newRow("flags off") << ""
                               << "-cbVideoTag -cbConvertColors -tbBrightness -lblBrightnessValue "
                                  "-tbSaturation -lblSaturationValue -cbRotate";
    // Each flag enables its own value control; brightness and saturation also enable their value
    // labels.
    QTest::newRow("flags on") << "fourcc colors brightness saturation rotate"
                              << "+cbVideoTag +cbConvertColors +tbBrightness +lblBrightnessValue +tbSaturation "
                                 "+lblSaturationValue +cbRotate";
    // Under AVI codec index 9 only the tag box follows its flag. The filter value controls stay
    // off even with their flags set, because the filters themselves are off there.
    QTest::newRow("flags on, AVI copy") << "aviCodec=9 fourcc colors brightness saturation rotate"
                                        << "+cbVideoTag -cbConvertColors -tbBrightness -lblBrightnessValue "
                                           "-tbSaturation -cbRotate";

    // Output folder.
    QTest::newRow("output next to input") << ""
                                          << "-edOutDir -actBrowseOutDir -actExploreOutDir";
    // Clearing rbOutDirIsInDir enables the folder field and both folder actions.
    QTest::newRow("output folder") << "outDir"
                                   << "+edOutDir +actBrowseOutDir +actExploreOutDir";

    // While a conversion holds the window no pass hands back a command.
    QTest::newRow("locked") << "rows=3 checked=3 selected=1 selChecked=1 selRow=0 outDir locked"
                            << "-@listActions -actBrowseOutDir -actExploreOutDir +edOutDir +@audio +@filters";
}

// One InitControls pass per row, then each expected token is checked against the returned Enabled
// array.
void TestControlState::rules()
{
    QFETCH(QString, inputs);
    QFETCH(QString, expected);
    Case c;
    Apply(c, inputs);
    const TControlStates s = InitControls(c.In, c.Es);
    // Any first character other than '+' means disabled, and mid(1) drops that character, whatever
    // it was.
    for (const QString& token : expected.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const bool on = token.startsWith(QLatin1Char('+'));
        const QString name = token.mid(1);
        const auto group = kGroups.find(name);
        // "@name" found in kGroups expands to all its members. Any other name is checked alone, so
        // an unknown group name fails in ControlIndex.
        const QStringList names = group != kGroups.end() ? group->second : QStringList{name};
        for (const QString& n : names) {
            // QVERIFY2 returns from the test on the first mismatch, so the message names only the
            // first control that disagrees.
            QVERIFY2(s.Enabled[std::size_t(ControlIndex(n))] == on,
                     qPrintable(QStringLiteral("%1 should be %2").arg(n, on ? "enabled" : "disabled")));
        }
    }
}

void TestControlState::texts_data()
{
    QTest::addColumn<QString>("inputs");
    // Slider positions. texts() looks each one up in its own table of expected labels, so a row
    // may use only values listed there.
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("saturation");
    // texts() sets the same SelectedRowDir for every row; the caption shows it only when the
    // selected row is valid.
    QTest::addColumn<QString>("explore");
    QTest::addColumn<QString>("showHide");
    QTest::addColumn<QString>("mpgInfo");
    QTest::addColumn<bool>("threads");
    // No valid selection: the caption keeps its quotes but holds nothing between them.
    QTest::newRow("empty list") << "" << 0 << 10 << "Open directory \"\""
                                << "Minimize to system tray"
                                << "User settings" << false;
    // selRow=1 of 2 rows is valid, so the directory appears in the caption.
    QTest::newRow("selected row") << "rows=2 selRow=1" << 5 << 10 << "Open directory \"/data/clips\""
                                  << "Minimize to system tray"
                                  << "User settings" << false;
    // A hidden window flips the tray caption to "Show main window". The info text follows mpgVideo
    // even without the "mpg" token.
    QTest::newRow("hidden window, PAL") << "hidden mpgVideo=0" << -15 << 23 << "Open directory \"\""
                                        << "Show main window"
                                        << "MPEG-2 / 720 x 576 / 25 fps / AC3" << false;
    // aviCodec=2 is the only row expecting ThreadsVisible to be true.
    QTest::newRow("NTSC, H.264") << "mpgVideo=1 aviCodec=2" << 20 << 1 << "Open directory \"\""
                                 << "Minimize to system tray"
                                 << "MPEG-2 / 720 x 480 / 29.970 fps / AC3" << true;
}

void TestControlState::texts()
{
    QFETCH(QString, inputs);
    QFETCH(int, brightness);
    QFETCH(int, saturation);
    Case c;
    Apply(c, inputs);
    // Set after Apply because no token sets it.
    c.In.SelectedRowDir = QStringLiteral("/data/clips");
    // Apply's "brightness" token sets the chBrightness flag, not the slider, so the slider
    // positions come from the data columns here.
    c.Es.tbBrightness = brightness;
    c.Es.tbSaturation = saturation;
    const TControlStates s = InitControls(c.In, c.Es);
    // QTEST compares against the named column of the current data row.
    QTEST(s.actExploreDirectoryCaption, "explore");
    QTEST(s.actShowHideMainWindowCaption, "showHide");
    QTEST(s.lblMpgInfoText, "mpgInfo");
    QTEST(s.ThreadsVisible, "threads");
    // Labels show the slider value divided by ten, with no trailing ".0": 5 gives "0.5", -15 gives
    // "-1.5", 20 gives "2". at() throws std::out_of_range for a value missing from this table.
    const std::map<int, QString> shown = {{0, "0"},  {5, "0.5"},  {-15, "-1.5"}, {20, "2"},
                                          {10, "1"}, {23, "2.3"}, {1, "0.1"}};
    QCOMPARE(s.lblBrightnessValueText, shown.at(brightness));
    QCOMPARE(s.lblSaturationValueText, shown.at(saturation));
}

void TestControlState::passIsIdempotent()
{
    Case c;
    // Inputs span the list, MPEG custom page, resolution, a filter flag and the output folder, so
    // equality covers many fields at once.
    Apply(c, QStringLiteral("rows=4 checked=2 unchecked=2 selected=1 selChecked=1 selRow=1 mpg mpgVideo=2 "
                            "resolution=1 brightness outDir"));
    const TControlStates first = InitControls(c.In, c.Es);
    QVERIFY(InitControls(c.In, c.Es) == first);
}

void TestControlState::lockAroundConversion()
{
    Case c;
    Apply(c, QStringLiteral("rows=2 checked=2"));
    TMainWindowLock lock;
    lock.EscExit = false;
    // A fresh lock leaves containers and actions enabled.
    QVERIFY(lock.ContainersEnabled() && lock.ActionsEnabled() && !lock.EscEnabled());

    // DisableAll turns off containers, actions and Esc, and sets lock.Locked.
    DisableAll(lock);
    QVERIFY(!lock.ContainersEnabled() && !lock.ActionsEnabled() && !lock.EscEnabled());
    // InitControls never sees the lock object; the lock reaches the rules only through In.Locked.
    c.In.Locked = lock.Locked;
    // Two checked rows would normally enable Convert; the lock alone disables it.
    QVERIFY(!InitControls(c.In, c.Es).enabled(TRuledControl::actConvert));

    // Unlocking derives every state again; Esc keeps what the settings file says.
    const TControlStates after = EnableAll(lock, c.In, c.Es);
    // c.In.Locked is still true here, yet Convert is on, so EnableAll derives the states with the
    // lock released rather than taking the flag it was given.
    QVERIFY(after.enabled(TRuledControl::actConvert));
    c.In.Locked = false;
    // With the inputs unlocked too, a fresh pass must equal what EnableAll returned, field for
    // field.
    QVERIFY(after == InitControls(c.In, c.Es));
    QVERIFY(lock.ContainersEnabled() && lock.ActionsEnabled() && !lock.EscEnabled());
    lock.EscExit = true;
    // Esc follows EscExit alone once the lock is released.
    QVERIFY(lock.EscEnabled());
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestControlState)
#include "test_controlstate.moc"
