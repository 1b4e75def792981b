// Language files: overlaid on the English texts, then every text expanded the way the windows show it.

#include "fuzzsupport.h"
#include "lang/appstrings.h"

using namespace crvn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TAppStrings strings;
    strings.LoadFromFile(fuzz::InputFile(fuzz::Bytes(data, size), "Fuzz.ini"));
    for (const TLangTextInfo& t : LangTexts())
        if (const QString* text = strings.FindText(t.Section, t.Name))
            ExpandLangText(*text, QStringLiteral("first"), QStringLiteral("second %s"));
    return 0;
}
