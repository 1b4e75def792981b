// The console runner's byte-to-line assembler: the first byte picks a piece size, the rest is a child's output.
// The lines must not depend on how the bytes were cut into pieces, and no line may exceed the runner's limit.

#include "encoder/lineassembler.h"
#include "fuzzsupport.h"

using namespace crvn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes = fuzz::Bytes(data + 1, size - 1);
    const QStringList whole = AssembleConsoleLines(bytes);
    fuzz::Require(AssembleConsoleLines(bytes, std::size_t(data[0]) + 1) == whole);
    fuzz::Require(AssembleConsoleLines(bytes, 1) == whole);
    for (const QString& line : whole)
        fuzz::Require(line.size() <= MaxConsoleLineBytes); // a byte never gives more than one UTF-16 unit
    return 0;
}
