// Unit enumerations of the interchange model. Every value not named converts as metres
// (distances) or leaves the value unchanged.
#pragma once

enum EDIST_UNITS : int {
  DIST_METERS = 0,
  DIST_US_FEET = 1,
  DIST_INT_FEET = 2,
  DIST_US_FEET_INCHES = 3,
  DIST_INT_FEET_INCHES = 4,
  DIST_MILES = 7,
  DIST_NOT_SET = 26,
};

enum EANGLE_UNITS : int {
  ANGLE_RADIANS = 0,
  ANGLE_GRADS = 1,
  ANGLE_MILS = 2,
  ANGLE_DEGREES = 3,
  ANGLE_DDDMMSS = 4,
  ANGLE_NOT_SET = 5,
};

enum ETEMPERATURE_UNITS : int {
  TEMPERATURE_FAHRENHEIT = 0,
  TEMPERATURE_CELSIUS = 1,
};

enum EPRESSURE_UNITS : int {
  PRESSURE_MMHG = 0,
  PRESSURE_HPA = 1,
  PRESSURE_INHG = 2,
  PRESSURE_MBAR = 3,
};
