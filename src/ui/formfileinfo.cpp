#include "ui/formfileinfo.h"

namespace crvn {

TFormFileInfo::TFormFileInfo(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormFileInfo"));
    SetLang();
}

void TFormFileInfo::SetLang() {}

void TFormFileInfo::ShowFile(const QString&) {}

} // namespace crvn
