#include "core/desktopshortcut.h"

#include "core/appparams.h"
#include "core/version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace crvn {

namespace {

// A "string" value of a desktop entry: backslash and the control characters are escaped.
QString EscapeValue(const QString& s)
{
    QString out;
    for (const QChar c : s) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// One quoted argument of an Exec line: inside the quotes ", `, $ and \ take a backslash; "%" is doubled
// because Exec reads it as a field code. The value escaping then applies on top.
QString QuoteExecArg(const QString& arg)
{
    QString q = QStringLiteral("\"");
    for (const QChar c : arg) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            q += u'\\';
        if (c == u'%')
            q += u'%';
        q += c;
    }
    q += u'"';
    return EscapeValue(q);
}

} // namespace

QString DesktopShortcutText(const QString& exePath, const QString& iconName)
{
    if (exePath.contains(u'\n') || exePath.contains(u'\r'))
        return {};
    const QString dir = QFileInfo(exePath).absolutePath();
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=Corvana\n");
    text += QStringLiteral("Comment=") + QString::fromLatin1(AppFullName) + u'\n';
    text += QStringLiteral("Exec=") + QuoteExecArg(exePath) + u'\n';
    text += QStringLiteral("Path=") + EscapeValue(dir) + u'\n';
    text += QStringLiteral("Icon=") + EscapeValue(iconName) + u'\n';
    text += QStringLiteral("Terminal=false\n");
    return text;
}

bool CreateDesktopShortcut(const QString& desktopDir, const QString& exePath)
{
    if (desktopDir.isEmpty())
        return false;
    const QString target = QDir(desktopDir).filePath(ShortcutFileName);
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return false;
    // The installed program has its icon in the theme; a portable one names the file beside it when present.
    QString icon = QStringLiteral("corvana");
    const QString exeDir = QFileInfo(exePath).absolutePath();
    for (const QString& candidate : {exeDir + QStringLiteral("/corvana.svg"), exeDir + QStringLiteral("/corvana.png")}) {
        if (QFileInfo::exists(candidate)) {
            icon = candidate;
            break;
        }
    }
    const QString text = DesktopShortcutText(exePath, icon);
    if (text.isEmpty() || !QDir().mkpath(desktopDir))
        return false;
    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (f.write(bytes) != bytes.size() || !f.commit())
        return false;
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    return true;
}

} // namespace crvn
