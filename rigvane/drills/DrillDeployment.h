// DrillDeployment: the drill rig on the component runtime of the Dostrel control box. It tells
// the box which tilt sensors the rig has (body, boom, secondary boom and the current head's),
// which dual-receiver template runs and how the two receivers are numbered, and builds the
// sensor configuration updater through which the setup pages change those tilt sensors on a
// running deployment.
//
// Free functions holding nothing between calls; for any sensor input but the Dostrel box's they
// do nothing. The upload hands the template name and the document to the deployment
// manager, whose own control thread sends them; nothing here waits for the box or logs.
//
// No caller of this library invokes these functions: the host that runs the drill on the box
// decides when to upload.
#pragma once

#include "platform/base/String.h"

#include <string>

struct XMLDrill;
struct XMLGPS;
struct XMLInclinometer;

namespace mc {
class DeploymentManager;
class DeploymentSpecification;
class InclinometerEnumerator;
class SensorConfigUpdater;
} // namespace mc

namespace DrillDeployment {

// The sensor input of the control box the drill deploys to.
inline constexpr const wchar_t* kDostrelSlr4 = L"DOSTREL-SLR4";
// The control type of the rigs whose box runs the maker's own receiver templates.
inline constexpr const wchar_t* kAtlasCopco = L"Atlas Copco";

// The names under which the updater keeps the rig's tilt sensors.
inline constexpr const char* kBodySensor = "body";
inline constexpr const char* kBoomSensor = "boom";
inline constexpr const char* kSecondaryBoomSensor = "secondary_boom";
inline constexpr const char* kHeadSensor = "head";

// The receiver templates the box knows.
inline constexpr const char* kDrillDual = "drill_dual_tcp_gps";
inline constexpr const char* kDrillDualFH915 = "drill_dual_tcp_gps_m3tr9";
inline constexpr const char* kAtlasCopcoDual = "atlascopco_dual_tcp_gps";
inline constexpr const char* kAtlasCopcoDualFH915 = "atlascopco_dual_tcp_gps_m3tr9";

// A new enumerator (owned by the caller): the "no inclinometer" entry, then the inclinometers
// the bus monitors of the manager see (the process-wide manager without one).
mc::InclinometerEnumerator* InclinometerEnumerator();
mc::InclinometerEnumerator* InclinometerEnumerator(mc::DeploymentManager& manager);

// The head's tilt sensor: that of the first head of the current name that tilts, else the
// record's machine-level head sensor.
const XMLInclinometer& HeadTiltSensor(const XMLDrill& drill);

// Builds the deployment the records call for and hands it to the manager's AddToDeployment:
// true when one was handed over; false, nothing handed over, for a sensor input other than the
// Dostrel box's. The second and fourth texts have no effect. `gps` is the main receiver's record
// (its radio picks the template).
bool UploadDeployment(mc::DeploymentManager& manager, const CString& sensorInput, const CString& unused,
                      const CString& controlType, const CString& unused2, const XMLDrill& drill,
                      const XMLGPS& gps);

// What UploadDeployment hands over, without handing it: true with the template name and the
// document, filled when the sensor input has a deployment.
bool BuildDeployment(mc::DeploymentManager& manager, const CString& sensorInput, const CString& controlType,
                     const XMLDrill& drill, const XMLGPS& gps, std::string& templateName,
                     mc::DeploymentSpecification& specification);

// With the Dostrel box's sensor input, a new updater (owned by the caller) on the manager holding
// "body", "boom", "secondary_boom" (also for a rig without one) and "head"; null otherwise.
mc::SensorConfigUpdater* CreateSensorConfigUpdater(mc::DeploymentManager& manager, const CString& sensorInput,
                                                   const XMLDrill& drill);

} // namespace DrillDeployment
