/*
 * Moves one logged sample through a CMachine: FeedSample hands over the raw readings, then the
 * fill functions ask the machine where its points lie and write the answers into the same sample.
 * The machine must therefore be fed before positions are read. Both fill functions append to the
 * sample's vectors, so they expect a sample whose vectors are still empty. For simulations,
 * SimulationPoints makes the choice of points that FillSimulationPositions checks and uses.
 */
#include "nimbrel/QuerySample.h"

#include "platform/com/ComError.h"
#include "platform/com/Guid.h"
#include "platform/com/Variant.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "tessam/GeoPoint.h"
#include "vesk/data/VeskMachinePosition.h"

#include <cwctype>
#include <initializer_list>

namespace Nimbrel {

namespace {

// The 8-4-4-4-12 form, braced or not, as the platform reads it; the bytes in the text's order.
// A text holding a zero character is none (the reader would stop at it).
bool ParseGuidText(const std::wstring& text, cObjectGuid& guid)
{
  GUID g{};
  if (text.find(L'\0') != std::wstring::npos || !platform::com::GuidFromString(text.c_str(), &g))
    return false;
  // The first three GUID parts are native integers, so they are written out most significant byte
  // first to match the text. Data1 0x00112233 gives 00 11 22 33, where a plain memory copy on a
  // little-endian machine would give 33 22 11 00. Data4 is already a byte array and needs no
  // reordering.
  const std::uint32_t head[] = {g.Data1, g.Data2, g.Data3};
  const int widths[] = {4, 2, 2};
  std::size_t byte = 0;
  for (int part = 0; part < 3; ++part)
    for (int k = widths[part] - 1; k >= 0; --k)
      guid[byte++] = static_cast<std::uint8_t>(head[part] >> (8 * k));
  for (BYTE b : g.Data4)
    guid[byte++] = b;
  return true;
}

bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i]))
      return false;
  return true;
}

cCoordinate CoordinateOf(CGeoPoint& point)
{
  return {point.Easting(), point.Northing(), point.Elevation()};
}

const wchar_t* const kImplementLeft = L"Implement Left";
const wchar_t* const kImplementRight = L"Implement Right";
const wchar_t* const kPrimary = L"Primary";

bool Offers(const std::vector<cPointOfInterest>& offered, const cPointOfInterest& point)
{
  for (const cPointOfInterest& p : offered)
    if (p.group == point.group && p.name == point.name)
      return true;
  return false;
}

} // namespace

bool ObjectGuidOf(const VARIANT& value, cObjectGuid& guid)
{
  if (value.vt == VT_NULL)
    return false;
  // SysStringLen keeps any embedded zero in the text so that ParseGuidText can refuse it; a text
  // that does not parse falls through to the throw.
  if (value.vt == VT_BSTR && value.bstrVal &&
      ParseGuidText(std::wstring(value.bstrVal, SysStringLen(value.bstrVal)), guid))
    return true;
  throw _com_error(DISP_E_TYPEMISMATCH);
}

void FeedSample(CMachine& machine, const cQueryResult& s)
{
  qelv_vesk::VeskMachinePosition record{};
  record.clientId = s.clientId;
  record.timeStamp = static_cast<std::uint64_t>(s.time);
  record.statusFlags = s.veskFlags;
  record.logFlags = s.logFlags;
  record.delayId = s.delayId;
  record.operatorId = s.operatorId;
  record.activityId = s.activityId;
  record.materialId = s.materialId;
  record.assignedTaskId = 0;
  record.easting = s.sensorPosition.easting;
  record.northing = s.sensorPosition.northing;
  record.elevation = s.sensorPosition.elevation;
  // The order here fixes the slots of machineValues: attitude in 0 to 3, implement angles in 4 to
  // 8. Each value is narrowed to single precision.
  const double values[9] = {s.roll,   s.pitch,  s.yaw,    s.heading, s.angle1,
                            s.angle2, s.angle3, s.angle4, s.angle5};
  for (int i = 0; i < 9; ++i)
    record.machineValues[i] = static_cast<float>(values[i]);
  record.poiEasting = record.poiNorthing = record.poiElevation = 0.0;
  record.finalValue = 0;
  machine.UpdateFromVeskMachineData(record);
}

void FillPositions(cQueryResult& sample, CMachine& machine, const std::vector<cPointOfInterest>& requested,
                   const std::vector<cPointOfInterest>& offered)
{
  // This branch adds a coordinate without a point of interest, so the two vectors differ in length
  // here; below they stay parallel. Points requested from a machine that offers none do not come
  // here: they are all skipped, leaving no coordinates and index -1.
  if (requested.empty() && offered.empty()) {
    CGeoPoint primary;
    machine.PrimaryPointOfInterest(primary, true);
    sample.coordinates.push_back(CoordinateOf(primary));
    sample.primaryIndex = 0;
    return;
  }
  sample.primaryIndex = -1;
  const std::wstring primaryName(machine.GetPrimaryPOIName().GetString());
  for (const cPointOfInterest& point : requested.empty() ? offered : requested) {
    if (!Offers(offered, point))
      continue;
    CGeoPoint position =
        machine.CalculatePOIPosition(CString(point.group.c_str()), CString(point.name.c_str()));
    sample.coordinates.push_back(CoordinateOf(position));
    sample.pointsOfInterest.push_back(point);
    // The index counts the positions filled, not the points requested: with three requested, the
    // first not offered and the second the primary, it is 0. If several points bear the primary
    // name, the last one wins.
    if (SameTextIgnoringCase(point.name, primaryName))
      sample.primaryIndex = static_cast<std::int32_t>(sample.coordinates.size() - 1);
  }
}

std::vector<cPointOfInterest> SimulationPoints(CMachine& machine)
{
  std::vector<PointOfInterestName> names;
  machine.GetPOINames(names);
  const auto choose = [&names](std::initializer_list<const wchar_t*> wanted) {
    std::vector<cPointOfInterest> chosen;
    // Looping over the machine's names on the outside keeps the machine's order, whatever the
    // order of the wanted names.
    for (const PointOfInterestName& n : names) {
      const std::wstring name(n.poiName.GetString());
      for (const wchar_t* w : wanted)
        if (name == w) {
          chosen.push_back({std::wstring(n.implementName.GetString()), name});
          break;
        }
    }
    return chosen;
  };
  std::vector<cPointOfInterest> chosen = choose({kImplementLeft, kImplementRight});
  return chosen.empty() ? choose({kPrimary}) : chosen;
}

bool FillSimulationPositions(cQueryResult& sample, CMachine& machine, const std::vector<cPointOfInterest>& chosen)
{
  if (chosen.empty() || chosen.size() > 2)
    return false;
  // Both checks come before the first write, so a refused choice leaves the sample as it was. Only
  // names are compared, so two points with the same name are refused even when their groups
  // differ.
  if (chosen.size() == 2 && chosen[0].name == chosen[1].name)
    return false;
  sample.primaryIndex = chosen.size() == 2 ? -1 : 0;
  for (const cPointOfInterest& point : chosen) {
    CGeoPoint position =
        machine.CalculatePOIPosition(CString(point.group.c_str()), CString(point.name.c_str()));
    sample.coordinates.push_back(CoordinateOf(position));
    sample.pointsOfInterest.push_back(point);
  }
  return true;
}

} // namespace Nimbrel
