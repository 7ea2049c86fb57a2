// The tow scraper model: construction from the machine file, its records and its capability
// answers.
#include "rigvane/graders/TowScraper.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/implements/Scraper.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/propulsion/Wheels.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "dovrel/totalstation/TotalStation.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "platform/mfc/Afx.h"
#include "rigvane/machine/NoPositionSensor.h"

namespace tow_scraper {

namespace {

constexpr const wchar_t* kVendrak = L"Vendrak";

// Motion limits of the receivers: (horizontal m/s, vertical m/s, update ms, regression count,
// tolerance m); the machine's path takes fewer points and a coarser tolerance.
struct Motion {
  double horizontal;
  double vertical;
  DWORD updateMs;
  int regression;
  double tolerance;
};
constexpr Motion kReceiverMotion{15.0, 3.0, 100, 20, 0.015};
constexpr Motion kPathMotion{15.0, 3.0, 100, 6, 0.6};

// The combination a two-bowl machine starts in: each bowl on its own receiver.
constexpr unsigned kComboElevationElevation3D = 13007;

void SetMotion(CPositionSensor& sensor)
{
  const Motion& m = kReceiverMotion;
  sensor.SetMotionParameters(m.horizontal, m.vertical, m.updateMs, m.regression, m.tolerance);
}

} // namespace

} // namespace tow_scraper

using namespace tow_scraper;

// ---- Construction ----

CTowScraper::CTowScraper(const CString& name, CXMLMachineFile& file)
    : CMachine(name, file), m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  m_rearSensorEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  m_selectedScraperText = ResourceText(kFrontTextId, L"Front");
  try {
    // The front receiver: the file's first position-sensor record.
    XMLPositionSensor front;
    file.ExtractRecord(front, 0);
    const CString frontName = front.Name.IsEmpty() ? CString(kFrontName) : front.Name;
    if (front.Type == CpzGPS::StaticIdentifier())
      m_frontSensor = new CpzGPS(frontName, file, m_positionEvent);
    else if (front.Type == CTotalStation::StaticIdentifier())
      m_frontSensor = new CKorvelmMC(frontName, file, m_positionEvent);
    else
      m_frontSensor = new CGPS(frontName, file, m_positionEvent);
    SetMotion(*m_frontSensor);
    m_primarySensor = m_frontSensor;
    m_positionSensors.push_back(m_frontSensor);
    m_frontSensor->UpdateDisplayAuto(true);

    // The rear receiver and its bowl, only when the file names one.
    XMLPositionSensor rear;
    rear.Name = kRearName;
    if (file.ExtractRecord(rear, 0)) {
      if (rear.Type == CpzGPS::StaticIdentifier())
        m_rearSensor = new CpzGPS(kRearName, file, m_rearSensorEvent);
      else
        m_rearSensor = new CGPS(kRearName, file, m_rearSensorEvent);
      m_rearSensor->SetMountPosition(SMP_IMPLEMENT_RIGHT);
      m_positionSensors.push_back(m_rearSensor);
      SetMotion(*m_rearSensor);
      AddEvent(m_rearSensorEvent);
      m_rearSensor->UpdateDisplayAuto(true);
      m_rearScraper = new CScraper(kRearName, file, false);
      // A machine with two bowls starts with the rear one selected.
      SelectScraper(true);
    }

    m_wheels = new CWheels(file);
    m_propulsion = m_wheels;
    m_frontScraper = new CScraper(kFrontName, file, true);
    m_implement = m_frontScraper;

    const Motion& path = kPathMotion;
    m_path.SetMaxExpectedVelocities(path.horizontal, path.vertical);
    m_path.SetExpectedUpdateRate(path.updateMs);
    m_path.SetMaxRegressionCount(path.regression);
    m_path.SetMinPosTolerance(path.tolerance);
    m_twinBaselineAngle = 0.0;
  } catch (...) {
    // No destructor runs for a constructor that failed: what it made goes here.
    ReleaseTowScraperParts();
    CloseHandle(m_rearSensorEvent);
    m_rearSensorEvent = nullptr;
    throw;
  }
}

CTowScraper::CTowScraper() : m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  m_rearSensorEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  m_selectedScraperText = ResourceText(kFrontTextId, L"Front");
}

void CTowScraper::ReleaseTowScraperParts()
{
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  m_propulsion = m_noPropulsion;
  m_implement = m_noImplement;
  delete m_wheels;
  m_wheels = nullptr;
  delete m_frontScraper;
  m_frontScraper = nullptr;
  delete m_rearScraper;
  m_rearScraper = nullptr;
  if (m_frontSensor != m_noPositionSensor)
    delete m_frontSensor;
  m_frontSensor = nullptr;
  delete m_rearSensor;
  m_rearSensor = nullptr;
}

CTowScraper::~CTowScraper()
{
  // The workers and the event thread reach the receivers and the bowls: they stop before those
  // go, and the rear receiver's event is closed only once nothing waits on it.
  EndSimulatorPlayback();
  StopAvoidanceThread();
  StopDesignTransitionThread();
  ShutDownEventThread(true);
  ReleaseTowScraperParts();
  if (m_rearSensorEvent) {
    CloseHandle(m_rearSensorEvent);
    m_rearSensorEvent = nullptr;
  }
}

CString CTowScraper::ResourceText(UINT id, const wchar_t* fallback)
{
  CString text;
  if (!text.LoadString(id) || text.IsEmpty())
    text = fallback;
  return text;
}

void CTowScraper::SelectScraper(bool rear)
{
  const CString text = rear ? ResourceText(kRearTextId, L"Rear") : ResourceText(kFrontTextId, L"Front");
  std::lock_guard hold(m_machineTextLock);
  m_rearSelected = rear;
  m_selectedScraperText = text;
}

// ---- Persistence ----

void CTowScraper::BuildXML(CXMLMachineFile& file)
{
  CMachine::BuildXML(file);
  if (m_rearScraper)
    m_rearScraper->BuildXML(file);
}

void CTowScraper::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // A save that reapplies the file reads it on the UI thread while the event thread passes: the
  // rear bowl, the combination, the rear receiver's mount and the rear path its passes read change
  // between two of them (the base takes the lock again, recursively).
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  if (m_rearScraper) {
    m_rearScraper->UpdateParametersFromXML(file);
    m_currentCombination = kComboElevationElevation3D;
  }
  // The base may restore another combination from the file.
  CMachine::UpdateParametersFromXML(file);
  // The rear receiver reads its mount from its record's "MountedOn", which names the bowl, not a
  // mount point: it stays on the right, where the rear bowl's cut is read.
  if (m_rearSensor)
    m_rearSensor->SetMountPosition(SMP_IMPLEMENT_RIGHT);
  if (!m_isVirtual && (m_positionInput == kVendrak || m_sensorInput == kVendrak))
    vendrak::CSensorFactory::Instance().Enable2DMode(false, true);
  if (m_rearScraper) {
    m_rearPath.Reset(true, nullptr);
    m_rearPath.SetBearing(Bearing());
  }
  CreateDrawingPolys();
}

// ---- Capabilities ----

bool CTowScraper::SensorLeftAndRightMountOK(const CString& sensor)
{
  return sensor == CGPS::StaticIdentifier();
}

bool CTowScraper::SensorDualScraperOK(const CString& sensor)
{
  return sensor == CGPS::StaticIdentifier() || sensor == CpzGPS::StaticIdentifier();
}

// ---- The selected bowl ----

CImplement* CTowScraper::Implement()
{
  if (m_rearSelected && m_rearScraper)
    return m_rearScraper;
  return CMachine::Implement();
}

CPositionSensor* CTowScraper::PrimarySensor()
{
  if (m_rearSelected && m_rearSensor)
    return m_rearSensor;
  return CMachine::PrimarySensor();
}
