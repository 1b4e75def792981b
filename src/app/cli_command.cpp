// corvana-cli command: the FFmpeg command-line preview for the default encoder settings or a profile, for a
// file or with placeholders.

#include "app/cli.h"

#include "core/appparams.h"
#include "encoder/builder.h"
#include "encoder/encodersettings.h"
#include "encoder/ffanalysis.h"
#include "lang/appstrings.h"
#include "media/videofileinfo.h"
#include "settings/profiles.h"

#include <QFileInfo>

namespace crvn::cli {

// Options are applied in argument order on top of the defaults. The exit code is 2 for a usage
// error and 1 when the profile or file cannot be used or the preview reports a failure; otherwise
// it is 0.
int RunCommand(const QStringList& args, const GlobalOptions&)
{
    EncoderSettings es;
    SetDefaultParams(es);
    InitResolutionList();
    QString file;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--profile")) {
            // Options after it (--avi, --mpg) still win over the profile's format.
            if (i + 1 >= args.size()) {
                Err(QStringLiteral("corvana-cli command: --profile needs a file"));
                return 2;
            }
            const QString profile = args[++i];
            if (!LoadProfile(profile, es)) {
                Err(QStringLiteral("corvana-cli command: no such profile \"%1\"").arg(profile));
                return 1;
            }
        } else if (a == QLatin1String("--avi")) {
            es.pcVideoFormat = tsAvi;
        } else if (a == QLatin1String("--mpg")) {
            es.pcVideoFormat = tsMpg;
        } else if (a.startsWith(QLatin1Char('-')) && !QFileInfo::exists(a)) {
            Err(QStringLiteral("corvana-cli command: unknown option \"%1\"").arg(a));
            return 2;
        } else if (file.isEmpty()) {
            file = a;
        } else {
            Err(QStringLiteral("corvana-cli command: only one file may be given"));
            return 2;
        }
    }

    TVideoFileInfo src;
    QString input;
    if (!file.isEmpty()) {
        const QFileInfo fi(file);
        // InvalidUtf8Argument is non-empty only for arguments that main found to be invalid UTF-8.
        // Such a name is refused before any file check.
        if (const QString escaped = InvalidUtf8Argument(file); !escaped.isEmpty()) {
            Err(QStringLiteral("corvana-cli command: the name \"%1\" is not valid UTF-8; it cannot be opened "
                               "(rename it)")
                    .arg(escaped));
            return 1;
        }
        if (!fi.isFile()) {
            Err(QStringLiteral("corvana-cli command: no such file \"%1\"").arg(file));
            return 1;
        }
        input = fi.absoluteFilePath();
        // A missing FFmpeg is only a warning. GetVideoFileInfo is still called with the configured
        // path, and the preview is still printed.
        if (AppParams.ffmpeg.isEmpty() || !QFileInfo(AppParams.ffmpeg).isFile()) {
            Err(FFmpegNotExistsText());
            Err(QStringLiteral("corvana-cli command: warning: FFmpeg not found (give it with --ffmpeg PATH); "
                               "the file is not analysed"));
        }
        // Without a file, src stays default-constructed and input stays empty, and the preview is
        // built from those.
        src = GetVideoFileInfo(input, AppParams.ffmpeg);
    }

    bool failed = false;
    // PreviewText reports failure through the pointer. The text is not const so that replace can
    // turn CR LF into the terminal's LF in place.
    QString text = PreviewText(es, src, input, &failed);
    Out(text.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    return failed ? 1 : 0;
}

} // namespace crvn::cli
