// corvana-cli list: the file list as the grid shows it, tab-separated, with the footer totals.

#include "app/cli.h"

#include "core/appparams.h"
#include "filelist/filelist.h"
#include "filelist/filelistfile.h"

#include <QFileInfo>

namespace crvn::cli {

namespace {

// The columns that carry text (the check box and the icon have none).
bool ListedColumn(int column)
{
    return column != colActive && column != colIcon;
}

// One field of a tab-separated line: tabs and line breaks in file names must not split fields or lines.
QString Field(QString s)
{
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    s.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return s;
}

} // namespace

/// Adds files, folders (scanned) and ".lst" files to the list as the window's drop handler does, in the given
/// order. Paths that add nothing are reported on standard error; returns the number of paths that do not exist
/// or cannot be read.
int AddCliPaths(TFileList& list, const QStringList& paths, const QString& command)
{
    int missing = 0;
    const QMetaObject::Connection notAdded =
        QObject::connect(&list, &TFileList::ItemNotAdded, [&](const QString& item, const QString& reason) {
            Err(QStringLiteral("corvana-cli %1: not added: \"%2\": %3").arg(command, item, reason));
        });
    for (const QString& p : paths) {
        if (const QString escaped = InvalidUtf8Argument(p); !escaped.isEmpty()) {
            Err(QStringLiteral("corvana-cli %1: the name \"%2\" is not valid UTF-8; it cannot be opened (rename it)")
                    .arg(command, escaped));
            ++missing;
            continue;
        }
        const QFileInfo fi(p);
        int added = 0;
        try {
            if (ExtractFileExt(p).toUpper() == QLatin1String(".LST") && fi.isFile())
                added = list.LoadFileList(p);
            else if (fi.isDir())
                added = list.AddFolder(p);
            else
                added = list.AddToList(p) ? 1 : 0;
        } catch (const std::exception& e) {
            Err(QStringLiteral("corvana-cli %1: %2").arg(command, QString::fromLocal8Bit(e.what())));
            ++missing;
            continue;
        }
        if (!fi.exists() && !fi.isSymLink()) {
            Err(QStringLiteral("corvana-cli %1: no such file or folder \"%2\"").arg(command, p));
            ++missing;
        } else if (added == 0) {
            Err(QStringLiteral("corvana-cli %1: nothing added from \"%2\" (not a supported media file, or already "
                               "listed)")
                    .arg(command, p));
        }
    }
    QObject::disconnect(notAdded);
    list.RenumNg();
    list.CalcFooter();
    return missing;
}

int RunList(const QStringList& args, const GlobalOptions&)
{
    QStringList paths;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--analysis")) {
            const QString v = i + 1 < args.size() ? args[++i] : QString();
            if (v == QLatin1String("none"))
                AppParams.FileAnalysis = faNone;
            else if (v == QLatin1String("quick"))
                AppParams.FileAnalysis = faQuick;
            else if (v == QLatin1String("full"))
                AppParams.FileAnalysis = faFull;
            else {
                Err(QStringLiteral("corvana-cli list: --analysis takes none, quick or full"));
                return 2;
            }
        } else if (a == QLatin1String("--")) {
            paths << args.mid(i + 1);
            break;
        } else if (a.startsWith(QLatin1String("--")) && !QFileInfo::exists(a)) {
            Err(QStringLiteral("corvana-cli list: unknown option \"%1\"").arg(a));
            return 2;
        } else {
            paths << a;
        }
    }
    if (paths.isEmpty()) {
        Err(QStringLiteral("corvana-cli list: name at least one file, folder or .lst file"));
        return 2;
    }

    TFileList list;
    const int missing = AddCliPaths(list, paths, QStringLiteral("list"));

    const auto order = FileListDisplayOrder();
    QStringList header;
    for (int c : order)
        if (ListedColumn(c))
            header << Field(FileListColumnCaption(c).trimmed());
    Out(header.join(QLatin1Char('\t')));
    for (int r = 0; r < list.rowCount(); ++r) {
        QStringList row;
        for (int c : order)
            if (ListedColumn(c))
                row << Field(list.data(list.index(r, c)).toString());
        Out(row.join(QLatin1Char('\t')));
    }
    // The footer row, under the columns it belongs to, after an empty line.
    QStringList footer;
    for (int c : order)
        if (ListedColumn(c))
            footer << Field(list.Footer(c));
    Out(QString());
    Out(footer.join(QLatin1Char('\t')));
    return missing > 0 ? 1 : 0;
}

} // namespace crvn::cli
