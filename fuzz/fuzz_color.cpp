// Colours as profiles and settings write them ("$BBGGRR", "#RGB", "255, 0, 0" ...), and the shades the profile
// list paints from them.

#include "fuzzsupport.h"
#include "settings/profilelist.h"

using namespace crvn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int percent = int(std::int8_t(data[0])) * 2;
    TColor color = 0;
    if (!ColorFromText(fuzz::Text(fuzz::Bytes(data + 1, size - 1)), color))
        return 0;
    ShadeColor(color, percent);
    TProfileInfo profile;
    profile.BgColor = color;
    profile.FontColor = ~color;
    for (int entry = 0; entry < 4; ++entry)
        ProfileEntryColors(entry, &profile);
    return 0;
}
