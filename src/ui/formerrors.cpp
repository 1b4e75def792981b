#include "ui/formerrors.h"

namespace crvn {

TFormErrors::TFormErrors(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormErrors"));
    SetLang();
}

void TFormErrors::SetLang() {}

} // namespace crvn
