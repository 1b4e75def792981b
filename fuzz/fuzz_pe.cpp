// PE headers and the version resource of the tools report; the resource parser also on the raw bytes.

#include "fuzzsupport.h"
#include "tools/pefile.h"
#include "tools/peversion.h"

using namespace crvn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    TPeFile pe;
    pe.FileName = fuzz::InputFile(bytes, "fuzz.exe");
    pe.GetFileInfo();
    if (pe.IsValidPeFile)
        ReadPeVersionStrings(pe);
    ParseVersionInfo(bytes);
    return 0;
}
