#include "ui/formtoolsinfo.h"

namespace crvn {

TFormToolsInfo::TFormToolsInfo(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormToolsInfo"));
    SetLang();
}

void TFormToolsInfo::SetLang() {}

} // namespace crvn
