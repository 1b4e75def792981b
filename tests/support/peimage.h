#pragma once
// Builds small Windows executable images in memory for the header and tools-report tests, so no executable
// from elsewhere is needed. Only the headers the program reads are filled; nothing here would run.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>

namespace crvn::test {

inline void PutU16(QByteArray& b, qsizetype pos, std::uint16_t v)
{
    b[pos] = char(v & 0xFF);
    b[pos + 1] = char(v >> 8);
}

inline void PutU32(QByteArray& b, qsizetype pos, std::uint32_t v)
{
    PutU16(b, pos, std::uint16_t(v & 0xFFFF));
    PutU16(b, pos + 2, std::uint16_t(v >> 16));
}

inline void AppendU16(QByteArray& b, std::uint16_t v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

inline void Pad4(QByteArray& b)
{
    while (b.size() % 4)
        b.append('\0');
}

struct PeImageLayout
{
    std::uint16_t machine = 0x8664;
    std::uint16_t characteristics = 0x0022; // executable image, large-address aware
    std::uint16_t magic = 0x20B;
    int optionalHeaderBytes = 240; // how many optional-header bytes the file holds
    std::int32_t peOffset = 0x80;  // the new-header offset stored at position 60
    QByteArray resources;          // a resource section (see ResourceSectionWithVersion), or empty
};

constexpr std::uint32_t kResourceRva = 0x1000;

// DOS header, "PE\0\0", file header, optional header and, with resources, one ".rsrc" section.
inline QByteArray BuildPeImage(const PeImageLayout& s)
{
    QByteArray b(64, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    PutU32(b, 60, std::uint32_t(s.peOffset));
    if (s.peOffset < 64 || s.peOffset > 4096)
        return b;
    b.resize(s.peOffset, '\0');
    b.append("PE\0\0", 4);
    const qsizetype fileHeader = b.size();
    b.append(QByteArray(20, '\0'));
    PutU16(b, fileHeader, s.machine);
    PutU16(b, fileHeader + 2, s.resources.isEmpty() ? 0 : 1);
    PutU16(b, fileHeader + 16, std::uint16_t(s.optionalHeaderBytes));
    PutU16(b, fileHeader + 18, s.characteristics);
    const qsizetype opt = b.size();
    b.append(QByteArray(s.optionalHeaderBytes, '\0'));
    if (s.optionalHeaderBytes >= 2)
        PutU16(b, opt, s.magic);
    if (s.resources.isEmpty())
        return b;

    // Data directories follow the fixed fields: at 96 in PE32, at 112 in PE32+.
    const qsizetype dirs = opt + (s.magic == 0x10B ? 96 : 112);
    PutU32(b, dirs - 4, 16);
    PutU32(b, dirs + 2 * 8, kResourceRva);
    PutU32(b, dirs + 2 * 8 + 4, std::uint32_t(s.resources.size()));
    const qsizetype section = b.size();
    b.append(QByteArray(40, '\0'));
    const std::uint32_t raw = 0x400;
    b.replace(section, 5, ".rsrc");
    PutU32(b, section + 8, std::uint32_t(s.resources.size()));
    PutU32(b, section + 12, kResourceRva);
    PutU32(b, section + 16, std::uint32_t(s.resources.size()));
    PutU32(b, section + 20, raw);
    b.resize(raw, '\0');
    b.append(s.resources);
    return b;
}

// One node of a version resource: length, value length, type, UTF-16 key, value, children.
inline QByteArray VersionBlock(const QString& key, const QByteArray& value, std::uint16_t valueLength, bool text,
                               const QList<QByteArray>& children = {})
{
    QByteArray b(6, '\0');
    PutU16(b, 2, valueLength);
    PutU16(b, 4, text ? 1 : 0);
    for (QChar c : key)
        AppendU16(b, c.unicode());
    AppendU16(b, 0);
    Pad4(b);
    b.append(value);
    for (const QByteArray& c : children) {
        Pad4(b);
        b.append(c);
    }
    PutU16(b, 0, std::uint16_t(b.size()));
    return b;
}

inline QByteArray VersionString(const QString& name, const QString& value)
{
    QByteArray v;
    for (QChar c : value)
        AppendU16(v, c.unicode());
    AppendU16(v, 0);
    return VersionBlock(name, v, std::uint16_t(value.size() + 1), true);
}

using VersionTable = QPair<QString, QList<QPair<QString, QString>>>; // "040904b0", {name, value}...
using TranslationList = QList<QPair<int, int>>;                      // {language, code page}...

// A VS_VERSIONINFO with the given string tables and translation list (language, code page pairs).
inline QByteArray VersionInfo(const QList<VersionTable>& tables, const TranslationList& translations)
{
    QByteArray fixed(52, '\0');
    PutU32(fixed, 0, 0xFEEF04BD);
    PutU32(fixed, 4, 0x00010000);
    QList<QByteArray> tableBlocks;
    for (const VersionTable& t : tables) {
        QList<QByteArray> strings;
        for (const auto& [name, value] : t.second)
            strings << VersionString(name, value);
        tableBlocks << VersionBlock(t.first, {}, 0, true, strings);
    }
    QList<QByteArray> top;
    top << VersionBlock(QStringLiteral("StringFileInfo"), {}, 0, true, tableBlocks);
    if (!translations.isEmpty()) {
        QByteArray list;
        for (const auto& [lang, cp] : translations) {
            AppendU16(list, std::uint16_t(lang));
            AppendU16(list, std::uint16_t(cp));
        }
        const QByteArray var = VersionBlock(QStringLiteral("Translation"), list, std::uint16_t(list.size()), false);
        top << VersionBlock(QStringLiteral("VarFileInfo"), {}, 0, true, {var});
    }
    return VersionBlock(QStringLiteral("VS_VERSION_INFO"), fixed, 52, false, top);
}

// A resource section holding one RT_VERSION resource (name 1, language 0x409) with the given data.
inline QByteArray ResourceSectionWithVersion(const QByteArray& versionInfo)
{
    QByteArray r(0x58, '\0');
    auto dir = [&r](qsizetype at, std::uint32_t id, std::uint32_t target) {
        PutU16(r, at + 14, 1); // one id entry
        PutU32(r, at + 16, id);
        PutU32(r, at + 20, target);
    };
    dir(0x00, 16, 0x80000000u | 0x18);
    dir(0x18, 1, 0x80000000u | 0x30);
    dir(0x30, 0x409, 0x48);
    PutU32(r, 0x48, kResourceRva + 0x58);
    PutU32(r, 0x4C, std::uint32_t(versionInfo.size()));
    r.append(versionInfo);
    return r;
}

} // namespace crvn::test
