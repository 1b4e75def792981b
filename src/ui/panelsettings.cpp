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
bool TPanelSettings::IsExpanded() const
{
    return true;
}
void TPanelSettings::SetExpanded(bool) {}
void TPanelSettings::SetProfileEntries(const QStringList&) {}
void TPanelSettings::SetAudioTracks(const QStringList&, int) {}
void TPanelSettings::LoadSelectedProfile() {}
void TPanelSettings::LoadProfileDialog() {}
void TPanelSettings::SaveProfileDialog() {}
void TPanelSettings::SetDefaultEncoderSettings() {}

} // namespace crvn
