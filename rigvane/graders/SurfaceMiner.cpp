// CSurfaceMiner: construction of its parts, its records, the control step, the steering and the
// geometry the views and the as-built record take.
#include "rigvane/graders/SurfaceMiner.h"
#include "rigvane/graders/SurfaceMinerDiagnosticsDlg.h"

#include "dovrel/comms/ExternalSurfaceMinerData.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/CuttingHead.h"
#include "dovrel/implement/NavigationData.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/machine_controllers/WirtgenVAra.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/sensor/PositionSensor.h"
#include "morvath/StdTransform.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "project/SiteParameters.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/MachineNetworkSettings.h"
#include "rigvane/views/SensorButtonList.h"
#include "tessam/GeoPoint.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace surface_miner {
namespace {

// Receivers' motion limits and the machine path's.
constexpr double kReceiverHorizontal = 15.0;
constexpr double kVertical = 3.0;
constexpr DWORD kUpdateMs = 100;
constexpr int kReceiverRegression = 20;
constexpr double kReceiverTolerance = 0.005;
// The machine path gets a lower horizontal limit than the receivers (5 against 15), a shorter
// regression (5 against 20) and a coarser tolerance (0.1 against 0.005).
constexpr double kPathHorizontal = 5.0;
constexpr int kPathRegression = 5;
constexpr double kPathTolerance = 0.1;
// The right receiver's link: its serial port when on a cable.
constexpr BYTE kRightSerialPort = 2;
// As-built shape code of the drum's cut line.
constexpr WORD kDrumShape = 128;

} // namespace
} // namespace surface_miner

using namespace surface_miner;

// ---- Construction ----

CSurfaceMiner::CSurfaceMiner(const CString& name, CXMLMachineFile& file) : CMachine(name, file)
{
  // An auto-reset event, initially unsignalled: one wait consumes one signal. It is made before
  // the try block because the right receiver is given the handle when it is constructed.
  m_minerEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  try {
    XMLGPS left;
    left.Name = kLeftReceiverName;
    // The result isn't checked. Without a left record `left` keeps its defaults, and the right
    // record below is derived from those.
    file.ExtractRecord(left, 0);
    m_leftReceiver = new CGPS(kLeftReceiverName, file, m_positionEvent);
    m_leftReceiver->SetMountPosition(SMP_IMPLEMENT_LEFT);
    m_positionSensors.push_back(m_leftReceiver);
    m_primarySensor = m_leftReceiver;
    SetReceiverMotion(*m_leftReceiver);

    // The right antenna's receiver is the left one's record on the second address: one antenna,
    // reached on the machine network's second receiver address or the second serial port.
    XMLGPS right = left;
    // Name, second antenna, addresses and serial port are the right receiver's own; every other
    // setting follows the left one. The record is rewritten at each construction, so values edited
    // in the file's right record don't survive. An address that can't be read becomes 0.
    right.Name = kRightReceiverName;
    right.SecondAntenna = XMLGNSSAntenna();
    const DWORD address = gnss_page::AddressValue(machine_network::SecondReceiverAddress()).value_or(0);
    right.Comms.IPAddress = address;
    right.Comms.DestinationIPAddress = address;
    right.Comms.ComPortNum = kRightSerialPort;
    // A file without the right record gains it: the receiver reads its settings from it.
    if (!file.ModifyRecord(right, 0))
      file.CreateRecord(right);
    m_rightReceiver = new CGPS(kRightReceiverName, file, m_minerEvent);
    m_rightReceiver->SetMountPosition(SMP_IMPLEMENT_RIGHT);
    m_positionSensors.push_back(m_rightReceiver);
    SetReceiverMotion(*m_rightReceiver);
    m_leftReceiver->SetAuxiliaryGPS(m_rightReceiver, true, true, true, false);

    m_head = new CCuttingHead(CCuttingHead::StaticIdentifier(), file);
    // The base class works through m_implement, m_propulsion and m_primarySensor, which are second
    // pointers to parts the miner owns. ReleaseMinerParts has to turn them away before it deletes
    // those parts.
    m_implement = m_head;
    m_head->SetPositionSensorNames(kLeftReceiverName, kRightReceiverName);

    m_path.SetMaxExpectedVelocities(kPathHorizontal, kVertical);
    m_path.SetExpectedUpdateRate(kUpdateMs);
    m_path.SetMaxRegressionCount(kPathRegression);
    m_path.SetMinPosTolerance(kPathTolerance);

    m_tracks = new C4Track(file);
    m_tracks->SetLegImagesRotate(true);
    m_propulsion = m_tracks;

    m_controller = std::make_unique<CWirtgenVAra>(file);
    // The cast picks the base through which the controller enters the list. ReleaseMinerParts
    // repeats the same path when it looks for the entry, and the two must stay alike for the
    // pointers to compare equal.
    m_controlInterfaces.push_back(static_cast<CImplementControlInterface*>(m_controller.get()));
    m_tracks->SetControlInterface(m_controller.get());
    m_head->SetControlInterface(m_controller.get());

    m_external = std::make_unique<CExternalSurfaceMinerData>(1);
    m_controlInterfaces.push_back(m_external.get());

    // Needs the drum and the tracks, both of which exist by now; called earlier it would return
    // without setting the body.
    TakeBodyFromLegs();

    if (CSlopeSensor* cross = m_leftReceiver->GetSlopeSensor(SLOPE_AXIS_CROSS, kBodyCrossName, SLOPE_MOUNT_ANY))
      m_head->SetCrossSlopeSensor(cross);
    m_bodyColor = kBodyColour;
  } catch (...) {
    // A constructor that throws never gets its own destructor run, so the parts made so far and
    // the event are released here before the exception goes on.
    ReleaseMinerParts();
    ::CloseHandle(m_minerEvent);
    m_minerEvent = nullptr;
    throw;
  }
}

CSurfaceMiner::CSurfaceMiner() = default;

CSurfaceMiner::~CSurfaceMiner()
{
  // The event thread calls the miner's overrides: it stops before any part goes.
  StopAvoidanceThread();
  // The event thread waits on the miner's event and calls overrides that use the head, receivers
  // and controller. Once this class's destructor has finished, virtual calls would reach the base
  // versions, so leaving the stop to the base would be too late.
  ShutDownEventThread(false);
  // The receivers signal the miner's event while they read: they go before it is closed.
  m_diagnosticsPage.reset();
  ReleaseMinerParts();
  if (m_minerEvent) {
    ::CloseHandle(m_minerEvent);
    m_minerEvent = nullptr;
  }
}

void CSurfaceMiner::SetReceiverMotion(CPositionSensor& receiver)
{
  receiver.SetMotionParameters(kReceiverHorizontal, kVertical, kUpdateMs, kReceiverRegression, kReceiverTolerance);
}

// Also runs from the constructor's catch, when only some parts exist, so each step has to cope
// with a null pointer. Pointers are cleared after deletion, which makes a second call harmless.
void CSurfaceMiner::ReleaseMinerParts()
{
  // The base's pointers go to the machine's placeholders before the real parts are deleted, so
  // that they don't dangle while the rest is taken down.
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  // The machine's own ASCII output stays in the list; only the miner's interfaces leave it.
  std::erase_if(m_controlInterfaces, [this](CControlInterface* c) {
    // Null entries are left alone. Without the first test they would match whenever the controller
    // or the external interface hasn't been made yet.
    return c && (c == static_cast<CControlInterface*>(static_cast<CImplementControlInterface*>(m_controller.get())) ||
                 c == static_cast<CControlInterface*>(m_external.get()));
  });
  m_propulsion = m_noPropulsion;
  m_implement = m_noImplement;
  // The head holds the left receiver's slope sensor: it lets go before the receiver goes.
  if (m_head)
    m_head->SetCrossSlopeSensor(nullptr);
  delete m_leftReceiver;
  m_leftReceiver = nullptr;
  delete m_rightReceiver;
  m_rightReceiver = nullptr;
  m_controller.reset();
  m_external.reset();
  delete m_tracks;
  m_tracks = nullptr;
  delete m_head;
  m_head = nullptr;
}

// ---- Persistence ----

void CSurfaceMiner::BuildXML(CXMLMachineFile& file)
{
  CMachine::BuildXML(file);
  // The counterpart of the ExtractRecord in UpdateParametersFromXML, which fills the same member.
  file.ModifyRecord(m_inclinometer, true);
}

void CSurfaceMiner::TakeBodyFromLegs()
{
  if (!m_head || !m_tracks)
    return;
  const double width = m_head->Width();
  m_leftExtent = -m_tracks->FrontLeftLeg().right;
  m_rightExtent = width + m_tracks->FrontRightLeg().right;
  m_bodyLength = m_tracks->FrontLeftLeg().ahead - m_tracks->RearLeftLeg().ahead;
  m_bodyWidth = width + m_tracks->FrontRightLeg().right - m_tracks->FrontLeftLeg().right;
}

void CSurfaceMiner::UpdateParametersFromXML(CXMLMachineFile& file)
{
  CMachine::UpdateParametersFromXML(file);
  // The machine's read takes the body's size from the file's dimensions record (a default size
  // when the file has none); the miner's body is the one its legs and drum span.
  TakeBodyFromLegs();
  if (m_head) {
    double lA = 0.0, lH = 0.0, lR = 0.0, rA = 0.0, rH = 0.0, rR = 0.0;
    m_head->GetDualCalibrationOffsets(lA, lH, lR, rA, rH, rR);
    // Of the six calibration offsets only lH and rH are used, to get the angle between the line
    // through the two antennas and the drum.
    m_twinBaselineAngle = HeadingOffset(lH, rH, m_head->Width());
    // The vector runs from the left antenna to the right one, as auxiliary offset less main
    // offset, in the order right, ahead, above. Swapping the operands would turn the baseline
    // round by half a turn.
    geo_vector baseline{m_head->AuxSensorOffsetRight() - m_head->SensorOffsetRight(),
                        m_head->AuxSensorOffsetAhead() - m_head->SensorOffsetAhead(),
                        m_head->AuxSensorOffsetAbove() - m_head->SensorOffsetAbove()};
    if (m_leftReceiver)
      m_leftReceiver->SetDualAntennaVector(baseline);
  }
  file.ExtractRecord(m_inclinometer, 0);
  SetupMachineConfiguration();
  // Comes last because the profile shapes use the body length that TakeBodyFromLegs has just set
  // and the offsets of the drum.
  CreateDrawingPolys();
}

void CSurfaceMiner::SetupMachineConfiguration()
{
  if (m_controller)
    m_controller->SetMachineConfiguration(TSDMachineType{4}, TSDSensorType{1}, TSDMounting{1},
                                          TSDTrackConfiguration{11}, TSDSensorType{1});
}

// Gives an angle in radians between 0 and pi for a positive drum width. With a width of 2.5, a
// right side 2.5 ahead of the left gives atan(1), or 45 degrees; 2.5 behind gives -45, which
// becomes 135. Equal offsets have no usable quotient and take the 90 degrees that both sides
// approach.
double CSurfaceMiner::HeadingOffset(double leftAhead, double rightAhead, double drumWidth)
{
  if (rightAhead == leftAhead)
    return std::numbers::pi / 2.0;
  const double angle = std::atan(drumWidth / (rightAhead - leftAhead));
  return angle < 0.0 ? angle + std::numbers::pi : angle;
}

// Works through a table of member pointers, so each side's reader, receiver and array index stand
// in one row. `external` may be null, in which case the depths are only kept.
void CSurfaceMiner::ReadDepthsOfCut(CWirtgenVAra& controller, CExternalSurfaceMinerData* external)
{
  using Reader = bool (CWirtgenVAra::*)(unsigned short&, BYTE&, BYTE&);
  using Passer = void (CExternalSurfaceMinerData::*)(unsigned short, unsigned char, unsigned char);
  struct Side {
    Reader read;
    Passer pass;
    int member; // 0 left, 1 middle, 2 right
  };
  static constexpr Side kSides[] = {
      {&CWirtgenVAra::DepthOfCutLeft, &CExternalSurfaceMinerData::SetDepthOfCutLeft, 0},
      {&CWirtgenVAra::DepthOfCutRight, &CExternalSurfaceMinerData::SetDepthOfCutRight, 2},
      {&CWirtgenVAra::DepthOfCutCentre, &CExternalSurfaceMinerData::SetDepthOfCutCentre, 1},
  };
  for (const Side& side : kSides) {
    // The controller writes its out values also when it has nothing new: read into locals.
    unsigned short depth = 0;
    BYTE error = 0, mode = 0;
    // A side without a new reading keeps its last depth, error and mode, and nothing is passed on
    // for it; the other sides are still read.
    if (!(controller.*side.read)(depth, error, mode))
      continue;
    m_depthOfCut[side.member] = depth;
    m_depthOfCutError[side.member] = error;
    m_depthOfCutMode[side.member] = mode;
    if (external)
      (external->*side.pass)(depth, error, mode);
  }
}

// The receiver hears only of changes, as CalcControlData calls this on every pass. The remembered
// value is updated only after a report, so a null receiver doesn't use up a change.
void CSurfaceMiner::ReportWithinDesign(CPositionSensor* right, bool within)
{
  if (!right || within == m_reportedWithinDesign)
    return;
  right->SetWithinDesignArea(within);
  m_reportedWithinDesign = within;
}

void CSurfaceMiner::PassDrumMiddle(CGeoPoint* middle, CExternalSurfaceMinerData& external)
{
  CSiteParameters* site = CSiteParameters::Instance();
  jp_Calvoro::CStdTransform* localization = site ? site->Localization() : nullptr;
  // Without a localization the grid position has no WGS84 form: nothing is sent.
  if (middle && localization && middle->Ok3DGrid()) {
    // A fresh point carries the site's transformation, which lets it turn the grid position into
    // latitude, longitude and height. It is tested again after SetGrid, so coordinates are passed
    // on only from a valid point.
    CGeoPoint located;
    located.SetTransformation(*localization);
    located.SetGrid(middle->Northing(), middle->Easting(), middle->Elevation());
    if (located.Ok3DGrid())
      external.SetMachinePosition(located.WGS84Lat(), located.WGS84Lon(), located.WGS84Hgt());
  }
  external.SetMachineSpeed(0.0);
}

// Side view with the sensor at the origin, northing along the machine and easting unused. For a
// sensor 3.0 above and 1.0 ahead with a body of 8.0, the body spans -5.0 to 3.0 along and -2.6 to
// -1.5 in height, and the drum -2.0 to 0.0 along and -3.0 to -2.3 in height. Both are centred on
// the same point, here -1.0.
void CSurfaceMiner::ProfileShapes(double sensorAbove, double sensorAhead, double bodyLength,
                                  std::vector<CGeoPoint>& body, std::vector<CGeoPoint>& drum)
{
  const auto corner = [](double north, double elevation) {
    CGeoPoint point;
    point.SetGrid(north, 0.0, elevation);
    return point;
  };
  const double baseNorth = -(sensorAhead + bodyLength / 2.0), baseElevation = -sensorAbove;
  body = {corner(baseNorth, baseElevation + 0.4), corner(baseNorth, baseElevation + 1.5),
          corner(baseNorth + bodyLength, baseElevation + 1.5),
          corner(baseNorth + bodyLength, baseElevation + 0.4)};
  const double drumNorth = -sensorAhead, drumElevation = -sensorAbove;
  drum = {corner(drumNorth + 1.0, drumElevation), corner(drumNorth + 1.0, drumElevation + 0.7),
          corner(drumNorth - 1.0, drumElevation + 0.7), corner(drumNorth - 1.0, drumElevation)};
}

// ---- Control and steering ----

bool CSurfaceMiner::CalcControlData()
{
  // Without the head and both receivers only the base's step runs. The code after this uses the
  // controller and the external interface without a test, and so relies on their being built and
  // released along with these three.
  if (!m_head || !m_leftReceiver || !m_rightReceiver)
    return CMachine::CalcControlData();
  // GNSS state of both antennas. Both reports are gated by the drum's left-side checks: the
  // network takes the drum as one cut and its right side is worked out below on its own.
  CGPS* const receivers[] = {m_leftReceiver, m_rightReceiver};
  // The loop index doubles as the side sent to the controller, so the left receiver must come
  // first in the array. The satellite report doesn't depend on `on`: a receiver with five
  // satellites reports that even when its position is refused.
  for (int position = 0; position < 2; ++position) {
    CGPS& receiver = *receivers[position];
    CString reason;
    const bool on = receiver.PositionDataValid(reason, true) && m_head->LeftInDesign() && m_head->LeftInDesign2();
    const auto side = static_cast<ImplementControlPosition>(position);
    m_controller->SetGPSOn(side, on, false);
    m_controller->Set5OrMoreSatellites(side, receiver.SatelliteCount() > 4);
  }

  // The base's step comes before the right side is worked out, because the part below calls
  // UpdateTrans again with the right receiver's position. Its result is kept for the return value.
  const bool machine = CMachine::CalcControlData();

  bool right = false;
  CGeoPoint rightPosition;
  if (m_rightReceiver->GetPosition(rightPosition)) {
    m_head->UpdateTrans(rightPosition, m_rightReceiver->Name(), 0.0, 0.0, false, 0.0, 0.0);
    right = m_head->CalcControlDataRight(&m_rightReceiver->ElevationIterator());
    if (right)
      m_head->SendControlDataRight();
  }
  // Runs on every pass, also when there was no right position; in that case `right` is still false
  // and the receiver is told it is outside the design.
  m_rightReceiver->UpdateCut(m_head->GetRightElevation());
  ReportWithinDesign(m_rightReceiver, right);

  CGeoPoint middle;
  PassDrumMiddle(m_head->MidEdge(middle, true) ? &middle : nullptr, *m_external);

  ReadDepthsOfCut(*m_controller, m_external.get());

  CGeoPoint point;
  if (PrimaryPointOfInterest(point, true) && point.Ok3DGrid())
    m_controller->SetNEZ(point.Northing(), point.Easting(), point.Elevation());
  // Both the base's step and the right side must have succeeded. A missing right position alone
  // makes the pass report false, although the reports above have been sent.
  return right && machine;
}

void CSurfaceMiner::CalcSteering(CGeoPoint& point)
{
  CMachine::CalcSteering(point);
  if (!m_tracks || !m_head)
    return;
  CNavigationData middle;
  if (m_tracks->CalcSteering(m_head, GetPrimaryPOIName(), Bearing(), *m_navigationDataFront, middle,
                             *m_navigationDataRear)) {
    // The two Get calls share the same variables. The middle's cross-track is saved before the
    // second call overwrites it, and m_station, read afterwards, is the front's station. When the
    // tracks can't steer, all three members keep their previous values.
    double station = 0.0, crossTrack = 0.0, value = 0.0;
    bool stored = false;
    middle.Get(station, crossTrack, value, stored);
    m_midCrossTrack = crossTrack;
    m_navigationDataFront->Get(station, crossTrack, value, stored);
    m_bodyCrossTrack = crossTrack;
    m_station = station;
  }
  double heading = 0.0;
  // The heading is sent whether or not the steering succeeded, provided the head has one.
  if (m_head->GetHeading(heading) && m_external)
    m_external->SetImplementHeading(heading);
}

void CSurfaceMiner::UpdateBodyTrans(CGeoPoint& position)
{
  // Slopes start at 0, so a missing head or a failed reading gives a level body. The main slope
  // goes in negated and the position easting first, unlike the northing-first order of SetGrid.
  double mainSlope = 0.0, crossSlope = 0.0;
  if (m_head) {
    m_head->GetMainSlope(mainSlope);
    m_head->GetCrossSlope(crossSlope);
  }
  m_bodyTrans.Set(m_origin, -mainSlope, crossSlope, Bearing(), position.Easting(), position.Northing(),
                  position.Elevation(), 1.0, 0.0, 0.0);
}

// ---- Geometry for the views, the as-built record and the buttons ----

void CSurfaceMiner::GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section)
{
  if (!m_head) {
    CMachine::GetViewPoints(plan, profile, section);
    return;
  }
  CGeoPoint left, right;
  m_head->LeftEdge(left, true, false);
  m_head->RightEdge(right, true, false);
  // The plan point is the mean of the drum's two ends: eastings of 50.0 and 52.5 give 51.25.
  // Profile and section share the head's primary point instead, which needn't be the middle.
  plan.SetGrid((left.Northing() + right.Northing()) / 2.0, (left.Easting() + right.Easting()) / 2.0,
               (left.Elevation() + right.Elevation()) / 2.0);
  m_head->GetPrimaryPOI(profile, true);
  section = profile;
}

bool CSurfaceMiner::GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool, bool world)
{
  shapes = {kDrumShape};
  // Code and point count are set before any test, so a caller that gets false still finds one
  // shape and two points. Both edges are asked for before the results are combined, so a failed
  // left edge doesn't keep the right one from being filled.
  points.resize(2);
  if (!m_implement || m_implement == m_noImplement)
    return false;
  const bool left = m_implement->LeftEdge(points[0], world, false);
  const bool right = m_implement->RightEdge(points[1], world, false);
  return left && right;
}

void CSurfaceMiner::PopulateSensorButtonList()
{
  if (!m_sensorButtonList || !m_leftReceiver || !m_rightReceiver)
    return;
  std::vector<SensorButtonID> buttons;
  // Both receivers go into one combination, left first, which is both the current and the default
  // choice; there is none with a single receiver.
  for (CGPS* receiver : {m_leftReceiver, m_rightReceiver}) {
    SensorButtonID button;
    button.identifier = receiver->Name();
    button.mountPoint = static_cast<SensorMountPoint>(receiver->MountPosition());
    button.enabled = true;
    button.is3D = true;
    buttons.push_back(button);
  }
  m_sensorButtonList->AddButtonCombination(kComboElevation, buttons);
  m_currentCombination = kComboElevation;
  m_defaultCombination = kComboElevation;
  m_sensorButtonList->SetDefaultCombination(kComboElevation);
}

void CSurfaceMiner::CreateDrawingPolys()
{
  if (!m_head)
    return;
  if (m_tracks) {
    CGeoPoint left, right;
    m_head->LeftEdge(left, false, false);
    // In the drum's own frame the right end lies straight across from the left, so it is derived
    // from the width and shares the left end's northing and elevation.
    right.SetGrid(left.Northing(), left.Easting() + m_head->Width(), left.Elevation());
    m_tracks->CreateDrawingPolys(left, right, 0.01);
  }
  ProfileShapes(m_head->SensorOffsetAbove(), m_head->SensorOffsetAhead(), m_bodyLength, m_profileBody,
                m_profileDrum);
}

// ---- Diagnostics ----

void CSurfaceMiner::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent)
{
  // Resetting first destroys an earlier page before the new one is built; the assignment alone
  // would let both exist for a moment. The miner keeps ownership and `pages` gets a borrowed
  // pointer, valid until EndDiagnostics or the next call here.
  m_diagnosticsPage.reset();
  m_diagnosticsPage = std::make_unique<CSurfaceMinerDiagnosticsDlg>(this, parent);
  pages.push_back(m_diagnosticsPage.get());
  CMachine::GetDiagnosticPages(pages, parent);
}

void CSurfaceMiner::EndDiagnostics()
{
  m_diagnosticsPage.reset();
  CMachine::EndDiagnostics();
}

SurfaceMinerDiagnostics CSurfaceMiner::ReadDiagnostics()
{
  SurfaceMinerDiagnostics values;
  // The drum's frames, the cross-tracks and the depths are the event thread's: read between two
  // of its passes.
  CSingleLock pass(&m_machineLock, TRUE);
  const auto point = [](CGeoPoint& p, geo_nee& out) { out = geo_nee{p.Northing(), p.Easting(), p.Elevation()}; };
  if (m_head) {
    // One variable serves three readings, each copied only on success, so a failed reading leaves
    // that field at its initial value instead of repeating the one before.
    double value = 0.0;
    if (m_head->GetHeading(value))
      values.headHeading = value;
    if (m_head->GetMainSlope(value))
      values.mainSlope = value;
    if (m_head->GetCrossSlope(value))
      values.crossSlope = value;
    CGeoPoint edge;
    if (m_head->LeftEdge(edge, true, false))
      point(edge, values.leftEdge);
    if (m_head->RightEdge(edge, true, false))
      point(edge, values.rightEdge);
  }
  if (m_tracks)
    values.trackAzimuth = m_tracks->AzimuthCL();
  if (values.trackAzimuth != GEO_UNSET && values.headHeading != GEO_UNSET) {
    // The short way round: a drum at 359.5 degrees on tracks at 0.5 is 1 degree off them, not -359.
    constexpr double kTurn = 2.0 * std::numbers::pi;
    // The result lies above -pi and up to pi. One correction is enough as long as both angles lie
    // within the same full turn, since their difference is then less than a turn.
    double less = values.trackAzimuth - values.headHeading;
    if (less > std::numbers::pi)
      less -= kTurn;
    else if (less <= -std::numbers::pi)
      less += kTurn;
    values.azimuthLessHeading = less;
  }
  values.bodyCrossTrack = m_bodyCrossTrack;
  values.midCrossTrack = m_midCrossTrack;
  CGeoPoint position;
  if (m_leftReceiver && m_leftReceiver->GetPosition(position))
    point(position, values.leftReceiver);
  if (m_rightReceiver && m_rightReceiver->GetPosition(position))
    point(position, values.rightReceiver);
  // Left, right, centre, as the page lists them.
  const int sides[] = {0, 2, 1};
  for (int i = 0; i < 3; ++i) {
    values.depths[3 * i] = m_depthOfCut[sides[i]];
    values.depths[3 * i + 1] = m_depthOfCutError[sides[i]];
    values.depths[3 * i + 2] = m_depthOfCutMode[sides[i]];
  }
  return values;
}
