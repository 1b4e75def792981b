/*
 * Inspects an ELF file's headers. GetFileInfo checks the identification bytes and reads the file
 * header through ByteCursor. It walks the program header table for an interpreter entry and the
 * dynamic segment, then scans that segment for a soname and the PIE flag. These facts and e_type
 * choose InfoStr's first word, and the machine name comes from the table below. Every failed check
 * returns early, leaving what Reset cleared.
 */
#include "tools/elffile.h"

#include "tools/binreader.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace crvn {

namespace {

// Names shared with the PE table where the machine is the same ("Intel 386", "AMD64", "Intel Itanium 64").
constexpr TMachineName kElfMachines[] = {
    {0, "Unknown (0)"}, {2, "SPARC"},      {3, "Intel 386"}, {8, "MIPS"},        {20, "PowerPC"},
    {21, "PowerPC 64"}, {22, "IBM S/390"}, {40, "ARM"},      {43, "SPARC V9"},   {50, "Intel Itanium 64"},
    {62, "AMD64"},      {183, "ARM64"},    {243, "RISC-V"},  {258, "LoongArch"},
};
static_assert(std::size(kElfMachines) == 14);

constexpr std::uint16_t kEtRel = 1, kEtExec = 2, kEtDyn = 3, kEtCore = 4;
constexpr std::uint32_t kPtDynamic = 2, kPtInterp = 3;
constexpr std::int64_t kDtNull = 0, kDtSoname = 14, kDtFlags1 = 0x6ffffffb;
constexpr std::uint64_t kDf1Pie = 0x08000000;
// Caps the program header walk and the dynamic scan so a corrupt count or size cannot make either
// loop run long.
constexpr int kMaxProgramHeaders = 4096;
constexpr std::int64_t kMaxDynamicBytes = 1 << 20;

} // namespace

QString ElfMachineName(std::uint16_t machine)
{
    return LookupMachineName(kElfMachines, machine);
}

void TElfFile::Reset()
{
    IsValidElfFile = false;
    Bits = 0;
    BigEndian = false;
    Type = 0;
    Machine = 0;
    HasInterpreter = false;
    IsPie = false;
    HasSoname = false;
    InfoStr.clear();
    FileSize = 0;
}

void TElfFile::GetFileInfo()
{
    // Reset comes first so that every early return below leaves IsValidElfFile false.
    Reset();
    const QFileInfo fi(FileName);
    if (FileName.isEmpty() || !fi.exists() || fi.isDir())
        return;
    QFile f(FileName);
    OpenForReading(f);
    FileSize = f.size();

    char ident[16];
    if (!ReadExact(f, 0, ident, sizeof ident) || ident[0] != 0x7F || ident[1] != 'E' || ident[2] != 'L' ||
        ident[3] != 'F')
        return;
    // Byte 4 is the class (1 for 32-bit, 2 for 64-bit) and byte 5 the byte order (1 little, 2
    // big); any other value rejects the file.
    const int cls = ident[4];
    const int data = ident[5];
    if ((cls != 1 && cls != 2) || (data != 1 && data != 2))
        return;
    const bool wide = cls == 2;
    BigEndian = data == 2;

    const int headerSize = wide ? 64 : 52;
    char h[64];
    if (!ReadExact(f, 0, h, headerSize))
        return;
    // The fields after the 16 identification bytes follow in the file's byte order; pointer-sized
    // ones are 8 bytes wide in 64-bit files and 4 in 32-bit ones.
    ByteCursor c(h + 16, BigEndian);
    Type = c.U16();
    Machine = c.U16();
    c.Skip(4);            // e_version
    c.Skip(wide ? 8 : 4); // e_entry
    const std::int64_t phoff = std::int64_t(wide ? c.U64() : c.U32());
    c.Skip(wide ? 8 : 4); // e_shoff
    c.Skip(4 + 2);        // e_flags, e_ehsize
    const int phentsize = c.U16();
    const int phnum = std::min<int>(c.U16(), kMaxProgramHeaders);

    // The program header table must be there: a copy cut short inside it is not a usable binary.
    const int minEntry = wide ? 56 : 32;
    // Dividing instead of multiplying phnum by phentsize keeps the check free of overflow: with
    // FileSize 1000, phoff 64, phentsize 56 and phnum 17, 936 / 56 is 16, fewer than 17, so the
    // file is rejected.
    if (phnum > 0 && (phentsize < minEntry || phoff <= 0 || phoff > FileSize || (FileSize - phoff) / phentsize < phnum))
        return;

    std::int64_t dynOffset = -1, dynSize = 0;
    char ph[64];
    for (int i = 0; i < phnum; ++i) {
        // Only the first minEntry bytes of each entry are read, while the step between entries is
        // phentsize, which may be larger.
        if (!ReadExact(f, phoff + std::int64_t(i) * phentsize, ph, minEntry))
            return;
        ByteCursor p(ph, BigEndian);
        const std::uint32_t type = p.U32();
        std::int64_t offset, filesz;
        if (wide) {
            p.Skip(4); // p_flags
            offset = std::int64_t(p.U64());
            p.Skip(16); // p_vaddr, p_paddr
            filesz = std::int64_t(p.U64());
        } else {
            offset = p.U32();
            p.Skip(8);
            filesz = p.U32();
        }
        if (type == kPtInterp)
            HasInterpreter = true;
        else if (type == kPtDynamic && offset >= 0 && offset < FileSize && filesz > 0)
            dynOffset = offset, dynSize = std::min({filesz, kMaxDynamicBytes, FileSize - offset}); // inside the file
    }

    // The dynamic section tells a position-independent executable from a shared library; it may be missing
    // from a truncated copy, which then counts as whatever the program headers suggest.
    const int dynEntry = wide ? 16 : 8;
    char d[16];
    // Runs only when a dynamic segment was found. Stops at the first DT_NULL entry, at a failed
    // read, or when a whole entry no longer fits in dynSize.
    for (std::int64_t pos = dynOffset; dynOffset >= 0 && pos + dynEntry <= dynOffset + dynSize; pos += dynEntry) {
        if (!ReadExact(f, pos, d, dynEntry))
            break;
        ByteCursor dc(d, BigEndian);
        const std::int64_t tag = wide ? std::int64_t(dc.U64()) : std::int32_t(dc.U32());
        const std::uint64_t val = wide ? dc.U64() : dc.U32();
        if (tag == kDtNull)
            break;
        if (tag == kDtSoname)
            HasSoname = true;
        else if (tag == kDtFlags1 && (val & kDf1Pie))
            IsPie = true;
    }

    Bits = wide ? 64 : 32;
    switch (Type) {
    case kEtExec:
        InfoStr = QStringLiteral("Executable");
        break;
    case kEtDyn:
        // A shared object counts as an executable when it is flagged PIE, or when it names an
        // interpreter but no soname; an interpreter together with a soname and no PIE flag gives
        // "Library".
        InfoStr = IsPie || (HasInterpreter && !HasSoname) ? QStringLiteral("Executable") : QStringLiteral("Library");
        break;
    case kEtRel:
        InfoStr = QStringLiteral("Object");
        break;
    case kEtCore:
        InfoStr = QStringLiteral("Core dump");
        break;
    // An unknown e_type leaves InfoStr empty, so the result starts with " / ELF".
    default:
        break;
    }
    InfoStr += QStringLiteral(" / ELF%1 / ").arg(Bits) + ElfMachineName(Machine);
    IsValidElfFile = true;
}

} // namespace crvn
