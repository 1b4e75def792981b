#include "ui/formprogress.h"

namespace crvn {

TFormProgress::TFormProgress(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormProgress"));
    SetLang();
}

void TFormProgress::SetLang() {}

} // namespace crvn
