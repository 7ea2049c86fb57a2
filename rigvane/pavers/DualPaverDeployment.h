// DualPaverDeployment: the dual paver's Tervasc total stations on the control box, deployed as
// every long-link family's (rigvane/machine/LongLinkDeployment.h): up to four stations in use get
// the box's four station components; the manager uploads them as the deployment "4xlps". A set
// the box was last given (up to three stations) is not uploaded again; the paver's last set is
// kept for the process, apart from other families'.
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
