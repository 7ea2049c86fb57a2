// The soil compactor model: construction from the machine file, its records, its setup pages and
// sensor buttons, its slopes (from the design surface while simulated), its avoidance outline,
// its as-built tyre tracks and its simulator.
#include "rigvane/compactors/Compactor.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/CompactorBlade.h"
#include "dovrel/implement/FixedBlade.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/propulsion/Wheels.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "platform/base/Sync.h"
#include "rigvane/compactors/CompactorOptionsDlg.h"
#include "rigvane/compactors/CompactorReceiver.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/RecordStore.h"
#include "rigvane/views/SensorButtonList.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurfaceIterator.h"

namespace compactor_model {

// The tyres' track width as a share of the drum's width.
constexpr double kTrackWidthShare = 0.305;

constexpr const wchar_t* kVendrak = L"Vendrak";
constexpr const wchar_t* kGeneric = L"Generic";
constexpr const wchar_t* kPageReceiverName = L"Implement Right";

// A text found under the id wins, and the built-in wording is used only when the lookup comes back
// empty, so a page label is never blank as long as the caller passes a non-empty fallback.
CString PageText(UINT id, const wchar_t* builtIn)
{
  const CString text = gnss_page::Text(id);
  return text.IsEmpty() ? CString(builtIn) : text;
}

} // namespace compactor_model

using namespace compactor_model;
// ---- Construction ----

CCompactor::CCompactor(const CString& name, CXMLMachineFile& file)
    : CMachine(name, file), m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  // The record is filled with the class defaults before the read, so a file without dimensions
  // gives a body of 5.0 by 3.6 by 3.0 m.
  ReadDimensions(file);

  XMLPositionSensor record;
  file.ExtractRecord(record, 0);
  // A sensor record without a name still yields a named receiver, because the sensor button later
  // identifies the receiver by Name().
  const CString receiverName = record.Name.IsEmpty() ? CString(kReceiverName) : record.Name;

  try {
    // The limits start zeroed, pass through Make and are then handed to Apply, so Make has to come
    // first.
    compactor_receiver::MotionLimits limits{};
    m_receiver = compactor_receiver::Make(record.Type, receiverName, file, m_positionEvent, false, limits);
    // The sensor list and m_primarySensor hold the same pointer as m_receiver. Ownership stays
    // with m_receiver, which is the one ReleaseParts deletes.
    m_positionSensors.push_back(m_receiver);
    m_primarySensor = m_receiver;
    compactor_receiver::Apply(limits, *m_receiver, m_path);

    // Wheels and drum are each kept twice: a typed pointer that owns the object and a base pointer
    // through which CMachine's code reaches it. Both must change together.
    m_wheels = new CWheels(file);
    m_propulsion = m_wheels;
    m_blade = new CCompactorBlade(kBladeName, file);
    m_implement = m_blade;
    // Set after the blade has been built from the file, so the drum starts out at kDrumWidth
    // whatever width its constructor took.
    m_blade->SetWidth(kDrumWidth);
  } catch (...) {
    // No destructor runs for a constructor that failed part-way.
    ReleaseParts();
    throw;
  }
}

// The part pointers stay null here, which is why PopulateSensorButtonList tests m_receiver and
// UpdateParametersFromXML tests m_wheels. The seams are still created, since StartSimulator and
// SetSimulatorSeams dereference them unchecked.
CCompactor::CCompactor() : m_simulatorSeams(std::make_unique<GPSSimulatorSeams>()) {}

CCompactor::~CCompactor()
{
  // The workers and the event thread reach the receiver, the wheels and the drum: they stop
  // before those go.
  StopAvoidanceThread();
  ShutDownEventThread(true);
  ReleaseParts();
}

void CCompactor::ReadDimensions(CXMLMachineFile& file)
{
  XMLVehicleDimensions dimensions;
  dimensions.Length = kDefaultLength;
  dimensions.Width = kDefaultWidth;
  dimensions.Height = kDefaultHeight;
  file.ExtractRecord(dimensions, 0);
  m_bodyLength = dimensions.Length;
  m_bodyWidth = dimensions.Width;
  m_bodyHeight = dimensions.Height;
}

void CCompactor::ReleaseParts()
{
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  m_propulsion = m_noPropulsion;
  m_implement = m_noImplement;
  delete m_receiver;
  m_receiver = nullptr;
  delete m_wheels;
  m_wheels = nullptr;
  delete m_blade;
  m_blade = nullptr;
}

// ---- Machine file ----

void CCompactor::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // A save that reapplies the file reads it on the UI thread while the event thread passes: the
  // body length its simulated passes take their slopes under changes between two of them (the
  // base takes the lock again, recursively).
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  // Reset before the read, so that values from an earlier file do not linger when the new one has
  // no inclinometer record. The tilt offsets below are zeroed for the same reason.
  m_inclinometer = XMLInclinometer();
  file.ExtractRecord(m_inclinometer, 0);
  XMLTiltOffset tilt;
  tilt.Name = kTiltSensorName;
  m_pitchOffset = m_rollOffset = 0.0;
  if (file.ExtractRecord(tilt, 0)) {
    m_pitchOffset = tilt.Pitch;
    m_rollOffset = tilt.Roll;
  }

  CMachine::UpdateParametersFromXML(file);
  // The base reads the dimensions with the record's own defaults: the compactor's apply again.
  ReadDimensions(file);

  // A mirrored machine never sets up the hub.
  if (!IsVirtualMachine() && (m_positionInput == kVendrak || m_sensorInput == kVendrak))
    vendrak::CSensorFactory::Instance().Enable2DMode(false, true);

  // A 3.6 m drum gives tyres 0.305 * 3.6 = 1.098 m wide. GetAsBuiltShapes reads this width back,
  // so it has to be set again whenever the drum's width may have changed.
  if (m_wheels)
    m_wheels->SetTrackWidth(kTrackWidthShare * m_implement->Width());

  // The outlines are rebuilt last, once the body dimensions and the track width have settled.
  SetupSlopeSensor(m_sensorInput);
  CreateDrawingPolys();
}

void CCompactor::BuildXML(CXMLMachineFile& file)
{
  CMachine::BuildXML(file);
  file.ModifyRecord(m_inclinometer, true);
  XMLTiltOffset tilt;
  // The name must match the one UpdateParametersFromXML looks up, or the saved offsets would not
  // be found on the next read.
  tilt.Name = kTiltSensorName;
  tilt.Pitch = m_pitchOffset;
  tilt.Roll = m_rollOffset;
  record_store::ModifyOrCreate(file, tilt, record_store::Replace::RemoveEvery);
}

void CCompactor::SetupSlopeSensor(CString sensorInput)
{
  // The drum's slope sensors and their settings are the implement's own for every input.
  m_slopeSensorInput = sensorInput;
}

// ---- Pages and buttons ----

void CCompactor::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint,
                               CMachineOptionsDlg* options)
{
  // The pages are created with new and handed over through the vector; nothing here deletes them.
  // The order of the calls to push_back is the order in the list.
  pages.clear();
  auto* antenna = new CGPSImplementDlg();
  antenna->m_titleID = 13261; // "Compactor Antenna"
  antenna->m_gpsName = kPageReceiverName;
  antenna->m_gpsType = sensorId;
  antenna->m_implementName = kBladeName;
  antenna->m_implementType = CFixedBlade::StaticIdentifier();
  antenna->m_bitmapID = 13046;
  antenna->m_insideLabel = PageText(13568, L"Left") + L"(2)";
  antenna->m_behindLabel = PageText(13134, L"Behind") + L"(3)";
  antenna->SetDefaults(3.0, -1.5, -3.0, false);
  pages.push_back(antenna);

  // m_positionInput here is the static member shared by the pages, not this machine's own. A plain
  // GPS without an options page gets all four pages; a receiver of another type, with options and
  // a position input other than Generic, gets just the antenna and precisions pages.
  if (!options || CRigvanePage::m_positionInput == kGeneric) {
    auto* comms = new CGPSCommsDlg();
    comms->m_gpsName = kPageReceiverName;
    comms->m_gpsType = sensorId;
    pages.push_back(comms);
  }
  auto* precisions = new CGPSPrecisionsDlg();
  precisions->m_gpsName = kPageReceiverName;
  precisions->m_gpsType = sensorId;
  pages.push_back(precisions);
  if (sensorId == CGPS::StaticIdentifier() || sensorId == CHalvexCodeDifferentialGPS::StaticIdentifier()) {
    auto* radio = new CGNSSRadioDlg();
    radio->m_gpsName = kPageReceiverName;
    radio->m_gpsType = sensorId;
    radio->m_implementName = kBladeName;
    pages.push_back(radio);
  }
}

CMachineOptionsDlg* CCompactor::GetOptionsPage(const CString&, SensorMountPoint)
{
  auto* page = new CCompactorOptionsDlg();
  CCompactorOptionsDlg::FillChoices(*page);
  return page;
}

void CCompactor::PopulateSensorButtonList()
{
  // Set ahead of the guard, so the current combination is valid even when there is no button list
  // or receiver yet.
  m_currentCombination = kElevationOnlyCombination;
  if (!m_sensorButtonList || !m_receiver)
    return;
  SensorButtonID receiver;
  receiver.identifier = m_receiver->Name();
  receiver.mountPoint = static_cast<SensorMountPoint>(m_receiver->MountPosition());
  receiver.enabled = true;
  receiver.is3D = true;
  std::vector<SensorButtonID> buttons{receiver};
  m_sensorButtonList->AddButtonCombination(kElevationOnlyCombination, buttons);
}

// ---- Answers ----

void CCompactor::GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section)
{
  CGeoPoint point;
  PrimaryPointOfInterest(point, true);
  plan = point;
  profile = point;
  section = point;
}

double CCompactor::LeftCutFill()
{
  // Returns the result of the implement's last calculation; asking for it starts no new one.
  return m_implement->GetLastCalcDz();
}

double CCompactor::RightCutFill()
{
  return m_implement->GetLastCalcDz();
}

// ---- Position steps ----

void CCompactor::SurfaceSlopes(double frontAlong, double frontAcross, double rearAlong, double rearAcross,
                               double gradeRearToFront, double& mainSlope, double& crossSlope)
{
  // The front decides whether there is a value at all: with the front unset the result is unset
  // even if the rear is set. For the main slope the rear's own value serves only as a test, and
  // the grade between the two points replaces the front's. The cross slope is averaged: 2.0 in
  // front and 4.0 at the rear give 3.0, and with the rear unset the result is 2.0.
  mainSlope = frontAlong;
  if (frontAlong != GEO_UNSET && rearAlong != GEO_UNSET)
    mainSlope = gradeRearToFront;
  crossSlope = frontAcross;
  if (frontAcross != GEO_UNSET && rearAcross != GEO_UNSET)
    crossSlope = (frontAcross + rearAcross) / 2.0;
}

void CCompactor::CalcMainCrossSlope(CGeoPoint& point)
{
  // The base runs first, and outside simulation its slopes stand unchanged.
  CMachine::CalcMainCrossSlope(point);
  if (!m_simulatorActive.load())
    return;
  // The simulated machine stands on the design: its slopes are those of the surface under two
  // points behind the drum.
  CGeoPoint mid;
  m_implement->MidEdge(mid, false);
  CGeo7PTrans& trans = m_implement->Trans();
  // Northing runs along the machine in this frame, so subtracting moves backwards: a 5.0 m body
  // puts the points 1.25 m and 3.75 m behind the drum. The shift must be made before the
  // transform, since in grid coordinates northing no longer follows the machine.
  CGeoPoint front(mid.Northing() - 0.25 * m_bodyLength, mid.Easting(), mid.Elevation());
  CGeoPoint rear(mid.Northing() - 0.75 * m_bodyLength, mid.Easting(), mid.Elevation());
  front.GridTransform(trans);
  rear.GridTransform(trans);
  const double heading = Bearing();
  CGeoSurfaceIterator& surface = m_primarySensor->ElevationIterator();
  CGeoPoint frontOnSurface, rearOnSurface;
  // All four start unset, so a slope that the surface lookup does not fill in is recognised as
  // missing rather than read as level.
  double frontAlong = GEO_UNSET, frontAcross = GEO_UNSET, rearAlong = GEO_UNSET, rearAcross = GEO_UNSET;
  surface.Intersection(front, heading, frontOnSurface, frontAlong, frontAcross);
  surface.Intersection(rear, heading, rearOnSurface, rearAlong, rearAcross);
  const bool bothAlong = frontAlong != GEO_UNSET && rearAlong != GEO_UNSET;
  // The line is built only when both lookups gave a slope, as otherwise one of its end points may
  // hold no surface position. It runs from rear to front, in the direction of travel.
  const double grade = bothAlong ? CGeoLine(rearOnSurface, frontOnSurface).GeoidGrade() : GEO_UNSET;
  SurfaceSlopes(frontAlong, frontAcross, rearAlong, rearAcross, grade, m_mainSlope, m_crossSlope);
  // Follows SurfaceSlopes, which writes straight into m_mainSlope and m_crossSlope, so the body
  // frame is updated with the new slopes already in place.
  UpdateBodyTrans(point);
}

void CCompactor::UpdatePosition(CGeoPoint& position, double heading, double implementRotation,
                                double crossSlope, double mainSlope)
{
  // The cross slope comes before the main slope in this signature, the reverse of SurfaceSlopes.
  // Both are doubles, so swapped arguments would compile unnoticed.
  CMachine::UpdatePosition(position, heading, implementRotation, crossSlope, mainSlope);
  m_mainSlope = mainSlope;
  m_crossSlope = crossSlope;
}

bool CCompactor::CreateAvoidancePolygon(CGeoPolyLine& polygon, double)
{
  polygon.Reset();
  CGeoPoint mid, left, right;
  m_implement->MidEdge(mid, false);
  m_implement->RightEdge(right, false, false);
  m_implement->LeftEdge(left, false, false);
  const double half = m_bodyWidth / 2.0;
  CGeoPoint rearLeft(mid.Northing() - m_bodyLength, mid.Easting() - half, mid.Elevation());
  CGeoPoint rearRight(mid.Northing() - m_bodyLength, mid.Easting() + half, mid.Elevation());
  // The corners go round the outline in turn, rear left, rear right, front right, front left;
  // another order would make the sides cross. The front corners are the drum's ends, while the
  // rear ones use the body width, so the shape is a true rectangle only when the two widths agree.
  polygon.Add(rearLeft);
  polygon.Add(rearRight);
  polygon.Add(right);
  polygon.Add(left);
  polygon.Close(1);
  CGeo7PTrans body = BodyFrame();
  polygon.GridTransform(body);
  return true;
}

bool CCompactor::GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool, bool flag)
{
  const double track = m_propulsion->TrackWidth();
  // Distance from the drum's edges back to the track line. With a track length of 3.0, a sensor
  // offset of 0.4 and an axle 0.6 ahead it is 1.5 - 1.0 = 0.5; a negative result moves the line
  // forward.
  const double back =
      m_propulsion->TrackLength() / 2.0 - (m_implement->SensorOffsetAhead() + m_propulsion->FrontAxleAhead());
  CGeoPoint left, right;
  m_implement->LeftEdge(left, false, false);
  m_implement->RightEdge(right, false, false);
  shapes = {0, 0};
  points.resize(4);
  // Each track starts at a drum edge and runs inwards by the track width. With edges at -1.8 and
  // 1.8 and a width of 1.098, the left covers -1.8 to -0.702 and the right 1.8 to 0.702.
  points[0] = CGeoPoint(left.Northing() - back, left.Easting(), left.Elevation());
  points[1] = CGeoPoint(left.Northing() - back, left.Easting() + track, left.Elevation());
  points[2] = CGeoPoint(right.Northing() - back, right.Easting(), right.Elevation());
  points[3] = CGeoPoint(right.Northing() - back, right.Easting() - track, right.Elevation());
  if (flag) {
    // One copy of the frame serves all four points, so a position pass in between cannot place
    // them in different frames.
    CGeo7PTrans body = BodyFrame();
    for (CGeoPoint& p : points)
      p.GridTransform(body);
  }
  return true;
}

CGeo7PTrans CCompactor::BodyFrame()
{
  // The position pass moves the body frame under the machine lock.
  CSingleLock pass(&m_machineLock, TRUE);
  // Returned by value: the copy is made before the lock is released, and callers can transform
  // their points without holding it.
  return m_bodyTrans;
}

// ---- Simulation ----

bool CCompactor::StartSimulator()
{
  // The simulator takes the fixed kReceiverName, even where the file gave the receiver another
  // name. The seams passed are those held at this moment, so SetSimulatorSeams belongs before this
  // call.
  StartReceiverSimulator(m_receiver, kReceiverName, *m_simulatorSeams, SimulatorInPlaybackMode());
  return true;
}

void CCompactor::SetSimulatorSeams(const GPSSimulatorSeams& seams)
{
  *m_simulatorSeams = seams;
}
