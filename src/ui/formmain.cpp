#include "ui/formmain.h"

#include "core/appparams.h"
#include "core/version.h"

#include <QDir>

namespace crvn {

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent)
{
    setMinimumSize(650, 400);
    resize(934, 712);
    ShortcutFileName = QStringLiteral("Corvana.desktop");

    InitAppParams(AppParams);
    LocateFFmpeg(AppParams);
    LocateMediaInfoDll(AppParams);
    AppParams.ScrollProgressToBottom = true;

    setWindowTitle(QString::fromLatin1(AppFullName));

    // A missing profiles folder is created now; a failure is of no consequence here.
    QDir().mkpath(AppParams.ProfilesDir);
}

} // namespace crvn
