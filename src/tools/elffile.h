#pragma once
/// Header inspection of Linux executables and libraries (ELF): the counterpart of TPeFile for the tools
/// report. It answers the same three questions: valid or not, 32 or 64 bits, and a one-line description in
/// the same shape, for example "Executable / ELF64 / AMD64" or "Library / ELF64 / AMD64".

#include <QString>
#include <cstdint>

namespace crvn {

/// The name of an ELF e_machine value: "AMD64", "ARM64", "Intel 386" ..., "UNKNOWN (n)" otherwise.
QString ElfMachineName(std::uint16_t machine);

class TElfFile
{
public:
    QString FileName;            ///< file to inspect; set before GetFileInfo
    bool IsValidElfFile = false; ///< the ELF header and the program header table are complete and sane
    std::uint8_t Bits = 0;       ///< 32, 64, or 0 when not valid
    bool BigEndian = false;
    std::uint16_t Type = 0;      ///< e_type: 1 relocatable, 2 executable, 3 shared object, 4 core
    std::uint16_t Machine = 0;   ///< e_machine
    bool HasInterpreter = false; ///< a PT_INTERP program header exists
    bool IsPie = false;          ///< DT_FLAGS_1 carries DF_1_PIE
    bool HasSoname = false;      ///< the dynamic section names a DT_SONAME
    QString InfoStr;             ///< e.g. "Executable / ELF64 / AMD64"
    std::int64_t FileSize = 0;

    /// Inspects FileName. A missing, short or malformed file leaves IsValidElfFile false; a file that exists
    /// but cannot be read throws std::system_error. Only headers are read.
    void GetFileInfo();

private:
    void Reset();
};

} // namespace crvn
