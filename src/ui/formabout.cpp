#include "ui/formabout.h"

namespace crvn {

TFormAbout::TFormAbout(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormAbout"));
    SetLang();
}

void TFormAbout::SetLang() {}

} // namespace crvn
