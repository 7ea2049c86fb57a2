// What the excavator guidance tests share: an excavator made from a fixture machine file with
// one 1.2 m bucket (or what the test gives), opened up for the tests (on the excavator tests'
// open excavator), with the GNSS simulator as its main sensor and its pose set as a position
// update sets it.
#pragma once

#include "dovrel/compass/TnrCompass.h"
#include "dovrel/implement/ExcavatorAttachment.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/vendrak/HobriskSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/excavators/Excavator.h"
#include "rigvane/tests/excavators/ExcavatorTestSupport.h"
#include "rigvane/tests/support/MachineTestSupport.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

namespace excavatorguidancetest {

struct ExcavatorSpec {
  WORD flags = 0;
  double bucketWidth = 1.2;
  double bucketLength = 1.5;
  double stickLength = 3.0;
  double boomLength = 5.0;
  double secondaryBoomLength = 0.0;
};

inline std::unique_ptr<CXMLMachineFile> ExcavatorFile(const ExcavatorSpec& spec)
{
  XMLExcavator record;
  record.Flags = spec.flags;
  record.StickLength = spec.stickLength;
  record.BoomLength = spec.boomLength;
  record.SecondaryBoomLength = spec.secondaryBoomLength;
  record.Attachments.push_back(
      excavatortest::NamedAttachment(L"Ditch", 0, spec.bucketLength, spec.bucketWidth));
  record.CurrentBucket = L"Ditch";
  excavatortest::ExcavatorFileSpec file;
  file.excavator = &record;
  return excavatortest::ExcavatorFile(file);
}

// The excavator tests' open excavator with the guidance parts opened too; the sensors a test
// lends it are handed back before the excavator goes.
class TestExcavator : public excavatortest::OpenExcavator {
public:
  using OpenExcavator::OpenExcavator;
  ~TestExcavator() override { ReturnLentSensors(); }

  using CExcavator::Adjust2DSurfaceProfile;
  using CExcavator::CalcControlData;
  using CExcavator::CalcSlewLimits;
  using CExcavator::GetRawHobriskLaserHeight;
  using CExcavator::GetSubSurface;
  using CExcavator::ReferenceToBucket;
  using CMachine::Set2DMode;

  // The stored primary pair of a slot (0, 1 for types 1 and 4, 2, 3).
  PointOfInterestName Slot(int slot) const { return {m_poiImplement[slot], m_poiName[slot]}; }
  void LendLaserReceiver(vendrak::CHobriskSensor* receiver) { m_hobriskSensor = receiver; }
  void LendCompass(CTnrCompass* compass) { m_compass = compass; }
  void SetExternalAngleSource(bool on) { m_externalAngleSource = on; }
  CGeoTIN* SubSurfaceTIN() const { return m_subSurfaceTIN; }
  CGeoPoint SubSurfaceCentre() const { return m_subSurfaceCentre; }
  CGeoRoad* LastSteeringSurface() const { return m_lastSteeringSurface; }
  CGeoTIN* TransformedTIN() const { return m_transformedTIN; }
  void SetCombination(unsigned combination) { m_currentCombination = combination; }
  // The lock an event pass holds while it moves the arm.
  CCriticalSection& MachineLock() { return m_machineLock; }

private:
  void ReturnLentSensors()
  {
    m_hobriskSensor = nullptr;
    if (m_compass && m_headingSensor == m_compass)
      m_headingSensor = nullptr;
    m_compass = nullptr;
  }
};

inline std::unique_ptr<TestExcavator> MakeExcavator(CXMLMachineFile& file)
{
  auto machine = std::make_unique<TestExcavator>(L"Digger", file);
  machine->UpdateParametersFromXML(file);
  return machine;
}

// An excavator from the fixture file with the GNSS simulator of the machine tests as its main
// sensor, under a calibrated site localization.
struct PosedExcavator {
  explicit PosedExcavator(const ExcavatorSpec& spec = {})
      : file(ExcavatorFile(spec)), machine(MakeExcavator(*file)),
        simulator(machine->UseSimulator(*file, CGeoPoint(1000, 2000, 100)))
  {
  }

  // A position update: the main antenna at `position`, the body heading and attitude, the arm's
  // absolute angles, then the reference points.
  void Pose(CGeoPoint position, double heading, double boom, double stick, double attachment,
            double roll = 0.0, double pitch = 0.0)
  {
    simulator->ChangeSimulatorPos(position);
    machine->UpdateArmAngles(boom, 0.0, stick, attachment, 0.0);
    machine->UpdatePosition(position, heading, 0.0, roll, pitch);
  }
  // The attachment's edge points in grid.
  CGeoPoint Left()
  {
    CGeoPoint p;
    machine->Attachment()->LeftEdge(p, true, false);
    return p;
  }
  CGeoPoint Mid()
  {
    CGeoPoint p;
    machine->Attachment()->MidEdge(p, true);
    return p;
  }
  CGeoPoint Right()
  {
    CGeoPoint p;
    machine->Attachment()->RightEdge(p, true, false);
    return p;
  }

  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<TestExcavator> machine;
  rigvanetest::MachineGPSSimulator* simulator; // the machine's
};

// A laser receiver whose raw words a test sets.
class Receiver : public vendrak::CHobriskSensor {
public:
  std::uint8_t GetSensorID() const override { return 255; }
  std::uint64_t GetCaps() const override { return 0; }
  const std::string& GetName() const override { return m_name; }
  bool IsOnline() override { return online; }
  void SetSensorInUse() override {}
  void Set(std::uint16_t heightWord, std::uint16_t statusWord)
  {
    std::lock_guard hold(InterfaceLock());
    StoreWords(heightWord, statusWord);
  }
  bool online = true;

private:
  std::string m_name = "Hobrisk";
};

} // namespace excavatorguidancetest
