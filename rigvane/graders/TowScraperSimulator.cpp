// The tow scraper's simulator start: the receivers swapped for simulators made from a snapshot
// of the machine's own configuration. The front simulator moves the front bowl and carries the
// rear simulator along, which starts where the rear antenna sits relative to the front one; a
// total station on the front bowl is simulated alone. Stopping is the base class's.
#include "rigvane/graders/TowScraper.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/LaserAugmentedSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implements/Scraper.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/TotalStation.h"
#include "dovrel/totalstation/TotalStationSimulator.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "tessam/GeoLine.h"
#include "zentha/Geodesy.h"

#include <numbers>
#include <vector>

namespace tow_scraper_simulator {

namespace {

// The front simulator's centre of rotation: ahead of the front bowl's middle edge by the
// drawbar's reach to the tractor's front axle.
constexpr double kCentreOfRotationAhead = 2.5 + 0.1 + 0.8;
// The rear antenna's start behind the front one, besides the bowls' own offsets.
constexpr double kRearStartBehind = 5.0;
// The simulated receivers' motion limits (the rear one's tolerance is finer).
constexpr double kMaxHorizontalSpeed = 15.0;
constexpr double kMaxVerticalSpeed = 3.0;
constexpr DWORD kUpdateMs = 100;
constexpr int kRegressionCount = 20;
constexpr double kRearTolerance = 0.005;
// The front simulator's slope sensors' name.
constexpr const wchar_t* kSlopeName = L"Front Scraper";

} // namespace

} // namespace tow_scraper_simulator

using namespace tow_scraper_simulator;

void CTowScraper::SetSimulatorSeams(const GPSSimulatorSeams& seams)
{
  *m_simulatorSeams = seams;
}

bool CTowScraper::StartSimulator()
{
  if (!m_frontScraper)
    return false;
  CScraper& front = *m_frontScraper;
  // 1. The receivers close; the event thread reads the sensors between its wake-ups, so the swap
  // happens within none.
  m_primarySensor->CloseComms();
  if (m_rearSensor)
    m_rearSensor->CloseComms();
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  m_primarySensor = m_noPositionSensor;

  // 2. A snapshot of the machine.
  CXMLMachineFile document;
  document.NewDocument();
  BuildXML(document);

  // 3. The real receivers go.
  const CString frontName = m_frontSensor ? m_frontSensor->Name() : CString(kFrontName);
  front.SetCrossSlopeSensor(nullptr);
  front.SetMainSlopeSensor(nullptr);
  m_positionSensors.clear();
  if (m_frontSensor != m_noPositionSensor)
    delete m_frontSensor;
  m_frontSensor = nullptr;
  const bool hadRear = m_rearSensor != nullptr;
  CString rearName, rearType;
  if (m_rearSensor) {
    rearName = m_rearSensor->Name();
    rearType = m_rearSensor->Identifier();
    delete m_rearSensor;
    m_rearSensor = nullptr;
  }

  // 4. The front receiver's record (exactly that name: the reader falls back to another's).
  XMLPositionSensor record;
  record.Name = frontName;
  const bool found = document.ExtractRecord(record, 0) && record.Name == frontName;
  CGeoPoint centre;
  front.MidEdge(centre, false);
  centre.SetGrid(centre.Northing() + kCentreOfRotationAhead, centre.Easting(), centre.Elevation());

  const bool playback = SimulatorInPlaybackMode();
  CGeoPoint origin(0.0, 0.0, 0.0);
  std::vector<CPositionSensorSimulator*> companions;
  CPositionSensor* frontSimulator = nullptr;
  CPositionSensorSimulator* frontMotion = nullptr;
  CGPSSimulator* frontGnss = nullptr;
  CGPSSimulator* rearGnss = nullptr;
  if (found && record.Type == CTotalStation::StaticIdentifier()) {
    // 5. A total station: no rear simulator.
    auto* station = new CTotalStationSimulator(frontName, document, m_positionEvent, origin, companions,
                                               CHalvexRoboticTS::StaticIdentifier());
    frontSimulator = station;
    frontMotion = station;
  } else {
    // 6. The rear simulator first, carried by the front one.
    if (hadRear && m_rearScraper) {
      CScraper& rear = *m_rearScraper;
      CGeoPoint start(rear.SensorOffsetAhead() - front.SensorOffsetAhead() - kRearStartBehind,
                      rear.SensorOffsetRight() - front.SensorOffsetRight() - rear.Width() / 2.0 +
                          front.Width() / 2.0,
                      rear.SensorOffsetAbove() - front.SensorOffsetAbove());
      if (rearType == CGPS::StaticIdentifier())
        rearGnss = new CGPSSimulator(rearName, document, m_rearSensorEvent, start, {}, playback,
                                     CGPS::ButtonFactory{}, CGPS::AdjustmentDlgFactory{}, *m_simulatorSeams);
      else
        rearGnss = new CpzGPSSimulator(rearName, document, m_rearSensorEvent, start, {}, playback,
                                       *m_simulatorSeams);
      rearGnss->SetOnIndependentBlade(true);
      rearGnss->SetMountPosition(SMP_IMPLEMENT_RIGHT);
      rearGnss->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount,
                                    kRearTolerance);
      m_rearSensor = rearGnss;
      companions.push_back(rearGnss);
    }
    if (found && record.Type == CpzGPS::StaticIdentifier())
      frontGnss = new CpzGPSSimulator(frontName, document, m_positionEvent, origin, companions, playback,
                                      *m_simulatorSeams);
    else
      frontGnss = new CGPSSimulator(frontName, document, m_positionEvent, origin, companions, playback,
                                    CGPS::ButtonFactory{}, CGPS::AdjustmentDlgFactory{}, *m_simulatorSeams);
    frontGnss->SetOnIndependentBlade(true);
    frontSimulator = frontGnss;
    frontMotion = frontGnss;
  }
  // 7.
  frontMotion->SetOffsetToCentreOfRotation(centre.Northing(), centre.Easting(), centre.Elevation());

  // 8. Two antennas on the selected bowl: the simulated antenna line follows them, and the
  // simulator's slope sensors feed the front bowl.
  if (found && frontGnss &&
      (record.Type == CpzGPS::StaticIdentifier() || record.Type == CGPS::StaticIdentifier())) {
    XMLImplement implement;
    implement.Name = Implement()->Name();
    if (document.ExtractRecord(implement, 0) && implement.PointsOfInterest.size() > 1) {
      const XMLOffset3D& a = implement.PointsOfInterest[0];
      const XMLOffset3D& b = implement.PointsOfInterest[1];
      CGeoLine line(CGeoPoint(a.Ahead, a.Right, a.Above),
                    CGeoPoint(b.Ahead, b.Right + implement.Width, b.Above));
      frontGnss->SetOstrevelOrientationOffset(
          geo_normalised_bearing(std::numbers::pi / 2 - line.GridAzimuth()));
      CGPS& receiver = *frontGnss;
      if (CSlopeSensor* cross = receiver.GetSlopeSensor(SLOPE_AXIS_CROSS, kSlopeName, SLOPE_MOUNT_ANY))
        front.SetCrossSlopeSensor(cross);
      else if (CSlopeSensor* main = receiver.GetSlopeSensor(SLOPE_AXIS_MAIN, kSlopeName, SLOPE_MOUNT_ANY))
        front.SetMainSlopeSensor(main);
    }
  }

  // 9. The simulators in the machine's list, the front first.
  m_frontSensor = frontSimulator;
  m_primarySensor = frontSimulator;
  m_positionSensors.push_back(frontSimulator);
  if (m_rearSensor) {
    m_positionSensors.push_back(m_rearSensor);
    m_rearSensor->OpenComms(true);
    m_rearSensor->UpdateDisplayAuto(true);
  }
  frontSimulator->SetMountPosition(SMP_IMPLEMENT_LEFT);
  frontSimulator->OpenComms(true);
  frontSimulator->UpdateDisplayAuto(true);
  return true;
}
