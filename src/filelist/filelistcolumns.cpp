/*
 * Turns the column table into what the grid shows: the default display order from the positions in
 * GridColumns, the translated header captions, and the text drawn for each stored cell value.
 * Captions are read through a table of member pointers into AppStrings.Main, so its entries must
 * stay in the enum's order. GetDrawText parses a value as a number once and formats it by column,
 * giving an empty text for values of 0 or less in the analysis columns.
 */
#include "filelist/filelistcolumns.h"

#include "core/textutil.h"
#include "lang/appstrings.h"

#include <QLocale>

namespace crvn {

namespace {

using TCaptionField = QString TMainModuleStrings::*;

// colActive shows an image only and colIcon's header is blank (its caption names it in the column menu only);
// every other column has its own translatable caption.
constexpr std::array<TCaptionField, FileListColumnCount> CaptionFields{
    &TMainModuleStrings::colNo,
    nullptr,
    nullptr,
    &TMainModuleStrings::colFile,
    &TMainModuleStrings::colDirectory,
    &TMainModuleStrings::colSize,
    &TMainModuleStrings::colDuration,
    &TMainModuleStrings::colStatus,
    &TMainModuleStrings::colVideo,
    &TMainModuleStrings::colVideoCodec,
    &TMainModuleStrings::colVideoCodecID,
    &TMainModuleStrings::colVideoProfile,
    &TMainModuleStrings::colVideoBitrate,
    &TMainModuleStrings::colVideoWidth,
    &TMainModuleStrings::colVideoHeight,
    &TMainModuleStrings::colVideoResolution,
    &TMainModuleStrings::colVideoDisplayAspect,
    &TMainModuleStrings::colVideoFPS,
    &TMainModuleStrings::colVideoScanType,
    &TMainModuleStrings::colVideoBpp,
    &TMainModuleStrings::colVideoStreamSize,
    &TMainModuleStrings::colAudio,
    &TMainModuleStrings::colAudioCodec,
    &TMainModuleStrings::colAudioCodecID,
    &TMainModuleStrings::colAudioProfile,
    &TMainModuleStrings::colAudioBitrate,
    &TMainModuleStrings::colAudioChannels,
    &TMainModuleStrings::colAudioSampling,
    &TMainModuleStrings::colAudioStreamSize,
};

// Decimal text in the current locale without group separators, e.g. 23.976 with 3 decimals under a
// locale that writes a decimal comma gives "23,976".
QString LocaleDecimal(double v, int decimals)
{
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc.toString(v, 'f', decimals);
}

} // namespace

std::array<int, FileListColumnCount> FileListDisplayOrder()
{
    // Inverts the Position mapping so that order[p] is the column shown at position p; the
    // positions must be a permutation of 0 .. count-1, or some slots keep the column 0.
    std::array<int, FileListColumnCount> order{};
    for (int c = 0; c < FileListColumnCount; ++c)
        order[size_t(GridColumns[c].Position)] = c;
    return order;
}

QString FileListColumnCaption(int column)
{
    // Out-of-range columns and the two null caption entries give an empty header.
    if (column < 0 || column >= FileListColumnCount || !CaptionFields[column])
        return {};
    // The member pointer is applied to the current string set, so the header follows the active
    // language; e.g. colAudioSampling gets " [Hz]" appended to its caption.
    QString s = AppStrings.Main.*CaptionFields[column] + QString::fromLatin1(FileListColumns[column].Unit);
    if (column == colFileName || column == colDirectory)
        s.prepend(QLatin1Char(' '));
    return s;
}

QString GetDrawText(int column, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Parsed once up front; ok decides, per column, whether the value is formatted as a number or
    // shown as stored text.
    bool ok = false;
    const double v = value.toDouble(&ok);
    switch (column) {
    case colNo:
        return ok ? IntToStrSep(Round(v)) : value.toString();
    case colSize:
        return ok ? GetFileSizeStr(Round(v)) : value.toString();
    case colDuration:
        if (!ok)
            return value.toString();
        // A duration of 0 or less is treated as unknown and leaves the cell blank instead of
        // showing a zero time.
        return v > 0 ? MsToTimeStrSec(Round(v)) : QString();
    case colVideoBitrate:
    case colVideoWidth:
    case colVideoHeight:
    case colAudioBitrate:
    case colAudioChannels:
    case colAudioSampling:
        if (!ok)
            return value.toString();
        return v > 0 ? IntToStrSep(Round(v)) : QString();
    case colVideoStreamSize:
    case colAudioStreamSize:
        if (!ok)
            return value.toString();
        return v > 0 ? GetFileSizeStr(Round(v)) : QString();
    case colVideoFPS:
        if (!ok)
            return value.toString();
        return v > 0 ? LocaleDecimal(v, 2) : QString();
    case colVideoBpp:
        if (!ok)
            return value.toString();
        return v > 0 ? LocaleDecimal(v, 3) : QString();
    case colActive:
    case colIcon:
        return {};
    default:
        return value.toString();
    }
}

} // namespace crvn
