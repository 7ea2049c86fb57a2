// Machine-file records of machine bodies that carry no bus sensors: the paver with its screeds,
// the curber with its molds, the propulsion of a steered machine, the haul truck (and the haul
// list item that selects the removal of its older "HaulList" elements) and the mastless dozer.
// Members bear the names of their elements.
#pragma once

#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "platform/base/String.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

#include <map>
#include <vector>

// File times compare by both halves (the haul truck's time stamps).
inline bool operator==(const FILETIME& a, const FILETIME& b)
{
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// A paver's settings (element "Paver") with the screeds it knows, keyed by name (ordinal).
struct XMLPaver {
  bool MainPrimaryActive = true;
  bool SecondaryPrimaryActive = true;
  bool DefaultElevation0Velocity0 = false;
  double LeftThicknessOffset = 0.0;
  double RightThicknessOffset = 0.0;
  CString CrossSlopeSensor;
  CString LeftMainSlopeSensor;
  CString RightMainSlopeSensor;
  CString Source2D;
  XMLOffset2D LeftSonicOffset{L"Left Sonic"};
  XMLOffset2D RightSonicOffset{L"Right Sonic"};
  double InsertOffset0 = XML_NULL_DOUBLE;
  double InsertOffset1 = XML_NULL_DOUBLE;
  double InsertOffset2 = XML_NULL_DOUBLE;
  double InsertOffset3 = XML_NULL_DOUBLE;
  double InsertOffset4 = XML_NULL_DOUBLE;
  double InsertOffset5 = XML_NULL_DOUBLE;
  CString InsertAlignment;
  int InsertType = 1;
  double InsertStart = XML_NULL_DOUBLE;
  double InsertEnd = XML_NULL_DOUBLE;
  double InsertInterval = XML_NULL_DOUBLE;
  bool UseInsertCSV = false;
  double RightElevationOffset = 0.0;
  CString CurrentScreed;
  std::map<CString, XMLPaverScreed> Screeds;
  bool operator==(const XMLPaver&) const = default;
};

// One mold a curber can carry (element "Mold", inside "Curber").
struct XMLMold {
  CString Name;
  double Ahead = 0.0;
  double Right = 0.0;
  double Above = 0.0;
  double Length = 0.0;
  double Width = XML_NULL_DOUBLE;
  bool operator==(const XMLMold&) const = default;
};

// A curb-and-gutter machine (element "Curber") with its molds, keyed by name (ordinal).
struct XMLCurber {
  CString CurrentMold;
  double FrontElevationOffset = 0.0;
  std::map<CString, XMLMold> Molds;
  bool operator==(const XMLCurber&) const = default;
};

// Steering and track geometry of a steered machine (element "Propulsion").
struct XMLPropulsion {
  CString Type;
  XMLRoadFeature RoadFeature;
  double TrackLength = 1.5;
  double SoftWand = XML_NULL_DOUBLE;
  double SoftWandInRadius = XML_NULL_DOUBLE;
  double RearSoftWand = XML_NULL_DOUBLE;
  double RearSoftWandInRadius = XML_NULL_DOUBLE;
  double SteerOffsetAhead = 0.0;
  double AdditionalSteerOffset = 0.0;
  double SteeringSkew = 0.0;
  double TransitionEntryLength = 2.0;
  double TransitionEntryRatio = 1.0;
  double TransitionExitLength = 2.0;
  double TransitionExitRatio = 1.0;
  double TransitionEntryMaxError = 0.05;
  double TransitionExitMaxError = 0.05;
  bool TransitionAutoAdjustEnabled = false;
  bool RadiusSteering = false;
  bool CrossTrackOnly = false;
  bool ImplementAtFront = false;
  MachineHeadingOverride HeadingOverride = HEADING_OVERRIDE_NONE;
  double OverrideAzimuth = 0.0;
  std::vector<XMLOffset2D> Offsets;
  double TrackWidth = 0.5;
  double FrontAxleAhead = 0.0;
  bool operator==(const XMLPropulsion&) const = default;
};

// A position of the haul truck: grid north, east and elevation.
struct XMLHaulPosition {
  double N = XML_NULL_DOUBLE;
  double E = XML_NULL_DOUBLE;
  double Elev = XML_NULL_DOUBLE;
  bool operator==(const XMLHaulPosition&) const = default;
};

// Load, dump and stop detection and the running haul statistics of a haul truck (element
// "DumpTruck"). Each time stamp is a file time, stored as its high and low halves.
struct XMLDumpTruck {
  XMLDumpTruck();

  bool CheckForStopped = false;
  bool CheckForPreviousArea = false;
  bool CheckForAutoHaulCount = false;
  bool SaveHaulTracks = false;
  bool SaveDumpLoadSpots = false;
  bool ShowAllHaulTracks = false;
  bool CheckForInsidePolygon = false;
  double StoppingDistanceTolerance = 10.0;
  DWORD StoppingTimeTolerance = 60000;
  double PreviousAreaDistanceTolerance = 10.0;
  double MinimumHaulTrackDistance = 100.0;
  DWORD MinimumHaulTrackDuration = 30000;
  double MinimumLoadDumpSpotSeparation = 15.0;
  DWORD LoadCount = 0;
  bool HasLoad = false;
  bool NewStart = false;
  bool NewPosLogged = false;
  double TotalTravelDistance = XML_NULL_DOUBLE;
  double LastLoadDumpDistance = XML_NULL_DOUBLE;
  double LastDumpLoadDistance = XML_NULL_DOUBLE;
  DWORD LastLoadDumpCycle = XML_NULL_DWORD;
  DWORD LastDumpLoadCycle = XML_NULL_DWORD;
  FILETIME FirstLoadTime{};
  FILETIME LastLoadTime{};
  FILETIME LastDumpTime{};
  XMLHaulPosition LastLoadPosition;
  XMLHaulPosition LastDumpPosition;
  XMLHaulPosition LastPosition;
  XMLHaulPosition LastLoggedPosition;
  CString CurPLLayer;
  CString PrevPLLayer;
  bool operator==(const XMLDumpTruck&) const = default;
};

// One haul of a haul truck's list. Only the removal of the older "HaulList" elements takes it;
// no field is stored.
struct XMLHaulItem {
  bool Loaded = false;
  CString Name;
  CString Material;
  double Length = XML_NULL_DOUBLE;
  DWORD Duration = XML_NULL_DWORD;
  bool Visible = false;
  bool operator==(const XMLHaulItem&) const = default;
};

// Slant heights, track and blade geometry, antenna offsets, blade wear and the last calibration
// times of a dozer without masts (element "MastlessDozer"). The times are 64-bit values of which
// the file keeps the low 32 bits.
struct XMLMastlessDozer {
  double LeftSlantHeight = 2.0;
  double RightSlantHeight = 2.0;
  double TrackHeightLeft = 0.8;
  double TrackHeightRight = 0.8;
  double TrackToTrack = 2.0;
  double LeftBladeOffset = 4.0;
  double RightBladeOffset = 4.0;
  bool MeasureSlant = true;
  double Ahead = 2.0;
  double Above = 2.0;
  double Right = 1.0;
  double RearAhead = -3.0;
  double RearAbove = 0.0;
  double RearRight = 0.0;
  double FrameSensorMainfallOffset = XML_NULL_DOUBLE;
  int DynamicPerformance = 0;
  bool CalibrateRequested = false;
  double LeftBladeWearActual = XML_NULL_DOUBLE;
  double LeftBladeWearSlant = XML_NULL_DOUBLE;
  double LeftBladeWearAbove = XML_NULL_DOUBLE;
  double LeftBladeWearBehind = XML_NULL_DOUBLE;
  bool LeftBladeWearApplied = false;
  double RightBladeWearActual = XML_NULL_DOUBLE;
  double RightBladeWearSlant = XML_NULL_DOUBLE;
  double RightBladeWearAbove = XML_NULL_DOUBLE;
  double RightBladeWearBehind = XML_NULL_DOUBLE;
  bool RightBladeWearApplied = false;
  double BladeBoltDistance = XML_NULL_DOUBLE;
  double BladeBoltEdgeDistance = XML_NULL_DOUBLE;
  ULONGLONG EbriskPlusCalibrationTime = 0;
  ULONGLONG BladeSensorCalibrationTime = 0;
  ULONGLONG BladeRotationCalibrationTime = 0;
  ULONGLONG PitchCompensationCalibrationTime = 0;
  ULONGLONG BodySensorCalibrationTime = 0;
  ULONGLONG FrameSensorCalibrationTime = 0;
  ULONGLONG EbriskPlusCalibrationClearedTime = 0;
  ULONGLONG BladeSensorCalibrationClearedTime = 0;
  ULONGLONG BladeRotationCalibrationClearedTime = 0;
  ULONGLONG PitchCompensationCalibrationClearedTime = 0;
  ULONGLONG BodySensorCalibrationClearedTime = 0;
  ULONGLONG FrameSensorCalibrationClearedTime = 0;
  bool operator==(const XMLMastlessDozer&) const = default;
};
