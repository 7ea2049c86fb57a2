// WheelLoaderDeployment: the wheel loader on the control box's component runtime. The library's
// wheel loader document gives the two receivers and the CANopen bus monitor; the body, boom and
// bucket inclinometers of the wheel loader record join it. Also the inclinometer sources and the
// sensor configuration updaters of those inclinometers.
//
// No machine model of this library invokes these functions: the host that runs the loader on
// the box decides when to upload.
#pragma once

#include "platform/base/String.h"

struct XMLWheelLoader;

namespace mc {
class DeploymentManager;
class InclinometerEnumerator;
class SensorConfigUpdater;
} // namespace mc

namespace WheelLoaderDeployment {

// The library's wheel loader document (a raw-data resource).
inline constexpr int kDeploymentResource = 10002;
// The box's position input and control interface that take the deployment, and the box model
// for which the document is not loaded.
inline constexpr const wchar_t* kControlBoxInput = L"DOSTREL-SLR4";
inline constexpr const wchar_t* kControlBoxInterface = L"DOSTREL";
inline constexpr const wchar_t* kPlusOneModel = L"Dostrel Plus1";

// The sensor names of the inclinometer updater.
inline constexpr const char* kBodySensorName = "body";
inline constexpr const char* kBoomSensorName = "boom";
inline constexpr const char* kBucketSensorName = "bucket";

// For the box's position input and control interface and a model other than "Dostrel Plus1":
// the library's document with the body, boom and bucket inclinometers (each a component named
// after the part it is mounted on; one without a driver is left out), uploaded; true. False and
// nothing uploaded otherwise, or when the document cannot be read.
bool UploadDeployment(mc::DeploymentManager& manager, const CString& positionInput, const CString& controlInterface,
                      const CString& controlBoxModel, const XMLWheelLoader& record);

// New enumerators, owned by the caller. The plain one: the "no inclinometer" entry, then the
// inclinometers of the box's bus manager (the process-wide manager). The Ebrisk one: the "no
// inclinometer" entry, the Ebrisk attitude filter, then the bucket simulator. The simulator
// one: the "no inclinometer" entry, then the bucket simulator.
mc::InclinometerEnumerator* InclinometerEnumerator();
mc::InclinometerEnumerator* InclinometerEnumerator(mc::DeploymentManager& manager);
mc::InclinometerEnumerator* EbriskEnumerator();
mc::InclinometerEnumerator* BucketSimulatorEnumerator();

// For the box's position input, a new updater (owned by the caller); null otherwise. The
// inclinometer updater holds "body", "boom" and "bucket" with the record's inclinometers; the
// Ebrisk and simulator ones hold no sensor.
mc::SensorConfigUpdater* CreateInclinometerSensorConfigUpdater(mc::DeploymentManager& manager,
                                                               const CString& positionInput,
                                                               const XMLWheelLoader& record);
mc::SensorConfigUpdater* CreateEbriskSensorConfigUpdater(mc::DeploymentManager& manager, const CString& positionInput,
                                                         const XMLWheelLoader& record);
mc::SensorConfigUpdater* CreateBucketSimulatorConfigUpdater(mc::DeploymentManager& manager,
                                                            const CString& positionInput,
                                                            const XMLWheelLoader& record);

} // namespace WheelLoaderDeployment
