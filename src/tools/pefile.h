#pragma once
/// Header inspection of Windows executables and libraries (PE/COFF): valid or not, 32 or 64 bits, and a
/// one-line description such as "Executable / Win PE32+ / AMD64". Only headers are read; nothing is mapped.

#include <QString>
#include <array>
#include <cstdint>

class QIODevice;

namespace crvn {

/// The DOS header: the first 64 bytes of the file.
struct TImageDosHeader
{
    std::uint16_t e_magic = 0, e_cblp = 0, e_cp = 0, e_crlc = 0, e_cparhdr = 0, e_minalloc = 0, e_maxalloc = 0;
    std::uint16_t e_ss = 0, e_sp = 0, e_csum = 0, e_ip = 0, e_cs = 0, e_lfarlc = 0, e_ovno = 0;
    std::array<std::uint16_t, 4> e_res{};
    std::uint16_t e_oemid = 0, e_oeminfo = 0;
    std::array<std::uint16_t, 10> e_res2{};
    std::int32_t e_lfanew = 0; ///< file offset of the PE signature
    static constexpr int Size = 64;
};

/// The COFF file header that follows the "PE\0\0" signature.
struct TImageFileHeader
{
    std::uint16_t Machine = 0;
    std::uint16_t NumberOfSections = 0;
    std::uint32_t TimeDateStamp = 0;
    std::uint32_t PointerToSymbolTable = 0;
    std::uint32_t NumberOfSymbols = 0;
    std::uint16_t SizeOfOptionalHeader = 0;
    std::uint16_t Characteristics = 0;
    static constexpr int Size = 20;
    static constexpr std::uint16_t ExecutableImage = 0x0002;
    static constexpr std::uint16_t Dll = 0x2000;
};

struct TImageDataDirectory
{
    std::uint32_t VirtualAddress = 0;
    std::uint32_t Size = 0;
};

inline constexpr int ImageNumberOfDirectoryEntries = 16;
inline constexpr int ImageDirectoryEntryResource = 2;

/// The optional header of PE32 images (224 bytes with its 16 data directories).
struct TImageOptionalHeader32
{
    std::uint16_t Magic = 0;
    std::uint8_t MajorLinkerVersion = 0, MinorLinkerVersion = 0;
    std::uint32_t SizeOfCode = 0, SizeOfInitializedData = 0, SizeOfUninitializedData = 0;
    std::uint32_t AddressOfEntryPoint = 0, BaseOfCode = 0, BaseOfData = 0;
    std::uint32_t ImageBase = 0, SectionAlignment = 0, FileAlignment = 0;
    std::uint16_t MajorOperatingSystemVersion = 0, MinorOperatingSystemVersion = 0;
    std::uint16_t MajorImageVersion = 0, MinorImageVersion = 0;
    std::uint16_t MajorSubsystemVersion = 0, MinorSubsystemVersion = 0;
    std::uint32_t Win32VersionValue = 0, SizeOfImage = 0, SizeOfHeaders = 0, CheckSum = 0;
    std::uint16_t Subsystem = 0, DllCharacteristics = 0;
    std::uint32_t SizeOfStackReserve = 0, SizeOfStackCommit = 0, SizeOfHeapReserve = 0, SizeOfHeapCommit = 0;
    std::uint32_t LoaderFlags = 0, NumberOfRvaAndSizes = 0;
    std::array<TImageDataDirectory, ImageNumberOfDirectoryEntries> DataDirectory{};
    static constexpr int Size = 224;
};

/// The optional header of PE32+ images (240 bytes); also filled when the magic is unknown.
struct TImageOptionalHeader64
{
    std::uint16_t Magic = 0;
    std::uint8_t MajorLinkerVersion = 0, MinorLinkerVersion = 0;
    std::uint32_t SizeOfCode = 0, SizeOfInitializedData = 0, SizeOfUninitializedData = 0;
    std::uint32_t AddressOfEntryPoint = 0, BaseOfCode = 0;
    std::uint64_t ImageBase = 0;
    std::uint32_t SectionAlignment = 0, FileAlignment = 0;
    std::uint16_t MajorOperatingSystemVersion = 0, MinorOperatingSystemVersion = 0;
    std::uint16_t MajorImageVersion = 0, MinorImageVersion = 0;
    std::uint16_t MajorSubsystemVersion = 0, MinorSubsystemVersion = 0;
    std::uint32_t Win32VersionValue = 0, SizeOfImage = 0, SizeOfHeaders = 0, CheckSum = 0;
    std::uint16_t Subsystem = 0, DllCharacteristics = 0;
    std::uint64_t SizeOfStackReserve = 0, SizeOfStackCommit = 0, SizeOfHeapReserve = 0, SizeOfHeapCommit = 0;
    std::uint32_t LoaderFlags = 0, NumberOfRvaAndSizes = 0;
    std::array<TImageDataDirectory, ImageNumberOfDirectoryEntries> DataDirectory{};
    static constexpr int Size = 240;
};

/// The name of a COFF Machine value: "AMD64", "Intel 386" ..., "UNKNOWN (n)" for values not in the table.
QString PeMachineName(std::uint16_t machine);

class TPeFile
{
public:
    TPeFile();

    QString FileName;           ///< file to inspect; set before GetFileInfo
    bool IsValidPeFile = false; ///< true after a successful GetFileInfo
    TImageDosHeader DosHeader;
    std::uint32_t PeSignature = 0;
    TImageFileHeader FileHeader;
    std::uint8_t Bits = 0; ///< 32, 64, or 0 when unknown
    TImageOptionalHeader32 OptionalHeader32;
    TImageOptionalHeader64 OptionalHeader64;
    QString OptionalHeaderMagicStr; ///< "PE32", "PE32+" or empty
    QString InfoStr;                ///< e.g. "Library / Win PE32 / Intel 386"
    std::int64_t Offset_PeSignature = -1;
    std::int64_t Offset_FileHeader = -1;
    std::int64_t Offset_PeHeader = -1;            ///< offset of the optional header
    std::int32_t MaxMemoryStreamSize = 104857600; ///< larger files are read in place, not loaded whole
    std::int64_t FileSize = 0;

    /// Inspects FileName and reports through the fields above. A missing, short or malformed file only
    /// leaves IsValidPeFile false; a file that exists but cannot be read throws std::system_error.
    void GetFileInfo();

    static constexpr std::uint32_t PeSignatureValue = 0x00004550; ///< "PE\0\0" read little-endian
    static constexpr std::uint16_t MagicPe32 = 0x10B;
    static constexpr std::uint16_t MagicPe32Plus = 0x20B;

private:
    void Reset();
    void Inspect(QIODevice& stream);
};

} // namespace crvn
