// SensorObservation: one observation a position sensor makes on request (a measured point of
// the site): the sensor that observed, the point, when, the kind of observation and the point's
// precisions (2e-308 when the sensor gives none).
#pragma once

#include "platform/base/WinTypes.h"
#include "tessam/GeoPoint.h"

class CPositionSensor;

struct SensorObservation {
  CPositionSensor* sensor = nullptr;
  CGeoPoint point;
  DWORD time = 0;
  int kind = 0;
  double horizontalPrecision = 2e-308;
  double verticalPrecision = 2e-308;
};
