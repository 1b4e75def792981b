#include "ui/formcmdline.h"

namespace crvn {

TFormCmdLine::TFormCmdLine(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormCmdLine"));
    SetLang();
}

void TFormCmdLine::SetLang() {}

void TFormCmdLine::ShowCommandLine(const EncoderSettings&, const QString&) {}

void SaveBatFile(QWidget*, TFileList&, const EncoderSettings&) {}

} // namespace crvn
