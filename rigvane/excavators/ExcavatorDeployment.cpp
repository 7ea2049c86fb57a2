#include "rigvane/excavators/ExcavatorDeployment.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/ImuFactories.h"
#include "dovrel/mc/InclinometerEnumerator.h"
#include "dovrel/radio/McRadio.h"
#include "dovrel/radio/McRadioUhf.h"
#include "dovrel/radio/RadioTypes.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/base/CodePage.h"
#include "rigvane/dozers/DeploymentInclinometers.h"
#include "rigvane/dozers/SensorConfigUpdater.h"
#include "runtime_client/DeploymentSpecification.h"
#include "zentha/Paths.h"

#include <json/value.h>

#include <memory>
#include <vector>

namespace ExcavatorDeployment {

namespace {

constexpr const wchar_t* kNoControl = L"None";
constexpr const wchar_t* kLongRangeBluetooth = L"LRBluetooth";
constexpr const wchar_t* kYorvaskImu = L"Yorvask-IMU";
constexpr const wchar_t* kLpsEpsonEkf = L"LPS-EPSON-EKF";
constexpr double kRadiansPerDegree = 0.017453292519943295;
// Bit 1 of the excavator's flags: the machine has a secondary boom.
constexpr WORD kSecondaryBoomFlag = 0x0002;
constexpr WORD kTiltFlag = 0x0001;
constexpr WORD kTiltRotatorFlag = 0x0004;

// A machine-file text as the box gets it: narrowed through the ANSI code page, so a character the
// code page lacks arrives as "?", and written back as UTF-8, the encoding of the JSON document
// (the JSON writer reads a string's bytes as UTF-8: a code-page byte above 0x7F left as it is
// would be taken for the start of a longer character and swallow the bytes after it).
std::string Narrow(const CString& text)
{
  const std::string ansi = platform::ToAnsi(text.GetString(), static_cast<std::size_t>(text.GetLength()));
  const std::wstring wide = platform::FromAnsi(ansi.data(), ansi.size());
  return platform::ToUtf8(CString(wide.c_str()));
}

bool IsTotalStation(const CString& sensorType)
{
  return sensorType == CTotalStation::StaticIdentifier();
}

// The attachment named as the current one; null when none is.
const XMLExcavatorAttachment* CurrentAttachment(const XMLExcavator& excavator)
{
  for (const XMLExcavatorAttachment& attachment : excavator.Attachments)
    if (attachment.Name == excavator.CurrentBucket)
      return &attachment;
  return nullptr;
}

// The five inclinometers of the excavator and the current attachment's tilt sensor: each adds
// the components of the source that recognises it (none when no source does).
void AddInclinometers(mc::InclinometerEnumerator& enumerator, const XMLExcavator& excavator,
                      mc::DeploymentSpecification& specification)
{
  mc::AddInclinometers(enumerator,
                       {&excavator.BodySensor, &excavator.BoomSensor, &excavator.SecondaryBoomSensor,
                        &excavator.StickSensor, &excavator.BucketSensor},
                       specification);
  if (const XMLExcavatorAttachment* attachment = CurrentAttachment(excavator))
    enumerator.AddToDeployment(attachment->TiltSensor, specification);
}

void SetXY(Json::Value& vector, double x, double y)
{
  vector["x"] = x;
  vector["y"] = y;
}

// The receiver or station errors and the antenna's place from the centre of rotation.
void AddUskrenn(mc::DeploymentSpecification& specification, const XMLTotalStation& station, double right,
                double ahead)
{
  Json::Value& uskrenn = specification.ComponentProperties("uskrenn");
  uskrenn["lock_error"] = station.MaxRovingHRMS;
  uskrenn["move_error"] = station.MaxRovingHRMS;
  uskrenn["point_error"] = station.MaxRovingHRMS;
  SetXY(uskrenn["vector"], right, ahead);
}

void AddBodyImuOffset(mc::DeploymentSpecification& specification, const XMLExcavator& excavator)
{
  Json::Value& offset = specification.ComponentProperties("body_imu_offset");
  offset["pitch"] = -excavator.BodySensorPitchOffset;
  offset["roll"] = -excavator.BodySensorRollOffset;
}

// The station's long-range Bluetooth address and authorisation code, and which component kind
// talks to it. The code goes to the box as it is stored: the box pairs with it.
void AddTotalStation(mc::DeploymentSpecification& specification, const XMLTotalStation& station)
{
  Json::Value& connection = specification.ComponentProperties("total_station")["connection"];
  connection["mac_address"] = Narrow(station.Comms.LRBluetoothMACAddress);
  connection["auth_code"] = Narrow(station.Comms.LRBluetoothPIN);
  specification.Component("total_station")["type"] =
      station.McComponentType == 1 ? "quandrel" : "total_station";
}

void AddConstellations(Json::Value& receiver, const XMLGPS& gps)
{
  receiver["useGlonass"] = gps.RoverGlonass;
  receiver["useBeiDou"] = gps.RoverBeidou;
  receiver["useGalileo"] = gps.RoverGalileo;
  receiver["useQzss"] = gps.RoverQZSS;
}

// The base manufacturer and the corrections' format on the main receiver; gives the format.
std::string AddCorrections(Json::Value& receiver, const XMLGPS& gps)
{
  receiver["baseManufacturer"] = gps.ReferenceStationManufacturer.IsEmpty()
                                     ? std::string("automatic")
                                     : Narrow(gps.ReferenceStationManufacturer);
  const std::string corrections =
      mc::DeploymentManager::ConvertGpsCorectionName(Narrow(gps.Radio.CorrectionType));
  receiver["correctionsType"] = corrections;
  return corrections;
}

void AddLocalisation(mc::DeploymentSpecification& specification, const XMLMachine& header)
{
  specification.ComponentProperties("transformation")["file_name"] = LocalisationFilePath(header);
}

const char* ParityName(BYTE parity)
{
  switch (parity) {
  case 2:
    return "even";
  case 3:
    return "odd";
  default:
    return "none";
  }
}

// The correction radio of the dual-receiver Pindlow templates: the serial settings of the
// external digital radio, or the caster of the network link (its password in clear: the box
// logs in with it).
void AddRadio(mc::DeploymentSpecification& specification, const XMLGPS& gps, const std::string& corrections)
{
  const XMLGNSSRadio& radio = gps.Radio;
  if (radio.RadioType != CRadioDirectNetwork::StaticIdentifier()) {
    if (radio.RadioType != mc::CAlinco::StaticIdentifier())
      return;
    Json::Value& connection = specification.ComponentProperties("alinco")["connection"];
    connection["baud"] = static_cast<Json::UInt>(radio.BaudRate);
    connection["data_bits"] = static_cast<Json::UInt>(radio.Serial.DataBits);
    connection["stop_bits"] = static_cast<Json::UInt>(radio.Serial.StopBits);
    connection["parity"] = ParityName(radio.Serial.Parity);
    return;
  }
  const XMLIPModem& modem = radio.IPModem;
  Json::Value& ntrip = specification.ComponentProperties("ntrip");
  ntrip["connection"]["address"] = Narrow(modem.ServerName);
  ntrip["connection"]["port"] = std::to_string(modem.ServerPort);
  ntrip["use_login"] = true;
  ntrip["username"] = Narrow(modem.NTRIPUsername);
  ntrip["password"] = Narrow(modem.NTRIPPassword);
  ntrip["mountpoint"] = Narrow(modem.CurrentNTRIPMountPoint);
  ntrip["correction_type"]["correction_type"] = corrections;
}

bool BuildPindlow(mc::DeploymentManager& manager, const XMLMachine& header, const XMLExcavator& excavator,
                  const XMLTotalStation& station, const XMLGPS& gps, std::string& templateName,
                  mc::DeploymentSpecification& specification)
{
  const bool hasControl = header.CurrentControlType != kNoControl;
  {
    const std::unique_ptr<mc::InclinometerEnumerator> enumerator(
        PindlowInclinometerEnumerator(manager, hasControl));
    AddInclinometers(*enumerator, excavator, specification);
  }
  AddSystemProperties(specification, header, excavator);

  const bool receiver = header.CurrentSensorType == CGPS::StaticIdentifier();
  const bool dual = receiver && SensorMountPointFromIdentifier(header.CurrentMountPoint) == SMP_BODY;
  if (!dual) {
    const double right = excavator.MainOffsetRight + excavator.BoomPivotRightOfCenterOfRotation;
    const double ahead = excavator.MainOffsetAhead + excavator.BoomPivotAheadOfCenterOfRotation;
    AddUskrenn(specification, station, right, ahead);
    Json::Value& body = specification.ComponentProperties("body");
    SetXY(body["base_line"], ahead, right);
    SetXY(body["imu_offset"], ahead, right);
    AddBodyImuOffset(specification, excavator);
    if (IsTotalStation(header.CurrentSensorType)) {
      AddTotalStation(specification, station);
      templateName = kPindlowStation;
    } else {
      AddLocalisation(specification, header);
      Json::Value& pomvera = specification.ComponentProperties("pomvera");
      AddConstellations(pomvera, gps);
      AddCorrections(pomvera, gps);
      templateName = kPindlowSingle;
    }
    return true;
  }

  AddLocalisation(specification, header);
  const double dz = excavator.AuxOffsetAbove - excavator.MainOffsetAbove;
  const double dx = excavator.AuxOffsetAhead - excavator.MainOffsetAhead;
  const double dy = excavator.AuxOffsetRight - excavator.MainOffsetRight;
  Json::Value& vector = specification.ComponentProperties("ostrevel")["vector"];
  vector["z"] = dz;
  vector["x"] = dx;
  vector["y"] = dy;
  Json::Value& pomvera = specification.ComponentProperties("pomvera");
  AddConstellations(pomvera, gps);
  const std::string corrections = AddCorrections(pomvera, gps);
  AddConstellations(specification.ComponentProperties("auxPomvera"), gps);

  if (excavator.BodySensor.FactoryType == kYorvaskImu) {
    Json::Value& body = specification.ComponentProperties("body");
    Json::Value& baseLine = body["base_line"];
    SetXY(baseLine, dx, dy);
    baseLine["z"] = dz;
    SetXY(body["imu_offset"], excavator.IMUOffsetAhead + excavator.BoomPivotAheadOfCenterOfRotation,
          excavator.IMUOffsetRight + excavator.BoomPivotRightOfCenterOfRotation);
    AddBodyImuOffset(specification, excavator);
    templateName = kPindlowDualImu;
  } else {
    templateName = kPindlowDual;
  }
  AddRadio(specification, gps, corrections);
  const std::string suffix = RadioTemplateSuffix(gps.Radio.RadioType);
  if (!suffix.empty())
    templateName += "_" + suffix;
  return true;
}

bool BuildDostrel(mc::DeploymentManager& manager, const XMLMachine& header, const XMLExcavator& excavator,
                  const XMLTotalStation& station, const XMLGPS& gps, std::string& templateName,
                  mc::DeploymentSpecification& specification)
{
  const bool stationInput = IsTotalStation(header.CurrentSensorType);
  {
    const std::unique_ptr<mc::InclinometerEnumerator> enumerator(
        stationInput ? LpsEpsonInclinometerEnumerator(manager)
                     : BusInclinometerEnumerator(manager, header.CurrentControlType != kNoControl));
    AddInclinometers(*enumerator, excavator, specification);
  }
  if (header.CurrentPositionInput != kDostrelSlr4) {
    // The receivers reach the box over the network link.
    templateName =
        gps.Radio.RadioType == mc::CFH915::StaticIdentifier() ? kDostrelNetworkFH915 : kDostrelNetwork;
    return true;
  }
  if (!stationInput)
    return false;

  if (station.Comms.ConnectionType.Left(11) == kLongRangeBluetooth)
    AddTotalStation(specification, station);
  double pivotRight = excavator.BoomPivotRightOfCenterOfRotation;
  double pivotAhead = excavator.BoomPivotAheadOfCenterOfRotation;
  if (HasReversedPivotOffsets(header)) {
    pivotRight = -pivotRight;
    pivotAhead = -pivotAhead;
  }
  const double right = excavator.MainOffsetRight + pivotRight;
  const double ahead = excavator.MainOffsetAhead + pivotAhead;
  AddUskrenn(specification, station, right, ahead);
  if (excavator.BodySensor.FactoryType == kLpsEpsonEkf) {
    Json::Value& body = specification.ComponentProperties("body");
    SetXY(body["base_line"], ahead, right);
    SetXY(body["imu_offset"], excavator.IMUOffsetAhead + pivotAhead, excavator.IMUOffsetRight + pivotRight);
  }
  AddBodyImuOffset(specification, excavator);
  templateName = kDostrelStation;
  return true;
}

} // namespace

bool BuildDeployment(mc::DeploymentManager& manager, const XMLMachine& header, const XMLExcavator& excavator,
                     const XMLTotalStation& station, const XMLGPS& gps, std::string& templateName,
                     mc::DeploymentSpecification& specification)
{
  // An object from the start: with nothing to add the box gets "{}" and keeps its template whole.
  specification.Load(Json::Value(Json::objectValue));
  templateName.clear();
  bool built = false;
  if (header.CurrentSensorInput == kPindlow)
    built = BuildPindlow(manager, header, excavator, station, gps, templateName, specification);
  else if (header.CurrentSensorInput == kDostrelSlr4)
    built = BuildDostrel(manager, header, excavator, station, gps, templateName, specification);
  if (!built)
    templateName.clear();
  return built;
}

bool UploadDeployment(mc::DeploymentManager& manager, const XMLMachine& header, const XMLExcavator& excavator,
                      const XMLTotalStation& station, const XMLGPS& gps, const XMLImuCompass&, bool)
{
  std::string templateName;
  mc::DeploymentSpecification specification;
  if (!BuildDeployment(manager, header, excavator, station, gps, templateName, specification))
    return false;
  manager.AddToDeployment(templateName, specification);
  return true;
}

mc::SensorConfigUpdater* CreateSensorConfigUpdater(mc::DeploymentManager& manager, const CString&,
                                                   const CString& sensorType, const CString& sensorInput,
                                                   const CString& controlType, const XMLExcavator& excavator)
{
  const bool pindlow = sensorInput == kPindlow;
  if (!pindlow && sensorInput != kDostrelSlr4)
    return nullptr;
  const bool hasControl = controlType != kNoControl;
  const bool stationInput = IsTotalStation(sensorType);
  mc::InclinometerEnumerator* enumerator = nullptr;
  if (pindlow)
    enumerator = stationInput ? PindlowLpsInclinometerEnumerator(manager)
                              : PindlowInclinometerEnumerator(manager, hasControl);
  else
    enumerator = stationInput ? LpsEpsonInclinometerEnumerator(manager)
                              : BusInclinometerEnumerator(manager, hasControl);
  auto* updater = new mc::SensorConfigUpdater(&manager, enumerator);
  updater->AddSensor(kBodySensor, excavator.BodySensor);
  updater->AddSensor(kBoomSensor, excavator.BoomSensor);
  updater->AddSensor(kSecondaryBoomSensor, excavator.SecondaryBoomSensor);
  updater->AddSensor(kStickSensor, excavator.StickSensor);
  updater->AddSensor(kAttachmentSensor, excavator.BucketSensor);
  if (const XMLExcavatorAttachment* attachment = CurrentAttachment(excavator))
    updater->AddSensor(kBucketAttitudeSensor, attachment->TiltSensor);
  return updater;
}

mc::InclinometerEnumerator* BusInclinometerEnumerator(bool withEpson)
{
  return BusInclinometerEnumerator(mc::DeploymentManager::Instance(), withEpson);
}

mc::InclinometerEnumerator* PindlowInclinometerEnumerator(bool withEpson)
{
  return PindlowInclinometerEnumerator(mc::DeploymentManager::Instance(), withEpson);
}

mc::InclinometerEnumerator* LpsEpsonInclinometerEnumerator()
{
  return LpsEpsonInclinometerEnumerator(mc::DeploymentManager::Instance());
}

mc::InclinometerEnumerator* PindlowLpsInclinometerEnumerator()
{
  return PindlowLpsInclinometerEnumerator(mc::DeploymentManager::Instance());
}

mc::InclinometerEnumerator* BusInclinometerEnumerator(mc::DeploymentManager& manager, bool withEpson)
{
  return mc::BusInclinometers(manager, withEpson);
}

mc::InclinometerEnumerator* PindlowInclinometerEnumerator(mc::DeploymentManager& manager, bool withEpson)
{
  return mc::BusInclinometers(manager, withEpson);
}

mc::InclinometerEnumerator* LpsEpsonInclinometerEnumerator(mc::DeploymentManager& manager)
{
  mc::CombinedInclinometerEnumerator* combined = mc::BusInclinometers(manager, false);
  combined->AddEnumerator(new mc::EpsonEkfLPSExcavatorInclinometer());
  return combined;
}

mc::InclinometerEnumerator* PindlowLpsInclinometerEnumerator(mc::DeploymentManager& manager)
{
  return mc::BusInclinometers(manager, false);
}

void AddSystemProperties(mc::DeploymentSpecification& specification, const XMLMachine& header,
                         const XMLExcavator& excavator)
{
  Json::Value& system = specification.ComponentProperties("system");
  system["rusmane_serial_number"] = "";
  const wchar_t* version = _halvexApplicationVersion();
  system["rusmane_firmware_version"] = version ? Narrow(CString(version)) : std::string();
  system["rusmane_hardware_version"] = "";

  const SensorMountPoint mount = SensorMountPointFromIdentifier(header.CurrentMountPoint);
  const bool twoReceivers = (mount == SMP_BODY || mount == SMP_BODY_LEFT_AND_RIGHT) &&
                            header.CurrentSensorType == CGPS::StaticIdentifier();
  system["main_gps_in_use"] = twoReceivers;
  system["aux_gps_in_use"] = twoReceivers;
  system["hobrisk_in_use"] = !twoReceivers;
  system["secondary_boom_in_use"] = (excavator.Flags & kSecondaryBoomFlag) != 0;
  // The key is the box's own spelling.
  system["backet_attitude_in_use"] = false;

  Json::Value& model = system["model"];
  if (const XMLExcavatorAttachment* attachment = CurrentAttachment(excavator)) {
    system["backet_attitude_in_use"] = true;
    Json::Value& implement = model["implement"];
    implement["type"] = AttachmentTypeName(attachment->Flags);
    implement["length"] = attachment->Length;
    implement["width"] = attachment->Width;
    implement["depth"] = 1;
    implement["base_angle_deg"] = attachment->BaseAngle / kRadiansPerDegree;
    implement["vertical_offset_deg"] = attachment->SensorRotationOffset / kRadiansPerDegree;
    implement["tilt_pivot_offset"] = attachment->TiltPivotOffset;
    implement["rotator_pivot_offset"] = attachment->RotatorPivotOffset;
    implement["elevation_poi_ratio"] = 0.5;
    implement["steer_poi_ratio"] = 0.5;
    implement["cutting_angle_deg"] = 0.0;
  }
  Json::Value& main = model["main_position_offset"];
  SetXY(main, excavator.MainOffsetAhead, excavator.MainOffsetRight);
  main["z"] = -excavator.MainOffsetAbove;
  Json::Value& aux = model["aux_position_offset"];
  SetXY(aux, excavator.AuxOffsetAhead, excavator.AuxOffsetRight);
  aux["z"] = -excavator.AuxOffsetAbove;
  model["center_of_rotation_ahead"] = -excavator.BoomPivotAheadOfCenterOfRotation;
  model["center_of_rotation_right"] = -excavator.BoomPivotRightOfCenterOfRotation;
  model["boom_pivot_height"] = excavator.BoomPivotHeightAboveTracks;
  model["boom_length"] = excavator.BoomLength;
  model["stick_length"] = excavator.StickLength;
}

bool HasReversedPivotOffsets(const XMLMachine& header)
{
  int major = 0;
  int minor = 0;
  int build = 0;
  if (!ParseCreatedByVersion(header.CreatedBy, major, minor, build))
    return false;
  return major > 11 && (minor < 10 || (minor == 10 && build < 284));
}

std::map<std::string, std::string> BuildRadioTemplateSuffixes()
{
  return {
      {Narrow(mc::CUhfVantrel::StaticIdentifier()), "vantreluhf"},
      {Narrow(mc::CFH915Vantrel::StaticIdentifier()), "vantrelfh915"},
      {Narrow(mc::CFH915::StaticIdentifier()), "satelfh915"},
      {Narrow(mc::CFH915Ext::StaticIdentifier()), "satelfh915"},
      {Narrow(mc::CUhfExt::StaticIdentifier()), "sateluhf"},
      {Narrow(mc::CAlinco::StaticIdentifier()), "alincoexternal"},
      {Narrow(CRadioDirectNetwork::StaticIdentifier()), "ntrip"},
  };
}

std::string RadioTemplateSuffix(const CString& radioType)
{
  // Built once, on first use (the radio identifiers live in another library).
  static const std::map<std::string, std::string> suffixes = BuildRadioTemplateSuffixes();
  const auto found = suffixes.find(Narrow(radioType));
  return found == suffixes.end() ? std::string() : found->second;
}

std::string LocalisationFilePath(const XMLMachine& header)
{
  if (header.CurrentSensorInput == kPindlow || header.CurrentPositionInput == kPindlow)
    return "/home/root/data/localisation.gc3";
  return "/var/volatile/mnt/data/localisation.gc3";
}

const char* AttachmentTypeName(WORD flags)
{
  if (flags & kTiltRotatorFlag)
    return "tilt_rotator";
  if (flags & kTiltFlag)
    return "tilt";
  return "standard";
}

} // namespace ExcavatorDeployment
