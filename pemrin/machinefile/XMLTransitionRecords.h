// Machine-file records of the automatic switching between design surfaces and target points: its
// thresholds (element "DesignTransitions") and one recorded switching error ("TransitionError",
// also held in a list by the total-station transition record).
//
// Members bear the names of their XML elements.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

// The thresholds of the switching between design surfaces and target points (metres).
struct XMLDesignTransitions {
  DWORD Flags = 0; // bit set of switching options
  double MinSurfaceSwitchSeparationAny = 0.0;
  double MinSurfaceSwitchTravelDistance = 0.0;
  double MinSurfaceSwitchSeparationHigher = 0.0;
  double MinSurfaceSwitchSeparationLower = 0.0;
  double MinTargetPointSwitchProximity = 0.0;
  double MinTargetPointSwitchViewDistance = 0.0;
  double MinTargetPointSwitchViewDeadband = 0.0;
  bool operator==(const XMLDesignTransitions&) const = default;
};

// One switching error: when, on which side, from which design to which, and where.
struct XMLTransitionError {
  CString Time;
  CString Side;
  CString From;
  CString To;
  double Northing = 0.0;
  double Easting = 0.0;
  double Elevation = 0.0;
  bool operator==(const XMLTransitionError&) const = default;
};
