// The base station, hole, import/export, point, colour and flag-set records of the
// site-parameters file, placed by the caller under the root or under an element of its own.
// Read and written by CXMLSiteFile (pemrin/XMLSiteFile.h).
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <map>

// Element "BaseStationData" with the children "Radio" and "LastWGS84". The GSM PIN is held here
// as plain text and only ever stored protected for the current user.
struct XMLBaseStationData {
  // "Radio"
  CString Type;
  int Port = 0;
  int PortIndex = 0;
  DWORD BaudRate = 0;
  CString CorrectionType;
  CString GSMPin;
  // "LastWGS84", stored multiplied by 1,000,000
  double Latitude = 0.0;
  double Longitude = 0.0;
  double Height = 0.0;
  double AntennaHeight = 0.0;
  CString AntennaType;
  bool UseCoop = false;
  bool UseMultiPath = false;
  bool UseGlonass = false;
  bool UseGalileo = false; // optional
  bool UseBeidou = false;  // optional
  bool UseQZSS = false;    // optional
  bool AntennaHeightMeasuredToBase = false;
  CString BaseDescription; // optional

  bool operator==(const XMLBaseStationData&) const = default;
};

// Element "HoleParameters": a drill-hole pattern.
struct XMLHoleParameters {
  int HoleDirectionSource = 0;
  double HoleDiameter = 0.0;
  double HoleDirection = 0.0;
  double HoleAngle = 0.0;
  double HoleBurden = 0.0;
  double HoleSpacing = 0.0;
  int HoleDepthSource = 0;
  double HoleDepth = 0.0;
  double HoleExtension = 0.0;
  int HoleNumbering = 0;
  CString HoleStartRow;
  CString HoleStartCol;

  bool operator==(const XMLHoleParameters&) const = default;
};

// Element "Wendlo": the settings of the text import and export.
struct XMLWendloData {
  CString LastUsed;
  bool FixedWidthField = false;
  CString Delimiter;
  int Justification = 0;
  int Precision = 0;

  bool operator==(const XMLWendloData&) const = default;
};

// Element "NEE": a named grid point, found by `Name` when one is given.
struct XMLNEE {
  CString Name;
  double Northing = 0.0;
  double Easting = 0.0;
  double Elevation = 0.0;

  bool operator==(const XMLNEE&) const = default;
};

// Element "Colour": a named colour, found by `Name` when one is given.
struct XMLColour {
  CString Name;
  int Red = 0;
  int Green = 0;
  int Blue = 0;

  bool operator==(const XMLColour&) const = default;
};

// A named set of yes/no flags stored as the element `Name` with one child per flag. `Name` and
// the flag names must be valid XML element names.
struct XMLFlags {
  CString Name;
  std::map<CString, bool> Flags;

  bool operator==(const XMLFlags&) const = default;
};
