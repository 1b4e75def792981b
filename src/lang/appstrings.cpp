/*
 * Keeps every translatable text as one table entry per field, tying the field name, its
 * language-file key, a pointer to the member and the built-in English text together. ForEachRecord
 * walks these tables in a fixed order along with each section name and the TAppStrings member the
 * table fills, and SetEN, LoadFromFile, FindText and LangTexts are each built on that walk.
 * Because Errors is walked before ToolsInfo and CheckUpdate, their keyless actClose entries can
 * copy Errors.actClose while loading. ExpandLangText turns a stored text into a shown one, and the
 * static_asserts pin each table's length to a fixed count.
 */
#include "lang/appstrings.h"

#include "core/inifile.h"
#include "core/textcodec.h"
#include "core/version.h"

#include <QFileInfo>

#include <iterator>
#include <span>

namespace crvn {

// Constructed during static initialization, so its constructor's SetEN already holds English
// before main runs; the field tables it reads are constexpr and so are constant-initialized before
// it.
TAppStrings AppStrings;

namespace {

// One entry of a record's table; R is the record type whose QString member the entry fills.
template <class R> struct TLangField
{
    // Field name as FindText matches it and LangTexts reports it; equal to Key except in the two
    // KeepDates entries.
    const char* Name;
    const char* Key; // nullptr: no key of its own, the field follows Errors.actClose
    // Pointer to the member, applied as record.*Field so that one loop can fill any field of R.
    QString R::*Field;
    // Decoded with QString::fromUtf8 by SetEN and LangTexts; a backslash followed by n stays two
    // characters here until ExpandLangText runs.
    const char* English; // stored form, UTF-8
};

// Spells the field once, so a key can never drift from the member it fills.
// clang-format off
#define LT(R, name, english) TLangField<R>{#name, #name, &R::name, english}
// clang-format on

constexpr TLangField<TMainModuleStrings> MainFields[] = {
    LT(TMainModuleStrings, Auto, "Auto"),
    LT(TMainModuleStrings, AverageShort, "AVG"),
    LT(TMainModuleStrings, gbInterlacing, "Deinterlacing"),
    LT(TMainModuleStrings, cbInterlacing_Deinterlace, "Deinterlace"),
    LT(TMainModuleStrings, cbInterlacing_KeepOriginal, "Keep original"),
    LT(TMainModuleStrings, actShowCmdLine, "Show / hide FFmpeg command-line parameters..."),
    LT(TMainModuleStrings, cbProfile_TheLastSessionSettings, "The last session settings"),
    LT(TMainModuleStrings, cbProfile_DefaultSettings, "Encoder default settings"),
    LT(TMainModuleStrings, lblProfile, "Profile:"),
    LT(TMainModuleStrings, actLoadSelectedProfile, "<-- Load"),
    LT(TMainModuleStrings, mnuView, "View"),
    LT(TMainModuleStrings, dlgSaveProfile_Filter, "Ini files (*.INI)"),
    LT(TMainModuleStrings, dlgOpenProfile_Filter, "Ini files (*.INI)"),
    LT(TMainModuleStrings, dlgSaveFileList_Filter, "File list (*.LST)"),
    LT(TMainModuleStrings, dlgOpenFileList_Filter, "File list (*.LST)"),
    LT(TMainModuleStrings, dlgSaveBAT_Filter, "Batch files (*.BAT)"),
    LT(TMainModuleStrings, dlgOpen_Filter1, "YouTube videos (WebM, MP4, FLV, 3GP)"),
    LT(TMainModuleStrings, dlgOpen_Filter2, "All supported files"),
    LT(TMainModuleStrings, Custom, "Custom"),
    LT(TMainModuleStrings, mnuFile, "File"),
    LT(TMainModuleStrings, mnuFileList, "File list"),
    LT(TMainModuleStrings, mnuEncoder, "Encoder"),
    LT(TMainModuleStrings, mnuHelp, "Help"),
    LT(TMainModuleStrings, colNo, "No"),
    LT(TMainModuleStrings, colFile, "File"),
    LT(TMainModuleStrings, colDirectory, "Directory"),
    LT(TMainModuleStrings, colSize, "Size"),
    LT(TMainModuleStrings, colStatus, "Status"),
    LT(TMainModuleStrings, colDuration, "Duration"),
    LT(TMainModuleStrings, colIcon, "Icon"),
    LT(TMainModuleStrings, colAudio, "Audio"),
    LT(TMainModuleStrings, colAudioCodec, "Audio codec"),
    LT(TMainModuleStrings, colAudioCodecID, "Audio codec ID"),
    LT(TMainModuleStrings, colAudioProfile, "Audio profile"),
    LT(TMainModuleStrings, colAudioBitrate, "Audio bitrate"),
    LT(TMainModuleStrings, colAudioChannels, "Channels"),
    LT(TMainModuleStrings, colAudioSampling, "Sampling"),
    LT(TMainModuleStrings, colAudioStreamSize, "Audio stream size"),
    LT(TMainModuleStrings, colVideo, "Video"),
    LT(TMainModuleStrings, colVideoCodec, "Video codec"),
    LT(TMainModuleStrings, colVideoCodecID, "Video codec ID"),
    LT(TMainModuleStrings, colVideoProfile, "Video profile"),
    LT(TMainModuleStrings, colVideoBitrate, "Video bitrate"),
    LT(TMainModuleStrings, colVideoWidth, "Width"),
    LT(TMainModuleStrings, colVideoHeight, "Height"),
    LT(TMainModuleStrings, colVideoResolution, "Resolution"),
    LT(TMainModuleStrings, colVideoDisplayAspect, "Display aspect"),
    LT(TMainModuleStrings, colVideoFPS, "Frames/sec."),
    LT(TMainModuleStrings, colVideoScanType, "Scan type"),
    LT(TMainModuleStrings, colVideoBpp, "Bits/pixel"),
    LT(TMainModuleStrings, colVideoStreamSize, "Video stream size"),
    LT(TMainModuleStrings, actConvert, "Convert checked files"),
    LT(TMainModuleStrings, actExit, "Exit"),
    LT(TMainModuleStrings, actLoadProfile, "Load encoder settings..."),
    LT(TMainModuleStrings, actSaveProfile, "Save encoder settings..."),
    LT(TMainModuleStrings, actAddFiles, "Add files to list..."),
    LT(TMainModuleStrings, actAddFolder, "Add files from folder..."),
    LT(TMainModuleStrings, actRemoveChecked, "Remove checked files from list"),
    LT(TMainModuleStrings, actMinimizeToTray, "Minimize to system tray"),
    LT(TMainModuleStrings, actShowMainWindow, "Show main window"),
    LT(TMainModuleStrings, actLoadFileList, "Load file list..."),
    LT(TMainModuleStrings, actSaveFileList, "Save file list..."),
    LT(TMainModuleStrings, actCheckAll, "Check all"),
    LT(TMainModuleStrings, actUncheckAll, "Uncheck all files"),
    LT(TMainModuleStrings, actUncheckSelected, "Uncheck selected files"),
    LT(TMainModuleStrings, actInvertSelection, "Invert selection"),
    LT(TMainModuleStrings, actCheckSelected, "Check selected files"),
    LT(TMainModuleStrings, actGoToHomePage, "Home page"),
    LT(TMainModuleStrings, actAbout, "About..."),
    LT(TMainModuleStrings, actShowOptions, "Options..."),
    LT(TMainModuleStrings, actStayOnTop, "Stay on top"),
    LT(TMainModuleStrings, actBrowseOutDir, "Browse..."),
    LT(TMainModuleStrings, actExploreOutDir, "Explore..."),
    LT(TMainModuleStrings, actSaveBAT, "Save BAT file..."),
    LT(TMainModuleStrings, actSetDefaultEncoderSettings, "Default encoder settings"),
    LT(TMainModuleStrings, actShowHideFormErrors, "Show / hide error log"),
    LT(TMainModuleStrings, actShowHideFileInfo, "Show / hide video file properties"),
    LT(TMainModuleStrings, actClearFileList, "Clear file list"),
    LT(TMainModuleStrings, actShowHideBottomPanel, "Show / hide bottom panel"),
    LT(TMainModuleStrings, actShowProgressWindow, "Show progress window"),
    LT(TMainModuleStrings, lblIfOutputExists, "If output file exists:"),
    LT(TMainModuleStrings, lblAfterConversion, "After conversion:"),
    LT(TMainModuleStrings, gbOutputDir, "Output directory"),
    LT(TMainModuleStrings, rbOutDirIsInDir, "Output directory = Input directory"),
    LT(TMainModuleStrings, cbAfterConversion_DoNothing, "Do nothing"),
    LT(TMainModuleStrings, cbAfterConversion_CloseApplication, "Close application"),
    LT(TMainModuleStrings, cbAfterConversion_CloseWindows, "Close Windows"),
    LT(TMainModuleStrings, cbOutputExists_Rename, "Rename file"),
    LT(TMainModuleStrings, cbOutputExists_Overwrite, "Overwrite it"),
    LT(TMainModuleStrings, cbOutputExists_Skip, "Skip file"),
    LT(TMainModuleStrings, lblOutputFormatVideoSettings, "Output file format / Video settings"),
    LT(TMainModuleStrings, lblAudioSettings, "Audio settings"),
    LT(TMainModuleStrings, lblAdvancedSettings, "Advanced settings"),
    LT(TMainModuleStrings, gbAviVideoOptions, "Video options"),
    LT(TMainModuleStrings, lblAviVideoThreads, "Threads:"),
    LT(TMainModuleStrings, lblAviVideoCodec, "Video codec:"),
    LT(TMainModuleStrings, chAviVideo2Pass, "2-pass encoding"),
    LT(TMainModuleStrings, chAviVideoDontCopy, "Do not copy video stream"),
    LT(TMainModuleStrings, lblAviVideoBitrate, "Bitrate:"),
    LT(TMainModuleStrings, lblAviVideoFPS, "FPS:"),
    LT(TMainModuleStrings, lblAviVideoAspect, "Aspect:"),
    LT(TMainModuleStrings, gbMPEGSettings, "MPEG settings"),
    LT(TMainModuleStrings, lblMpgVideo, "Video settings:"),
    LT(TMainModuleStrings, lblMpegVersion, "MPEG version:"),
    LT(TMainModuleStrings, chMpgVideo2Pass, "2-pass encoding"),
    LT(TMainModuleStrings, chMpgVideoDontCopy, "Do not copy video stream"),
    LT(TMainModuleStrings, lblMpgVideoBitrate, "Bitrate:"),
    LT(TMainModuleStrings, lblMpgVideoFPS, "FPS:"),
    LT(TMainModuleStrings, gbAudioOptions, "Audio settings"),
    LT(TMainModuleStrings, lblAudioCodec, "Audio codec:"),
    LT(TMainModuleStrings, lblAudioSampling, "Sampling freq.:"),
    LT(TMainModuleStrings, lblAudioChannels, "Channels:"),
    LT(TMainModuleStrings, chAudioDontCopy, "Do not copy audio stream"),
    LT(TMainModuleStrings, lblAudioBitrate, "Bitrate:"),
    LT(TMainModuleStrings, gbResolution, "Resolution"),
    LT(TMainModuleStrings, edResWidth, "Width:"),
    LT(TMainModuleStrings, edResHeight, "Height:"),
    LT(TMainModuleStrings, chVideoFourcc, "Force video tag"),
    LT(TMainModuleStrings, gbCropping, "Cropping"),
    LT(TMainModuleStrings, edCropTop, "Top:"),
    LT(TMainModuleStrings, edCropBottom, "Bottom:"),
    LT(TMainModuleStrings, edCropLeft, "Left:"),
    LT(TMainModuleStrings, edCropRight, "Right:"),
    LT(TMainModuleStrings, btnAdd, "Add files"),
    LT(TMainModuleStrings, btnAddFolder, "Add folder"),
    LT(TMainModuleStrings, btnRemove, "Remove"),
    LT(TMainModuleStrings, btnConvert, "Convert"),
    LT(TMainModuleStrings, btnOptions, "Options"),
    LT(TMainModuleStrings, btnHomePage, "Home page"),
    LT(TMainModuleStrings, btnAbout, "About"),
    LT(TMainModuleStrings, btnFileInfo, "File info"),
    LT(TMainModuleStrings, btnStayOnTop, ""),
    LT(TMainModuleStrings, cbAviVideoCodec_HuffYUV, "HuffYUV (lossless)"),
    LT(TMainModuleStrings, cbAviVideoCodec_Copy, "Copy original video stream"),
    LT(TMainModuleStrings, cbAudioCodec_Copy, "Copy original audio stream"),
    LT(TMainModuleStrings, lblAudioVolume, "Volume:"),
    LT(TMainModuleStrings, gbFFmpegParams, "Additional FFmpeg command-line parameters:"),
    LT(TMainModuleStrings, actExploreDirectory, "Open directory \"%s\""),
    LT(TMainModuleStrings, MpgUserSettings, "User settings"),
    LT(TMainModuleStrings, Error, "Error"),
    LT(TMainModuleStrings, Errors, "Errors"),
    LT(TMainModuleStrings, Abort, "Abort"),
    LT(TMainModuleStrings, Aborted, "Aborted"),
    LT(TMainModuleStrings, Close, "Close"),
    LT(TMainModuleStrings, CantCreateDirectory, "Couldn't create directory \"%s\" !"),
    LT(TMainModuleStrings, Converting, "Converting"),
    LT(TMainModuleStrings, Done, "Done"),
    LT(TMainModuleStrings, OK_Renamed, "OK - Renamed"),
    LT(TMainModuleStrings, Skipped, "Skipped"),
    LT(TMainModuleStrings, OK_Overwritten, "OK - Overwritten"),
    LT(TMainModuleStrings, PleaseWait, "Please wait..."),
    LT(TMainModuleStrings, Ready, "Ready"),
    LT(TMainModuleStrings, VideoBitrateMustBeInteger, "Video bitrate: %s\\nBitrate must be an integer value!"),
    LT(TMainModuleStrings, FPSMustBeFloat, "Video FPS: %s\\nFPS must be a float value!"),
    LT(TMainModuleStrings, AudioBitrateMustBeInteger, "Audio bitrate: %s\\nBitrate must be an integer value!"),
    LT(TMainModuleStrings, AudioSamplingMustBeInteger,
       "Audio sampling frequency: %s\\nFrequency must be an integer value!"),
    LT(TMainModuleStrings, CommandLineInfo, "FFmpeg command-line parameters"),
    LT(TMainModuleStrings, FFmpegNotExists,
       "Could not find FFmpeg encoder!\\n\\nRemember to extract ALL files from the original ZIP archive (%s). "
       "Especially tools directory and all EXE and DLL files.\\n\\nYou can download the latest version of %s from "
       "corvana.example."),
    LT(TMainModuleStrings, gbAudioTrackNo, "Audio track to convert"),
    LT(TMainModuleStrings, FirstAudioTrack, "(first audio track)"),
    LT(TMainModuleStrings, AudioLanguageUndefined, "(undefined)"),
    LT(TMainModuleStrings, AudioLanguage, "Language:"),
    LT(TMainModuleStrings, AudioChannels, "Channels:"),
    LT(TMainModuleStrings, pnConversionSettings, "Conversion settings"),
    LT(TMainModuleStrings, actToolsInfo, "Tools info..."),
    LT(TMainModuleStrings, actCheckUpdate, "Check for updates..."),
    LT(TMainModuleStrings, mnuColumns, "Columns"),
    {"chKeepDates", "chKeepFileDates", &TMainModuleStrings::chKeepDates, "Keep the dates of the original files"},
    {"KeepDates", "KeepFileDates", &TMainModuleStrings::KeepDates,
     "Keeps the creation, last write and the last access time of the original files"},
    LT(TMainModuleStrings, chConvertColors, "Convert colors to:"),
    LT(TMainModuleStrings, chBrightness, "Brightness:"),
    LT(TMainModuleStrings, chSaturation, "Saturation:"),
    LT(TMainModuleStrings, chFlipHorizontal, "Flip horizontal"),
    LT(TMainModuleStrings, chFlipVertical, "Flip vertical"),
    LT(TMainModuleStrings, chRotate, "Rotation:"),
    LT(TMainModuleStrings, chNegative, "Negative"),
};
// Must equal the number of QString members of TMainModuleStrings: a member added to the struct
// without an entry here would never be given English by SetEN nor be loaded, so the struct, the
// table and this count change together.
static_assert(std::size(MainFields) == 176);

// Errors comes before ToolsInfo and CheckUpdate in ForEachRecord, so its actClose, set here or
// overlaid from the file, is the value their keyless actClose entries copy.
constexpr TLangField<TErrorsModuleStrings> ErrorsFields[] = {
    LT(TErrorsModuleStrings, Caption, "Errors"),
    LT(TErrorsModuleStrings, actClose, "Close"),
    LT(TErrorsModuleStrings, actSaveLog, "Save log..."),
    LT(TErrorsModuleStrings, actClearLog, "Clear log"),
    LT(TErrorsModuleStrings, dlgSaveLogFilter, "Log file"),
};
static_assert(std::size(ErrorsFields) == 5);

// File properties window texts; Report_Info holds one %s for ExpandLangText to fill.
constexpr TLangField<TFileInfoModuleStrings> FileInfoFields[] = {
    LT(TFileInfoModuleStrings, Caption, "Video file properties"),
    LT(TFileInfoModuleStrings, lblDataStreams, "Data streams:"),
    LT(TFileInfoModuleStrings, ColumnTitle_Stream, "Stream"),
    LT(TFileInfoModuleStrings, ColumnTitle_Details, "Details"),
    LT(TFileInfoModuleStrings, gbGeneralInfo, "General info"),
    LT(TFileInfoModuleStrings, lblFileSize, "File size:"),
    LT(TFileInfoModuleStrings, lblDuration, "Duration:"),
    LT(TFileInfoModuleStrings, lblFileName, "File name:"),
    LT(TFileInfoModuleStrings, lblDirectory, "Directory:"),
    LT(TFileInfoModuleStrings, lblOverallBitrate, "Overall bitrate:"),
    LT(TFileInfoModuleStrings, lblFormat, "Format:"),
    LT(TFileInfoModuleStrings, lblNumberOfDataStreams, "Number of all data streams:"),
    LT(TFileInfoModuleStrings, lblNumberOfVideoStreams, "Number of video streams:"),
    LT(TFileInfoModuleStrings, lblNumberOfAudioStreams, "Number of audio streams:"),
    LT(TFileInfoModuleStrings, lblEncodedApplication, "Encoded application:"),
    LT(TFileInfoModuleStrings, gbVideoStream, "Video stream"),
    LT(TFileInfoModuleStrings, lblVideoCodec, "Video codec:"),
    LT(TFileInfoModuleStrings, lblVideoProfile, "Profile:"),
    LT(TFileInfoModuleStrings, lblVideoBitrate, "Bitrate:"),
    LT(TFileInfoModuleStrings, lblResolution, "Resolution:"),
    LT(TFileInfoModuleStrings, lblDisplayAspectRatio, "Display aspect:"),
    LT(TFileInfoModuleStrings, lblFPS, "Frames / second:"),
    LT(TFileInfoModuleStrings, lblScanType, "Scan type:"),
    LT(TFileInfoModuleStrings, lblPixelFormat, "Pixel format:"),
    LT(TFileInfoModuleStrings, lblBitsPerPixel, "Bits per pixel:"),
    LT(TFileInfoModuleStrings, lblVideoFrames, "Frames:"),
    LT(TFileInfoModuleStrings, lblVideoStreamSize, "Stream size:"),
    LT(TFileInfoModuleStrings, lblVideoEncodedLibrary, "Encoded library:"),
    LT(TFileInfoModuleStrings, lblVideoStreamIndex, "Stream index:"),
    LT(TFileInfoModuleStrings, gbAudioStream, "Audio stream"),
    LT(TFileInfoModuleStrings, lblAudioCodec, "Audio codec:"),
    LT(TFileInfoModuleStrings, lblAudioProfile, "Profile:"),
    LT(TFileInfoModuleStrings, lblAudioBitrate, "Bitrate:"),
    LT(TFileInfoModuleStrings, lblChannels, "Channels:"),
    LT(TFileInfoModuleStrings, lblSamplingRate, "Sampling rate:"),
    LT(TFileInfoModuleStrings, lblBitsPerSample, "Bits per sample:"),
    LT(TFileInfoModuleStrings, lblAudioFrames, "Samples:"),
    LT(TFileInfoModuleStrings, lblVideoDelay, "Video delay:"),
    LT(TFileInfoModuleStrings, lblAudioLanguage, "Language:"),
    LT(TFileInfoModuleStrings, lblAudioStreamSize, "Stream size:"),
    LT(TFileInfoModuleStrings, lblAudioEncodedLibrary, "Encoded library:"),
    LT(TFileInfoModuleStrings, lblAudioStreamIndex, "Stream index:"),
    LT(TFileInfoModuleStrings, actClose, "Close"),
    LT(TFileInfoModuleStrings, actSave, "Save..."),
    LT(TFileInfoModuleStrings, actCopy, "Copy to the Clipboard"),
    LT(TFileInfoModuleStrings, btnCopy, "Copy"),
    LT(TFileInfoModuleStrings, dlgSaveFilter, "Text files (*.TXT)"),
    LT(TFileInfoModuleStrings, Report_Info, "%s - Video file information report"),
    LT(TFileInfoModuleStrings, Report_File, "File:"),
    LT(TFileInfoModuleStrings, Report_GeneralInfo, "GENERAL INFO"),
    LT(TFileInfoModuleStrings, Report_FirstVideoStream, "FIRST VIDEO STREAM"),
    LT(TFileInfoModuleStrings, Report_VideoStream, "VIDEO STREAM"),
    LT(TFileInfoModuleStrings, Report_FirstAudioStream, "FIRST AUDIO STREAM"),
    LT(TFileInfoModuleStrings, Report_AudioStream, "AUDIO STREAM"),
    LT(TFileInfoModuleStrings, Report_DataStreams, "DATA STREAMS:"),
    LT(TFileInfoModuleStrings, Report_DataStream, "DATA STREAM"),
    LT(TFileInfoModuleStrings, ScanType_Interlaced, "interlaced"),
    LT(TFileInfoModuleStrings, ScanType_Progressive, "progressive"),
};
static_assert(std::size(FileInfoFields) == 58);

// Options window texts; each entry is keyed by its own field name.
constexpr TLangField<TOptionsModuleStrings> OptionsFields[] = {
    LT(TOptionsModuleStrings, Caption, "Options"),
    LT(TOptionsModuleStrings, gbShortcuts, "Shortcuts"),
    LT(TOptionsModuleStrings, chShortcutDesktop, "On the Desktop"),
    LT(TOptionsModuleStrings, chShortcutStartMenu, "In the Start Menu"),
    LT(TOptionsModuleStrings, gbLanguage, "Language"),
    LT(TOptionsModuleStrings, pnFileList, "File list"),
    LT(TOptionsModuleStrings, lblFileListFontName, "Font name:"),
    LT(TOptionsModuleStrings, lblFileListFontSize, "Font size:"),
    LT(TOptionsModuleStrings, lblFileListRowHeight, "Row height:"),
    LT(TOptionsModuleStrings, chFileListAllowRowMoving, "Allow row moving"),
    LT(TOptionsModuleStrings, chFileListAllowColumnMoving, "Allow column moving"),
    LT(TOptionsModuleStrings, chFileListGridLines, "Show grid lines"),
    LT(TOptionsModuleStrings, chFileListFooter, "Show table footer"),
    LT(TOptionsModuleStrings, chFileListRowIndicator, "Show row indicator"),
    LT(TOptionsModuleStrings, chFileListIconClickOpen, "Open file after click on the icon"),
    LT(TOptionsModuleStrings, lblDefaultVideoCodec, "Default video encoder:"),
    LT(TOptionsModuleStrings, btnCreateShortcutOnDesktop, "Create shortcut on the Desktop"),
    LT(TOptionsModuleStrings, lblFileAnalysis, "File analysis:"),
    LT(TOptionsModuleStrings, FileAnalysis_Full, "Full"),
    LT(TOptionsModuleStrings, FileAnalysis_Quick, "Quick"),
    LT(TOptionsModuleStrings, FileAnalysis_None, "None"),
};
static_assert(std::size(OptionsFields) == 21);

// Progress window texts; none of them carries a placeholder or an escape.
constexpr TLangField<TProgressModuleStrings> ProgressFields[] = {
    LT(TProgressModuleStrings, Caption, "Conversion"),
    LT(TProgressModuleStrings, lblEncoderOutput, "Encoder output:"),
    LT(TProgressModuleStrings, lblStatus, "Status:"),
    LT(TProgressModuleStrings, lblInputFile, "Input file:"),
    LT(TProgressModuleStrings, lblOutputFile, "Output file:"),
    LT(TProgressModuleStrings, lblProgress, "Progress:"),
    LT(TProgressModuleStrings, btnAbort, "Abort"),
    LT(TProgressModuleStrings, chHideEncoderOutput, "Don't show encoder output"),
    LT(TProgressModuleStrings, ConvertingFile, "Converting file:"),
    LT(TProgressModuleStrings, Conversion_Pass, "pass"),
    LT(TProgressModuleStrings, Conversion_Speed, "Speed:"),
    LT(TProgressModuleStrings, Conversion_FramesPerSecond, "frames/sec"),
    LT(TProgressModuleStrings, Conversion_Frame, "Frame:"),
    LT(TProgressModuleStrings, Conversion_Complete, "Complete:"),
    LT(TProgressModuleStrings, chCloseAfterConversion, "Close after conversion"),
};
static_assert(std::size(ProgressFields) == 15);

// About window: only the caption and the donation text.
constexpr TLangField<TAboutModuleStrings> AboutFields[] = {
    LT(TAboutModuleStrings, Caption, "About"),
    LT(TAboutModuleStrings, Donation, "DONATION"),
};
static_assert(std::size(AboutFields) == 2);

// Only Caption has a key here; the nullptr key of the second entry makes LoadFromFile copy
// Errors.actClose and LangTexts report an empty key, while SetEN still gives it "Close".
constexpr TLangField<TToolsInfoModuleStrings> ToolsInfoFields[] = {
    LT(TToolsInfoModuleStrings, Caption, "Tools info"),
    {"actClose", nullptr, &TToolsInfoModuleStrings::actClose, "Close"}, // follows Errors.actClose
};
static_assert(std::size(ToolsInfoFields) == 2);

// NoUpdates, CheckingUpdates, ConnectionFailed and CannotCheck hold \n escapes and need
// ExpandLangText before they are shown.
constexpr TLangField<TCheckUpdateModuleStrings> CheckUpdateFields[] = {
    LT(TCheckUpdateModuleStrings, Caption, "Check for updates"),
    {"actClose", nullptr, &TCheckUpdateModuleStrings::actClose, "Close"}, // follows Errors.actClose
    LT(TCheckUpdateModuleStrings, lblUserVersion, "Your version:"),
    LT(TCheckUpdateModuleStrings, lblLatestVersion, "The latest version:"),
    LT(TCheckUpdateModuleStrings, CheckNow, "Check now"),
    LT(TCheckUpdateModuleStrings, NoUpdates, "No updates available.\\nYou have the latest version."),
    LT(TCheckUpdateModuleStrings, UpdatesAvailable, "A new version is available."),
    LT(TCheckUpdateModuleStrings, CheckingUpdates, "Checking available updates.\\nPlease wait..."),
    LT(TCheckUpdateModuleStrings, ConnectionFailed,
       "Can not connect to the server.\\nPlease try again in a few minutes."),
    LT(TCheckUpdateModuleStrings, GoToDownloadPage, "Go to the download page..."),
    LT(TCheckUpdateModuleStrings, btnDownload, "Download..."),
    LT(TCheckUpdateModuleStrings, CannotCheck,
       "Unable to retrieve version information.\\nPlease try again in a few minutes."),
};
// Twelve entries; the second, actClose, has no key of its own.
static_assert(std::size(CheckUpdateFields) == 12);

#undef LT

// Calls f(section, record member, fields) for every record in declaration order. Errors comes before ToolsInfo
// and CheckUpdate, which copy its actClose while loading.
template <class F> void ForEachRecord(F&& f)
{
    // Section names are handed to the INI reader as written while loading and compared ignoring
    // case by FindText; MAIN is the only all-capitals one.
    f("MAIN", &TAppStrings::Main, std::span(MainFields));
    f("Errors", &TAppStrings::Errors, std::span(ErrorsFields));
    f("FileInfo", &TAppStrings::FileInfo, std::span(FileInfoFields));
    f("Options", &TAppStrings::Options, std::span(OptionsFields));
    f("Progress", &TAppStrings::Progress, std::span(ProgressFields));
    f("About", &TAppStrings::About, std::span(AboutFields));
    // ToolsInfo and CheckUpdate must stay after Errors: walked earlier, LoadFromFile would copy
    // Errors.actClose before the file's value had been read into it.
    f("ToolsInfo", &TAppStrings::ToolsInfo, std::span(ToolsInfoFields));
    f("CheckUpdate", &TAppStrings::CheckUpdate, std::span(CheckUpdateFields));
}

} // namespace

// Walks every table and sets each listed member to its English text, then names the language;
// whatever a file loaded before is overwritten for each field in a table.
void TAppStrings::SetEN()
{
    // The section name is unused here; record is a pointer to a TAppStrings member and fields a
    // span over the matching table.
    ForEachRecord([this](const char*, auto record, auto fields) {
        // Binds the record this step fills, such as Main for MainFields.
        auto& r = this->*record;
        for (const auto& f : fields)
            r.*f.Field = QString::fromUtf8(f.English);
    });
    // Set after the fields, to the fixed English name.
    LanguageName = QStringLiteral("English");
}

void TAppStrings::LoadFromFile(const QString& fileName)
{
    // An empty language setting gives the language folder itself: that is "no file", not an error.
    if (!QFileInfo(fileName).isFile())
        return;
    // Read everything before touching a field, so an unreadable file leaves the texts as they were.
    const IniFile ini = IniFile::FromText(ReadTextFile(fileName).text);

    // Read from the INFO section before any record, on every load that passes the file check,
    // whether or not the file has this key.
    LanguageName = ini.ReadString(QStringLiteral("INFO"), QStringLiteral("LangName_InEnglish"));
    // Each entry costs one ValueExists and at most one ReadString in the section ForEachRecord
    // names for its record.
    ForEachRecord([this, &ini](const char* sectionName, auto record, auto fields) {
        // Section names are ASCII literals, so the Latin-1 conversion gives them unchanged.
        const QString section = QLatin1String(sectionName);
        auto& r = this->*record;
        for (const auto& f : fields) {
            // A keyless entry takes Errors.actClose as it stands at this point: already overlaid
            // from this file, since Errors is walked first, or its previous value when the file
            // lacks that key.
            if (!f.Key) {
                r.*f.Field = Errors.actClose;
                continue;
            }
            const QString key = QLatin1String(f.Key);
            // Only keys present in the file overwrite; a field whose key is missing keeps its
            // value from SetEN or an earlier load, so loading two files in a row without SetEN
            // between them mixes their texts.
            if (ini.ValueExists(section, key))
                r.*f.Field = ini.ReadString(section, key);
        }
    });
}

// Returns a pointer into this object, valid while it lives; the text is in stored form, with
// escapes and %s not expanded.
const QString* TAppStrings::FindText(QStringView section, QStringView name) const
{
    // Stays nullptr when the section or the name matches nothing, which includes an empty section
    // or an empty name.
    const QString* found = nullptr;
    ForEachRecord([&](const char* sectionName, auto record, auto fields) {
        // Once a record has matched, later records are skipped; since the section comparison
        // ignores case, "main" reaches MAIN.
        if (found || section.compare(QLatin1String(sectionName), Qt::CaseInsensitive) != 0)
            return;
        const auto& r = this->*record;
        // Matches the field name exactly, case included, not the file key: "chKeepDates" finds the
        // field while "chKeepFileDates" does not, and the keyless actClose of ToolsInfo is found
        // by its name too. The loop does not stop at a match, so an equal name later in the table
        // would win.
        for (const auto& f : fields)
            if (name == QLatin1String(f.Name))
                found = &(r.*f.Field);
    });
    return found;
}

// Fills the message's two placeholders in order, the first %s with AppArchiveName and the second
// with AppName, and turns its \n escapes into CR LF.
QString FFmpegNotExistsText(const TMainModuleStrings& texts)
{
    return ExpandLangText(texts.FFmpegNotExists, QString::fromLatin1(AppArchiveName), QString::fromLatin1(AppName));
}

// Example: "Video FPS: %s\nFPS must be a float value!" with arg1 "29,97" gives "Video FPS: 29,97",
// CR LF, "FPS must be a float value!"; arg2 then finds no %s and is unused.
QString ExpandLangText(const QString& text, const QString& arg1, const QString& arg2)
{
    QString s = text;
    // Escapes are expanded before the arguments go in, so a backslash-n inside an argument stays
    // two characters; only the stored text's own escapes become line breaks.
    s.replace(QLatin1String("\\n"), QLatin1String("\r\n"));
    s.replace(QLatin1String("\\t"), QLatin1String("\t"));
    // The second search runs over the first result, so a "%s" inside arg1 takes arg2.
    for (const QString* arg : {&arg1, &arg2}) {
        // Each search starts at the front of the current string and takes only the first %s, so a
        // third %s and any later one are left as they are.
        const qsizetype i = s.indexOf(QLatin1String("%s"));
        // With no %s left the argument is dropped; an empty argument removes the %s, which is what
        // the default arguments do.
        if (i >= 0)
            s.replace(i, 2, *arg);
    }
    return s;
}

// Built on the first call and kept for the program's life; the entries describe the built-in
// English and the file keys, not any loaded language.
const std::vector<TLangTextInfo>& LangTexts()
{
    // A function-local static filled by an immediately invoked lambda; C++ runs its initialization
    // once, even if first calls come from several threads at the same time.
    static const std::vector<TLangTextInfo> texts = [] {
        std::vector<TLangTextInfo> out;
        // The record member is not needed here, only the section name and the table entries.
        ForEachRecord([&out](const char* section, auto, auto fields) {
            // Key becomes an empty QString for the keyless actClose entries, and English is
            // decoded from UTF-8 as SetEN does.
            for (const auto& f : fields)
                out.push_back({QLatin1String(section), QLatin1String(f.Name), f.Key ? QLatin1String(f.Key) : QString(),
                               QString::fromUtf8(f.English)});
        });
        // Holds 291 entries in ForEachRecord order, the sum of the table sizes.
        return out;
    }();
    return texts;
}

} // namespace crvn
