// Sensor mount points: the places a sensor can sit on a machine, with the identifier texts under
// which machine files store them.
#pragma once

#include "platform/base/String.h"

enum SensorMountPoint : int {
  SMP_BODY_MIDDLE = 0,
  SMP_BODY_LEFT = 1,
  SMP_BODY_RIGHT = 2,
  SMP_BODY = 3,
  SMP_IMPLEMENT_MIDDLE = 4,
  SMP_IMPLEMENT_LEFT = 5,
  SMP_IMPLEMENT_RIGHT = 6,
  SMP_IMPLEMENT_LEFT_AND_RIGHT = 7,
  SMP_POLE = 8,
  SMP_CAB = 9,
  SMP_MOLD = 10,
  SMP_LEFT = 11,
  SMP_DUAL_CURBER = 12,
  SMP_DUAL_SENSORS = 13,
  SMP_UNUSED_14 = 14, // has no identifier
  SMP_BOOM = 15,
  SMP_BODY_AND_BOOM = 16,
  SMP_BODY_FRONT_AND_REAR = 17,
  SMP_BODY_LEFT_AND_RIGHT = 18,
  SMP_RANGE_POLE = 19,
  SMP_REAR_LEFT = 20,
  SMP_REAR_RIGHT = 21,
  SMP_FRONT_RIGHT_BUMPER = 22,
};

// The identifier text ("Body Left", ...); empty for 14 and for values outside 0-22.
CString IdentifierFromSensorMountPoint(SensorMountPoint point);
// The value whose identifier equals the text exactly (case-sensitive); a text that matches none,
// the empty text included, gives SMP_IMPLEMENT_LEFT.
SensorMountPoint SensorMountPointFromIdentifier(const CString& identifier);

bool SensorMountPointIsLeft(SensorMountPoint point);      // 1, 5, 11, 20
bool SensorMountPointIsRight(SensorMountPoint point);     // 2, 6, 21
bool SensorMountPointOnBody(SensorMountPoint point);      // 0, 1, 2, 3, 17, 18
bool SensorMountPointOnImplement(SensorMountPoint point); // 4, 5, 6, 7
