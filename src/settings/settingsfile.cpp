/*
 * Reads and writes the main window, encoder job and progress window settings in the program's INI
 * file through tables of key definitions, each tying a key name to a getter and a setter that
 * reach the settings through the pointers of a TSettingsBinding. Saving walks kMainKeys in table
 * order and skips read-only keys and, while the window is maximised, the window bounds; then it
 * writes the column runs and the progress keys. Loading walks kMainReadOrder instead, so setters
 * that rely on other settings, such as ffmpeg after ToolsDir and the font size after the font
 * name, run after those settings. Column widths, positions and visibility are per-column keys
 * built from the grid column names. Setters clamp or replace values that are out of range, missing
 * or unusable rather than failing.
 */
#include "settings/settingsfile.h"

#include "core/inifile.h"
#include "lang/appstrings.h"
#include "lang/langswitch.h"
#include "settings/keytable.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <system_error>
#include <vector>

namespace crvn {

namespace {

const QString kMain = QStringLiteral("MAIN");
const QString kProgress = QStringLiteral("PROGRESS");

using keytable::B;
using keytable::I;
using keytable::Kind;
using keytable::ReadKey;
using keytable::ReadOnly;
using keytable::ReadWrite;
using keytable::S;
using keytable::Value;
using keytable::WriteKey;
using keytable::WriteOnly;
using KeyDef = keytable::KeyDef<TSettingsBinding>;

// A flag bit that SaveSettingsToIni tests with &: while Window.Maximized is true, Left, Top, Width
// and Height are not written, so the file keeps the bounds from the last save made in the normal
// window state.
constexpr unsigned Bounds = 8; // left as it is in the file while the window is maximised

// An empty path counts as no file, and a folder is rejected, so only an existing non-folder path
// passes.
bool IsFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo fi(path);
    return fi.exists() && !fi.isDir();
}

// Relative paths resolve against the current directory; an empty path stays empty, so the setters
// can tell an unset key from a path.
QString FullPath(const QString& path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

// These accessors dereference the binding's pointers; the load returns early when Main or Encoder
// is null, and the save writes MAIN keys only when both are set.
TMainSettings& M(TSettingsBinding& b)
{
    return *b.Main;
}
const TMainSettings& M(const TSettingsBinding& b)
{
    return *b.Main;
}
EncoderSettings& E(TSettingsBinding& b)
{
    return *b.Encoder;
}
const EncoderSettings& E(const TSettingsBinding& b)
{
    return *b.Encoder;
}

// With count 3: 2 is kept, while 3 and -1 both become 0, the first entry.
int IndexOrDefault(int index, int count)
{
    return index >= 0 && index < count ? index : 0;
}

void PutMediaInfoDll(TSettingsBinding& b, const Value& v)
{
    // The stored path is made absolute; when it names no existing file, LocateMediaInfoDll gets
    // the whole app params to find one.
    b.App->MediaInfoDll = FullPath(v.Str);
    if (!IsFile(b.App->MediaInfoDll))
        LocateMediaInfoDll(*b.App);
}

void PutToolsDir(TSettingsBinding& b, const Value& v)
{
    // An empty value or one that is not a folder leaves ToolsDir as it was instead of clearing it.
    if (v.Str.isEmpty())
        return;
    const QString dir = NormalizeDir(FullPath(v.Str));
    if (QFileInfo(dir).isDir())
        b.App->ToolsDir = dir;
}

void PutFFmpeg(TSettingsBinding& b, const Value& v)
{
    // Tries the stored path first, then a file named ffmpeg in the current directory; only when
    // neither exists is the path cleared and a search started.
    QString path = FullPath(v.Str);
    if (!IsFile(path))
        path = FullPath(QStringLiteral("ffmpeg")); // in the current directory
    if (IsFile(path)) {
        b.App->ffmpeg = path;
        return;
    }
    // Searches the tools folder that ToolsDir may just have changed.
    b.App->ffmpeg.clear();
    LocateFFmpeg(*b.App);
}

void PutLanguageIni(TSettingsBinding& b, const Value& v)
{
    b.App->LanguageIni = v.Str;
    // Without an ApplyLanguage callback only the file name is stored and the texts stay as they
    // are.
    if (!b.ApplyLanguage)
        return;
    // Only std::system_error is caught here; any other exception from the callback leaves this
    // setter.
    try {
        b.ApplyLanguage(*b.App);
    } catch (const std::system_error&) {
        // An unreadable language file leaves the English texts, like a missing one.
    }
}

// An off-screen window would be unreachable; a left edge may be negative on a screen to the left.
void PutLeft(TSettingsBinding& b, const Value& v)
{
    // With a screen 1920 wide: 2000 gives 0, -1000 is kept, -2000 gives 0; 1920 itself is kept.
    const int w = b.Screen.width();
    M(b).Window.Left = (v.Int > w || v.Int < -w) ? 0 : v.Int;
}

void PutTop(TSettingsBinding& b, const Value& v)
{
    // Unlike Left, a negative top is not allowed: -5 gives 0, and so does any value greater than
    // the screen height.
    M(b).Window.Top = (v.Int < 0 || v.Int > b.Screen.height()) ? 0 : v.Int;
}

TFileAnalysis ParseFileAnalysis(const QString& s)
{
    // The comparison ignores case through toUpper; any other text, the empty string included,
    // gives faFull, which matches the "FULL" default of the key.
    const QString u = s.toUpper();
    if (u == QLatin1String("NONE"))
        return faNone;
    if (u == QLatin1String("QUICK"))
        return faQuick;
    return faFull;
}

QString FileAnalysisText(TFileAnalysis fa)
{
    // Written in mixed case; ParseFileAnalysis reads it back through toUpper. faFull, and any
    // value outside the three cases, gives "Full".
    switch (fa) {
    case faNone:
        return QStringLiteral("None");
    case faQuick:
        return QStringLiteral("Quick");
    case faFull:
        break;
    }
    return QStringLiteral("Full");
}

// Section MAIN in the order a save writes it; the read-only keys follow.
constexpr KeyDef kMainKeys[] = {
    {"MAIN", "LanguageIni", Kind::Str, ReadWrite, nullptr,
     [](const TSettingsBinding& b) { return S(b.App->LanguageIni); }, PutLanguageIni},
    {"MAIN", "Maximized", Kind::Bool, ReadWrite, nullptr,
     [](const TSettingsBinding& b) { return B(M(b).Window.Maximized); },
     [](TSettingsBinding& b, const Value& v) { M(b).Window.Maximized = v.Int != 0; }},
    {"MAIN", "Left", Kind::Int, Bounds, nullptr, [](const TSettingsBinding& b) { return I(M(b).Window.Left); },
     PutLeft},
    {"MAIN", "Top", Kind::Int, Bounds, nullptr, [](const TSettingsBinding& b) { return I(M(b).Window.Top); }, PutTop},
    {"MAIN", "Width", Kind::Int, Bounds, nullptr, [](const TSettingsBinding& b) { return I(M(b).Window.Width); },
     [](TSettingsBinding& b, const Value& v) { M(b).Window.Width = std::max(v.Int, MainMinWidth); }},
    {"MAIN", "Height", Kind::Int, Bounds, nullptr, [](const TSettingsBinding& b) { return I(M(b).Window.Height); },
     [](TSettingsBinding& b, const Value& v) { M(b).Window.Height = std::max(v.Int, MainMinHeight); }},
    {"MAIN", "cbOutputExists", Kind::Int, ReadWrite, nullptr,
     [](const TSettingsBinding& b) { return I(E(b).cbOutputExists); },
     [](TSettingsBinding& b, const Value& v) { E(b).cbOutputExists = IndexOrDefault(v.Int, OutputExistsCount); }},
    {"MAIN", "cbAfterConversion", Kind::Int, ReadWrite, nullptr,
     [](const TSettingsBinding& b) { return I(E(b).cbAfterConversion); },
     [](TSettingsBinding& b, const Value& v) { E(b).cbAfterConversion = IndexOrDefault(v.Int, AfterConversionCount); }},
    {"MAIN", "OutIn", Kind::Bool, ReadWrite, nullptr, [](const TSettingsBinding& b) { return B(E(b).rbOutDirIsInDir); },
     [](TSettingsBinding& b, const Value& v) { E(b).rbOutDirIsInDir = v.Int != 0; }},
    {"MAIN", "OutDir", Kind::Str, ReadWrite, nullptr, [](const TSettingsBinding& b) { return S(E(b).edOutDir); },
     [](TSettingsBinding& b, const Value& v) { E(b).edOutDir = v.Str; }},
    {"MAIN", "KeepFileDates", Kind::Bool, ReadWrite, nullptr,
     [](const TSettingsBinding& b) { return B(E(b).chKeepDates); },
     [](TSettingsBinding& b, const Value& v) { E(b).chKeepDates = v.Int != 0; }},
    {"MAIN", "GridLines", Kind::Bool, ReadWrite, "1", [](const TSettingsBinding& b) { return B(M(b).Grid.GridLines); },
     [](TSettingsBinding& b, const Value& v) { M(b).Grid.GridLines = v.Int != 0; }},
    {"MAIN", "RowIndicator", Kind::Bool, ReadWrite, nullptr,
     [](const TSettingsBinding& b) { return B(M(b).Grid.RowIndicator); },
     [](TSettingsBinding& b, const Value& v) { M(b).Grid.RowIndicator = v.Int != 0; }},
    {"MAIN", "GridFooter", Kind::Bool, ReadWrite, nullptr,
     [](const TSettingsBinding& b) { return B(M(b).Grid.Footer); },
     [](TSettingsBinding& b, const Value& v) { M(b).Grid.Footer = v.Int != 0; }},
    {"MAIN", "RowHeight", Kind::Int, ReadWrite, nullptr,
     [](const TSettingsBinding& b) { return I(M(b).Grid.RowHeight); },
     [](TSettingsBinding& b, const Value& v) { M(b).Grid.RowHeight = std::clamp(v.Int, MinRowHeight, MaxRowHeight); }},
    {"MAIN", "AllowRowMoving", Kind::Bool, ReadWrite, nullptr,
     [](const TSettingsBinding& b) { return B(M(b).Grid.AllowRowMoving); },
     [](TSettingsBinding& b, const Value& v) { M(b).Grid.AllowRowMoving = v.Int != 0; }},
    {"MAIN", "AllowColumnMoving", Kind::Bool, ReadWrite, nullptr,
     [](const TSettingsBinding& b) { return B(M(b).Grid.AllowColumnMoving); },
     [](TSettingsBinding& b, const Value& v) { M(b).Grid.AllowColumnMoving = v.Int != 0; }},
    {"MAIN", "ListFontName", Kind::Str, ReadWrite, nullptr,
     [](const TSettingsBinding& b) { return S(M(b).Grid.Font.Name); },
     [](TSettingsBinding& b, const Value& v) { M(b).Grid.Font.Name = v.Str; }},
    {"MAIN", "ListFontSize", Kind::Int, ReadWrite, nullptr,
     [](const TSettingsBinding& b) { return I(M(b).Grid.Font.Size); },
     [](TSettingsBinding& b, const Value& v) { SetListFont(M(b).Grid, M(b).Grid.Font.Name, v.Int); }},
    {"MAIN", "FileAnalysis", Kind::Str, ReadWrite, "FULL",
     [](const TSettingsBinding& b) { return S(FileAnalysisText(b.App->FileAnalysis)); },
     [](TSettingsBinding& b, const Value& v) { b.App->FileAnalysis = ParseFileAnalysis(v.Str); }},
    {"MAIN", "pnConversionSettingsExpanded", Kind::Bool, ReadWrite, "1",
     [](const TSettingsBinding& b) { return B(M(b).ConversionSettingsExpanded); },
     [](TSettingsBinding& b, const Value& v) { M(b).ConversionSettingsExpanded = v.Int != 0; }},
    {"MAIN", "OpenFileAfterIconClick", Kind::Bool, ReadWrite, nullptr,
     [](const TSettingsBinding& b) { return B(b.App->OpenFileAfterIconClick); },
     [](TSettingsBinding& b, const Value& v) { b.App->OpenFileAfterIconClick = v.Int != 0; }},
    {"MAIN", "DefaultVideoCodec", Kind::Str, ReadWrite, "Xvid",
     [](const TSettingsBinding& b) {
         // Only the value 2 is written as H.264 and every other as Xvid; reading maps H.264,
         // trimmed and in any case, to 2 and everything else to 0, so a stored 1 comes back as 0.
         return S(*b.DefaultVideoCodec == 2 ? QStringLiteral("H.264") : QStringLiteral("Xvid"));
     },
     [](TSettingsBinding& b, const Value& v) {
         *b.DefaultVideoCodec = v.Str.trimmed().compare(QLatin1String("H.264"), Qt::CaseInsensitive) == 0 ? 2 : 0;
     }},
    {"MAIN", "OutputFormat", Kind::Str, ReadWrite, "AVI",
     [](const TSettingsBinding& b) {
         // tsMpg is written as MPG and any other format as AVI; reading compares with MPG ignoring
         // case and falls back to tsAvi.
         return S(E(b).pcVideoFormat == tsMpg ? QStringLiteral("MPG") : QStringLiteral("AVI"));
     },
     [](TSettingsBinding& b, const Value& v) {
         E(b).pcVideoFormat = v.Str.compare(QLatin1String("MPG"), Qt::CaseInsensitive) == 0 ? tsMpg : tsAvi;
     }},
    {"MAIN", "LastDir", Kind::Str, ReadWrite, nullptr, [](const TSettingsBinding& b) { return S(M(b).OpenDialogDir); },
     [](TSettingsBinding& b, const Value& v) {
         // Only an existing folder is taken; otherwise OpenDialogDir and LastDirApplies both keep
         // their values.
         if (!v.Str.isEmpty() && QFileInfo(v.Str).isDir()) {
             M(b).OpenDialogDir = v.Str;
             M(b).LastDirApplies = true;
         }
     },
     [](const TSettingsBinding& b) {
         // This extra function of the key gives the folder of the last chosen file name, or an
         // empty string when there is none.
         const QString f = M(b).OpenDialogFileName;
         return S(f.isEmpty() ? QString() : QFileInfo(f).path());
     }},
    {"MAIN", "DragAcceptDirectories", Kind::Bool, ReadWrite, nullptr,
     [](const TSettingsBinding& b) { return B(b.App->DragAcceptDirectories); },
     [](TSettingsBinding& b, const Value& v) { b.App->DragAcceptDirectories = v.Int != 0; }},

    {"MAIN", "EscExit", Kind::Bool, ReadOnly, "0", [](const TSettingsBinding& b) { return B(M(b).EscExit); },
     [](TSettingsBinding& b, const Value& v) { M(b).EscExit = v.Int != 0; }},
    {"MAIN", "MediaInfoDll", Kind::Str, ReadOnly, nullptr,
     [](const TSettingsBinding& b) { return S(b.App->MediaInfoDll); }, PutMediaInfoDll},
    {"MAIN", "ToolsDir", Kind::Str, ReadOnly, nullptr, [](const TSettingsBinding& b) { return S(b.App->ToolsDir); },
     PutToolsDir},
    {"MAIN", "ffmpeg", Kind::Str, ReadOnly, nullptr, [](const TSettingsBinding& b) { return S(b.App->ffmpeg); },
     PutFFmpeg},
};

// Placeholders in the read order for the three runs of column keys.
constexpr const char* kWidthRun = "*_Width";
constexpr const char* kPositionRun = "*_Position";
constexpr const char* kVisibleRun = "*_Visible";

// Reading follows another order: tool paths before the language, ffmpeg after ToolsDir, columns before the font.
constexpr const char* kMainReadOrder[] = {
    "EscExit",
    "MediaInfoDll",
    "ToolsDir",
    "LanguageIni",
    "ffmpeg",
    "OutputFormat",
    "Left",
    "Top",
    "Width",
    "Height",
    "Maximized",
    "cbOutputExists",
    "cbAfterConversion",
    "OutIn",
    "OutDir",
    "KeepFileDates",
    "FileAnalysis",
    kWidthRun,
    kPositionRun,
    kVisibleRun,
    "RowHeight",
    "ListFontName",
    "ListFontSize",
    "GridLines",
    "RowIndicator",
    "GridFooter",
    "AllowRowMoving",
    "AllowColumnMoving",
    "LastDir",
    "pnConversionSettingsExpanded",
    "OpenFileAfterIconClick",
    "DefaultVideoCodec",
    "DragAcceptDirectories",
};
// Compares counts only, 30 table keys plus the 3 column placeholders giving 33 entries; it cannot
// tell a repeated name from a left-out one.
static_assert(std::size(kMainReadOrder) == std::size(kMainKeys) + 3, "every MAIN key is read exactly once");

// Only the progress keys use this; LoadProgressSettings and SaveSettingsToIni check Progress
// before they touch them.
TProgressSettings& P(TSettingsBinding& b)
{
    return *b.Progress;
}
const TProgressSettings& P(const TSettingsBinding& b)
{
    return *b.Progress;
}

// Section PROGRESS; written and read in this order.
constexpr KeyDef kProgressKeys[] = {
    {"PROGRESS", "DontShowEncoderOutput", Kind::Bool, ReadWrite, nullptr,
     [](const TSettingsBinding& b) { return B(P(b).chHideEncoderOutput); },
     [](TSettingsBinding& b, const Value& v) { P(b).chHideEncoderOutput = v.Int != 0; }},
    {"PROGRESS", "Left", Kind::Int, WriteOnly, nullptr, [](const TSettingsBinding& b) { return I(P(b).Left); },
     nullptr},
    {"PROGRESS", "Top", Kind::Int, WriteOnly, nullptr, [](const TSettingsBinding& b) { return I(P(b).Top); }, nullptr},
    {"PROGRESS", "Width", Kind::Int, ReadWrite, nullptr, [](const TSettingsBinding& b) { return I(P(b).Width); },
     [](TSettingsBinding& b, const Value& v) { P(b).Width = std::max(v.Int, ProgressMinWidth); }},
    {"PROGRESS", "Height", Kind::Int, ReadWrite, nullptr, [](const TSettingsBinding& b) { return I(P(b).Height); },
     [](TSettingsBinding& b, const Value& v) { P(b).Height = std::max(v.Int, ProgressMinHeight); }},
    {"PROGRESS", "CloseAfterConversion", Kind::Bool, ReadWrite, nullptr,
     [](const TSettingsBinding& b) { return B(P(b).chCloseAfterConversion); },
     [](TSettingsBinding& b, const Value& v) { P(b).chCloseAfterConversion = v.Int != 0; }},
    {"PROGRESS", "AutoScrollMemoToBottom", Kind::Bool, ReadWrite, nullptr,
     [](const TSettingsBinding& b) { return B(b.App->ScrollProgressToBottom); },
     [](TSettingsBinding& b, const Value& v) { b.App->ScrollProgressToBottom = v.Int != 0; }},
};

QString ColumnKey(int column, const char* suffix)
{
    // A column whose Name is Size and the suffix "Width" give the key "Size_Width"; column must
    // lie in [0, GridColumnCount).
    return QString::fromLatin1(GridColumns[column].Name) + QLatin1Char('_') + QLatin1String(suffix);
}

// Positions apply one column at a time, in column order, as dragging a header would: each move shifts the
// columns in between, so a later column can shift an earlier one. That alone would not bring back every
// order the program saved itself, so a complete set of distinct positions is taken as it is.
void ReadColumnPositions(const IniFile& ini, TGridLayout& grid)
{
    // stored collects the positions read from the file; taken marks which positions are already
    // used, so duplicates show up.
    std::array<int, GridColumnCount> stored{};
    std::array<bool, GridColumnCount> taken{};
    bool complete = true;
    for (int c = 0; c < GridColumnCount; ++c) {
        int pos = -1;
        // The first pass stops at the first key that is missing or not an integer; the fallback
        // below then reads every column again.
        if (!IniFile::ParseInt(ini.ReadString(kMain, ColumnKey(c, "Position")), pos)) {
            complete = false;
            break;
        }
        // Clamping comes before the duplicate test: with three columns, stored 5, 0, 1 become 2,
        // 0, 1, which are distinct, so the set counts as complete.
        pos = std::clamp(pos, 0, GridColumnCount - 1);
        // A repeat after clamping, such as 0, 0, 2, makes the set incomplete at the second column.
        if (taken[pos]) {
            complete = false;
            break;
        }
        taken[pos] = true;
        stored[c] = pos;
    }
    // In the fallback each column's key is read with its current position as default and moved
    // through SetColumnPosition, whose moves may shift columns placed earlier.
    for (int c = 0; c < GridColumnCount; ++c) {
        if (complete)
            grid.Columns[c].Position = stored[c];
        else
            SetColumnPosition(grid, c, ini.ReadInteger(kMain, ColumnKey(c, "Position"), grid.Columns[c].Position));
    }
}

void ReadColumnRun(const IniFile& ini, std::string_view run, TGridLayout& grid)
{
    // run is a string_view, so this compares the text, not the pointer.
    if (run == kPositionRun) {
        ReadColumnPositions(ini, grid);
        return;
    }
    for (int c = 0; c < GridColumnCount; ++c) {
        TGridColumnLayout& col = grid.Columns[c];
        // A negative width becomes 0; a missing key keeps the current width.
        if (run == kWidthRun)
            col.Width = std::max(0, ini.ReadInteger(kMain, ColumnKey(c, "Width"), col.Width));
        else if (GridColumns[c].CanHide)
            col.Visible = ini.ReadBool(kMain, ColumnKey(c, "Visible"), col.Visible);
    }
}

// Writes all widths, then all positions, then visibility of the hideable columns: the same three
// runs, with the same key names, that ReadColumnRun reads.
void WriteColumnRuns(IniFile& ini, const TGridLayout& grid)
{
    for (int c = 0; c < GridColumnCount; ++c)
        ini.WriteInteger(kMain, ColumnKey(c, "Width"), grid.Columns[c].Width);
    for (int c = 0; c < GridColumnCount; ++c)
        ini.WriteInteger(kMain, ColumnKey(c, "Position"), grid.Columns[c].Position);
    for (int c = 0; c < GridColumnCount; ++c) {
        if (GridColumns[c].CanHide)
            ini.WriteBool(kMain, ColumnKey(c, "Visible"), grid.Columns[c].Visible);
    }
}

const KeyDef& MainKey(std::string_view name)
{
    // Compares names by text; every name passed in comes from kMainReadOrder, whose entries the
    // table is expected to hold.
    return *std::find_if(std::begin(kMainKeys), std::end(kMainKeys), [&](const KeyDef& k) { return name == k.Name; });
}

} // namespace

void TSettingsBinding::ApplyLanguageFromSettings(const TAppParams& app)
{
    const QString languageIni = app.LanguageIni;
    // LanguageIni "x.ini" with LangDir "/d" gives "/d/x.ini"; an empty LanguageIni passes an empty
    // name and an empty path to SetLanguage.
    const QString file = languageIni.isEmpty() ? QString() : app.LangDir + QLatin1Char('/') + languageIni;
    SetLanguage(languageIni, file);
}

bool CheckIniFile(const QString& iniName)
{
    bool first = true;
    // When the file exists, the stored Left key is read through ReadBool with true as its
    // fallback, so a file without that key still counts as a first run; the result is also kept in
    // FirstRun.
    if (QFileInfo::exists(iniName))
        first = IniFile(iniName).ReadBool(kMain, QStringLiteral("Left"), true);
    FirstRun = first;
    return first;
}

void LoadSettingsFromIni(TSettingsBinding& b)
{
    // A missing binding or a missing file returns at once, leaving every setting at its current
    // value.
    if (!b.App || !b.Main || !b.Encoder || !QFileInfo::exists(b.App->IniName))
        return;
    const IniFile ini(b.App->IniName);
    for (const char* name : kMainReadOrder) {
        // These are pointer comparisons; they match because the read order holds these very
        // constants, not copies of their text.
        if (name == kWidthRun || name == kPositionRun || name == kVisibleRun)
            ReadColumnRun(ini, name, b.Main->Grid);
        else
            ReadKey(ini, MainKey(name), b);
    }
}

void LoadProgressSettings(TSettingsBinding& b)
{
    if (!b.App || !b.Progress || !QFileInfo::exists(b.App->IniName))
        return;
    const IniFile ini(b.App->IniName);
    for (const KeyDef& k : kProgressKeys) {
        // WriteOnly keys, the progress window's Left and Top, have no setter and are never read
        // back.
        if (!(k.Flags & WriteOnly))
            ReadKey(ini, k, b);
    }
}

bool SaveSettingsToIni(const TSettingsBinding& b)
{
    if (!b.App)
        return false;
    try {
        QDir().mkpath(QFileInfo(b.App->IniName).absolutePath()); // the user's config folder may be new
        IniFile ini(b.App->IniName);
        // A file that exists but cannot be read would be replaced by our keys alone: keep it instead.
        if (!ini.loaded() && QFileInfo::exists(b.App->IniName))
            return false;
        // MAIN keys and column runs are written only when both Main and Encoder are bound;
        // Progress alone still writes its section.
        if (b.Main && b.Encoder) {
            for (const KeyDef& k : kMainKeys) {
                // Read-only keys are never written, so whatever the file holds for them stays.
                if (k.Flags & ReadOnly)
                    continue;
                if ((k.Flags & Bounds) && b.Main->Window.Maximized)
                    continue;
                WriteKey(ini, k, b);
            }
            WriteColumnRuns(ini, b.Main->Grid);
        }
        if (b.Progress) {
            // Every progress key is written here, the WriteOnly Left and Top included.
            for (const KeyDef& k : kProgressKeys)
                WriteKey(ini, k, b);
        }
        ini.Save();
        keytable::ReportRefusedKeys(ini);
        // true only after Save has returned; any exception from the directory creation, the file
        // or a getter ends in the catch below.
        return true;
    } catch (...) {
        // Closing the program must not fail because the settings could not be written.
        return false;
    }
}

} // namespace crvn
