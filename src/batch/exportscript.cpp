/*
 * Writes the commands of a batch either as a cmd.exe batch file or as a POSIX shell script with
 * the same layout. The layout is the ffmpeg path once, then for each file its group variables, a
 * marker line and one command per pass. PassPart and Passes are shared by both formats. Quoting
 * differs: BatQuote doubles "%" and quotes, while ShellQuote and ShellGroup decide whether a shell
 * variable can be expanded unquoted. WriteScriptFile picks the format from the file name.
 */
#include "batch/exportscript.h"

#include "core/textutil.h"
#include "core/textcodec.h"

#include <QFile>
#include <QRegularExpression>

namespace crvn {

namespace {

const QString FileRule = QStringLiteral("/////////////////////////////////");

// Inside double quotes cmd.exe still expands "%"; a doubled quote stays inside the quoted argument.
QString BatQuote(const QString& path)
{
    QString p = path;
    // "5% "a".mp4" becomes "5%% ""a"".mp4" inside the outer quotes.
    p.replace(QLatin1Char('%'), QStringLiteral("%%"));
    p.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + p + QLatin1Char('"');
}

// The part between the advanced and the additional group: the H.264 preset and the pass, each followed by a blank.
QString PassPart(const TScriptJob& job, int pass)
{
    QString s;
    if (job.Groups.H264)
        s += QLatin1String(H264Preset) + QLatin1Char(' ');
    // Pass 0 means a single run without "-pass"; a two-pass file gets "-pass 1 " and "-pass 2 "
    // with the same output path.
    if (pass > 0)
        s += QStringLiteral("-pass %1 ").arg(pass);
    return s;
}

QList<int> Passes(const TScriptJob& job)
{
    return job.TwoPass ? QList<int>{1, 2} : QList<int>{0};
}

// A shell variable expands to the blank-separated words of its value (globbing is off in the script). When the
// runner would split the group differently (quotes, words with blanks), the words are written out quoted.
QString ShellGroup(const QString& name, const QString& group)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // If the runner's splitting equals plain splitting on blanks, the unquoted variable yields the
    // same words; an empty group matches too and expands to nothing.
    const QStringList words = SplitCommandLine(group);
    if (words == group.split(blanks, Qt::SkipEmptyParts))
        return QStringLiteral("$") + name;
    QStringList quoted;
    for (const QString& w : words)
        quoted << ShellQuote(w);
    return quoted.join(QLatin1Char(' '));
}

} // namespace

QString ShellQuote(const QString& text)
{
    QString t = text;
    // Within single quotes nothing else is special, so each quote only has to close, be escaped
    // and reopen.
    t.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

bool BatUnsafePath(const QString& path)
{
    // cmd.exe reads a batch file line by line, so a line break inside a path would split the
    // command.
    return path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'));
}

bool IsShellScriptName(const QString& fileName)
{
    return fileName.endsWith(QStringLiteral(".sh"), Qt::CaseInsensitive);
}

QStringList BatFileLines(const QString& ffmpeg, const QList<TScriptJob>& jobs)
{
    // The quotes are stored in the variable, so %ffmpeg% expands already quoted.
    QStringList lines{QStringLiteral("@echo off"), QStringLiteral("set ffmpeg=") + BatQuote(ffmpeg)};
    for (const TScriptJob& job : jobs) {
        const TCommandGroups& g = job.Groups;
        // The codec, advanced and additional groups are set before the marker line, and the video
        // and audio parameters after it.
        lines << QStringLiteral("set VCodec=") + g.VC << QStringLiteral("set ACodec=") + g.AC
              << QStringLiteral("set AdvParams=") + g.ADV << QStringLiteral("set AddParams=") + g.ADD << QString()
              << QStringLiteral("rem %1 file %2 %1").arg(FileRule).arg(job.FileNo)
              << QStringLiteral("set VParams=") + g.VP << QStringLiteral("set AParams=") + g.AP;
        for (int pass : Passes(job))
            lines << QStringLiteral("%ffmpeg% -y -i ") + BatQuote(job.In) +
                         QStringLiteral(" %VCodec% %VParams% %ACodec% %AParams% %AdvParams% ") + PassPart(job, pass) +
                         QStringLiteral("%AddParams% ") + BatQuote(job.Out);
    }
    lines << QString() << QStringLiteral("pause");
    return lines;
}

QStringList ShellScriptLines(const QString& ffmpeg, const QList<TScriptJob>& jobs)
{
    // set -f turns off globbing, so the unquoted variables used by ShellGroup cannot expand to
    // file names.
    QStringList lines{QStringLiteral("#!/bin/sh"), QStringLiteral("set -f"),
                      QStringLiteral("ffmpeg=") + ShellQuote(ffmpeg)};
    for (const TScriptJob& job : jobs) {
        const TCommandGroups& g = job.Groups;
        // The variables are assigned in full; the command lines use them only where ShellGroup
        // finds that plain splitting gives the same words.
        lines << QStringLiteral("VCodec=") + ShellQuote(g.VC) << QStringLiteral("ACodec=") + ShellQuote(g.AC)
              << QStringLiteral("AdvParams=") + ShellQuote(g.ADV) << QStringLiteral("AddParams=") + ShellQuote(g.ADD)
              << QString() << QStringLiteral("# %1 file %2 %1").arg(FileRule).arg(job.FileNo)
              << QStringLiteral("VParams=") + ShellQuote(g.VP) << QStringLiteral("AParams=") + ShellQuote(g.AP);
        const QStringList groups{
            ShellGroup(QStringLiteral("VCodec"), g.VC), ShellGroup(QStringLiteral("VParams"), g.VP),
            ShellGroup(QStringLiteral("ACodec"), g.AC), ShellGroup(QStringLiteral("AParams"), g.AP),
            ShellGroup(QStringLiteral("AdvParams"), g.ADV)};
        for (int pass : Passes(job))
            lines << QStringLiteral("\"$ffmpeg\" -y -i ") + ShellQuote(job.In) + QLatin1Char(' ') +
                         groups.join(QLatin1Char(' ')) + QLatin1Char(' ') + PassPart(job, pass) +
                         ShellGroup(QStringLiteral("AddParams"), g.ADD) + QLatin1Char(' ') + ShellQuote(job.Out);
    }
    return lines;
}

void WriteScriptFile(const QString& fileName, const QString& ffmpeg, const QList<TScriptJob>& jobs)
{
    // Any name not ending in ".sh", including one without an extension, gets the batch format.
    if (!IsShellScriptName(fileName)) {
        WriteLinesFile(fileName, BatFileLines(ffmpeg, jobs));
        return;
    }
    // LF line ends because sh would take a CR as part of each line's last word.
    WriteLinesFile(fileName, ShellScriptLines(ffmpeg, jobs), u"\n");
    // The execute bits are added to the permissions the file already has.
    QFile::setPermissions(fileName, QFile::permissions(fileName) | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                        QFileDevice::ExeOther);
}

} // namespace crvn
