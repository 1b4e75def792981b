// Resolution list entries ("852 x 480 - HD480", "50%") for a source size from the first four bytes, and the
// scale filter the command gets from them: never a side outside 2..16384.

#include "encoder/builder.h"
#include "encoder/encodersettings.h"
#include "fuzzsupport.h"
#include "media/videofileinfo.h"

using namespace crvn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    static fuzz::SilentNotifier quiet;
    // Width and height are little-endian 16-bit values from bytes 0-1 and 2-3, ranging over
    // 0..65535; for example bytes 0x80 0x02 give 640.
    const int width = data[0] | (data[1] << 8);
    const int height = data[2] | (data[3] << 8);
    const QString entry = fuzz::Text(fuzz::Bytes(data + 4, size - 4));
    const TFrameSize parsed = ParseResolutionEntry(entry, width, height);

    EncoderSettings es;
    SetDefaultParams(es);
    TVideoFileInfo src;
    src.NumberOfVideoStreams = 1;
    src.VideoStreams[0].Exists = true;
    // The cast keeps the value, since both sides are at most 65535.
    src.VideoStreams[0].Width = std::uint16_t(width);
    src.VideoStreams[0].Height = std::uint16_t(height);
    src.VideoStreams[0].FPS = 25;
    // The resolution list is replaced by the fuzzed entry alone before the command groups are
    // built.
    EncoderLists.Resolutions = {entry};
    es.cbResolution = 2;
    const TCommandGroups g = BuildCommandGroups(es, src);
    const qsizetype scale = g.ADV.indexOf(QLatin1String("scale="));
    // A scale filter must appear exactly when the parsed entry is a usable frame size.
    fuzz::Require((scale >= 0) == IsUsableFrameSize(parsed));
    if (scale >= 0) {
        // The text after "scale=" is cut at the first comma and then the first space, then split
        // at colons; for example "scale=852:480,setsar=1" gives 852 and 480, and each side must
        // lie within MinFrameSide..MaxFrameSide.
        const QStringList sides = g.ADV.mid(scale + 6)
                                      .section(QLatin1Char(','), 0, 0)
                                      .section(QLatin1Char(' '), 0, 0)
                                      .split(QLatin1Char(':'));
        for (const QString& side : sides) {
            const int v = side.toInt();
            fuzz::Require(v >= MinFrameSide && v <= MaxFrameSide);
        }
    }
    return 0;
}
