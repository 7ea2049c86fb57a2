// CNavigationDetails: the results of one navigation calculation, as the machine models and the
// stake-out displays read them -- where the position lies against the stationing road and the
// steering line, the target and the distances and bearings to it, the design elevation and
// cut/fill, and the position's quality. Copied whole by value; 2e-308 marks a value not worked
// out.
#pragma once

#include "platform/base/String.h"
#include "zentha/GeoTypes.h"

struct CNavigationDetails {
  static constexpr double kUnset = 2e-308;
  // The integer no-value: the quality count after an idle reset.
  static constexpr int kNoCount = 2147483647;
  // The transition-point type of a target station that is not classified.
  static constexpr int kUnclassified = 15;

  double SurfaceElevation = kUnset;
  double SurfaceCutFill = kUnset;
  double Grade = kUnset;
  double TargetGrade = kUnset;
  double SurfaceAdditionalOffset = kUnset;
  double Station = kUnset;
  double Offset = kUnset; // negative left of the centreline
  double TargetStation = kUnset;
  double StationToGo = kUnset;
  double OffsetToGo = kUnset;
  double VerticalDelta = kUnset;
  double HorizontalDistance = kUnset;
  double Bearing = kUnset;
  double DeltaNorth = kUnset;
  double DeltaEast = kUnset;
  double ReferenceOffset = kUnset;
  double ReferenceStation = kUnset;
  double TotalStationBearing = kUnset;
  double TotalStationOffset = kUnset;
  double TotalStationStation = kUnset;
  double HorizontalRMS = kUnset;
  double VerticalRMS = kUnset;
  double DaylightValue = 0.0;
  double DaylightDistance = kUnset;
  CString QualityText;
  int QualityCount = kNoCount;
  bool AcceptablePositionQuality = false;
  geo_nee TargetGrid{kUnset, kUnset, kUnset};
  geo_nee PositionGrid{kUnset, kUnset, kUnset};
  geo_llh PositionWGS84{kUnset, kUnset, kUnset};
  CString TargetText1;
  CString TargetText2;
  CString TargetText3;
  int TransitionPointType = kUnclassified;
  int TargetNavigationMode = 0;
  double AntennaHeight = kUnset;

  // What a new calculation starts from: every worked-out value unset, the daylight value and the
  // target mode 0; the RMS values, the quality, the target texts, the transition-point type and
  // the antenna height, which are given to the object rather than worked out, stay.
  void Clear();
};
