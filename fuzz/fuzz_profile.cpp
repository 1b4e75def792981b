// Encoder profiles: a profile file read over the defaults, then the command lines built from it.

#include "encoder/builder.h"
#include "fuzzsupport.h"
#include "media/videofileinfo.h"
#include "settings/profiles.h"

using namespace crvn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Static, so one notifier lives across every input the fuzzer feeds.
    static fuzz::SilentNotifier quiet;
    EncoderSettings es;
    SetDefaultParams(es);
    LoadProfile(fuzz::InputFile(fuzz::Bytes(data, size), "fuzz-profile.ini"), es);

    // The source is fixed at one video and one audio stream. Its odd width and height give the
    // builder a size that is not a multiple of two.
    TVideoFileInfo src;
    src.NumberOfVideoStreams = 1;
    src.NumberOfAudioStreams = 1;
    TVideoStreamInfo& v = src.VideoStreams[0];
    v.Exists = true;
    v.Width = 641;
    v.Height = 361;
    v.FPS = 25;
    v.Bitrate = 1000;
    TAudioStreamInfo& a = src.AudioStreams[0];
    a.Exists = true;
    a.SamplingRate = 44100;
    a.Channels = 2;
    a.Bitrate = 128;
    a.StreamIndex = 1;
    const TCommandGroups g = BuildCommandGroups(es, src);
    // Arguments are built for pass 0 alone, or for passes 0, 1 and 2 when the profile is two-pass.
    for (int pass = 0; pass <= (IsTwoPass(es) ? 2 : 0); ++pass)
        CommandArguments(g, QStringLiteral("in.mp4"), QStringLiteral("out.avi"), pass);
    GetExt(es, true);
    return 0;
}
