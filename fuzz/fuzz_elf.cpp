// ELF headers as the tools report reads them.

#include "fuzzsupport.h"
#include "tools/elffile.h"

using namespace crvn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TElfFile elf;
    elf.FileName = fuzz::InputFile(fuzz::Bytes(data, size), "fuzz.so");
    elf.GetFileInfo();
    fuzz::Require(elf.IsValidElfFile == !elf.InfoStr.isEmpty());
    return 0;
}
