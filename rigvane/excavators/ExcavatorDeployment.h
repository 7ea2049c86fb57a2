// ExcavatorDeployment: the excavator on the component runtime of a Pindlow or Dostrel control
// box. From the machine file's records it builds the deployment the box is to run: the template
// deployment the box starts from, the inclinometer and IMU components it adds, and the
// properties of the named components (machine geometry, antenna and IMU offsets, receiver and
// radio settings, the total station's link). It also builds the sensor configuration updater
// through which the setup pages change the excavator's inclinometers on a running deployment.
//
// Free functions holding nothing between calls. The upload hands the template name and the
// document to the deployment manager, whose own control thread sends them; nothing here
// waits for the box. Texts from the machine file go in through the ANSI code page. The NTRIP
// password and the Bluetooth PIN go to the box in clear (its components need them so) and are
// never logged here.
//
// No caller of this library invokes these functions: the host that runs the excavator on the box
// decides when to upload.
#pragma once

#include "pemrin/machinefile/CreatedByVersion.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <map>
#include <string>

struct XMLExcavator;
struct XMLGPS;
struct XMLImuCompass;
struct XMLMachine;
struct XMLTotalStation;

namespace mc {
class DeploymentManager;
class DeploymentSpecification;
class InclinometerEnumerator;
class SensorConfigUpdater;
} // namespace mc

namespace ExcavatorDeployment {

// The sensor inputs of the two control boxes.
inline constexpr const wchar_t* kPindlow = L"PINDLOW";
inline constexpr const wchar_t* kDostrelSlr4 = L"DOSTREL-SLR4";

// The names under which the updater keeps the excavator's inclinometers.
inline constexpr const char* kBodySensor = "body";
inline constexpr const char* kBoomSensor = "boom";
inline constexpr const char* kSecondaryBoomSensor = "secondary_boom";
inline constexpr const char* kStickSensor = "stick";
inline constexpr const char* kAttachmentSensor = "attachment";
inline constexpr const char* kBucketAttitudeSensor = "bucket_attitude";

// The template deployments the boxes know.
inline constexpr const char* kPindlowSingle = "pomvera_yorvask_uskrenn_excavator";
inline constexpr const char* kPindlowStation = "lps_yorvask_excavator";
inline constexpr const char* kPindlowDual = "pomvera_dual_excavator";
inline constexpr const char* kPindlowDualImu = "pomvera_yorvask_dual_excavator";
inline constexpr const char* kDostrelNetwork = "excavator_dual_tcp_gps";
inline constexpr const char* kDostrelNetworkFH915 = "excavator_dual_tcp_gps_m3tr9";
inline constexpr const char* kDostrelStation = "lps_excavator";

// Builds the deployment the records call for and hands it to the manager's AddToDeployment.
// True when one was handed over; false, nothing handed over, when the sensor input or the
// position input has no excavator deployment. The compass record and the flag have no effect.
// The inclinometer sources used on the way are those of `manager`.
bool UploadDeployment(mc::DeploymentManager& manager, const XMLMachine& header, const XMLExcavator& excavator,
                      const XMLTotalStation& station, const XMLGPS& gps, const XMLImuCompass& compass,
                      bool flag);

// What UploadDeployment hands over, without handing it: true with the template name and the
// document, filled when the records have a deployment.
bool BuildDeployment(mc::DeploymentManager& manager, const XMLMachine& header, const XMLExcavator& excavator,
                     const XMLTotalStation& station, const XMLGPS& gps, std::string& templateName,
                     mc::DeploymentSpecification& specification);

// With sensor input "DOSTREL-SLR4" or "PINDLOW", a new updater (owned by the caller) on the
// manager holding the five excavator inclinometers and, when the current attachment is listed,
// its tilt sensor as "bucket_attitude"; null for any other sensor input. The first text has no
// effect.
mc::SensorConfigUpdater* CreateSensorConfigUpdater(mc::DeploymentManager& manager, const CString& unused,
                                                   const CString& sensorType, const CString& sensorInput,
                                                   const CString& controlType, const XMLExcavator& excavator);

// New enumerators owned by the caller: the "no inclinometer" entry and the bus monitors'
// inclinometers, then the box's own IMU kinds where the box has them. Without a manager they run
// on the process-wide one.
mc::InclinometerEnumerator* BusInclinometerEnumerator(bool withEpson);
mc::InclinometerEnumerator* PindlowInclinometerEnumerator(bool withEpson);
mc::InclinometerEnumerator* LpsEpsonInclinometerEnumerator();
mc::InclinometerEnumerator* PindlowLpsInclinometerEnumerator();
mc::InclinometerEnumerator* BusInclinometerEnumerator(mc::DeploymentManager& manager, bool withEpson);
mc::InclinometerEnumerator* PindlowInclinometerEnumerator(mc::DeploymentManager& manager, bool withEpson);
mc::InclinometerEnumerator* LpsEpsonInclinometerEnumerator(mc::DeploymentManager& manager);
mc::InclinometerEnumerator* PindlowLpsInclinometerEnumerator(mc::DeploymentManager& manager);

// The parts of the build, open to the tests.

// The "system" component of the Pindlow box: versions, which receivers are in use, the secondary
// boom, the current attachment and the machine geometry.
void AddSystemProperties(mc::DeploymentSpecification& specification, const XMLMachine& header,
                         const XMLExcavator& excavator);
// True when the program that wrote the file stored the boom pivot's offsets from the centre of
// rotation with the opposite sign: its version's major part is above 11 and its minor part
// (as ParseCreatedByVersion counts it) below 10, or 10 with a build below 284.
bool HasReversedPivotOffsets(const XMLMachine& header);
// The version of a "CreatedBy" text, as every reader of machine files parses it.
using ::ParseCreatedByVersion;
// The suffix the radio's identifier adds to a Pindlow dual-receiver template; empty when none.
std::string RadioTemplateSuffix(const CString& radioType);
// The table behind RadioTemplateSuffix, keyed by the radios' identifiers.
std::map<std::string, std::string> BuildRadioTemplateSuffixes();
// Where the box keeps the site's localisation file.
std::string LocalisationFilePath(const XMLMachine& header);
// "standard", "tilt" (bit 0) or "tilt_rotator" (bit 2, over bit 0).
const char* AttachmentTypeName(WORD flags);

} // namespace ExcavatorDeployment
