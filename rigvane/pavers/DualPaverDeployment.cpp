#include "rigvane/pavers/DualPaverDeployment.h"

#include "rigvane/machine/LongLinkDeployment.h"

namespace DualPaverDeployment {

namespace {

// The set uploaded last, for the process.
CLongLinkDeployment& LastSet()
{
  static CLongLinkDeployment deployment;
  return deployment;
}

} // namespace

bool UploadDeployment(mc::DeploymentManager& manager, const std::map<CString, mc::CLPS*>& stations)
{
  return LastSet().Upload(manager, stations);
}

void ForgetUploadedSet()
{
  LastSet().Forget();
}

} // namespace DualPaverDeployment
