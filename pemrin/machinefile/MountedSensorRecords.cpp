// Machine-file records of the sensors mounted on machine parts: XMLInclinometer,
// XMLDistanceSensor, XMLRotationSensor, XMLAPSTiltSensor and the tilt-sensor set XMLAPSSensors,
// XMLSlopeSensor, XMLTnrCompass, XMLImuCompass and XMLHobrisk, with their create, extract, modify
// and remove operations.
#include "pemrin/machinefile/RecordFields.h"

#include <utility>
#include <vector>

namespace rm = machinefile_removal;
using machinefile_fields::Read;

namespace {

// The inclinometer's plain children up to "Termination"; the two offsets and the configuration
// items follow them.
constexpr auto kInclinometerFields = [](auto& r, auto&& f) {
  // Each list in this namespace is a generic lambda that hands a callback the element name, a
  // reference to the member and the read rule, one field at a time. Taking the record as auto&
  // lets one list serve a const record when writing and a mutable one when reading. The callback
  // sees the fields in the order written here.
  f(L"MountedOn", r.MountedOn, Read::Required);
  f(L"Name", r.Name, Read::Required);
  f(L"Type", r.Type, Read::Required);
  f(L"FactoryType", r.FactoryType, Read::Optional);
  f(L"NodeID", r.NodeID, Read::Required);
  f(L"SerialNumber", r.SerialNumber, Read::Required);
  f(L"FilterLevel", r.FilterLevel, Read::Required);
  f(L"Orientation", r.Orientation, Read::Required);
  f(L"Termination", r.Termination, Read::Required);
};

// Read as optional: a missing offset reads as 0 (see the inclinometer's reader).
constexpr auto kInclinometerOffsets = [](auto& r, auto&& f) {
  // Kept apart from the plain fields because the reader visits these two with its own callback,
  // which takes a double&; a member of another type added here would not compile there.
  f(L"PitchOffset", r.PitchOffset, Read::Optional);
  f(L"RollOffset", r.RollOffset, Read::Optional);
};

constexpr auto kDistanceFields = [](auto& r, auto&& f) {
  f(L"MountedOn", r.MountedOn, Read::Required);
  f(L"Name", r.Name, Read::Required);
  f(L"Type", r.Type, Read::Required);
  f(L"NodeID", r.NodeID, Read::Required);
  f(L"Termination", r.Termination, Read::Required);
};

constexpr auto kRotationFields = [](auto& r, auto&& f) {
  f(L"MountedOn", r.MountedOn, Read::Required);
  f(L"Name", r.Name, Read::Required);
  f(L"Type", r.Type, Read::Required);
  f(L"NodeID", r.NodeID, Read::Required);
};

constexpr auto kAPSTiltSensorFields = [](auto& r, auto&& f) {
  f(L"Name", r.Name, Read::Required);
  f(L"Serial", r.Serial, Read::Required);
  f(L"Description", r.Description, Read::Required);
  f(L"FilterLevel", r.FilterLevel, Read::Required);
  f(L"PollTemperature", r.PollTemperature, Read::Required);
  f(L"UpdateConfiguration", r.UpdateConfiguration, Read::Required);
  f(L"Orientation", r.Orientation, Read::Required);
  f(L"Termination", r.Termination, Read::Required);
  f(L"LateralCalibrationOffset", r.LateralCalibrationOffset, Read::Required);
  f(L"LongitudinalCalibrationOffset", r.LongitudinalCalibrationOffset, Read::Required);
  f(L"LatMinValue", r.LatMinValue, Read::Required);
  f(L"LatMaxValue", r.LatMaxValue, Read::Required);
  f(L"LatMaxRate", r.LatMaxRate, Read::Required);
  f(L"LatDeadBand", r.LatDeadBand, Read::Required);
  f(L"LongMinValue", r.LongMinValue, Read::Required);
  f(L"LongMaxValue", r.LongMaxValue, Read::Required);
  f(L"LongMaxRate", r.LongMaxRate, Read::Required);
  f(L"LongDeadBand", r.LongDeadBand, Read::Required);
  f(L"RollingAverage", r.RollingAverage, Read::Required);
  f(L"InvertLatAngle", r.InvertLatAngle, Read::Required);
  f(L"InvertLongAngle", r.InvertLongAngle, Read::Required);
};

// Create and extract use this list, while modify writes the same six children by hand. A field
// added here must therefore be added to the slope sensor's modify too.
constexpr auto kSlopeSensorFields = [](auto& r, auto&& f) {
  f(L"Name", r.Name, Read::Required);
  f(L"Type", r.Type, Read::Required);
  f(L"Axis", r.Axis, Read::Required);
  f(L"MountPoint", r.MountPoint, Read::Optional);
  f(L"Locked", r.Locked, Read::Optional);
  f(L"LockedSlope", r.LockedSlope, Read::Optional);
};

// The compass children that count for its modify; "Enabled" follows them.
constexpr auto kTnrCompassCounted = [](auto& r, auto&& f) {
  f(L"HardIronOffsetX", r.HardIronOffsetX, Read::Required);
  f(L"HardIronOffsetY", r.HardIronOffsetY, Read::Required);
  f(L"HardIronOffsetZ", r.HardIronOffsetZ, Read::Required);
  f(L"SoftIronXX", r.SoftIronXX, Read::Required);
  f(L"SoftIronXY", r.SoftIronXY, Read::Required);
  f(L"SoftIronXZ", r.SoftIronXZ, Read::Required);
  f(L"SoftIronYX", r.SoftIronYX, Read::Required);
  f(L"SoftIronYY", r.SoftIronYY, Read::Required);
  f(L"SoftIronYZ", r.SoftIronYZ, Read::Required);
  f(L"SoftIronZX", r.SoftIronZX, Read::Required);
  f(L"SoftIronZY", r.SoftIronZY, Read::Required);
  f(L"SoftIronZZ", r.SoftIronZZ, Read::Required);
  f(L"MagGain", r.MagGain, Read::Required);
  f(L"Type", r.Type, Read::Required);
  f(L"ComPortNum", r.ComPortNum, Read::Required);
  f(L"InUse", r.InUse, Read::Required);
};

// Create and extract take the full list. Modify takes the counted part alone and writes "Enabled"
// itself, so that a failure there does not turn its result false.
constexpr auto kTnrCompassFields = [](auto& r, auto&& f) {
  kTnrCompassCounted(r, f);
  f(L"Enabled", r.Enabled, Read::Optional);
};

constexpr auto kImuCompassFields = [](auto& r, auto&& f) { f(L"StasisEnergy", r.StasisEnergy, Read::Required); };

constexpr auto kHobriskFields = [](auto& r, auto&& f) {
  f(L"Use2DMode", r.Use2DMode, Read::Required);
  f(L"Use3DMode", r.Use3DMode, Read::Required);
  f(L"LaserMountedLeftSide", r.LaserMountedLeftSide, Read::Required);
  f(L"LaserSensorRotationOffset", r.LaserSensorRotationOffset, Read::Required);
  f(L"LaserOffsetAlongPivotLine", r.LaserOffsetAlongPivotLine, Read::Required);
  f(L"LaserOffsetLeftOfPivotLine", r.LaserOffsetLeftOfPivotLine, Read::Required);
  f(L"LaserOffsetAbovePivotLine", r.LaserOffsetAbovePivotLine, Read::Required);
  f(L"LaserConnectionType", r.LaserConnectionType, Read::Required);
  f(L"LastElevation", r.LastElevation, Read::Required);
};

// How a slope sensor is chosen among the "SlopeSensor" elements: by position, or the first whose
// key children equal the record's. The extract, modify and remove operations share the rules but
// differ in one rule (the axis alone, read only) and in the look-up context of each rule.
enum SlopeRule { kByPosition, kByNameAxisMount, kByNameAxis, kByName, kByMountAxis, kByAxis, kFirst };

// The tests run from the fullest key to the barest, and the first that fits wins; moving the name
// test up would hide the two finer name rules. With index 0, Name "A", Axis "B" and MountPoint
// "Any", mount is false, so the test for all three keys fails and the next one returns
// kByNameAxis.
SlopeRule ChooseSlopeRule(const XMLSlopeSensor& r, int index, bool axisAlone)
{
  const bool name = !r.Name.IsEmpty(), axis = !r.Axis.IsEmpty();
  // The text "Any" counts as no mount point, just as an empty one does, so it drops out of the key
  // instead of being compared with the stored text.
  const bool mount = !r.MountPoint.IsEmpty() && r.MountPoint != L"Any";
  // A position other than 0 overrides whatever keys are filled in. Index 0 doubles as "no position
  // given" and leaves the choice to the keys.
  if (index != 0)
    return kByPosition;
  if (name && axis && mount)
    return kByNameAxisMount;
  if (name && axis)
    return kByNameAxis;
  if (name)
    return kByName;
  if (mount && axis)
    return kByMountAxis;
  if (axis && axisAlone)
    return kByAxis;
  return kFirst;
}

std::vector<std::pair<CString, CString>> SlopeKey(const XMLSlopeSensor& r, SlopeRule rule)
{
  switch (rule) {
  case kByNameAxisMount:
    return {{L"Name", r.Name}, {L"Axis", r.Axis}, {L"MountPoint", r.MountPoint}};
  case kByNameAxis:
    return {{L"Name", r.Name}, {L"Axis", r.Axis}};
  case kByName:
    return {{L"Name", r.Name}};
  case kByMountAxis:
    return {{L"MountPoint", r.MountPoint}, {L"Axis", r.Axis}};
  case kByAxis:
    return {{L"Axis", r.Axis}};
  // Reached for kFirst, whose empty key leaves FindMatching no child to compare. FindSlopeSensor
  // deals with kByPosition before it asks for a key.
  default:
    return {};
  }
}

// Contexts by rule, in SlopeRule order.
const wchar_t* const kSlopeExtractContexts[] = {L"Extract Record", L"Extract Record", L"Extract Record",
                                                L"Extract Record", L"Extract Record", L"Extract Record",
                                                L"Extract Record"};
// The rule's number is the index into these tables, so a rule that is added or moved needs its
// entry at the same place in all three. kByName is 3, for instance, and picks the fourth text
// here, "Modify Record". The kByAxis entry keeps kFirst at 6 although modify and remove do not
// choose that rule.
const wchar_t* const kSlopeModifyContexts[] = {L"Modify Record", L"Extract Record", L"Extract Record",
                                               L"Modify Record", L"Remove Record",  L"Modify Record",
                                               L"Modify Record"};
const wchar_t* const kSlopeRemoveContexts[] = {L"Remove Record", L"Extract Record", L"Remove Record",
                                               L"Remove Record", L"Remove Record",  L"Remove Record",
                                               L"Remove Record"};

} // namespace

// ---- XMLInclinometer ----

bool CXMLMachineFile::AppendInclinometerConfig(const IXMLDOMNodePtr& inclinometer, const XMLInclinometer& r)
{
  // The "Config" element is written even for an empty map. Reading such a record back then clears
  // the map, whereas a missing element would leave the caller's old items in place.
  IXMLDOMNodePtr config;
  if (!AppendXMLElement(inclinometer, L"Config", config, L"CreateRecord (Inclinometer::Config)"))
    return false;
  // std::map keeps the items in name order.
  for (const auto& [name, value] : r.Config) {
    IXMLDOMNodePtr item;
    if (!AppendXMLElement(config, L"Item", item, L"CreateRecord (Inclinometer::Config::Item)") ||
        !AppendXMLStringElement(item, L"Name", name) || !AppendXMLStringElement(item, L"Value", value))
      return false;
  }
  return true;
}

bool CXMLMachineFile::CreateRecord(const XMLInclinometer& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  return BeginCreate(parent, L"Inclinometer", L"CreateRecord (Inclinometer)", n) &&
         AppendFields(n, r, kInclinometerFields) && AppendFields(n, r, kInclinometerOffsets) &&
         AppendInclinometerConfig(n, r);
}

bool CXMLMachineFile::ExtractRecord(XMLInclinometer& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // MountedOn is input as well as output: it is the look-up key here and is then read again from
  // the element found. The caller sets it before the call.
  if (!FindKeyedRecord(parent, L"Inclinometer", L"Inclinometer", L"MountedOn", r.MountedOn, L"Extract Record",
                       index, n))
    return false;
  // A field that fails makes the result false but does not end the read, so the offsets and
  // configuration items are still fetched and a false result can come with a largely filled
  // record.
  bool result = ExtractFields(n, r, kInclinometerFields);
  kInclinometerOffsets(r, [&](const wchar_t* name, double& value, Read) {
    if (!ExtractXMLDoubleElement(n, name, value))
      value = 0.0;
  });
  // Without a "Config" element the map stays as the caller set it; with one, the map holds
  // exactly its items. An item lacking its name or value is kept with empty text for the missing
  // part, and fails the read.
  IXMLDOMNodePtr config = FindChild(n, L"Config", 0);
  if (!config)
    return result;
  r.Config.clear();
  for (int i = 0;; ++i) {
    IXMLDOMNodePtr item = FindChild(config, L"Item", i);
    if (!item)
      break;
    CString name, value;
    if (!ExtractXMLStringElement(item, L"Name", name))
      result = false;
    if (!ExtractXMLStringElement(item, L"Value", value))
      result = false;
    // Assigning through the key means the last of several items with the same name wins: "A" with
    // value 1 followed by "A" with value 2 leaves one entry holding 2. Items without a name share
    // one entry in the same way.
    r.Config[name] = value;
  }
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLInclinometer& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // A failed look-up does not by itself say whether the document is open, so m_bOpen is tested
  // before a new record is created. Without the create flag a missing inclinometer gives false.
  if (!FindKeyedRecord(parent, L"Inclinometer", L"Inclinometer", L"MountedOn", r.MountedOn, L"Modify Record",
                       index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  bool ok = ModifyFields(n, r, kInclinometerFields);
  // The call stands left of && so that it runs even after an earlier failure; with ok first, one
  // bad field would keep the rest from being written.
  ok = ModifyFields(n, r, kInclinometerOffsets) && ok;
  // The old configuration goes before the new one is appended; otherwise the element would hold
  // two "Config" children, and the reader, which takes the first, would return the old items.
  RemoveAllChildren(n, L"Config");
  ok = AppendInclinometerConfig(n, r) && ok;
  return RebuildIfNeeded(ok, create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLInclinometer& r, int index, IXMLDOMNodePtr parent)
{
  return RemoveByKey(rm::Inclinometer, L"MountedOn", r.MountedOn, index, parent);
}

// ---- XMLDistanceSensor and XMLRotationSensor ----

bool CXMLMachineFile::CreateRecord(const XMLDistanceSensor& r, IXMLDOMNodePtr parent)
{
  return CreateListed(rm::DistanceSensor, L"CreateRecord (distance)", r, kDistanceFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLDistanceSensor& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractListed(rm::DistanceSensor, r, kDistanceFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLDistanceSensor& r, bool create, int index, IXMLDOMNodePtr parent)
{
  return ModifyListed(rm::DistanceSensor, r, kDistanceFields, create, index, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLDistanceSensor&, int index, IXMLDOMNodePtr parent)
{
  // The unnamed record only selects the overload; its contents play no part in what is removed.
  return RemoveByPosition(rm::DistanceSensor, index, parent);
}

bool CXMLMachineFile::CreateRecord(const XMLRotationSensor& r, IXMLDOMNodePtr parent)
{
  return CreateListed(rm::RotationSensor, L"CreateRecord (rotation)", r, kRotationFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLRotationSensor& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractListed(rm::RotationSensor, r, kRotationFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLRotationSensor& r, bool create, int index, IXMLDOMNodePtr parent)
{
  return ModifyListed(rm::RotationSensor, r, kRotationFields, create, index, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLRotationSensor&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::RotationSensor, index, parent);
}

// ---- XMLAPSTiltSensor ----

bool CXMLMachineFile::CreateRecord(const XMLAPSTiltSensor& r, IXMLDOMNodePtr parent)
{
  return CreateListed(rm::APSTiltSensor, L"CreateRecord (APSTiltSensor)", r, kAPSTiltSensorFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLAPSTiltSensor& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractListed(rm::APSTiltSensor, r, kAPSTiltSensorFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLAPSTiltSensor& r, int index, IXMLDOMNodePtr parent)
{
  // Callers cannot ask for a missing sensor to be created: the create argument is fixed at false.
  // The modify of the whole set writes its sensors anew instead.
  return ModifyListed(rm::APSTiltSensor, r, kAPSTiltSensorFields, false, index, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLAPSTiltSensor&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::APSTiltSensor, index, parent);
}

// ---- XMLAPSSensors ----

bool CXMLMachineFile::AppendTiltSensors(const IXMLDOMNodePtr& set, const XMLAPSSensors& r)
{
  // The sensors are written in vector order, and the set's reader collects them by position, so
  // the order survives a round trip. An empty vector writes nothing and counts as success.
  for (const auto& sensor : r.Sensors)
    if (!CreateRecord(sensor, set))
      return false;
  return true;
}

bool CXMLMachineFile::CreateRecord(const XMLAPSSensors& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  return BeginCreate(parent, L"APSSensors", L"CreateRecord (APSSensors)", n) && AppendTiltSensors(n, r);
}

bool CXMLMachineFile::ExtractRecord(XMLAPSSensors& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // The look-up comes before the vector is cleared, so a missing set leaves the caller's sensors
  // as they were.
  if (!FindRecord(parent, L"APSSensors", L"APSSensors", L"Extract Record", index, n))
    return false;
  r.Sensors.clear();
  for (int i = 0;; ++i) {
    XMLAPSTiltSensor sensor;
    // The failing read past the last sensor is what ends the loop, so it does not make the set's
    // own read fail; a set without sensors returns true with an empty vector.
    if (!ExtractRecord(sensor, i, n))
      break;
    r.Sensors.push_back(sensor);
  }
  return true;
}

bool CXMLMachineFile::ModifyRecord(const XMLAPSSensors& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"APSSensors", L"APSSensors", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  // Removing the old sensors first lets the set shrink: three stored and two in the record leave
  // two. The removal names "APSTiltSensor" alone, so other children of the set stay.
  RemoveAllChildren(n, L"APSTiltSensor");
  return RebuildIfNeeded(AppendTiltSensors(n, r), create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLAPSSensors&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::APSSensors, index, parent);
}

// ---- XMLSlopeSensor ----

bool CXMLMachineFile::FindSlopeSensor(const IXMLDOMNodePtr& scope, const XMLSlopeSensor& r, int index,
                                      bool axisAlone, const wchar_t* const* contexts, IXMLDOMNodePtr& node)
{
  // Callers check m_bOpen and resolve the parent first, since neither is done here. contexts must
  // point to a table with one entry per SlopeRule, in enum order.
  const SlopeRule rule = ChooseSlopeRule(r, index, axisAlone);
  if (rule == kByPosition)
    return ExtractXMLElement(scope, L"SlopeSensor", node, contexts[rule], index);
  return FindMatching(scope, L"SlopeSensor", SlopeKey(r, rule), contexts[rule], node);
}

bool CXMLMachineFile::CreateRecord(const XMLSlopeSensor& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  return BeginCreate(parent, L"SlopeSensor", L"CreateRecord (SlopeSensor)", n) &&
         AppendFields(n, r, kSlopeSensorFields);
}

bool CXMLMachineFile::ExtractRecord(XMLSlopeSensor& r, int index, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return DocNotOpenError(L"SlopeSensor");
  IXMLDOMNodePtr n;
  // Name, Axis and MountPoint choose the element before they are overwritten by its contents. A
  // record reused from an earlier read therefore searches by its old values unless they are
  // cleared or the index is not 0.
  if (!FindSlopeSensor(ResolveParent(parent), r, index, true, kSlopeExtractContexts, n))
    return false;
  bool result = ExtractFields(n, r, kSlopeSensorFields);
  // The offset's success goes to OffsetRead instead of the result, so a sensor without one does
  // not fail the read and the caller can still tell the two cases apart.
  r.OffsetRead = ExtractXMLDoubleElement(n, L"Offset", r.Offset);
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLSlopeSensor& r, int index, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return DocNotOpenError(L"SlopeSensor");
  IXMLDOMNodePtr n;
  // With index 0 the record's filled keys must equal the stored ones, and the same members are
  // then written back. Changing a stored name to another thus needs a nonzero index.
  if (!FindSlopeSensor(ResolveParent(parent), r, index, false, kSlopeModifyContexts, n))
    return false;
  bool ok = ModifyXMLStringElement(n, L"Name", r.Name);
  ok = ModifyXMLStringElement(n, L"Type", r.Type) && ok;
  ok = ModifyXMLStringElement(n, L"Axis", r.Axis) && ok;
  ReplaceField(n, L"MountPoint", r.MountPoint);
  ReplaceField(n, L"Locked", r.Locked);
  ReplaceField(n, L"LockedSlope", r.LockedSlope);
  return ok;
}

bool CXMLMachineFile::RemoveRecord(const XMLSlopeSensor& r, int index, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return SetError(L"Remove SlopeSensor Record: No DOM Document open");
  IXMLDOMNodePtr scope = ResolveParent(parent), n;
  // The look-up sets n, so it must come before Detach, and both use the same resolved scope.
  return FindSlopeSensor(scope, r, index, false, kSlopeRemoveContexts, n) && Detach(scope, n);
}

// ---- XMLTnrCompass and XMLImuCompass ----

bool CXMLMachineFile::CreateRecord(const XMLTnrCompass& r, IXMLDOMNodePtr parent)
{
  return CreateListed(rm::TnrCompass, L"CreateRecord (TnrCompass)", r, kTnrCompassFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLTnrCompass& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractListed(rm::TnrCompass, r, kTnrCompassFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLTnrCompass& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // There is no create flag: a compass that is not found makes the modify fail.
  if (!FindRecord(parent, L"TnrCompass", L"TnrCompass", L"Modify Record", index, n))
    return false;
  bool ok = ModifyFields(n, r, kTnrCompassCounted);
  ModifyXMLboolElement(n, L"Enabled", r.Enabled); // not counted: older files lack it
  return ok;
}

bool CXMLMachineFile::RemoveRecord(const XMLTnrCompass&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::TnrCompass, index, parent);
}

bool CXMLMachineFile::CreateRecord(const XMLImuCompass& r, IXMLDOMNodePtr parent)
{
  return CreateListed(rm::ImuCompass, L"CreateRecord (ImuCompass)", r, kImuCompassFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLImuCompass& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractListed(rm::ImuCompass, r, kImuCompassFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLImuCompass& r, int index, IXMLDOMNodePtr parent)
{
  return ModifyListed(rm::ImuCompass, r, kImuCompassFields, false, index, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLImuCompass&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::ImuCompass, index, parent);
}

// ---- XMLHobrisk ----

bool CXMLMachineFile::CreateRecord(const XMLHobrisk& r, IXMLDOMNodePtr parent)
{
  return CreateListed(rm::Hobrisk, L"CreateRecord (Hobrisk)", r, kHobriskFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLHobrisk& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractListed(rm::Hobrisk, r, kHobriskFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLHobrisk& r, bool create, int index, IXMLDOMNodePtr parent)
{
  // Here the caller decides through create whether a missing record is to be written.
  return ModifyListed(rm::Hobrisk, r, kHobriskFields, create, index, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLHobrisk&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::Hobrisk, index, parent);
}
