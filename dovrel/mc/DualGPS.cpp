#include "dovrel/mc/DualGPS.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/RuntimeBinding.h"

namespace mc {

namespace {

// A precision within twice the moving limit (`strict`: below it); an unset one, which no record
// has reported yet, is within nothing.
bool Within(double value, double limit, bool strict)
{
  if (value == JGPS_UnsetDouble)
    return false;
  return strict ? value < 2.0 * limit : value <= 2.0 * limit;
}

} // namespace

CUskrennPomvera::CUskrennPomvera(const CString& name, const CString& component, CXMLMachineFile& file,
                                 HANDLE changeEvent, DeploymentManager* manager)
    : CPomvera(name, component, file, changeEvent, nullptr, {}, {}, manager)
{
}

bool CUskrennPomvera::OpenComponents()
{
  if (!CGPS::OpenComponents())
    return false;
  // The filter's positions take the place of the receiver's local ones: the binding replaces
  // (and so disconnects) the one to "localPositionOutput".
  Bind(LocalPositionBinding(), kExtrapolator, "positionOutput", &CGPS::ProcessPositionUpdated);
  return PortOf(LocalPositionBinding()) != nullptr;
}

bool CUskrennPomvera::PositionDataValid(CString& message, bool precise)
{
  if (LocalizationMissing(message))
    return false;
  if (!CommsConnected())
    return false;
  if (!precise)
    return true;
  return Within(PosHorzRMS(), MaxAllowableMovingHorzPrecisions(), false) &&
         Within(PosVertRMS(), MaxAllowableMovingVertPrecisions(), false);
}

bool CUskrennPomvera::CheckAcceptablePositionQuality()
{
  return CommsConnected() && Within(PosHorzRMS(), MaxAllowableMovingHorzPrecisions(), true) &&
         Within(PosVertRMS(), MaxAllowableMovingVertPrecisions(), true);
}

void CUskrennPomvera::SetPosRMS(double horizontal, double vertical)
{
  StorePrecisions(horizontal, vertical);
}

} // namespace mc
