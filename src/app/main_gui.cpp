// corvana: the desktop program.

#include "core/textcodec.h"
#include "core/version.h"
#include "ui/formmain.h"
#include "ui/quitsignals.h"
#include "ui/uiutil.h"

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
    // The secondary windows and the tray keep no process alive: the main window's close ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    // Windows and the tray take this icon; the PNG sizes need no SVG module at run time.
    QIcon icon;
    for (const QString& png : QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("corvana-*.png")}))
        icon.addFile(QStringLiteral(":/icons/") + png);
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("corvana"));

    crvn::TMessageBoxNotifier notifier;
    crvn::SetNotifier(&notifier);

    crvn::TFormMain main(app.arguments().mid(1));
    QObject::connect(&main, &crvn::TFormMain::Closed, &app, &QApplication::quit, Qt::QueuedConnection);
    // A logout or kill closes the window as its close button does, so nothing is lost.
    crvn::TQuitSignals signals_;
    QObject::connect(&signals_, &crvn::TQuitSignals::Received, &main, &QWidget::close);
    main.show();
    const int rc = app.exec();
    crvn::SetNotifier(nullptr);
    return rc;
}
