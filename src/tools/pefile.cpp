/*
 * Inspects a PE file's headers. GetFileInfo opens the file and hands Inspect either the file
 * itself or, when it is no larger than MaxMemoryStreamSize, an in-memory copy. Inspect reads the
 * DOS header and follows e_lfanew to the PE signature. It then reads the COFF file header and the
 * optional header, whose magic picks the 32- or 64-bit form. The Parse helpers decode fixed
 * little-endian layouts from a buffer through ByteCursor. IsValidPeFile is set only at the end of
 * Inspect; an early return keeps whatever fields were filled before it.
 */
#include "tools/pefile.h"

#include "tools/binreader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <iterator>

namespace crvn {

namespace {

constexpr TMachineName kMachineNames[] = {
    {0x0000, "Unknown (0)"},
    {0x014C, "Intel 386"},
    {0x014D, "Intel 486"},
    {0x014E, "Intel 586"},
    {0x0160, "MIPS big-endian"},
    {0x0162, "MIPS little-endian R3000"},
    {0x0166, "MIPS little-endian R4000"},
    {0x0168, "MIPS little-endian R10000"},
    {0x0169, "MIPS little-endian WCE v2"},
    {0x0184, "Alpha_AXP"},
    {0x01A2, "Hitachi SH3 little-endian"},
    {0x01A3, "Hitachi SH3 DSP"},
    {0x01A4, "SH3E little-endian"},
    {0x01A6, "Hitachi SH4 little-endian"},
    {0x01A8, "Hitachi SH5"},
    {0x01C0, "ARM little-endian"},
    {0x01C2, "ARM or Thumb"},
    {0x01D3, "Matsushita AM33"},
    {0x01F0, "IBM PowerPC little-endian"},
    {0x01F1, "IBM PowerPC with floating point support"},
    {0x0200, "Intel Itanium 64"},
    {0x0266, "MIPS16"},
    {0x0284, "ALPHA64"},
    {0x0366, "MIPS with FPU"},
    {0x0466, "MIPS16 with FPU"},
    {0x0520, "Infineon"},
    {0x0CEF, "CEF"},
    {0x0EBC, "EFI byte code"},
    {0x8664, "AMD64"},
    {0x9041, "Mitsubishi M32R little-endian"},
    {0xC0EE, "CEE"},
};
// Guards the table against an entry lost or added by an edit.
static_assert(std::size(kMachineNames) == 31);

// Fields are read in layout order: 30 16-bit words (60 bytes), then the 4-byte e_lfanew, 64 bytes
// in all.
TImageDosHeader ParseDosHeader(const char* p)
{
    ByteCursor c(p);
    TImageDosHeader h;
    h.e_magic = c.U16();
    h.e_cblp = c.U16();
    h.e_cp = c.U16();
    h.e_crlc = c.U16();
    h.e_cparhdr = c.U16();
    h.e_minalloc = c.U16();
    h.e_maxalloc = c.U16();
    h.e_ss = c.U16();
    h.e_sp = c.U16();
    h.e_csum = c.U16();
    h.e_ip = c.U16();
    h.e_cs = c.U16();
    h.e_lfarlc = c.U16();
    h.e_ovno = c.U16();
    for (auto& v : h.e_res)
        v = c.U16();
    h.e_oemid = c.U16();
    h.e_oeminfo = c.U16();
    for (auto& v : h.e_res2)
        v = c.U16();
    h.e_lfanew = std::int32_t(c.U32());
    return h;
}

// 2 + 2 + 4 + 4 + 4 + 2 + 2 = 20 bytes, matching TImageFileHeader::Size.
TImageFileHeader ParseFileHeader(const char* p)
{
    ByteCursor c(p);
    TImageFileHeader h;
    h.Machine = c.U16();
    h.NumberOfSections = c.U16();
    h.TimeDateStamp = c.U32();
    h.PointerToSymbolTable = c.U32();
    h.NumberOfSymbols = c.U32();
    h.SizeOfOptionalHeader = c.U16();
    h.Characteristics = c.U16();
    return h;
}

// The two optional-header forms differ only in BaseOfData and in the width of five fields.
template <typename T, bool Wide> T ParseOptionalHeader(const char* p)
{
    // PE32 ends its fixed part at 96 bytes and PE32+ at 112; the 16 data directories of 8 bytes
    // each bring them to 224 and 240.
    ByteCursor c(p);
    T h;
    h.Magic = c.U16();
    h.MajorLinkerVersion = c.U8();
    h.MinorLinkerVersion = c.U8();
    h.SizeOfCode = c.U32();
    h.SizeOfInitializedData = c.U32();
    h.SizeOfUninitializedData = c.U32();
    h.AddressOfEntryPoint = c.U32();
    h.BaseOfCode = c.U32();
    if constexpr (Wide) {
        h.ImageBase = c.U64();
    } else {
        h.BaseOfData = c.U32();
        h.ImageBase = c.U32();
    }
    h.SectionAlignment = c.U32();
    h.FileAlignment = c.U32();
    h.MajorOperatingSystemVersion = c.U16();
    h.MinorOperatingSystemVersion = c.U16();
    h.MajorImageVersion = c.U16();
    h.MinorImageVersion = c.U16();
    h.MajorSubsystemVersion = c.U16();
    h.MinorSubsystemVersion = c.U16();
    h.Win32VersionValue = c.U32();
    h.SizeOfImage = c.U32();
    h.SizeOfHeaders = c.U32();
    h.CheckSum = c.U32();
    h.Subsystem = c.U16();
    h.DllCharacteristics = c.U16();
    // Reads 8 bytes per field for PE32+ and 4 for PE32; the cast fits the value to the field's
    // type.
    const auto word = [&c] { return Wide ? c.U64() : c.U32(); };
    h.SizeOfStackReserve = decltype(h.SizeOfStackReserve)(word());
    h.SizeOfStackCommit = decltype(h.SizeOfStackCommit)(word());
    h.SizeOfHeapReserve = decltype(h.SizeOfHeapReserve)(word());
    h.SizeOfHeapCommit = decltype(h.SizeOfHeapCommit)(word());
    h.LoaderFlags = c.U32();
    h.NumberOfRvaAndSizes = c.U32();
    for (auto& d : h.DataDirectory) {
        d.VirtualAddress = c.U32();
        d.Size = c.U32();
    }
    return h;
}

} // namespace

QString PeMachineName(std::uint16_t machine)
{
    return LookupMachineName(kMachineNames, machine);
}

TPeFile::TPeFile()
{
    // Reset sets the offsets to -1, meaning not found yet.
    Reset();
}

void TPeFile::Reset()
{
    IsValidPeFile = false;
    DosHeader = {};
    PeSignature = 0;
    FileHeader = {};
    Bits = 0;
    OptionalHeader32 = {};
    OptionalHeader64 = {};
    OptionalHeaderMagicStr.clear();
    InfoStr.clear();
    Offset_PeSignature = -1;
    Offset_FileHeader = -1;
    Offset_PeHeader = -1;
    FileSize = 0;
}

void TPeFile::GetFileInfo()
{
    Reset();
    const QFileInfo fi(FileName);
    if (FileName.isEmpty() || !fi.exists() || fi.isDir())
        return;

    Bits = 0;
    OptionalHeaderMagicStr.clear();
    QFile file(FileName);
    OpenForReading(file);
    FileSize = file.size();

    // Headers are read with several small seeks: cheaper from memory when the file is not huge.
    if (FileSize > MaxMemoryStreamSize) {
        Inspect(file);
        return;
    }
    // whole must outlive memory, since the QBuffer works on that array; both live until the end of
    // this function.
    QByteArray whole = file.readAll();
    file.close();
    QBuffer memory(&whole);
    memory.open(QIODevice::ReadOnly);
    Inspect(memory);
}

void TPeFile::Inspect(QIODevice& stream)
{
    const std::int64_t size = stream.size();
    // Sized for the largest structure read, the 240-byte PE32+ optional header; every read below
    // goes into this one buffer.
    char buf[TImageOptionalHeader64::Size];

    if (size < TImageDosHeader::Size || !ReadExact(stream, 0, buf, TImageDosHeader::Size))
        return;
    DosHeader = ParseDosHeader(buf);

    Offset_PeSignature = DosHeader.e_lfanew;
    // e_lfanew is signed, so a negative value is rejected before any read. For example, e_lfanew
    // 128 puts the signature at 128, the file header at 132 and the optional header at 152.
    if (Offset_PeSignature < 0 || size < Offset_PeSignature + 4 || !ReadExact(stream, Offset_PeSignature, buf, 4))
        return;
    PeSignature = ByteCursor(buf).U32();
    if (PeSignature != PeSignatureValue)
        return;

    // Set to 32 here and changed once the optional-header magic is read.
    Bits = 32;
    Offset_FileHeader = Offset_PeSignature + 4;
    if (size < Offset_FileHeader + TImageFileHeader::Size ||
        !ReadExact(stream, Offset_FileHeader, buf, TImageFileHeader::Size))
        return;
    FileHeader = ParseFileHeader(buf);
    Offset_PeHeader = Offset_FileHeader + TImageFileHeader::Size;

    if (size < Offset_PeHeader + 2 || !ReadExact(stream, Offset_PeHeader, buf, 2))
        return;
    // Only the 2-byte magic is read first, because it decides how many bytes the optional header
    // takes.
    const std::uint16_t magic = ByteCursor(buf).U16();
    if (magic == MagicPe32) {
        OptionalHeaderMagicStr = QStringLiteral("PE32");
        Bits = 32;
    } else if (magic == MagicPe32Plus) {
        OptionalHeaderMagicStr = QStringLiteral("PE32+");
        Bits = 64;
    } else {
        Bits = 0;
    }

    // An unknown magic leaves Bits 0, so the 240-byte form is read and OptionalHeader64 is filled.
    const int optSize = Bits == 32 ? TImageOptionalHeader32::Size : TImageOptionalHeader64::Size;
    if (size < Offset_PeHeader + optSize || !ReadExact(stream, Offset_PeHeader, buf, optSize))
        return;
    if (Bits == 32)
        OptionalHeader32 = ParseOptionalHeader<TImageOptionalHeader32, false>(buf);
    else
        OptionalHeader64 = ParseOptionalHeader<TImageOptionalHeader64, true>(buf);

    // Dll is tested first, so an image carrying both flags is described as "Library".
    if (FileHeader.Characteristics & TImageFileHeader::Dll)
        InfoStr = QStringLiteral("Library");
    else if (FileHeader.Characteristics & TImageFileHeader::ExecutableImage)
        InfoStr = QStringLiteral("Executable");
    if (!OptionalHeaderMagicStr.isEmpty())
        InfoStr += QStringLiteral(" / Win ") + OptionalHeaderMagicStr;
    // The machine name is added only after some text; an image with neither flag and an unknown
    // magic keeps an empty InfoStr yet still counts as valid.
    if (!InfoStr.isEmpty())
        InfoStr += QStringLiteral(" / ") + PeMachineName(FileHeader.Machine);

    IsValidPeFile = true;
}

} // namespace crvn
