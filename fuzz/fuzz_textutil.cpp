// The text helpers: decoding by byte-order mark, line and command-line splitting, language-text expansion,
// number texts, and the number formatting fed with the input's first 8 bytes as a 64-bit value.

#include "core/textcodec.h"
#include "core/textutil.h"
#include "fuzzsupport.h"
#include "lang/appstrings.h"
#include "media/valuetext.h"

#include <algorithm>
#include <cstring>

using namespace crvn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    std::int64_t n = 0;
    std::memcpy(&n, data, std::min<std::size_t>(size, sizeof n));
    double d = 0;
    std::memcpy(&d, data, std::min<std::size_t>(size, sizeof d));
    Round(d);
    GetFileSizeStr(n);
    IntToStrSep(n);
    MsToTimeStr(n);
    MsToTimeStrSec(n);

    const DecodedText decoded = DecodeText(bytes);
    DecodeAnsi(bytes);
    EncodeText(decoded.text, decoded.encoding);
    const QString& text = decoded.text;
    SplitLines(text);
    SplitCommandLine(text);
    ExpandLangText(text, QStringLiteral("%s"), text.left(8));
    TextToInt(text);
    TextToInt64(text);
    TextToNumber(text);
    NormalizedNumber(text);
    SizeText(text);
    SplitStreamSizeText(text);
    if (const auto bps = TextToInt(text.left(4)))
        ComputeBitsPerPixel(*bps, int(n & 0xFFFF), int((n >> 16) & 0xFFFF), d);
    return 0;
}
