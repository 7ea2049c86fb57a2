/*
 * Refuses laser elevations unless a derived controller overrides this default.
 */
#include "dovrel/implement/2DElevationControlInterface.h"

bool C2DElevationControlInterface::SetLaserElevation(SensorMountPoint, double)
{
  return false;
}
