#pragma once
/// The translatable texts that the progress status line and the output pane are built from.
/// Kept in one place so that they can be taken from the program's string tables.

#include <QString>

namespace crvn {

struct TConevTexts
{
    QString ConvertingFile;             ///< Progress.ConvertingFile
    QString Conversion_Pass;            ///< Progress.Conversion_Pass
    QString Conversion_Speed;           ///< Progress.Conversion_Speed
    QString Conversion_FramesPerSecond; ///< Progress.Conversion_FramesPerSecond
    QString Conversion_Frame;           ///< Progress.Conversion_Frame
    QString lblProgress;                ///< Progress.lblProgress
    QString PleaseWait;                 ///< Main.PleaseWait
};

/// The texts in force: the English defaults.
inline TConevTexts ConevTexts()
{
    return {
        QStringLiteral("Converting file:"),
        QStringLiteral("pass"),
        QStringLiteral("Speed:"),
        QStringLiteral("frames/sec"),
        QStringLiteral("Frame:"),
        QStringLiteral("Progress:"),
        QStringLiteral("Please wait..."),
    };
}

} // namespace crvn
