// BullDozerDeployment: the dozer on the control box's component runtime. The machine file's
// choices pick one of the deployments the box knows by name; the file supplies its properties
// (the blade inclinometer's driver, the long-range Bluetooth link of a total station), and the
// deployment manager uploads it. Also the inclinometer sources and the sensor configuration
// updater of the dozer's blade inclinometer, the sensor the box knows as "blade_attitude".
//
// No caller of this library invokes these functions: the host that runs the dozer on the box
// decides when to upload.
#pragma once

#include "platform/base/String.h"

struct XMLGPS;
struct XMLInclinometer;
class CXMLMachineFile;

namespace mc {
class DeploymentManager;
class InclinometerEnumerator;
class SensorConfigUpdater;
} // namespace mc

namespace BullDozerDeployment {

// The component name of the dozer's blade inclinometer on the box.
inline constexpr const char* kInclinometerSensorName = "blade_attitude";

// The deployment names the control box knows.
inline constexpr const char* kCatDualGps = "dozer_cat_dual_tcp_gps";
inline constexpr const char* kCatDualGpsFH915 = "dozer_cat_dual_tcp_gps_m3tr9";
inline constexpr const char* kCatTervascLps = "dozer_cat_tervasc_lps";
inline constexpr const char* kTervascLps = "dozer_tervasc_lps";

// Reads the machine file's header (and, by the choices, its inclinometer and total-station
// records) and asks the manager for the deployment they call for. True when one was asked for;
// false, nothing asked, when the choices have no dozer deployment or the header cannot be read.
// The inclinometer sources used on the way are those of `manager`.
bool UploadDeployment(mc::DeploymentManager& manager, CXMLMachineFile& file, const XMLGPS& gps);

// A new enumerator, owned by the caller: the "no inclinometer" entry, then the inclinometers of
// the box's bus manager, on the process-wide deployment manager.
mc::InclinometerEnumerator* InclinometerEnumerator();
// The same over the given manager.
mc::InclinometerEnumerator* InclinometerEnumerator(mc::DeploymentManager& manager);

// With sensor input "Dostrel-SLR4", a new updater (owned by the caller) on the manager with the
// record added as "blade_attitude"; null otherwise.
mc::SensorConfigUpdater* CreateSensorConfigUpdater(mc::DeploymentManager& manager, const CString& sensorInput,
                                                   const XMLInclinometer& record);

} // namespace BullDozerDeployment
