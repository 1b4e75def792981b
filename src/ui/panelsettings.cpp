#include "ui/panelsettings.h"

namespace crvn {

TPanelSettings::TPanelSettings(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnSettings"));
}

void TPanelSettings::WriteToControls(const EncoderSettings&) {}
void TPanelSettings::ReadFromControls(EncoderSettings&) const {}
void TPanelSettings::ApplyControlStates(const TControlStates&) {}
void TPanelSettings::SetLocked(bool) {}
void TPanelSettings::SetLang() {}

} // namespace crvn
