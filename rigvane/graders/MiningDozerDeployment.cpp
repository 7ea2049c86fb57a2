/*
 * Builds the control box's deployment in memory from a base document and the machine file, and
 * hands it to the manager as one complete specification. UploadDeployment drives this: it checks
 * both machine inputs, loads the base, then lets the helpers overwrite component properties, so a
 * setting the file doesn't supply keeps its base value. The inclinometer functions work apart from
 * the upload, but share the control box test and the manager.
 */
#include "rigvane/graders/MiningDozerDeployment.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/InclinometerEnumerator.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/base/CodePage.h"
#include "rigvane/dozers/DeploymentInclinometers.h"
#include "rigvane/dozers/SensorConfigUpdater.h"
#include "rigvane/graders/MotorGraderDeployment.h"
#include "runtime_client/DeploymentSpecification.h"

#include <string>

namespace MiningDozerDeployment {

namespace {

constexpr const wchar_t* kControlBox = L"DOSTREL-SLR4";
constexpr const wchar_t* kLeftPoint = L"Implement Left";
constexpr const wchar_t* kRightPoint = L"Implement Right";

// CompareNoCase returns 0 on equality, so "dostrel-slr4" matches, while an empty input or a name
// with extra spaces does not.
bool OnControlBox(const CString& input)
{
  return input.CompareNoCase(kControlBox) == 0;
}

void SetVector(Json::Value& node, double x, double y, double z)
{
  node["x"] = x;
  node["y"] = y;
  node["z"] = z;
}

// The blade's two antennas give the base line (right less left); the body's centre of rotation,
// at the left antenna's height, the offset from the main antenna to the body's centre and back.
void SetBaseLineAndCentre(CXMLMachineFile& file, mc::DeploymentSpecification& specification)
{
  XMLImplement blade;
  blade.Name = L"Blade";
  // Leaving here also skips both centre offsets, because they need the left antenna's height. The
  // base document's vectors then stay.
  if (!file.ExtractRecord(blade, 0) || blade.PointsOfInterest.size() != 2)
    return;
  XMLOffset3D left, right;
  for (const XMLOffset3D& point : blade.PointsOfInterest) {
    // The points are told apart by exact name, so their order in the record doesn't matter.
    if (point.Name == kLeftPoint)
      left = point;
    else if (point.Name == kRightPoint)
      right = point;
  }
  // The direction matters: left at (0, -1.5, 3) and right at (0, 1.5, 3) give (0, 3, 0), and
  // swapping the antennas would flip the sign. Both components below get the same vector.
  const double x = right.Ahead - left.Ahead, y = right.Right - left.Right, z = right.Above - left.Above;
  SetVector(specification.ComponentProperties("ostrevel")["vector"], x, y, z);
  SetVector(specification.ComponentProperties("body_attitude_ekf")["base_line"], x, y, z);

  XMLOffset3D centre; // the machine's first point of interest: the "body COR" record
  // The base line is already written at this point and stays even when there is no centre record.
  if (!file.ExtractRecord(centre, 0))
    return;
  // The two offsets are exact opposites and must change together. A centre at Ahead -2, Right 0.5
  // with the left antenna at 3 gives (-2, 0.5, 3) and (2, -0.5, -3); the centre's own Above is not
  // used.
  SetVector(specification.ComponentProperties("antenna_to_centre")["offset"], centre.Ahead, centre.Right,
            left.Above);
  SetVector(specification.ComponentProperties("centre_to_antenna")["offset"], -centre.Ahead, -centre.Right,
            -left.Above);
}

// The caster, its login and the corrections' kind from the main receiver's record. The login
// goes into the deployment, and only there.
void SetCorrections(const XMLGPS& receiver, mc::DeploymentSpecification& specification)
{
  using MotorGraderDeployment::AnsiText;
  const XMLIPModem& modem = receiver.Radio.IPModem;
  // Converted once, so that the NTRIP client and the main receiver are given the same corrections
  // kind.
  const std::string corrections =
      mc::DeploymentManager::ConvertGpsCorectionName(AnsiText(receiver.Radio.CorrectionType));
  Json::Value& ntrip = specification.ComponentProperties("ntrip");
  ntrip["connection"]["address"] = AnsiText(modem.ServerName);
  // The port is stored as text, so 2101 becomes "2101".
  ntrip["connection"]["port"] = std::to_string(modem.ServerPort);
  ntrip["use_login"] = true;
  ntrip["username"] = AnsiText(modem.NTRIPUsername);
  ntrip["password"] = AnsiText(modem.NTRIPPassword);
  ntrip["mountpoint"] = AnsiText(modem.CurrentNTRIPMountPoint);
  ntrip["correction_type"]["correction_type"] = corrections;
  specification.ComponentProperties("mainGps")["corrections_type"] = corrections;
}

} // namespace

bool UploadDeployment(mc::DeploymentManager& manager, const CString&, CXMLMachineFile& file)
{
  XMLMachine header;
  if (!file.ExtractMachineParameters(header) || !OnControlBox(header.CurrentSensorInput) ||
      !OnControlBox(header.CurrentPositionInput))
    return false;
  mc::DeploymentSpecification specification;
  if (!specification.LoadFromResource(kBaseDeploymentResource))
    return false;

  XMLInclinometer inclinometer;
  file.ExtractRecord(inclinometer, 0);
  mc::AddBusInclinometers(manager, true, {&inclinometer}, specification);

  specification.ComponentProperties("transformation")["file"] = kLocalisationFile;
  for (const char* receiver : {"mainGps", "auxGps"})
    specification.ComponentProperties(receiver)["transformation_file_name"] = kLocalisationFile;
  SetBaseLineAndCentre(file, specification);

  XMLGPS main;
  main.Name = header.CurrentMountPoint;
  main.Type.Empty();
  // Without a matching receiver record the base document's corrections settings stay, and the
  // upload still goes ahead.
  if (file.ExtractRecord(main, 0))
    SetCorrections(main, specification);

  // Sent last, so each earlier return leaves the box's deployment untouched.
  manager.UploadDeployment(specification);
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
                                                   const XMLInclinometer& record)
{
  // Only the sensor input counts here; unlike the upload, the position input may be something
  // else.
  if (!OnControlBox(header.CurrentSensorInput))
    return nullptr;
  auto* updater = new mc::SensorConfigUpdater(&manager, InclinometerEnumerator(manager));
  updater->AddSensor(kBodySensorName, record);
  return updater;
}

} // namespace MiningDozerDeployment
