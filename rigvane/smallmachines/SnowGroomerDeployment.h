// SnowGroomerDeployment: the snow groomer on the control box's component runtime. The machine
// file supplies the properties of the box's navigation components (both receivers, the body IMU,
// the dual-antenna heading and attitude filter, the antenna selector, the localisation and, for
// network corrections, the NTRIP client) and the boom and blade inclinometers; the receiver's
// radio picks one of the four navigation deployments the box knows by name. Also the
// inclinometer sources and the sensor configuration updater of the three inclinometers.
//
// No caller of this library invokes these functions: the host that runs the groomer on the box
// decides when to upload. The NTRIP password goes to the box, which needs it; it is never logged.
#pragma once

#include "platform/base/String.h"

struct XMLMachine;
struct XMLSnowGroomer;
class CXMLMachineFile;

namespace mc {
class DeploymentManager;
class InclinometerEnumerator;
class SensorConfigUpdater;
} // namespace mc

namespace SnowGroomerDeployment {

// The deployment names the control box knows.
inline constexpr const char* kNavigation = "sng_navigation";
inline constexpr const char* kNavigationUhf = "sng_navigation_uhf";
inline constexpr const char* kNavigationFH915 = "sng_navigation_m3tr9";
inline constexpr const char* kNavigationNtrip = "sng_navigation_ntrip";

// The sensor names of the configuration updater.
inline constexpr const char* kBodySensorName = "body_angle_offset";
inline constexpr const char* kBoomSensorName = "boom";
inline constexpr const char* kBladeSensorName = "blade";

// Asks the manager for exactly one navigation deployment with the file's properties, then
// restarts the box's attitude filter when the manager has it. Always true.
bool UploadDeployment(mc::DeploymentManager& manager, CXMLMachineFile& file);

// A new enumerator, owned by the caller: the "no inclinometer" entry, the inclinometers of the
// box's bus manager, then the box's own IMU, over the given manager (the process-wide one by
// default).
mc::InclinometerEnumerator* InclinometerEnumerator();
mc::InclinometerEnumerator* InclinometerEnumerator(mc::DeploymentManager& manager);

// With sensor input "DOSTREL-SLR4", a new updater (owned by the caller) with the body, boom and
// blade inclinometers; null otherwise.
mc::SensorConfigUpdater* CreateSensorConfigUpdater(mc::DeploymentManager& manager, const XMLMachine& header,
                                                   const XMLSnowGroomer& record);

} // namespace SnowGroomerDeployment
