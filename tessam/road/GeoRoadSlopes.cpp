// Roads made from other data: a segment cut out of a road between two stations, and the slope
// surfaces (small synthetic roads that stand for a single, dual or complex slope around a point,
// recognised by the exact half length of their alignment).
#include "tessam/road/GeoRoad.h"

#include "tessam/GeoLine.h"
#include "tessam/TessamStrings.h"
#include "tessam/road/GeoRoadIterator.h"

#include <cmath>
#include <memory>
#include <new>
#include <numbers>

namespace {
// IsSlopeOfHalfLength compares the start azimuth with this value exactly, so the line built in
// slopeRoad and the test must share the one constant.
constexpr double kEast = 1.5707963267948966; // the slope surfaces' alignment runs grid east
constexpr double kSlopeInterval = 100.0;
// Gap between a copied profile's own elements and the points added at its ends.
constexpr double kProfileMargin = 0.0001;
constexpr double kApplicationTolerance = 0.0001;

bool isSet(double v)
{
  return v != GEO_UNSET;
}

// A new road with the slope geometry of half length S around the point, its profile from zWest
// (station -S) to zEast (station +S).
std::unique_ptr<CGeoRoad> slopeRoad(CGeoPoint& point, double S, double zWest, double zEast, const CString& name)
{
  std::unique_ptr<CGeoRoad> road(new (std::nothrow) CGeoRoad());
  if (!road)
    return nullptr;
  road->SetName(name);
  // The start lies S west of the point at station -S, so station 0 falls on the point. With S =
  // 200 and a point at easting 1000, the line starts at easting 800 and, being 2 * S long, ends at
  // easting 1200, station 200.
  road->SetPOBInfo(-S, point.Northing(), point.Easting() - S, kSlopeInterval, false);
  CGeoLine line(road->StartPtHorizontal(), kEast, 2 * S, 0.0);
  road->AddHorizontal(georoad_HorzLine, &line);
  road->AddVertical(georoad_VertPoint, -S, zWest, 0.0, nullptr);
  road->AddVertical(georoad_VertPoint, S, zEast, 0.0, nullptr);
  return road;
}

// Adds the template and applies it on a side at both ends of the road's 3D centre line.
void applyAtBothEnds(CGeoRoad& road, CGeoTemplate& t, int side)
{
  // The template must already carry its name, because the applications refer to it by name, and
  // the road must already have its alignment and profile, because the two stations come from its
  // 3D centre line.
  road.AddTemplate(&t);
  road.AddTemplateApplication(t.Name(), road.Min3DCLStationing(), side);
  road.AddTemplateApplication(t.Name(), road.Max3DCLStationing(), side);
}

// The two one-element grade templates of a single or dual slope.
void addGradeTemplates(CGeoRoad& road, double S, double a)
{
  for (int side : {int(geodef_LeftSide), int(geodef_RightSide)}) {
    CGeoTemplate t;
    t.SetName(TessamString(side == geodef_LeftSide ? IDS_TESSAM_LEFT : IDS_TESSAM_RIGHT));
    // Template grades run outward from the centre line, so opposite signs on the two sides make
    // one continuous plane that tilts across the alignment rather than a crown.
    const double grade[2] = {side == geodef_LeftSide ? a : -a, S};
    t.AddElement(geotemp_Grade, grade);
    applyAtBothEnds(road, t, side);
  }
}
} // namespace

// Copies whole elements, not trimmed ones, so the result can start before startStation and end
// after endStation. The source is only read; the new road keeps the source's stationing and
// belongs to the caller.
CGeoRoad* CGeoRoad::CreateRoadSegment(CGeoRoad* source, CString name, double startStation, double endStation,
                                      bool horizontal, bool vertical, bool templates, int side)
{
  // Templates hang from the design profile, so a request for them without the vertical part is
  // refused before anything is allocated.
  if (templates && !vertical)
    return nullptr;
  std::unique_ptr<CGeoRoad> road(new (std::nothrow) CGeoRoad());
  if (!road || !source)
    return nullptr;
  road->SetName(name);
  // Held for the whole copy so that the three parts come from one state of the source. The
  // iterator takes the same lock again inside its calls, which relies on the lock being
  // re-entrant.
  AutoLock lock(*source);
  CGeoRoadIterator it(source);
  it.EnableExtrapolationBeyondRoadExtents(false);

  if (horizontal) {
    bool first = true;
    for (int i = 0; i < source->NumberHorizontalElements(); ++i) {
      const double end = source->HorzElementEndStation(static_cast<unsigned>(i));
      // An element that ends before the start is skipped. With elements 0-100, 100-250 and 250-400
      // and a request for 150 to 300, the first is dropped, the other two are copied whole, and
      // the new alignment runs from 100 to 400.
      if (end < startStation)
        continue;
      if (first) {
        const double s = source->HorzElementStartStation(static_cast<unsigned>(i));
        CGeoPoint at;
        double azimuth;
        it.CenterlinePoint(s, 0.0, 0.0, at, azimuth, nullptr, nullptr);
        // The origin is the start of the first copied element, not startStation, so that the
        // elements added after it keep their source stations and positions.
        road->SetPOBInfo(s, at.Northing(), at.Easting(), source->StationInterval(), false);
        first = false;
      }
      const HorzElementRecord& r = source->horzElements[static_cast<std::size_t>(i)];
      road->AddHorizontal(r.type, r.element);
      if (end > endStation)
        break;
    }
  }

  if (vertical) {
    bool first = true;
    // Stays unset when the source profile ends at or before endStation; no closing point is added
    // then.
    double stop = GEO_UNSET;
    for (const VertElementRecord& r : source->vertElements) {
      const bool point = r.type == georoad_VertPoint;
      const double curveEnd = isSet(r.endStation) ? r.endStation : r.startStation + r.CurveLength();
      // The furthest station an element governs: its own station for a point, the end of the curve
      // otherwise. A curve that began before startStation but runs past it is therefore kept.
      const double reach = point ? r.pviStation : curveEnd;
      if (reach < startStation)
        continue;
      if (first) {
        // If the first kept element is a point, the profile opens with the source's design height
        // at startStation. With startStation 150 and the next point at 200, the opening point sits
        // at 149.9999 with the height of station 150. If it is a curve, the profile opens just
        // before the curve's start, leaving the curve whole.
        const double at = point ? startStation : r.startStation;
        double z, g;
        it.VerticalCurveDeltas(at, z, g);
        // Without a design height there is nothing to open the profile with, so the loop ends
        // before any element is copied and stop remains unset.
        if (!isSet(z))
          break;
        road->AddVertical(georoad_VertPoint, at - kProfileMargin, z, 0.0, nullptr);
        first = false;
      }
      road->AddVertical(r.type, r.pviStation, r.pviElevation, r.CurveLength(), nullptr);
      if (!point && curveEnd > endStation) {
        stop = curveEnd;
        break;
      }
      if (point && r.pviStation > endStation) {
        stop = endStation;
        break;
      }
    }
    if (isSet(stop)) {
      double z, g;
      it.VerticalCurveDeltas(stop, z, g);
      if (isSet(z))
        road->AddVertical(georoad_VertPoint, stop + kProfileMargin, z, 0.0, nullptr);
    }
  }

  if (templates) {
    std::vector<CGeoTemplateApplication> collected;
    // The templates in force at a station, pinned there on the requested sides.
    auto pinAt = [&](double station) {
      for (int k : {int(geodef_LeftSide), int(geodef_RightSide)}) {
        if (side != k && side != geodef_BothSides)
          continue;
        CGeoTemplate t;
        it.CalcTemplate(k, station, &t);
        CString pinned;
        // Station and side are part of the name, so a template pinned at the start, one pinned at
        // the end and the left and right ones stay distinct in the new road, where applications
        // find templates by name.
        pinned.Format(k == geodef_LeftSide ? L"%s_%0.2f_left" : L"%s_%0.2f_right", t.Name().GetString(), station);
        t.SetName(pinned);
        road->AddTemplate(&t);
        collected.emplace_back(station, k, pinned, -1, kApplicationTolerance);
      }
    };
    // Pins are needed only where the source surface continues past the cut. With applications at 0
    // and 200 and a segment from 50 to 150, no application lies inside; the pins at 50 and 150
    // hold the templates interpolated at fractions 0.25 and 0.75.
    const double first = source->Min3DStationing(side);
    if (isSet(first) && first < startStation)
      pinAt(startStation);
    for (const CGeoTemplateApplication& a : source->templateApps) {
      if ((a.side != side && a.side != geodef_BothSides) || a.station < startStation)
        continue;
      // Stopping here relies on the applications being in order of increasing station.
      if (a.station > endStation)
        break;
      CGeoTemplateApplication copy = a;
      copy.side = side;
      // The remembered index counts in the source's template list, while the new road numbers its
      // templates in the order they are added here, so it must be found again by name.
      copy.ResetTemplateIndex();
      collected.push_back(copy);
      const int index = source->GetTemplateIndex(a.templateName);
      // Several applications may name one template; it is copied at its first use only.
      if (index >= 0 && road->GetTemplateIndex(a.templateName) < 0)
        road->AddTemplate(&source->templates[static_cast<std::size_t>(index)]);
    }
    const double last = source->Max3DStationing(side);
    if (isSet(last) && last > endStation)
      pinAt(endStation);
    road->AddTemplateApplications(collected);
  }
  return road.release();
}

CGeoRoad* CGeoRoad::CreateSimpleSlopeSurface(CGeoPoint point, double slope, CString name)
{
  const double S = kSimpleSlopeHalfLength;
  std::unique_ptr<CGeoRoad> road = slopeRoad(point, S, point.Elevation(), point.Elevation(), name);
  if (road)
    addGradeTemplates(*road, S, slope);
  return road.release();
}

CGeoRoad* CGeoRoad::CreateDualSlopeSurface(CGeoPoint point, double crossSlope, double mainSlope, CString name)
{
  const double S = kDualSlopeHalfLength;
  // mainSlope is an angle in radians. With S = 100, a slope of 0.1 and a point at height 50, the
  // rise is about 10.03, so the profile runs from 39.97 to 60.03 and passes through 50 at the
  // point.
  const double z = point.Elevation(), rise = std::tan(mainSlope) * S;
  std::unique_ptr<CGeoRoad> road = slopeRoad(point, S, z - rise, z + rise, name);
  if (road)
    addGradeTemplates(*road, S, crossSlope);
  return road.release();
}

// Works on the caller's templates directly: those with elements are filtered and renamed L or R. A
// null or empty template leaves its side without a surface. The caller owns the returned road,
// which is null if allocation fails.
CGeoRoad* CGeoRoad::CreateComplexSlopeSurface(CGeoPoint point, CGeoTemplate* left, CGeoTemplate* right, CString name)
{
  const double S = kComplexSlopeHalfLength;
  std::unique_ptr<CGeoRoad> road = slopeRoad(point, S, point.Elevation(), point.Elevation(), name);
  if (!road)
    return nullptr;
  const struct {
    CGeoTemplate* t;
    const wchar_t* name;
    int side;
  } sides[2] = {{left, L"L", geodef_LeftSide}, {right, L"R", geodef_RightSide}};
  for (const auto& s : sides) {
    if (!s.t || s.t->NumberElements() == 0)
      continue;
    ValidateComplexSlopeElements(s.t);
    s.t->SetName(CString(s.name));
    applyAtBothEnds(*road, *s.t, s.side);
  }
  return road.release();
}

CGeoRoad* CGeoRoad::CreateComplexSlopeSurfaceFromRoad(CGeoRoad* source, CGeoPoint point, int side, double station,
                                                      CString name)
{
  if (!source || !source->IsAUsefulSurface())
    return nullptr;
  AutoLock lock(*source);
  CGeoRoadIterator it(source);
  // Local copies take the filtering and renaming done by CreateComplexSlopeSurface, so the source
  // road's own templates keep their elements and names.
  CGeoTemplate left, right;
  it.CalcTemplate(geodef_LeftSide, station, &left);
  it.CalcTemplate(geodef_RightSide, station, &right);
  // The machine's side of the road becomes the slope surface's left side.
  if (side == geodef_LeftSide)
    return CreateComplexSlopeSurface(point, &left, &right, name);
  return CreateComplexSlopeSurface(point, &right, &left, name);
}

void CGeoRoad::ValidateComplexSlopeElements(CGeoTemplate* t)
{
  if (!t)
    return;
  CGeoTemplate rebuilt;
  rebuilt.SetName(t->Name());
  for (int i = 0; i < t->NumberElements(); ++i) {
    rd3def_TemplateElement e;
    t->GetElement(i, e);
    switch (e.type) {
    case geotemp_SideSlope:
    case geotemp_Feature:
    case geotemp_Curb:
    case geotemp_NamedFeature:
      // Continues the for loop, not just the switch, so these element types never reach AddElement
      // and are dropped.
      continue;
    case geotemp_OffsetFromCL:
      e.type = geotemp_HVDist;
      break;
    default:
      break;
    }
    rebuilt.AddElement(e);
  }
  *t = rebuilt;
}

bool CGeoRoad::IsSlopeOfHalfLength(double half)
{
  AutoLock lock(*this);
  // Exact comparisons work because slopeRoad sets these same values. Adding a third profile
  // element, or moving an end by even a rounding error, stops the road from being recognised as a
  // slope surface.
  return startStationHorz == -half && endStationHorz == half && startAzimuthHorz == kEast &&
         vertElements.size() == 2 && vertElements[0].type == georoad_VertPoint &&
         vertElements[1].type == georoad_VertPoint;
}

bool CGeoRoad::IsSimpleSlope()
{
  return IsSlopeOfHalfLength(kSimpleSlopeHalfLength);
}

bool CGeoRoad::IsDualSlope()
{
  return IsSlopeOfHalfLength(kDualSlopeHalfLength);
}

bool CGeoRoad::IsComplexSlope()
{
  return IsSlopeOfHalfLength(kComplexSlopeHalfLength);
}

bool CGeoRoad::Is2DSlope()
{
  return IsSimpleSlope() || IsDualSlope() || IsComplexSlope();
}

void CGeoRoad::UpdatePointOnSlopeSurface(CGeoPoint& point)
{
  AutoLock lock(*this);
  const bool dual = IsDualSlope();
  // The half length is settled before anything is changed, since the kind is recognised from the
  // alignment itself. Any other road is left untouched.
  const double S = IsSimpleSlope() ? kSimpleSlopeHalfLength
                   : dual          ? kDualSlopeHalfLength
                   : IsComplexSlope() ? kComplexSlopeHalfLength
                                      : GEO_UNSET;
  if (!isSet(S))
    return;
  SetPOBInfo(-S, point.Northing(), point.Easting() - S, kSlopeInterval, false);
  const double z = point.Elevation();
  // Half the profile's rise, read before the loop overwrites the heights, so a dual slope keeps
  // its main slope. Heights 40 and 60 give 10; moving to a point at height 70 gives 60 and 80. The
  // other kinds have a level profile and need none.
  const double h = dual ? (vertElements[1].pviElevation - vertElements[0].pviElevation) / 2 : 0.0;
  for (unsigned n = 0; n < 2; ++n) {
    const int type = vertElements[n].type;
    const double station = vertElements[n].pviStation, length = vertElements[n].CurveLength();
    SetNthVertical(n, type, station, n == 0 ? z - h : z + h, length, nullptr);
  }
  modified = 1;
}

bool CGeoRoad::SwapSidesOfSlopeSurface()
{
  AutoLock lock(*this);
  if (!IsComplexSlope())
    return false;
  // The copy must be taken before the road's own list is deleted. Only the sides change, so the
  // template named L then serves the right side under the same name.
  std::vector<CGeoTemplateApplication> swapped = templateApps;
  for (CGeoTemplateApplication& a : swapped)
    a.side = a.side == geodef_LeftSide ? geodef_RightSide : geodef_LeftSide;
  DeleteAllTemplateApplications();
  AddTemplateApplications(swapped);
  modified = 1;
  return true;
}
