#pragma once
// What the fuzz targets share: the input as bytes and text, a file for the parsers that read a
// path, and a notifier that keeps messages off the terminal.

#include "core/notifier.h"
#include "core/textutil.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>

namespace crvn::fuzz {

inline QByteArray Bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline QString Text(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

/// The part of the input before the first zero byte, and the part after it (empty without one).
inline std::pair<QByteArray, QByteArray> SplitAtZero(const QByteArray& bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    if (zero < 0)
        return {bytes, {}};
    return {bytes.left(zero), bytes.mid(zero + 1)};
}

/// Writes the input to a file of this process's own temporary folder (removed at exit) and returns its path:
/// only for parsers that read from a path.
inline QString InputFile(const QByteArray& bytes, const char* name)
{
    static const std::string dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "corvana-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            std::abort();
        static std::string removeAtExit;
        removeAtExit = tmpl;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removeAtExit, ec);
        });
        return tmpl;
    }();
    const std::string path = dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (!bytes.isEmpty() &&
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), f) != std::size_t(bytes.size()))
        std::abort();
    std::fclose(f);
    return QString::fromStdString(path);
}

/// Messages to the user go nowhere while fuzzing.
class SilentNotifier : public Notifier
{
public:
    SilentNotifier() { SetNotifier(this); }
    ~SilentNotifier() override { SetNotifier(nullptr); }
    void Notify(MessageKind, const QString&) override {}
};

/// A fault the target checks for itself (two results that must agree): abort, so libFuzzer keeps the input.
inline void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace crvn::fuzz
