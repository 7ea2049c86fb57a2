// The scraper machine's simulated receivers: its own simulator start and the two simulator
// machine types.
#include "rigvane/graders/ScraperMachineSim.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/kordel/Kordel.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/machine/NoPositionSensor.h"

#include <vector>

namespace scraper_machine_sim {

namespace {

// The rear simulator starts this far south of the front one.
constexpr double kRearStartSouth = 3.0;

// One set of limits in the argument order of SetMotionParameters, so MakeSimulator can pass it
// straight through. The two sets share the update time and the regression count; the switched one
// halves the horizontal figure (15 against 30), raises the vertical one from 0.5 to 3.0 and
// tightens the tolerance from 0.015 to 0.005.
struct Motion {
  double horizontal, vertical;
  DWORD updateMs;
  int regression;
  double tolerance;
};
constexpr Motion kReceiverMotion{30.0, 0.5, 100, 20, 0.015};
constexpr Motion kSwitchedMotion{15.0, 3.0, 100, 20, 0.005};

// Returns a raw pointer that the caller owns; in this machine DropReceivers deletes it.
CGPSSimulator* MakeSimulator(const wchar_t* name, CXMLMachineFile& file, HANDLE event, CGeoPoint start,
                             std::vector<CPositionSensorSimulator*> linked, bool playback, const Motion& m,
                             const GPSSimulatorSeams& seams)
{
  auto* simulator = new CGPSSimulator(name, file, event, start, std::move(linked), playback,
                                      CGPS::ButtonFactory{}, CGPS::AdjustmentDlgFactory{}, seams);
  simulator->SetMotionParameters(m.horizontal, m.vertical, m.updateMs, m.regression, m.tolerance);
  return simulator;
}

} // namespace

} // namespace scraper_machine_sim

using namespace scraper_machine_sim;

void CScraperMachine::SetSimulatorSeams(const GPSSimulatorSeams& seams)
{
  *m_simulatorSeams = seams;
}

void CScraperMachine::UseSimulatedReceivers(CXMLMachineFile& file, bool playback, bool switched)
{
  const Motion& motion = switched ? kSwitchedMotion : kReceiverMotion;
  // The rear simulator is made first because the front one takes its pointer in the linked list.
  // DropReceivers deletes in the opposite order, front and then rear.
  CGPSSimulator* rear =
      MakeSimulator(kRearReceiverName, file, m_scraperEvent, CGeoPoint(-kRearStartSouth, 0.0, 0.0), {},
                    playback, motion, *m_simulatorSeams);
  CGPSSimulator* front = MakeSimulator(kFrontReceiverName, file, m_positionEvent, CGeoPoint(0.0, 0.0, 0.0),
                                       {rear}, playback, motion, *m_simulatorSeams);
  m_frontReceiver = front;
  m_rearReceiver = rear;
  m_primarySensor = front;
  front->SetValveControlInterface(m_controlBox);
  rear->SetValveControlInterface(m_controlBox);
  m_positionSensors.clear();
  m_positionSensors.push_back(front);
  // In single mode the rear simulator still exists and m_rearReceiver points to it, so code that
  // walks the sensor list and code that uses the member see different sets.
  if (m_dualMode)
    m_positionSensors.push_back(rear);
  m_surveySensor = front;
}

void CScraperMachine::DropReceivers(bool close)
{
  // Everything that refers to the receivers is turned away before they are deleted. The primary
  // sensor goes to the machine's placeholder and not to null, while the survey sensor becomes null
  // until UseSimulatedReceivers chooses the front one.
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  m_surveySensor = nullptr;
  for (CGPS** receiver : {&m_frontReceiver, &m_rearReceiver}) {
    if (!*receiver)
      continue;
    if (close)
      (*receiver)->CloseComms();
    delete *receiver;
    *receiver = nullptr;
  }
}

bool CScraperMachine::StartSimulator()
{
  if (!m_frontScraper)
    return false;
  // The event thread reads the receivers between its wake-ups: the swap happens within none.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CXMLMachineFile document;
  document.NewDocument();
  // The machine's current state is written out while the real receivers still exist; the
  // simulators are then built from this document and not from the machine file on disk.
  BuildXML(document);
  DropReceivers(true);
  const struct {
    const wchar_t* receiver;
    const wchar_t* bowl;
  } records[] = {{kFrontReceiverName, kFrontScraperName}, {kRearReceiverName, kRearScraperName}};
  for (const auto& r : records) {
    XMLGPS gps;
    gps.Name = r.receiver;
    // ExtractRecord fills the same object that carries the name looked for, so a hit counts only
    // when the name still matches, and the name is set again before writing. A record that is
    // missing or can't be modified is created instead.
    const bool found = document.ExtractRecord(gps, 0) && gps.Name == r.receiver;
    gps.Name = r.receiver;
    gps.MountedOn = r.bowl;
    if (!found || !document.ModifyRecord(gps, 0))
      document.CreateRecord(gps);
  }
  XMLAgScraper bowls;
  bowls.Scrapers = m_dualMode ? 2 : 1;
  document.ModifyRecord(bowls, true, 0);
  UseSimulatedReceivers(document, SimulatorInPlaybackMode(), true);
  return true;
}

// ---- Simulated from the start ----

CScraperMachineSim::CScraperMachineSim(const CString& name, CXMLMachineFile& file)
    : CScraperMachine(name, file, false)
{
  // The base constructor has already made its own receivers; they are deleted without a CloseComms
  // and replaced from the same file, with the wider horizontal limit of a machine that starts
  // simulated.
  DropReceivers(false);
  UseSimulatedReceivers(file, false, false);
}

void CScraperMachineSim::SensorConnectFinished()
{
  CMachine::SensorConnectFinished();
  SetSimulatorActive(true);
}

// ---- Live simulation ----

CScraperMachineLiveSim::CScraperMachineLiveSim(const CString& name, CXMLMachineFile& file)
    : CScraperMachine(name, file, true)
{
}

bool CScraperMachineLiveSim::KeyPressed(unsigned char key)
{
  for (CGPS* receiver : {m_frontReceiver, m_rearReceiver})
    if (receiver)
      receiver->KeyPressed(key);
  return false;
}

void CScraperMachineLiveSim::CalcHeading(double minimumMove)
{
  // The base's result is overwritten, not blended. The receiver is asked before the position lock
  // is taken, so the lock covers just the store to m_heading.
  CMachine::CalcHeading(minimumMove);
  double heading = 0.0;
  if (!m_frontReceiver || !m_frontReceiver->GetHeading(heading))
    heading = 0.0;
  CSingleLock hold(&m_positionLock, TRUE);
  m_heading = heading;
}
