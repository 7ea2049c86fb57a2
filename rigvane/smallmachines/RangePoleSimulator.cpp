// CRangePole: the simulator switch. The real receiver or total station is held aside while a
// simulator of the same kind stands in for it, and comes back when the simulator stops; a
// restart while simulating replaces only the running simulator.
#include "rigvane/smallmachines/RangePole.h"

#include "dovrel/gnss/DifferentialGPSSimulators.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/GenericNMEAGPSSimulator.h"
#include "dovrel/gnss/LaserAugmentedSimulator.h"
#include "dovrel/totalstation/TotalStationSimulator.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "tessam/GeoSurfaceIterator.h"

// The seams are copied into the object that StartSimulator hands to the constructors, so they must
// be set before the start. Only the CpzGPS, generic NMEA and plain GPS simulators receive them;
// the SBAS, code differential and total station ones do not.
void CRangePole::SetSimulatorSeams(const GPSSimulatorSeams& seams)
{
  *m_simulatorSeams = seams;
}

bool CRangePole::StartSimulator()
{
  // The document is built while the present sensor is still in place, because the simulator is
  // constructed from it after that sensor has been put aside or deleted.
  CXMLMachineFile document;
  document.NewDocument();
  BuildXML(document);

  CString name = m_primarySensor->Name();
  if (name.IsEmpty())
    name = kSensorName;
  // Like the name, the identifier and the elevation iterator are copied now: a restart deletes the
  // running simulator below, and both are still needed after that.
  const CString identifier = m_primarySensor->Identifier();
  const CGeoSurfaceIterator elevation = m_primarySensor->ElevationIterator();

  // The real sensor is kept aside the first time; a running simulator is replaced.
  const bool prism = m_totalStation != nullptr;
  if (m_receiver) {
    m_receiver->CloseComms();
    if (!m_simulatorWasActive)
      m_savedReceiver = m_receiver;
    else
      delete m_receiver;
    m_receiver = nullptr;
  }
  if (m_totalStation) {
    m_totalStation->CloseComms();
    if (!m_simulatorWasActive)
      m_savedTotalStation = m_totalStation;
    else
      delete m_totalStation;
    m_totalStation = nullptr;
  }
  // Neither the list nor the primary pointer may go on pointing at a sensor that has just been
  // deleted, so both are reset before the new one is built.
  m_positionSensors.clear();
  m_primarySensor = m_noPositionSensor;

  CGeoPoint start(0.0, 0.0, 0.0);
  const bool playback = SimulatorInPlaybackMode();
  CPositionSensor* simulator = nullptr;
  // m_totalStation is null by now, so the choice rests on the flag taken before the swap.
  if (prism) {
    m_totalStation = new CTotalStationSimulator(name, document, m_positionEvent, start, {}, identifier);
    simulator = m_totalStation;
  } else {
    // This second pointer reaches SetSteadyElevation through the simulator type, whichever branch
    // ran. An identifier that matches no branch gets the plain CGPSSimulator.
    CGPSSimulator* receiver = nullptr;
    if (identifier == CpzGPS::StaticIdentifier()) {
      auto* made = new CpzGPSSimulator(name, document, m_positionEvent, start, {}, playback, *m_simulatorSeams);
      m_receiver = made;
      receiver = made;
    } else if (identifier == CHalvexSBASGPS::StaticIdentifier()) {
      auto* made = new CSBASGPSSimulator(name, document, m_positionEvent, start, {}, playback);
      m_receiver = made;
      receiver = made;
    } else if (identifier == CHalvexCodeDifferentialGPS::StaticIdentifier()) {
      auto* made = new CHalvexCodeDiffGPSSimulator(name, document, m_positionEvent, start, {});
      m_receiver = made;
      receiver = made;
    } else if (identifier == CGenericNMEAGPS::StaticIdentifier()) {
      auto* made = new CGenericNMEAGPSSimulator(name, document, m_positionEvent, start, {}, playback,
                                                CGPS::ButtonFactory{}, *m_simulatorSeams);
      m_receiver = made;
      receiver = made;
    } else {
      auto* made = new CGPSSimulator(name, document, m_positionEvent, start, {}, playback, CGPS::ButtonFactory{},
                                     CGPS::AdjustmentDlgFactory{}, *m_simulatorSeams);
      m_receiver = made;
      receiver = made;
    }
    receiver->SetSteadyElevation(true);
    simulator = m_receiver;
  }

  UseOnly(simulator);
  simulator->SetElevationSurface(elevation.Surface(), false);
  CGeoSurfaceIterator& iterator = simulator->ElevationIterator();
  // The new simulator has an iterator of its own, so the earlier sensor's settings are carried
  // over before its comms open.
  iterator.SetAdditionalOffset(elevation.AdditionalOffset());
  iterator.SetReassessmentInterval(elevation.ReassessmentInterval());
  iterator.SetCalculationTolerance(elevation.CalculationTolerance());
  simulator->OpenComms(true);
  return true;
}

// Expects a running simulator, since the current sensor object is deleted before the saved one
// takes its place.
void CRangePole::StopSimulator()
{
  if (m_receiver) {
    m_receiver->CloseComms();
    delete m_receiver;
    m_receiver = m_savedReceiver;
    // Clearing the saved pointer leaves the restored sensor with one holder.
    m_savedReceiver = nullptr;
    UseOnly(m_receiver);
  }
  if (m_totalStation) {
    m_totalStation->CloseComms();
    delete m_totalStation;
    m_totalStation = m_savedTotalStation;
    m_savedTotalStation = nullptr;
    UseOnly(m_totalStation);
  }
  SetSimulatorActive(false);
}
