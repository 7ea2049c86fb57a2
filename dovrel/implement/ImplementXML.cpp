// CImplement: construction, destruction, the "Implement" record, antenna offsets, named points
// and the advanced wear data.
#include "dovrel/implement/Implement.h"

#include "dovrel/implement/RotationSensor.h"
#include "dovrel/slope/NoSlopeSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "tessam/GeoNavIterator.h"
#include "tessam/GeoSurfaceIterator.h"

#include <algorithm>

namespace {

// A length of "not set" reads as the shortest implement.
double ReadLength(double length)
{
  return length == GEO_UNSET ? 0.01 : length;
}

// Fills a control from four record fields; the base elevation offset is not among them, so callers
// set it separately. A type number outside the enum is stored as it is, and ApplySlopeOffset then
// returns the slope unchanged through its default branch.
void ReadControl(CImplementOffsetControl& control, int type, double slope, double height, double fixed)
{
  control.SetControlType(static_cast<ImplementOffsetType>(type));
  control.SetSlopeOffset(slope);
  control.SetHeightOffset(height);
  control.SetFixedOffset(fixed);
}

} // namespace

CImplement::CImplement(CString name, CXMLMachineFile& file) : m_intersectionMode(geosurf_Vertical)
{
  // The implement owns these three placeholder sensors until its destructor. The working pointers
  // start out on them, so m_crossSensor, m_mainSensor and m_rotationSensor are not null before
  // another sensor is assigned.
  m_noCrossSensor = new CNoSlopeSensor(file);
  m_noMainSensor = new CNoSlopeSensor(file);
  m_noRotationSensor = new CNoRotationSensor(file);
  m_crossSensor = m_noCrossSensor;
  m_mainSensor = m_noMainSensor;
  m_rotationSensor = m_noRotationSensor;

  // The sensors mounted on the implement are found by the name it is built with.
  m_name = name;
  ReadPrimaryAntenna(file, false);

  XMLImplement record;
  record.Name = name;
  file.ExtractRecord(record, 0);
  m_name = record.Name;
  m_width = record.Width;
  m_length = ReadLength(record.Length);
  m_elevControlOffset = record.ControlOffsetMid;
  m_bestFit = record.UseBestFit;
  m_intersectionMode = static_cast<geosurf_IntersectionType>(record.ElevControlAxis);
  m_wearAdjustment = record.WearAdjustment;
  m_bladeControlEnabled = record.BladeControlEnabled;
  ReadControl(m_crossOffset, record.CrossControl, record.CrossSlopeOffset, record.CrossHeightOffset,
              record.CrossSlopeFixed);
  ReadControl(m_mainOffset, record.MainControl, record.MainSlopeOffset, record.MainHeightOffset,
              record.MainSlopeFixed);
  m_mainOffset.SetBaseElevationOffset(record.BaseElevationOffset);
  // Needs m_rightSidePrimary from ReadPrimaryAntenna above: with two antennas that flag decides
  // which entry fills the primary offsets and which the auxiliary ones.
  BaseSetAntennaOffsets(record.PointsOfInterest);
  CImplement::CalcReferencePoint();

  m_origin = geo_nee{0.0, 0.0, 0.0};
  m_navIterator = new CGeoNavIterator;
  m_changeEvent = ::CreateEvent(nullptr, FALSE, FALSE, nullptr);
  m_trans.Set(m_origin, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
}

CImplement::~CImplement()
{
  DeleteControlMenuDialog();
  // Only the placeholders are deleted. If a working pointer refers to another sensor, this
  // destructor leaves that sensor alone.
  delete m_noCrossSensor;
  delete m_noMainSensor;
  delete m_noRotationSensor;
  delete m_navIterator;
  if (m_changeEvent)
    ::CloseHandle(m_changeEvent);
}

// Takes the first position sensor mounted on this implement as the primary antenna and asks
// whether its name means the right side. m_name must be set beforehand. Construction passes false
// for throughOverride, as the derived part of the object does not exist yet.
void CImplement::ReadPrimaryAntenna(CXMLMachineFile& file, bool throughOverride)
{
  bool matched = false;
  for (int index = 0;; ++index) {
    XMLPositionSensor sensor;
    if (!file.ExtractRecord(sensor, index))
      break;
    if (sensor.MountedOn == m_name) {
      m_primaryAntennaName = sensor.Name;
      const bool right = throughOverride ? IsRightSidePrimary(sensor.Name) : CImplement::IsRightSidePrimary(sensor.Name);
      m_rightSidePrimary = m_rightSidePrimary || right;
      matched = true;
      break;
    }
  }
  // The header's current mount point is a second source for the side: it is read when no sensor
  // matched or the flag is still false, and it can only turn the flag on.
  if (matched && m_rightSidePrimary)
    return;
  XMLMachine header;
  if (file.ExtractHeader(header, 0)) {
    const bool right = throughOverride ? IsRightSidePrimary(header.CurrentMountPoint)
                                       : CImplement::IsRightSidePrimary(header.CurrentMountPoint);
    if (right)
      m_rightSidePrimary = true;
  }
}

void CImplement::UpdateParametersFromXML(CXMLMachineFile& file)
{
  ReadPrimaryAntenna(file, true);
  XMLImplement record;
  record.Name = m_name;
  if (file.ExtractRecord(record, 0)) {
    m_width = record.Width;
    m_length = ReadLength(record.Length);
    m_elevControlOffset = record.ControlOffsetMid;
    m_additionalOffsetLeft = record.AdditionalOffsetLeft;
    m_additionalOffsetRight = record.AdditionalOffsetRight;
    m_bladeControlEnabled = record.BladeControlEnabled;
    m_bestFit = record.UseBestFit;
    m_intersectionMode = static_cast<geosurf_IntersectionType>(record.ElevControlAxis);
    ReadControl(m_crossOffset, record.CrossControl, record.CrossSlopeOffset, record.CrossHeightOffset,
                record.CrossSlopeFixed);
    ReadControl(m_mainOffset, record.MainControl, record.MainSlopeOffset, record.MainHeightOffset,
                record.MainSlopeFixed);
    m_mainOffset.SetBaseElevationOffset(record.BaseElevationOffset);
    ReadControl(m_secondaryMainOffset, record.SecondaryMainControl, record.SecondaryMainSlopeOffset,
                record.SecondaryMainHeightOffset, record.SecondaryMainSlopeFixed);
    m_advancedSlopePageActive = record.AdvancedSlopePageActive;
    m_lockElevationOffsets = record.LockElevationOffsets;
    // Emptied first, so that wear entries no longer in the file disappear instead of staying
    // beside the new ones.
    m_advancedWear.clear();
    for (const auto& [wearName, wear] : record.WearAdjustments)
      m_advancedWear[wearName] = WearEntry{wear.Name, std::vector<double>(wear.Values.begin(), wear.Values.end())};
    m_bladeControlAtFront = record.ControlAtFront;
    m_thicknessPercentage = record.ThicknessPercentage;
    m_sensorLagFactor = record.SensorLagFactor;
    m_mountedOn = record.Mounted;
    SetAntennaOffsets(record.PointsOfInterest);
    SetRoadFeatures(record.RoadFeatures);
    CalcReferencePoint();

    m_poiNames.clear();
    for (const XMLOffset3D& poi : record.AdditionalPointsOfInterest) {
      // The stored point has the opposite signs to the record: Ahead 1.5 is held as northing -1.5,
      // and BuildXML negates it again to write 1.5. Both places must change together.
      const CGeoPoint local(-poi.Ahead, -poi.Right, -poi.Above);
      const bool listed = poi.Name != L"Rear Left" && poi.Name != L"Rear Right";
      m_pois.Set(poi.Name, static_cast<UINT>(poi.StringID), local, &m_trans, false, listed);
      if (std::find(m_poiNames.begin(), m_poiNames.end(), poi.Name) == m_poiNames.end())
        m_poiNames.push_back(poi.Name);
    }
  }
  m_mainSensor->UpdateParametersFromXML(file);
  m_crossSensor->UpdateParametersFromXML(file);
  double ignored = 0.0;
  // The sensor's own lock setting is saved before 2D mode forces the lock on. Taken after
  // SetLockedSlope(true), the copy would hold the forced state, and BuildXML would write that to
  // the file.
  m_savedFixedCrossSlope = m_crossSensor->LockedSlope(ignored, true);
  if (m_in2D)
    m_crossSensor->SetLockedSlope(true);
  SetupPOIs();
}

// Builds a fresh record from the members and puts it in place of the file's one. A new record
// field therefore needs a line here as well as in UpdateParametersFromXML, or saving writes the
// fresh record's initial value over the stored one.
void CImplement::BuildXML(CXMLMachineFile& file)
{
  XMLImplement record;
  record.Name = m_name;
  // The record's settings the implement holds no value of its own for are written back as the
  // file held them (an implement type that holds one sets it after this base).
  XMLImplement stored;
  stored.Name = m_name;
  if (file.ExtractRecord(stored, 0)) {
    record.RightOffset = stored.RightOffset;
    record.SideShiftEnabled = stored.SideShiftEnabled;
    record.CrossSlopeFromSensor = stored.CrossSlopeFromSensor;
    record.MainSlopeFromSensor = stored.MainSlopeFromSensor;
    record.AveragingEnabled = stored.AveragingEnabled;
    record.LeftAveraging = stored.LeftAveraging;
    record.RightAveraging = stored.RightAveraging;
  }
  record.Type = Identifier();
  record.Width = m_width;
  record.Length = m_length;
  record.BladeControlEnabled = m_bladeControlEnabled;
  record.UseBestFit = m_bestFit;
  record.ControlOffsetMid = m_elevControlOffset;
  // The wear (height) adjustment is what construction reads back on the next start.
  record.WearAdjustment = m_wearAdjustment;
  record.ElevControlAxis = m_intersectionMode;
  record.AdditionalOffsetLeft = m_additionalOffsetLeft;
  record.AdditionalOffsetRight = m_additionalOffsetRight;
  record.CrossControl = m_crossOffset.GetControlType();
  record.CrossSlopeOffset = m_crossOffset.GetSlopeOffset();
  record.CrossHeightOffset = m_crossOffset.GetHeightOffset();
  record.CrossSlopeFixed = m_crossOffset.GetFixedOffset();
  record.MainControl = m_mainOffset.GetControlType();
  record.MainSlopeOffset = m_mainOffset.GetSlopeOffset();
  record.MainHeightOffset = m_mainOffset.GetHeightOffset();
  record.MainSlopeFixed = m_mainOffset.GetFixedOffset();
  record.BaseElevationOffset = m_mainOffset.GetBaseElevationOffset();
  record.SecondaryMainControl = m_secondaryMainOffset.GetControlType();
  record.SecondaryMainSlopeOffset = m_secondaryMainOffset.GetSlopeOffset();
  record.SecondaryMainHeightOffset = m_secondaryMainOffset.GetHeightOffset();
  record.SecondaryMainSlopeFixed = m_secondaryMainOffset.GetFixedOffset();
  record.AdvancedSlopePageActive = m_advancedSlopePageActive;
  record.LockElevationOffsets = m_lockElevationOffsets;
  for (const auto& [wearName, entry] : m_advancedWear) {
    BladeWearAdjustment2D wear;
    wear.Name = entry.text.IsEmpty() ? wearName : entry.text;
    // Bounded by both sizes, since SetAdvanceWearData accepts a vector of any length: surplus
    // values are not written, and slots without a value keep what the new wear object holds.
    for (std::size_t i = 0; i < wear.Values.size() && i < entry.values.size(); ++i)
      wear.Values[i] = entry.values[i];
    record.WearAdjustments[wearName] = wear;
  }
  record.ControlAtFront = m_bladeControlAtFront;
  record.ThicknessPercentage = m_thicknessPercentage;
  record.SensorLagFactor = m_sensorLagFactor;
  record.Mounted = m_mountedOn;
  GetAntennaOffsets(record.PointsOfInterest);
  GetRoadFeatures(record.RoadFeatures);
  for (const CString& poiName : m_poiNames) {
    UINT id = 0;
    CGeoPoint point;
    if (!m_pois.Get(poiName, id, point, false))
      continue;
    XMLOffset3D offset;
    offset.Name = poiName;
    offset.StringID = static_cast<int>(id);
    offset.Above = -point.Elevation();
    offset.Ahead = -point.Northing();
    offset.Right = -point.Easting();
    record.AdditionalPointsOfInterest.push_back(offset);
  }
  // When the record cannot be modified in place, removal is repeated until RemoveRecord finds
  // nothing more, and then one new record is created, so that no duplicates stay behind.
  if (!file.ModifyRecord(record, false, 0)) {
    while (file.RemoveRecord(record, 0)) {
    }
    file.CreateRecord(record);
  }
  // The forced 2D lock must not reach the file. The saved setting is put back while the sensors
  // write themselves, and the lock is turned on again afterwards.
  if (m_in2D)
    m_crossSensor->SetLockedSlope(m_savedFixedCrossSlope);
  m_mainSensor->BuildXML(file);
  m_crossSensor->BuildXML(file);
  if (m_in2D)
    m_crossSensor->SetLockedSlope(true);
}

void CImplement::BaseSetAntennaOffsets(std::vector<XMLOffset3D>& offsets)
{
  if (offsets.empty()) {
    m_sensorAbove = 0.5;
    m_sensorAhead = 0.0;
    m_sensorRight = 0.0;
    return;
  }
  // A lone offset counts as the primary whatever its name. GEO_UNSET then marks the auxiliary
  // antenna as absent, which GetAntennaOffsets tests to write one entry instead of two.
  if (offsets.size() == 1) {
    m_sensorAbove = offsets[0].Above;
    m_sensorAhead = offsets[0].Ahead;
    m_sensorRight = offsets[0].Right;
    m_auxAbove = m_auxAhead = m_auxRight = GEO_UNSET;
    return;
  }
  // With m_rightSidePrimary set, the entry named kRight fills the primary offsets and kLeft the
  // auxiliary ones; otherwise the two swap. GetAntennaOffsets uses the same pairing, without which
  // a save and reload would exchange the antennas.
  const CString primary = m_rightSidePrimary ? kRight : kLeft;
  const CString auxiliary = m_rightSidePrimary ? kLeft : kRight;
  for (const XMLOffset3D& offset : offsets) {
    if (offset.Name == primary) {
      m_sensorAbove = offset.Above;
      m_sensorAhead = offset.Ahead;
      m_sensorRight = offset.Right;
    } else if (offset.Name == auxiliary) {
      m_auxAbove = offset.Above;
      m_auxAhead = offset.Ahead;
      m_auxRight = offset.Right;
    }
  }
}

void CImplement::SetPrimaryOffset(const XMLOffset3D& offset)
{
  m_sensorAbove = offset.Above;
  m_sensorAhead = offset.Ahead;
  m_sensorRight = offset.Right;
}

void CImplement::SetAuxiliaryOffset(const XMLOffset3D& offset)
{
  m_auxAbove = offset.Above;
  m_auxAhead = offset.Ahead;
  m_auxRight = offset.Right;
}

// Handles the cases that need no name matching and returns true for them. False means two or more
// offsets with nothing changed, which the caller must match itself. With no offsets the primary
// name is emptied, and that makes GetAntennaOffsets write none.
bool CImplement::SetNoneOrOneAntenna(std::vector<XMLOffset3D>& offsets)
{
  if (offsets.empty()) {
    m_primaryAntennaName.Empty();
    m_sensorAbove = 0.5;
    m_sensorAhead = 0.0;
    m_sensorRight = 0.0;
    return true;
  }
  if (offsets.size() > 1)
    return false;
  m_primaryAntennaName = offsets[0].Name;
  SetPrimaryOffset(offsets[0]);
  m_auxAbove = m_auxAhead = m_auxRight = GEO_UNSET;
  return true;
}

// With two or more offsets, matches them by the names the caller passes, so m_rightSidePrimary
// plays no part. Other names are ignored, and a name that does not occur leaves its earlier
// offsets in place.
void CImplement::SetNamedAntennaOffsets(std::vector<XMLOffset3D>& offsets, const wchar_t* primary,
                                        const wchar_t* auxiliary)
{
  if (SetNoneOrOneAntenna(offsets))
    return;
  for (const XMLOffset3D& offset : offsets) {
    if (offset.Name == primary)
      SetPrimaryOffset(offset);
    else if (offset.Name == auxiliary)
      SetAuxiliaryOffset(offset);
  }
}

// Lets the base version append its entries, then renames them. This relies on the base order,
// primary first and auxiliary second, and happens only when two were added; a single antenna keeps
// its own name. Entries already in the vector are not renamed: with 3 present, indexes 3 and 4
// are.
void CImplement::GetNamedAntennaOffsets(std::vector<XMLOffset3D>& offsets, const wchar_t* primary,
                                        const wchar_t* auxiliary)
{
  const std::size_t first = offsets.size();
  CImplement::GetAntennaOffsets(offsets);
  if (offsets.size() == first + 2) {
    offsets[first].Name = primary;
    offsets[first + 1].Name = auxiliary;
  }
}

void CImplement::SetAntennaOffsets(std::vector<XMLOffset3D>& offsets)
{
  BaseSetAntennaOffsets(offsets);
}

void CImplement::GetAntennaOffsets(std::vector<XMLOffset3D>& offsets)
{
  if (m_primaryAntennaName.IsEmpty())
    return;
  const auto make = [](const CString& name, double above, double ahead, double right) {
    XMLOffset3D offset;
    offset.Name = name;
    offset.Above = above;
    offset.Ahead = ahead;
    offset.Right = right;
    return offset;
  };
  if (m_auxAbove == GEO_UNSET || m_auxAhead == GEO_UNSET || m_auxRight == GEO_UNSET) {
    offsets.push_back(make(m_primaryAntennaName, m_sensorAbove, m_sensorAhead, m_sensorRight));
    return;
  }
  offsets.push_back(make(m_rightSidePrimary ? kRight : kLeft, m_sensorAbove, m_sensorAhead, m_sensorRight));
  offsets.push_back(make(m_rightSidePrimary ? kLeft : kRight, m_auxAbove, m_auxAhead, m_auxRight));
}

// Stores the point with id 0 and remembers its name once. An empty name is not remembered, so
// BuildXML does not write that point.
void CImplement::AddPOI(CString name, CGeoPoint& point, bool listed)
{
  m_pois.Set(name, 0, point, &m_trans, false, listed);
  if (!name.IsEmpty() && std::find(m_poiNames.begin(), m_poiNames.end(), name) == m_poiNames.end())
    m_poiNames.push_back(name);
}

void CImplement::RemovePOI(CString name)
{
  // Only names in m_poiNames can be removed; a point that entered m_pois another way is left
  // there.
  auto it = std::find(m_poiNames.begin(), m_poiNames.end(), name);
  if (it == m_poiNames.end())
    return;
  m_pois.Remove(name);
  m_poiNames.erase(it);
}

bool CImplement::AdvancedWearDataExists(const CString& name) const
{
  return m_advancedWear.find(name) != m_advancedWear.end();
}

std::vector<CString> CImplement::AdvancedWearDataNames() const
{
  std::vector<CString> names;
  for (const auto& entry : m_advancedWear)
    names.push_back(entry.first);
  return names;
}

// Asking for an unknown name creates it with seven zeros, so afterwards AdvancedWearDataExists
// returns true for it and BuildXML writes it. Call AdvancedWearDataExists first where that is not
// wanted.
std::vector<double> CImplement::AdvancedWearData(const CString& name)
{
  auto it = m_advancedWear.find(name);
  if (it == m_advancedWear.end())
    it = m_advancedWear.emplace(name, WearEntry{CString(), std::vector<double>(7, 0.0)}).first;
  return it->second.values;
}

void CImplement::SetAdvanceWearData(const CString& name, std::vector<double> values)
{
  auto it = m_advancedWear.find(name);
  if (it == m_advancedWear.end())
    it = m_advancedWear.emplace(name, WearEntry{CString(), std::vector<double>(7, 0.0)}).first;
  it->second.values = std::move(values);
}
