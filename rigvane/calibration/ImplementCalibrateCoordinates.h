// The coordinate entry of the calibration pages that show a point: north, east and elevation
// edits with their "N", "E", "Z" labels, bound to the page's point through the hidden anchor.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "platform/mfc/Controls.h"
#include "tessam/controls/CoordinateEdit.h"

class CDataExchange;
class CGeoPoint;

struct CCalibrationCoordinates {
  // Gives the edits the unit system; before the page's first data exchange.
  void SetUnits();
  void Exchange(CDataExchange* pDX);
  // Binds the point and labels the rows; after the page's first data exchange.
  void Initialise(CGeoPoint* point);

  CCoordinateEdit anchor;
  CHorizontalDistanceEdit north;
  CHorizontalDistanceEdit east;
  CVerticalDistanceEdit elevation;
  CStatic northLabel;
  CStatic eastLabel;
  CStatic elevationLabel;
};
