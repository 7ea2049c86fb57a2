// Machine-file records of machine geometry: points of interest, 2D and tilt offsets, the blade
// wear adjustment, vehicle and range-pole dimensions, paver screeds, crane payloads and the
// scraper count of an agricultural scraper train. Members bear the names of their elements.
#pragma once

#include "pemrin/XMLBaseFile.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <array>

// A named point of interest (element "PointOfInterest").
struct XMLOffset3D {
  CString Name;
  int StringID = 0;
  double Above = 0.0;
  double Ahead = 0.0;
  double Right = 0.0;
  bool operator==(const XMLOffset3D&) const = default;
};

// A named offset in the plane (element "Offset2D").
struct XMLOffset2D {
  CString Name;
  double Ahead = 0.0;
  double Right = 0.0;
  bool operator==(const XMLOffset2D&) const = default;
};

// A named pitch and roll offset (element "TiltOffset").
struct XMLTiltOffset {
  CString Name;
  double Pitch = 0.0;
  double Roll = 0.0;
  bool operator==(const XMLTiltOffset&) const = default;
};

// The measured wear of a blade (element "TwoDimensionalWearAdjustment"): seven values, indexed
// by the adjustment kinds below.
struct BladeWearAdjustment2D {
  enum Kind {
    Above = 0,
    Ahead = 1,
    CuttingEdgeVerticalDistanceFromBolts = 2,
    CuttingEdgeHorizontalDistanceFromBolts = 3,
    ChordDistanceFromCuttingEdge = 4,
    InitialCuttingEdgeSlopeDistanceFromBolts = 5,
    CurrentCuttingEdgeSlopeDistanceFromBolts = 6,
    KindCount = 7
  };
  CString Name;
  std::array<double, KindCount> Values{};
  bool operator==(const BladeWearAdjustment2D&) const = default;
};

// The element name of a blade wear value (kinds 0-6); empty for any other kind. The names are
// stored as the files have always held them, spelling included.
CString BladeWearValueName(int kind);

// The outline of a vehicle (element "Dimensions").
struct XMLVehicleDimensions {
  double Length = 5.0;
  double Width = 2.5;
  double Height = 3.0;
  bool operator==(const XMLVehicleDimensions&) const = default;
};

// A range pole (element "RangePoleDimensions").
struct XMLRangePoleDimensions {
  int MeasureToBase = 1;
  double Height = 2.0;
  bool operator==(const XMLRangePoleDimensions&) const = default;
};

// A paver screed (element "Screed").
struct XMLPaverScreed {
  CString Name;
  double Width = 0.0;
  double LeftWidth = XML_NULL_DOUBLE;
  bool operator==(const XMLPaverScreed&) const = default;
};

// A named crane load (element "Payload").
struct XMLPayload {
  CString Name;
  double Height = 0.0;
  double Width = 0.0;
  bool operator==(const XMLPayload&) const = default;
};

// The number of scrapers an agricultural tractor pulls (element "AgScraper").
struct XMLAgScraper {
  DWORD Scrapers = 1;
  bool operator==(const XMLAgScraper&) const = default;
};
