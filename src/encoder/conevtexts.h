#pragma once
/// The translatable texts that the progress status line and the output pane are built from.
/// Kept in one place so that they can be taken from the program's string tables.

#include "lang/appstrings.h"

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

/// The texts in force, taken from the string tables of the current language.
inline TConevTexts ConevTexts()
{
    return {
        AppStrings.Progress.ConvertingFile,
        AppStrings.Progress.Conversion_Pass,
        AppStrings.Progress.Conversion_Speed,
        AppStrings.Progress.Conversion_FramesPerSecond,
        AppStrings.Progress.Conversion_Frame,
        AppStrings.Progress.lblProgress,
        AppStrings.Main.PleaseWait,
    };
}

} // namespace crvn
