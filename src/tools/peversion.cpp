/*
 * Finds and decodes the version resource of a PE file. ReadSections reads the section table, and
 * ResourceReader uses it to turn RVAs into file offsets and to read resource directories.
 * ReadPeVersionStrings walks the resource tree through three levels (type, name, language) down to
 * a data entry, then reads up to 0xFFFF bytes and passes them to ParseVersionInfo.
 * ParseVersionInfo walks the VS_VERSIONINFO block tree with ParseBlock and ForEachChild. It picks
 * the string table named by the first Translation value and copies three strings from it. Caps on
 * section and entry counts and clamped block ends bound every loop over file data.
 */
#include "tools/peversion.h"

#include "tools/binreader.h"
#include "tools/pefile.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace crvn {

namespace {

constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kVsVersionInfoId = 1;
constexpr int kSectionHeaderSize = 40;
constexpr int kMaxSections = 4096; // far above what any linker writes; bounds a hostile header
constexpr int kMaxDirEntries = 4096;
constexpr std::uint32_t kMaxVersionInfoSize = 0xFFFF; // wLength is 16 bits wide

struct Section
{
    std::uint32_t virtualAddress = 0;
    std::uint32_t virtualSize = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t rawPointer = 0;
};

struct DirEntry
{
    bool named = false;
    std::uint32_t id = 0;
    bool isDir = false;
    std::uint32_t offset = 0; // relative to the start of the resource section
};

class ResourceReader
{
public:
    ResourceReader(QIODevice& dev, std::vector<Section> sections) : m_dev(dev), m_sections(std::move(sections)) {}

    std::int64_t RvaToOffset(std::uint32_t rva) const
    {
        for (const Section& s : m_sections) {
            const std::uint32_t span = std::max(s.virtualSize, s.rawSize);
            // The test is written as a subtraction so that virtualAddress + span cannot overflow
            // 32 bits. The larger of the virtual and raw sizes counts as the section's extent.
            if (rva >= s.virtualAddress && rva - s.virtualAddress < span) {
                const std::uint32_t delta = rva - s.virtualAddress;
                // An address inside the section but past its raw data has no bytes in the file.
                // For example, with virtualAddress 0x1000, rawSize 0x200, rawPointer 0x400 and
                // virtualSize 0x800, RVA 0x1100 maps to 0x500, while RVA 0x1300 gives -1.
                return delta < s.rawSize ? std::int64_t(s.rawPointer) + delta : -1;
            }
        }
        return -1;
    }

    // Reads the 16-byte directory header at root + rel, whose last four bytes hold the named and
    // the numbered entry counts. It then reads each 8-byte entry that follows. Any short read
    // returns false and may leave `out` partly filled.
    bool ReadDir(std::int64_t root, std::uint32_t rel, std::vector<DirEntry>& out) const
    {
        char head[16];
        if (!ReadExact(m_dev, root + rel, head, sizeof head))
            return false;
        ByteCursor c(head);
        c.Skip(12);
        // Both counts are summed and the total is capped. For example, 0xFFFF + 0xFFFF = 131070
        // entries becomes 4096 reads.
        const int count = std::min<int>(int(c.U16()) + int(c.U16()), kMaxDirEntries);
        out.clear();
        for (int i = 0; i < count; ++i) {
            char e[8];
            if (!ReadExact(m_dev, root + rel + 16 + 8 * std::int64_t(i), e, sizeof e))
                return false;
            ByteCursor ec(e);
            const std::uint32_t name = ec.U32();
            const std::uint32_t data = ec.U32();
            // The high bit of the first word marks a named entry, and the high bit of the second
            // marks a subdirectory. The low 31 bits are the id and the offset from the resource
            // root.
            out.push_back(
                {(name & 0x80000000u) != 0, name & 0x7FFFFFFFu, (data & 0x80000000u) != 0, data & 0x7FFFFFFFu});
        }
        return true;
    }

    bool Read(std::int64_t pos, std::int64_t n, QByteArray& out) const
    {
        out.resize(n);
        return ReadExact(m_dev, pos, out.data(), n);
    }

private:
    QIODevice& m_dev;
    std::vector<Section> m_sections;
};

const TImageDataDirectory* ResourceDirectory(const TPeFile& pe)
{
    if (pe.Bits == 32 && pe.OptionalHeader32.NumberOfRvaAndSizes > ImageDirectoryEntryResource)
        return &pe.OptionalHeader32.DataDirectory[ImageDirectoryEntryResource];
    if (pe.Bits == 64 && pe.OptionalHeader64.NumberOfRvaAndSizes > ImageDirectoryEntryResource)
        return &pe.OptionalHeader64.DataDirectory[ImageDirectoryEntryResource];
    return nullptr; // an unknown optional-header magic tells us nothing about its directories
}

std::vector<Section> ReadSections(QIODevice& dev, const TPeFile& pe)
{
    std::vector<Section> out;
    // The section headers are read from Offset_PeHeader plus SizeOfOptionalHeader, one 40-byte
    // header after another.
    const std::int64_t table = pe.Offset_PeHeader + pe.FileHeader.SizeOfOptionalHeader;
    const int n = std::min<int>(pe.FileHeader.NumberOfSections, kMaxSections);
    for (int i = 0; i < n; ++i) {
        char h[kSectionHeaderSize];
        // A short read ends the table, and the sections already read are kept.
        if (!ReadExact(dev, table + std::int64_t(i) * kSectionHeaderSize, h, sizeof h))
            break;
        ByteCursor c(h);
        c.Skip(8); // name
        Section s;
        s.virtualSize = c.U32();
        s.virtualAddress = c.U32();
        s.rawSize = c.U32();
        s.rawPointer = c.U32();
        out.push_back(s);
    }
    return out;
}

// One node of the VS_VERSIONINFO tree: length, value length, type, a UTF-16 key, then value and children,
// each aligned to 32 bits from the start of the resource data.
struct VerBlock
{
    QString key;
    int valueStart = 0;
    int valueLength = 0; // as stored: bytes for binary values, UTF-16 units for text values
    int type = 0;
    int childrenStart = 0;
    int end = 0;
};

// Rounds up to a multiple of 4: 13 becomes 16, and 16 stays 16.
int Align4(int pos)
{
    return (pos + 3) & ~3;
}

std::uint16_t U16At(const QByteArray& d, int pos)
{
    return ByteCursor(d.constData() + pos).U16();
}

bool ParseBlock(const QByteArray& d, int pos, int limit, VerBlock& b)
{
    // Each block needs at least its three 16-bit header words inside `limit`. A stored length
    // below 6 is rejected, which keeps ForEachChild moving forward.
    if (pos < 0 || pos + 6 > limit)
        return false;
    const int length = U16At(d, pos);
    if (length < 6)
        return false;
    // Clamping to `limit` keeps a child that claims too much inside its parent.
    b.end = std::min(pos + length, limit);
    b.valueLength = U16At(d, pos + 2);
    b.type = U16At(d, pos + 4);
    b.key.clear();
    int p = pos + 6;
    while (p + 2 <= b.end && U16At(d, p) != 0) {
        b.key.append(QChar(char16_t(U16At(d, p))));
        p += 2;
    }
    // Example: a block at 0 keyed "VS_VERSION_INFO" (15 units) ends its key at 36. The terminator
    // fills 36–37, so the value starts at Align4(38) = 40. A 52-byte binary value then puts the
    // children at 92.
    b.valueStart = Align4(p + 2);
    const int valueBytes = b.type == 1 ? 2 * b.valueLength : b.valueLength;
    b.childrenStart = Align4(b.valueStart + valueBytes);
    return true;
}

// Calls f(child) for each child block of `parent`.
template <typename F> void ForEachChild(const QByteArray& d, const VerBlock& parent, F f)
{
    int pos = parent.childrenStart;
    VerBlock child;
    // The loop stops at the first block that does not parse. Since each block spans at least 6
    // bytes, or ends at the clamped limit, pos always advances and the loop ends.
    while (ParseBlock(d, pos, parent.end, child)) {
        f(child);
        pos = Align4(child.end);
    }
}

QString TextValue(const QByteArray& d, const VerBlock& b)
{
    QString s;
    if (b.valueLength == 0)
        return s;
    // Some linkers store the length in bytes, others in characters: read up to the terminator instead.
    for (int p = b.valueStart; p + 2 <= b.end; p += 2) {
        const std::uint16_t ch = U16At(d, p);
        if (ch == 0)
            break;
        s.append(QChar(char16_t(ch)));
    }
    return s;
}

} // namespace

std::optional<TFileVersionStrings> ParseVersionInfo(const QByteArray& data)
{
    VerBlock root;
    // The root must parse over the whole buffer and carry the key VS_VERSION_INFO. Otherwise there
    // is no result.
    if (!ParseBlock(data, 0, int(data.size()), root) || root.key != QLatin1String("VS_VERSION_INFO"))
        return std::nullopt;

    QString translation;
    std::vector<VerBlock> tables;
    ForEachChild(data, root, [&](const VerBlock& child) {
        if (child.key == QLatin1String("StringFileInfo")) {
            // Tables are gathered from every StringFileInfo child, in document order.
            ForEachChild(data, child, [&](const VerBlock& table) { tables.push_back(table); });
        } else if (child.key == QLatin1String("VarFileInfo")) {
            ForEachChild(data, child, [&](const VerBlock& var) {
                // Only the first usable Translation counts. Its two 16-bit words become eight hex
                // digits; for example, 0x0409 and 0x04B0 give "040904b0".
                if (translation.isEmpty() && var.key == QLatin1String("Translation") && var.valueLength >= 4 &&
                    var.valueStart + 4 <= var.end)
                    translation = QStringLiteral("%1%2")
                                      .arg(U16At(data, var.valueStart), 4, 16, QLatin1Char('0'))
                                      .arg(U16At(data, var.valueStart + 2), 4, 16, QLatin1Char('0'));
            });
        }
    });

    TFileVersionStrings out;
    const VerBlock* table = nullptr;
    if (translation.isEmpty()) {
        if (!tables.empty())
            table = &tables.front();
    } else {
        for (const VerBlock& t : tables) {
            // Table keys are compared without regard to case. If a translation is listed but no
            // table matches, the result is present with all three strings empty.
            if (t.key.compare(translation, Qt::CaseInsensitive) == 0) {
                table = &t;
                break;
            }
        }
    }
    if (table) {
        ForEachChild(data, *table, [&](const VerBlock& str) {
            QString* field = nullptr;
            if (str.key == QLatin1String("ProductVersion"))
                field = &out.ProductVersion;
            else if (str.key == QLatin1String("FileVersion"))
                field = &out.FileVersion;
            else if (str.key == QLatin1String("FileDescription"))
                field = &out.FileDescription;
            // When a key repeats, a later block fills the field only while it is still empty.
            if (field && field->isEmpty())
                *field = TextValue(data, str);
        });
    }
    return out;
}

std::optional<TFileVersionStrings> ReadPeVersionStrings(const TPeFile& pe)
{
    if (!pe.IsValidPeFile)
        return std::nullopt;
    const TImageDataDirectory* dir = ResourceDirectory(pe);
    if (!dir || dir->VirtualAddress == 0 || dir->Size == 0)
        return std::nullopt;

    QFile file(pe.FileName);
    OpenForReading(file);
    const ResourceReader rr(file, ReadSections(file, pe));
    const std::int64_t root = rr.RvaToOffset(dir->VirtualAddress);
    if (root < 0)
        return std::nullopt;

    // Type level: RT_VERSION. Name level: VS_VERSION_INFO (1) when present, else the first. Language: the first.
    std::vector<DirEntry> entries;
    if (!rr.ReadDir(root, 0, entries))
        return std::nullopt;
    const DirEntry* type = nullptr;
    // There is no break, so the last numbered RT_VERSION subdirectory wins.
    for (const DirEntry& e : entries) {
        if (!e.named && e.id == kRtVersion && e.isDir)
            type = &e;
    }
    if (!type)
        return std::nullopt;
    const std::uint32_t typeOffset = type->offset;
    if (!rr.ReadDir(root, typeOffset, entries) || entries.empty())
        return std::nullopt;
    // The first entry is the fallback; entry id 1 replaces it when present.
    DirEntry name = entries.front();
    for (const DirEntry& e : entries) {
        if (!e.named && e.id == kVsVersionInfoId) {
            name = e;
            break;
        }
    }
    // The name entry must lead to a subdirectory other than the type directory itself. The first
    // language entry under it must be a data leaf.
    if (!name.isDir || name.offset == typeOffset || !rr.ReadDir(root, name.offset, entries) || entries.empty() ||
        entries.front().isDir)
        return std::nullopt;

    char leaf[16];
    // A data leaf begins with the data's RVA and then its size, both 32-bit.
    if (!ReadExact(file, root + entries.front().offset, leaf, sizeof leaf))
        return std::nullopt;
    ByteCursor c(leaf);
    const std::uint32_t dataRva = c.U32();
    // The size is capped at 0xFFFF, the largest value a 16-bit block length can describe.
    const std::uint32_t dataSize = std::min(c.U32(), kMaxVersionInfoSize);
    const std::int64_t dataPos = rr.RvaToOffset(dataRva);
    QByteArray data;
    if (dataPos < 0 || !rr.Read(dataPos, dataSize, data))
        return std::nullopt;
    return ParseVersionInfo(data);
}

} // namespace crvn
