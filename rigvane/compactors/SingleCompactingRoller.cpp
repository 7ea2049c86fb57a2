// The single-drum roller model: its receiver, its setup pages and its simulator.
#include "rigvane/compactors/SingleCompactingRoller.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/SwitchesDlg.h"

CSingleCompactingRoller::CSingleCompactingRoller(const CString& name, CXMLMachineFile& file)
    : CMachine(name, file), m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  // The receiver's record of any type is written back as it was read: a file without one stays
  // without, and the receiver takes the record's defaults.
  m_receiver = CreateOwnReceiver(file, kReceiverName);
  SetPlaceholderOutline();
}

CSingleCompactingRoller::CSingleCompactingRoller() : m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
}

CSingleCompactingRoller::~CSingleCompactingRoller()
{
  // The playback, the workers and the event thread reach the receiver: they stop before it goes.
  // The pages are the wizard's.
  EndSimulatorPlayback();
  StopAvoidanceThread();
  ShutDownEventThread(true);
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  delete m_receiver;
  m_receiver = nullptr;
}

void CSingleCompactingRoller::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString&,
                                            SensorMountPoint, CMachineOptionsDlg*)
{
  pages.clear();
  m_radioPage = new CGNSSRadioDlg();
  // The page edits the radio of this machine's own receiver record, which its own default name
  // would miss.
  m_radioPage->m_gpsName = kReceiverName;
  pages.push_back(m_radioPage);
  m_switchesPage = new CSwitchesDlg();
  pages.push_back(m_switchesPage);
}

bool CSingleCompactingRoller::StartSimulator()
{
  // Unlike the soil compactor's, the simulator moves by itself also while the machine replays a log.
  StartReceiverSimulator(m_receiver, kReceiverName, *m_simulatorSeams, false);
  return true;
}

void CSingleCompactingRoller::SetSimulatorSeams(const GPSSimulatorSeams& seams)
{
  *m_simulatorSeams = seams;
}
