#include "ui/formcheckupdate.h"

namespace crvn {

TFormCheckUpdate::TFormCheckUpdate(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormCheckUpdate"));
    SetLang();
}

void TFormCheckUpdate::SetLang() {}

} // namespace crvn
