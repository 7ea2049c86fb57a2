// The site, topography, project and site-client records of the site-parameters file. Each field
// is one child element named like the field; read and written by CXMLSiteFile
// (pemrin/XMLSiteFile.h). Lengths are in metres.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <vector>

// Element "ComplexSlopeReference" under "SiteParameters"; found by `Name` when one is given.
struct XMLComplexSlopeReference {
  CString Name;
  int Bucket = 0;
  int Laser = 0;

  bool operator==(const XMLComplexSlopeReference&) const = default;
};

// Element "BluetoothDeviceInfo" under "SiteParameters"; found by `Name` when one is given.
struct XMLBTDeviceInfo {
  CString Address;
  CString Name;

  bool operator==(const XMLBTDeviceInfo&) const = default;
};

// Element "SiteParameters" under the root.
struct XMLSiteParameters {
  CString LastMachineFile = L"default.mx3";
  CString LastProjectFile;
  CString CurrentResourceFile;
  double LightBarZoneWidth = 0.2 * 0.3048; // 0.2 ft
  double DefaultContourInterval = 0.6096;  // 2 ft
  double DefaultStationInterval = 15.24;   // 50 ft
  double DefaultPlaneGridInterval = 15.24; // optional when read
  CString SiteServerName;
  int SiteServerPort = 50999;
  int SiteConnectionTimeout = 10;
  double LastPolylineOffset = 0.0; // optional when read
  std::vector<XMLComplexSlopeReference> ComplexSlopeReferences;
  std::vector<XMLBTDeviceInfo> BluetoothDevices;

  bool operator==(const XMLSiteParameters&) const = default;
};

// Element "TopoParameters" under the root: the topography logging settings.
struct XMLTopoParameters {
  bool Active = false;
  int Method = 0;
  int TimeInterval = 5;
  int LogPosition = 0;
  double MinDistance = 9.144; // 30 ft
  double ElevationOffset = 0.0;
  CString Layer;

  bool operator==(const XMLTopoParameters&) const = default;
};

// Element "Project" under the root: the project's file name without folder.
struct XMLProject {
  CString Filename;

  bool operator==(const XMLProject&) const = default;
};

// Element "SiteMachineClient" under the root: what the machine-side site client keeps between runs.
struct XMLSiteMachineClient {
  CString CurrentOperator;
  CString CurrentActivity;
  CString CurrentDelay;
  CString CurrentMaterial;
  CString ClientName; // optional
  DWORD LastSelectedClient = 0;
  DWORD LastAssignedTask = 0; // optional

  bool operator==(const XMLSiteMachineClient&) const = default;
};
