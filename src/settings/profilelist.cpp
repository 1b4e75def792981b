/*
 * Builds the profile combo box's list from the "*.ini" files of two folders, orders it, and maps
 * between combo entries, list items and files to load. GetProfiles clears and refills the list
 * through AP_AddProfile, then sorts it with SortProfileList. ProfileForEntry and ProfileEntryOf
 * depend on that order, with the last-session and default entries ahead of it at 0 and 1.
 * ColorFromText picks a parser from the text's prefix and content. AP_AddProfile uses it for each
 * profile's two colour keys, which ProfileEntryColors then paints.
 */
#include "settings/profilelist.h"

#include "core/inifile.h"
#include "core/version.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace crvn {

// The default list for the functions declared with it; GetProfiles replaces its contents.
std::vector<TProfileInfo> ProfileList;

namespace {

const QString kMain = QStringLiteral("MAIN");
// The default of both colour keys; a profile whose two colours are both this value counts as
// uncoloured.
constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kEntryBackground = RGBColor(236, 244, 238);

bool IsHexDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    return std::all_of(s.begin(), s.end(),
                       [](QChar c) { return c.isDigit() || QStringLiteral("abcdefABCDEF").contains(c); });
}

// The 8-digit limit keeps the parse in range, and values above 0xFFFFFF are refused: "1000000"
// fails, while "FFFFFF" gives 0xFFFFFF, stored unchanged as a TColor.
bool HexColor(const QString& digits, TColor& color)
{
    if (!IsHexDigits(digits) || digits.size() > 8)
        return false;
    bool ok = false;
    const qulonglong v = digits.toULongLong(&ok, 16);
    if (!ok || v > 0xFFFFFF) // system colours and anything wider are no TColor of a profile
        return false;
    color = TColor(v);
    return true;
}

QString WithoutSpaces(QString s)
{
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('\t'));
    return s;
}

// Skips the '#', removes blanks and doubles a 3-digit form, so "#f0a" becomes "ff00aa". The digits
// are then read as red, green and blue and rebuilt with RGBColor, unlike the '$' form, whose value
// is taken as the TColor itself.
bool HtmlColor(const QString& text, TColor& color)
{
    QString d = WithoutSpaces(text.mid(1));
    if (d.size() == 3)
        d = QString(d[0]) + d[0] + d[1] + d[1] + d[2] + d[2];
    TColor rgb = 0;
    if (d.size() != 6 || !HexColor(d, rgb))
        return false;
    color = RGBColor(int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF);
    return true;
}

// Removes every "rgb" and parenthesis, then splits on commas with optional blanks or on runs of
// blanks. "rgb(255, 0, 0)" gives three parts, and each must be a decimal in 0..255.
bool TripleColor(QString text, TColor& color)
{
    static const QRegularExpression noise(QStringLiteral("rgb|[()]"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression separators(QStringLiteral("\\s*,\\s*|\\s+"));
    text.remove(noise);
    const QStringList parts = text.trimmed().split(separators);
    if (parts.size() != 3)
        return false;
    int c[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        c[i] = parts[i].toInt(&ok, 10);
        if (!ok || c[i] < 0 || c[i] > 255)
            return false;
    }
    color = RGBColor(c[0], c[1], c[2]);
    return true;
}

QString CutAtMarker(const QString& s, QLatin1String marker)
{
    // Matches case-insensitively; text without the marker comes back whole, and "Fast[CLB=..."
    // gives "Fast".
    const qsizetype at = s.indexOf(marker, 0, Qt::CaseInsensitive);
    return at < 0 ? s : s.left(at);
}

// Reads the key as text with "." as the decimal separator, whatever the locale; a "," is no thousands separator.
double SortIndexFromText(const QString& text)
{
    // With group separators rejected, "1,5" fails and yields -1, the same as a missing key, while
    // "2.5" gives 2.5.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(text.trimmed(), &ok);
    return ok ? v : -1;
}

TColor ReadColorKey(const IniFile& ini, const QString& key)
{
    TColor c = kWhite;
    // A missing key reads as white, and so does any text ColorFromText cannot read.
    return ColorFromText(ini.ReadString(kMain, key, QStringLiteral("#FFFFFF")), c) ? c : kWhite;
}

// Hoare's partition over the sort key, exactly as the list has always been ordered.
void QuickSort(std::vector<TProfileInfo>& a, int lo, int hi)
{
    int i = lo;
    int j = hi;
    // The middle element's key is copied before swaps move that element. The inner scans stop at
    // any key equal to it, which keeps i and j inside lo..hi. Equal keys may change order.
    const double pivot = a[std::size_t((lo + hi) / 2)].SortIndex;
    do {
        while (a[std::size_t(i)].SortIndex < pivot)
            ++i;
        while (a[std::size_t(j)].SortIndex > pivot)
            --j;
        if (i <= j) {
            std::swap(a[std::size_t(i)], a[std::size_t(j)]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (lo < j)
        QuickSort(a, lo, j);
    if (i < hi)
        QuickSort(a, i, hi);
}

} // namespace

bool ColorFromText(const QString& text, TColor& color)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // The order of the tests decides the notation: '$', then '#', then a "0x" prefix or any
    // hexadecimal letter, then separators, and last plain decimal digits.
    if (t.startsWith(QLatin1Char('$')))
        return HexColor(WithoutSpaces(t.mid(1)), color);
    if (t.startsWith(QLatin1Char('#')))
        return HtmlColor(t, color);
    static const QRegularExpression hexLetter(QStringLiteral("[A-Fa-f]"));
    const QString compact = WithoutSpaces(t);
    const bool hexPrefix = compact.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    // The "b" of "rgb(...)" is no hexadecimal digit.
    if (hexPrefix || QString(t).remove(QLatin1String("rgb"), Qt::CaseInsensitive).contains(hexLetter))
        return HexColor(hexPrefix ? compact.mid(2) : compact, color);
    // Reached only when the text has no hexadecimal letters, so "12 34 56" is read as a triple
    // while "ff 00 ff" was already read as hex.
    if (t.contains(QLatin1Char(',')) || t.contains(QLatin1Char(' ')) || t.contains(QLatin1Char('(')))
        return TripleColor(t, color);
    // Digits only: a TColor written as a decimal number.
    bool ok = false;
    // Digits alone are decimal even where they would be valid hex: "255" gives 255 and "16711680"
    // gives 0xFF0000.
    const qulonglong v = t.toULongLong(&ok, 10);
    if (!ok || v > 0xFFFFFF)
        return false;
    color = TColor(v);
    return true;
}

bool AP_AddProfile(const QString& fName, std::vector<TProfileInfo>& list)
{
    const QFileInfo fi(fName);
    if (!fi.isFile())
        return false;
    const IniFile ini(fName);
    // Both keys must match this program's name and version without regard to case; a file that
    // fails either is not listed.
    if (ini.ReadString(kMain, QStringLiteral("AppVer")).compare(QLatin1String(AppVersion), Qt::CaseInsensitive) != 0 ||
        ini.ReadString(kMain, QStringLiteral("AppName")).compare(QLatin1String(AppName), Qt::CaseInsensitive) != 0)
        return false; // other programs' and versions' files still load through the file dialog

    TProfileInfo p;
    p.DisplayName = ini.ReadString(kMain, QStringLiteral("DisplayName"));
    if (p.DisplayName.isEmpty())
        p.DisplayName = fi.completeBaseName();
    // Cuts at the first "[clb=" and then at "[clf=", case-insensitively, dropping all text from
    // either marker on.
    p.DisplayName = CutAtMarker(CutAtMarker(p.DisplayName, QLatin1String("[clb=")), QLatin1String("[clf="));
    p.ShortFileName = fi.fileName();
    // A missing key reads as "-1" and so gives -1, the same value an unreadable one gets.
    p.SortIndex = SortIndexFromText(ini.ReadString(kMain, QStringLiteral("SortIndex"), QStringLiteral("-1")));
    p.BgColor = ReadColorKey(ini, QStringLiteral("BgColor"));
    p.FontColor = ReadColorKey(ini, QStringLiteral("FontColor"));
    list.push_back(std::move(p));
    return true;
}

void SortProfileList(std::vector<TProfileInfo>& list)
{
    if (!list.empty())
        QuickSort(list, 0, int(list.size()) - 1);
}

QString ExpandDisplayName(const QString& displayName)
{
    QString s = displayName;
    s.replace(QLatin1String("\\n"), QStringLiteral("\n"));
    s.replace(QLatin1String("\\t"), QStringLiteral("\t"));
    return s;
}

QStringList GetProfiles(const TAppParams& ap, std::vector<TProfileInfo>& list, const TMainModuleStrings& texts)
{
    list.clear();
    QStringList entries{texts.cbProfile_TheLastSessionSettings, texts.cbProfile_DefaultSettings};

    const auto iniFiles = [](const QString& folder) {
        QStringList files;
        for (const QFileInfo& fi :
             QDir(folder).entryInfoList({QStringLiteral("*.ini")}, QDir::Files, QDir::NoSort))
            files << fi.absoluteFilePath();
        // Sorting the paths case-insensitively fixes the order the list has before
        // SortProfileList, which decides where profiles with equal keys can end up.
        std::sort(files.begin(), files.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        return files;
    };
    for (const QString& f : iniFiles(ap.ProfilesDir)) {
        // The last-session file is compared by exact path and is not listed from here; entry 0
        // reaches it.
        if (f != ap.LastProfileFile)
            AP_AddProfile(f, list);
    }
    // The shipped folder is scanned only when it is set and still differs from ProfilesDir after
    // both paths are cleaned.
    if (!ap.ShippedProfilesDir.isEmpty() && QDir::cleanPath(ap.ShippedProfilesDir) != QDir::cleanPath(ap.ProfilesDir)) {
        const QDir own(ap.ProfilesDir);
        for (const QString& f : iniFiles(ap.ShippedProfilesDir)) {
            const QString name = QFileInfo(f).fileName();
            if (own.exists(name) || name == QFileInfo(ap.LastProfileFile).fileName())
                continue;
            // Only shipped items get a Folder; an empty one stands for ProfilesDir.
            if (AP_AddProfile(f, list))
                list.back().Folder = QFileInfo(f).absolutePath();
        }
    }
    SortProfileList(list);
    for (const TProfileInfo& p : list)
        entries << ExpandDisplayName(p.DisplayName);
    return entries;
}

TProfileChoice ProfileForEntry(int entry, const TAppParams& ap, const std::vector<TProfileInfo>& list)
{
    if (entry == 0)
        return {TProfileChoice::LoadFile, ap.LastProfileFile};
    if (entry == 1)
        return {TProfileChoice::SetDefaults, {}};
    if (entry < 0 || list.empty())
        return {};
    // Entries past the end of the list fall back to its first item: with 3 items, entry 7 gives k
    // = 5 and so item 0.
    std::size_t k = std::size_t(entry - 2);
    if (k >= list.size())
        k = 0;
    const QString& folder = list[k].Folder.isEmpty() ? ap.ProfilesDir : list[k].Folder;
    return {TProfileChoice::LoadFile, folder + QLatin1Char('/') + list[k].ShortFileName};
}

int ProfileEntryOf(const QString& shortFileName, const std::vector<TProfileInfo>& list)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].ShortFileName.compare(shortFileName, Qt::CaseInsensitive) == 0)
            return int(i) + 2;
    }
    // 0 is also the last-session entry, so an unlisted file selects that entry.
    return 0;
}

TColor ShadeColor(TColor color, int percent)
{
    // Integer arithmetic: percent 20 turns 200 into 240 and 250 into 300, which is clamped to 255;
    // percent -50 turns 100 into 50.
    auto shade = [percent](int c) { return std::clamp(c + percent * c / 100, 0, 255); };
    return RGBColor(shade(ColorRed(color)), shade(ColorGreen(color)), shade(ColorBlue(color)));
}

TEntryColors ProfileEntryColors(int entry, const TProfileInfo* profile)
{
    TEntryColors c{kEntryBackground, RGBColor(0, 0, 0)};
    // Entries 0 and 1, a null profile, and a profile whose two colours are both white keep the
    // light default background with black text.
    if (entry >= 2 && profile && !(profile->BgColor == kWhite && profile->FontColor == kWhite))
        c = {profile->BgColor, profile->FontColor};
    // Any equal pair, from the defaults or from the profile, is replaced by dark grey behind light
    // grey text.
    if (c.Background == c.Text) // unreadable text otherwise
        c = {RGBColor(51, 51, 51), RGBColor(230, 230, 230)};
    return c;
}

} // namespace crvn
