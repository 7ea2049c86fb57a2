// What the snow groomer tests share: fixture machine files, attitude sensors whose readings the
// test sets, a receiver whose precisions the test decides, and the groomer with its protected
// parts opened for the tests (set up as the factory sets it up).
#pragma once

#include "dovrel/comms/AsciiIO.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/implements/SnowPlough.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "rigvane/smallmachines/SnowGroomer.h"
#include "vesk/data/VeskMachinePosition.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace groomertest {

// The machine's name in the fixture files, which the groomer reads its header by.
constexpr const wchar_t* kGroomerName = L"Groomer 2";

struct GroomerFileSpec {
  CString positionInput = L"Generic";
  CString sensorInput = L"None";
  CString mountPoint = L"Body";
  CString elevationImplement;
  CString controlType = L"None";
  double bladeWidth = 3.6;
  // The right antenna's entry on the blade record: above, ahead, right (none when empty).
  std::optional<XMLOffset3D> rightAntenna;
  std::optional<XMLSnowGroomer> record;
  std::optional<double> toFront;
};

inline XMLOffset3D RightAntenna(double above, double ahead, double right)
{
  XMLOffset3D antenna;
  antenna.Name = CSnowPlough::kRightAntenna;
  antenna.Above = above;
  antenna.Ahead = ahead;
  antenna.Right = right;
  return antenna;
}

inline std::unique_ptr<CXMLMachineFile> GroomerFile(const GroomerFileSpec& spec)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = CSnowGroomer::StaticIdentifier();
  header.Name = kGroomerName;
  header.CurrentPositionInput = spec.positionInput;
  header.CurrentSensorInput = spec.sensorInput;
  header.CurrentSensorType = L"GPS";
  header.CurrentMountPoint = spec.mountPoint;
  header.CurrentControlType = spec.controlType;
  header.ElevationImplement = spec.elevationImplement;
  file->CreateHeader(header);
  XMLImplement blade;
  blade.Name = CSnowGroomer::kBladeName;
  blade.Type = CSnowPlough::StaticIdentifier();
  blade.Width = spec.bladeWidth;
  if (spec.rightAntenna)
    blade.PointsOfInterest.push_back(*spec.rightAntenna);
  file->CreateRecord(blade);
  if (spec.record)
    file->CreateRecord(*spec.record);
  if (spec.toFront)
    file->CreateDoubleElement(L"ToFront", *spec.toFront);
  return file;
}

// An attitude sensor of the test's: its reading and its online state are what the test set.
class ScriptedAttitudeSensor : public vendrak::CAttitudeSensor {
public:
  std::uint8_t GetSensorID() const override { return 7; }
  std::uint64_t GetCaps() const override { return 0; }
  const std::string& GetName() const override { return m_name; }
  bool IsOnline() override { return online; }
  void SetSensorInUse() override {}
  SlopeType GetPitchType() override { return pitchType; }
  SlopeType GetRollType() override { return SlopeNone; }

  void Set(float pitch, float roll)
  {
    std::lock_guard<std::recursive_mutex> hold(InterfaceLock());
    StoreAttitudeFields(0.0f, pitch, roll, 0, true, true, 0.0f, 0.0f, 0.0f);
  }
  bool online = true;
  SlopeType pitchType = SlopeNone;

private:
  std::string m_name = "attitude";
};

// A receiver whose precisions are within tolerance or not as the test says, keeping the snow
// heights it is given to show.
class PrecisionSensor : public sensortest::TestSensor {
public:
  bool HorzPrecisionWithinTolerance() override { return horizontal; }
  bool VertPrecisionWithinTolerance() override { return vertical; }
  void UpdateCut(double value) override { cut = value; }
  void UpdateCustomFloatValue(UINT key, double value) override { custom[key] = value; }
  bool horizontal = true;
  bool vertical = true;
  double cut = 0.0;
  std::map<UINT, double> custom;
};

// A receiver whose position, fix bits and correction link the test sets.
class FixReceiver : public CGPS {
public:
  FixReceiver(CXMLMachineFile& file, HANDLE event) : CGPS(L"Body", file, event) {}
  bool GetPosition(CGeoPoint& out) override
  {
    out = CGeoPoint(1000.0, 2000.0, 100.0);
    return readable;
  }
  WORD PosFix() override { return fix; }
  int LinkCorrectionAge() override { return 7; }
  double LinkQuality() override { return 93.25; }
  bool readable = true;
  WORD fix = 0;
};

class TestGroomer : public CSnowGroomer {
public:
  TestGroomer(const CString& name, CXMLMachineFile& file, const CSensorClock* outputClock = nullptr)
      : CSnowGroomer(name, file, outputClock)
  {
    UpdateParametersFromXML(file);
  }
  using CSnowGroomer::MachineRollCompensatedSensorPitch;
  using CSnowGroomer::UpdatePOIs;
  // The snow height the primary plough's left edge shows, and the blade's and the body's
  // centres in grid, read under the lock the event thread's passes hold.
  double LockedLeftCutFill()
  {
    CSingleLock hold(&m_machineLock, TRUE);
    return LeftCutFill();
  }
  // The site record the groomer makes of its last pass.
  void LockedSiteRecord(qelv_vesk::VeskMachinePosition& record)
  {
    CSingleLock hold(&m_machineLock, TRUE);
    UpdateVeskMachineData(record);
  }
  // The body's frame as the last pass left it.
  CGeo7PTrans LockedBody()
  {
    CSingleLock hold(&m_machineLock, TRUE);
    return Body();
  }
  // The body's left and right edges in grid, as the two-point record carries them.
  void LockedBodyEdges(CGeoPoint& left, CGeoPoint& right)
  {
    CSingleLock hold(&m_machineLock, TRUE);
    BodyLeftPOI(left, true);
    BodyRightPOI(right, true);
  }
  void LockedPoints(CGeoPoint& blade, CGeoPoint& body)
  {
    CSingleLock hold(&m_machineLock, TRUE);
    m_blade->GetPrimaryPOI(blade, true);
    BodyCenterPOI(body, true);
  }

  void SetAttitudeSensors(vendrak::CAttitudeSensor* body, vendrak::CAttitudeSensor* boom,
                          vendrak::CAttitudeSensor* blade)
  {
    m_bodySensor = body;
    m_boomSensor = boom;
    m_bladeSensor = blade;
  }
  // The body pose, as a position pass leaves it: the antenna at `antenna` with the given heading.
  void Pose(CGeoPoint antenna, double heading, double mainSlope = 0.0, double crossSlope = 0.0)
  {
    UpdatePosition(antenna, heading, 0.0, crossSlope, mainSlope);
  }
  // The receiver becomes the test's (the groomer owns it).
  template <class Sensor> Sensor* UseReceiver(Sensor* sensor)
  {
    m_positionSensors.clear();
    delete m_gnss;
    m_gnss = sensor;
    m_primarySensor = sensor;
    m_positionSensors.push_back(sensor);
    return sensor;
  }
  PrecisionSensor* UsePrecisionSensor() { return UseReceiver(new PrecisionSensor()); }
  CAsciiIO* AsciiOutput() { return m_asciiIO; }
  double BodyWidthInForce() { return m_bodyWidth; }
};

} // namespace groomertest
