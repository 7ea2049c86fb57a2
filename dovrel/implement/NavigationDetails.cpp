/*
 * Puts a details object back to its unset state, so that no worked-out value of an earlier
 * calculation can pass for a new one.
 */
#include "dovrel/implement/NavigationDetails.h"

void CNavigationDetails::Clear()
{
  // The list holds addresses because a loop over the values would change only copies. A double
  // added to the class is reset here only once it is listed too.
  for (double* value : {&SurfaceElevation,
                        &SurfaceCutFill,
                        &Grade,
                        &TargetGrade,
                        &SurfaceAdditionalOffset,
                        &Station,
                        &Offset,
                        &TargetStation,
                        &StationToGo,
                        &OffsetToGo,
                        &VerticalDelta,
                        &HorizontalDistance,
                        &Bearing,
                        &DeltaNorth,
                        &DeltaEast,
                        &ReferenceOffset,
                        &ReferenceStation,
                        &TotalStationBearing,
                        &TotalStationOffset,
                        &TotalStationStation,
                        &DaylightDistance})
    *value = kUnset;
  TargetGrid = PositionGrid = geo_nee{kUnset, kUnset, kUnset};
  PositionWGS84 = geo_llh{kUnset, kUnset, kUnset};
  // Zero, not kUnset, is the starting value of this member in the class as well.
  DaylightValue = 0.0;
  TargetNavigationMode = 0;
}
