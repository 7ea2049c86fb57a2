// Machine-file records of an implement: the implement itself (element "Implement") with its
// points of interest, road features and blade wear adjustments, the road feature a machine
// follows (element "RoadFeature") and the grade set points (element "GradeSetPoint").
#pragma once

#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <map>
#include <vector>

// A road feature that navigation, an implement or the propulsion follows.
struct XMLRoadFeature {
  CString ApplysTo;
  CString Name;
  int Index = -1;
  int Side = -1;
  int Type = -1;
  bool operator==(const XMLRoadFeature&) const = default;
};

// One grade set point of a control combination.
struct XMLGradeSetPoint {
  int Index = 0;
  DWORD ComboID = 0;
  double ElevationOffset2DLeft = 0.0;
  double ElevationOffset2DRight = 0.0;
  double ElevationOffset3D = 0.0;
  double Slope = 0.0;
  bool operator==(const XMLGradeSetPoint&) const = default;
};

// The implement a machine controls.
struct XMLImplement {
  // Values of `Mounted`.
  enum { MountedLeft = 0, MountedMid = 1, MountedRight = 2 };

  CString Name = L"Implement";
  CString Type = L"Blade";
  double Width = 2.0;
  double Length = 0.01;
  double RightOffset = 0.0;
  double WearAdjustment = 0.0;
  std::vector<XMLOffset3D> PointsOfInterest;
  std::vector<XMLRoadFeature> RoadFeatures;
  std::vector<XMLOffset3D> AdditionalPointsOfInterest;
  // Keyed by the adjustment's name (case-sensitive).
  std::map<CString, BladeWearAdjustment2D> WearAdjustments;
  bool BladeControlEnabled = true;
  bool UseBestFit = false;
  int ElevControlAxis = 0;
  double ControlOffsetMid = 0.0;
  double AdditionalOffsetLeft = 0.0;
  double AdditionalOffsetRight = 0.0;
  int CrossControl = 0;
  int MainControl = 0;
  int SecondaryMainControl = 0;
  double CrossSlopeOffset = 0.0;
  double CrossHeightOffset = 0.0;
  double CrossSlopeFixed = 0.0;
  double MainSlopeOffset = 0.0;
  double MainHeightOffset = 0.0;
  double MainSlopeFixed = 0.0;
  double BaseElevationOffset = 0.0;
  double SecondaryMainSlopeOffset = 0.0;
  double SecondaryMainHeightOffset = 0.0;
  double SecondaryMainSlopeFixed = 0.0;
  bool LockElevationOffsets = true;
  bool SideShiftEnabled = false;
  bool ControlAtFront = false;
  bool CrossSlopeFromSensor = false;
  bool MainSlopeFromSensor = false;
  bool AveragingEnabled = false;
  bool AdvancedSlopePageActive = false;
  int LeftAveraging = 50;
  int RightAveraging = 50;
  int Mounted = MountedLeft;
  double ThicknessPercentage = 0.25;
  double SensorLagFactor = 0.25;
  bool operator==(const XMLImplement&) const = default;
};
