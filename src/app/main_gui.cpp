// corvana: the desktop program.

#include "core/textcodec.h"
#include "core/version.h"
#include "ui/formmain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    crvn::EnsureUtf8CType();
    QApplication::setApplicationName(QString::fromLatin1(crvn::AppName));
    QApplication::setApplicationDisplayName(QString::fromLatin1(crvn::AppFullName));
    QApplication::setApplicationVersion(QString::fromLatin1(crvn::AppVersion));

    crvn::TFormMain main;
    main.show();
    return app.exec();
}
