/*
 * Holds every label, heading and fixed word of the report as a string with a default initialiser.
 * A record built before any language is loaded therefore still gives a complete English report.
 */
#pragma once
/// The translatable texts of the file information report with their English defaults. Field names are the
/// keys of the "FileInfo" string table, so the window can fill this record from the loaded language.

#include <QString>

namespace crvn {

// A plain aggregate of QStrings. Any field a language leaves untouched keeps the English default
// written below.
struct TInfoReportTexts
{
    QString lblFileSize = QStringLiteral("File size:");
    QString lblDuration = QStringLiteral("Duration:");
    QString lblOverallBitrate = QStringLiteral("Overall bitrate:");
    QString lblFormat = QStringLiteral("Format:");
    QString lblNumberOfDataStreams = QStringLiteral("Number of all data streams:");
    QString lblNumberOfVideoStreams = QStringLiteral("Number of video streams:");
    QString lblNumberOfAudioStreams = QStringLiteral("Number of audio streams:");
    QString lblEncodedApplication = QStringLiteral("Encoded application:");
    QString lblVideoCodec = QStringLiteral("Video codec:");
    // Several video and audio labels read alike in English, such as profile, bit rate, stream
    // size, encoded library and stream index. They are still separate keys, so a language can word
    // them differently.
    QString lblVideoProfile = QStringLiteral("Profile:");
    QString lblVideoBitrate = QStringLiteral("Bitrate:");
    QString lblResolution = QStringLiteral("Resolution:");
    QString lblDisplayAspectRatio = QStringLiteral("Display aspect:");
    QString lblFPS = QStringLiteral("Frames / second:");
    QString lblScanType = QStringLiteral("Scan type:");
    QString lblPixelFormat = QStringLiteral("Pixel format:");
    QString lblBitsPerPixel = QStringLiteral("Bits per pixel:");
    QString lblVideoFrames = QStringLiteral("Frames:");
    QString lblVideoStreamSize = QStringLiteral("Stream size:");
    QString lblVideoEncodedLibrary = QStringLiteral("Encoded library:");
    QString lblVideoStreamIndex = QStringLiteral("Stream index:");
    QString lblAudioCodec = QStringLiteral("Audio codec:");
    QString lblAudioProfile = QStringLiteral("Profile:");
    QString lblAudioBitrate = QStringLiteral("Bitrate:");
    QString lblChannels = QStringLiteral("Channels:");
    QString lblSamplingRate = QStringLiteral("Sampling rate:");
    QString lblBitsPerSample = QStringLiteral("Bits per sample:");
    QString lblAudioFrames = QStringLiteral("Samples:");
    QString lblVideoDelay = QStringLiteral("Video delay:");
    QString lblAudioLanguage = QStringLiteral("Language:");
    QString lblAudioStreamSize = QStringLiteral("Stream size:");
    QString lblAudioEncodedLibrary = QStringLiteral("Encoded library:");
    QString lblAudioStreamIndex = QStringLiteral("Stream index:");
    // The only text here with a "%s" placeholder.
    QString Report_Info = QStringLiteral("%s - Video file information report");
    QString Report_File = QStringLiteral("File:");
    QString Report_GeneralInfo = QStringLiteral("GENERAL INFO");
    QString Report_VideoStream = QStringLiteral("VIDEO STREAM");
    QString Report_AudioStream = QStringLiteral("AUDIO STREAM");
    QString Report_DataStreams = QStringLiteral("DATA STREAMS:");
    // Translations of the scan type words. Their English defaults are the words themselves.
    QString ScanType_Interlaced = QStringLiteral("interlaced");
    QString ScanType_Progressive = QStringLiteral("progressive");
};

} // namespace crvn
