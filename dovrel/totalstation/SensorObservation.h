// SensorObservation: one observation a position sensor makes on request (a measured point of
// the site): the sensor that observed, the point, when, the kind of observation and the point's
// precisions (2e-308 when the sensor gives none), and what the caller wants done with the point.
#pragma once

#include "platform/base/WinTypes.h"
#include "tessam/GeoPoint.h"

#include <functional>

class CPositionSensor;

struct SensorObservation {
  CPositionSensor* sensor = nullptr;
  CGeoPoint point;
  DWORD time = 0;
  int kind = 0;
  double horizontalPrecision = 2e-308;
  double verticalPrecision = 2e-308;
  // What a static GNSS observation keeps besides: the receiver's fix flags at the last
  // measurement, and the caller's request. `time` above is when measuring began and `kind` the
  // number of measurements accepted so far.
  DWORD fixFlags = 0;
  int requiredCount = 0;
  // Replaces the sensor's own quality test when set.
  std::function<bool(SensorObservation&)> qualityTest;
  double maxHorizontalPrecision = 0.0;
  double maxVerticalPrecision = 0.0;
  // What the caller asks be done with the point once observed: lower it by the height of the
  // sensor above the point measured (a control point under the sensor), or else carry it from
  // the sensor to the primary point of interest of the implement. Both clear on a new record.
  bool reduceBySensorHeight = false;
  bool moveToPrimaryPOI = false;
};
