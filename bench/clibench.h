#pragma once
// What the command-line benchmarks share: the FFmpeg on PATH and the corvana-cli beside the benchmark.

#include "core/appparams.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace crvn::bench {

/// Fills ffmpeg and cli and sets AppParams up for them (FFmpeg, the MediaInfo library); false, with a word on
/// standard error, when either is missing.
inline bool FindCliTools(QString& ffmpeg, QString& cli)
{
    InitAppParams(AppParams);
    ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    cli = QCoreApplication::applicationDirPath() + QStringLiteral("/corvana-cli");
    if (ffmpeg.isEmpty() || !QFileInfo(cli).isExecutable()) {
        std::fprintf(stderr, "needs ffmpeg on PATH and corvana-cli beside this program\n");
        return false;
    }
    AppParams.ffmpeg = ffmpeg;
    LocateMediaInfoDll(AppParams);
    return true;
}

} // namespace crvn::bench
