// corvana-cli: the converter without windows. Subcommands share the core with the GUI.

#include "app/cli.h"

#include "core/appparams.h"
#include "core/textcodec.h"
#include "core/version.h"
#include "settings/startup.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstdio>
#include <exception>
#include <iterator>

namespace crvn::cli {

namespace {
// Filled by main from the raw argv before any command runs. Keyed by QFile::decodeName of the bad
// bytes, the string that commands look up.
QHash<QString, QString> g_invalidUtf8Args; // as Qt decoded it -> escaped bytes
}

QString InvalidUtf8Argument(const QString& arg)
{
    // value() gives an empty QString for a missing key, so every valid argument yields empty.
    return g_invalidUtf8Args.value(arg);
}

void Out(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

void Err(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

int RunInfo(const QStringList& args, const GlobalOptions& opts);
int RunCommand(const QStringList& args, const GlobalOptions& opts); // cli_command.cpp
int RunTools(const QStringList& args, const GlobalOptions& opts);
int RunConvert(const QStringList& args, const GlobalOptions& opts); // cli_convert.cpp
int RunList(const QStringList& args, const GlobalOptions& opts);    // cli_list.cpp

// Subcommands live in app/cli_<name>.cpp; each adds itself to this table.
const Command kCommands[] = {
    {"command", "command [OPTIONS] [FILE]",
     "print the FFmpeg command-line preview; OPTIONS: --profile FILE, --avi, --mpg", RunCommand},
    {"info", "info FILE...", "print the information report of each media file", RunInfo,
     "Prints the information report (general info, video and audio streams, FFmpeg's stream list, the MediaInfo "
     "report) of each file."},
    {"tools", "tools", "report where the tools are, their sizes, checksums and versions", RunTools,
     "Prints where FFmpeg and the MediaInfo library are, their sizes, CRC-32 checksums, binary types and versions."},
    {"convert", "convert [OPTIONS] PATH...",
     "convert files, folders and .lst files; OPTIONS: --profile FILE, --output-dir DIR, "
     "--if-exists rename|overwrite|skip, --keep-dates, --jobs N (files at once), --export FILE.bat|FILE.sh",
     RunConvert},
    {"list", "list [--analysis MODE] PATH...",
     "print the file list's columns and totals, tab-separated; MODE: none, quick or full", RunList},
    {nullptr, nullptr, nullptr, nullptr},
};

} // namespace crvn::cli

using namespace crvn;
using namespace crvn::cli;

// "COMMAND --help" (or -h) anywhere before "--".
static bool AsksForHelp(const QStringList& args)
{
    // Stops at "--": in "convert -- --help", "--help" is a path and not a help request.
    for (const QString& a : args) {
        if (a == QLatin1String("--"))
            return false;
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return true;
    }
    return false;
}

static void PrintCommandHelp(const Command& c)
{
    Out(QStringLiteral("Usage: corvana-cli [--ffmpeg PATH] [--mediainfo PATH] ") + QString::fromUtf8(c.usage));
    Out(QString::fromUtf8(c.details ? c.details : c.summary));
}

static void PrintHelp()
{
    Out(QStringLiteral("Usage: corvana-cli [--ffmpeg PATH] [--mediainfo PATH] COMMAND [ARGS...]"));
    Out(QString());
    Out(QStringLiteral("Commands:"));
    for (const Command& c : kCommands) {
        if (!c.name)
            continue;
        // A field width of -40 left-justifies the usage in 40 columns, so the summaries line up.
        Out(QStringLiteral("  %1").arg(QString::fromUtf8(c.usage), -40) + QString::fromUtf8(c.summary));
    }
    Out(QString());
    Out(QStringLiteral("Global options:"));
    Out(QStringLiteral("  --ffmpeg PATH      use this FFmpeg instead of the located one"));
    Out(QStringLiteral("  --mediainfo PATH   use this MediaInfo library instead of the located one"));
    Out(QStringLiteral("  --help             show this help"));
    Out(QStringLiteral("  --version          show the version"));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    EnsureUtf8CType();
    QCoreApplication::setApplicationName(QString::fromLatin1(AppName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(AppVersion));

    // The raw bytes are checked before Qt's decoded arguments are used, because decoding would
    // hide which bytes were invalid.
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        if (!IsValidUtf8(raw))
            g_invalidUtf8Args.insert(QFile::decodeName(raw), EscapeInvalidUtf8(raw));
    }
    QStringList args = app.arguments().mid(1);
    GlobalOptions opts;
    // Global options are read only before the command name, and only "--" forms. In "--ffmpeg /x
    // info a.mp4", "info" is the command.
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--help")) {
            PrintHelp();
            return 0;
        }
        if (a == QLatin1String("--version")) {
            Out(QString::fromLatin1(AppFullName));
            return 0;
        }
        // A trailing "--ffmpeg" or "--mediainfo" with no path after it falls through to the
        // unknown-option error.
        if ((a == QLatin1String("--ffmpeg") || a == QLatin1String("--mediainfo")) && !args.isEmpty()) {
            (a == QLatin1String("--ffmpeg") ? opts.ffmpeg : opts.mediainfo) = args.takeFirst();
            continue;
        }
        Err(QStringLiteral("corvana-cli: unknown option \"%1\" (see --help)").arg(a));
        return 2;
    }
    // With no command, the help is printed but the exit code is 2.
    if (args.isEmpty()) {
        PrintHelp();
        return 2;
    }

    // The context gets the paths as typed. They are then made absolute in AppParams without
    // checking that they exist.
    InitProgramContext(opts.ffmpeg, opts.mediainfo);
    // Kept as given even when missing: the command then reports the path it was told.
    if (!opts.ffmpeg.isEmpty())
        AppParams.ffmpeg = QFileInfo(opts.ffmpeg).absoluteFilePath();
    if (!opts.mediainfo.isEmpty())
        AppParams.MediaInfoDll = QFileInfo(opts.mediainfo).absoluteFilePath();

    // The name must match exactly. The final all-null entry is skipped by the c.name test.
    const QString name = args.takeFirst();
    for (const Command& c : kCommands) {
        if (c.name && name == QLatin1String(c.name)) {
            if (AsksForHelp(args)) {
                PrintCommandHelp(c);
                return 0;
            }
            try {
                // An exception that escapes any subcommand becomes exit code 1 with its message.
                return c.run(args, opts);
            } catch (const std::exception& e) {
                Err(QStringLiteral("corvana-cli: %1").arg(QString::fromLocal8Bit(e.what())));
                return 1;
            }
        }
    }
    Err(QStringLiteral("corvana-cli: unknown command \"%1\" (see --help)").arg(name));
    return 2;
}
