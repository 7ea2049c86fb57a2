// Machine-file records of boom machines measured by bus inclinometers: the snow groomer, the
// rotary mixer, the custom machine, the crane with its payloads and the trencher's digging
// component; and the inclinometer rule that every body record shares.
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/BodyRecordSteps.h"
#include "pemrin/machinefile/RecordFields.h"

namespace rm = machinefile_removal;
using machinefile_fields::Read;

// Builds a sensor that already carries its mounting place. A null name or a zero serial number
// counts as not given and leaves the value XMLInclinometer was constructed with, so the record
// constructors below can pass the mounting place alone.
XMLInclinometer MountedInclinometer(const wchar_t* mountedOn, const wchar_t* name, DWORD serialNumber)
{
  XMLInclinometer sensor;
  sensor.MountedOn = mountedOn;
  if (name)
    sensor.Name = name;
  if (serialNumber)
    sensor.SerialNumber = serialNumber;
  return sensor;
}

// Reads a sensor from either of two forms: a full inclinometer record below the element or,
// failing that, a bare number in the child called legacyId. The result is false only when neither
// can be read. Callers use index 0 of the same element for body and boom alike, so the index does
// not tell the sensors apart; what differs on entry is the MountedOn set by the machine's
// constructor, and the legacyId.
bool MachineBodySteps::ReadInclinometer(CXMLMachineFile& file, const IXMLDOMNodePtr& element,
                                        XMLInclinometer& sensor, const wchar_t* legacyId)
{
  if (file.ExtractRecord(sensor, 0, element))
    return true;
  // The number goes into a local first, so a failed second attempt leaves the sensor just as the
  // first one left it.
  DWORD id = 0;
  if (!file.ExtractXMLDWORDElement(element, legacyId, id))
    return false;
  // The older number is a node, not a serial number: an id child holding 12 gives NodeID 12 and a
  // SerialNumber of XML_NULL_DWORD. The serial number is overwritten on purpose, so that a value
  // from an earlier use of the record cannot stay beside a node it does not belong to.
  sensor.NodeID = id;
  sensor.SerialNumber = XML_NULL_DWORD;
  return true;
}

// A new groomer has three sensors that already differ in MountedOn, both when it is written and
// when it is passed in to be filled.
XMLSnowGroomer::XMLSnowGroomer()
    : BodySensor(MountedInclinometer(L"Body")), BoomSensor(MountedInclinometer(L"Boom")),
      BladeSensor(MountedInclinometer(L"Blade"))
{
}

XMLRotaryMixer::XMLRotaryMixer()
    : BodySensor(MountedInclinometer(L"Body")), BoomSensor(MountedInclinometer(L"Boom"))
{
}

// This machine has a body sensor and no boom, so its create, extract and modify steps are written
// out below instead of going through the boom steps.
XMLCustomMachine::XMLCustomMachine() : BodySensor(MountedInclinometer(L"Body")) {}

XMLCrane::XMLCrane() : BodySensor(MountedInclinometer(L"Body")), BoomSensor(MountedInclinometer(L"Boom")) {}

XMLTrencher::XMLTrencher()
    : BodySensor(MountedInclinometer(L"Body")), BoomSensor(MountedInclinometer(L"Boom"))
{
}

namespace {

// The snow groomer's and rotary mixer's inclinometers with their older id names, and their
// children after the inclinometers (all required).
constexpr auto kSnowGroomerSensors = [](auto& r, auto&& f) {
  // Each pair ties a sensor member to the child that held its id in older files. With two of the
  // names exchanged, the boom's node in such a file would end up in the body sensor.
  f(r.BodySensor, L"BodySensorID");
  f(r.BoomSensor, L"BoomSensorID");
  f(r.BladeSensor, L"BladeSensorID");
};

constexpr auto kRotaryMixerSensors = [](auto& r, auto&& f) {
  f(r.BodySensor, L"BodySensorID");
  f(r.BoomSensor, L"BoomSensorID");
};

// A field list is a function that calls f once per child with the child's name, the member and the
// reading rule. Because r is a deduced reference, one list serves both a const record being
// written and a mutable one being read, which keeps the names the same in both directions. A new
// field is added in this one place; a changed name would no longer match files already written.
constexpr auto kSnowGroomerFields = [](auto& r, auto&& f) {
  f(L"OstrevelUsed", r.OstrevelUsed, Read::Required);
  f(L"DO1Used", r.DO1Used, Read::Required);
  f(L"BoomLength", r.BoomLength, Read::Required);
  f(L"BoomPivotHeight", r.BoomPivotHeight, Read::Required);
  f(L"BoomPivotAhead", r.BoomPivotAhead, Read::Required);
  f(L"BodySensorPitchOffset", r.BodySensorPitchOffset, Read::Required);
  f(L"BodySensorRollOffset", r.BodySensorRollOffset, Read::Required);
  f(L"BoomSensorPitchOffset", r.BoomSensorPitchOffset, Read::Required);
  f(L"BoomSensorRollOffset", r.BoomSensorRollOffset, Read::Required);
  f(L"BladeSensorPitchOffset", r.BladeSensorPitchOffset, Read::Required);
  f(L"BladeSensorRollOffset", r.BladeSensorRollOffset, Read::Required);
  f(L"PlanViewFocusDistFromBoomPivot", r.PlanViewFocusDistFromBoomPivot, Read::Required);
  f(L"ProfileViewFocusDistFromBoomPivot", r.ProfileViewFocusDistFromBoomPivot, Read::Required);
};

// The mixer's list is not a subset of the groomer's: the pivot height has another child name,
// there is a drum radius, and the view distances come before the sensor offsets. The pitch and
// roll offsets belong to the machine record, not to its XMLInclinometer members.
constexpr auto kRotaryMixerFields = [](auto& r, auto&& f) {
  f(L"OstrevelUsed", r.OstrevelUsed, Read::Required);
  f(L"DO1Used", r.DO1Used, Read::Required);
  f(L"BoomLength", r.BoomLength, Read::Required);
  f(L"PivotHeight", r.PivotHeight, Read::Required);
  f(L"DrumRadius", r.DrumRadius, Read::Required);
  f(L"PlanViewFocusDistFromBoomPivot", r.PlanViewFocusDistFromBoomPivot, Read::Required);
  f(L"ProfileViewFocusDistFromBoomPivot", r.ProfileViewFocusDistFromBoomPivot, Read::Required);
  f(L"BodySensorPitchOffset", r.BodySensorPitchOffset, Read::Required);
  f(L"BodySensorRollOffset", r.BodySensorRollOffset, Read::Required);
  f(L"BoomSensorPitchOffset", r.BoomSensorPitchOffset, Read::Required);
  f(L"BoomSensorRollOffset", r.BoomSensorRollOffset, Read::Required);
};

// The crane's children before its inclinometers.
constexpr auto kCraneHead = [](auto& r, auto&& f) {
  f(L"BoomLength", r.BoomLength, Read::Required);
  f(L"NeedleBoomLength", r.NeedleBoomLength, Read::Required);
  f(L"PivotHeight", r.PivotHeight, Read::Required);
  f(L"Windings", r.Windings, Read::Required);
  // Three of the nine fields in this list are marked optional and six required. The mark travels
  // with the field, so both sorts can stay in one list and in one order.
  f(L"CableMultiplier", r.CableMultiplier, Read::Optional);
  f(L"CableCalibrationLength", r.CableCalibrationLength, Read::Required);
  f(L"UseLiebherrBodySensor", r.UseLiebherrBodySensor, Read::Optional);
  f(L"UseLiebherrBoomSensor", r.UseLiebherrBoomSensor, Read::Required);
  f(L"ManualWindings", r.ManualWindings, Read::Optional);
};

// The crane's offsets and view focus, after its sensors.
constexpr auto kCraneOffsets = [](auto& r, auto&& f) {
  f(L"MainOffsetRight", r.MainOffsetRight, Read::Required);
  f(L"MainOffsetAhead", r.MainOffsetAhead, Read::Required);
  f(L"MainOffsetAbove", r.MainOffsetAbove, Read::Required);
  f(L"AuxOffsetRight", r.AuxOffsetRight, Read::Required);
  f(L"AuxOffsetAhead", r.AuxOffsetAhead, Read::Required);
  f(L"AuxOffsetAbove", r.AuxOffsetAbove, Read::Required);
  // The crane keeps these four offsets in its own record. The trencher differs: children of the
  // same names are read there into the PitchOffset and RollOffset of its sensors.
  f(L"BodyPitchOffset", r.BodyPitchOffset, Read::Required);
  f(L"BodyRollOffset", r.BodyRollOffset, Read::Required);
  f(L"BoomPitchOffset", r.BoomPitchOffset, Read::Required);
  f(L"BoomRollOffset", r.BoomRollOffset, Read::Required);
  f(L"PlanFocus", r.PlanFocus, Read::Required);
  f(L"ProfileFocus", r.ProfileFocus, Read::Required);
};

// The trencher's geometry before its inclinometers and its offsets after them.
constexpr auto kTrencherHead = [](auto& r, auto&& f) {
  f(L"BoomLength", r.BoomLength, Read::Required);
  f(L"PivotHeight", r.PivotHeight, Read::Required);
  f(L"WheelRadius", r.WheelRadius, Read::Required);
};

constexpr auto kTrencherOffsets = [](auto& r, auto&& f) {
  f(L"MainOffsetRight", r.MainOffsetRight, Read::Required);
  f(L"MainOffsetAhead", r.MainOffsetAhead, Read::Required);
  f(L"MainOffsetAbove", r.MainOffsetAbove, Read::Required);
  f(L"AuxOffsetRight", r.AuxOffsetRight, Read::Required);
  f(L"AuxOffsetAhead", r.AuxOffsetAhead, Read::Required);
  f(L"AuxOffsetAbove", r.AuxOffsetAbove, Read::Required);
};

// This list is kept apart from the required offsets because it is handled differently:
// ExtractRecord drops its outcome, so a trencher without these children still reads as complete,
// and ModifyRecord runs it with a function of its own.
constexpr auto kTrencherTail = [](auto& r, auto&& f) {
  f(L"PlanFocus", r.PlanFocus, Read::Optional);
  f(L"ProfileFocus", r.ProfileFocus, Read::Optional);
  f(L"OffsetRight", r.OffsetRight, Read::Optional);
  f(L"BoomSlopeAtZero", r.BoomSlopeAtZero, Read::Optional);
  f(L"BoomPivotFloats", r.BoomPivotFloats, Read::Optional);
  f(L"BoomSlideAngle", r.BoomSlideAngle, Read::Optional);
  f(L"TrackPivotOffset", r.TrackPivotOffset, Read::Optional);
};

// The pitch and roll offsets of the older trencher form, which the inclinometers now hold.
const wchar_t* const kOlderTrencherOffsets[] = {L"BodyPitchOffset", L"BodyRollOffset", L"BoomPitchOffset",
                                                L"BoomRollOffset"};

} // namespace

// ---- XMLSnowGroomer and XMLRotaryMixer ----

bool CXMLMachineFile::CreateRecord(const XMLSnowGroomer& r, IXMLDOMNodePtr parent)
{
  // Sensors and plain fields are passed as two lists because they need different handling: a
  // sensor is a record of its own with an older id name, a field is a single value. The rotary
  // mixer goes through the same three steps with its own pair of lists.
  return MachineBodySteps::CreateBoom(*this, rm::SnowGroomer, L"CreateRecord (SnowGroomer)", r,
                                      kSnowGroomerSensors, kSnowGroomerFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLSnowGroomer& r, int index, IXMLDOMNodePtr parent)
{
  return MachineBodySteps::ExtractBoom(*this, rm::SnowGroomer, r, kSnowGroomerSensors, kSnowGroomerFields,
                                       index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLSnowGroomer& r, bool create, int index, IXMLDOMNodePtr parent)
{
  return MachineBodySteps::ModifyBoom(*this, rm::SnowGroomer, r, kSnowGroomerSensors, kSnowGroomerFields,
                                      create, index, parent);
}

// The record argument only selects the overload and is not read. Which groomer goes is decided by
// the index and the parent alone.
bool CXMLMachineFile::RemoveRecord(const XMLSnowGroomer&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::SnowGroomer, index, parent);
}

bool CXMLMachineFile::CreateRecord(const XMLRotaryMixer& r, IXMLDOMNodePtr parent)
{
  return MachineBodySteps::CreateBoom(*this, rm::RotaryMixer, L"CreateRecord (RotaryMixer)", r,
                                      kRotaryMixerSensors, kRotaryMixerFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLRotaryMixer& r, int index, IXMLDOMNodePtr parent)
{
  return MachineBodySteps::ExtractBoom(*this, rm::RotaryMixer, r, kRotaryMixerSensors, kRotaryMixerFields,
                                       index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLRotaryMixer& r, bool create, int index, IXMLDOMNodePtr parent)
{
  return MachineBodySteps::ModifyBoom(*this, rm::RotaryMixer, r, kRotaryMixerSensors, kRotaryMixerFields,
                                      create, index, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLRotaryMixer&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::RotaryMixer, index, parent);
}

// ---- XMLCustomMachine ----

bool CXMLMachineFile::CreateRecord(const XMLCustomMachine& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // Creation stops at the first step that fails, since && leaves the rest unevaluated. BeginCreate
  // has to come first because it supplies n, the node that the later steps append to.
  return BeginCreate(parent, L"CustomMachine", L"CreateRecord (CustomMachine)", n) &&
         AppendXMLboolElement(n, L"DualGPS", r.DualGPS) && CreateRecord(r.BodySensor, n) &&
         AppendXMLStringElement(n, L"POI", r.POI) && CreateRecord(r.PointOfInterest, n);
}

bool CXMLMachineFile::ExtractRecord(XMLCustomMachine& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // When no machine is found the function returns before it has written to any member of r.
  if (!FindRecord(parent, L"CustomMachine", L"CustomMachine", L"Extract Record", index, n))
    return false;
  bool result = ExtractXMLboolElement(n, L"DualGPS", r.DualGPS);
  // The call stands to the left of && so that it runs even after an earlier failure. If POI cannot
  // be read, for example, the result is false, yet PointOfInterest and the body sensor are still
  // filled.
  result = ExtractXMLStringElement(n, L"POI", r.POI) && result;
  result = ExtractRecord(r.PointOfInterest, 0, n) && result;
  return MachineBodySteps::ReadInclinometer(*this, n, r.BodySensor, L"BodySensorID") && result;
}

bool CXMLMachineFile::ModifyRecord(const XMLCustomMachine& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"CustomMachine", L"CustomMachine", L"Modify Record", index, n))
    return false;
  // The machine is rewritten in place. There is no create flag and no rebuild at the end, so a
  // failure is only reported, and since each step runs regardless, false can mean that some
  // children already hold new values.
  bool ok = ModifyXMLboolElement(n, L"DualGPS", r.DualGPS);
  ok = ModifyRecord(r.PointOfInterest, 0, n) && ok;
  ok = ModifyRecord(r.BodySensor, false, 0, n) && ok;
  return ModifyXMLStringElement(n, L"POI", r.POI) && ok;
}

bool CXMLMachineFile::RemoveRecord(const XMLCustomMachine&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::CustomMachine, index, parent);
}

// ---- XMLCrane ----

bool CXMLMachineFile::CreateRecord(const XMLCrane& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!BeginCreate(parent, L"Crane", L"CreateRecord (Crane)", n) || !AppendFields(n, r, kCraneHead) ||
      !CreateRecord(r.BodySensor, n) || !CreateRecord(r.BoomSensor, n) ||
      !CreateRecord(r.DistanceSensor, n) || !AppendFields(n, r, kCraneOffsets) ||
      !AppendXMLStringElement(n, L"CurrentLoad", r.CurrentLoad))
    return false;
  for (const auto& [name, payload] : r.Payloads) {
    // The map key is the name that counts. The copy takes it because r is const and the payload's
    // own Name may differ: an entry under "Hook" whose Name is "Old" is written as "Hook", which
    // is the key ExtractRecord will file it under.
    XMLPayload keyed = payload;
    keyed.Name = name;
    if (!CreateRecord(keyed, n))
      return false;
  }
  return AppendXMLStringElement(n, L"Hostname", r.Hostname) && AppendXMLStringElement(n, L"Prefix", r.Prefix);
}

bool CXMLMachineFile::ExtractRecord(XMLCrane& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Crane", L"Crane", L"Extract Record", index, n))
    return false;
  bool result = ExtractFields(n, r, kCraneHead);
  result = ExtractFields(n, r, kCraneOffsets) && result;
  // The outcomes of these three strings, of the distance sensor and of both load lists are
  // dropped, so a crane without them still reads as complete. The measurements, the offsets and
  // the two inclinometers decide the result.
  ExtractXMLStringElement(n, L"CurrentLoad", r.CurrentLoad);
  ExtractXMLStringElement(n, L"Hostname", r.Hostname);
  ExtractXMLStringElement(n, L"Prefix", r.Prefix);
  result = MachineBodySteps::ReadInclinometer(*this, n, r.BodySensor, L"BodySensorID") && result;
  result = MachineBodySteps::ReadInclinometer(*this, n, r.BoomSensor, L"BoomSensorID") && result;
  ExtractRecord(r.DistanceSensor, 0, n);
  // Older files kept the loads as screeds (their width the load's height); a payload of the
  // same name replaces the screed's entry.
  r.Payloads.clear();
  // The order of the two lists decides which entry wins. Given screeds "A" and "B", both 2.5 wide,
  // and a payload "A", the map ends with the payload's "A" and with a "B" made of 2.5 and 0.0. A
  // name repeated within one list keeps the last one read.
  std::vector<XMLPaverScreed> screeds;
  MachineBodySteps::ReadList(*this, screeds, n);
  for (const auto& screed : screeds)
    r.Payloads[screed.Name] = XMLPayload{screed.Name, screed.Width, 0.0};
  std::vector<XMLPayload> payloads;
  MachineBodySteps::ReadList(*this, payloads, n);
  for (const auto& payload : payloads)
    r.Payloads[payload.Name] = payload;
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLCrane& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // A crane missing at the index is created whatever the flag; other cranes stay.
  if (!FindRecord(parent, L"Crane", L"Crane", L"Modify Record", index, n))
    return m_bOpen && CreateRecord(r, parent);
  bool ok = ModifyFields(n, r, kCraneHead);
  ok = ModifyRecord(r.BodySensor, false, 0, n) && ok;
  ok = ModifyRecord(r.BoomSensor, false, 0, n) && ok;
  // Only the distance sensor is passed true for its create flag. ExtractRecord accepts a crane
  // without one, so its absence here is no reason to replace the whole crane.
  ok = ModifyRecord(r.DistanceSensor, true, 0, n) && ok;
  ok = ModifyFields(n, r, kCraneOffsets) && ok;
  // These three outcomes stay out of ok, as they do when reading, so they cannot by themselves
  // bring on the replacement at the end.
  ModifyXMLStringElement(n, L"CurrentLoad", r.CurrentLoad);
  ModifyXMLStringElement(n, L"Hostname", r.Hostname);
  ModifyXMLStringElement(n, L"Prefix", r.Prefix);
  // The loads are rewritten as a whole instead of being matched one by one. The screeds must go as
  // well: a load deleted from the map but still stored as a screed would come back at the next
  // ExtractRecord.
  MachineBodySteps::RemoveAll(*this, XMLPaverScreed(), n);
  MachineBodySteps::RemoveAll(*this, XMLPayload(), n);
  for (const auto& [name, payload] : r.Payloads) {
    XMLPayload keyed = payload;
    keyed.Name = name;
    ok = CreateRecord(keyed, n) && ok;
  }
  // A crane that cannot be rewritten is replaced alone; the other cranes stay.
  return ReplaceIfNeeded(ok, create, index, n, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLCrane&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::Crane, index, parent);
}

// ---- XMLTrencher ----

bool CXMLMachineFile::CreateRecord(const XMLTrencher& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  return BeginCreate(parent, L"Trencher", L"CreateRecord (Trencher)", n) &&
         AppendXMLStringElement(n, L"Model", r.Model) && AppendFields(n, r, kTrencherHead) &&
         CreateRecord(r.BodySensor, n) && CreateRecord(r.BoomSensor, n) &&
         AppendFields(n, r, kTrencherOffsets) && AppendFields(n, r, kTrencherTail);
}

bool CXMLMachineFile::ExtractRecord(XMLTrencher& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Trencher", L"Trencher", L"Extract Record", index, n))
    return false;
  ExtractXMLStringElement(n, L"Model", r.Model);
  bool result = ExtractFields(n, r, kTrencherHead);
  // The sensors have to be read before the older offsets further down. In the older form this call
  // supplies just the node, and the offsets are added afterwards; where both forms are present,
  // the child beside the ids is read last and wins.
  result = MachineBodySteps::ReadInclinometer(*this, n, r.BodySensor, L"BodySensorID") && result;
  result = MachineBodySteps::ReadInclinometer(*this, n, r.BoomSensor, L"BoomSensorID") && result;
  result = ExtractFields(n, r, kTrencherOffsets) && result;
  // The older form kept the inclinometers' offsets beside their ids.
  ExtractXMLDoubleElement(n, L"BodyPitchOffset", r.BodySensor.PitchOffset);
  ExtractXMLDoubleElement(n, L"BodyRollOffset", r.BodySensor.RollOffset);
  ExtractXMLDoubleElement(n, L"BoomPitchOffset", r.BoomSensor.PitchOffset);
  ExtractXMLDoubleElement(n, L"BoomRollOffset", r.BoomSensor.RollOffset);
  ExtractFields(n, r, kTrencherTail);
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLTrencher& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Trencher", L"Trencher", L"Modify Record", index, n)) {
    if (!m_bOpen)
      return false;
    // The index stays 0 because each removal moves the next trencher to the front; the loop ends
    // when a removal fails. The new trencher is then the one created below, whatever the create
    // flag says.
    while (RemoveRecord(r, 0, parent)) {
    }
    return CreateRecord(r, parent);
  }
  bool ok = ModifyFields(n, r, kTrencherHead);
  // The outcome of the sensors is held apart from ok because it alone decides whether the older
  // offsets may go. If a head field fails but both sensors are written, the older children are
  // still removed; if they stayed, the next ExtractRecord would put their values over the new
  // ones.
  bool sensors = ModifyRecord(r.BodySensor, false, 0, n);
  sensors = ModifyRecord(r.BoomSensor, false, 0, n) && sensors;
  ok = ModifyFields(n, r, kTrencherOffsets) && ok && sensors;
  // The older-form offsets go only once the inclinometers that now hold them are written.
  if (sensors)
    for (const wchar_t* name : kOlderTrencherOffsets)
      RemoveAllChildren(n, name);
  ok = ReplaceField(n, L"Model", r.Model) && ok;
  // The list is run here with its own function, which ignores the reading rule: a field that is
  // optional to read still counts against ok when it cannot be written.
  kTrencherTail(
      r, [&](const wchar_t* name, const auto& value, Read) { ok = ReplaceField(n, name, value) && ok; });
  return RebuildIfNeeded(ok, create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLTrencher&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::Trencher, index, parent);
}
