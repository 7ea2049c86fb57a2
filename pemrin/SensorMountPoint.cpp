#include "pemrin/SensorMountPoint.h"

#include <array>

namespace {

constexpr int kMountPointCount = 23;

// Identifiers by value; value 14 has none.
const std::array<const wchar_t*, kMountPointCount>& Identifiers()
{
  static const std::array<const wchar_t*, kMountPointCount> table = {L"Body Middle",
                                                                     L"Body Left",
                                                                     L"Body Right",
                                                                     L"Body",
                                                                     L"Implement Middle",
                                                                     L"Implement Left",
                                                                     L"Implement Right",
                                                                     L"Implement Left and Right",
                                                                     L"Pole",
                                                                     L"Cab",
                                                                     L"Mold",
                                                                     L"Left",
                                                                     L"Dual Curber",
                                                                     L"Dual Sensors",
                                                                     nullptr,
                                                                     L"Boom",
                                                                     L"Body and Boom",
                                                                     L"Body Front and Rear",
                                                                     L"Body Left and Right",
                                                                     L"Range Pole",
                                                                     L"Rear Left",
                                                                     L"Rear Right",
                                                                     L"FrontRightBumper"};
  return table;
}

} // namespace

CString IdentifierFromSensorMountPoint(SensorMountPoint point)
{
  int value = static_cast<int>(point);
  if (value < 0 || value >= kMountPointCount || !Identifiers()[static_cast<std::size_t>(value)])
    return CString();
  return Identifiers()[static_cast<std::size_t>(value)];
}

SensorMountPoint SensorMountPointFromIdentifier(const CString& identifier)
{
  const auto& table = Identifiers();
  for (int value = 0; value < kMountPointCount; ++value) {
    const wchar_t* text = table[static_cast<std::size_t>(value)];
    if (text && identifier == text)
      return static_cast<SensorMountPoint>(value);
  }
  return SMP_IMPLEMENT_LEFT;
}

bool SensorMountPointIsLeft(SensorMountPoint point)
{
  return point == SMP_BODY_LEFT || point == SMP_IMPLEMENT_LEFT || point == SMP_LEFT || point == SMP_REAR_LEFT;
}

bool SensorMountPointIsRight(SensorMountPoint point)
{
  return point == SMP_BODY_RIGHT || point == SMP_IMPLEMENT_RIGHT || point == SMP_REAR_RIGHT;
}

bool SensorMountPointOnBody(SensorMountPoint point)
{
  switch (point) {
  case SMP_BODY_MIDDLE:
  case SMP_BODY_LEFT:
  case SMP_BODY_RIGHT:
  case SMP_BODY:
  case SMP_BODY_FRONT_AND_REAR:
  case SMP_BODY_LEFT_AND_RIGHT:
    return true;
  default:
    return false;
  }
}

bool SensorMountPointOnImplement(SensorMountPoint point)
{
  return point == SMP_IMPLEMENT_MIDDLE || point == SMP_IMPLEMENT_LEFT || point == SMP_IMPLEMENT_RIGHT ||
         point == SMP_IMPLEMENT_LEFT_AND_RIGHT;
}
