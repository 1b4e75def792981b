// Version texts of the Linux tools, which carry no version resource: FFmpeg is asked on its command line,
// the MediaInfo library through its own option call.

#include "tools/toolsreport.h"

#include "encoder/conrun.h"

#include <QFile>
#include <QStringList>

#include <dlfcn.h>
#include <exception>

namespace crvn {

QString FFmpegVersionLine(const QString& ffmpeg)
{
    if (ffmpeg.isEmpty())
        return {};
    QStringList lines;
    try {
        RunConsole(ffmpeg, {QStringLiteral("-version")}, lines);
    } catch (const std::exception&) {
        return {}; // not runnable here: the report simply has no version line
    }
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    }
    return {};
}

QString MediaInfoLibraryVersion(const QString& library)
{
    if (library.isEmpty())
        return {};
    void* lib = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return {};
    using NewFn = void* (*)();
    using OptionFn = const char* (*)(void*, const char*, const char*);
    using DeleteFn = void (*)(void*);
    const auto newFn = reinterpret_cast<NewFn>(dlsym(lib, "MediaInfoA_New"));
    const auto optionFn = reinterpret_cast<OptionFn>(dlsym(lib, "MediaInfoA_Option"));
    const auto deleteFn = reinterpret_cast<DeleteFn>(dlsym(lib, "MediaInfoA_Delete"));
    QString version;
    if (newFn && optionFn && deleteFn) {
        if (void* handle = newFn()) {
            if (const char* text = optionFn(handle, "Info_Version", ""))
                version = QString::fromUtf8(text).trimmed();
            deleteFn(handle);
        }
    }
    // Never unloaded, like the analysis binding: the library's own dependencies do not survive unloading well.
    return version;
}

} // namespace crvn
