// XMLUnits: the units record of the site-parameters file (element "Units" under the root), in
// which the unit system keeps the user's display units, the supervisor lock and the bearing
// settings. Read and written by CXMLSiteFile (pemrin/XMLSiteFile.h).
//
// The codes are stored as given; their meanings and ranges belong to the unit system. The
// supervisor password is held here as plain text; in the file it is only ever stored protected
// for the current user (pemrin/UserDataProtection.h).
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <map>
#include <vector>

struct XMLUnits {
  DWORD HorizontalDistance = 0;
  DWORD DistancePrecision = 0;
  DWORD VerticalDistance = 0;
  DWORD Length = 0;
  DWORD Angles = 0;
  DWORD Bearings = 0;
  DWORD VerticalCircle = 0;
  DWORD Grade = 0;
  DWORD GradePrecision = 0; // optional when read
  DWORD Stationing = 0;
  DWORD Area = 0;
  DWORD Volume = 0;
  DWORD Coords = 0;
  DWORD Dimension = 1; // optional when read
  // Ids of the menu items only the supervisor may use, in file order.
  std::vector<DWORD> LockedMenuItems;
  // Locked control ids per dialog template id, in ascending dialog id.
  std::map<WORD, std::vector<DWORD>> LockedDialogCtrls;
  // Empty: no supervisor password is set.
  CString SupervisorPassword;
  bool UseBearings = false;        // optional when read
  double BearingOffset = 2.0e-308; // optional when read; the no-value mark by default

  bool operator==(const XMLUnits&) const = default;
};
