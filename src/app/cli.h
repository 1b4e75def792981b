#pragma once
/// Shared pieces of the command-line program's subcommands.

#include <QString>
#include <QStringList>

namespace crvn::cli {

/// Options every subcommand honours, already applied to AppParams before the command runs.
struct GlobalOptions
{
    QString ffmpeg;    ///< --ffmpeg PATH
    QString mediainfo; ///< --mediainfo PATH
};

struct Command
{
    const char* name;
    const char* usage;   ///< e.g. "info FILE..."
    const char* summary; ///< one line for --help
    int (*run)(const QStringList& args, const GlobalOptions& opts);
    const char* details = nullptr; ///< more for "COMMAND --help"; the summary when null
};

/// For an argument that was not valid UTF-8 (a name from an old archive): its bytes with the bad ones written
/// as "\xHH"; empty for every other argument. Such a name cannot be opened.
QString InvalidUtf8Argument(const QString& arg);

/// Writes a line to standard output / standard error (UTF-8).
void Out(const QString& text);
void Err(const QString& text);

} // namespace crvn::cli
