// File-list (".lst") files: the paths read back, and each path's extension test.

#include "filelist/filelistfile.h"
#include "fuzzsupport.h"

using namespace crvn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (const QString& path : ReadFileListFile(fuzz::InputFile(fuzz::Bytes(data, size), "fuzz.lst"))) {
        ExtractFileExt(path);
        IsSupportedFile(path);
    }
    return 0;
}
