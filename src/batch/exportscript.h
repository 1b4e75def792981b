#pragma once
/// The batch-file export: the commands of a batch written as a Windows batch file (".bat") or, for a name
/// ending in ".sh", as a POSIX shell script of the same structure.

#include "encoder/builder.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace crvn {

/// One file of the export: its number among the checked files, its groups and its paths.
struct TScriptJob
{
    int FileNo = 0;
    TCommandGroups Groups;
    QString In;
    QString Out;
    bool TwoPass = false;
};

/// The lines of the Windows batch file: "@echo off", "set ffmpeg=", per file four "set" lines, an empty line,
/// the "rem" line, two "set" lines and the command line(s), then an empty line and "pause". A "%" in a path is
/// doubled and a double quotation mark written as two, so that the command interpreter passes names unchanged.
QStringList BatFileLines(const QString& ffmpeg, const QList<TScriptJob>& jobs);

/// The lines of the shell script: the same structure with shell variables; paths are single-quoted.
QStringList ShellScriptLines(const QString& ffmpeg, const QList<TScriptJob>& jobs);

/// True when a path cannot be written into a batch file (a line break would end the command).
bool BatUnsafePath(const QString& path);

/// True when the file name asks for the shell script (ends in ".sh", any case).
bool IsShellScriptName(const QString& fileName);

/// Writes the export to fileName: CR LF lines for a batch file; LF lines, marked executable, for a shell
/// script. UTF-8. Throws std::system_error when the file cannot be written.
void WriteScriptFile(const QString& fileName, const QString& ffmpeg, const QList<TScriptJob>& jobs);

/// A text single-quoted for the POSIX shell: 'it'\''s'.
QString ShellQuote(const QString& text);

} // namespace crvn
