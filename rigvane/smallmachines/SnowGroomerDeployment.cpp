/*
 * Turns the machine file into one deployment specification, keyed by component name, and hands it
 * to the deployment manager. UploadDeployment gathers inclinometers, body IMU, antenna offsets and
 * receiver settings step by step; each helper adds properties to the same specification, so all of
 * them must run before AddToDeployment. The main receiver's radio type then decides which
 * deployment name is asked for. The remaining functions build the inclinometer list and the
 * configuration updater over the same manager.
 */
#include "rigvane/smallmachines/SnowGroomerDeployment.h"

#include "dovrel/implements/SnowPlough.h"
#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/InclinometerEnumerator.h"
#include "dovrel/radio/McRadio.h"
#include "dovrel/radio/McRadioUhf.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/base/CodePage.h"
#include "rigvane/dozers/DeploymentInclinometers.h"
#include "rigvane/dozers/SensorConfigUpdater.h"
#include "runtime_client/Component.h"
#include "runtime_client/ComponentInfo.h"
#include "runtime_client/DeploymentSpecification.h"

#include <memory>
#include <string>

namespace SnowGroomerDeployment {

namespace {

constexpr const wchar_t* kControlBoxSensorInput = L"DOSTREL-SLR4";
constexpr const wchar_t* kAuxiliaryReceiver = L"Body Left";
constexpr const char* kLocalisationFile = "/var/volatile/mnt/data/localisation.gc3";
constexpr const char* kAttitudeFilter = "body_attitude_ekf";

struct Offset {
  double above = 0.0, ahead = 0.0, right = 0.0;
};

// Axis convention for the vectors sent to the box: x is ahead, y is right and z is up. Swapping
// two of them would turn the base line.
void SetVector(Json::Value& node, const Offset& d)
{
  node["z"] = d.above;
  node["x"] = d.ahead;
  node["y"] = d.right;
}

// The receiver's corrections and the texts the box takes (UTF-8, the document's encoding).
void SetReceiver(Json::Value& properties, const XMLGPS& record, const std::string& corrections)
{
  properties["corrections_type"] = corrections;
  properties["corrections_input"] = "aim";
  properties["elevation_mask"] = record.ElevationMask;
  properties["corrections_base_manufacturer"] = platform::ToUtf8(record.ReferenceStationManufacturer);
  properties["glonass_enabled"] = record.RoverGlonass;
}

// The blade's two antennas: the left antenna's offsets less the right's, and the right's.
void SetAntennas(CXMLMachineFile& file, mc::DeploymentSpecification& specification)
{
  XMLImplement blade;
  blade.Name = L"Blade";
  if (!file.ExtractRecord(blade, 0))
    return;
  const std::vector<XMLOffset3D>& antennas = blade.PointsOfInterest;
  // The base line needs exactly two antennas. With any other count neither the base line nor the
  // centre offsets are written, and the upload goes on without them.
  if (antennas.size() != 2)
    return;
  Offset left, right;
  for (const XMLOffset3D& entry : antennas) {
    Offset* side = entry.Name == CSnowPlough::kLeftAntenna    ? &left
                   : entry.Name == CSnowPlough::kRightAntenna ? &right
                                                              : nullptr;
    if (side)
      *side = {entry.Above, entry.Ahead, entry.Right};
  }
  // The vector runs from the right antenna to the left one. With the left at above 3.0, ahead 0.1,
  // right -1.0 and the right at 2.9, 0.1, 1.0 it is above 0.1, ahead 0, right -2.0. The three
  // components below must get the same vector, since they describe the same pair of antennas.
  const Offset d{left.above - right.above, left.ahead - right.ahead, left.right - right.right};
  SetVector(specification.ComponentProperties("ostrevel")["vector"], d);
  SetVector(specification.ComponentProperties(kAttitudeFilter)["base_line"], d);
  SetVector(specification.ComponentProperties("selector")["auxOffset"], d);

  XMLOffset3D centre;
  if (!file.ExtractRecord(centre, 0))
    return;
  // Height comes from the right antenna, while ahead and right come from the centre record. The
  // second offset is the exact negative of the first, so going to the centre and back cancels out;
  // change both together.
  Json::Value& toCentre = specification.ComponentProperties("antenna_to_centre")["offset"];
  toCentre["x"] = centre.Ahead;
  toCentre["y"] = centre.Right;
  toCentre["z"] = right.above;
  Json::Value& toAntenna = specification.ComponentProperties("centre_to_antenna")["offset"];
  toAntenna["x"] = -centre.Ahead;
  toAntenna["y"] = -centre.Right;
  toAntenna["z"] = -right.above;
}

} // namespace

bool UploadDeployment(mc::DeploymentManager& manager, CXMLMachineFile& file)
{
  XMLSnowGroomer record;
  file.ExtractRecord(record, 0);
  mc::DeploymentSpecification specification{Json::Value(Json::objectValue)};
  // Only the boom and blade sensors are passed as bus inclinometers; the body sensor is described
  // by the body_imu properties further down.
  mc::AddBusInclinometers(manager, true, {&record.BoomSensor, &record.BladeSensor}, specification);
  XMLMachine header;
  file.ExtractHeader(header, 0);

  specification.ComponentProperties("transformation")["file"] = kLocalisationFile;
  for (const char* receiver : {"mainGps", "auxGps"}) {
    specification.ComponentProperties(receiver)["grid_system"] = "local";
    specification.ComponentProperties(receiver)["mode"] = "ind";
  }
  Json::Value& imu = specification.ComponentProperties("body_imu");
  imu["orientation"] = static_cast<Json::UInt>(record.BodySensor.Orientation);
  imu["pitch_offset"] = 0.0;
  imu["roll_offset"] = 0.0;
  Json::Value& imuOffset = specification.ComponentProperties("body_imu_offset");
  // The mounting offsets are sent negated, so a recorded pitch offset of 2 goes out as -2. The
  // body_imu offsets above are set to zero, which leaves this component as the one place where the
  // correction appears.
  imuOffset["pitch"] = -record.BodySensorPitchOffset;
  imuOffset["roll"] = -record.BodySensorRollOffset;
  SetAntennas(file, specification);

  XMLGPS main;
  main.Name = header.CurrentMountPoint;
  main.Type.Empty();
  // Without a record for the current mount point no receiver or radio settings are written, and
  // the plain navigation deployment is asked for instead.
  if (file.ExtractRecord(main, 0)) {
    const std::string corrections =
        mc::DeploymentManager::ConvertGpsCorectionName(platform::ToUtf8(main.Radio.CorrectionType));
    SetReceiver(specification.ComponentProperties("mainGps"), main, corrections);
    XMLGPS auxiliary;
    auxiliary.Name = kAuxiliaryReceiver;
    auxiliary.Type.Empty();
    // The auxiliary receiver keeps its own elevation mask and GLONASS setting but takes the main
    // receiver's corrections type, because the radio is read from the main record alone.
    if (file.ExtractRecord(auxiliary, 0))
      SetReceiver(specification.ComponentProperties("auxGps"), auxiliary, corrections);
    if (main.Radio.RadioType == mc::CUhf::StaticIdentifier()) {
      manager.AddToDeployment(kNavigationUhf, specification);
    } else if (main.Radio.RadioType == mc::CFH915::StaticIdentifier()) {
      manager.AddToDeployment(kNavigationFH915, specification);
    } else {
      // The box logs in to the caster itself: the login goes into the deployment, and only there.
      const XMLIPModem& modem = main.Radio.IPModem;
      // Every radio type other than the two tested above ends up here, an empty one included.
      Json::Value& ntrip = specification.ComponentProperties("ntrip");
      ntrip["connection"]["address"] = platform::ToUtf8(modem.ServerName);
      // The port is sent as text, so 2101 becomes "2101", unlike the numeric offsets and masks.
      ntrip["connection"]["port"] = std::to_string(modem.ServerPort);
      ntrip["use_login"] = true;
      ntrip["username"] = platform::ToUtf8(modem.NTRIPUsername);
      ntrip["password"] = platform::ToUtf8(modem.NTRIPPassword);
      ntrip["mountpoint"] = platform::ToUtf8(modem.CurrentNTRIPMountPoint);
      ntrip["correction_type"]["correction_type"] = corrections;
      manager.AddToDeployment(kNavigationNtrip, specification);
    }
  } else {
    manager.AddToDeployment(kNavigation, specification);
  }

  // The attitude filter starts again on the new base line, when the box lists one (the manager
  // hands out a proxy for any name).
  if (!manager.GetComponentInfo(kAttitudeFilter).name.empty()) {
    const std::shared_ptr<McLib::Component> filter = manager.GetComponent(kAttitudeFilter);
    // Each branch above has already called AddToDeployment, so the filter is cycled after the new
    // base line has been handed over. Restarting it earlier could have it start on the previous
    // one.
    filter->Stop();
    filter->Start();
  }
  return true;
}

mc::InclinometerEnumerator* InclinometerEnumerator()
{
  return InclinometerEnumerator(mc::DeploymentManager::Instance());
}

mc::InclinometerEnumerator* InclinometerEnumerator(mc::DeploymentManager& manager)
{
  return mc::BusInclinometers(manager, true);
}

mc::SensorConfigUpdater* CreateSensorConfigUpdater(mc::DeploymentManager& manager, const XMLMachine& header,
                                                   const XMLSnowGroomer& record)
{
  // The comparison ignores case. Any other sensor input gives null, so the caller has to test the
  // result before using it.
  if (header.CurrentSensorInput.CompareNoCase(kControlBoxSensorInput) != 0)
    return nullptr;
  auto* updater = new mc::SensorConfigUpdater(&manager, InclinometerEnumerator(manager));
  updater->AddSensor(kBodySensorName, record.BodySensor);
  updater->AddSensor(kBoomSensorName, record.BoomSensor);
  updater->AddSensor(kBladeSensorName, record.BladeSensor);
  return updater;
}

} // namespace SnowGroomerDeployment
