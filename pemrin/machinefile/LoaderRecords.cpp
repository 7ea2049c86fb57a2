// Machine-file records of a wheel loader: the loader with its three inclinometers, and its
// buckets (stored beside it) with the pivot-to-edge values derived on reading.
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/BodyRecordSteps.h"
#include "pemrin/machinefile/ExcavatorAttachmentValues.h"
#include "pemrin/machinefile/RecordFields.h"

namespace rm = machinefile_removal;
using machinefile_fields::Read;

XMLWheelLoaderBucket::XMLWheelLoaderBucket() : TiltSensor(MountedInclinometer(L"Tilt")) {}

XMLWheelLoader::XMLWheelLoader()
    : BodySensor(MountedInclinometer(L"Body")), BoomSensor(MountedInclinometer(L"Boom")),
      BucketSensor(MountedInclinometer(L"Bucket"))
{
}

namespace {

// The bucket's children after its tilt sensor, in the order written. "TiltPivotZOffset" is
// optional and left alone by a modify.
constexpr auto kBucketFields = [](auto& r, auto&& f) {
  f(L"SensorRotationOffset", r.SensorRotationOffset, Read::Required);
  f(L"Flags", r.Flags, Read::Required);
  f(L"Length", r.Length, Read::Required);
  f(L"Width", r.Width, Read::Required);
  f(L"TiltPivotOffset", r.TiltPivotOffset, Read::Required);
};

constexpr auto kBucketAngles = [](auto& r, auto&& f) {
  f(L"BaseAngle", r.BaseAngle, Read::Required);
  f(L"TiltBucketSensorPitchOffset", r.TiltBucketSensorPitchOffset, Read::Required);
  f(L"TiltBucketSensorRollOffset", r.TiltBucketSensorRollOffset, Read::Required);
};

constexpr auto kLoaderFields = [](auto& r, auto&& f) {
  f(L"OstrevelUsed", r.OstrevelUsed, Read::Required);
  f(L"DO1Used", r.DO1Used, Read::Required);
  f(L"BoomLength", r.BoomLength, Read::Required);
  f(L"PivotHeight", r.PivotHeight, Read::Required);
  f(L"PlanViewFocusDistFromBoomPivot", r.PlanViewFocusDistFromBoomPivot, Read::Required);
  f(L"ProfileViewFocusDistFromBoomPivot", r.ProfileViewFocusDistFromBoomPivot, Read::Required);
  f(L"BodySensorPitchOffset", r.BodySensorPitchOffset, Read::Required);
  f(L"BodySensorRollOffset", r.BodySensorRollOffset, Read::Required);
  f(L"BoomSensorPitchOffset", r.BoomSensorPitchOffset, Read::Required);
  f(L"BoomSensorRollOffset", r.BoomSensorRollOffset, Read::Required);
  f(L"BucketSensorPitchOffset", r.BucketSensorPitchOffset, Read::Required);
  f(L"BucketSensorRollOffset", r.BucketSensorRollOffset, Read::Required);
  f(L"CurrentBucket", r.CurrentBucket, Read::Required);
};

} // namespace

// ---- XMLWheelLoaderBucket ----

bool CXMLMachineFile::CreateRecord(const XMLWheelLoaderBucket& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  return BeginCreate(parent, L"WheelLoaderBucket", L"CreateRecord (WheelLoaderBucket)", n) &&
         AppendXMLStringElement(n, L"Name", r.Name) && CreateRecord(r.TiltSensor, n) &&
         AppendFields(n, r, kBucketFields) &&
         AppendXMLDoubleElement(n, L"TiltPivotZOffset", r.TiltPivotZOffset) &&
         AppendFields(n, r, kBucketAngles);
}

bool CXMLMachineFile::ExtractRecord(XMLWheelLoaderBucket& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"WheelLoaderBucket", L"WheelLoaderBucket", L"Extract Record", index, n))
    return false;
  bool result = ExtractXMLStringElement(n, L"Name", r.Name);
  result = ExtractFields(n, r, kBucketFields) && result;
  // Only a tilting bucket needs its tilt sensor.
  if (!MachineBodySteps::ReadInclinometer(*this, n, r.TiltSensor, L"TiltSensorID") && (r.Flags & 1))
    result = false;
  ExtractXMLDoubleElement(n, L"TiltPivotZOffset", r.TiltPivotZOffset);
  result = ExtractFields(n, r, kBucketAngles) && result;
  // The distance from the tilt pivot to the edge and the angle opposite the length, in the
  // triangle of the pivot offset and the length enclosing the sensor's rotation offset.
  UpdateCalculatedValues(r.SensorRotationOffset, r.Length, r.TiltPivotOffset, r.Flags, r.PivotToEdgeAngle,
                         r.PivotToEdgeDistance);
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLWheelLoaderBucket& r, bool create, int index,
                                   IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"WheelLoaderBucket", L"WheelLoaderBucket", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  bool ok = ModifyXMLStringElement(n, L"Name", r.Name);
  ok = ModifyRecord(r.TiltSensor, false, 0, n) && ok;
  ok = ModifyFields(n, r, kBucketFields) && ok;
  ok = ModifyFields(n, r, kBucketAngles) && ok;
  // One bucket of the loader is replaced alone; the others stay.
  return ReplaceIfNeeded(ok, create, index, n, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLWheelLoaderBucket&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::WheelLoaderBucket, index, parent);
}

// ---- XMLWheelLoader ----

bool CXMLMachineFile::CreateRecord(const XMLWheelLoader& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!BeginCreate(parent, L"WheelLoader", L"CreateRecord (WheelLoader)", n) ||
      !CreateRecord(r.BodySensor, n) || !CreateRecord(r.BoomSensor, n) || !CreateRecord(r.BucketSensor, n) ||
      !AppendFields(n, r, kLoaderFields))
    return false;
  // The buckets stand below the current machine element, beside "WheelLoader".
  for (const auto& bucket : r.Buckets)
    if (!CreateRecord(bucket))
      return false;
  return true;
}

bool CXMLMachineFile::ExtractRecord(XMLWheelLoader& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"WheelLoader", L"WheelLoader", L"Extract Record", index, n))
    return false;
  bool result = ExtractFields(n, r, kLoaderFields);
  result = MachineBodySteps::ReadInclinometer(*this, n, r.BodySensor, L"BodySensorID") && result;
  result = MachineBodySteps::ReadInclinometer(*this, n, r.BoomSensor, L"BoomSensorID") && result;
  result = MachineBodySteps::ReadInclinometer(*this, n, r.BucketSensor, L"BucketSensorID") && result;
  MachineBodySteps::ReadList(*this, r.Buckets, nullptr);
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLWheelLoader& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"WheelLoader", L"WheelLoader", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  bool ok = ModifyFields(n, r, kLoaderFields);
  ok = ModifyRecord(r.BodySensor, false, 0, n) && ok;
  ok = ModifyRecord(r.BoomSensor, false, 0, n) && ok;
  ok = ModifyRecord(r.BucketSensor, false, 0, n) && ok;
  ok = MachineBodySteps::RewriteList(*this, r.Buckets, nullptr) && ok;
  return MachineBodySteps::RebuildWithList(*this, ok, create, index, r, parent, XMLWheelLoaderBucket(),
                                           nullptr);
}

bool CXMLMachineFile::RemoveRecord(const XMLWheelLoader&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::WheelLoader, index, parent);
}
