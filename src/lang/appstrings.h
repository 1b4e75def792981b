#pragma once
/// The translatable texts: one record per window, the built-in English texts, language-file loading and the
/// expansion of escapes and placeholders.
///
/// Texts are kept as stored: "\n", "\t" and "%s" stay in them until ExpandLangText runs where a message is
/// shown. A field's name is its key in the language file, except Main.chKeepDates ("chKeepFileDates"),
/// Main.KeepDates ("KeepFileDates") and ToolsInfo.actClose / CheckUpdate.actClose, which have no key and follow
/// Errors.actClose.

#include <QString>
#include <QStringView>
#include <vector>

namespace crvn {

struct TMainModuleStrings
{
    QString Auto;
    QString AverageShort;
    QString gbInterlacing;
    QString cbInterlacing_Deinterlace;
    QString cbInterlacing_KeepOriginal;
    QString actShowCmdLine;
    QString cbProfile_TheLastSessionSettings;
    QString cbProfile_DefaultSettings;
    QString lblProfile;
    QString actLoadSelectedProfile;
    QString mnuView;
    QString dlgSaveProfile_Filter;
    QString dlgOpenProfile_Filter;
    QString dlgSaveFileList_Filter;
    QString dlgOpenFileList_Filter;
    QString dlgSaveBAT_Filter;
    QString dlgOpen_Filter1;
    QString dlgOpen_Filter2;
    QString Custom;
    QString mnuFile;
    QString mnuFileList;
    QString mnuEncoder;
    QString mnuHelp;
    QString colNo;
    QString colFile;
    QString colDirectory;
    QString colSize;
    QString colStatus;
    QString colDuration;
    QString colIcon;
    QString colAudio;
    QString colAudioCodec;
    QString colAudioCodecID;
    QString colAudioProfile;
    QString colAudioBitrate;
    QString colAudioChannels;
    QString colAudioSampling;
    QString colAudioStreamSize;
    QString colVideo;
    QString colVideoCodec;
    QString colVideoCodecID;
    QString colVideoProfile;
    QString colVideoBitrate;
    QString colVideoWidth;
    QString colVideoHeight;
    QString colVideoResolution;
    QString colVideoDisplayAspect;
    QString colVideoFPS;
    QString colVideoScanType;
    QString colVideoBpp;
    QString colVideoStreamSize;
    QString actConvert;
    QString actExit;
    QString actLoadProfile;
    QString actSaveProfile;
    QString actAddFiles;
    QString actAddFolder;
    QString actRemoveChecked;
    QString actMinimizeToTray;
    QString actShowMainWindow;
    QString actLoadFileList;
    QString actSaveFileList;
    QString actCheckAll;
    QString actUncheckAll;
    QString actUncheckSelected;
    QString actInvertSelection;
    QString actCheckSelected;
    QString actGoToHomePage;
    QString actAbout;
    QString actShowOptions;
    QString actStayOnTop;
    QString actBrowseOutDir;
    QString actExploreOutDir;
    QString actSaveBAT;
    QString actSetDefaultEncoderSettings;
    QString actShowHideFormErrors;
    QString actShowHideFileInfo;
    QString actClearFileList;
    QString actShowHideBottomPanel;
    QString actShowProgressWindow;
    QString lblIfOutputExists;
    QString lblAfterConversion;
    QString gbOutputDir;
    QString rbOutDirIsInDir;
    QString cbAfterConversion_DoNothing;
    QString cbAfterConversion_CloseApplication;
    QString cbAfterConversion_CloseWindows;
    QString cbOutputExists_Rename;
    QString cbOutputExists_Overwrite;
    QString cbOutputExists_Skip;
    QString lblOutputFormatVideoSettings;
    QString lblAudioSettings;
    QString lblAdvancedSettings;
    QString gbAviVideoOptions;
    QString lblAviVideoThreads;
    QString lblAviVideoCodec;
    QString chAviVideo2Pass;
    QString chAviVideoDontCopy;
    QString lblAviVideoBitrate;
    QString lblAviVideoFPS;
    QString lblAviVideoAspect;
    QString gbMPEGSettings;
    QString lblMpgVideo;
    QString lblMpegVersion;
    QString chMpgVideo2Pass;
    QString chMpgVideoDontCopy;
    QString lblMpgVideoBitrate;
    QString lblMpgVideoFPS;
    QString gbAudioOptions;
    QString lblAudioCodec;
    QString lblAudioSampling;
    QString lblAudioChannels;
    QString chAudioDontCopy;
    QString lblAudioBitrate;
    QString gbResolution;
    QString edResWidth;
    QString edResHeight;
    QString chVideoFourcc;
    QString gbCropping;
    QString edCropTop;
    QString edCropBottom;
    QString edCropLeft;
    QString edCropRight;
    QString btnAdd;
    QString btnAddFolder;
    QString btnRemove;
    QString btnConvert;
    QString btnOptions;
    QString btnHomePage;
    QString btnAbout;
    QString btnFileInfo;
    QString btnStayOnTop;
    QString cbAviVideoCodec_HuffYUV;
    QString cbAviVideoCodec_Copy;
    QString cbAudioCodec_Copy;
    QString lblAudioVolume;
    QString gbFFmpegParams;
    QString actExploreDirectory;
    QString MpgUserSettings;
    QString Error;
    QString Errors;
    QString Abort;
    QString Aborted;
    QString Close;
    QString CantCreateDirectory;
    QString Converting;
    QString Done;
    QString OK_Renamed;
    QString Skipped;
    QString OK_Overwritten;
    QString PleaseWait;
    QString Ready;
    QString VideoBitrateMustBeInteger;
    QString FPSMustBeFloat;
    QString AudioBitrateMustBeInteger;
    QString AudioSamplingMustBeInteger;
    QString CommandLineInfo;
    QString FFmpegNotExists;
    QString gbAudioTrackNo;
    QString FirstAudioTrack;
    QString AudioLanguageUndefined;
    QString AudioLanguage;
    QString AudioChannels;
    QString pnConversionSettings;
    QString actToolsInfo;
    QString actCheckUpdate;
    QString mnuColumns;
    QString chKeepDates;
    QString KeepDates;
    QString chConvertColors;
    QString chBrightness;
    QString chSaturation;
    QString chFlipHorizontal;
    QString chFlipVertical;
    QString chRotate;
    QString chNegative;
};

struct TErrorsModuleStrings
{
    QString Caption;
    QString actClose;
    QString actSaveLog;
    QString actClearLog;
    QString dlgSaveLogFilter;
};

struct TFileInfoModuleStrings
{
    QString Caption;
    QString lblDataStreams;
    QString ColumnTitle_Stream;
    QString ColumnTitle_Details;
    QString gbGeneralInfo;
    QString lblFileSize;
    QString lblDuration;
    QString lblFileName;
    QString lblDirectory;
    QString lblOverallBitrate;
    QString lblFormat;
    QString lblNumberOfDataStreams;
    QString lblNumberOfVideoStreams;
    QString lblNumberOfAudioStreams;
    QString lblEncodedApplication;
    QString gbVideoStream;
    QString lblVideoCodec;
    QString lblVideoProfile;
    QString lblVideoBitrate;
    QString lblResolution;
    QString lblDisplayAspectRatio;
    QString lblFPS;
    QString lblScanType;
    QString lblPixelFormat;
    QString lblBitsPerPixel;
    QString lblVideoFrames;
    QString lblVideoStreamSize;
    QString lblVideoEncodedLibrary;
    QString lblVideoStreamIndex;
    QString gbAudioStream;
    QString lblAudioCodec;
    QString lblAudioProfile;
    QString lblAudioBitrate;
    QString lblChannels;
    QString lblSamplingRate;
    QString lblBitsPerSample;
    QString lblAudioFrames;
    QString lblVideoDelay;
    QString lblAudioLanguage;
    QString lblAudioStreamSize;
    QString lblAudioEncodedLibrary;
    QString lblAudioStreamIndex;
    QString actClose;
    QString actSave;
    QString actCopy;
    QString btnCopy;
    QString dlgSaveFilter;
    QString Report_Info;
    QString Report_File;
    QString Report_GeneralInfo;
    QString Report_FirstVideoStream;
    QString Report_VideoStream;
    QString Report_FirstAudioStream;
    QString Report_AudioStream;
    QString Report_DataStreams;
    QString Report_DataStream;
    QString ScanType_Interlaced;
    QString ScanType_Progressive;
};

struct TOptionsModuleStrings
{
    QString Caption;
    QString gbShortcuts;
    QString chShortcutDesktop;
    QString chShortcutStartMenu;
    QString gbLanguage;
    QString pnFileList;
    QString lblFileListFontName;
    QString lblFileListFontSize;
    QString lblFileListRowHeight;
    QString chFileListAllowRowMoving;
    QString chFileListAllowColumnMoving;
    QString chFileListGridLines;
    QString chFileListFooter;
    QString chFileListRowIndicator;
    QString chFileListIconClickOpen;
    QString lblDefaultVideoCodec;
    QString btnCreateShortcutOnDesktop;
    QString lblFileAnalysis;
    QString FileAnalysis_Full;
    QString FileAnalysis_Quick;
    QString FileAnalysis_None;
};

struct TProgressModuleStrings
{
    QString Caption;
    QString lblEncoderOutput;
    QString lblStatus;
    QString lblInputFile;
    QString lblOutputFile;
    QString lblProgress;
    QString btnAbort;
    QString chHideEncoderOutput;
    QString ConvertingFile;
    QString Conversion_Pass;
    QString Conversion_Speed;
    QString Conversion_FramesPerSecond;
    QString Conversion_Frame;
    QString Conversion_Complete;
    QString chCloseAfterConversion;
};

struct TAboutModuleStrings
{
    QString Caption;
    QString Donation;
};

struct TToolsInfoModuleStrings
{
    QString Caption;
    QString actClose;
};

struct TCheckUpdateModuleStrings
{
    QString Caption;
    QString actClose;
    QString lblUserVersion;
    QString lblLatestVersion;
    QString CheckNow;
    QString NoUpdates;
    QString UpdatesAvailable;
    QString CheckingUpdates;
    QString ConnectionFailed;
    QString GoToDownloadPage;
    QString btnDownload;
    QString CannotCheck;
};

class TAppStrings
{
public:
    /// Holds the English texts from the start.
    TAppStrings() { SetEN(); }

    TMainModuleStrings Main;
    TErrorsModuleStrings Errors;
    TFileInfoModuleStrings FileInfo;
    TOptionsModuleStrings Options;
    TProgressModuleStrings Progress;
    TAboutModuleStrings About;
    TToolsInfoModuleStrings ToolsInfo;
    TCheckUpdateModuleStrings CheckUpdate;
    /// English name of the language loaded last; "English" after SetEN, empty when a file has no name.
    QString LanguageName;

    /// Assigns every field its built-in English text.
    void SetEN();
    /// Overlays the fields from a language file. No file at the path (or a folder there): nothing changes.
    /// Throws std::system_error when the file exists but cannot be read; nothing has changed then.
    /// Keys the file lacks keep their current value, so callers run SetEN first to fall back to English.
    void LoadFromFile(const QString& fileName);

    /// The field of a record by section name ("MAIN", "Errors", ...; any case) and field name (exact);
    /// nullptr when there is none.
    const QString* FindText(QStringView section, QStringView name) const;
};

/// The one program-wide instance; English until a language is loaded.
extern TAppStrings AppStrings;

/// Expands "\n" to CR LF and "\t" to a tab (case-sensitive, no other escapes), then replaces the first "%s" by
/// arg1 and the first "%s" of that result by arg2. A "%s" with no argument left simply vanishes.
QString ExpandLangText(const QString& text, const QString& arg1 = {}, const QString& arg2 = {});

/// The missing-encoder message as it is shown: Main.FFmpegNotExists with the archive and the product name.
QString FFmpegNotExistsText(const TMainModuleStrings& texts = AppStrings.Main);

/// One translatable text as the language file holds it.
struct TLangTextInfo
{
    QString Section; ///< "MAIN", "Errors", "FileInfo", ...
    QString Name;    ///< the field name
    QString Key;     ///< the key in the file; empty for a field that has no key of its own
    QString English; ///< the built-in text in stored form
};

/// Every text in record and declaration order (176 + 5 + 58 + 21 + 15 + 2 + 2 + 12).
const std::vector<TLangTextInfo>& LangTexts();

} // namespace crvn
