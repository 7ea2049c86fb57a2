/*
 * Fits a plane to the selected points, moves planes to and from PL3 files and stores the plane
 * options. A fit gathers the valid selected positions, solves for a centroid, a height and two
 * slopes, then turns these into a plane object bounded by the points' convex hull. An imported
 * plane is handed over to the project as its current plane, after which the points' surface cuts
 * are worked out again. Failures come back as false or null, with nothing added to the project.
 */
#include "velmora/commands/PlaneCommands.h"

#include "velmora/commands/CommandSupport.h"

#include "morvath/GeoMatrix.h"
#include "project/QJ3File.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoTIN.h"

#include <algorithm>
#include <cmath>

namespace velmora::commands {

namespace {

// The drawing grid interval a fitted plane starts with (100 feet).
constexpr double kFittedPlaneGridInterval = 30.48;

// The convex hull of the points as the first region of their triangulation; false when they do
// not triangulate.
bool ConvexHull(const std::vector<geo_nee>& points, CGeoPolyLine& hull)
{
  // The triangulation is a throwaway used for its outline; the points are copied into it and the
  // project is not involved.
  CGeoTIN scratch;
  for (const geo_nee& p : points)
    scratch.AddPoints(1, &p, nullptr, GEOTIN_PT_ACTIVE);
  geotin_Error error = geotin_NoError;
  if (!scratch.Triangulate(CGeoTIN::kConvexHull, 0.0, 0.0, &error) || scratch.NumberOfRegions() == 0)
    return false;
  return scratch.GetRegion(0, hull) != 0;
}

} // namespace

bool CanFitPlane(const CQJ3File& project)
{
  // Three points are the fewest that can fix a plane, but the count is no guarantee: three on one
  // line pass here and are refused by `FitPlane`.
  return project.TotalNumberSelectedPoints() > 2;
}

bool HasCurrentPlaneIndex(const CQJ3File& project)
{
  return project.CurrentPlaneIndex() != kNoIndex;
}

bool CurrentPlaneIsUseful(const CQJ3File& project)
{
  CGeoPlane* plane = project.CurrentPlane();
  // The null test comes first, since a project may have no current plane.
  return plane && plane->IsAUsefulSurface();
}

bool FitPlane(const std::vector<geo_nee>& points, PlaneFit& fit)
{
  const double n = static_cast<double>(points.size());
  // Leaves before the divisions by `n` below, which would be by zero.
  if (points.empty())
    return false;
  double sumNorth = 0.0, sumEast = 0.0;
  for (const geo_nee& p : points) {
    sumNorth += p.north;
    sumEast += p.east;
  }
  fit.north = sumNorth / n;
  fit.east = sumEast / n;

  // Offsets are taken from the centroid, so `sN` and `sE` come out as zero apart from rounding and
  // `c0` is in effect the mean elevation. Smaller numbers also lose less precision than full grid
  // coordinates when squared. For (0,0,1), (2,0,3), (0,2,1), (2,2,3) the centroid is (1,1), `sNN`
  // and `sEE` are 4, `sZ` is 8, `sZN` is 4 and `sZE` is 0, giving c0 = 2, c1 = 1, c2 = 0.
  double sN = 0, sE = 0, sNN = 0, sNE = 0, sEE = 0, sZ = 0, sZN = 0, sZE = 0;
  for (const geo_nee& p : points) {
    const double dN = p.north - fit.north;
    const double dE = p.east - fit.east;
    sN += dN;
    sE += dE;
    sNN += dN * dN;
    sNE += dN * dE;
    sEE += dE * dE;
    sZ += p.elev;
    sZN += p.elev * dN;
    sZE += p.elev * dE;
  }
  CGeoMatrix a;
  a.SetOrder(3, 3);
  const double rows[3][3] = {{n, sN, sE}, {sN, sNN, sNE}, {sE, sNE, sEE}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      a.Set(r, c, rows[r][c]);
  if (!a.Invert())
    return false;
  CGeoMatrix b;
  b.SetOrder(3, 1);
  b.Set(0, 0, sZ);
  b.Set(1, 0, sZN);
  b.Set(2, 0, sZE);
  // The order matters: the 3 by 3 inverse times the 3 by 1 right side leaves a 3 by 1 result in
  // `a`, hence the reads from column 0.
  a *= b;
  fit.c0 = a.Get(0, 0);
  fit.c1 = a.Get(1, 0);
  fit.c2 = a.Get(2, 0);
  return true;
}

std::vector<geo_nee> SelectedPointPositions(CQJ3File& project)
{
  std::vector<geo_nee> points;
  const CQJ3SelectionSet* selection = project.Selection(qjfile_MainSelection);
  if (!selection)
    return points;
  // Layers and indexes are parallel arrays; the shorter length bounds the loop so that neither is
  // read past its end.
  const INT_PTR n = std::min(selection->points.GetSize(), selection->pointLayers.GetSize());
  for (INT_PTR i = 0; i < n; ++i) {
    const std::uint16_t layer = selection->pointLayers[i];
    const std::uint32_t point = selection->points[i];
    // An entry the project no longer holds is skipped, so the result can be shorter than the
    // selection.
    if (layer < project.NumberOfLayers() && point < project.NumberOfPoints(layer, 1))
      points.push_back(project.PointNEZ(layer, point));
  }
  return points;
}

std::unique_ptr<CGeoPlane> BestFitPlaneThroughSelectedPoints(CQJ3File& project, const CString& name)
{
  const std::vector<geo_nee> points = SelectedPointPositions(project);
  PlaneFit fit;
  if (!FitPlane(points, fit))
    return nullptr;
  auto plane = std::make_unique<CGeoPlane>();
  plane->SetName(name);
  // The fit gives slopes as rise over run, and the arctangent makes them angles in radians: a c1
  // of 1 becomes about 0.785, or 45 degrees.
  plane->SetSlopingPlane(geo_nee{fit.north, fit.east, fit.c0}, 0.0, std::atan(fit.c1), std::atan(fit.c2));
  plane->SetGridInterval(kFittedPlaneGridInterval, GEO_UNSET);
  CGeoPolyLine hull;
  if (ConvexHull(points, hull))
    plane->SetPerimeter(hull);
  return plane;
}

bool ImportPlaneFile(CQJ3File& project, const wchar_t* path, geoplane_Error* error)
{
  auto plane = std::make_unique<CGeoPlane>();
  if (!plane->Read(path, error))
    return false;
  // `release` gives up ownership, so the pointer must not be freed here afterwards. The cuts are
  // recalculated after the plane is added, so that they can take it into account.
  AddCurrentPlane(project, plane.release());
  project.RecalcPointSurfaceCuts(nullptr);
  return true;
}

bool ExportPlaneToFile(const CGeoPlane& plane, const wchar_t* path, const CString& title, geoplane_Error* error)
{
  // The title is set on a copy, which leaves the caller's plane with its own name.
  CGeoPlane copy(plane);
  copy.SetName(title);
  return copy.Write(path, error) != 0;
}

void ApplyPlaneOptions(PlaneDrawSettings& settings, const PlaneOptionsPage& page, CGeoPlane* currentPlane)
{
  // Each option sets or clears its own bit and leaves the others alone: flags of 0x18000000 with
  // the grid lines switched off become 0x10000000, the boundary still shown.
  if (page.showGridLines) {
    settings.planDrawFlags |= kPlanShowPlaneGridLines;
    settings.gridInterval = page.gridInterval;
    settings.gridOrientation = page.gridOrientation;
  }
  else
    settings.planDrawFlags &= ~kPlanShowPlaneGridLines;
  if (page.showBoundary)
    settings.planDrawFlags |= kPlanShowPlaneBoundary;
  else
    settings.planDrawFlags &= ~kPlanShowPlaneBoundary;
  if (currentPlane) {
    currentPlane->SetGridInterval(page.gridInterval, GEO_UNSET);
    currentPlane->SetGridOrientation(page.gridOrientation);
  }
}

} // namespace velmora::commands
