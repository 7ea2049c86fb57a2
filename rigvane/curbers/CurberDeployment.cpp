#include "rigvane/curbers/CurberDeployment.h"

#include "rigvane/machine/LongLinkDeployment.h"

namespace CurberDeployment {

namespace {

CLongLinkDeployment& LastSet()
{
  static CLongLinkDeployment deployment;
  return deployment;
}

} // namespace

bool UploadDeployment(mc::DeploymentManager* manager, const std::map<CString, mc::CLPS*>& stations)
{
  // Without a manager there is no box to give the stations to: nothing was uploaded.
  if (!manager)
    return false;
  return LastSet().Upload(*manager, stations);
}

void ForgetUploadedSet()
{
  LastSet().Forget();
}

} // namespace CurberDeployment
