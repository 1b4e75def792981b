// The update check's version file: downloaded bytes to text, the INI rules, and the version comparison,
// which must be antisymmetric.

#include "core/version.h"
#include "fuzzsupport.h"
#include "tools/updatecheck.h"
#include "tools/urltext.h"

using namespace crvn;

namespace {
int Sign(int v)
{
    return (v > 0) - (v < 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TVersionFileInfo info = ParseVersionFile(UrlBytesToText(fuzz::Bytes(data, size)));
    const QString ours = QString::fromLatin1(AppVersion);
    fuzz::Require(Sign(CompareVersionText(info.LastVersion, ours)) ==
                  -Sign(CompareVersionText(ours, info.LastVersion)));
    fuzz::Require(CompareVersionText(info.ReleaseDate, info.ReleaseDate) == 0);
    return 0;
}
