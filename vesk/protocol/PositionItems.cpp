/*
 * Moves position, correction, as-built and camera data between records and fixed payload offsets.
 * The protocol version given to the position item's constructor decides its layout, so both ends
 * need the same choice for the type and length to match.
 */
#include "vesk/protocol/PositionItems.h"

#include "vesk/data/VeskMachinePosition.h"

namespace qelv_vesk {

namespace {
constexpr std::uint16_t kCameraLengths[] = {9, 10};
constexpr std::uint32_t kMachineValuesAt = 56;
} // namespace

CWIOrvanPositionUpdate::CWIOrvanPositionUpdate(std::uint16_t protocolVersion)
    : CProtoWorkItem(m_payload, sizeof(m_payload)), m_long(protocolVersion >= 8)
{
}

void CWIOrvanPositionUpdate::SetPosition(const VeskMachinePosition& p)
{
  Put32(0, p.clientId);
  Put64(4, p.timeStamp);
  Put32(12, p.statusFlags);
  Put32(16, p.logFlags);
  Put32(20, p.delayId);
  Put32(24, p.operatorId);
  Put32(28, p.activityId);
  PutDouble(32, p.easting);
  PutDouble(40, p.northing);
  PutDouble(48, p.elevation);
  // The last value, i = 8, starts at 56 + 32 = 88 and ends at 92, exactly where the long form's
  // extra fields begin.
  for (unsigned i = 0; i < 9; ++i)
    PutFloat(kMachineValuesAt + 4 * i, p.machineValues[i]);
  if (m_long) {
    Put32(92, static_cast<std::uint32_t>(p.finalValue));
    Put32(96, p.assignedTaskId);
  }
}

void CWIOrvanPositionUpdate::GetPosition(VeskMachinePosition& p) const
{
  // Cleared first because the short form does not carry them; otherwise a reused record would keep
  // values from an earlier position.
  p.finalValue = 0;
  p.assignedTaskId = 0;
  p.clientId = Get32(0);
  p.timeStamp = Get64(4);
  p.statusFlags = Get32(12);
  p.logFlags = Get32(16);
  p.delayId = Get32(20);
  p.operatorId = Get32(24);
  p.activityId = Get32(28);
  p.easting = GetDouble(32);
  p.northing = GetDouble(40);
  p.elevation = GetDouble(48);
  for (unsigned i = 0; i < 9; ++i)
    p.machineValues[i] = GetFloat(kMachineValuesAt + 4 * i);
  if (m_long) {
    p.finalValue = static_cast<std::int32_t>(Get32(92));
    p.assignedTaskId = Get32(96);
  }
}

GpsCorrectionType CWIGpsCorrection::GetCorrectionType() const
{
  const std::uint8_t type = Get8(0);
  // A received 5 becomes NoCorrection, so callers see only declared enumerators.
  return type >= 1 && type <= 4 ? static_cast<GpsCorrectionType>(type) : NoCorrection;
}

bool CWIAsBuiltData::SetData(const std::uint8_t* data, std::uint16_t length)
{
  if (!data || length < 1 || length > kMaxData || GetAvailable() != GetCapacity())
    return false;
  Put16(0, length);
  PutBytes(2, data, length);
  // Zeroes the tail so that bytes of an earlier, longer block do not linger behind a shorter one.
  for (std::uint32_t at = 2u + length; at < 2u + kMaxData; ++at)
    Put8(at, 0);
  return true;
}

CWICameraListAddUpdate::CWICameraListAddUpdate() : CProtoWorkItem(m_payload, sizeof(m_payload))
{
  Put8(9, 1);
  Put8(10, 1);
}

CProtoWorkItem::VariableFields CWICameraListAddUpdate::Fields() const
{
  // The two text lengths are read from payload bytes 9 and 10, and the texts start at 14.
  return {kCameraLengths, 2, 14};
}

std::uint16_t CWICameraListAddUpdate::GetLength() const
{
  return static_cast<std::uint16_t>(14 + FieldsLength(Fields()));
}

} // namespace qelv_vesk
