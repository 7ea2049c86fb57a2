// MiningDozerDeployment: the mining dozer on the control box's component runtime. The box runs
// a whole navigation deployment of its own (two GNSS receivers, the body IMU on the CAN bus, the
// attitude and position filters, NTRIP corrections and data loggers): the base document is this
// library's data resource 10007, and the machine file's blade antennas, body centre of rotation,
// inclinometer and corrections settings are written into its component properties before it
// replaces the box's deployment. Also the inclinometer sources and the sensor configuration
// updater of the body inclinometer.
//
// No caller of this library invokes these functions: the host that runs the dozer on the box
// decides when to upload. The NTRIP password goes to the box, which needs it; it is never logged.
#pragma once

#include "platform/base/String.h"

struct XMLInclinometer;
struct XMLMachine;
class CXMLMachineFile;

namespace mc {
class DeploymentManager;
class InclinometerEnumerator;
class SensorConfigUpdater;
} // namespace mc

namespace MiningDozerDeployment {

// The data resource of the base deployment document.
inline constexpr int kBaseDeploymentResource = 10007;
// The sensor name of the body inclinometer on the box.
inline constexpr const char* kBodySensorName = "body_angle_offset";
// Where the box keeps the site's localisation.
inline constexpr const char* kLocalisationFile = "/var/volatile/mnt/data/localisation.gc3";

// With sensor and position input both the control box ("DOSTREL-SLR4", in any case), replaces
// the box's deployment with the base document and the file's properties and returns true; false,
// nothing sent, otherwise or when the base document cannot be loaded. `unused` is not read.
bool UploadDeployment(mc::DeploymentManager& manager, const CString& unused, CXMLMachineFile& file);

// A new enumerator, owned by the caller: the "no inclinometer" entry, the inclinometers of the
// box's bus manager, then the box's own IMU, over the given manager (the process-wide one by
// default).
mc::InclinometerEnumerator* InclinometerEnumerator();
mc::InclinometerEnumerator* InclinometerEnumerator(mc::DeploymentManager& manager);

// With sensor input "DOSTREL-SLR4", a new updater (owned by the caller) on the manager with the
// record added as "body_angle_offset"; null otherwise.
mc::SensorConfigUpdater* CreateSensorConfigUpdater(mc::DeploymentManager& manager, const XMLMachine& header,
                                                   const XMLInclinometer& record);

} // namespace MiningDozerDeployment
