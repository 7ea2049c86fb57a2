/*
 * Ties the north, east and elevation edits, their labels and the hidden anchor control to one
 * point of a calibration page, converting through the shared unit system.
 */
#include "rigvane/calibration/ImplementCalibrateCoordinates.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/calibration/ImplementCalibrateIds.h"

namespace ids = implcal_ids;

void CCalibrationCoordinates::SetUnits()
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  north.SetUnits(units);
  east.SetUnits(units);
  elevation.SetUnits(units);
}

void CCalibrationCoordinates::Exchange(CDataExchange* pDX)
{
  DDX_Control(pDX, ids::kNorthLabel, northLabel);
  DDX_Control(pDX, ids::kEastLabel, eastLabel);
  DDX_Control(pDX, ids::kElevationLabel, elevationLabel);
  DDX_HorizontalDistanceControl(pDX, ids::kNorth, north);
  DDX_HorizontalDistanceControl(pDX, ids::kEast, east);
  DDX_VerticalDistanceControl(pDX, ids::kElevation, elevation);
  DDX_CoordinateControl(pDX, ids::kCoordinates, anchor);
}

void CCalibrationCoordinates::Initialise(CGeoPoint* point)
{
  // In the pages here the point and these members belong to the same page, so the addresses given
  // to the anchor stay valid as long as the page lives.
  anchor.Initialise(point, &north, &east, &elevation, &northLabel, &eastLabel, &elevationLabel,
                    CQuantityUnits::Instance(), false, 0, coordedit_Letters);
}
