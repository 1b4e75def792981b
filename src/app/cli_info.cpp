// corvana-cli info FILE...: the file information report of each file, one after another.

#include "app/cli.h"

#include "core/appparams.h"
#include "encoder/ffanalysis.h"
#include "lang/appstrings.h"
#include "media/inforeport.h"
#include "media/mediainfolib.h"

#include <QFileInfo>

#include <cstdio>
#include <system_error>

namespace crvn::cli {

// Every argument except the first "--" is a file. Exit 2 when none is given, and 1 if any file
// fails; the remaining files are still reported.
int RunInfo(const QStringList& args, const GlobalOptions& /*opts*/)
{
    QStringList files;
    bool optionsDone = false;
    for (const QString& a : args) {
        if (!optionsDone && a == QLatin1String("--")) {
            optionsDone = true;
        } else {
            files << a;
        }
    }
    if (files.isEmpty()) {
        Err(QStringLiteral("corvana-cli info: no file given (usage: corvana-cli info FILE...)"));
        return 2;
    }
    // Checked once, and the same choice is used for every file.
    const bool haveFFmpeg = !AppParams.ffmpeg.isEmpty() && QFileInfo(AppParams.ffmpeg).isFile();
    if (!haveFFmpeg) {
        Err(FFmpegNotExistsText());
        Err(QStringLiteral("corvana-cli info: warning: FFmpeg not found (give it with --ffmpeg PATH); "
                           "the reports hold only what the MediaInfo library gives"));
    }

    int rc = 0;
    bool first = true;
    for (const QString& f : files) {
        const QFileInfo fi(f);
        // Each refused file sets rc to 1, and the loop goes on with the next file.
        if (const QString escaped = InvalidUtf8Argument(f); !escaped.isEmpty()) {
            Err(QStringLiteral("corvana-cli info: %1: the name is not valid UTF-8; it cannot be opened (rename it)")
                    .arg(escaped));
            rc = 1;
            continue;
        }
        // Separate checks give separate messages: a folder exists but gets "not a regular file".
        if (!fi.exists()) {
            Err(QStringLiteral("corvana-cli info: %1: no such file").arg(f));
            rc = 1;
            continue;
        }
        if (!fi.isFile()) {
            Err(QStringLiteral("corvana-cli info: %1: not a regular file").arg(f));
            rc = 1;
            continue;
        }
        try {
            const QString path = fi.absoluteFilePath();
            TVideoFileInfo vfi;
            // Without FFmpeg, only the name, the size and what ReadMediaInfo fills are known.
            if (haveFFmpeg) {
                vfi = GetVideoFileInfo(path, AppParams.ffmpeg);
            } else { // the library alone still describes the file
                vfi.FileName = path;
                vfi.FileSize = MediaFileSize(path);
                ReadMediaInfo(path, AppParams.MediaInfoDll, vfi);
            }
            QString text = GetInfoAsText(vfi);
            text.replace(QLatin1String("\r\n"), QLatin1String("\n")); // a terminal's lines end in LF
            // A blank line separates reports, with none before the first.
            if (!first)
                std::fputc('\n', stdout);
            first = false;
            std::fputs(text.toUtf8().constData(), stdout);
            std::fflush(stdout);
        } catch (const std::system_error& e) {
            Err(QStringLiteral("corvana-cli info: %1: %2").arg(f, QString::fromLocal8Bit(e.what())));
            rc = 1;
        }
    }
    return rc;
}

} // namespace crvn::cli
