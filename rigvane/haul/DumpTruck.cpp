// The dump truck model: construction from the machine file, its records, its capability answers,
// its setup pages and the accessors of its load and dump state.
#include "rigvane/haul/DumpTruck.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/GenericNMEAGPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/propulsion/Wheels.h"
#include "dovrel/sensor/SensorClock.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "pemvis/GPSButtonFamily.h"
#include "platform/base/WinTime.h"
#include "rigvane/haul/DumpTruckHaulDlg.h"
#include "rigvane/haul/DumpTruckHaulSettingsDlg.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "zentha/EpochTime.h"

namespace {

constexpr const wchar_t* kFrontRightBumper = L"FrontRightBumper";
constexpr const wchar_t* kPrimary = L"Primary";
constexpr UINT kAntennaPageTitleId = 13376; // "Dump Truck GPS Antenna"
constexpr UINT kAntennaPageBitmapId = 13138;
// The first year whose times the file keeps; earlier ones read back unset.
constexpr WORD kFirstKeptYear = 2000;

// The receiver's and the path's motion limits, chosen by the receiver's identifier.
struct TruckMotion {
  double velocity1;
  double velocity2;
  DWORD rateMs;
  double tolerance;
  double minimumTolerance;
};
constexpr int kSensorRegressionCount = 20;
constexpr int kPathRegressionCount = 3;

TruckMotion MotionFor(const CString& identifier)
{
  if (identifier == CHalvexSBASGPS::StaticIdentifier())
    return {1000.0, 1000.0, 100, 0.5, 1.5};
  if (identifier == CHalvexCodeDifferentialGPS::StaticIdentifier() || identifier == CGPS::StaticIdentifier())
    return {1000.0, 1000.0, 100, 0.15, 0.75};
  if (identifier == CGenericNMEAGPS::StaticIdentifier())
    return {1000.0, 1000.0, 1000, 5.0, 10.0};
  return {15.0, 3.0, 100, 0.015, 0.6};
}

CGPSElevationControlButton* MakeTruckNMEAButton(CRedUruvoformation* transformation, CWnd* parent, UINT id)
{
  return new CDumptruckNMEAButton(transformation, parent, id);
}

// Writes a point-of-interest record at index 0, or removes every record of its name and
// creates it anew when that fails.
void WriteOffset(CXMLMachineFile& file, const XMLOffset3D& record)
{
  if (file.ModifyRecord(record, 0))
    return;
  XMLOffset3D named;
  named.Name = record.Name;
  while (file.RemoveRecord(named, 0)) {
  }
  file.CreateRecord(record);
}

XMLHaulPosition ToRecord(CGeoPoint point)
{
  XMLHaulPosition out;
  out.N = point.Northing();
  out.E = point.Easting();
  out.Elev = point.Elevation();
  return out;
}

CGeoPoint FromRecord(const XMLHaulPosition& position)
{
  return CGeoPoint(position.N, position.E, position.Elev);
}

} // namespace

// ---- Construction ----

void CDumpTruck::ReadTruckDimensions(CXMLMachineFile& file)
{
  // A truck without a dimensions record is 5.0 long, 3.0 wide and 3.0 high (the record's own
  // defaults are narrower).
  XMLVehicleDimensions dimensions;
  if (!file.ExtractRecord(dimensions, 0)) {
    dimensions = XMLVehicleDimensions();
    dimensions.Length = 5.0;
    dimensions.Width = 3.0;
    dimensions.Height = 3.0;
  }
  m_bodyLength = dimensions.Length;
  m_bodyWidth = dimensions.Width;
  m_bodyHeight = dimensions.Height;
}

CDumpTruck::CDumpTruck(const CString& name, CXMLMachineFile& file) : CMachine(name, file)
{
  try {
    m_simulatorSeams = std::make_shared<GPSSimulatorSeams>();
    UnsetDetectionPositions();
    ReadTruckDimensions(file);

    XMLGPS record;
    record.Name = kCabName;
    record.Type.Empty();
    if (!file.ExtractRecord(record, 0)) {
      record = XMLGPS();
      record.Name = kCabName;
      record.Type.Empty();
    }
    const CString& type = record.Type;
    if (type == CHalvexSBASGPS::StaticIdentifier())
      m_gnss = new CHalvexSBASGPS(record.Name, file, m_positionEvent, &CHalvexSBASGPS::CreateButton);
    else if (type == CHalvexCodeDifferentialGPS::StaticIdentifier())
      m_gnss = new CHalvexCodeDifferentialGPS(record.Name, file, m_positionEvent,
                                              &CHalvexCodeDifferentialGPS::CreateButton);
    else if (type == CGenericNMEAGPS::StaticIdentifier())
      m_gnss = new CGenericNMEAGPS(record.Name, file, m_positionEvent, &MakeTruckNMEAButton);
    else
      m_gnss = new CGPS(record.Name, file, m_positionEvent);
    m_positionSensors.push_back(m_gnss);
    m_primarySensor = m_gnss;

    const TruckMotion motion = MotionFor(type);
    m_gnss->SetMotionParameters(motion.velocity1, motion.velocity2, motion.rateMs, kSensorRegressionCount,
                                motion.tolerance);
    m_path.SetMaxExpectedVelocities(motion.velocity1, motion.velocity2);
    m_path.SetExpectedUpdateRate(motion.rateMs);
    m_path.SetMaxRegressionCount(kPathRegressionCount);
    m_path.SetMinPosTolerance(motion.minimumTolerance);

    m_wheels = new CWheels(file);
    m_propulsion = m_wheels;
    m_bodyColor = kBodyColor;
    auto* implement = new CNoImplement(file);
    m_truckImplement = implement;
    m_implement = implement;
    m_veskLogDistance = kLogDistance;
    m_veskLogInterval = kLogInterval;

    UnsetDetectionPositions();
    implement->SetIllustrationDumpTruck();
  } catch (...) {
    // No destructor runs for a constructor that failed part-way.
    ReleaseTruckParts();
    throw;
  }
}

CDumpTruck::CDumpTruck() : m_simulatorSeams(std::make_shared<GPSSimulatorSeams>())
{
  UnsetDetectionPositions();
}

void CDumpTruck::UnsetDetectionPositions()
{
  std::lock_guard lock(m_haulLock);
  m_haul.lastLoadPosition = CGeoPoint(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  m_haul.lastDumpPosition = CGeoPoint(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  m_haul.standStillPosition = CGeoPoint(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  m_haul.lastLoggedPosition = CGeoPoint(GEO_UNSET, GEO_UNSET, GEO_UNSET);
}

void CDumpTruck::ReleaseTruckParts()
{
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  m_propulsion = m_noPropulsion;
  m_implement = m_noImplement;
  delete m_gnss;
  m_gnss = nullptr;
  delete m_wheels;
  m_wheels = nullptr;
  delete m_truckImplement;
  m_truckImplement = nullptr;
}

CDumpTruck::~CDumpTruck()
{
  m_alive.reset();
  // The workers and the event thread reach the receiver, the wheels and the implement: they stop
  // before those go.
  StopAvoidanceThread();
  ShutDownEventThread(false);
  delete m_haulDialog;
  delete m_haulSettingsDialog;
  ReleaseTruckParts();
}

CDumpTruckHaulDlg* CDumpTruck::GetHaulCountDialog()
{
  delete m_haulDialog;
  m_haulDialog = new CDumpTruckHaulDlg(this, nullptr);
  return m_haulDialog;
}

CDumpTruckHaulSettingsDlg* CDumpTruck::GetHaulSettingsDialog()
{
  delete m_haulSettingsDialog;
  m_haulSettingsDialog = new CDumpTruckHaulSettingsDlg(this, nullptr);
  return m_haulSettingsDialog;
}

const CSensorClock& CDumpTruck::EventClock() const
{
  const CSensorClock* clock = m_clock.load();
  return clock ? *clock : CSensorClock::System();
}

ULONGLONG CDumpTruck::JavaNow() const
{
  return EventClock().JavaTime();
}

// ---- Times in the file ----

void CDumpTruck::JavaTimeToFileTime(ULONGLONG ms, FILETIME& out)
{
  SYSTEMTIME system{};
  _javatime2systemtime(ms, &system);
  out = FILETIME{};
  SystemTimeToFileTime(&system, &out);
}

ULONGLONG CDumpTruck::FileTimeToJavaTime(const FILETIME& time)
{
  SYSTEMTIME system{};
  if (!FileTimeToSystemTime(&time, &system) || system.wYear < kFirstKeptYear)
    return kUnsetTime;
  return _systime2javatime(&system);
}

// ---- Persistence ----

void CDumpTruck::BuildXML(CXMLMachineFile& file)
{
  CMachine::BuildXML(file);

  XMLOffset3D bumper;
  bumper.Name = kFrontRightBumper;
  bumper.Above = m_frontRightBumper.Elevation();
  bumper.Ahead = m_frontRightBumper.Northing();
  bumper.Right = m_frontRightBumper.Easting();
  bumper.StringID = 0;
  WriteOffset(file, bumper);

  XMLOffset3D primary;
  primary.Name = kPrimary;
  m_implement->GetSensorOffset(primary.Above, primary.Ahead, primary.Right);
  primary.Above = -primary.Above;
  primary.StringID = 0;
  WriteOffset(file, primary);

  XMLDumpTruck record;
  {
    std::lock_guard lock(m_haulLock);
    const HaulState& h = m_haul;
    record.CheckForStopped = h.checkForStandStill;
    record.CheckForPreviousArea = h.checkForSameArea;
    record.CheckForAutoHaulCount = h.checkForAutoHaulCount;
    record.SaveHaulTracks = h.saveHaulTracks;
    record.SaveDumpLoadSpots = h.saveDumpLoadSpots;
    record.ShowAllHaulTracks = h.showAllHaulTracks;
    record.CheckForInsidePolygon = h.checkForPolygon;
    record.StoppingDistanceTolerance = h.stoppingTolerance;
    record.StoppingTimeTolerance = h.stoppingTimeTolerance;
    record.PreviousAreaDistanceTolerance = h.loadAreaTolerance;
    record.MinimumHaulTrackDistance = h.minimumHaulTrackDistance;
    record.MinimumHaulTrackDuration = h.minimumHaulTrackDuration;
    record.MinimumLoadDumpSpotSeparation = h.minimumLoadDumpSpotSeparation;
    record.LoadCount = static_cast<DWORD>(h.loadCount);
    record.HasLoad = h.loaded;
    record.NewStart = h.newHaulStart;
    record.NewPosLogged = h.newPositionLogged;
    record.TotalTravelDistance = h.totalHaulDistance;
    record.LastLoadDumpDistance = h.lastLoadDumpDistance;
    record.LastDumpLoadDistance = h.lastDumpLoadDistance;
    record.LastLoadDumpCycle = h.lastLoadDumpCycle;
    record.LastDumpLoadCycle = h.lastDumpLoadCycle;
    JavaTimeToFileTime(h.firstLoadTime, record.FirstLoadTime);
    JavaTimeToFileTime(h.lastLoadTime, record.LastLoadTime);
    JavaTimeToFileTime(h.lastDumpTime, record.LastDumpTime);
    record.LastLoadPosition = ToRecord(h.lastLoadPosition);
    record.LastDumpPosition = ToRecord(h.lastDumpPosition);
    record.LastPosition = ToRecord(h.standStillPosition);
    record.LastLoggedPosition = ToRecord(h.lastLoggedPosition);
    record.CurPLLayer = h.currentLayer;
    record.PrevPLLayer = h.previousLayer;
  }
  if (!file.ModifyRecord(record, false, 0))
    file.CreateRecord(record);
}

void CDumpTruck::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // A save that reapplies the file reads it on the UI thread while the event thread passes: the
  // primary point's offset its passes place the point by changes between two of them (the base
  // takes the lock again, recursively).
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CMachine::UpdateParametersFromXML(file);
  // The base reads the dimensions with the record's defaults: the truck's own apply again.
  ReadTruckDimensions(file);

  XMLDumpTruck record;
  if (file.ExtractRecord(record, 0)) {
    std::lock_guard lock(m_haulLock);
    HaulState& h = m_haul;
    h.checkForStandStill = record.CheckForStopped;
    h.checkForSameArea = record.CheckForPreviousArea;
    h.checkForAutoHaulCount = record.CheckForAutoHaulCount;
    h.saveHaulTracks = record.SaveHaulTracks;
    h.saveDumpLoadSpots = record.SaveDumpLoadSpots;
    h.showAllHaulTracks = record.ShowAllHaulTracks;
    h.checkForPolygon = record.CheckForInsidePolygon;
    h.stoppingTolerance = record.StoppingDistanceTolerance;
    h.stoppingTimeTolerance = record.StoppingTimeTolerance;
    h.loadAreaTolerance = record.PreviousAreaDistanceTolerance;
    h.minimumHaulTrackDistance = record.MinimumHaulTrackDistance;
    h.minimumHaulTrackDuration = record.MinimumHaulTrackDuration;
    h.minimumLoadDumpSpotSeparation = record.MinimumLoadDumpSpotSeparation;
    h.loadCount = static_cast<int>(record.LoadCount);
    h.loaded = record.HasLoad;
    h.newHaulStart = record.NewStart;
    h.newPositionLogged = record.NewPosLogged;
    h.totalHaulDistance = record.TotalTravelDistance;
    h.lastLoadDumpDistance = record.LastLoadDumpDistance;
    h.lastDumpLoadDistance = record.LastDumpLoadDistance;
    h.lastLoadDumpCycle = record.LastLoadDumpCycle;
    h.lastDumpLoadCycle = record.LastDumpLoadCycle;
    h.firstLoadTime = FileTimeToJavaTime(record.FirstLoadTime);
    h.lastLoadTime = FileTimeToJavaTime(record.LastLoadTime);
    h.lastDumpTime = FileTimeToJavaTime(record.LastDumpTime);
    h.lastLoadPosition = FromRecord(record.LastLoadPosition);
    h.lastDumpPosition = FromRecord(record.LastDumpPosition);
    h.standStillPosition = FromRecord(record.LastPosition);
    h.lastLoggedPosition = FromRecord(record.LastLoggedPosition);
    h.currentLayer = record.CurPLLayer;
    h.previousLayer = record.PrevPLLayer;
  }
  {
    // The haul list is not kept in the file.
    std::lock_guard lock(m_haulLock);
    m_haulList.clear();
  }

  XMLOffset3D bumper;
  bumper.Name = kFrontRightBumper;
  if (file.ExtractRecord(bumper, 0))
    m_frontRightBumper = CGeoPoint(bumper.Ahead, bumper.Right, bumper.Above);

  XMLOffset3D primary;
  primary.Name = kPrimary;
  const bool hasPrimary = file.ExtractRecord(primary, 0);
  if (hasPrimary)
    m_implement->ChangeSensorOffset(-primary.Above, primary.Ahead, primary.Right);
  m_bodyPOIs[kPrimary] =
      hasPrimary ? CGeoPoint(-primary.Ahead, -primary.Right, primary.Above) : CGeoPoint(0.0, 0.0, 0.0);
  SetPrimaryPOI(POI_TYPE_CONTROL, kPrimary, CString());

  CreateDrawingPolys();
  if (m_primarySensor)
    m_primarySensor->UpdateHaulCounts(GetLoadCount());
}

// ---- Capabilities, pages and menus ----

bool CDumpTruck::OpenComms()
{
  return CMachine::OpenComms();
}
bool CDumpTruck::CloseComms()
{
  return CMachine::CloseComms();
}

void CDumpTruck::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint,
                               CMachineOptionsDlg*)
{
  pages.clear();
  m_setupPages.clear();
  auto* antenna = new CGPSImplementDlg();
  antenna->m_titleID = kAntennaPageTitleId;
  antenna->m_gpsName = kCabName;
  antenna->m_gpsType = sensorId;
  antenna->m_mountedOn = kCabName;
  antenna->m_implementName = kCabName;
  antenna->m_antennaName = kCabName;
  antenna->m_implementType = CNoImplement::StaticIdentifier();
  antenna->m_bitmapID = kAntennaPageBitmapId;
  antenna->SetDefaults(3.0, -1.5, -1.0, false);
  pages.push_back(antenna);

  if (sensorId != CGenericNMEAGPS::StaticIdentifier()) {
    auto* precisions = new CGPSPrecisionsDlg();
    precisions->m_gpsName = kCabName;
    precisions->m_gpsType = sensorId;
    pages.push_back(precisions);
    auto* comms = new CGPSCommsDlg();
    comms->m_gpsName = kCabName;
    comms->m_gpsType = sensorId;
    comms->m_antennaName = antenna->m_mountedOn;
    pages.push_back(comms);
  }
  if (sensorId == CGPS::StaticIdentifier() || sensorId == CHalvexCodeDifferentialGPS::StaticIdentifier()) {
    auto* radio = new CGNSSRadioDlg();
    radio->m_gpsType = sensorId;
    radio->m_gpsName = kCabName;
    radio->m_implementName = kCabName;
    pages.push_back(radio);
  }
  m_setupPages = pages;
}

UINT CDumpTruck::GetSurveyMenuFlags()
{
  return (CMachine::GetSurveyMenuFlags() & ~kSurveyMenuCleared) | kSurveyMenuSet;
}
UINT CDumpTruck::GetSetupMenuFlags()
{
  return CMachine::GetSetupMenuFlags() & ~kSetupMenuCleared;
}

double CDumpTruck::LeftCutFill()
{
  const double offset = m_gnss ? m_gnss->AdditionalElevationOffset() : 0.0;
  return offset + m_cutFill;
}
double CDumpTruck::RightCutFill()
{
  return LeftCutFill();
}

void CDumpTruck::SetFrontRightBumper(double ahead, double right, double above)
{
  m_frontRightBumper = CGeoPoint(ahead, right, above);
}

// ---- Detection and haul state accessors ----

#define HAUL_GET(Type, Name, field)                                                                          \
  Type CDumpTruck::Name()                                                                                    \
  {                                                                                                          \
    std::lock_guard lock(m_haulLock);                                                                        \
    return m_haul.field;                                                                                     \
  }
#define HAUL_SET(Type, Name, field)                                                                          \
  void CDumpTruck::Name(Type value)                                                                          \
  {                                                                                                          \
    std::lock_guard lock(m_haulLock);                                                                        \
    m_haul.field = value;                                                                                    \
  }

HAUL_SET(double, SetLoadAreaTolerance, loadAreaTolerance)
HAUL_SET(double, SetStoppingTolerance, stoppingTolerance)
HAUL_SET(unsigned, SetStoppingTimeTolerance, stoppingTimeTolerance)
HAUL_GET(double, GetLoadAreaTolerance, loadAreaTolerance)
HAUL_GET(double, GetStoppingTolerance, stoppingTolerance)
HAUL_GET(unsigned, GetStoppingTimeTolerance, stoppingTimeTolerance)
HAUL_GET(int, GetLoadCount, loadCount)
HAUL_GET(ULONGLONG, GetLastLoadTime, lastLoadTime)
HAUL_GET(ULONGLONG, GetLastDumpTime, lastDumpTime)
HAUL_GET(ULONGLONG, GetFirstLoadTime, firstLoadTime)
HAUL_GET(DWORD, GetLastLoadDumpCycle, lastLoadDumpCycle)
HAUL_GET(DWORD, GetLastDumpLoadCycle, lastDumpLoadCycle)
HAUL_GET(ULONGLONG, GetLastLoadLoadCycle, lastLoadLoadCycle)
HAUL_GET(ULONGLONG, GetLastDumpDumpCycle, lastDumpDumpCycle)
HAUL_GET(double, GetLastLoadDumpDistance, lastLoadDumpDistance)
HAUL_GET(double, GetLastDumpLoadDistance, lastDumpLoadDistance)
HAUL_GET(bool, IsLoaded, loaded)
HAUL_GET(double, GetTotalHaulDistance, totalHaulDistance)
HAUL_GET(double, GetCurrHaulDistance, currentHaulDistance)
HAUL_SET(double, SetCurrHaulDistance, currentHaulDistance)
HAUL_GET(CString, GetCurrPLLayer, currentLayer)
HAUL_SET(const CString&, SetCurrPLLayer, currentLayer)
HAUL_GET(CString, GetPrevPLLayer, previousLayer)
HAUL_SET(const CString&, SetPrevPLLayer, previousLayer)
HAUL_GET(bool, IsNewPositionLogged, newPositionLogged)
HAUL_SET(bool, SetNewPositionLogged, newPositionLogged)
HAUL_GET(bool, IsNewHaulStart, newHaulStart)
HAUL_SET(bool, SetNewHaulStart, newHaulStart)
HAUL_GET(bool, CheckForStandStill, checkForStandStill)
HAUL_SET(bool, SetCheckForStandStill, checkForStandStill)
HAUL_GET(bool, CheckForSameArea, checkForSameArea)
HAUL_SET(bool, SetCheckForSameArea, checkForSameArea)
HAUL_GET(bool, CheckForPolygon, checkForPolygon)
HAUL_SET(bool, SetCheckForPolygon, checkForPolygon)
HAUL_GET(bool, CheckForAutoHaulCount, checkForAutoHaulCount)
HAUL_SET(bool, SetCheckForAutoHaulCount, checkForAutoHaulCount)
HAUL_GET(bool, IsSaveHaulTracks, saveHaulTracks)
HAUL_SET(bool, SetSaveHaulTracks, saveHaulTracks)
HAUL_GET(bool, IsSaveDumpLoadSpots, saveDumpLoadSpots)
HAUL_SET(bool, SetSaveDumpLoadSpots, saveDumpLoadSpots)
HAUL_GET(bool, IsShowAllHaulTracks, showAllHaulTracks)
HAUL_SET(bool, SetShowAllHaulTracks, showAllHaulTracks)
HAUL_GET(double, GetMinimumHaulTrackDistance, minimumHaulTrackDistance)
HAUL_GET(unsigned, GetMinimumHaulTrackDuration, minimumHaulTrackDuration)
HAUL_GET(double, GetMinimumLoadDumpSpotSeparation, minimumLoadDumpSpotSeparation)
HAUL_GET(CGeoPoint, LastLoadPosition, lastLoadPosition)
HAUL_GET(CGeoPoint, LastDumpPosition, lastDumpPosition)
HAUL_GET(CGeoPoint, StandStillPosition, standStillPosition)
HAUL_GET(CGeoPoint, LastLoggedPosition, lastLoggedPosition)

#undef HAUL_GET
#undef HAUL_SET

void CDumpTruck::SetLastLoggedPosition(const geo_nee& position)
{
  std::lock_guard lock(m_haulLock);
  m_haul.lastLoggedPosition = CGeoPoint(position);
}

void CDumpTruck::ResetLoadCount(bool clearList)
{
  {
    std::lock_guard lock(m_haulLock);
    HaulState& h = m_haul;
    h.loadCount = 0;
    h.totalHaulDistance = 0.0;
    h.currentHaulDistance = GEO_UNSET;
    h.lastLoadDumpDistance = GEO_UNSET;
    h.lastDumpLoadDistance = GEO_UNSET;
    h.newPositionLogged = false;
    h.newHaulStart = false;
    h.firstLoadTime = kUnsetTime;
    h.loaded = false;
    h.lastLoadTime = kUnsetTime;
    h.lastDumpTime = kUnsetTime;
    h.standStillTime = kUnsetTime;
    h.lastLoadLoadCycle = kUnsetTime;
    h.lastDumpDumpCycle = kUnsetTime;
    h.lastLoadDumpCycle = kUnsetCycle;
    h.lastDumpLoadCycle = kUnsetCycle;
    if (clearList)
      m_haulList.clear();
  }
  UnsetDetectionPositions();
  if (CPositionSensor* sensor = m_primarySensor)
    sensor->UpdateHaulCounts(0);
}

std::vector<CDumpTruck::HaulItem> CDumpTruck::HaulList()
{
  std::lock_guard lock(m_haulLock);
  return m_haulList;
}
