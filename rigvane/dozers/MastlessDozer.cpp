// The mastless dozer's model: construction, its machine-file records, the capability answers, the
// keys, the sensor button, the slope-sensor set-up, the site record and the simulator start.
#include "rigvane/dozers/MastlessDozer.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/MastlessBlade.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/slope/NoSlopeSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "morvath/StdTransform.h"
#include "project/SiteParameters.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/views/SensorButtonList.h"
#include "tessam/GeoLine.h"
#include "vesk/data/VeskMachinePosition.h"
#include "zentha/Ellipsoid.h"
#include "zentha/Geodesy.h"

#include <cstdint>
#include <memory>

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;
// This text plays two parts: as the header's current mount point it means that a rear antenna
// exists, and as the name of a mount entry it marks that entry as the rear antenna's.
constexpr const wchar_t* kBodyFrontAndRear = L"Body Front and Rear";

// The site record's floats the dozer uses (the generic machine's arm-angle slots and the one
// before the heading), as the maker-sensed dozer lays them out.
constexpr int kSiteCrossAngle = 0;
constexpr int kSiteMainAngle = 1;
// The left edge's height difference sits apart from its east and north differences, which are in
// slots 7 and 8.
constexpr int kSiteLeftEdgeDZ = 2;
constexpr int kSiteHeading = 3;
// The first of three consecutive slots: 4 holds the east difference, 5 the north and 6 the
// elevation. The writer and the reader of the site record both index from here, so they must
// change together.
constexpr int kSiteBodyDE = 4;
constexpr int kSiteLeftEdgeDE = 7;
constexpr std::uint32_t kSiteReversing = 0x8000;

// The comparison is exact: it recognises a coordinate that was assigned the marker, not one
// calculated from it, so inputs are tested before any arithmetic.
bool Set(double v) { return v != GEO_UNSET; }

// A rear-antenna height near the old default 2 m is a value carried over by mistake: 0.
double CorrectedRearAbove(double value)
{
  return value > CMastlessDozer::kRearAboveLow && value < CMastlessDozer::kRearAboveHigh ? 0.0 : value;
}

// The file keeps the low 32 bits of a time; they replace the low half of the member.
std::int64_t WithLowHalf(std::int64_t member, ULONGLONG stored)
{
  // Example: member 0x0000000100000005 with stored 0x0000000A gives 0x000000010000000A. A member
  // still at zero has no high half to keep and ends up as just the stored 32 bits.
  const std::uint64_t high = static_cast<std::uint64_t>(member) & 0xFFFFFFFF00000000ULL;
  return static_cast<std::int64_t>(high | (stored & 0xFFFFFFFFULL));
}

} // namespace

// ---- Construction ----

CMastlessDozer::CMastlessDozer(const CString& name, CXMLMachineFile& file) : CBullDozer(name, file)
{
  // Both parts are built before the base's blade is touched and are held by unique_ptr, so an
  // exception from either constructor leaks neither and leaves m_blade as the base set it.
  auto blade = std::make_unique<CMastlessBlade>(CString(kBladeName), file);
  auto empty = std::make_unique<CNoSlopeSensor>(file);
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  // All three blade pointers move to the new object under the event lock; one left behind would
  // refer to the deleted blade.
  delete m_blade;
  m_mastlessBlade = blade.release();
  m_blade = m_mastlessBlade;
  m_implement = m_mastlessBlade;
  m_emptySlopeSensor = empty.release();
}

CMastlessDozer::CMastlessDozer() = default;

CMastlessDozer::~CMastlessDozer()
{
  // The playback, the workers and the event thread call this class's overrides: they stop before
  // its members go.
  EndSimulatorPlayback();
  StopAvoidanceThread();
  StopDesignTransitionThread();
  ShutDownEventThread(false);
  ReleaseCabDialogs();
  // The mastless blade is not deleted here: m_blade refers to the same object, and deleting it
  // through m_mastlessBlade would leave m_blade dangling for the base destructor.
  delete m_emptySlopeSensor;
  m_emptySlopeSensor = nullptr;
}

// ---- Identity and capabilities ----

double CMastlessDozer::GravenorHeadingOffset(const CString& model)
{
  static const wchar_t* const kQuarterTurn[] = {L"650K 115\"", L"650K 128\"", L"700K 120\"",
                                                L"700K 126\"", L"700K 132\"", L"700K 144\""};
  static const wchar_t* const kHalfTurn[] = {L"850L 146\"", L"850L 158\"", L"850L 168\"", L"850L 172\""};
  for (const wchar_t* text : kQuarterTurn)
    if (model == text)
      return kHalfPi;
  for (const wchar_t* text : kHalfTurn)
    if (model == text)
      return kPi;
  return 0.0;
}

void CMastlessDozer::SetFrameMainfallOffset(double offset) { m_frameMainfallOffset = offset; }

double CMastlessDozer::FrameMainfallOffset() { return m_frameMainfallOffset; }

bool CMastlessDozer::OpenComms() { return CBullDozer::OpenComms(); }

bool CMastlessDozer::CloseComms()
{
  m_calibrateRequested = false;
  m_gravenorStatus = 0;
  return CBullDozer::CloseComms();
}

bool CMastlessDozer::KeyPressed(unsigned char key)
{
  // The base has first claim on a key; if it takes 'q' or 'r', the height offset does not move.
  if (CBullDozer::KeyPressed(key))
    return true;
  if (key == 'q' || key == 'r') {
    const double step = key == 'q' ? kSimulatorHeightStep : -kSimulatorHeightStep;
    double offset = m_simulatorHeightOffset.load();
    // A failed exchange reloads `offset` with the current value, so the step is added to the
    // latest offset and no concurrent change is lost. Starting at 0, two presses of 'q' give 0.05
    // and then 0.10; there is no upper or lower limit.
    while (!m_simulatorHeightOffset.compare_exchange_weak(offset, offset + step)) {
    }
    return true;
  }
  return false;
}

bool CMastlessDozer::GetSensorAdjustDialog(CSensorButton*, CSensorAdjustDlg**, CWnd*, unsigned) { return false; }

void CMastlessDozer::GeometryHasChanged()
{
  if (CGPS* gps = Receiver())
    gps->SetVAVOCalibrationOccurred();
}

bool CMastlessDozer::CalcControlData() { return CBullDozer::CalcControlData(); }

bool CMastlessDozer::CalcRazorivControlData(CGPS&) { return false; }

// The cast gives null both for a missing sensor and for one of another type, so callers test the
// result. It looks at m_positionSensor, which need not be the sensor m_primarySensor points to.
CGPS* CMastlessDozer::Receiver() const { return dynamic_cast<CGPS*>(m_positionSensor); }

// ---- Sensor button and slope sensors ----

void CMastlessDozer::PopulateSensorButtonList()
{
  // The combination ids are set even when there is no button list, so they hold on a dozer without
  // buttons.
  m_defaultCombination = kSensorCombination;
  m_currentCombination = kSensorCombination;
  if (!m_sensorButtonList)
    return;
  SensorButtonID position;
  // The name is taken at this moment. After the primary sensor is replaced, the button keeps the
  // old name until this method runs again; without a sensor it is empty.
  position.identifier = m_primarySensor ? m_primarySensor->Name() : CString();
  position.mountPoint = SMP_IMPLEMENT_LEFT;
  position.is3D = true;
  SensorButtonID cross;
  cross.identifier = L"ImplementCrossSlope";
  cross.mountPoint = SMP_IMPLEMENT_MIDDLE;
  cross.is3D = true;
  std::vector<SensorButtonID> buttons{position, cross};
  // Removing the combination first lets this method run repeatedly: the fresh buttons replace
  // those of an earlier call.
  m_sensorButtonList->RemoveButtonCombination(kSensorCombination);
  m_sensorButtonList->AddButtonCombination(kSensorCombination, buttons);
  m_sensorButtonList->SetDefaultCombination(kSensorCombination);
}

void CMastlessDozer::SetupSlopeSensor(const CString&)
{
  if (m_isVirtual || !m_blade)
    return;
  // Any interface name other than exactly "None", an empty one included, switches the automatic
  // display on.
  if (CSlopeSensor* cross = m_blade->CrossSlopeSensor())
    cross->UpdateDisplayAuto(m_controlInterfaceName != L"None");
}

// ---- Machine-file records ----

XMLMastlessDozer CMastlessDozer::RecordFromMembers() const
{
  // Counterpart of MembersFromRecord: a field added to one must be added to the other, or its
  // value is lost between saving and loading. The rear height is copied as it stands; BuildXML
  // corrects it beforehand.
  XMLMastlessDozer r;
  r.LeftSlantHeight = m_leftSlantHeight;
  r.RightSlantHeight = m_rightSlantHeight;
  r.TrackHeightLeft = m_trackHeightLeft;
  r.TrackHeightRight = m_trackHeightRight;
  r.TrackToTrack = m_trackToTrack;
  r.LeftBladeOffset = m_leftBladeOffset;
  r.RightBladeOffset = m_rightBladeOffset;
  r.MeasureSlant = m_measureSlant;
  r.Ahead = m_ahead;
  r.Above = m_above;
  r.Right = m_right;
  r.RearAhead = m_rearAhead;
  r.RearAbove = m_rearAbove;
  r.RearRight = m_rearRight;
  r.FrameSensorMainfallOffset = m_frameMainfallOffset;
  r.DynamicPerformance = m_dynamicPerformance;
  // A request is answered once: the saved file never asks again.
  r.CalibrateRequested = false;
  r.LeftBladeWearActual = m_leftWear.actual;
  r.LeftBladeWearSlant = m_leftWear.slant;
  r.LeftBladeWearAbove = m_leftWear.above;
  r.LeftBladeWearBehind = m_leftWear.behind;
  r.LeftBladeWearApplied = m_leftWear.applied;
  r.RightBladeWearActual = m_rightWear.actual;
  r.RightBladeWearSlant = m_rightWear.slant;
  r.RightBladeWearAbove = m_rightWear.above;
  r.RightBladeWearBehind = m_rightWear.behind;
  r.RightBladeWearApplied = m_rightWear.applied;
  r.BladeBoltDistance = m_bladeBoltDistance;
  r.BladeBoltEdgeDistance = m_bladeBoltEdgeDistance;
  // Just the low 32 bits are written. 0x000000010000000A is saved as 0x0000000A, and the high half
  // comes back on reading only if the member still holds it.
  auto low = [](std::int64_t t) { return static_cast<ULONGLONG>(static_cast<std::uint64_t>(t) & 0xFFFFFFFFULL); };
  r.EbriskPlusCalibrationTime = low(m_calibrationTimes[0]);
  r.BladeSensorCalibrationTime = low(m_calibrationTimes[1]);
  r.BladeRotationCalibrationTime = low(m_calibrationTimes[2]);
  r.PitchCompensationCalibrationTime = low(m_calibrationTimes[3]);
  r.BodySensorCalibrationTime = low(m_calibrationTimes[4]);
  r.FrameSensorCalibrationTime = low(m_calibrationTimes[5]);
  r.EbriskPlusCalibrationClearedTime = low(m_clearedTimes[0]);
  r.BladeSensorCalibrationClearedTime = low(m_clearedTimes[1]);
  r.BladeRotationCalibrationClearedTime = low(m_clearedTimes[2]);
  r.PitchCompensationCalibrationClearedTime = low(m_clearedTimes[3]);
  r.BodySensorCalibrationClearedTime = low(m_clearedTimes[4]);
  r.FrameSensorCalibrationClearedTime = low(m_clearedTimes[5]);
  return r;
}

void CMastlessDozer::MembersFromRecord(const XMLMastlessDozer& r)
{
  m_leftSlantHeight = r.LeftSlantHeight;
  m_rightSlantHeight = r.RightSlantHeight;
  m_trackHeightLeft = r.TrackHeightLeft;
  m_trackHeightRight = r.TrackHeightRight;
  m_trackToTrack = r.TrackToTrack;
  m_leftBladeOffset = r.LeftBladeOffset;
  m_rightBladeOffset = r.RightBladeOffset;
  m_measureSlant = r.MeasureSlant;
  m_ahead = r.Ahead;
  m_above = r.Above;
  m_right = r.Right;
  m_rearAhead = r.RearAhead;
  m_rearAbove = CorrectedRearAbove(r.RearAbove);
  m_rearRight = r.RearRight;
  m_frameMainfallOffset = r.FrameSensorMainfallOffset;
  m_dynamicPerformance = r.DynamicPerformance;
  // A request in the record can set the flag but never clear it. StartSimulator reads back a
  // record whose flag RecordFromMembers wrote as false; a plain assignment would drop a request
  // still pending.
  if (r.CalibrateRequested)
    m_calibrateRequested = true;
  m_leftWear = {r.LeftBladeWearActual, r.LeftBladeWearSlant, r.LeftBladeWearAbove, r.LeftBladeWearBehind,
                r.LeftBladeWearApplied};
  m_rightWear = {r.RightBladeWearActual, r.RightBladeWearSlant, r.RightBladeWearAbove, r.RightBladeWearBehind,
                 r.RightBladeWearApplied};
  m_bladeBoltDistance = r.BladeBoltDistance;
  m_bladeBoltEdgeDistance = r.BladeBoltEdgeDistance;
  // The order here and in `cleared` must match the array indices used by RecordFromMembers, 0 for
  // Ebrisk+ up to 5 for the frame sensor; otherwise times would change places with each save and
  // load.
  const ULONGLONG times[kCalibrationTimeCount] = {r.EbriskPlusCalibrationTime,       r.BladeSensorCalibrationTime,
                                                  r.BladeRotationCalibrationTime,    r.PitchCompensationCalibrationTime,
                                                  r.BodySensorCalibrationTime,       r.FrameSensorCalibrationTime};
  const ULONGLONG cleared[kCalibrationTimeCount] = {
      r.EbriskPlusCalibrationClearedTime,       r.BladeSensorCalibrationClearedTime,
      r.BladeRotationCalibrationClearedTime,    r.PitchCompensationCalibrationClearedTime,
      r.BodySensorCalibrationClearedTime,       r.FrameSensorCalibrationClearedTime};
  for (int i = 0; i < kCalibrationTimeCount; ++i) {
    m_calibrationTimes[i] = WithLowHalf(m_calibrationTimes[i], times[i]);
    m_clearedTimes[i] = WithLowHalf(m_clearedTimes[i], cleared[i]);
  }
}

void CMastlessDozer::BuildXML(CXMLMachineFile& file)
{
  CBullDozer::BuildXML(file);
  XMLJDID model;
  model.Model = m_jdModel;
  file.ModifyRecord(model, true, 0);
  // The member itself is corrected, not just the saved copy, so the running dozer and the file
  // agree.
  m_rearAbove = CorrectedRearAbove(m_rearAbove);
  file.ModifyRecord(RecordFromMembers(), true, 0);
}

void CMastlessDozer::UpdateParametersFromXML(CXMLMachineFile& file)
{
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  XMLJDID model;
  // A missing model record leaves the current model in place, unlike the dozer record below, whose
  // absence resets the fields to the record's defaults.
  if (file.ExtractRecord(model, 0))
    m_jdModel = model.Model;
  XMLMastlessDozer record;
  if (!file.ExtractRecord(record, 0))
    record = XMLMastlessDozer();
  MembersFromRecord(record);

  double ahead = 0.0;
  // The order matters: this gives the blade its antenna offsets, RefreshAntennaMounts copies those
  // offsets into the file's mounts, and the base then reads the same file with the mounts already
  // up to date.
  CalcBladeOffsets(ahead);
  ApplyWearOffsetsToBlade();
  RefreshAntennaMounts(file);

  CBullDozer::UpdateParametersFromXML(file);

  if (CGPS* gps = Receiver())
    gps->SetMastlessDynamicPerformance(m_dynamicPerformance);
  CreateDrawingPolys();

  XMLPropulsion propulsion;
  if (!file.ExtractRecord(propulsion, 0))
    propulsion = XMLPropulsion();
  XMLRazoriv slopeSystem;
  if (!file.ExtractRecord(slopeSystem, 0))
    slopeSystem = XMLRazoriv();
  // Ahead is positive, so edges behind the reference are negative. With ahead 1.2, a track
  // distance of 0.3 and a track length of 3.0, the front edge is at -1.5 and the rear edge at
  // -4.5.
  m_frontTrackEdge = -ahead - slopeSystem.IMUTrackDistance;
  m_rearTrackEdge = m_frontTrackEdge - propulsion.TrackLength;
}

void CMastlessDozer::RefreshAntennaMounts(CXMLMachineFile& file)
{
  if (!m_blade)
    return;
  XMLImplement implement;
  implement.Name = m_blade->Name();
  // The name is checked again after a successful read, so a record belonging to another implement
  // is not rewritten with this blade's mounts.
  if (!file.ExtractRecord(implement, 0) || implement.Name != m_blade->Name()) {
    // A record that cannot be read is still written back with the mounts.
    implement = XMLImplement();
    implement.Name = m_blade->Name();
  }
  // Both helpers read the blade's offsets when called, so CalcBladeOffsets must have run for the
  // present measurements.
  auto sensor = [this](const CString& name) {
    XMLOffset3D offset;
    offset.Name = name;
    offset.Above = m_blade->SensorOffsetAbove();
    offset.Ahead = m_blade->SensorOffsetAhead();
    offset.Right = m_blade->SensorOffsetRight();
    return offset;
  };
  auto auxiliary = [this](const CString& name) {
    XMLOffset3D offset;
    offset.Name = name;
    offset.Above = m_blade->AuxSensorOffsetAbove();
    offset.Ahead = m_blade->AuxSensorOffsetAhead();
    offset.Right = m_blade->AuxSensorOffsetRight();
    return offset;
  };
  std::vector<XMLOffset3D>& mounts = implement.PointsOfInterest;
  // With no mounts listed, the header's mount point decides whether one or two antennas are
  // entered. An existing list is updated in place instead, and entries with other names stay
  // untouched.
  if (mounts.empty()) {
    XMLMachine header;
    header.Name = m_name;
    file.ExtractHeader(header, true);
    mounts.push_back(sensor(CMastlessBlade::kBody));
    if (header.CurrentMountPoint == kBodyFrontAndRear)
      mounts.push_back(auxiliary(CMastlessBlade::kBodyRear));
  } else {
    bool body = false;
    for (XMLOffset3D& mount : mounts) {
      if (mount.Name == CMastlessBlade::kBody) {
        mount = sensor(mount.Name);
        body = true;
      } else if (mount.Name == kBodyFrontAndRear || mount.Name == CMastlessBlade::kBodyRear) {
        mount = auxiliary(mount.Name);
      }
    }
    // The setup wizard names the pair's one mount "Body Front and Rear": alone in the list it
    // would make the blade take the rear antenna's offsets for the body antenna's. The body
    // antenna's own entry goes first.
    if (!body)
      mounts.insert(mounts.begin(), sensor(CMastlessBlade::kBody));
  }
  // The record is written back in every case that gets past the blade check, even when it had to
  // be started afresh above.
  file.ModifyRecord(implement, true, 0);
}

// ---- Site record ----

CGeoPoint CMastlessDozer::BodyReferencePoint()
{
  // The dozer's own body point is the fallback: it is returned unchanged while simulating, without
  // a receiver, or when the antenna position is unset or does not convert.
  CGeoPoint body = m_bodyPoint;
  if (SimulatorActive())
    return body;
  CGPS* gps = Receiver();
  if (!gps)
    return body;
  geo_vector apc{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  gps->GetBodyAPC(apc);
  geo_llh llh{};
  if (Set(apc.x) && Set(apc.y) && Set(apc.z) && _xyz2llh(&apc, &llh, kBodyAPCTolerance)) {
    // The localization is put in place before the geographic position, so it is already there when
    // grid coordinates are derived. Without one, the point keeps whatever transformation the
    // copied body point had.
    CSiteParameters* site = CSiteParameters::Instance();
    if (jp_Calvoro::CStdTransform* localization = site ? site->Localization() : nullptr)
      body.SetTransformation(*localization);
    body.SetWGS84(llh);
  }
  return body;
}

void CMastlessDozer::UpdateVeskMachineData(qelv_vesk::VeskMachinePosition& record)
{
  // The base runs first because the differences below are taken from the record's easting,
  // northing and elevation.
  CMachine::UpdateVeskMachineData(record);
  CGeoPoint body = BodyReferencePoint();
  // Differences are stored because the slots are floats: near a northing of 5,000,000 m a float
  // moves in steps of 0.5 m, while a difference of about 3 m is kept to well below a millimetre.
  record.machineValues[kSiteBodyDE] = static_cast<float>(body.Easting() - record.easting);
  record.machineValues[kSiteBodyDE + 1] = static_cast<float>(body.Northing() - record.northing);
  record.machineValues[kSiteBodyDE + 2] = static_cast<float>(body.Elevation() - record.elevation);
  CGeoPoint left;
  // Without a valid left edge, its three slots keep the values they already had.
  if (m_implement && m_implement->LeftEdge(left, true, false) && left.Ok3DGrid()) {
    record.machineValues[kSiteLeftEdgeDE] = static_cast<float>(left.Easting() - record.easting);
    record.machineValues[kSiteLeftEdgeDE + 1] = static_cast<float>(left.Northing() - record.northing);
    record.machineValues[kSiteLeftEdgeDZ] = static_cast<float>(left.Elevation() - record.elevation);
  }
}

void CMastlessDozer::UpdateFromVeskMachineData(const qelv_vesk::VeskMachinePosition& record)
{
  // The machine lock is held throughout and the position lock is taken inside it; code that needs
  // both must use the same order to avoid a deadlock.
  CSingleLock hold(&m_machineLock, TRUE);
  const double heading = record.machineValues[kSiteHeading];
  m_reversing = (record.statusFlags & kSiteReversing) != 0;
  CGeoPoint body = m_bodyPoint;
  // With any coordinate unset the differences have nothing to be added to, so the body stays at
  // the dozer's present body point.
  if (Set(record.easting) && Set(record.northing) && Set(record.elevation)) {
    CSiteParameters* site = CSiteParameters::Instance();
    if (jp_Calvoro::CStdTransform* localization = site ? site->Localization() : nullptr)
      body.SetTransformation(*localization);
    // Reverses the differences of the writer: a record easting of 1000 with -2.5 in slot 4 puts
    // the body at 997.5. The arguments run north, east, elevation, so slot 5 comes before slot 4.
    body.SetGrid(record.northing + record.machineValues[kSiteBodyDE + 1],
                 record.easting + record.machineValues[kSiteBodyDE],
                 record.elevation + record.machineValues[kSiteBodyDE + 2]);
  }
  CGeoPoint position(record.northing, record.easting, record.elevation);
  const double cross = record.machineValues[kSiteCrossAngle];
  const double main = record.machineValues[kSiteMainAngle];
  {
    // Heading, slopes and position change under one lock, so a reader holding it does not see a
    // new position with an old attitude.
    CSingleLock position_(&m_positionLock, TRUE);
    m_heading = heading;
    m_crossSlope = cross;
    m_mainSlope = main;
    m_lastPosition = position;
  }
  if (m_blade) {
    if (CSlopeSensor* sensor = m_blade->CrossSlopeSensor())
      sensor->SetDynamicSimulatedSlope(cross);
    if (CSlopeSensor* sensor = m_blade->MainSlopeSensor())
      sensor->SetDynamicSimulatedSlope(main);
    m_blade->UpdateTrans(position, m_primarySensor->Name(), main, cross, m_primarySensor->TwinSensors(), heading, 0.0);
  }
  // The main slope enters the body transform with its sign reversed, whereas the blade's
  // UpdateTrans above takes it as recorded.
  m_bodyTrans.Set(m_origin, -main, cross, heading, body.Easting(), body.Northing(), body.Elevation(), 1.0, 0.0, 0.0);
  m_primarySensor->NewPosition(position);
  if (m_blade) {
    const double de = record.machineValues[kSiteLeftEdgeDE];
    const double dn = record.machineValues[kSiteLeftEdgeDE + 1];
    const double dz = record.machineValues[kSiteLeftEdgeDZ];
    CGeoPoint left(record.northing + dn, record.easting + de, record.elevation + dz);
    // The right edge is the left one mirrored through the record's position, which therefore
    // counts as the middle of the edge. With easting 100 and de -2, left is at 98 and right at
    // 102; a dz of 0.1 raises the left and lowers the right by the same amount.
    CGeoPoint right(record.northing - dn, record.easting - de, record.elevation - dz);
    m_blade->SetLeftRightEdge(left, right);
  }
}

// ---- Simulator ----

bool CMastlessDozer::StartSimulator()
{
  if (!m_blade)
    return false;
  m_primarySensor->CloseComms();
  // The event thread reads the sensors between its wake-ups: the swap happens within none.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  // The primary pointer may refer to the sensor deleted below, so it is parked on the placeholder
  // sensor first.
  m_primarySensor = m_noPositionSensor;

  // The present settings go into a document in memory, from which the simulator is built and the
  // dozer's parameters are read again at the end.
  CXMLMachineFile document;
  document.NewDocument();
  BuildXML(document);

  // The name is copied now because its owner is deleted a few lines further down; the simulator
  // takes it over.
  const CString name = m_positionSensor ? m_positionSensor->Name() : CString(CMastlessBlade::kBody);
  // The blade and the sensor list let go of their pointers before the position sensor is deleted,
  // so they do not keep one to a destroyed object.
  m_blade->SetCrossSlopeSensor(nullptr);
  m_blade->SetMainSlopeSensor(nullptr);
  m_positionSensors.clear();
  delete m_positionSensor;
  m_positionSensor = nullptr;

  XMLPositionSensor sensorRecord;
  sensorRecord.Name = name;
  document.ExtractRecord(sensorRecord, 0);
  CGeoPoint start;
  const bool placed = m_blade->MidEdge(start, false);

  CGeoPoint origin(0.0, 0.0, 0.0);
  auto* simulator = new CGPSSimulator(name, document, m_positionEvent, origin, {}, SimulatorInPlaybackMode(),
                                      CGPS::ButtonFactory{}, CGPS::AdjustmentDlgFactory{}, SimulatorSeams());
  // If the blade has no middle edge point, the simulator is left at the zero origin it was
  // constructed with.
  if (placed)
    simulator->SetSimPosition(start);

  XMLImplement implement;
  implement.Name = m_blade->Name();
  if (document.ExtractRecord(implement, 0) && implement.PointsOfInterest.size() > 1) {
    // The offset needs two mounts; with one it is not set. Ahead serves as northing and right as
    // easting, with the second mount shifted right by the blade width. An azimuth of a quarter
    // turn gives an offset of 0, an azimuth of 0 gives a quarter turn.
    const XMLOffset3D& a = implement.PointsOfInterest[0];
    const XMLOffset3D& b = implement.PointsOfInterest[1];
    CGeoLine line(CGeoPoint(a.Ahead, a.Right, a.Above), CGeoPoint(b.Ahead, b.Right + implement.Width, b.Above));
    simulator->SetOstrevelOrientationOffset(geo_normalised_bearing(kHalfPi - line.GridAzimuth()));
  }

  // One object stands behind all three: the position sensor, the list entry and the primary
  // sensor. It must be deleted once, through m_positionSensor, as the swap above does.
  m_positionSensor = simulator;
  m_positionSensors.push_back(simulator);
  m_primarySensor = simulator;

  SetupSlopeSensor(m_sensorInput);
  // This runs after the swap so that the receiver settings go to the new sensor, and before its
  // communication opens. It takes the event lock again on the same thread, so that lock has to
  // allow re-entry by its holder.
  UpdateParametersFromXML(document);
  m_positionSensor->OpenComms(true);
  // A status other than 0 gives the grade-control buttons their normal bitmaps while simulating;
  // CloseComms sets it back to 0.
  m_gravenorStatus = 1;
  m_positionSensor->UpdateDisplayAuto(m_controlInterfaceName != L"None");
  return true;
}
