// Machine-file records of an excavator: the excavator itself with its five inclinometers and
// linkage, its attachments (stored beside it), and the attachment's pitch angle.
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/BodyRecordSteps.h"
#include "pemrin/machinefile/ExcavatorAttachmentValues.h"
#include "pemrin/machinefile/RecordFields.h"

#include <algorithm>
#include <cmath>

namespace rm = machinefile_removal;
using machinefile_fields::Read;

// Only the tilt sensor comes from MountedInclinometer; the rotation sensor gets its mounting and
// name in the body.
XMLExcavatorAttachment::XMLExcavatorAttachment()
    : TiltSensor(MountedInclinometer(L"Tilt", L"Tilt", XML_NULL_DWORD))
{
  RotationSensor.MountedOn = L"Rotator";
  RotationSensor.Name = L"Rotator";
}

// Passes the stored values to the free function of the same name; without the leading "::" the
// member would hide it and the call would not compile. The results are not kept in step by
// themselves, so code that changes Length, TiltPivotOffset, SensorRotationOffset or Flags must
// call this again. With bit 0 of Flags set, Length 3, TiltPivotOffset 4 and a right angle, the
// distance is sqrt(9 + 16) = 5 and the angle asin(3 / 5) = 0.6435.
void XMLExcavatorAttachment::UpdateCalculatedValues()
{
  ::UpdateCalculatedValues(SensorRotationOffset, Length, TiltPivotOffset, Flags, CalculatedAngle,
                           CalculatedDistance);
}

XMLExcavator::XMLExcavator()
    : BodySensor(MountedInclinometer(L"Body")), BoomSensor(MountedInclinometer(L"Boom")),
      SecondaryBoomSensor(MountedInclinometer(L"SecondaryBoom")), StickSensor(MountedInclinometer(L"Stick")),
      BucketSensor(MountedInclinometer(L"Bucket"))
{
}

namespace {

// Written after the five inclinometers and before the attachments; a read or a modify handles this
// group first.
constexpr auto kExcavatorHead = [](auto& r, auto&& f) {
  f(L"BoomLength", r.BoomLength, Read::Required);
  f(L"StickLength", r.StickLength, Read::Required);
  f(L"BoomPivotHeightAboveTracks", r.BoomPivotHeightAboveTracks, Read::Required);
  f(L"BoomPivotAheadOfCenterOfRotation", r.BoomPivotAheadOfCenterOfRotation, Read::Required);
  f(L"BoomPivotRightOfCenterOfRotation", r.BoomPivotRightOfCenterOfRotation, Read::Required);
  f(L"BucketPOI", r.BucketPOI, Read::Required);
  f(L"CurrentBucket", r.CurrentBucket, Read::Required);
};

// Written in this order; a modify rewrites the sensor offsets body, boom, stick, secondary boom,
// bucket, which the children already in place do not notice.
constexpr auto kExcavatorTail = [](auto& r, auto&& f) {
  // Bit 0 tells CalculateExcavatorAttachmentAngle that the bucket sensor sits on the linkage,
  // which brings the four "Dogbone" lengths and DogboneA2 into the angle.
  f(L"Flags", r.Flags, Read::Required);
  f(L"PlanViewFocusDistFromExcavatorBoomPivot", r.PlanViewFocusDistFromExcavatorBoomPivot, Read::Required);
  f(L"ProfileViewFocusDistFromExcavatorBoomPivot", r.ProfileViewFocusDistFromExcavatorBoomPivot,
    Read::Required);
  // The four sides of the linkage. Sides 1 and 4 enclose the angle measured by the sensors, and
  // sides 2 and 3 close the figure across the same diagonal.
  f(L"DogboneLen1", r.DogboneLen1, Read::Required);
  f(L"DogboneLen2", r.DogboneLen2, Read::Required);
  f(L"DogboneLen3", r.DogboneLen3, Read::Required);
  f(L"DogboneLen4", r.DogboneLen4, Read::Required);
  f(L"DogboneA2", r.DogboneA2, Read::Required);
  f(L"DogboneA5", r.DogboneA5, Read::Required);
  f(L"SecondaryBoomLength", r.SecondaryBoomLength, Read::Required);
  f(L"BoomSensorPitchOffset", r.BoomSensorPitchOffset, Read::Required);
  f(L"BoomSensorRollOffset", r.BoomSensorRollOffset, Read::Required);
  f(L"StickSensorPitchOffset", r.StickSensorPitchOffset, Read::Required);
  f(L"StickSensorRollOffset", r.StickSensorRollOffset, Read::Required);
  f(L"SecondaryBoomSensorPitchOffset", r.SecondaryBoomSensorPitchOffset, Read::Required);
  f(L"SecondaryBoomSensorRollOffset", r.SecondaryBoomSensorRollOffset, Read::Required);
  // Added to the bucket sensor's pitch both with and without the linkage, but not when an
  // attachment uses its own tilt sensor offset.
  f(L"BucketSensorPitchOffset", r.BucketSensorPitchOffset, Read::Required);
  f(L"BucketSensorRollOffset", r.BucketSensorRollOffset, Read::Required);
  f(L"BodySensorPitchOffset", r.BodySensorPitchOffset, Read::Required);
  f(L"BodySensorRollOffset", r.BodySensorRollOffset, Read::Required);
  f(L"MainOffsetAbove", r.MainOffsetAbove, Read::Required);
  f(L"MainOffsetAhead", r.MainOffsetAhead, Read::Required);
  f(L"MainOffsetRight", r.MainOffsetRight, Read::Required);
  f(L"AuxOffsetAbove", r.AuxOffsetAbove, Read::Required);
  f(L"AuxOffsetAhead", r.AuxOffsetAhead, Read::Required);
  f(L"AuxOffsetRight", r.AuxOffsetRight, Read::Required);
  f(L"IMUOffsetRight", r.IMUOffsetRight, Read::Required);
  f(L"IMUOffsetAhead", r.IMUOffsetAhead, Read::Required);
};

// The machine-interface values and test switches: optional on reading and not counted by a
// modify, which replaces one that cannot be rewritten.
constexpr auto kExcavatorInterface = [](auto& r, auto&& f) {
  f(L"KomatsuInterface", r.KomatsuInterface, Read::Optional);
  f(L"UseKomatsuPitchRoll", r.UseKomatsuPitchRoll, Read::Optional);
  f(L"KomatsuBoomPivotAheadZeroPoint", r.KomatsuBoomPivotAheadZeroPoint, Read::Optional);
  f(L"KomatsuBoomPivotRightZeroPoint", r.KomatsuBoomPivotRightZeroPoint, Read::Optional);
  f(L"KomatsuBoomPivotAboveZeroPoint", r.KomatsuBoomPivotAboveZeroPoint, Read::Optional);
  f(L"KomatsuBodyWidth", r.KomatsuBodyWidth, Read::Optional);
  f(L"KomatsuMovementThreshold", r.KomatsuMovementThreshold, Read::Optional);
  f(L"KomatsuGpsOffsetX", r.KomatsuGpsOffsetX, Read::Optional);
  f(L"KomatsuGpsOffsetY", r.KomatsuGpsOffsetY, Read::Optional);
  f(L"KomatsuGpsOffsetZ", r.KomatsuGpsOffsetZ, Read::Optional);
  f(L"DI2", r.DI2, Read::Optional);
  f(L"LogTest", r.LogTest, Read::Optional);
  f(L"UskrennScaleFactor", r.UskrennScaleFactor, Read::Optional);
};

// The attachment's children after its sensors, in the order written; the counted ones.
constexpr auto kAttachmentCounted = [](auto& r, auto&& f) {
  // Used in two ways: as the angle enclosed by Length and TiltPivotOffset in the derived triangle,
  // and as a final term added to the attachment's pitch angle.
  f(L"SensorRotationOffset", r.SensorRotationOffset, Read::Required);
  // Bit 0 switches the derived distance and angle on. Bits 0 and 1 together choose how the pitch
  // angle is formed.
  f(L"Flags", r.Flags, Read::Required);
  f(L"Length", r.Length, Read::Required);
  f(L"Width", r.Width, Read::Required);
  f(L"TiltPivotOffset", r.TiltPivotOffset, Read::Required);
  f(L"BaseAngle", r.BaseAngle, Read::Required);
  f(L"TiltBucketSensorPitchOffset", r.TiltBucketSensorPitchOffset, Read::Required);
  f(L"TiltBucketSensorRollOffset", r.TiltBucketSensorRollOffset, Read::Required);
  // From here on a value may be absent when read, yet it stays in the counted list: failing to
  // rewrite it lowers the result of a modify.
  f(L"TiltBucketSensorMountOffset", r.TiltBucketSensorMountOffset, Read::Optional);
  f(L"RotatorPivotOffset", r.RotatorPivotOffset, Read::Optional);
  f(L"RotatorSensorAngleOffset", r.RotatorSensorAngleOffset, Read::Optional);
  f(L"SideAngle", r.SideAngle, Read::Optional);
};

// The attachment's last children: optional, and replaced rather than counted by a modify.
constexpr auto kAttachmentReplaced = [](auto& r, auto&& f) {
  f(L"WheelDiameter", r.WheelDiameter, Read::Optional);
  f(L"ElevControlAxis", r.ElevControlAxis, Read::Optional);
  f(L"ElevControlBestFit", r.ElevControlBestFit, Read::Optional);
};

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;

// The arc cosine of a ratio that rounding, or a linkage that cannot close, may carry beyond
// [-1, 1]: the nearest angle instead of no number.
double ClampedAcos(double ratio)
{
  // A ratio of 1.0000001 is held to 1 and gives 0, and -1.2 is held to -1 and gives pi.
  return std::acos(std::clamp(ratio, -1.0, 1.0));
}

} // namespace

// ---- XMLExcavatorAttachment ----

bool CXMLMachineFile::CreateRecord(const XMLExcavatorAttachment& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // The element is called "ExcavatorBucket", not after the type; create, extract and modify must
  // use the same tag to find each other's records.
  return BeginCreate(parent, L"ExcavatorBucket", L"CreateRecord (ExcavatorBucket)", n) &&
         AppendXMLStringElement(n, L"Name", r.Name) && CreateRecord(r.TiltSensor, n) &&
         CreateRecord(r.RotationSensor, n) && AppendFields(n, r, kAttachmentCounted) &&
         AppendFields(n, r, kAttachmentReplaced);
}

bool CXMLMachineFile::ExtractRecord(XMLExcavatorAttachment& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"ExcavatorBucket", L"ExcavatorBucket", L"Extract Record", index, n))
    return false;
  bool result = ExtractXMLStringElement(n, L"Name", r.Name);
  result = MachineBodySteps::ReadInclinometer(*this, n, r.TiltSensor, L"TiltSensorID") && result;
  // The rotation sensor's result is dropped, so an attachment without one still reads as complete.
  // A modify does count it.
  ExtractRecord(r.RotationSensor, 0, n);
  result = ExtractFields(n, r, kAttachmentCounted) && result;
  ExtractFields(n, r, kAttachmentReplaced);
  // Must follow the reads above, since it works from the flags, lengths and rotation offset just
  // loaded. It runs even when a required value was missing, and then uses whatever r holds.
  r.UpdateCalculatedValues();
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLExcavatorAttachment& r, bool create, int index,
                                   IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"ExcavatorBucket", L"ExcavatorBucket", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  bool ok = ModifyXMLStringElement(n, L"Name", r.Name);
  ok = ModifyRecord(r.TiltSensor, false, 0, n) && ok;
  ok = ModifyRecord(r.RotationSensor, false, 0, n) && ok;
  ok = ModifyFields(n, r, kAttachmentCounted) && ok;
  // The list is run with a callback of its own in place of ModifyFields: each value goes through
  // ReplaceField, the Read mode is ignored and ok stays as it was.
  kAttachmentReplaced(r, [&](const wchar_t* name, const auto& value, Read) { ReplaceField(n, name, value); });
  // One attachment of the machine is replaced alone; the others stay.
  return ReplaceIfNeeded(ok, create, index, n, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLExcavatorAttachment&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::ExcavatorAttachment, index, parent);
}

// ---- XMLExcavator ----

bool CXMLMachineFile::CreateRecord(const XMLExcavator& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // The sensors are written first, in the order body, boom, secondary boom, stick, bucket. A
  // failure in any of these steps ends the create before an attachment is written.
  if (!BeginCreate(parent, L"Excavator", L"CreateRecord (Excavator)", n) || !CreateRecord(r.BodySensor, n) ||
      !CreateRecord(r.BoomSensor, n) || !CreateRecord(r.SecondaryBoomSensor, n) ||
      !CreateRecord(r.StickSensor, n) || !CreateRecord(r.BucketSensor, n) ||
      !AppendFields(n, r, kExcavatorHead))
    return false;
  // The attachments stand beside "Excavator", under its parent.
  for (const auto& attachment : r.Attachments)
    if (!CreateRecord(attachment, parent))
      return false;
  // Appended to "Excavator" itself once all its attachments stand beside it.
  return AppendFields(n, r, kExcavatorTail) && AppendFields(n, r, kExcavatorInterface);
}

bool CXMLMachineFile::ExtractRecord(XMLExcavator& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Excavator", L"Excavator", L"Extract Record", index, n))
    return false;
  bool result = ExtractFields(n, r, kExcavatorHead);
  // Each result is joined with the earlier ones after the call, so a sensor that cannot be read
  // does not keep the next from being read.
  result = MachineBodySteps::ReadInclinometer(*this, n, r.BodySensor, L"BodySensorID") && result;
  result = MachineBodySteps::ReadInclinometer(*this, n, r.BoomSensor, L"BoomSensorID") && result;
  result =
      MachineBodySteps::ReadInclinometer(*this, n, r.SecondaryBoomSensor, L"SecondaryBoomSensorID") && result;
  result = MachineBodySteps::ReadInclinometer(*this, n, r.StickSensor, L"StickSensorID") && result;
  result = MachineBodySteps::ReadInclinometer(*this, n, r.BucketSensor, L"BucketSensorID") && result;
  // The attachments are looked for under the excavator's own parent, where the create puts them.
  // Their outcome does not affect result.
  MachineBodySteps::ReadList(*this, r.Attachments, parent);
  result = ExtractFields(n, r, kExcavatorTail) && result;
  // Values from this group that are absent do not fail the read.
  ExtractFields(n, r, kExcavatorInterface);
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLExcavator& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // With no excavator found, a create request writes the whole machine, attachments included,
  // through CreateRecord.
  if (!FindRecord(parent, L"Excavator", L"Excavator", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  bool ok = ModifyFields(n, r, kExcavatorHead);
  ok = ModifyRecord(r.BodySensor, true, 0, n) && ok;
  ok = ModifyRecord(r.BoomSensor, true, 0, n) && ok;
  ok = ModifyRecord(r.SecondaryBoomSensor, true, 0, n) && ok;
  ok = ModifyRecord(r.StickSensor, true, 0, n) && ok;
  ok = ModifyRecord(r.BucketSensor, true, 0, n) && ok;
  // Unlike in a read, a failure with the attachments counts here and reaches the rebuild below.
  ok = MachineBodySteps::RewriteList(*this, r.Attachments, parent) && ok;
  ok = ModifyFields(n, r, kExcavatorTail) && ok;
  // ok is left alone, so these optional values cannot cause the excavator to be rebuilt.
  kExcavatorInterface(r, [&](const wchar_t* name, const auto& value, Read) { ReplaceField(n, name, value); });
  // The parent is given twice, once for the excavator and once for its attachments, as both stand
  // under it. The drill passes nullptr for its list instead.
  return MachineBodySteps::RebuildWithList(*this, ok, create, index, r, parent, XMLExcavatorAttachment(),
                                           parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLExcavator&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::Excavator, index, parent);
}

// ---- attachment angle ----

double CXMLMachineFile::CalculateExcavatorAttachmentAngle(const XMLExcavator& e,
                                                          const XMLExcavatorAttachment& a,
                                                          double bucketSensorPitch, double stickSensorPitch)
{
  // The two low bits give the form: 3 uses the attachment's own sensor offset, 1 adds that offset
  // to the bucket's angle, and 0 or 2 leave it out. Form 3 is tested first and so takes precedence
  // over the linkage.
  const int m = a.Flags & 3;
  double r = 0.0;
  if (m == 3) {
    // An offset of 0.05 and a pitch of 1.70 give 0.05 + 1.70 - 1.5708 = 0.1792, before the
    // rotation offset is added.
    r = a.TiltBucketSensorPitchOffset + bucketSensorPitch - kHalfPi;
  } else if (e.Flags & 1) {
    // The bucket sensor sits on the linkage: close the four-bar linkage by the law of cosines.
    const double l1 = e.DogboneLen1;
    const double l2 = e.DogboneLen2;
    const double l3 = e.DogboneLen3;
    const double l4 = e.DogboneLen4;
    // The stick's corrected pitch. It is needed only for the linkage; the other two branches do
    // not use the stick sensor.
    const double s = e.StickSensorPitchOffset + stickSensorPitch;
    // The angle between sides 1 and 4, found by measuring the bucket sensor's corrected pitch
    // against the stick and taking off the fixed angle DogboneA2.
    const double theta = (e.BucketSensorPitchOffset + bucketSensorPitch) - s - e.DogboneA2;
    const double p = (l2 != XML_NULL_DOUBLE && l3 != XML_NULL_DOUBLE) ? l2 * l2 - l3 * l3 : 0.0;
    const double q = (l1 != XML_NULL_DOUBLE && l4 != XML_NULL_DOUBLE) ? l1 * l1 + l4 * l4 : 0.0;
    const double c = 2.0 * l1 * l4 * std::cos(theta);
    // q - c is the square of the diagonal. If it is negative there is no root to take, and r stays
    // 0.0.
    if (!(q < c)) {
      const double d = std::sqrt(q - c);
      // The diagonal and sides 3 and 4 are divisors below; if one is zero, r stays 0.0.
      if (d != 0.0 && l3 != 0.0 && l4 != 0.0) {
        // The angle between side 4 and the diagonal, opposite side 1.
        const double alpha = ClampedAcos((d * d + l4 * l4 - l1 * l1) / (2.0 * l4 * d));
        // The angle between side 3 and the diagonal, opposite side 2. Subtracting p, which is l2²
        // - l3², is the same as adding l3² and taking off l2².
        const double beta = ClampedAcos((d * d - p) / (2.0 * l3 * d));
        // With all four sides 1, DogboneA2 0, s 0.2 and theta a right angle, d is sqrt(2) and
        // alpha and beta are pi/4 each, so r = 0.2 + pi - pi/2 - pi/4 - pi/4 = 0.2.
        r = s + kPi - (e.DogboneA2 + kHalfPi) - alpha - beta;
      }
    }
  } else {
    r = e.BucketSensorPitchOffset + bucketSensorPitch;
  }
  // Form 3 has already included this offset, so only form 1 adds it here.
  if (m == 1)
    r += a.TiltBucketSensorPitchOffset;
  // Added in every form, also when the linkage gave no angle and r is still 0.0.
  return r + a.SensorRotationOffset;
}
