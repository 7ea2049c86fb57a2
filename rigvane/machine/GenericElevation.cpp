// The generic elevation machine: its receiver, its control data and its simulator.
#include "rigvane/machine/GenericElevation.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "tessam/GeoSurfaceIterator.h"

#include <vector>

CGenericElevation::CGenericElevation(const CString& name, CXMLMachineFile& file)
    : CMachine(name, file), m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  // The receiver's record is written back as it was read: a file without one stays without.
  m_gps = CreateOwnReceiver(file, kReceiverName);
  SetPlaceholderOutline();
}

CGenericElevation::CGenericElevation() : m_simulatorSeams(std::make_unique<GPSSimulatorSeams>()) {}

CGenericElevation::~CGenericElevation()
{
  // The playback, the workers and the event thread read the receiver: they stop before it goes.
  EndSimulatorPlayback();
  StopAvoidanceThread();
  StopDesignTransitionThread();
  ShutDownEventThread(false);
  m_primarySensor = m_noPositionSensor;
  m_secondarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  delete m_gps;
  m_gps = nullptr;
}

void CGenericElevation::BuildXML(CXMLMachineFile& file) { CMachine::BuildXML(file); }

void CGenericElevation::SetSimulatorSeams(const GPSSimulatorSeams& seams) { *m_simulatorSeams = seams; }

bool CGenericElevation::CalcControlData()
{
  CGeoPoint point(0.0, 0.0, 0.0);
  PrimaryPointOfInterest(point, true);

  CGeoPoint design;
  double along = GEO_UNSET;
  double across = GEO_UNSET;
  m_primarySensor->ElevationIterator().Intersection(point, Bearing(), design, along, across);
  if (design.Elevation() == GEO_UNSET)
    return false;
  m_mainSlope = along;

  const double cutFill = design.Elevation() - point.Elevation();
  if (m_bodyCrossSlopeSensor->GetCommsState() != COMMS_CONNECTED) {
    m_mainSlope = 0.0;
    m_crossSlope = 0.0;
  }
  m_implement->SetElevation(cutFill);
  return true;
}

bool CGenericElevation::StartSimulator()
{
  StartReceiverSimulator(m_gps, kReceiverName, *m_simulatorSeams, false);
  return true;
}
