// INI files as the settings, profile, language and description readers take them: decoded from bytes, every
// section and key read the ways the program reads them, one key written in memory.

#include "core/inifile.h"
#include "fuzzsupport.h"

using namespace crvn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const IniFile ini(fuzz::InputFile(fuzz::Bytes(data, size), "fuzz.ini"));
    for (const QString& section : ini.Sections()) {
        for (const QString& key : ini.Keys(section)) {
            int v = 0;
            IniFile::ParseInt(ini.ReadString(section, key), v);
            ini.ReadInteger(section, key, 0);
            ini.ReadBool(section, key, false);
        }
    }
    IniFile copy = ini;
    copy.WriteInteger(QStringLiteral("MAIN"), QStringLiteral("Fuzz"), 7);
    copy.DeleteKey(QStringLiteral("MAIN"), QStringLiteral("Other"));
    fuzz::Require(IniFile::FromText(copy.Text()).ReadInteger(QStringLiteral("MAIN"), QStringLiteral("Fuzz"), 0) == 7);
    return 0;
}
