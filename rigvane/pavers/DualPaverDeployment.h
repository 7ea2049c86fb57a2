// DualPaverDeployment: the dual paver's Tervasc total stations on the control box. Up to four
// stations in use get the box's four station components ("do1", "di2", "ts3", "ts4") with their
// long-range link address and authorisation code; the manager uploads them as the deployment
// "4xlps". A set the box was last given (up to three stations) is not uploaded again.
//
// The last set is kept for the process by value (each station's name, address and code), not
// by the station objects: a machine rebuilt between two calls makes new objects for the same
// stations. The address and code go only into the deployment, never into a log.
//
// Calls are expected from one thread at a time.
#pragma once

#include "platform/base/String.h"

#include <map>

namespace mc {
class CLPS;
class DeploymentManager;
} // namespace mc

namespace DualPaverDeployment {

// The deployment the control box knows for up to four Tervasc stations.
inline constexpr const char* kDeploymentName = "4xlps";

// Gives each of the first four stations in use (in name order) its component, builds the
// deployment and hands it to the manager unless it is the set uploaded last; with four stations
// it is handed over on every call. Always true.
bool UploadDeployment(mc::DeploymentManager& manager, const std::map<CString, mc::CLPS*>& stations);

// Forgets the set uploaded last (the next call uploads whatever it is given).
void ForgetUploadedSet();

} // namespace DualPaverDeployment
