#include "ui/formoptions.h"

namespace crvn {

TFormOptions::TFormOptions(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormOptions"));
    SetLang();
}

void TFormOptions::SetLang() {}

} // namespace crvn
