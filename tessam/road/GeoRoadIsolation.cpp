// The road surface around a seed, isolated for machines: the road is turned into a TIN over the
// station window around the seed, and the TIN's own isolation picks the continuous region.
#include "tessam/road/GeoRoad.h"

#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoadIterator.h"

#include <new>

namespace {
// Calculation tolerance of the region's TIN.
constexpr double kIsolationTinTolerance = 0.005;
} // namespace

bool CGeoRoad::IsolateSurfaceRegion(geo_nee& seed, double maxDeflection, double extensionDistance, double radius,
                                    double extensionGrade)
{
  StopSurfaceIsolation();
  CGeoRoadIterator iterator(this);
  iterator.ForceStationReassessment(0);
  iterator.EnableExtrapolationBeyondRoadExtents(true);
  CGeoPoint at(seed);
  const double s = iterator.Station(at);
  if (s == GEO_UNSET || s < Min3DStationing(geodef_BothSides) || s > Max3DStationing(geodef_BothSides))
    return false;
  double from = GEO_UNSET, to = GEO_UNSET;
  if (radius != GEO_UNSET) {
    from = s - radius;
    to = s + radius;
  }
  auto* tin = new (std::nothrow) CGeoTIN();
  if (!tin)
    return false;
  {
    AutoLock lock(*this);
    isolatedRegion = tin;
  }
  iterator.GenerateTin(tin, from, to, kIsolationTinTolerance, nullptr, nullptr);
  tin->IsolateSurfaceRegion(seed, maxDeflection, extensionDistance, radius, extensionGrade);
  return tin->SurfaceIsIsolated();
}

void CGeoRoad::StopSurfaceIsolation()
{
  AutoLock lock(*this);
  if (!isolatedRegion)
    return;
  isolatedRegion->StopSurfaceIsolation();
  delete isolatedRegion;
  isolatedRegion = nullptr;
}

CGeoTIN* CGeoRoad::GetGradeExtensionFromIsolatedRegion()
{
  return isolatedRegion ? isolatedRegion->GetGradeExtensionFromIsolatedRegion() : nullptr;
}

bool CGeoRoad::SurfaceIsIsolated()
{
  return isolatedRegion && isolatedRegion->SurfaceIsIsolated();
}

bool CGeoRoad::GetIsolatedRegionPerimeter(CGeoPolyLine& out)
{
  if (!isolatedRegion)
    return false;
  return isolatedRegion->GetIsolatedRegionPerimeter(out);
}
