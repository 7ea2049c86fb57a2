// The Vodozori dozer's model: construction, its machine-file record, the setup pages, the sensor
// button, the as-built shapes, the site record and the position log.
#include "rigvane/dozers/VodozoriDozer.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/DozerBlade.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "morvath/StdTransform.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "project/SiteParameters.h"
#include "rigvane/machine/MachineLogOutput.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/views/SensorButtonList.h"
#include "vesk/data/VeskMachinePosition.h"
#include "zentha/Ellipsoid.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr const wchar_t* kMountName = L"Implement Middle";
constexpr SensorMountPoint kImplementMiddle = static_cast<SensorMountPoint>(4);
// The receiver's dozer system of this machine.
constexpr int kVodozoriDozerSystem = 3;
constexpr double kLLHTolerance = 5e-11;

// The site record's floats this dozer uses (the generic machine's arm-angle slots and the one
// before the heading).
constexpr int kSiteCrossAngle = 0;
constexpr int kSiteMainAngle = 1;
// The left edge's height offset has a slot apart from its easting and northing offsets, which are
// in 7 and 8.
constexpr int kSiteLeftEdgeDZ = 2;
constexpr int kSiteHeading = 3;
// First of three consecutive slots: the body's offsets from the record's position in easting,
// northing and elevation, in 4, 5 and 6.
constexpr int kSiteBodyDE = 4;
constexpr int kSiteLeftEdgeDE = 7;
constexpr std::uint32_t kSiteReversing = 0x8000;

bool Set(double v) { return v != GEO_UNSET; }

} // namespace

// ---- Construction ----

CVodozoriDozer::CVodozoriDozer(const CString& name, CXMLMachineFile& file) : CBullDozer(name, file)
{
  m_currentMountPoint = kImplementMiddle;
  auto blade = std::make_unique<CDozer6WayBlade>(kBladeName, file);
  // The new blade is built before the lock is taken, so the lock covers only the exchange of the
  // pointers and the blade's first settings.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  delete m_blade;
  // m_blade, m_implement and m_vodozoriBlade all name this one object and must change together;
  // one left behind could still point to the blade just deleted. The blade must be freed through
  // one of them only.
  m_vodozoriBlade = blade.release();
  m_blade = m_vodozoriBlade;
  m_implement = m_vodozoriBlade;
  // Stays off until UpdateParametersFromXML finds a GPS receiver on a machine that is not virtual.
  m_vodozoriBlade->OverrideRotates(false);
  m_vodozoriBlade->SetMainslopeSetpointSource(true);
}

CVodozoriDozer::CVodozoriDozer() = default;

CVodozoriDozer::~CVodozoriDozer()
{
  // The threads call this class's overrides: they stop before its members go.
  EndSimulatorPlayback();
  // After this destructor's body the object counts as a CBullDozer, and a virtual call from a
  // running thread would no longer reach this class.
  StopAvoidanceThread();
  ShutDownEventThread(false);
}

// ---- Machine-file record ----

XMLVodozori CVodozoriDozer::RecordFromMembers() const
{
  // The counterpart of MembersFromRecord: a field added here has to be added there too, or it is
  // written to the file and lost on the next load.
  XMLVodozori r;
  const BodyGeometry& g = m_geometry;
  r.IdlerLeftXPos = g.idlerLeft.x;
  r.IdlerLeftYPos = g.idlerLeft.y;
  r.IdlerLeftZPos = g.idlerLeft.z;
  r.IdlerRightXPos = g.idlerRight.x;
  r.IdlerRightYPos = g.idlerRight.y;
  r.IdlerRightZPos = g.idlerRight.z;
  r.SprocketLeftXPos = g.sprocketLeft.x;
  r.SprocketLeftYPos = g.sprocketLeft.y;
  r.SprocketLeftZPos = g.sprocketLeft.z;
  r.SprocketRightXPos = g.sprocketRight.x;
  r.SprocketRightYPos = g.sprocketRight.y;
  r.SprocketRightZPos = g.sprocketRight.z;
  r.IdlerToGroundLeftZ = g.idlerToGroundLeftZ;
  r.IdlerToGroundRightZ = g.idlerToGroundRightZ;
  r.SprocketToGroundLeftZ = g.sprocketToGroundLeftZ;
  r.SprocketToGroundRightZ = g.sprocketToGroundRightZ;
  r.CuttingEdgeLengthDefault = m_cuttingEdgeLengthDefault;
  r.CuttingEdgeLength = m_cuttingEdgeLength;
  r.TrackRollerLinkageHeightDefault = m_trackRollerLinkageHeightDefault;
  r.TrackRollerLinkageHeight = m_trackRollerLinkageHeight;
  r.PitchingRodLengthDefault = m_pitchingRodLengthDefault;
  r.PitchingRodLength = m_pitchingRodLength;
  r.TrackShoeWidth = g.trackShoeWidth;
  // The one field that MembersFromRecord leaves alone; UpdateParametersFromXML sets it, because
  // its default depends on whether the record was found.
  r.DiggingMode = m_diggingMode;
  r.BladeType = m_bladeType;
  r.BladeLoad = m_bladeLoad;
  r.CuttingMode = m_cuttingMode;
  return r;
}

void CVodozoriDozer::MembersFromRecord(const XMLVodozori& r)
{
  BodyGeometry& g = m_geometry;
  g.idlerLeft = {r.IdlerLeftXPos, r.IdlerLeftYPos, r.IdlerLeftZPos};
  g.idlerRight = {r.IdlerRightXPos, r.IdlerRightYPos, r.IdlerRightZPos};
  g.sprocketLeft = {r.SprocketLeftXPos, r.SprocketLeftYPos, r.SprocketLeftZPos};
  g.sprocketRight = {r.SprocketRightXPos, r.SprocketRightYPos, r.SprocketRightZPos};
  g.idlerToGroundLeftZ = r.IdlerToGroundLeftZ;
  g.idlerToGroundRightZ = r.IdlerToGroundRightZ;
  g.sprocketToGroundLeftZ = r.SprocketToGroundLeftZ;
  g.sprocketToGroundRightZ = r.SprocketToGroundRightZ;
  g.trackShoeWidth = r.TrackShoeWidth;
  m_cuttingEdgeLengthDefault = r.CuttingEdgeLengthDefault;
  m_cuttingEdgeLength = r.CuttingEdgeLength;
  m_trackRollerLinkageHeightDefault = r.TrackRollerLinkageHeightDefault;
  m_trackRollerLinkageHeight = r.TrackRollerLinkageHeight;
  m_pitchingRodLengthDefault = r.PitchingRodLengthDefault;
  m_pitchingRodLength = r.PitchingRodLength;
  m_bladeType = r.BladeType;
  m_bladeLoad = r.BladeLoad;
  m_cuttingMode = r.CuttingMode;
}

void CVodozoriDozer::BuildXML(CXMLMachineFile& file)
{
  CBullDozer::BuildXML(file);
  // The last argument, 0, is the same index that UpdateParametersFromXML reads the record from.
  file.ModifyRecord(RecordFromMembers(), true, 0);
}

void CVodozoriDozer::UpdateParametersFromXML(CXMLMachineFile& file)
{
  CBullDozer::UpdateParametersFromXML(file);
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  m_currentMountPoint = kImplementMiddle;
  XMLVodozori record;
  const bool found = file.ExtractRecord(record, 0);
  // Without a record the members go back to the record's defaults rather than keep the values of
  // an earlier load; the fresh object also drops anything a failed read may have left.
  if (!found)
    record = XMLVodozori();
  if (m_vodozoriBlade) {
    m_vodozoriBlade->ChangeSensorOffset(0.0, 0.0, 0.0);
  }
  MembersFromRecord(record);
  // "Smooth Start" is on for a file that never had the record.
  m_diggingMode = found ? record.DiggingMode : true;

  // The cast gives null for another kind of sensor and for none at all, and the receiver settings
  // are then skipped. A virtual machine skips them too, even with a receiver.
  if (CGPS* gps = dynamic_cast<CGPS*>(m_positionSensor); gps && !m_isVirtual) {
    gps->SetVodozoriMode(true);
    gps->SetDozerSystem(kVodozoriDozerSystem);
    if (m_vodozoriBlade)
      m_vodozoriBlade->OverrideRotates(true);
  }
  CreateDrawingPolys();
}

// ---- Setup pages and the sensor button ----

void CVodozoriDozer::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint,
                                   CMachineOptionsDlg*)
{
  // This drops pointers without deleting the pages, so the vector must not hold the last pointer
  // to one. The new pages are handed over to the caller, and nothing here keeps them. They carry
  // the same mount name whatever mount point was asked for.
  pages.clear();
  auto* comms = new CGPSCommsDlg();
  comms->m_gpsName = kMountName;
  comms->m_gpsType = sensorId;
  pages.push_back(comms);
  auto* precisions = new CGPSPrecisionsDlg();
  precisions->m_gpsName = kMountName;
  precisions->m_gpsType = sensorId;
  pages.push_back(precisions);
  auto* radio = new CGNSSRadioDlg();
  radio->m_gpsName = kMountName;
  radio->m_gpsType = sensorId;
  radio->m_implementName = kBladeName;
  pages.push_back(radio);
}

void CVodozoriDozer::PopulateSensorButtonList()
{
  // Both combinations are set even when there is no button list to fill.
  m_defaultCombination = kSensorCombination;
  m_currentCombination = kSensorCombination;
  if (!m_sensorButtonList)
    return;
  SensorButtonID position;
  position.identifier = m_primarySensor->Name();
  position.mountPoint = static_cast<SensorMountPoint>(m_primarySensor->MountPosition());
  position.is3D = true;
  SensorButtonID cross;
  cross.identifier = L"ImplementCrossSlope";
  cross.mountPoint = kImplementMiddle;
  cross.is3D = true;
  std::vector<SensorButtonID> buttons{position, cross};
  // Removing the combination first lets a repeated call replace it instead of adding to it.
  m_sensorButtonList->RemoveButtonCombination(kSensorCombination);
  m_sensorButtonList->AddButtonCombination(kSensorCombination, buttons);
  m_sensorButtonList->SetDefaultCombination(kSensorCombination);
}

// ---- As-built geometry ----

void CVodozoriDozer::TrackGroundPoints(CGeoPoint& idlerLeft, CGeoPoint& sprocketLeft, CGeoPoint& idlerRight,
                                       CGeoPoint& sprocketRight) const
{
  // Gives the outer ground corners of both tracks in the body's own axes: x becomes northing and
  // y, with its sign turned, easting. With a shoe width of 0.6, a left y of 1.0 gives -1.0 - 0.3 =
  // -1.3 and a right y of -1.0 gives 0.3 + 1.0 = 1.3. The to-ground values are added to the
  // heights, so a ground point below the idler needs a negative one.
  const BodyGeometry& g = m_geometry;
  const double half = g.trackShoeWidth / 2.0;
  idlerLeft.SetGrid(g.idlerLeft.x, -g.idlerLeft.y - half, g.idlerLeft.z + g.idlerToGroundLeftZ);
  sprocketLeft.SetGrid(g.sprocketLeft.x, -g.sprocketLeft.y - half, g.sprocketLeft.z + g.sprocketToGroundLeftZ);
  idlerRight.SetGrid(g.idlerRight.x, half - g.idlerRight.y, g.idlerRight.z + g.idlerToGroundRightZ);
  sprocketRight.SetGrid(g.sprocketRight.x, half - g.sprocketRight.y, g.sprocketRight.z + g.sprocketToGroundRightZ);
}

// The edge here is that of the left track, not of the blade: the point halfway between the outer
// idler and sprocket corners. Without `grid` it stays in body axes; with it, m_bodyTrans takes it
// to the site grid.
bool CVodozoriDozer::AsBuiltEdgeLeft(CGeoPoint& point, bool grid)
{
  CGeoPoint il, sl, ir, sr;
  TrackGroundPoints(il, sl, ir, sr);
  point.SetGrid((il.Northing() + sl.Northing()) / 2.0, (il.Easting() + sl.Easting()) / 2.0,
                (il.Elevation() + sl.Elevation()) / 2.0);
  if (grid)
    point.GridTransform(m_bodyTrans);
  return true;
}

bool CVodozoriDozer::AsBuiltEdgeRight(CGeoPoint& point, bool grid)
{
  CGeoPoint il, sl, ir, sr;
  TrackGroundPoints(il, sl, ir, sr);
  point.SetGrid((ir.Northing() + sr.Northing()) / 2.0, (ir.Easting() + sr.Easting()) / 2.0,
                (ir.Elevation() + sr.Elevation()) / 2.0);
  if (grid)
    point.GridTransform(m_bodyTrans);
  return true;
}

bool CVodozoriDozer::GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool, bool grid)
{
  constexpr WORD kCuttingEdge = 680, kLeading = 36, kOuter = 32, kShoe = 64;
  CGeoPoint il, sl, ir, sr;
  TrackGroundPoints(il, sl, ir, sr);
  const double w = m_geometry.trackShoeWidth;
  // The inner corners lie one shoe width towards the middle: -1.3 + 0.6 = -0.7 on the left and 1.3
  // - 0.6 = 0.7 on the right. They have to be worked out before the transform, while easting still
  // runs across the machine.
  CGeoPoint ilIn(il.Northing(), il.Easting() + w, il.Elevation());
  CGeoPoint slIn(sl.Northing(), sl.Easting() + w, sl.Elevation());
  CGeoPoint irIn(ir.Northing(), ir.Easting() - w, ir.Elevation());
  CGeoPoint srIn(sr.Northing(), sr.Easting() - w, sr.Elevation());
  if (grid)
    for (CGeoPoint* p : {&il, &sl, &ir, &sr, &ilIn, &slIn, &irIn, &srIn})
      p->GridTransform(m_bodyTrans);

  CGeoPoint left, right;
  // The blade's shape is left out when there is no implement or either edge lacks a full grid
  // position; the five track shapes are given all the same.
  bool edges = false;
  if (m_implement) {
    m_implement->LeftEdge(left, grid, false);
    m_implement->RightEdge(right, grid, false);
    edges = left.Ok3DGrid() && right.Ok3DGrid();
  }
  shapes.clear();
  points.clear();
  shapes.reserve(edges ? 6 : 5);
  points.reserve(edges ? 12 : 10);
  // Keeps the two lists in step: shape k owns points 2k and 2k + 1, so five shapes go with ten
  // points and six with twelve.
  auto add = [&](WORD code, const CGeoPoint& a, const CGeoPoint& b) {
    shapes.push_back(code);
    points.push_back(a);
    points.push_back(b);
  };
  // The shapes start at the end that leads. Going forward that is the blade, then the idlers; in
  // reverse the sprockets come first and the cutting edge last.
  if (!m_reversing) {
    if (edges)
      add(kCuttingEdge, left, right);
    add(kLeading, il, ir);
    add(kOuter, il, sl);
    add(kOuter, ir, sr);
    add(kShoe, il, ilIn);
    add(kShoe, ir, irIn);
  } else {
    add(kLeading, sl, sr);
    add(kOuter, il, sl);
    add(kOuter, ir, sr);
    add(kShoe, sl, slIn);
    add(kShoe, sr, srIn);
    if (edges)
      add(kCuttingEdge, left, right);
  }
  return true;
}

// ---- Position log ----

void CVodozoriDozer::EncodeLogAngles(mblog_Position* record, WORD values[5])
{
  if (!record || !values)
    return;
  for (int i = 0; i < 5; ++i) {
    const double v = record->componentAngles[i];
    // A value that is not finite is logged as 0 and reads back as no offset.
    std::int16_t word = 0;
    if (std::isfinite(v)) {
      // Lengths beyond +-10 m keep the end of the range instead of wrapping into a wrong offset.
      const double scaled = std::trunc(v * 32768.0 / kLogRange + (v > 0.0 ? 0.5 : -0.5));
      word = static_cast<std::int16_t>(std::clamp(scaled, -32767.0, 32767.0));
    }
    // The cast keeps the bit pattern of a negative number. With a kLogRange of 10, 2.5 becomes
    // 8192 and -2.5 becomes -8192, stored as 57344; DecodeLogAngles casts back to a signed word
    // first and gets -2.5 again. One step is about 0.3 mm.
    values[i] = static_cast<WORD>(word);
  }
}

void CVodozoriDozer::DecodeLogAngles(mblog_Position* record, const WORD values[5])
{
  if (!record || !values)
    return;
  for (int i = 0; i < 5; ++i)
    record->componentAngles[i] = static_cast<std::int16_t>(values[i]) * kLogRange / 32768.0;
}

CGeoPoint CVodozoriDozer::BodyReferencePoint()
{
  // Works on a copy, so m_bodyPoint does not change. The copy is returned as it is during
  // simulation, without a GPS receiver, with a coordinate unset or when the conversion fails.
  CGeoPoint body = m_bodyPoint;
  if (SimulatorActive())
    return body;
  CGPS* gps = dynamic_cast<CGPS*>(m_positionSensor);
  if (!gps)
    return body;
  // Filled with unset values beforehand, so that coordinates the receiver does not supply are
  // recognised below.
  geo_vector apc{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  gps->GetBodyAPC(apc);
  geo_llh llh{};
  if (Set(apc.x) && Set(apc.y) && Set(apc.z) && _xyz2llh(&apc, &llh, kLLHTolerance)) {
    CSiteParameters* site = CSiteParameters::Instance();
    // The localization goes in before the WGS84 position, so that the point has it when its grid
    // coordinates are derived.
    if (jp_Calvoro::CStdTransform* localization = site ? site->Localization() : nullptr)
      body.SetTransformation(*localization);
    body.SetWGS84(llh);
  }
  return body;
}

void CVodozoriDozer::OnDoMachineLogging(mblog_Position* record)
{
  if (!record)
    return;
  CGeoPoint body = BodyReferencePoint();
  const double e0 = record->easting, n0 = record->northing, z0 = record->elevation;
  // These slots hold lengths despite their name. Offsets suit a float where full coordinates would
  // not: near an easting of 500000 a float moves in steps of about 0.03, while an offset of a few
  // metres keeps far less than a millimetre of error.
  record->componentAngles[0] = static_cast<float>(body.Easting() - e0);
  record->componentAngles[1] = static_cast<float>(body.Northing() - n0);
  record->componentAngles[2] = static_cast<float>(body.Elevation() - z0);
  CGeoPoint right;
  // Without a valid right edge, slots 3 and 4 and `zero` keep what the record came with. The
  // edge's height goes into `zero` because the body and the edge's easting and northing fill the
  // five slots.
  if (m_implement && m_implement->RightEdge(right, true, false) && right.Ok3DGrid()) {
    record->componentAngles[3] = static_cast<float>(right.Easting() - e0);
    record->componentAngles[4] = static_cast<float>(right.Northing() - n0);
    record->zero = static_cast<float>(right.Elevation() - z0);
  }
}

// ---- Site record ----

void CVodozoriDozer::UpdateVeskMachineData(qelv_vesk::VeskMachinePosition& record)
{
  // Has to stay first: the offsets below are taken from the record's position as it stands after
  // this call.
  CMachine::UpdateVeskMachineData(record);
  CGeoPoint body = BodyReferencePoint();
  record.machineValues[kSiteBodyDE] = static_cast<float>(body.Easting() - record.easting);
  record.machineValues[kSiteBodyDE + 1] = static_cast<float>(body.Northing() - record.northing);
  record.machineValues[kSiteBodyDE + 2] = static_cast<float>(body.Elevation() - record.elevation);
  CGeoPoint left;
  if (m_implement && m_implement->LeftEdge(left, true, false) && left.Ok3DGrid()) {
    record.machineValues[kSiteLeftEdgeDE] = static_cast<float>(left.Easting() - record.easting);
    record.machineValues[kSiteLeftEdgeDE + 1] = static_cast<float>(left.Northing() - record.northing);
    record.machineValues[kSiteLeftEdgeDZ] = static_cast<float>(left.Elevation() - record.elevation);
  }
}

// Puts the machine into the state of a stored record, reversing what UpdateVeskMachineData wrote:
// coordinates are the record's position plus the stored offsets.
void CVodozoriDozer::UpdateFromVeskMachineData(const qelv_vesk::VeskMachinePosition& record)
{
  CSingleLock pass(&m_machineLock, TRUE);
  const double heading = record.machineValues[kSiteHeading];
  m_reversing = (record.statusFlags & kSiteReversing) != 0;
  CGeoPoint body = m_bodyPoint;
  const double be = record.easting + record.machineValues[kSiteBodyDE];
  const double bn = record.northing + record.machineValues[kSiteBodyDE + 1];
  const double bz = record.elevation + record.machineValues[kSiteBodyDE + 2];
  // With an incomplete position the sums above mean nothing, and the body stays at m_bodyPoint.
  if (Set(record.easting) && Set(record.northing) && Set(record.elevation)) {
    CSiteParameters* site = CSiteParameters::Instance();
    if (jp_Calvoro::CStdTransform* localization = site ? site->Localization() : nullptr)
      body.SetTransformation(*localization);
    // SetGrid takes northing before easting. A record at easting 1000 with a body offset of -1.5
    // puts the body at 998.5.
    body.SetGrid(bn, be, bz);
  }
  CGeoPoint position(record.northing, record.easting, record.elevation);
  const double cross = record.machineValues[kSiteCrossAngle];
  const double main = record.machineValues[kSiteMainAngle];
  {
    // Held only for these four members, so a reader never sees a heading from one record with a
    // position from another. It is taken inside m_machineLock; code that needs both must keep that
    // order.
    CSingleLock hold(&m_positionLock, TRUE);
    m_heading = heading;
    m_crossSlope = cross;
    m_mainSlope = main;
    m_lastPosition = position;
  }
  // The slope sensors are given the stored angles as simulated ones, so that they agree with the
  // transform the blade gets next.
  if (m_implement) {
    if (CSlopeSensor* sensor = m_implement->CrossSlopeSensor())
      sensor->SetDynamicSimulatedSlope(cross);
    if (CSlopeSensor* sensor = m_implement->MainSlopeSensor())
      sensor->SetDynamicSimulatedSlope(main);
    m_implement->UpdateTrans(position, m_primarySensor->Name(), main, cross, m_primarySensor->TwinSensors(), heading,
                             0.0);
  }
  // The main slope goes in with its sign turned, unlike in the blade's UpdateTrans above. The
  // as-built methods use this transform to take body points to the grid.
  m_bodyTrans.Set(m_origin, -main, cross, heading, body.Easting(), body.Northing(), body.Elevation(), 1.0, 0.0, 0.0);
  // Announced only after the position members, the blade's transform and the body's transform hold
  // this record.
  m_primarySensor->NewPosition(position);
  if (m_vodozoriBlade) {
    const double de = record.machineValues[kSiteLeftEdgeDE];
    const double dn = record.machineValues[kSiteLeftEdgeDE + 1];
    const double dz = record.machineValues[kSiteLeftEdgeDZ];
    CGeoPoint left(record.northing + dn, record.easting + de, record.elevation + dz);
    // The record stores the left edge only, and the right one is its mirror image through the
    // position. At easting 1000 with de = -2 and dz = 0.1, the left edge is at 998 and 0.1 above
    // the position, the right at 1002 and 0.1 below.
    CGeoPoint right(record.northing - dn, record.easting - de, record.elevation - dz);
    m_vodozoriBlade->SetLeftRightEdge(left, right);
  }
}
