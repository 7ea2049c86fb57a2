/*
 * Ignores any slope offset it is given and reports 0.0.
 */
#include "dovrel/sensor/SlopeControlInterface.h"

void CSlopeControlInterface::SetSlopeOffset(CSlopeSensor*, double) {}

double CSlopeControlInterface::GetSlopeOffset(CSlopeSensor*, bool)
{
  return 0.0;
}
