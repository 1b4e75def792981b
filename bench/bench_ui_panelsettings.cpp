// Window-thread cost of the settings panel: building it, one change pass (controls -> record -> rules -> controls),
// loading a profile from the list and a language pass. Run offscreen: QT_QPA_PLATFORM=offscreen.

#include "core/appparams.h"
#include "settings/controlstate.h"
#include "ui/panelsettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace crvn;

namespace {
// Calls f once per run with the run index 0..runs-1 and returns the mean wall time per call in
// milliseconds; for example 200 runs taking 50 ms in all give 0.25 ms.
double PerRun(int runs, const std::function<void(int)>& f)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i)
        f(i);
    return double(t.nsecsElapsed()) / 1e6 / runs;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // The override is set before InitAppParams, so the parameters it fills are set up after the
    // temporary directory is in place.
    SetAppDirOverride(dir.path());
    InitAppParams(AppParams);
    QDir().mkpath(AppParams.ProfilesDir);
    // The shipped .ini profiles are copied into the profiles directory so the profile list has
    // entries for the load test below.
    const QDir shipped(QStringLiteral(CORVANA_SOURCE_DIR "/profiles"));
    for (const QString& f : shipped.entryList({QStringLiteral("*.ini")}, QDir::Files))
        QFile::copy(shipped.filePath(f), AppParams.ProfilesDir + QLatin1Char('/') + f);

    QElapsedTimer t;
    t.start();
    TPanelSettings p;
    // Only the panel's construction is timed, before the connection and show.
    const double build = double(t.nsecsElapsed()) / 1e6;
    // Each SettingsChanged runs a whole change pass: the controls are read into a fresh
    // EncoderSettings, the rules are computed with default inputs, and the control states are
    // written back. The lambda captures the panel by reference, which stays valid because both
    // live until main returns.
    QObject::connect(&p, &TPanelSettings::SettingsChanged, &p, [&p] {
        EncoderSettings es;
        p.ReadFromControls(es);
        p.ApplyControlStates(InitControls(TControlInputs{}, es));
    });
    p.show();
    auto* codec = p.findChild<QComboBox*>(QStringLiteral("cbAviVideoCodec"));
    // i % 10 cycles through codec indices 0..9, so consecutive runs always pick a different index,
    // for example 9 and then 0.
    const double change = PerRun(200, [&](int i) { codec->setCurrentIndex(i % 10); });
    auto* profiles = p.findChild<QComboBox*>(QStringLiteral("cbProfileNew"));
    const double load = PerRun(100, [&](int i) {
        // 2 + i % 4 selects entries 2..5 in turn, so each load switches away from the profile
        // loaded the run before.
        profiles->setCurrentIndex(2 + i % 4);
        p.LoadSelectedProfile();
    });
    const double lang = PerRun(50, [&](int) { p.SetLang(); });
    std::printf("panel build      %8.2f ms\n", build);
    std::printf("change pass      %8.3f ms\n", change);
    std::printf("profile load     %8.3f ms\n", load);
    std::printf("language pass    %8.3f ms\n", lang);
    return 0;
}
