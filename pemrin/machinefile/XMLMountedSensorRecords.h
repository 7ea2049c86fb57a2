// Machine-file records of the sensors mounted on a machine part besides its position sensors:
// the sensor-bus inclinometers, distance and rotation sensors, the sensor-hub tilt sensors and the
// set that groups a machine's tilt sensors.
//
// Members bear the names of their XML elements.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <map>
#include <vector>

// A tilt sensor on the control box's sensor bus (element "Inclinometer"), found by the machine
// part it is mounted on ("MountedOn").
struct XMLInclinometer {
  CString MountedOn;
  CString Name;
  CString Type;
  CString FactoryType;
  DWORD NodeID = 4294967295u; // no bus node yet (written "NULL")
  DWORD SerialNumber = 0;
  double FilterLevel = 5.0;
  DWORD Orientation = 16;
  DWORD Termination = 0;
  double PitchOffset = 0.0;
  double RollOffset = 0.0;
  // Free configuration items, name to value, written in name order.
  std::map<CString, CString> Config;
  bool operator==(const XMLInclinometer&) const = default;
};

// A distance sensor on the sensor bus (element "Distance").
struct XMLDistanceSensor {
  CString MountedOn;
  CString Name;
  CString Type;
  DWORD NodeID = 0;
  DWORD Termination = 0;
  bool operator==(const XMLDistanceSensor&) const = default;
};

// A rotation sensor on the sensor bus (element "Rotation").
struct XMLRotationSensor {
  CString MountedOn;
  CString Name;
  CString Type;
  DWORD NodeID = 0;
  bool operator==(const XMLRotationSensor&) const = default;
};

// A sensor-hub tilt sensor (element "APSTiltSensor"), stored inside the machine's "APSSensors".
struct XMLAPSTiltSensor {
  CString Serial;
  CString Name;
  CString Description;
  double FilterLevel = 2.0;
  bool PollTemperature = false;
  bool UpdateConfiguration = false;
  int Orientation = 16;
  bool Termination = false;
  double LateralCalibrationOffset = 0.0;
  double LongitudinalCalibrationOffset = 0.0;
  double LatMinValue = -180.0;
  double LatMaxValue = 180.0;
  double LatMaxRate = 1000000.0;
  double LatDeadBand = 0.05;
  double LongMinValue = -180.0;
  double LongMaxValue = 180.0;
  double LongMaxRate = 1000000.0;
  double LongDeadBand = 0.05;
  bool RollingAverage = true;
  bool InvertLatAngle = false;
  bool InvertLongAngle = false;
  bool operator==(const XMLAPSTiltSensor&) const = default;
};

// The machine's sensor-hub tilt sensors (element "APSSensors"), one "APSTiltSensor" child each,
// in list order.
struct XMLAPSSensors {
  std::vector<XMLAPSTiltSensor> Sensors;
  bool operator==(const XMLAPSSensors&) const = default;
};

// A slope sensor (element "SlopeSensor"), told apart from the machine's others by its name, axis
// and mount point.
struct XMLSlopeSensor {
  CString Name;
  CString Type; // the sensor's identifier
  CString Axis = L"CrossSlope"; // "MainSlope", "CrossSlope" or "NoAxis"
  // "Body", "Implement", "Body Secondary", "Implement Secondary" or "Any"; "Any" takes no part in
  // the searches.
  CString MountPoint = L"Any";
  double LockedSlope = 2.0e-308; // no value (written "NULL")
  bool Locked = false;
  // "Offset" of older files: read when present (OffsetRead tells whether it was), never written.
  bool OffsetRead = false;
  double Offset = 0.0;
  bool operator==(const XMLSlopeSensor&) const = default;
};

// The magnetometer calibration of an ellipse-fit compass (element "TnrCompass"): hard-iron
// offsets and the soft-iron matrix row by row.
struct XMLTnrCompass {
  double HardIronOffsetX = 0.0;
  double HardIronOffsetY = 0.0;
  double HardIronOffsetZ = 0.0;
  double SoftIronXX = 1.0;
  double SoftIronXY = 0.0;
  double SoftIronXZ = 0.0;
  double SoftIronYX = 0.0;
  double SoftIronYY = 1.0;
  double SoftIronYZ = 0.0;
  double SoftIronZX = 0.0;
  double SoftIronZY = 0.0;
  double SoftIronZZ = 1.0;
  int MagGain = 0;
  CString Type;
  int ComPortNum = 1;
  bool InUse = false;
  bool Enabled = false;
  bool operator==(const XMLTnrCompass&) const = default;
};

// The inertial compass (element "ImuCompass").
struct XMLImuCompass {
  double StasisEnergy = 0.0;
  bool operator==(const XMLImuCompass&) const = default;
};

// The mounting and modes of the laser receiver on an excavator (element "Hobrisk").
struct XMLHobrisk {
  bool Use2DMode = false;
  bool Use3DMode = false;
  bool LaserMountedLeftSide = false;
  double LaserSensorRotationOffset = 0.0;
  double LaserOffsetAlongPivotLine = 0.0;
  double LaserOffsetLeftOfPivotLine = 0.0;
  double LaserOffsetAbovePivotLine = 0.0;
  CString LaserConnectionType;
  double LastElevation = 0.0;
  bool operator==(const XMLHobrisk&) const = default;
};
