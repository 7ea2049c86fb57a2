// The work of the project's plane commands on the in-memory project, beneath their dialogs:
// the best-fit plane through the selected points, PL3 import and export, and the plane options
// written back into the document's settings and the current plane, with the enabling rules.
#pragma once

#include "platform/base/String.h"
#include "zentha/GeoTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class CGeoPlane;
class CQJ3File;
enum geoplane_Error : std::int32_t;

namespace velmora::commands {

// Enabling rules of the plane menu items.
bool CanFitPlane(const CQJ3File& project);  // more than two points selected
bool HasCurrentPlaneIndex(const CQJ3File& project);
bool CurrentPlaneIsUseful(const CQJ3File& project);

// The least-squares plane z = c0 + c1 × (north − centroid north) + c2 × (east − centroid east).
struct PlaneFit {
  double north = 0.0; // the centroid
  double east = 0.0;
  double c0 = 0.0;
  double c1 = 0.0; // rise per unit north
  double c2 = 0.0; // rise per unit east
};

// Fits the plane through the points (north, east, elevation) by the normal equations; false when
// their matrix meets a pivot of exactly 0 (fewer than three points, or all on one line in plan).
bool FitPlane(const std::vector<geo_nee>& points, PlaneFit& fit);

// The (north, east, elevation) of the project's selected points, in selection order.
std::vector<geo_nee> SelectedPointPositions(CQJ3File& project);

// The plane through the project's selected points, named name: sloping through the centroid at
// c0, main fall due grid north at atan(c1), cross fall atan(c2), a drawing grid of 30.48, and the
// convex hull of the points as its boundary (none when they cannot be triangulated). Null when
// the fit fails.
std::unique_ptr<CGeoPlane> BestFitPlaneThroughSelectedPoints(CQJ3File& project, const CString& name);

// Reads a PL3 file into a new plane, adds it and makes it current, and recalculates the points'
// surface cuts; false (nothing added) when the file does not read.
bool ImportPlaneFile(CQJ3File& project, const wchar_t* path, geoplane_Error* error);

// Writes a copy of the plane, named title, to a PL3 file; false when writing fails.
bool ExportPlaneToFile(const CGeoPlane& plane, const wchar_t* path, const CString& title, geoplane_Error* error);

// The document's plane drawing settings that the plane options page edits.
struct PlaneDrawSettings {
  std::uint32_t planDrawFlags = 0;
  double gridInterval = 15.24;
  double gridOrientation = 0.0;
};
// What the page returns.
struct PlaneOptionsPage {
  bool showGridLines = false;
  bool showBoundary = false;
  double gridInterval = 0.0;
  double gridOrientation = 0.0;
};
inline constexpr std::uint32_t kPlanShowPlaneGridLines = 0x8000000; // bit 27
inline constexpr std::uint32_t kPlanShowPlaneBoundary = 0x10000000; // bit 28

// Writes the page back: with the grid lines shown the document takes the page's interval and
// orientation, without them it keeps its own; the current plane (when there is one) takes the
// page's interval and orientation either way.
void ApplyPlaneOptions(PlaneDrawSettings& settings, const PlaneOptionsPage& page, CGeoPlane* currentPlane);

} // namespace velmora::commands
