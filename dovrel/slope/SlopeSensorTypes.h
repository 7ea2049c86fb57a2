// The axis and the mount point of a slope sensor, written to the machine file as "MainSlope",
// "CrossSlope", "NoAxis" and "Body", "Implement", "Body Secondary", "Implement Secondary", "Any".
#pragma once

enum SlopeSensorAxis : int {
  SLOPE_AXIS_MAIN = 0,
  SLOPE_AXIS_CROSS = 1,
  SLOPE_AXIS_NONE = 2, // any other value counts as no axis too
};

enum SlopeSensorMountPoint : int {
  SLOPE_MOUNT_BODY = 0,
  SLOPE_MOUNT_IMPLEMENT = 1,
  SLOPE_MOUNT_BODY_SECONDARY = 2,
  SLOPE_MOUNT_IMPLEMENT_SECONDARY = 3,
  SLOPE_MOUNT_ANY = 4,
};
