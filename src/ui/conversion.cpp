#include "ui/conversion.h"

namespace crvn {

TConversion::TConversion(TConversionHost& host, QObject* parent) : QObject(parent), m_host(host) {}

TConversion::~TConversion() = default;

void TConversion::Start() {}

bool TConversion::IsRunning() const
{
    return false;
}

void TConversion::Abort() {}

} // namespace crvn
