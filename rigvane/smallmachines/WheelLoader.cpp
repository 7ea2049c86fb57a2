// CWheelLoader: construction, persistence, the buckets, the hub sensors and the plain answers.
#include "rigvane/smallmachines/WheelLoader.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/implement/LoaderBucket.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/propulsion/Wheels.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/GPS.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/machine/HubInclinometer.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/views/SensorButtonList.h"

#include <mutex>

namespace wheelloader_model {

// The input name that picks the hub. It is compared, case included, with m_positionInput for the
// receiver's kind and with m_sensorInput for the inclinometers, so the two can differ.
constexpr const wchar_t* kVendrak = L"Vendrak";

// Motion limits of the body receiver and of the path calculator.
constexpr double kMaxHorizontalSpeed = 15.0;
constexpr double kMaxVerticalSpeed = 3.0;
// Milliseconds between positions, so 100 stands for ten updates a second. The receiver and the
// path calculator are both given this value and should stay in step.
constexpr DWORD kExpectedUpdateMs = 100;
constexpr int kReceiverRegression = 20;
constexpr double kReceiverTolerance = 0.005;
constexpr int kPathRegression = 5;
constexpr double kPathTolerance = 0.3;

// The hub's ports for a machine whose file names none.
constexpr int kHubTcpPort = 3000;
constexpr int kHubUdpPort = 3001;

// The as-built kind of a cutting edge, two points.
constexpr WORD kAsBuiltEdge = 0x80;
// The slope button beside the receiver's, and its type word.
constexpr const wchar_t* kMainSlopeButton = L"ImplementMainSlope";
constexpr int kMainSlopeButtonType = 4;
// Used both as the index into m_poiName and, cast to PointOfInterestType, as the kind of point
// whose primary position the bucket sets.
constexpr int kElevationType = 0;

// The sensor's own configuration copied into the record the file keeps.
void CopySensorConfig(vendrak::CInclinometerSensor* sensor, XMLInclinometer& entry)
{
  // With no sensor the entry keeps what was read from the file, so BuildXML does not wipe a stored
  // configuration because the hub had no such sensor.
  if (!sensor)
    return;
  entry.NodeID = sensor->GetNodeID();
  entry.SerialNumber = sensor->GetSerialNumber();
  entry.FilterLevel = sensor->GetFilterLevel();
  entry.Orientation = sensor->GetOrientation();
}

// Gives 0 for a null pointer as well as for a sensor that is not an inclinometer, since the cast
// yields null in both cases.
std::uint8_t NodeOf(vendrak::CAttitudeSensor* sensor)
{
  auto* inclinometer = dynamic_cast<vendrak::CInclinometerSensor*>(sensor);
  return inclinometer ? inclinometer->GetNodeID() : 0;
}

// A missing sensor counts as offline, so callers need no null check of their own.
bool Online(vendrak::CAttitudeSensor* sensor)
{
  return sensor && sensor->IsOnline();
}

} // namespace wheelloader_model

using namespace wheelloader_model;

// ---- Construction ----

CWheelLoader::CWheelLoader() : m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  // These defaults hold until UpdateParametersFromXML finds a hub record in the file.
  m_hub.IpAddr = XMLVendrak::DefaultAddress();
  m_hub.TcpPort = kHubTcpPort;
  m_hub.UdpPort = kHubUdpPort;
}

CWheelLoader::CWheelLoader(const CString& name, CXMLMachineFile& file)
    : CMachine(name, file), m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  m_hub.IpAddr = XMLVendrak::DefaultAddress();
  m_hub.TcpPort = kHubTcpPort;
  m_hub.UdpPort = kHubUdpPort;
  try {
    XMLGPS gps;
    gps.Name = kBodyName;
    file.ExtractRecord(gps, 0);

    // Both kinds of receiver share the body's name and the position event, so the code after this
    // branch does not depend on which one was made.
    if (m_positionInput == kVendrak)
      m_gnss = new vendrak::CGPS(kBodyName, file, m_positionEvent, 0);
    else
      m_gnss = new CGPS(kBodyName, file, m_positionEvent);
    m_gnss->SetMountPosition(0);
    m_positionSensors.push_back(m_gnss);
    // The primary sensor is a second pointer to the receiver, not another object. ReleaseParts has
    // to redirect it before the receiver is deleted.
    m_primarySensor = m_gnss;
    m_gnss->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kExpectedUpdateMs, kReceiverRegression,
                                kReceiverTolerance);

    m_wheels = new CWheels(file);
    m_propulsion = m_wheels;

    m_bucket = new CLoaderBucket(kBucketName, file);
    // A default bucket record fills the parameters until UpdateParametersFromXML or
    // SetCurrentBucket brings in a named bucket.
    m_bucket->UpdateBucketParam(XMLWheelLoaderBucket());
    m_implement = m_bucket;
    m_bucket->SetWidth(kInitialBucketWidth);

    m_path.SetMaxExpectedVelocities(kMaxHorizontalSpeed, kMaxVerticalSpeed);
    m_path.SetExpectedUpdateRate(kExpectedUpdateMs);
    m_path.SetMaxRegressionCount(kPathRegression);
    m_path.SetMinPosTolerance(kPathTolerance);

    // The two antennas sit across the body's baseline along the machine axis.
    m_twinBaselineAngle = 0.0;
  } catch (...) {
    // No destructor runs for a constructor that failed: what it made goes here.
    ReleaseParts();
    // The failure is passed on after the clean-up, so the caller never gets a half-built loader.
    throw;
  }
}

CWheelLoader::~CWheelLoader()
{
  // The event thread and the avoidance worker call this class's overrides: they stop before its
  // members go, and one pass through the machine lock lets a pass that still holds it end.
  EndSimulatorPlayback();
  StopAvoidanceThread();
  ShutDownEventThread(false);
  {
    CSingleLock pass(&m_machineLock, TRUE);
  }
  delete m_focusKeypad;
  m_focusKeypad = nullptr;
  DeleteVendrakSensors();
  ReleaseParts();
}

void CWheelLoader::ReleaseParts()
{
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  m_propulsion = m_noPropulsion;
  m_implement = m_noImplement;
  delete m_gnss;
  m_gnss = nullptr;
  delete m_wheels;
  m_wheels = nullptr;
  delete m_bucket;
  m_bucket = nullptr;
}

double CWheelLoader::NormaliseSensorAngle(double angle)
{
  return CImplement::NormaliseSensorAngle(angle);
}

// ---- Angles and dimensions ----

double CWheelLoader::LoaderBucketRoll()
{
  CSingleLock hold(&m_machineLock, TRUE);
  return m_bucketRoll;
}

double CWheelLoader::LoaderBoomAngle()
{
  CSingleLock hold(&m_machineLock, TRUE);
  return m_boomAngle;
}

double CWheelLoader::LoaderBoomPivotHeight()
{
  CSingleLock hold(&m_machineLock, TRUE);
  return m_record.PivotHeight;
}

double CWheelLoader::LoaderBoomLength()
{
  CSingleLock hold(&m_machineLock, TRUE);
  return m_record.BoomLength;
}

// Changes only the record in memory; the file gets the new height when BuildXML writes the record.
void CWheelLoader::SetLoaderBoomPivotHeight(double height)
{
  CSingleLock hold(&m_machineLock, TRUE);
  m_record.PivotHeight = height;
}

// The same raw angle seen from two references. With m_bucketAngle 0.30, a BucketSensorPitchOffset
// of 0.05 gives 0.25 without the bucket, and a SensorRotationOffset of 0.10 gives 0.40 with it.
// The first offset is subtracted and belongs to the loader; the second is added and belongs to the
// current bucket.
double CWheelLoader::LoaderBucketAngle(bool withBucket)
{
  CSingleLock hold(&m_machineLock, TRUE);
  if (!withBucket)
    return NormaliseSensorAngle(m_bucketAngle - m_record.BucketSensorPitchOffset);
  return NormaliseSensorAngle(CurrentBucketOrDefault().SensorRotationOffset + m_bucketAngle);
}

// The three angles change under one hold of the lock, so UpdateVeskMachineData, which reads them
// under the same lock, never mixes two updates. The last two arguments are ignored.
void CWheelLoader::UpdateArmAngles(double boom, double bucket, double roll, double, double)
{
  CSingleLock hold(&m_machineLock, TRUE);
  m_boomAngle = boom;
  m_bucketAngle = bucket;
  m_bucketRoll = roll;
}

// ---- Buckets ----

bool CWheelLoader::GetBucket(const CString& name, XMLWheelLoaderBucket& record)
{
  CSingleLock hold(&m_machineLock, TRUE);
  // The first bucket with exactly this name wins if names repeat. When none matches, the record is
  // left as the caller passed it, and CurrentBucketOrDefault relies on that.
  for (const XMLWheelLoaderBucket& bucket : m_record.Buckets)
    if (bucket.Name == name) {
      record = bucket;
      return true;
    }
  return false;
}

bool CWheelLoader::GetCurrentBucket(XMLWheelLoaderBucket& record)
{
  CSingleLock hold(&m_machineLock, TRUE);
  // GetBucket takes the machine lock again on the same thread, so the lock has to stay re-entrant.
  return GetBucket(m_record.CurrentBucket, record);
}

// An unknown current name gives a default-constructed record and no sign of the failure. Callers
// that must tell the two apart use GetCurrentBucket.
XMLWheelLoaderBucket CWheelLoader::CurrentBucketOrDefault()
{
  XMLWheelLoaderBucket record;
  GetCurrentBucket(record);
  return record;
}

// The name is stored even if no bucket has it, and the implement then gets the default parameters.
// The drawing is rebuilt last so that it follows the new bucket.
void CWheelLoader::SetCurrentBucket(const CString& name)
{
  CSingleLock hold(&m_machineLock, TRUE);
  m_record.CurrentBucket = name;
  const XMLWheelLoaderBucket record = CurrentBucketOrDefault();
  if (m_bucket)
    m_bucket->UpdateBucketParam(record);
  CreateDrawingPolys();
}

// ---- Hub sensors ----

void CWheelLoader::GetTiltSensorIDs(std::uint8_t& body, std::uint8_t& boom, std::uint8_t& bucket, std::uint8_t& tilt)
{
  body = NodeOf(m_bodyInclinometer);
  boom = NodeOf(m_boomInclinometer);
  bucket = NodeOf(m_bucketInclinometer);
  tilt = NodeOf(m_tiltSensor);
}

bool CWheelLoader::AllSensorsOnline()
{
  // Simulated positions need no hub, so the sensors are not asked.
  if (SimulatorActive())
    return true;
  if (!Online(m_bodyInclinometer) || !Online(m_boomInclinometer))
    return false;
  // The bucket's own inclinometer may be absent only when a tilt sensor that measures both axes
  // can take its place.
  if (m_bucketInclinometer) {
    if (!m_bucketInclinometer->IsOnline())
      return false;
  } else if (!(m_tiltSensor && m_bucket && m_bucket->IsTiltSensorDualAxis())) {
    return false;
  }
  // The tilt sensor's state matters here only for a bucket that tilts; a standard bucket is not
  // held back by it.
  if (m_bucket && m_bucket->IsTiltBucket() && m_tiltSensor && !m_tiltSensor->IsOnline())
    return false;
  return true;
}

// Only the pointers are cleared. This class does not delete the sensor objects.
void CWheelLoader::DeleteVendrakSensors()
{
  m_bodyInclinometer = nullptr;
  m_boomInclinometer = nullptr;
  m_bucketInclinometer = nullptr;
  m_tiltSensor = nullptr;
}

void CWheelLoader::LookUpHubSensors()
{
  // Cleared before the input is checked, so that switching away from the hub leaves no pointers
  // from the earlier lookup.
  DeleteVendrakSensors();
  if (m_sensorInput != kVendrak)
    return;
  m_boomInclinometer = HubInclinometer(m_record.BoomSensor);
  m_bodyInclinometer = HubInclinometer(m_record.BodySensor);
  m_bucketInclinometer = HubInclinometer(m_record.BucketSensor);
  // The tilt sensor's configuration comes from the bucket in use, unlike the other three, which
  // come from the loader's record. The bucket's parameters therefore have to be up to date before
  // this runs.
  if (m_bucket)
    m_tiltSensor = HubInclinometer(m_bucket->TiltSensorConfig());
}

// ---- Persistence ----

void CWheelLoader::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // No pass runs while the geometry changes; the views read it under the machine lock.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CSingleLock hold(&m_machineLock, TRUE);

  CMachine::UpdateParametersFromXML(file);
  // A virtual machine leaves the process-wide sensor factory alone, and further down it skips the
  // sensor lookup as well.
  if (!IsVirtualMachine() && (m_positionInput == kVendrak || m_sensorInput == kVendrak))
    vendrak::CSensorFactory::Instance().Enable2DMode(false, true);

  // Missing elements keep the values in force (the reader's failure is not the model's).
  file.ExtractRecord(m_record, 0);
  // Read into a copy, so a failed read cannot leave m_hub half changed.
  XMLVendrak hub = m_hub;
  if (file.ExtractRecord(hub, 0))
    m_hub = hub;

  XMLImplement implement;
  implement.Name = m_implement->Name();
  if (m_bucket && file.ExtractRecord(implement, 0)) {
    XMLOffset3D main, aux;
    for (const XMLOffset3D& entry : implement.PointsOfInterest) {
      if (entry.Name == CLoaderBucket::kMainAntenna)
        main = entry;
      else if (entry.Name == CLoaderBucket::kAuxAntenna)
        aux = entry;
      // The antenna's offset with its signs turned leads from the antenna back to the origin of
      // the offsets. Ahead 1.2, Right -0.4 and Above 2.0 become (-1.2, 0.4, -2.0).
      m_points[kBoomPivot] = CGeoPoint(-main.Ahead, -main.Right, -main.Above);
    }
    if (m_record.OstrevelUsed) {
      // The vector runs from the main to the auxiliary antenna, with right first and ahead second,
      // the reverse of the order used for the pivot point above. Antennas at Right -0.9 and 0.9,
      // otherwise level, give (1.8, 0, 0).
      geo_vector dual{aux.Right - main.Right, aux.Ahead - main.Ahead, aux.Above - main.Above};
      m_gnss->SetDualAntennaVector(dual);
    } else if (auto* gps = dynamic_cast<CGPS*>(m_gnss)) {
      gps->RemoveSecondAntenna();
    }
    if (!m_record.DO1Used)
      RestingPose();
    XMLVehicleDimensions dimensions;
    if (file.ExtractRecord(dimensions, 0))
      m_bodyWidth = dimensions.Width;
  }

  XMLWheelLoaderBucket current;
  // If the current name matches no bucket, the implement keeps the parameters it has;
  // SetCurrentBucket would load the defaults instead.
  if (m_bucket && GetCurrentBucket(current))
    m_bucket->UpdateBucketParam(current);
  if (m_bucket)
    m_bucket->SetPrimaryPOI(m_poiName[kElevationType]);

  // Comes after the bucket update because the lookup asks the bucket for its tilt sensor's
  // configuration.
  if (!IsVirtualMachine())
    LookUpHubSensors();
  CreateDrawingPolys();
}

void CWheelLoader::BuildXML(CXMLMachineFile& file)
{
  // The locks in the order the file's reading takes them (the base's writing takes the first).
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CSingleLock hold(&m_machineLock, TRUE);
  if (m_bucket) {
    std::vector<CString> names;
    // Only the returned name is kept; the list is filled because the call requires one. It runs
    // before the base class writes, so the base works with the point now in force.
    m_poiName[kElevationType] = m_bucket->GetPOINames(names);
  }
  CMachine::BuildXML(file);

  // The live configuration has to reach m_record before the record is written further down.
  CopySensorConfig(m_bodyInclinometer, m_record.BodySensor);
  CopySensorConfig(m_boomInclinometer, m_record.BoomSensor);
  CopySensorConfig(m_bucketInclinometer, m_record.BucketSensor);

  // Without the second antenna the file holds none.
  if (!m_record.OstrevelUsed) {
    XMLGPS gps;
    gps.Name = kBodyName;
    // The stored receiver record is read first and only its second antenna is emptied, so the rest
    // goes back unchanged. Without such a record nothing is written.
    if (file.ExtractRecord(gps, 0)) {
      gps.SecondAntenna.Type.Empty();
      gps.SecondAntenna.Name.Empty();
      file.ModifyRecord(gps, 0);
    }
  }

  file.ModifyRecord(m_record, true, 0);
  // The hub's address may have been set in the file by the setup: the file's record is kept, the
  // machine's (the defaults at first) written only where there is none.
  XMLVendrak hub = m_hub;
  file.ExtractRecord(hub, 0);
  file.ModifyRecord(hub, true, 0);
}

// ---- Guidance answers ----

bool CWheelLoader::CalcControlData()
{
  if (!m_bucket || !m_gnss)
    return false;
  return m_bucket->CalcControlData(&m_gnss->ElevationIterator());
}

void CWheelLoader::KnobLeft(double step)
{
  // A positive step lowers the offset: 0.10 with a step of 0.01 becomes 0.09.
  m_primarySensor->SetElevationOffset(m_primarySensor->AdditionalElevationOffset() - step);
}

void CWheelLoader::SetElevControlOffsetFromMidPoint(double offset)
{
  CMachine::SetElevControlOffsetFromMidPoint(offset);
  if (!m_bucket)
    return;
  const double width = m_bucket->Width();
  const auto type = static_cast<PointOfInterestType>(kElevationType);
  // The middle third of the edge counts as its centre. For a width of 3.0 the limit is 0.5: an
  // offset of 0.4 picks the middle, 0.5 the right edge and -0.5 the left.
  if (width / 6.0 > std::fabs(offset))
    m_bucket->SetMidEdgeAsPrimary(type);
  else if (offset > 0.0)
    m_bucket->SetRightEdgeAsPrimary(type);
  else
    m_bucket->SetLeftEdgeAsPrimary(type);
}

bool CWheelLoader::GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool, bool grid)
{
  if (!m_bucket)
    return false;
  CGeoPoint left, right;
  // Both ends are fetched before anything is added, so a failure leaves the caller's lists as they
  // were. On success one shape and two points, left then right, are appended to what the lists
  // already hold.
  if (!m_bucket->LeftEdge(left, grid, false) || !m_bucket->RightEdge(right, grid, false))
    return false;
  shapes.push_back(kAsBuiltEdge);
  points.push_back(left);
  points.push_back(right);
  return true;
}

void CWheelLoader::PopulateSensorButtonList()
{
  if (!m_sensorButtonList || !m_gnss)
    return;
  SensorButtonID receiver;
  receiver.identifier = m_gnss->Name();
  receiver.mountPoint = static_cast<SensorMountPoint>(m_gnss->MountPosition());
  std::vector<SensorButtonID> buttons{receiver};
  // The slope button joins the receiver's only when a control type is set; otherwise the
  // combination holds the receiver alone.
  if (ControlType() != L"None") {
    SensorButtonID slope;
    slope.identifier = kMainSlopeButton;
    slope.mountPoint = static_cast<SensorMountPoint>(kMainSlopeButtonType);
    buttons.push_back(slope);
  }
  m_sensorButtonList->AddButtonCombination(kComboElevationSlope, buttons);
  m_currentCombination = kComboElevationSlope;
}

void CWheelLoader::UpdateVeskMachineData(qelv_vesk::VeskMachinePosition& record)
{
  CMachine::UpdateVeskMachineData(record);
  CSingleLock hold(&m_machineLock, TRUE);
  float roll = 0.0f, pitch = 0.0f, heading = 0.0f;
  // Without a reference frame, roll, pitch and heading are sent as 0. Pitch is the rotation about
  // X with its sign turned.
  if (CGeo7PTrans* frame = AsBuiltReferenceFrame()) {
    roll = static_cast<float>(frame->RotY());
    pitch = static_cast<float>(-frame->RotX());
    heading = static_cast<float>(frame->RotZ());
  }
  // The position in the array is the only thing that tells these values apart, so the order must
  // not change. Slot 2 is always 0 here, and slots 4 to 6 carry the arm angles last given to
  // UpdateArmAngles.
  record.machineValues[0] = roll;
  record.machineValues[1] = pitch;
  record.machineValues[2] = 0.0f;
  record.machineValues[3] = heading;
  record.machineValues[4] = static_cast<float>(m_boomAngle);
  record.machineValues[5] = static_cast<float>(m_bucketAngle);
  record.machineValues[6] = static_cast<float>(m_bucketRoll);
}

void CWheelLoader::DoMachineTextUpdate(bool reset)
{
  CMachine::DoMachineTextUpdate(reset);
  // On a reset, or without a bucket, the previous bucket text stays.
  if (reset || !m_bucket)
    return;
  std::lock_guard hold(m_machineTextLock);
  m_bucketText = m_bucket->BucketName();
}

CString CWheelLoader::BucketText()
{
  std::lock_guard hold(m_machineTextLock);
  return m_bucketText;
}

void CWheelLoader::GetMachineText(std::vector<CString*>& out, ContextSource source)
{
  CMachine::GetMachineText(out, source);
  // Only sources 0 to 2 can show the bucket's name; any other gets just the base class's texts.
  if (static_cast<int>(source) < 0 || static_cast<int>(source) > 2)
    return;
  // The list receives a pointer to the member, not a copy. The machine keeps ownership, and the
  // pointer is good only while the machine exists.
  if (const DWORD* flags = GetContextMenuFlags(source); flags && (*flags & kAttachmentNameBit))
    out.push_back(&m_bucketText);
}
