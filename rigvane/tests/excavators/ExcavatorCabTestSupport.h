// What the excavator's drawing, cab, text and end-to-end tests share: excavator machine files
// with a given excavator record and attachments, and an excavator with the members those tests
// set or read opened up.
#pragma once

#include "pemrin/XMLMachineFile.h"
#include "rigvane/excavators/Excavator.h"
#include "rigvane/machine/MachineMenuTypes.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/tests/support/MachineTestSupport.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace excavtest {

// An "Excavator" machine file named "Digger" with the record and attachments given (none: the
// defaults of a file without them); `current` names the current attachment.
inline std::unique_ptr<CXMLMachineFile> DiggerFile(const XMLExcavator* record = nullptr)
{
  rigvanetest::MachineFileSpec spec;
  spec.header.Type = L"Excavator";
  spec.header.Name = L"Digger";
  auto file = rigvanetest::MakeMachineFile(spec);
  if (record)
    file->CreateRecord(*record);
  return file;
}

// A bucket record.
inline XMLExcavatorAttachment Bucket(const wchar_t* name, double length, double width, WORD flags = 0)
{
  XMLExcavatorAttachment bucket;
  bucket.Name = name;
  bucket.Length = length;
  bucket.Width = width;
  bucket.Flags = flags;
  bucket.UpdateCalculatedValues();
  return bucket;
}

// An excavator read from its file, with what the tests set or read opened up.
class CabExcavator : public CExcavator {
public:
  explicit CabExcavator(CXMLMachineFile& file) : CExcavator(L"Digger", file) { UpdateParametersFromXML(file); }
  ~CabExcavator() override { EndSimulatorPlayback(); }

  using CExcavator::CalcRawValues;
  using CExcavator::UpdatePOIs;
  using CMachine::SetSimulatorActive;

  // `sensor` (which the machine then owns) takes the primary sensor's place; the old one goes.
  void ReplacePrimary(CPositionSensor* sensor)
  {
    CPositionSensor* old = m_primarySensor;
    std::replace(m_positionSensors.begin(), m_positionSensors.end(), old, sensor);
    if (std::find(m_positionSensors.begin(), m_positionSensors.end(), sensor) == m_positionSensors.end())
      m_positionSensors.push_back(sensor);
    m_primarySensor = sensor;
    if (old != static_cast<CPositionSensor*>(m_noPositionSensor))
      delete old;
  }
  DWORD& TextFlags(int area) { return m_contextMenuFlags[area]; }
  CAsciiIO* AsciiOutput() { return m_asciiIO; }
  CString AttachmentText()
  {
    std::lock_guard hold(m_machineTextLock);
    return m_attachmentText;
  }
  CString& MachineTextSlot(MachineTextSlot slot) { return m_machineTexts[slot]; }
  void SetBodyPose(double north, double east, double elevation, double pitch, double roll, double bearing)
  {
    m_mainSlope = pitch;
    m_crossSlope = roll;
    {
      CSingleLock hold(&m_positionLock, TRUE);
      m_heading = bearing;
    }
    const geo_nee origin{0.0, 0.0, 0.0};
    m_bodyTrans.Set(origin, -pitch, roll, bearing, east, north, elevation, 1.0, 0.0, 0.0);
  }
  CGeo7PTrans& BodyTrans() { return m_bodyTrans; }
  std::vector<CPositionSensor*>& PositionSensors() { return m_positionSensors; }
  VU21BitmapButton*& SelectBucketButton() { return m_selectBucketButton; }
  VU21BitmapButton*& BucketReferenceButton() { return m_bucketReferenceButton; }
  int ControlMenuFirstID() const { return m_controlMenuFirstID; }
  int ContextMenuFirstID() const { return m_contextMenuFirstID; }
  int BucketAddEditMenuID() const { return m_bucketAddEditMenuID; }
  const std::vector<CGeoPoint>& PlanBody() const { return m_planBodyOutline; }
  const std::vector<CGeoPoint>& BucketOutline() const { return m_bucketOutline; }
  double SimulatorPitchOffset() const { return m_simulatorPitchOffset; }
};

} // namespace excavtest
