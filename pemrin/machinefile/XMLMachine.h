// XMLMachine: the header of one machine in a machine file, and the enumerations whose fixed texts
// the machine file stores.
//
// The header has no element of its own: its values are direct children of the machine's
// "Machine" element, and its name is that element's "name" attribute.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

struct XMLMachine {
  XMLMachine();

  CString CreatedBy;
  CString Type = L"DefaultMachine";
  CString Name = L"Default";
  CString ElevationImplement;
  CString ElevationPOI;
  CString SteeringImplement;
  CString SteeringPOI;
  CString TopoImplement;
  CString TopoPOI;
  CString PositionCheckImplement;
  CString PositionCheckPOI;
  CString CurrentSensorType;
  CString CurrentMountPoint;
  CString CurrentPositionInput;
  CString CurrentControlType;
  CString CurrentSensorInput;
  DWORD Last2D3DButtonCombo = 0;
  int SetPointIndex = 0;
  DWORD SectionViewTextLeft = 0;
  DWORD SectionViewTextMid = 0;
  DWORD SectionViewTextRight = 0;
  DWORD ProfileViewTextLeft = 0;
  DWORD ProfileViewTextMid = 0;
  DWORD ProfileViewTextRight = 0;
  DWORD PlanViewTextLeft = 0;
  DWORD PlanViewTextMid = 0;
  DWORD PlanViewTextRight = 0;
  DWORD TextViewTextLeft = 0x4000;
  bool CrossHairVisible = false;
  bool IsVirtual = false;
  bool ImplementHighlightsVisible = false;
  int PathRegressionPointCount = 0;
  double PathRegressionPointSeparation = 0.0;
  bool operator==(const XMLMachine&) const = default;
};

// How a machine's heading is overridden (stored with the propulsion record).
enum MachineHeadingOverride {
  HEADING_OVERRIDE_NONE = 0,
  HEADING_OVERRIDE_UP_STATIONING = 1,
  HEADING_OVERRIDE_DOWN_STATIONING = 2,
  HEADING_OVERRIDE_FIXED_AZIMUTH = 3
};

// What the navigation follows along a road (the navigation record's "Mode").
enum NAVIGATION_MODE {
  NAVIGATION_MODE_RUNNING_STATION = 0,
  NAVIGATION_MODE_TRANSITION_PTS = 1,
  NAVIGATION_MODE_INTERVAL_PTS = 2,
  NAVIGATION_MODE_TRANSITION_AND_INTERVAL_PTS = 3,
  NAVIGATION_MODE_SPECIFIC_STATION = 4,
  NAVIGATION_MODE_CROSS_SECTION = 5,
  NAVIGATION_MODE_CLOSEST_STATION = 6,
  NAVIGATION_MODE_TRANSITION_PTS_H_AND_V = 7,
  NAVIGATION_MODE_TRANSITION_AND_INTERVAL_PTS_H_AND_V = 8
};

// Where the navigation takes its elevation from (the navigation record's "ElevationMode").
enum NAVIGATION_ELEVATION_MODE {
  NAVIGATION_ELEVATION_SURFACE = 0,
  NAVIGATION_ELEVATION_FEATURE = 1,
  NAVIGATION_ELEVATION_USERDEFINED_GRADE = 2,
  NAVIGATION_ELEVATION_EXTEND_GRADE = 3,
  NAVIGATION_ELEVATION_GRADE_IN_BETWEEN = 4
};
