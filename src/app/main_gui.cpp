// corvana: the desktop program.

#include "core/textcodec.h"
#include "core/version.h"
#include "ui/formmain.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    crvn::EnsureUtf8CType();
    QApplication::setApplicationName(QString::fromLatin1(crvn::AppName));
    QApplication::setApplicationDisplayName(QString::fromLatin1(crvn::AppFullName));
    QApplication::setApplicationVersion(QString::fromLatin1(crvn::AppVersion));
    // Windows and the tray take this icon; the PNG sizes need no SVG module at run time.
    QIcon icon;
    for (const QString& png : QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("corvana-*.png")}))
        icon.addFile(QStringLiteral(":/icons/") + png);
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("corvana"));

    crvn::TFormMain main;
    main.show();
    return app.exec();
}
