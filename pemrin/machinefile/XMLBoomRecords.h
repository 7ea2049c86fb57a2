// Machine-file records of machine bodies measured by bus sensors: the excavator with its
// attachments, the drill rig with its heads, the wheel loader with its buckets, the crane, the
// trencher's digging component, the snow groomer, the rotary mixer and the custom machine. Members
// bear the names of their elements. The inclinometers a record nests are told apart by their
// "MountedOn", which the record's constructor presets.
#pragma once

#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <map>
#include <vector>

// An inclinometer preset to a mount point (its name too when `name` is given).
XMLInclinometer MountedInclinometer(const wchar_t* mountedOn, const wchar_t* name = nullptr,
                                    DWORD serialNumber = 0);

// A bucket or another tool of an excavator (element "ExcavatorBucket", beside "Excavator").
struct XMLExcavatorAttachment {
  XMLExcavatorAttachment();
  // Recomputes CalculatedAngle and CalculatedDistance from the stored values.
  void UpdateCalculatedValues();

  CString Name = L"Attachment";
  XMLInclinometer TiltSensor;
  double SensorRotationOffset = 0.0;
  WORD Flags = 0;
  double Length = 1.5;
  double Width = 1.0;
  double TiltPivotOffset = 0.0;
  double RotatorPivotOffset = 0.0;
  double BaseAngle = 1.0471975511965976; // 60 degrees
  double SideAngle = 1.0471975511965976;
  double CalculatedAngle = 0.0;    // not stored
  double CalculatedDistance = 0.0; // not stored
  double TiltBucketSensorPitchOffset = 0.0;
  double TiltBucketSensorRollOffset = 0.0;
  double TiltBucketSensorMountOffset = 0.0;
  XMLRotationSensor RotationSensor;
  double RotatorSensorAngleOffset = 0.0;
  double WheelDiameter = 1.0;
  int ElevControlAxis = 0;
  bool ElevControlBestFit = false;
  bool operator==(const XMLExcavatorAttachment&) const = default;
};

// An excavator (element "Excavator"): boom and stick geometry, five inclinometers, the bucket
// linkage, sensor and antenna offsets, the machine-interface settings and the attachment list.
struct XMLExcavator {
  XMLExcavator();

  double BoomLength = 5.0;
  double StickLength = 3.0;
  XMLInclinometer BodySensor;
  XMLInclinometer BoomSensor;
  XMLInclinometer SecondaryBoomSensor;
  XMLInclinometer StickSensor;
  XMLInclinometer BucketSensor;
  double BoomPivotHeightAboveTracks = 1.5;
  double BoomPivotAheadOfCenterOfRotation = 0.5;
  double BoomPivotRightOfCenterOfRotation = 0.0;
  CString BucketPOI;
  CString CurrentBucket;
  std::vector<XMLExcavatorAttachment> Attachments;
  double PlanViewFocusDistFromExcavatorBoomPivot = XML_NULL_DOUBLE;
  double ProfileViewFocusDistFromExcavatorBoomPivot = XML_NULL_DOUBLE;
  // Bit 0: the bucket sensor sits on the bucket linkage.
  WORD Flags = 0;
  double DogboneLen1 = 0.0;
  double DogboneLen2 = 0.0;
  double DogboneLen3 = 0.0;
  double DogboneLen4 = 0.0;
  double DogboneA2 = XML_NULL_DOUBLE;
  double DogboneA5 = 1.5707963267948966;
  double SecondaryBoomLength = 0.0;
  double BoomSensorPitchOffset = 0.0;
  double BoomSensorRollOffset = 0.0;
  double StickSensorPitchOffset = 0.0;
  double StickSensorRollOffset = 0.0;
  double SecondaryBoomSensorPitchOffset = 0.0;
  double SecondaryBoomSensorRollOffset = 0.0;
  double BucketSensorPitchOffset = 0.0;
  double BucketSensorRollOffset = 0.0;
  double BodySensorPitchOffset = 0.0;
  double BodySensorRollOffset = 0.0;
  double MainOffsetAbove = 1.0;
  double MainOffsetAhead = -1.0;
  double MainOffsetRight = -2.0;
  double AuxOffsetAbove = 1.0;
  double AuxOffsetAhead = -1.0;
  double AuxOffsetRight = 0.5;
  double IMUOffsetAhead = 0.0;
  double IMUOffsetRight = 0.0;
  bool KomatsuInterface = false;
  bool UseKomatsuPitchRoll = false;
  double KomatsuBoomPivotAheadZeroPoint = 0.0;
  double KomatsuBoomPivotRightZeroPoint = 0.0;
  double KomatsuBoomPivotAboveZeroPoint = 0.0;
  double KomatsuBodyWidth = 0.0;
  double KomatsuMovementThreshold = 0.0;
  double KomatsuGpsOffsetX = 0.0;
  double KomatsuGpsOffsetY = 0.0;
  double KomatsuGpsOffsetZ = 0.0;
  bool DI2 = false;
  bool LogTest = false;
  double UskrennScaleFactor = 0.2;
  bool operator==(const XMLExcavator&) const = default;
};

// A drill head or feeder (element "DrillHead", beside "Drill").
struct XMLDrillHead {
  XMLDrillHead();

  CString Name = L"Feeder";
  XMLInclinometer TiltSensor;
  WORD Flags = 0;
  double HeadPivotToTip = 2.5;
  double HeadPivotToTopOfFrame = 5.0;
  double TiltPivotOffsetX = 0.0;
  double TiltPivotOffset = 0.3;
  double TiltPivotRotationOffset = 0.0;
  double ShaftOffsetX = 0.5;
  double ShaftOffsetY = 0.5;
  double HeadSensorPitchOffset = 0.0;
  double HeadSensorRollOffset = 0.0;
  XMLDistanceSensor DistanceSensor;
  double ExtendingOffset = 0.0;
  bool operator==(const XMLDrillHead&) const = default;
};

// A drill rig (element "Drill"): booms, their sensors, pivot geometry and the list of heads.
struct XMLDrill {
  XMLDrill();

  XMLInclinometer BodySensor;
  XMLInclinometer BoomSensor;
  XMLInclinometer SecondaryBoomSensor;
  XMLInclinometer HeadSensor;
  double BoomLength = 0.0;
  double SecondaryBoomLength = 0.0;
  double BoomPivotHeightAboveTracks = 0.0;
  double BoomPivotAheadOfCenterOfRotation = 0.0;
  double BoomPivotRightOfCenterOfRotation = 0.0;
  CString HeadPOI;
  CString CurrentHead;
  std::vector<XMLDrillHead> Heads;
  WORD Flags = 0;
  double PlanViewFocusDistFromBoomPivot = XML_NULL_DOUBLE;
  double ProfileViewFocusDistFromBoomPivot = XML_NULL_DOUBLE;
  double BoomSensorPitchOffset = 0.0;
  double BoomSensorRollOffset = 0.0;
  double SecondaryBoomSensorPitchOffset = 0.0;
  double SecondaryBoomSensorRollOffset = 0.0;
  double HeadSensorPitchOffset = 0.0;
  double HeadSensorRollOffset = 0.0;
  double BodySensorPitchOffset = 0.0;
  double BodySensorRollOffset = 0.0;
  double MainOffsetAbove = 0.0;
  double MainOffsetAhead = 0.0;
  double MainOffsetRight = 0.0;
  double AuxOffsetAbove = 0.0;
  double AuxOffsetAhead = 0.0;
  double AuxOffsetRight = 0.0;
  XMLRotationSensor BoomSwingSensor;
  double BoomPivotAheadOfSwingPivot = 0.0;
  double BoomPivotRightOfSwingPivot = 0.0;
  double BoomSwingSensorRotationOffset = 0.0;
  bool operator==(const XMLDrill&) const = default;
};

// A wheel-loader bucket (element "WheelLoaderBucket", beside "WheelLoader"). Bit 0 of `Flags`
// marks a bucket that tilts; the two pivot-to-edge values are derived on reading.
struct XMLWheelLoaderBucket {
  XMLWheelLoaderBucket();

  CString Name = L"Bucket";
  XMLInclinometer TiltSensor;
  double SensorRotationOffset = 0.0;
  WORD Flags = 0;
  double Length = 1.0;
  double Width = 3.0;
  double TiltPivotOffset = 0.0;
  double TiltPivotZOffset = 0.0;
  double BaseAngle = 0.17453292519943295; // 10 degrees
  double PivotToEdgeAngle = 0.0;          // not stored
  double PivotToEdgeDistance = 0.0;       // not stored
  double TiltBucketSensorPitchOffset = 0.0;
  double TiltBucketSensorRollOffset = 0.0;
  bool operator==(const XMLWheelLoaderBucket&) const = default;
};

// A wheel loader (element "WheelLoader") with its list of buckets.
struct XMLWheelLoader {
  XMLWheelLoader();

  bool OstrevelUsed = false;
  bool DO1Used = false;
  XMLInclinometer BodySensor;
  XMLInclinometer BoomSensor;
  XMLInclinometer BucketSensor;
  double BoomLength = 2.0;
  double PivotHeight = 1.0;
  double PlanViewFocusDistFromBoomPivot = XML_NULL_DOUBLE;
  double ProfileViewFocusDistFromBoomPivot = XML_NULL_DOUBLE;
  double BodySensorPitchOffset = 0.0;
  double BodySensorRollOffset = 0.0;
  double BoomSensorPitchOffset = 0.0;
  double BoomSensorRollOffset = 0.0;
  double BucketSensorPitchOffset = 0.0;
  double BucketSensorRollOffset = 0.0;
  CString CurrentBucket;
  std::vector<XMLWheelLoaderBucket> Buckets;
  bool operator==(const XMLWheelLoader&) const = default;
};

// A crane (element "Crane"): boom and cable geometry, sensors, offsets and the named payloads
// (keyed by name, ordinal).
struct XMLCrane {
  XMLCrane();

  double BoomLength = 0.0;
  double NeedleBoomLength = 0.0;
  double CableCalibrationLength = 0.0;
  double PivotHeight = 0.0;
  double Windings = 0.0;
  XMLInclinometer BodySensor;
  XMLInclinometer BoomSensor;
  bool UseLiebherrBodySensor = false;
  bool UseLiebherrBoomSensor = false;
  bool ManualWindings = false;
  double CableMultiplier = 0.0;
  double MainOffsetAbove = 0.0;
  double MainOffsetAhead = 0.0;
  double MainOffsetRight = 0.0;
  double AuxOffsetAbove = 0.0;
  double AuxOffsetAhead = 0.0;
  double AuxOffsetRight = 0.0;
  double BodyPitchOffset = 0.0;
  double BodyRollOffset = 0.0;
  double BoomPitchOffset = 0.0;
  double BoomRollOffset = 0.0;
  int PlanFocus = 0;
  int ProfileFocus = 0;
  CString CurrentLoad;
  std::map<CString, XMLPayload> Payloads;
  CString Hostname;
  CString Prefix;
  XMLDistanceSensor DistanceSensor;
  bool operator==(const XMLCrane&) const = default;
};

// A trencher's digging component (element "Trencher").
struct XMLTrencher {
  XMLTrencher();

  CString Model;
  double BoomLength = 2.0;
  double WheelRadius = 1.0;
  double PivotHeight = 1.0;
  XMLInclinometer BodySensor;
  XMLInclinometer BoomSensor;
  double MainOffsetAbove = 0.0;
  double MainOffsetAhead = -1.0;
  double MainOffsetRight = -1.0;
  double AuxOffsetAbove = 0.0;
  double AuxOffsetAhead = -1.0;
  double AuxOffsetRight = 1.0;
  int PlanFocus = 0;
  int ProfileFocus = 0;
  double OffsetRight = 0.0;
  double BoomSlopeAtZero = 0.0;
  bool BoomPivotFloats = false;
  double BoomSlideAngle = 0.0;
  double TrackPivotOffset = 1.0;
  bool operator==(const XMLTrencher&) const = default;
};

// A snow groomer (element "SnowGroomer"): a blade on a boom.
struct XMLSnowGroomer {
  XMLSnowGroomer();

  bool OstrevelUsed = false;
  bool DO1Used = false;
  XMLInclinometer BodySensor;
  XMLInclinometer BoomSensor;
  XMLInclinometer BladeSensor;
  double BoomLength = 1.0;
  double BoomPivotHeight = 0.2;
  double BoomPivotAhead = 2.0;
  double BodySensorPitchOffset = 0.0;
  double BodySensorRollOffset = 0.0;
  double BoomSensorPitchOffset = 0.0;
  double BoomSensorRollOffset = 0.0;
  double BladeSensorPitchOffset = 0.0;
  double BladeSensorRollOffset = 0.0;
  double PlanViewFocusDistFromBoomPivot = XML_NULL_DOUBLE;
  double ProfileViewFocusDistFromBoomPivot = XML_NULL_DOUBLE;
  bool operator==(const XMLSnowGroomer&) const = default;
};

// A rotary mixer (element "RotaryMixer"): a drum on a boom.
struct XMLRotaryMixer {
  XMLRotaryMixer();

  bool OstrevelUsed = false;
  bool DO1Used = false;
  XMLInclinometer BodySensor;
  XMLInclinometer BoomSensor;
  double BoomLength = 2.0;
  double PivotHeight = 1.0;
  double DrumRadius = 0.0;
  double PlanViewFocusDistFromBoomPivot = XML_NULL_DOUBLE;
  double ProfileViewFocusDistFromBoomPivot = XML_NULL_DOUBLE;
  double BodySensorPitchOffset = 0.0;
  double BodySensorRollOffset = 0.0;
  double BoomSensorPitchOffset = 0.0;
  double BoomSensorRollOffset = 0.0;
  bool operator==(const XMLRotaryMixer&) const = default;
};

// A user-defined machine (element "CustomMachine") with one inclinometer and one point of interest.
struct XMLCustomMachine {
  XMLCustomMachine();

  bool DualGPS = false;
  XMLOffset3D PointOfInterest;
  XMLInclinometer BodySensor;
  CString POI; // name of the point of interest in use
  bool operator==(const XMLCustomMachine&) const = default;
};
