// Machine-file records of what the operator sees and hears: light bars (element "LightBar"), the
// audible grade tones ("AudibleGuidance"), the on-screen grade indicator ("GradeIndicator"), the
// steering display ("SteeringButton") and a colour ("BodyColor": the machine's body colour, and the
// colour of each drawn polygon).
//
// Members bear the names of their XML elements. BYTE and WORD members are written as int elements
// and read back cut to their width.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

// One light bar, found by its identifier `ID` when read at index 0 with the identifier set.
struct XMLLightBar {
  CString Name;
  CString ImplementName;
  CString ID;
  double LateralOffset = 0.0;
  double Extents = 0.1;
  double Deadband = 0.06096; // 0.2 ft in metres
  int ColorPattern = 0;
  bool Inverted = false;
  bool Centred = true;
  bool IsAutoLeft = false;
  bool IsAutoRight = false;
  bool Is2DLeft = false;
  bool Is2DRight = false;
  // Extents and deadbands of the 2D slope and elevation guidance; a file that predates them
  // reads them equal to the 3D ones.
  double Extents2DSlope = 0.1;
  double Deadband2DSlope = 0.06096;
  double Extents2DElevation = 0.1;
  double Deadband2DElevation = 0.06096;
  bool operator==(const XMLLightBar&) const = default;
};

// The grade tones: tone-table indexes of each band, beep and pause lengths (ms), band limits and
// the master volume (a fraction).
struct XMLAudibleGuidance {
  bool Enabled = false;
  DWORD AboveGradeTone = 0;
  DWORD OnGradeTone = 0;
  DWORD BelowGradeTone = 0;
  DWORD AboveGradeToneOn = 500;
  DWORD OnGradeToneOn = 500;
  DWORD BelowGradeToneOn = 500;
  DWORD AboveGradeToneOff = 500;
  DWORD OnGradeToneOff = 500;
  DWORD BelowGradeToneOff = 500;
  double AboveGradeFrom = 0.1;
  double AboveGradeTo = 10.0;
  double OnGradeFrom = 0.1;
  double OnGradeTo = 0.1;
  double BelowGradeFrom = 0.1;
  double BelowGradeTo = 10.0;
  double MasterVolume = 0.2;
  bool operator==(const XMLAudibleGuidance&) const = default;
};

// The on-screen grade indicator and its set-point arrows.
struct XMLGradeIndicator {
  double LeftLateralOffset = 0.0;
  double RightLateralOffset = 0.0;
  double Extents = 0.0;
  double Deadband = 0.0;
  double SetPointIncrement = 0.0;
  double SetPointSteeringIncrement = 0.0;
  bool SetPointArrowsLeftEnabled = false;
  bool SetPointArrowsRightEnabled = false;
  bool SetPointArrowsSteeringEnabled = false;
  bool InvertColors = false;
  bool ArrowStyle = false;
  bool operator==(const XMLGradeIndicator&) const = default;
};

// The steering display.
struct XMLSteeringButton {
  double SetPointOffset = 0.0;
  double Extents = 0.0;
  double Zone1 = 0.0;
  double Zone2 = 0.0;
  WORD Flags = 0;
  bool operator==(const XMLSteeringButton&) const = default;
};

// A colour (element "BodyColor").
struct XMLColor {
  BYTE Red = 0;
  BYTE Green = 0;
  BYTE Blue = 0;
  bool Transparent = false;
  bool operator==(const XMLColor&) const = default;
};
