#include "rigvane/excavators/ExcavatorDesignSurface.h"

#include "project/SiteParameters.h"
#include "tessam/GeoDefs.h"
#include "tessam/GeoTIN.h"
#include "tessam/TinQuadTree.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace excavator {

void SubSurfaceWindow(CGeoPoint centre, geo_nee (&corners)[4])
{
  const double n = centre.Northing(), e = centre.Easting(), z = centre.Elevation();
  corners[0] = {n + kSubSurfaceHalfNorth, e - kSubSurfaceHalfEast, z};
  corners[1] = {n + kSubSurfaceHalfNorth, e + kSubSurfaceHalfEast, z};
  corners[2] = {n - kSubSurfaceHalfNorth, e + kSubSurfaceHalfEast, z};
  corners[3] = {n - kSubSurfaceHalfNorth, e - kSubSurfaceHalfEast, z};
}

int CutSubSurface(CGeoTIN& source, CGeoPoint centre, CGeoTIN& out)
{
  TinQuadTree* tree = source.GetTinQuadTree();
  if (!tree)
    return 0;
  geo_nee window[4];
  SubSurfaceWindow(centre, window);
  // A triangle still marked from an earlier selection would be passed over by the polygon test
  // and stay in the selection list: every cut starts from none.
  source.ClearSelection();
  TinQuadTree::Selection candidates(*tree);
  candidates.Select(window[0].east, window[0].north, window[1].east, window[2].north);
  source.SelectVisibleTrisWithinPoly(candidates, window, 4, 0);
  const int built = out.CreateTINFromSelectedTriangles(&source);
  source.ClearSelection();
  return built;
}

SlopeElement TemplateElement(const CGeoTemplate& side, int index)
{
  SlopeElement element;
  geotemp_ElementType type = geotemp_None;
  if (!side.GetElement(index, type, element.startOffset, element.startHeight, element.length, element.rise,
                       element.angle, nullptr))
    return SlopeElement{};
  return element;
}

SlopeReference ReadSlopeReference(CGeoRoad& road)
{
  SlopeReference slope;
  {
    CGeoSurfaceImpl::AutoLock lock(road);
    const double station = road.Min3DStationing(geodef_BothSides);
    if (station != GEO_UNSET && std::isfinite(station)) {
      CGeoRoadIterator it(&road);
      it.CalcTemplate(geodef_LeftSide, station, &slope.side1);
      it.CalcTemplate(geodef_RightSide, station, &slope.side2);
    }
    slope.complexSlope = road.IsComplexSlope();
  }
  if (slope.complexSlope) {
    if (CSiteParameters* site = CSiteParameters::Instance())
      site->GetComplexSlopeReference(road.Name(), slope.reference, slope.profile);
  }
  return slope;
}

SlopeShift ReferenceShift(const SlopeReference& slope)
{
  SlopeShift shift;
  const int e = slope.reference;
  if (e == 0)
    return shift;
  const SlopeElement element =
      e > 0 ? TemplateElement(slope.side2, e - 1) : TemplateElement(slope.side1, -e - 1);
  const double end = element.startOffset + element.length;
  shift.north = e > 0 ? end : -end;
  shift.elevation = -(element.startHeight + element.rise);
  return shift;
}

CGeoPoint ProfileReferencePoint(CGeoPoint measured, CGeoPoint second, const SlopeReference& slope,
                                SlopeShift shift, bool complexProfile, bool alignmentIsComplexSlope)
{
  if (!complexProfile)
    return CGeoPoint(measured.Northing() + shift.north, measured.Easting(),
                     measured.Elevation() + shift.elevation);

  const int f = slope.profile;
  SlopeElement element;
  if (f < 0) {
    element = TemplateElement(slope.side1, -f - 1);
    element.startHeight = -element.startHeight;
  } else {
    // The profile index counts side-2 elements from 0, unlike the reference index.
    element = TemplateElement(slope.side2, f);
    element.startOffset = -element.startOffset;
    element.startHeight = -element.startHeight;
    element.angle = -element.angle;
  }
  double north = 0.0, rise = 0.0;
  if (alignmentIsComplexSlope && second.Ok2DGrid()) {
    north = second.Northing() - measured.Northing() + shift.north;
    if (std::fabs(element.angle) < std::numbers::pi / 2)
      rise = std::tan(element.angle) * (element.startOffset + north) + element.startHeight;
  }
  return CGeoPoint(measured.Northing() + north, measured.Easting(), measured.Elevation() + rise);
}

SlopeHeading HeadingForSlope(CGeoRoad& road, bool compassReady)
{
  if (road.IsDualSlope())
    return SlopeHeading::Free;
  const bool simple = road.IsSimpleSlope();
  const bool complex = road.IsComplexSlope();
  if (!simple && !complex)
    return SlopeHeading::Keep;
  if (complex && compassReady)
    return SlopeHeading::Free;
  return SlopeHeading::FixedNorth;
}

} // namespace excavator
