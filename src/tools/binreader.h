#pragma once
/// Small helpers for reading binary headers: fixed-width integers from a byte buffer, and exact reads at an
/// offset of a device.

#include <QFile>
#include <QIODevice>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace crvn {

/// Reads integers one after the other from a buffer the caller has sized; little-endian unless told.
class ByteCursor
{
public:
    explicit ByteCursor(const char* p, bool bigEndian = false)
        : m_p(reinterpret_cast<const unsigned char*>(p)), m_big(bigEndian)
    {
    }

    std::uint8_t U8() { return *m_p++; }
    std::uint16_t U16() { return std::uint16_t(Read(2)); }
    std::uint32_t U32() { return std::uint32_t(Read(4)); }
    std::uint64_t U64() { return Read(8); }
    void Skip(int n) { m_p += n; }

private:
    std::uint64_t Read(int n)
    {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) {
            const int shift = m_big ? 8 * (n - 1 - i) : 8 * i;
            v |= std::uint64_t(m_p[i]) << shift;
        }
        m_p += n;
        return v;
    }

    const unsigned char* m_p;
    bool m_big;
};

/// Reads exactly n bytes at pos; false when the device is shorter or the read fails.
inline bool ReadExact(QIODevice& dev, std::int64_t pos, char* out, std::int64_t n)
{
    if (pos < 0 || n < 0 || pos > dev.size() || dev.size() - pos < n || !dev.seek(pos))
        return false;
    return dev.read(out, n) == n;
}

/// Opens a file for reading; throws std::system_error with the file layer's message when it cannot.
inline void OpenForReading(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw std::system_error(
            std::make_error_code(std::errc::io_error),
            QStringLiteral("Cannot open file \"%1\": %2").arg(file.fileName(), file.errorString()).toStdString());
}

/// One row of a machine-name table.
struct TMachineName
{
    std::uint16_t value;
    const char* name;
};

/// The name of `machine` in `table`; "UNKNOWN (n)" for values the table lacks.
template <std::size_t N> QString LookupMachineName(const TMachineName (&table)[N], std::uint16_t machine)
{
    for (const TMachineName& m : table) {
        if (m.value == machine)
            return QString::fromLatin1(m.name);
    }
    return QStringLiteral("UNKNOWN (%1)").arg(machine);
}

} // namespace crvn
