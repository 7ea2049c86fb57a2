/*
 * Reads position-history rows in two stages: a table ties each column name to a member of
 * cSampleColumns, so the lookup is done once, and the read functions then take the current row's
 * values through those fields. The same cColumnSet must go to the lookup and to ReadMeasures,
 * because a column outside the set leaves its pointer empty. A conversion error can leave the
 * target sample partly filled.
 */
#include "nimbrel/SampleColumns.h"

#include "nimbrel/OleDate.h"
#include "nimbrel/ProcedureCall.h"

namespace Nimbrel {

namespace {

// Each column with the set it belongs to (none: every result set has it).
enum class cPart { Always, Catalogue, Material, VersionStamp };
struct cColumnName {
  FieldPtr cSampleColumns::*field;
  const wchar_t* name;
  cPart part;
};
// The point-of-interest and host-object columns are looked up although no read function here uses
// them, so a result set without either fails at the lookup.
const cColumnName kColumnNames[] = {
    {&cSampleColumns::machineId, L"Machine_Id", cPart::Always},
    {&cSampleColumns::date, L"PosnHist_Dt", cPart::Always},
    {&cSampleColumns::pointOfInterest, L"PointOfInterest_Id", cPart::Always},
    {&cSampleColumns::veskFlags, L"VeskFlags", cPart::Always},
    {&cSampleColumns::logFlags, L"LogFlags", cPart::Always},
    {&cSampleColumns::x, L"X", cPart::Always},
    {&cSampleColumns::y, L"Y", cPart::Always},
    {&cSampleColumns::z, L"Z", cPart::Always},
    {&cSampleColumns::direction, L"Direction", cPart::Always},
    {&cSampleColumns::roll, L"Roll", cPart::Always},
    {&cSampleColumns::pitch, L"Pitch", cPart::Always},
    {&cSampleColumns::yaw, L"Yaw", cPart::Always},
    {&cSampleColumns::heading, L"Heading", cPart::Always},
    {&cSampleColumns::angle1, L"Angle1", cPart::Always},
    {&cSampleColumns::angle2, L"Angle2", cPart::Always},
    {&cSampleColumns::angle3, L"Angle3", cPart::Always},
    {&cSampleColumns::angle4, L"Angle4", cPart::Always},
    {&cSampleColumns::angle5, L"Angle5", cPart::Always},
    {&cSampleColumns::milliseconds, L"PosnHistDtMs", cPart::Always},
    {&cSampleColumns::clientId, L"Client_Id", cPart::Always},
    {&cSampleColumns::hostObjectGuid, L"HostObjectGuid", cPart::Always},
    {&cSampleColumns::versionStamp, L"VersionStamp", cPart::VersionStamp},
    {&cSampleColumns::activityId, L"Activity_Id", cPart::Catalogue},
    {&cSampleColumns::delayId, L"Delay_Id", cPart::Catalogue},
    {&cSampleColumns::operatorId, L"Operator_Id", cPart::Catalogue},
    {&cSampleColumns::materialId, L"Material_Id", cPart::Material},
};

bool Has(const cColumnSet& set, cPart part)
{
  switch (part) {
  case cPart::Always:
    return true;
  case cPart::Catalogue:
    return set.catalogue;
  case cPart::Material:
    return set.material;
  case cPart::VersionStamp:
    return set.versionStamp;
  }
  return false;
}

double RealOf(const FieldPtr& field)
{
  return static_cast<double>(field->GetValue());
}

// Keeps the 32 bits and drops the sign, so an id at or above 2^31, stored as a negative integer,
// comes back whole: -1 reads as 4294967295.
std::uint32_t IdOf(const FieldPtr& field)
{
  return static_cast<std::uint32_t>(IntegerOf(field));
}

} // namespace

cSampleColumns LookUpSampleColumns(const FieldsPtr& fields, const cColumnSet& set)
{
  cSampleColumns c;
  for (const cColumnName& column : kColumnNames)
    if (Has(set, column.part))
      c.*column.field = fields->GetItem(column.name);
  return c;
}

std::int64_t ReadTimeAndFlags(const cSampleColumns& c, cQueryResult& s)
{
  const std::int64_t seconds = cOleDate(c.date->GetValue()).ToTime64();
  // The product is formed in 64 bits: 1700000000 seconds and 250 milliseconds give 1700000000250.
  // A date that is none gives -1000 plus the milliseconds, which is why the seconds are returned
  // separately.
  s.time = seconds * 1000 + static_cast<std::int64_t>(IntegerOf(c.milliseconds));
  s.veskFlags = IdOf(c.veskFlags);
  s.logFlags = IdOf(c.logFlags);
  return seconds;
}

void ReadMeasures(const cSampleColumns& c, const cColumnSet& set, cQueryResult& s)
{
  s.roll = RealOf(c.roll);
  s.pitch = RealOf(c.pitch);
  s.yaw = RealOf(c.yaw);
  s.heading = RealOf(c.heading);
  s.angle1 = RealOf(c.angle1);
  s.angle2 = RealOf(c.angle2);
  s.angle3 = RealOf(c.angle3);
  s.angle4 = RealOf(c.angle4);
  s.angle5 = RealOf(c.angle5);
  s.forward = !static_cast<bool>(c.direction->GetValue());
  s.sensorPosition = cCoordinate(RealOf(c.x), RealOf(c.y), RealOf(c.z));
  // The flag is tested before the field is touched, since the pointer is empty when the set lacks
  // the column.
  s.activityId = set.catalogue ? IdOf(c.activityId) : 0;
  s.delayId = set.catalogue ? IdOf(c.delayId) : 0;
  s.operatorId = set.catalogue ? IdOf(c.operatorId) : 0;
  s.materialId = 0;
  // Material is the one id here that may be NULL; without this check IntegerOf would throw and the
  // row could not be read.
  if (set.material && c.materialId->GetValue().vt != VT_NULL)
    s.materialId = IdOf(c.materialId);
  s.machineId = IdOf(c.machineId);
  s.clientId = IdOf(c.clientId);
  s.versionStamp = set.versionStamp ? VersionStampOf(c.versionStamp->GetValue()) : 0;
}

std::int64_t VersionStampOf(const VARIANT& value)
{
  // The array's lower bound need not be 0, so the length is computed from both bounds, in 64 bits
  // to avoid overflow. Bounds 0 to 7 give 8 bytes and pass; 0 to 6 give 7 and are refused.
  LONG lower = 0, upper = -1;
  if (value.vt != (VT_ARRAY | VT_UI1) || value.parray == nullptr ||
      FAILED(SafeArrayGetLBound(value.parray, 1, &lower)) || FAILED(SafeArrayGetUBound(value.parray, 1, &upper)) ||
      static_cast<long long>(upper) - lower + 1 < 8)
    throw _com_error(DISP_E_TYPEMISMATCH);
  std::uint64_t stamp = 0;
  for (LONG i = 0; i < 8; ++i) {
    const LONG index = lower + i;
    unsigned char byte = 0;
    if (FAILED(SafeArrayGetElement(value.parray, &index, &byte)))
      throw _com_error(DISP_E_TYPEMISMATCH);
    // Earlier bytes move up as each new one arrives: six zero bytes followed by 01 02 give 258.
    // Shifting an unsigned value keeps a set top bit well defined until the final cast.
    stamp = (stamp << 8) | byte;
  }
  return static_cast<std::int64_t>(stamp);
}

} // namespace Nimbrel
