// The light truck model: construction from the machine file, its records, its setup and options
// pages, its points of interest, the elevation difference under its reference point and its
// simulator.
#include "rigvane/haul/LightTruck.h"

#include "dovrel/gnss/DifferentialGPSSimulators.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/GenericNMEAGPS.h"
#include "dovrel/gnss/GenericNMEAGPSSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/propulsion/Wheels.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/base/Sync.h"
#include "rigvane/haul/LightTruckPages.h"
#include "rigvane/haul/TruckPointRecords.h"
#include "rigvane/haul/TruckSensorButtons.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/RecordStore.h"
#include "rigvane/views/SensorButtonList.h"
#include "tessam/GeoSurfaceIterator.h"

#include <memory>

namespace {

// The path estimator's limits for a light vehicle.
constexpr double kMaxVelocity = 50.0;
constexpr double kMaxTurnVelocity = 6.0;
constexpr DWORD kUpdateRateMs = 100;
constexpr int kRegressionCount = 6;
constexpr double kMinPosTolerance = 0.6;

// The position input that brings the communications page even when an options page was given.
constexpr const wchar_t* kGeneric = L"Generic";

} // namespace

// ---- Construction ----

CLightTruck::CLightTruck(const CString& name, CXMLMachineFile& file)
    : CMachine(name, file), m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  // The receiver and the wheels are raw pointers that start as null, so the handler below can
  // release them whichever line threw.
  try {
    m_implement->ChangeSensorOffset(kInitialSensorAbove, kInitialSensorAhead, kInitialSensorRight);
    ReadDimensions(file);

    // The receiver's record: its Type read fresh, the record written back (nothing changes when
    // the file has none).
    XMLGPS record;
    record.Name = kCabName;
    record.Type.Empty();
    // A failed read starts the record over with only its name set. A Type that matches none of the
    // three identifiers tested below ends in the plain CGPS.
    if (!file.ExtractRecord(record, 0)) {
      record = XMLGPS();
      record.Name = kCabName;
      record.Type.Empty();
    }
    file.ModifyRecord(record, 0);
    const CString& type = record.Type;
    if (type == CHalvexSBASGPS::StaticIdentifier())
      m_gnss = new CHalvexSBASGPS(kCabName, file, m_positionEvent, &CHalvexSBASGPS::CreateButton);
    else if (type == CHalvexCodeDifferentialGPS::StaticIdentifier())
      m_gnss = new CHalvexCodeDifferentialGPS(kCabName, file, m_positionEvent,
                                              &CHalvexCodeDifferentialGPS::CreateButton);
    else if (type == CGenericNMEAGPS::StaticIdentifier())
      m_gnss = new CGenericNMEAGPS(kCabName, file, m_positionEvent);
    else
      m_gnss = new CGPS(kCabName, file, m_positionEvent);
    // The sensor list and the primary sensor only refer to the receiver; m_gnss is the pointer it
    // is deleted through. The same goes for m_propulsion and m_wheels below.
    m_positionSensors.push_back(m_gnss);
    m_primarySensor = m_gnss;

    m_wheels = new CWheels(file);
    m_propulsion = m_wheels;
    m_path.SetMaxExpectedVelocities(kMaxVelocity, kMaxTurnVelocity);
    m_path.SetExpectedUpdateRate(kUpdateRateMs);
    m_path.SetMaxRegressionCount(kRegressionCount);
    m_path.SetMinPosTolerance(kMinPosTolerance);
    m_bodyColor = kBodyColor;
    m_propulsionColor = kPropulsionColor;
    m_implement->SetIllustrationLightTruck();
  } catch (...) {
    // No destructor runs for a constructor that failed part-way.
    ReleaseTruckParts();
    // Throwing on lets the language destroy the members and the CMachine base, which were already
    // complete. Only the raw pointers needed the release above.
    throw;
  }
}

// Leaves the receiver and the wheels null. StartSimulator allows for that and falls back to the
// cab name and the plain receiver kind.
CLightTruck::CLightTruck() : m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  m_bodyColor = kBodyColor;
  m_propulsionColor = kPropulsionColor;
}

void CLightTruck::ReadDimensions(CXMLMachineFile& file)
{
  XMLVehicleDimensions dimensions;
  if (!file.ExtractRecord(dimensions, 0)) {
    dimensions.Length = kDefaultLength;
    dimensions.Width = kDefaultWidth;
    dimensions.Height = kDefaultHeight;
  }
  m_bodyLength = dimensions.Length;
  m_bodyWidth = dimensions.Width;
  m_bodyHeight = dimensions.Height;
}

// The base's pointers move to its no-sensor and no-propulsion objects before the deletes, so none
// of them is left on a destroyed object. Setting both members to null makes a second call
// harmless.
void CLightTruck::ReleaseTruckParts()
{
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  m_propulsion = m_noPropulsion;
  delete m_gnss;
  m_gnss = nullptr;
  delete m_wheels;
  m_wheels = nullptr;
}

CLightTruck::~CLightTruck()
{
  // The workers and the event thread reach the receiver and the wheels: they stop before those go.
  // The setup pages are the wizard's.
  StopAvoidanceThread();
  ShutDownEventThread(true);
  ReleaseTruckParts();
}

// Gives the stored bumper point with its signs unchanged, 0.8, 2.1 and 1.69 for a new truck.
// ChangePosition negates the same three values to get from the bumper to the antenna.
geo_nee CLightTruck::GetSensorOffsetFromFRB() const
{
  CGeoPoint bumper = m_bumper;
  return geo_nee{bumper.Northing(), bumper.Easting(), bumper.Elevation()};
}

// ---- Machine file ----

void CLightTruck::BuildXML(CXMLMachineFile& file)
{
  // The base writes first and the truck adds its own records after it. StartSimulator builds its
  // temporary document through this method too, so a setting left out here would not reach the
  // simulator.
  CMachine::BuildXML(file);
  file.ModifyRecord(m_inclinometer, true);

  XMLTiltOffset tilt;
  tilt.Name = kTiltSensorName;
  tilt.Pitch = m_pitchOffset;
  tilt.Roll = m_rollOffset;
  record_store::ModifyOrCreate(file, tilt, record_store::Replace::RemoveEvery);

  truck_points::WriteBumper(file, m_bumper);
  truck_points::WritePrimary(file, *m_implement);
}

void CLightTruck::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // A save that reapplies the file reads it on the UI thread while the event thread passes: the
  // reference point's offset its passes place the point by changes between two of them (the base
  // takes the lock again, recursively).
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CMachine::UpdateParametersFromXML(file);
  // The base reads the dimensions with the record's own defaults: the truck's apply again.
  ReadDimensions(file);

  // Starting again from the record's defaults keeps the values of an earlier file from surviving a
  // file that has no such record. The two tilt offsets below are zeroed for the same reason.
  m_inclinometer = XMLInclinometer();
  file.ExtractRecord(m_inclinometer, 0);

  XMLTiltOffset tilt;
  tilt.Name = kTiltSensorName;
  m_pitchOffset = m_rollOffset = 0.0;
  if (file.ExtractRecord(tilt, 0)) {
    m_pitchOffset = tilt.Pitch;
    m_rollOffset = tilt.Roll;
  }

  truck_points::ReadBumper(file, m_bumper);
  // The point enters the map first, so the name that the two calls below select is already there.
  m_bodyPOIs[truck_points::kPrimary] = truck_points::ReadPrimary(file, *m_implement);
  // The base reads a non-empty owner as an implement's name: the body's point has none.
  SetPrimaryPOI(POI_TYPE_GUIDANCE, truck_points::kPrimary, CString());
  SetPrimaryPOI(POI_TYPE_CONTROL, truck_points::kPrimary, CString());

  // Comes last because the outlines are scaled by the dimensions and placed by the bumper point,
  // both read above.
  CreateDrawingPolys();
}

// ---- Pages ----

void CLightTruck::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint,
                                CMachineOptionsDlg* options)
{
  // Clearing drops the pointers of an earlier call without deleting the pages, which belong to the
  // wizard.
  pages.clear();
  m_setupPages.clear();

  auto* reference = new CLightTruckDlg();
  reference->m_receiverType = sensorId;
  pages.push_back(reference);
  pages.push_back(new CLightTruckDimsDlg());

  auto* precisions = new CGPSPrecisionsDlg();
  precisions->m_gpsName = kCabName;
  precisions->m_gpsType = sensorId;
  pages.push_back(precisions);

  // With no options page the position input is not consulted and this branch is taken. The plain
  // receiver then gets five pages, the SBAS one four, and the generic NMEA one three, as it also
  // has no radio page.
  if (!options || CRigvanePage::m_positionInput == kGeneric) {
    auto comms = std::make_unique<CGPSCommsDlg>();
    comms->m_gpsName = kCabName;
    comms->m_gpsType = sensorId;
    // Only a listed page is released to the caller; otherwise the unique_ptr deletes it at the end
    // of the block. The radio page below works the same way.
    if (sensorId != CGenericNMEAGPS::StaticIdentifier())
      pages.push_back(comms.release());
  }

  auto radio = std::make_unique<CGNSSRadioDlg>();
  radio->m_gpsName = kCabName;
  radio->m_gpsType = sensorId;
  radio->m_implementName = kCabName;
  if (sensorId == CGPS::StaticIdentifier() || sensorId == CHalvexCodeDifferentialGPS::StaticIdentifier())
    pages.push_back(radio.release());
  // A copy of the pointers for SetupPages. The truck never deletes through it, so the entries are
  // good only as long as the wizard keeps its pages.
  m_setupPages = pages;
}

CMachineOptionsDlg* CLightTruck::GetOptionsPage(const CString&, SensorMountPoint)
{
  auto* page = new CLightTruckOptionsDlg();
  CLightTruckOptionsDlg::FillChoices(*page);
  return page;
}

// The default and the current combination are the same one, built on the receiver alone.
void CLightTruck::PopulateSensorButtonList()
{
  m_defaultCombination = kElevationOnlyCombination;
  m_currentCombination = kElevationOnlyCombination;
  truck_buttons::SetReceiverOnlyCombination(m_sensorButtonList, kElevationOnlyCombination, m_gnss);
}

// ---- Points of interest ----

PointOfInterestName CLightTruck::DefaultPOIName()
{
  PointOfInterestName name;
  name.poiName = truck_points::kPrimary;
  return name;
}

// The base is called for its answer only. Its list goes into a throwaway vector, so the caller
// sees just the body's points, each with an empty owner.
PointOfInterestName CLightTruck::GetPOINames(PointOfInterestType type, std::vector<PointOfInterestName>& list)
{
  std::vector<PointOfInterestName> ignored;
  const PointOfInterestName answer = CMachine::GetPOINames(type, ignored);
  list.clear();
  for (const auto& [name, point] : m_bodyPOIs)
    list.push_back(PointOfInterestName{CString(), name});
  return answer;
}

void CLightTruck::GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section)
{
  CGeoPoint point;
  PrimaryPointOfInterest(point, true);
  plan = point;
  profile = point;
  section = point;
}

// ---- Calculation ----

bool CLightTruck::CalcControlData()
{
  CGeoPoint reference;
  PrimaryPointOfInterest(reference, true);
  CGeoPoint onSurface;
  double along = 0.0, across = 0.0;
  m_primarySensor->ElevationIterator().Intersection(reference, Bearing(), onSurface, along, across);
  // Kept for CalcMainCrossSlope, which turns the latest pair into the machine's attitude. Until
  // the first run both are zero and the truck stands level.
  m_bodyMainSlope = along;
  m_bodyCrossSlope = across;
  const double design = onSurface.Elevation();
  // Both heights must be known, because subtracting the unset marker would give a number that
  // looks like a real difference. A design at 101.20 over a reference point at 101.00 gives +0.20,
  // so positive means the design lies above the truck's point.
  const bool found = design != GEO_UNSET && reference.Elevation() != GEO_UNSET;
  m_elevationDifference = found ? design - reference.Elevation() : GEO_UNSET;
  // The unset value is passed on as well, so the implement does not keep the difference of an
  // earlier position.
  m_implement->SetElevation(m_elevationDifference);
  return found;
}

void CLightTruck::CalcMainCrossSlope(CGeoPoint& point)
{
  // No tilt sensor here: the truck takes the attitude of the design under its reference point.
  m_crossSlope = m_bodyCrossSlope;
  m_mainSlope = m_bodyMainSlope;
  // The body's rotation passed here is still the one from before this step, since m_bodyTrans is
  // set only afterwards. Swapping the two would feed the new rotation into the implement.
  m_implement->UpdateTrans(point, m_primarySensor->MountedOn(), m_mainSlope, m_crossSlope,
                           m_primarySensor->TwinSensors(), m_heading, m_bodyTrans.RotX());
  m_implementTrans = m_implement->Trans();
  // The main slope enters negated and the cross slope as it is, with easting ahead of northing and
  // a scale of 1. ChangePosition builds its attitude by the same convention, so the two must
  // change together.
  m_bodyTrans.Set(m_origin, -m_mainSlope, m_crossSlope, m_heading, point.Easting(), point.Northing(),
                  point.Elevation(), 1.0, 0.0, 0.0);
}

double CLightTruck::LeftCutFill()
{
  return m_implement->GetLastCalcDz();
}

double CLightTruck::RightCutFill()
{
  return m_implement->GetLastCalcDz();
}

// ---- Simulation ----

bool CLightTruck::StartSimulator()
{
  // The real receiver's communications are closed first. The truck's present state then goes into
  // a fresh document, from which the simulator is constructed like a receiver from a machine file.
  m_primarySensor->CloseComms();
  CXMLMachineFile document;
  document.NewDocument();
  BuildXML(document);

  // Name and kind are taken as copies while the old receiver still exists; it is deleted further
  // down, before its replacement is made.
  const CString name = m_gnss ? m_gnss->Name() : CString(kCabName);
  const CString type = m_gnss ? m_gnss->Identifier() : CGPS::StaticIdentifier();
  // The event thread reads the sensors between its wake-ups: the swap happens within none.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  // Nothing refers to the old receiver by the time it is deleted. If making the simulator throws,
  // the truck is left with no sensor instead of a pointer to a deleted one.
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  delete m_gnss;
  m_gnss = nullptr;

  CGeoPoint origin(0.0, 0.0, 0.0);
  const std::vector<CPositionSensorSimulator*> partners;
  CGPSSimulator* simulator = nullptr;
  if (type == CHalvexSBASGPS::StaticIdentifier()) {
    m_gnss = new CSBASGPSSimulator(name, document, m_positionEvent, origin, partners, false);
  } else if (type == CHalvexCodeDifferentialGPS::StaticIdentifier()) {
    m_gnss = new CHalvexCodeDiffGPSSimulator(name, document, m_positionEvent, origin, partners);
  } else if (type == CGenericNMEAGPS::StaticIdentifier()) {
    auto* nmea = new CGenericNMEAGPSSimulator(name, document, m_positionEvent, origin, partners,
                                              SimulatorInPlaybackMode(), CGPS::ButtonFactory{}, *m_simulatorSeams);
    simulator = nmea;
    m_gnss = nmea;
  } else {
    simulator = new CGPSSimulator(name, document, m_positionEvent, origin, partners, SimulatorInPlaybackMode(),
                                  CGPS::ButtonFactory{}, CGPS::AdjustmentDlgFactory{}, *m_simulatorSeams);
    m_gnss = simulator;
  }
  // The SBAS and code-differential branches leave this pointer null. The cast finds out whether
  // their object is also a CGPSSimulator; if not, it stays null and the orientation offset is
  // skipped.
  if (!simulator)
    simulator = dynamic_cast<CGPSSimulator*>(m_gnss);

  XMLImplement implement;
  implement.Name = m_implement->Name();
  // The twin baseline angle is passed on only when the implement's record, found by name in the
  // document just built, holds at least two points of interest.
  if (simulator && document.ExtractRecord(implement, 0) && implement.PointsOfInterest.size() > 1)
    simulator->SetOstrevelOrientationOffset(m_twinBaselineAngle);

  m_primarySensor = m_gnss;
  m_positionSensors.push_back(m_gnss);
  // Opened only after the simulator is in place as the primary sensor and in the list.
  m_gnss->OpenComms(true);
  return true;
}

// Overwrites the object in place, so a reference that StartSimulator has already handed to a
// simulator stays valid.
void CLightTruck::SetSimulatorSeams(const GPSSimulatorSeams& seams)
{
  *m_simulatorSeams = seams;
}

void CLightTruck::ChangePosition(CGeoPoint& point)
{
  // Without an active simulator the sensors take the point as given, with no bumper offset or
  // attitude applied, and the implement's sensor height as their offset.
  if (!m_simulatorActive.load()) {
    for (CPositionSensor* sensor : m_positionSensors) {
      sensor->ChangeSimulatorPos(point);
      sensor->SetSimulatorHeightOffset(m_implement->SensorOffsetAbove());
    }
    return;
  }
  double heading = GEO_UNSET;
  {
    // The lock covers only the copy of the heading, and the rest works on that one value.
    CSingleLock hold(&m_positionLock, TRUE);
    heading = m_heading;
  }
  // A jump to a new place is not travel, so the earlier track is dropped. The heading is put back
  // to keep the truck facing as before.
  m_path.Reset(true, nullptr);
  m_path.SetBearing(heading);

  CGeoPoint onSurface;
  double along = 0.0, across = 0.0;
  PrimaryElevationIterator()->Intersection(point, heading, onSurface, along, across);
  // Where no design lies under the point, the truck is placed at the point itself, with the height
  // it came with.
  if (!onSurface.Ok3DGrid())
    onSurface = point;
  double mainSlope = 0.0, crossSlope = 0.0;
  m_implement->GetMainSlope(mainSlope);
  m_implement->GetCrossSlope(crossSlope);
  // An unset heading counts as zero here, as the marker value would otherwise be used as an angle.
  const double rotation = heading == GEO_UNSET ? 0.0 : heading;
  CGeo7PTrans attitude(geo_nee{0.0, 0.0, 0.0}, -mainSlope, crossSlope, rotation, onSurface.Easting(),
                       onSurface.Northing(), onSurface.Elevation(), 1.0, 0.0, 0.0);
  CGeoPoint bumper = m_bumper;
  // Leads from the bumper back to the antenna. For a new truck it is -0.8, -2.1, -1.69, so on
  // level ground with a heading of zero the antenna lands 0.8 m south and 2.1 m west of the chosen
  // point.
  CGeoPoint antenna(-bumper.Northing(), -bumper.Easting(), -bumper.Elevation());
  antenna.GridTransform(attitude);
  m_primarySensor->ChangeSimulatorPos(antenna);
  m_primarySensor->SetSimulatorHeightOffset(bumper.Elevation());
}
