// The excavator's simulator, playback, position log and ASCII output: a simulated dual-antenna
// receiver placed from the antenna offsets, the simulated machine put down on the design by its
// boom pivot, the five arm angles carried through the position log and its playback, and the
// boom pivot and bucket offsets on the ASCII output.
#include "rigvane/excavators/Excavator.h"

#include "dovrel/comms/AsciiIO.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/sensor/PositionSensor.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/Afx.h"
#include "rigvane/excavators/ExcavatorTextRules.h"
#include "rigvane/machine/MachineLogOutput.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoSurfaceIterator.h"

#include <algorithm>
#include <cmath>

namespace {

// ChangePosition settles the body on the design in at most this many passes, and stops once
// both slopes change by less than this (radians).
constexpr int kSettlePasses = 10;
constexpr double kSettleTolerance = 0.1;

// The body transform of a simulated excavator: pitched by `mainSlope`, rolled by `crossSlope`,
// turned to `bearing` and moved to `at`.
CGeo7PTrans SimulatedBody(double mainSlope, double crossSlope, double bearing, CGeoPoint at)
{
  const geo_nee origin{0.0, 0.0, 0.0};
  return CGeo7PTrans(origin, -mainSlope, crossSlope, bearing, at.Easting(), at.Northing(), at.Elevation(), 1.0,
                     0.0, 0.0);
}

} // namespace

void CExcavator::SetSimulatorSeams(const GPSSimulatorSeams& seams)
{
  m_simulatorSeams = std::make_unique<GPSSimulatorSeams>(seams);
}

bool CExcavator::StartSimulator()
{
  if (In2DMode()) {
    // The receivers stay where they are, virtual; the hub's sensors are the simulator's now.
    m_primarySensor->GoVirtual();
    if (CGPS* aux = m_primarySensor->GetAuxiliaryGPS())
      aux->GoVirtual();
    DeleteVendrakSensors();
    return true;
  }

  // The event thread reads the sensors between its wake-ups: the swap happens within none.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CGPSSimulator* simulator = SwapInGPSSimulator();
  simulator->SetOstrevelOrientationOffset(ExcavatorSimulatorAntennaBearing(m_mainAntennaOffset, m_auxAntennaOffset));
  // The offsets are right, ahead, above of the main antenna from the boom pivot.
  simulator->SetOffsetToCentreOfRotation(-m_mainAntennaOffset.y, -m_mainAntennaOffset.x, -m_mainAntennaOffset.z);

  if (m_track)
    m_track->SetAllowAlignmentSteering(true);
  simulator->OpenComms(true);
  return true;
}

CGPSSimulator* CExcavator::SwapInGPSSimulator()
{
  m_primarySensor->CloseComms();
  if (CGPS* aux = m_primarySensor->GetAuxiliaryGPS())
    aux->CloseComms();

  CXMLMachineFile document;
  document.NewDocument();
  BuildXML(document);

  CPositionSensor* old = m_primarySensor;
  const CString name = old->Name();
  CGeoPoint start(0.0, 0.0, 0.0);
  const GPSSimulatorSeams seams = m_simulatorSeams ? *m_simulatorSeams : GPSSimulatorSeams{};
  auto* simulator = new CGPSSimulator(name, document, m_positionEvent, start, std::vector<CPositionSensorSimulator*>{},
                                      SimulatorInPlaybackMode(), CGPS::ButtonFactory{}, CGPS::AdjustmentDlgFactory{},
                                      seams);
  std::replace(m_positionSensors.begin(), m_positionSensors.end(), old, static_cast<CPositionSensor*>(simulator));
  if (std::find(m_positionSensors.begin(), m_positionSensors.end(), simulator) == m_positionSensors.end())
    m_positionSensors.push_back(simulator);
  if (m_secondarySensor == old)
    m_secondarySensor = m_noPositionSensor;
  m_primarySensor = simulator;
  if (old != static_cast<CPositionSensor*>(m_noPositionSensor))
    delete old;
  return simulator;
}

void CExcavator::ChangePosition(CGeoPoint& position)
{
  const double heightOffset = m_excavator.MainOffsetAbove + m_excavator.BoomPivotHeightAboveTracks;
  if (!m_simulatorActive.load()) {
    for (CPositionSensor* sensor : m_positionSensors) {
      sensor->ChangeSimulatorPos(position);
      sensor->SetSimulatorHeightOffset(heightOffset);
    }
    return;
  }

  double bearing = GEO_UNSET;
  {
    CSingleLock hold(&m_positionLock, TRUE);
    bearing = m_heading;
  }
  if (bearing == GEO_UNSET || !std::isfinite(bearing))
    bearing = 0.0;
  m_path.Reset(true, nullptr);

  // The body settles on the design: the boom pivot over the target takes the design's slopes
  // there, which move the pivot, until the slopes hold still.
  CGeoPoint target(position);
  CGeoSurfaceIterator* design = PrimaryElevationIterator();
  if (design) {
    CGeoPoint onDesign;
    double along = GEO_UNSET, across = GEO_UNSET;
    design->Intersection(position, bearing, onDesign, along, across);
    if (onDesign.Ok3DGrid())
      target = onDesign;
  }
  double mainSlope = 0.0;
  double crossSlope = 0.0;
  for (int passNo = 0; design && passNo < kSettlePasses; ++passNo) {
    CGeo7PTrans body = SimulatedBody(mainSlope, crossSlope, bearing, target);
    CGeoPoint pivot = m_points[BoomPivotPoint];
    pivot.GridTransform(body);
    CGeoPoint hit;
    double along = GEO_UNSET, across = GEO_UNSET;
    design->Intersection(pivot, bearing, hit, along, across);
    if (along == GEO_UNSET || across == GEO_UNSET || !std::isfinite(along) || !std::isfinite(across))
      break;
    const bool settled = std::fabs(along - mainSlope) < kSettleTolerance && std::fabs(across - crossSlope) < kSettleTolerance;
    mainSlope = along;
    crossSlope = across;
    if (settled)
      break;
  }

  CGeo7PTrans body = SimulatedBody(mainSlope, crossSlope, bearing, target);
  CGeoPoint pivot = m_points[BoomPivotPoint];
  CGeoPoint sensorAt(-pivot.Northing(), -pivot.Easting(), -pivot.Elevation());
  sensorAt.GridTransform(body);
  m_primarySensor->ChangeSimulatorPos(sensorAt);
  m_primarySensor->SetSimulatorHeightOffset(heightOffset);
}

void CExcavator::OnSimulatorPlaybackUpdate()
{
  const ExcavatorArmAngles angles = ExcavatorLoggedAngles(PlaybackRecord());
  m_excavatorBoomAngle = angles.boom;
  m_excavatorSecondaryBoomAngle = angles.secondaryBoom;
  m_excavatorStickAngle = angles.stick;
  m_excavatorAttachmentAngle = angles.attachment;
  m_excavatorAttachmentRoll = angles.attachmentRoll;
  CMachine::OnSimulatorPlaybackUpdate();
}

void CExcavator::SetSimulatorHeightOffset(double)
{
  if (m_simulatorActive.load())
    m_primarySensor->SetSimulatorHeightOffset(m_excavator.MainOffsetAbove + m_excavator.BoomPivotHeightAboveTracks);
}

void CExcavator::OnDoMachineLogging(mblog_Position* record)
{
  if (!record)
    return;
  ExcavatorStoreLogAngles(ExcavatorArmAngles{m_excavatorBoomAngle, m_excavatorSecondaryBoomAngle, m_excavatorStickAngle,
                                             m_excavatorAttachmentAngle, m_excavatorAttachmentRoll},
                          *record);
}

void CExcavator::DoAsciiDataOutput()
{
  CMachine::DoAsciiDataOutput();
  if (!m_asciiIO || !m_asciiIO->CommsIsConnected())
    return;
  CGeoPoint pivotGrid;
  BoomPivotPt(pivotGrid, &m_bodyTrans);
  m_asciiIO->SetPosition2(pivotGrid);
  // Boom pivot to the primary point of interest, both in the machine frame.
  CGeoPoint pivot;
  BoomPivotPt(pivot);
  CGeoPoint poi;
  if (PrimaryPointOfInterest(poi, false) && poi.Ok3DGrid() && pivot.Ok3DGrid()) {
    CGeoLine line(pivot, poi);
    m_asciiIO->SetImplementOffsets(line.GridDeltaEast(), line.GridDeltaNorth(), line.GeoidVDistance());
  }
  m_asciiIO->SendPacket();
}
