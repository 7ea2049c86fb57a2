// Machine-file records of a drill rig: the drill with its four inclinometers and boom-swing
// sensor, its heads (stored beside it), and the head's pitch angle.
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/BodyRecordSteps.h"
#include "pemrin/machinefile/RecordFields.h"

namespace rm = machinefile_removal;
using machinefile_fields::Read;

// The sensor is built with an explicit XML_NULL_DWORD, which the drill's own sensors below leave
// out. A head and its drill both hold a sensor built with the text "Head"; they are kept apart by
// the element each is written under, "DrillHead" or "Drill".
XMLDrillHead::XMLDrillHead() : TiltSensor(MountedInclinometer(L"Head", L"Head", XML_NULL_DWORD)) {}

XMLDrill::XMLDrill()
    : BodySensor(MountedInclinometer(L"Body")), BoomSensor(MountedInclinometer(L"Boom")),
      SecondaryBoomSensor(MountedInclinometer(L"SecondaryBoom")), HeadSensor(MountedInclinometer(L"Head"))
{
  // The swing sensor is not built by MountedInclinometer like the other four, so its mounting and
  // its name are set here by hand, both to the same text.
  BoomSwingSensor.MountedOn = L"BoomSwing";
  BoomSwingSensor.Name = L"BoomSwing";
}

namespace {

// The head's children between its tilt sensor and its extension sensor; all required.
constexpr auto kHeadFields = [](auto& r, auto&& f) {
  // Each entry hands the callback an element name, the member that holds its value and whether a
  // reader requires it. Create, extract and modify all run this one list, so an entry added or
  // renamed here changes the three together.
  f(L"TiltPivotRotationOffset", r.TiltPivotRotationOffset, Read::Required);
  // Bit 0 decides in CalculateDrillHeadAngle whether this head's pitch offset or the drill's is
  // used.
  f(L"Flags", r.Flags, Read::Required);
  f(L"HeadPivotToTopOfFrame", r.HeadPivotToTopOfFrame, Read::Required);
  f(L"HeadPivotToTip", r.HeadPivotToTip, Read::Required);
  f(L"TiltPivotOffset", r.TiltPivotOffset, Read::Required);
  f(L"TiltPivotOffsetX", r.TiltPivotOffsetX, Read::Required);
  f(L"ShaftOffsetX", r.ShaftOffsetX, Read::Required);
  f(L"ShaftOffsetY", r.ShaftOffsetY, Read::Required);
  f(L"HeadSensorPitchOffset", r.HeadSensorPitchOffset, Read::Required);
  f(L"HeadSensorRollOffset", r.HeadSensorRollOffset, Read::Required);
};

// The drill's values are split into lists because other records are written between them: the
// inclinometers come before this group, and the heads and then kDrillTail after it.
constexpr auto kDrillHead = [](auto& r, auto&& f) {
  f(L"BoomLength", r.BoomLength, Read::Required);
  f(L"SecondaryBoomLength", r.SecondaryBoomLength, Read::Required);
  f(L"BoomPivotHeightAboveTracks", r.BoomPivotHeightAboveTracks, Read::Required);
  f(L"BoomPivotAheadOfCenterOfRotation", r.BoomPivotAheadOfCenterOfRotation, Read::Required);
  f(L"BoomPivotRightOfCenterOfRotation", r.BoomPivotRightOfCenterOfRotation, Read::Required);
  f(L"HeadPOI", r.HeadPOI, Read::Required);
  f(L"CurrentHead", r.CurrentHead, Read::Required);
};

constexpr auto kDrillTail = [](auto& r, auto&& f) {
  f(L"Flags", r.Flags, Read::Required);
  f(L"PlanViewFocusDistFromBoomPivot", r.PlanViewFocusDistFromBoomPivot, Read::Required);
  f(L"ProfileViewFocusDistFromBoomPivot", r.ProfileViewFocusDistFromBoomPivot, Read::Required);
  f(L"BoomSensorPitchOffset", r.BoomSensorPitchOffset, Read::Required);
  f(L"BoomSensorRollOffset", r.BoomSensorRollOffset, Read::Required);
  f(L"SecondaryBoomSensorPitchOffset", r.SecondaryBoomSensorPitchOffset, Read::Required);
  f(L"SecondaryBoomSensorRollOffset", r.SecondaryBoomSensorRollOffset, Read::Required);
  // The head record has an element of the same name. This one, on the drill, is the pitch offset
  // used when bit 0 of the head's flags is clear.
  f(L"HeadSensorPitchOffset", r.HeadSensorPitchOffset, Read::Required);
  f(L"HeadSensorRollOffset", r.HeadSensorRollOffset, Read::Required);
  f(L"BodySensorPitchOffset", r.BodySensorPitchOffset, Read::Required);
  f(L"BodySensorRollOffset", r.BodySensorRollOffset, Read::Required);
  f(L"MainOffsetAbove", r.MainOffsetAbove, Read::Required);
  f(L"MainOffsetAhead", r.MainOffsetAhead, Read::Required);
  f(L"MainOffsetRight", r.MainOffsetRight, Read::Required);
  f(L"AuxOffsetAbove", r.AuxOffsetAbove, Read::Required);
  f(L"AuxOffsetAhead", r.AuxOffsetAhead, Read::Required);
  f(L"AuxOffsetRight", r.AuxOffsetRight, Read::Required);
};

// The boom-swing values after the swing sensor; optional.
constexpr auto kDrillSwing = [](auto& r, auto&& f) {
  f(L"BoomPivotAheadOfSwingPivot", r.BoomPivotAheadOfSwingPivot, Read::Optional);
  f(L"BoomPivotRightOfSwingPivot", r.BoomPivotRightOfSwingPivot, Read::Optional);
  f(L"BoomSwingSensorRotationOffset", r.BoomSwingSensorRotationOffset, Read::Optional);
};

// A quarter turn in radians, taken off the pitch of a head that uses its own offset.
constexpr double kHalfPi = 1.5707963267948966;

} // namespace

// ---- XMLDrillHead ----

bool CXMLMachineFile::CreateRecord(const XMLDrillHead& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // The chain stops at the first step that fails, so no later child is appended. The order of the
  // operands is the order of the children in the file.
  return BeginCreate(parent, L"DrillHead", L"CreateRecord (DrillHead)", n) &&
         AppendXMLStringElement(n, L"Name", r.Name) && CreateRecord(r.TiltSensor, n) &&
         AppendFields(n, r, kHeadFields) && CreateRecord(r.DistanceSensor, n) &&
         AppendXMLDoubleElement(n, L"ExtendingOffset", r.ExtendingOffset);
}

bool CXMLMachineFile::ExtractRecord(XMLDrillHead& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // When the element is not found, r keeps the values it came with.
  if (!FindRecord(parent, L"DrillHead", L"DrillHead", L"Extract Record", index, n))
    return false;
  bool result = ExtractXMLStringElement(n, L"Name", r.Name);
  // The call stands left of "&& result" so that it runs even after an earlier failure. Turned
  // round, one missing value would leave all later members unread.
  result = MachineBodySteps::ReadInclinometer(*this, n, r.TiltSensor, L"TiltSensorID") && result;
  result = ExtractFields(n, r, kHeadFields) && result;
  result = ExtractRecord(r.DistanceSensor, 0, n) && result;
  return ExtractXMLDoubleElement(n, L"ExtendingOffset", r.ExtendingOffset) && result;
}

bool CXMLMachineFile::ModifyRecord(const XMLDrillHead& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // A missing head is created only when the file is open and the caller asked for it. The new
  // element goes to the parent without regard to index.
  if (!FindRecord(parent, L"DrillHead", L"DrillHead", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  bool ok = ModifyXMLStringElement(n, L"Name", r.Name);
  // Create is passed as false, so trouble with a sensor only lowers ok; ReplaceIfNeeded then
  // decides about the whole head.
  ok = ModifyRecord(r.TiltSensor, false, 0, n) && ok;
  ok = ModifyFields(n, r, kHeadFields) && ok;
  ok = ModifyRecord(r.DistanceSensor, false, 0, n) && ok;
  ok = ModifyXMLDoubleElement(n, L"ExtendingOffset", r.ExtendingOffset) && ok;
  // One head of the rig is replaced alone; the others stay.
  return ReplaceIfNeeded(ok, create, index, n, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLDrillHead&, int index, IXMLDOMNodePtr parent)
{
  // Only the index and the parent pick the head to remove; the record passed in merely selects
  // this overload.
  return RemoveByPosition(rm::DrillHead, index, parent);
}

// ---- XMLDrill ----

bool CXMLMachineFile::CreateRecord(const XMLDrill& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!BeginCreate(parent, L"Drill", L"CreateRecord (Drill)", n) || !CreateRecord(r.BodySensor, n) ||
      !CreateRecord(r.BoomSensor, n) || !CreateRecord(r.SecondaryBoomSensor, n) ||
      !CreateRecord(r.HeadSensor, n) || !AppendFields(n, r, kDrillHead))
    return false;
  // The heads stand below the current machine element, beside "Drill".
  for (const auto& head : r.Heads)
    if (!CreateRecord(head))
      return false;
  // These steps go back to writing inside "Drill" after the heads, which were created without a
  // parent argument. The swing values come last, after their sensor.
  return AppendFields(n, r, kDrillTail) && CreateRecord(r.BoomSwingSensor, n) &&
         AppendFields(n, r, kDrillSwing);
}

bool CXMLMachineFile::ExtractRecord(XMLDrill& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Drill", L"Drill", L"Extract Record", index, n))
    return false;
  // The values are read before the sensors although a create writes the sensors first; fields are
  // asked for by name, so the reading order is free.
  bool result = ExtractFields(n, r, kDrillHead);
  result = MachineBodySteps::ReadInclinometer(*this, n, r.BodySensor, L"BodySensorID") && result;
  result = MachineBodySteps::ReadInclinometer(*this, n, r.BoomSensor, L"BoomSensorID") && result;
  result =
      MachineBodySteps::ReadInclinometer(*this, n, r.SecondaryBoomSensor, L"SecondaryBoomSensorID") && result;
  result = MachineBodySteps::ReadInclinometer(*this, n, r.HeadSensor, L"HeadSensorID") && result;
  // The nullptr matches the create, which also names no parent for the heads; both places must
  // change together. The outcome is not counted, so trouble with the heads does not fail the
  // drill.
  MachineBodySteps::ReadList(*this, r.Heads, nullptr);
  result = ExtractFields(n, r, kDrillTail) && result;
  // When the swing sensor's record cannot be read, its node ID is looked for directly under the
  // drill. Neither attempt touches result, so a drill without a swing sensor still reads as
  // complete.
  if (!ExtractRecord(r.BoomSwingSensor, 0, n))
    ExtractXMLDWORDElement(n, L"BoomSwingSensorID", r.BoomSwingSensor.NodeID);
  ExtractFields(n, r, kDrillSwing);
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLDrill& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Drill", L"Drill", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  bool ok = ModifyFields(n, r, kDrillHead);
  // Unlike a head, the drill passes create as true for its sensors.
  ok = ModifyRecord(r.BodySensor, true, 0, n) && ok;
  ok = ModifyRecord(r.BoomSensor, true, 0, n) && ok;
  ok = ModifyRecord(r.SecondaryBoomSensor, true, 0, n) && ok;
  ok = ModifyRecord(r.HeadSensor, true, 0, n) && ok;
  // The heads do count here, though a read ignores their outcome.
  ok = MachineBodySteps::RewriteList(*this, r.Heads, nullptr) && ok;
  ok = ModifyFields(n, r, kDrillTail) && ok;
  // The results of the swing sensor and its values are dropped, so a failure here never leads to
  // the rebuild below.
  ModifyRecord(r.BoomSwingSensor, true, 0, n);
  ModifyFields(n, r, kDrillSwing);
  return MachineBodySteps::RebuildWithList(*this, ok, create, index, r, parent, XMLDrillHead(), nullptr);
}

bool CXMLMachineFile::RemoveRecord(const XMLDrill&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::Drill, index, parent);
}

// Both forms add an offset to the sensor's pitch, in radians; the last parameter is ignored. With
// bit 0 of the head's flags set, an offset of 0.10 and a pitch of 1.60 give 0.10 + 1.60 - 1.5708 =
// 0.1292. With the bit clear, a drill offset of 0.02 and a pitch of 0.30 give 0.32.
double CXMLMachineFile::CalculateDrillHeadAngle(const XMLDrill& drill, const XMLDrillHead& head,
                                                double headSensorPitch, double)
{
  if (head.Flags & 1)
    return head.HeadSensorPitchOffset + headSensorPitch - kHalfPi;
  return drill.HeadSensorPitchOffset + headSensorPitch;
}
