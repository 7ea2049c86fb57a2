// CurberDeployment: the long-link stations of a curber on the control box, deployed as every
// long-link family's (rigvane/machine/LongLinkDeployment.h): the first four stations in use, in
// name order, take the box's components "do1", "di2", "ts3", "ts4" (each its comms and its
// address and code), and the manager uploads them as the deployment "4xlps". The set the box
// was last given (up to three stations) is not uploaded again.
//
// The last set belongs to the process, not to one curber (a curber rebuilt from its file finds
// it), and is kept apart from other families'. Called on the UI thread only.
#pragma once

#include "platform/base/String.h"

#include <map>

namespace mc {
class CLPS;
class DeploymentManager;
} // namespace mc

namespace CurberDeployment {

// The stations are the curber's (CCurber::Stations). True, unless there is no manager (nothing
// is uploaded or remembered then).
bool UploadDeployment(mc::DeploymentManager* manager, const std::map<CString, mc::CLPS*>& stations);

// Forgets the set uploaded last (the next call uploads whatever it is given).
void ForgetUploadedSet();

} // namespace CurberDeployment
