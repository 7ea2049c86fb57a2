// Editing the road's alignment and profile and keeping its stationing: appending, replacing,
// inserting and deleting elements, the point of beginning, reversal and copies. Every operation
// restores the chain (element k+1 starts where element k ends) and the derived vertical records.
#include "tessam/road/GeoRoad.h"

#include "morvath/Geo7PTrans.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoadGeometryCache.h"
#include "tessam/road/GeoSpiral.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
constexpr double kInfiniteRadius = 2e100;
constexpr double kCacheTolerance = 0.005;

bool isSet(double v)
{
  return v != GEO_UNSET;
}

bool isHorizontalKind(int type)
{
  return type >= georoad_HorzLine && type <= georoad_HorzExitSpiral;
}

bool isVerticalKind(int type)
{
  return type >= georoad_VertPoint && type <= georoad_VertCircular;
}

// A PVI with a value that is not a number cannot be placed between its neighbours.
bool finitePVI(int type, double station, double elevation, double length)
{
  return std::isfinite(station) && std::isfinite(elevation) && (type == georoad_VertPoint || std::isfinite(length));
}
} // namespace

// --- Element helpers ---
//
// A spiral of no length (a curve without transition, as alignment exports write it) evaluates as
// unset on its own; in the chain it is the point where it starts, on its entry azimuth, so the
// elements after it follow on from there.

double CGeoRoad::EntryAzimuthOf(int type, void* element)
{
  switch (type) {
  case georoad_HorzLine:
    return static_cast<CGeoLine*>(element)->GridAzimuth();
  case georoad_HorzArc:
    return static_cast<CGeoArc*>(element)->EntryAzimuth();
  case georoad_HorzEntrySpiral:
    return static_cast<CGeoEntrySpiral*>(element)->EntryAzimuth();
  case georoad_HorzExitSpiral:
    return static_cast<CGeoExitSpiral*>(element)->EntryAzimuth();
  default:
    return GEO_UNSET;
  }
}

double CGeoRoad::ExitAzimuthOf(int type, void* element)
{
  switch (type) {
  case georoad_HorzLine:
    return static_cast<CGeoLine*>(element)->GridAzimuth();
  case georoad_HorzArc: {
    auto* arc = static_cast<CGeoArc*>(element);
    return arc->GridAzimuth(arc->GridArcLength());
  }
  case georoad_HorzEntrySpiral: {
    auto* spiral = static_cast<CGeoEntrySpiral*>(element);
    return spiral->Length() == 0 ? spiral->EntryAzimuth() : spiral->ExitAzimuth();
  }
  case georoad_HorzExitSpiral: {
    auto* spiral = static_cast<CGeoExitSpiral*>(element);
    return spiral->Length() == 0 ? spiral->EntryAzimuth() : spiral->ExitAzimuth();
  }
  default:
    return GEO_UNSET;
  }
}

double CGeoRoad::LengthOf(int type, void* element)
{
  switch (type) {
  case georoad_HorzLine:
    return static_cast<CGeoLine*>(element)->GridHDistance();
  case georoad_HorzArc:
    return static_cast<CGeoArc*>(element)->GridArcLength();
  case georoad_HorzEntrySpiral:
    return static_cast<CGeoEntrySpiral*>(element)->Length();
  case georoad_HorzExitSpiral:
    return static_cast<CGeoExitSpiral*>(element)->Length();
  default:
    return GEO_UNSET;
  }
}

CGeoPoint CGeoRoad::EndPointOf(int type, void* element)
{
  switch (type) {
  case georoad_HorzLine:
    return static_cast<CGeoLine*>(element)->EndPt();
  case georoad_HorzArc:
    return static_cast<CGeoArc*>(element)->EndPt();
  case georoad_HorzEntrySpiral: {
    auto* spiral = static_cast<CGeoEntrySpiral*>(element);
    return spiral->Length() == 0 ? spiral->StartPt() : spiral->EndPt();
  }
  case georoad_HorzExitSpiral: {
    auto* spiral = static_cast<CGeoExitSpiral*>(element);
    return spiral->Length() == 0 ? spiral->StartPt() : spiral->EndPt();
  }
  default:
    return CGeoPoint();
  }
}

void CGeoRoad::PlaceElement(HorzElementRecord& record, const CGeoPoint& at, double azimuth)
{
  switch (record.type) {
  case georoad_HorzLine: {
    auto* line = static_cast<CGeoLine*>(record.element);
    const double length = line->GridHDistance();
    line->Set(at, azimuth, length, 0.0);
    break;
  }
  case georoad_HorzArc: {
    auto* arc = static_cast<CGeoArc*>(record.element);
    const double radius = arc->Radius();
    const double length = arc->GridArcLength();
    const int direction = arc->Direction();
    arc->Set(at, azimuth, radius, length, direction, 0.0);
    break;
  }
  case georoad_HorzEntrySpiral: {
    auto* spiral = static_cast<CGeoEntrySpiral*>(record.element);
    spiral->Set(at, azimuth, spiral->Direction(), spiral->Radius(), spiral->Length(), spiral->Radius2());
    break;
  }
  case georoad_HorzExitSpiral: {
    auto* spiral = static_cast<CGeoExitSpiral*>(record.element);
    spiral->Set(at, azimuth, spiral->Direction(), spiral->Radius(), spiral->Length(), spiral->Radius2());
    break;
  }
  default:
    break;
  }
}

double CGeoRoad::HorizontalElementLength(int i)
{
  if (i < 0 || i >= NumberHorizontalElements())
    return GEO_UNSET;
  HorzElementRecord& r = horzElements[static_cast<std::size_t>(i)];
  return LengthOf(r.type, r.element);
}

// --- Horizontal alignment ---

int CGeoRoad::AddHorizontal(int type, void* element)
{
  if (!isHorizontalKind(type) || !element)
    return 0;
  AutoLock lock(*this);
  const double azimuth = EntryAzimuthOf(type, element);
  HorzElementRecord record;
  if (!record.Assign(type, element))
    return 0;
  if (horzElements.empty())
    startAzimuthHorz = azimuth;
  PlaceElement(record, endPtHorz, azimuth);
  record.startStation = endStationHorz;
  endPtHorz.GetGrid(record.startCoords);
  record.startAzimuth = azimuth;
  const double length = LengthOf(type, record.element);
  endStationHorz = endStationHorz + length;
  endPtHorz = EndPointOf(type, record.element);
  endAzimuthHorz = ExitAzimuthOf(type, record.element);
  horzElements.push_back(std::move(record));
  modified = 1;
  return 1;
}

void CGeoRoad::UpdateStationing(int n)
{
  AutoLock lock(*this);
  const int count = NumberHorizontalElements();
  if (n < 0)
    n = 0;
  double running = (n == 0 || count == 0 || n >= count) ? startStationHorz : horzElements[static_cast<std::size_t>(n)].startStation;
  if (n >= count && count > 0) {
    // Nothing to restation: the end follows the last element.
    HorzElementRecord& last = horzElements.back();
    endStationHorz = last.startStation + LengthOf(last.type, last.element);
    return;
  }
  for (int k = n; k < count; ++k) {
    HorzElementRecord& r = horzElements[static_cast<std::size_t>(k)];
    r.startStation = running;
    running += LengthOf(r.type, r.element);
  }
  endStationHorz = running;
}

void CGeoRoad::UpdateHorizontalElements(int n, int tangency)
{
  AutoLock lock(*this);
  const int count = NumberHorizontalElements();
  if (n < 0 || n > count)
    n = 0;
  double azimuth = startAzimuthHorz;
  double station = startStationHorz;
  CGeoPoint point = startPtHorz;
  if (n > 0 && n < count) {
    const HorzElementRecord& r = horzElements[static_cast<std::size_t>(n)];
    azimuth = r.startAzimuth;
    station = r.startStation;
    point.SetGrid(r.startCoords);
  }
  for (int k = n; k < count; ++k) {
    HorzElementRecord& r = horzElements[static_cast<std::size_t>(k)];
    if (tangency == 0)
      azimuth = EntryAzimuthOf(r.type, r.element);
    r.startAzimuth = azimuth;
    r.startStation = station;
    point.GetGrid(r.startCoords);
    PlaceElement(r, point, azimuth);
    point = EndPointOf(r.type, r.element);
    azimuth = ExitAzimuthOf(r.type, r.element);
    station += LengthOf(r.type, r.element);
  }
  endAzimuthHorz = azimuth;
  endPtHorz = point;
  endStationHorz = station;
  geometryCache->Set(this, kCacheTolerance);
}

int CGeoRoad::SetNthHorizontal(unsigned n, int type, void* element, int tangency)
{
  AutoLock lock(*this);
  if (n >= horzElements.size() || !isHorizontalKind(type) || !element)
    return 0;
  HorzElementRecord& r = horzElements[n];
  if (!r.Assign(type, element))
    return 0;
  const double azimuth = EntryAzimuthOf(type, r.element);
  if (n == 0)
    startAzimuthHorz = azimuth;
  r.startAzimuth = azimuth;
  UpdateStationing(static_cast<int>(n));
  UpdateHorizontalElements(static_cast<int>(n), tangency);
  modified = 1;
  return 1;
}

int CGeoRoad::InsertHorizontal(unsigned n, int type, void* element, int tangency)
{
  AutoLock lock(*this);
  if (n >= horzElements.size() || !isHorizontalKind(type) || !element)
    return 0;
  HorzElementRecord record;
  if (!record.Assign(type, element))
    return 0;
  const double azimuth = EntryAzimuthOf(type, record.element);
  if (n == 0) {
    startAzimuthHorz = azimuth;
    record.startAzimuth = azimuth;
  } else {
    const HorzElementRecord& displaced = horzElements[n];
    record.startStation = displaced.startStation;
    record.startCoords = displaced.startCoords;
    record.startAzimuth = displaced.startAzimuth;
  }
  horzElements.insert(horzElements.begin() + n, std::move(record));
  UpdateHorizontalElements(static_cast<int>(n), tangency);
  modified = 1;
  return 1;
}

int CGeoRoad::DeleteNthHorizontal(unsigned n, int tangency)
{
  AutoLock lock(*this);
  if (n >= horzElements.size())
    return 0;
  horzElements.erase(horzElements.begin() + n);
  if (n > 0) {
    UpdateHorizontalElements(static_cast<int>(n) - 1, tangency);
  } else {
    if (!horzElements.empty())
      startAzimuthHorz = horzElements.front().startAzimuth;
    UpdateHorizontalElements(0, tangency);
  }
  modified = 1;
  return 1;
}

int CGeoRoad::GetNthHorizontal(unsigned n, int type, double& startStation, CGeoPoint& startPt,
                               double& startAzimuth, void* element)
{
  AutoLock lock(*this);
  if (n >= horzElements.size() || horzElements[n].type != type)
    return 0;
  const HorzElementRecord& r = horzElements[n];
  startStation = r.startStation;
  startPt.SetGrid(r.startCoords);
  startAzimuth = r.startAzimuth;
  if (element) {
    switch (type) {
    case georoad_HorzLine:
      *static_cast<CGeoLine*>(element) = *static_cast<CGeoLine*>(r.element);
      break;
    case georoad_HorzArc:
      *static_cast<CGeoArc*>(element) = *static_cast<CGeoArc*>(r.element);
      break;
    case georoad_HorzEntrySpiral:
      *static_cast<CGeoEntrySpiral*>(element) = *static_cast<CGeoEntrySpiral*>(r.element);
      break;
    case georoad_HorzExitSpiral:
      *static_cast<CGeoExitSpiral*>(element) = *static_cast<CGeoExitSpiral*>(r.element);
      break;
    default:
      break;
    }
  }
  return 1;
}

double CGeoRoad::HorzElementStartStation(unsigned n)
{
  AutoLock lock(*this);
  return n < horzElements.size() ? horzElements[n].startStation : GEO_UNSET;
}

double CGeoRoad::HorzElementStartAzimuth(unsigned n)
{
  AutoLock lock(*this);
  return n < horzElements.size() ? horzElements[n].startAzimuth : GEO_UNSET;
}

double CGeoRoad::HorzElementEndStation(unsigned n)
{
  AutoLock lock(*this);
  if (n >= horzElements.size())
    return GEO_UNSET;
  HorzElementRecord& r = horzElements[n];
  return r.startStation + LengthOf(r.type, r.element);
}

void CGeoRoad::PreviousLikelyHorizontal(unsigned n, int& type, double& station, CGeoPoint& point,
                                        double& azimuth, double& radius, int& direction)
{
  AutoLock lock(*this);
  if (n >= horzElements.size())
    return;
  const HorzElementRecord& r = horzElements[n];
  type = georoad_HorzLine;
  station = r.startStation;
  point.SetGrid(r.startCoords);
  azimuth = r.startAzimuth;
  radius = GEO_UNSET;
  direction = geodef_TurnRight;
}

void CGeoRoad::NextLikelyHorizontal(int& type, double& station, CGeoPoint& point, double& azimuth,
                                    double& radius, int& direction)
{
  AutoLock lock(*this);
  station = endStationHorz;
  point = endPtHorz;
  azimuth = endAzimuthHorz;
  const int last = horzElements.empty() ? georoad_HorzNone : horzElements.back().type;
  switch (last) {
  case georoad_HorzLine:
    type = georoad_HorzEntrySpiral;
    radius = GEO_UNSET;
    direction = geodef_TurnRight;
    break;
  case georoad_HorzEntrySpiral: {
    auto* spiral = static_cast<CGeoEntrySpiral*>(horzElements.back().element);
    type = georoad_HorzArc;
    radius = spiral->Radius();
    direction = spiral->Direction();
    break;
  }
  case georoad_HorzArc: {
    auto* arc = static_cast<CGeoArc*>(horzElements.back().element);
    type = georoad_HorzExitSpiral;
    radius = arc->Radius();
    direction = arc->Direction();
    break;
  }
  default:
    type = georoad_HorzLine;
    radius = GEO_UNSET;
    direction = geodef_TurnRight;
    break;
  }
}

void CGeoRoad::SetPOBInfo(double startStation, double north, double east, double interval, bool shiftProfile)
{
  AutoLock lock(*this);
  stationInterval = interval > 0.1 ? interval : 0.1;
  if (startStationHorz == GEO_UNSET || std::fabs(startStationHorz - startStation) >= 0.0005) {
    const double delta = startStation - startStationHorz;
    startStationHorz = startStation;
    UpdateStationing(0);
    if (shiftProfile)
      OffsetStationingVertical(delta, 0);
  }
  if (!startPtHorz.Ok2DGrid() || std::fabs(startPtHorz.Northing() - north) >= 0.0005 ||
      std::fabs(startPtHorz.Easting() - east) >= 0.0005) {
    startPtHorz.SetGrid(north, east, GEO_UNSET);
    UpdateHorizontalElements(0, 0);
  }
  modified = 1;
}

void CGeoRoad::OffsetStationingVertical(double delta, int n)
{
  AutoLock lock(*this);
  if (delta == GEO_UNSET)
    return;
  if (n < 0)
    n = 0;
  if (n == 0 && isSet(startStationVert))
    startStationVert += delta;
  for (std::size_t k = static_cast<std::size_t>(n); k < vertElements.size(); ++k) {
    VertElementRecord& r = vertElements[k];
    // The defining values move too, so that a later recomputation keeps the shift.
    r.Make(r.type, r.DefiningStation() + delta, r.DefiningElevation(), r.CurveLength());
    r.pviStation += delta;
    if (r.type == georoad_VertPoint) {
      r.startStation = r.endStation = r.pviStation;
    } else {
      if (isSet(r.startStation))
        r.startStation += delta;
      if (isSet(r.endStation))
        r.endStation += delta;
    }
  }
  if (isSet(endStationVert) && static_cast<std::size_t>(n) < vertElements.size())
    endStationVert += delta;
}

void CGeoRoad::ReverseHorizontal()
{
  AutoLock lock(*this);
  // A reversed spiral keeps its second radius, so a partial spiral keeps its shape.
  CGeoRoad reversed;
  reversed.SetPOBInfo(startStationHorz, endPtHorz.Northing(), endPtHorz.Easting(), stationInterval, false);
  for (auto it = horzElements.rbegin(); it != horzElements.rend(); ++it) {
    switch (it->type) {
    case georoad_HorzLine: {
      auto* line = static_cast<CGeoLine*>(it->element);
      CGeoLine back(line->EndPt(), line->StartPt());
      reversed.AddHorizontal(georoad_HorzLine, &back);
      break;
    }
    case georoad_HorzArc: {
      auto* arc = static_cast<CGeoArc*>(it->element);
      CGeoArc back(arc->EndPt(), arc->StartPt(), arc->Radius(), arc->Angle(), 1 - arc->Direction());
      reversed.AddHorizontal(georoad_HorzArc, &back);
      break;
    }
    case georoad_HorzEntrySpiral: {
      auto* spiral = static_cast<CGeoEntrySpiral*>(it->element);
      CGeoExitSpiral back(EndPointOf(it->type, it->element),
                          geo_normalised_bearing(ExitAzimuthOf(it->type, it->element) + kPi),
                          1 - spiral->Direction(), spiral->Radius(), spiral->Length(), spiral->Radius2());
      reversed.AddHorizontal(georoad_HorzExitSpiral, &back);
      break;
    }
    case georoad_HorzExitSpiral: {
      auto* spiral = static_cast<CGeoExitSpiral*>(it->element);
      CGeoEntrySpiral back(EndPointOf(it->type, it->element),
                           geo_normalised_bearing(ExitAzimuthOf(it->type, it->element) + kPi),
                           1 - spiral->Direction(), spiral->Radius(), spiral->Length(), spiral->Radius2());
      reversed.AddHorizontal(georoad_HorzEntrySpiral, &back);
      break;
    }
    default:
      break;
    }
  }
  CopyHorizontal(&reversed);
}

int CGeoRoad::CopyHorizontal(CGeoRoad* source)
{
  // Both roads' locks at once: a copy each way between two roads (as an import that fails puts a
  // road back from its copy) takes them in one order.
  PairLock locks(this, source);
  if (source == this)
    return 1;
  ReleaseHorizontal();
  startStationHorz = endStationHorz = 0.0;
  startAzimuthHorz = endAzimuthHorz = GEO_UNSET;
  startPtHorz.SetGrid(0.0, 0.0, 0.0);
  endPtHorz.SetGrid(0.0, 0.0, 0.0);
  modified = 1;
  if (source) {
    if (!source->horzElements.empty()) {
      startStationHorz = source->startStationHorz;
      endStationHorz = source->endStationHorz;
      startAzimuthHorz = source->startAzimuthHorz;
      endAzimuthHorz = source->endAzimuthHorz;
      startPtHorz = source->startPtHorz;
      endPtHorz = source->endPtHorz;
      for (const HorzElementRecord& r : source->horzElements) {
        HorzElementRecord copy;
        if (!copy.Assign(r.type, r.element))
          continue;
        copy.startStation = r.startStation;
        copy.startCoords = r.startCoords;
        copy.startAzimuth = r.startAzimuth;
        horzElements.push_back(std::move(copy));
      }
    }
  }
  // The plan geometry follows the new alignment, as it follows every element edit.
  geometryCache->Set(this, kCacheTolerance);
  return 1;
}

// --- Vertical profile ---

double CGeoRoad::VerticalCurveLength(int type, double p1, double p2, double p3)
{
  switch (type) {
  case georoad_VertSymParabola:
    return (p1 - p2) * p3;
  case georoad_VertCircular:
    return 2 * p3 * std::sin((p2 - p1) / 2);
  default:
    return GEO_UNSET;
  }
}

double CGeoRoad::VerticalCurveRadius(int type, double p1, double p2, double p3)
{
  switch (type) {
  case georoad_VertSymParabola:
    if (std::fabs(p2 - p1) < 0.0002)
      return kInfiniteRadius;
    return 2 * p3 / (p1 - p2);
  case georoad_VertCircular: {
    if (std::fabs(p2 - p1) < 0.0002)
      return kInfiniteRadius;
    const double c = std::cos((p1 + p2) / 2);
    const double s = std::sin((p2 - p1) / 2);
    if (std::fabs(c) <= 0.002 || std::fabs(s) <= 0.0001)
      return GEO_UNSET;
    return p3 / (2 * c * s);
  }
  default:
    return GEO_UNSET;
  }
}

int CGeoRoad::AddVertical(int type, double station, double elevation, double length, georoad_Error* error)
{
  AutoLock lock(*this);
  const VertElementRecord* last = vertElements.empty() ? nullptr : &vertElements.back();
  bool refused = false;
  if (type == georoad_VertPoint) {
    refused = last && isSet(last->endStation) && !(station > last->endStation);
  } else if (type == georoad_VertSymParabola || type == georoad_VertCircular) {
    refused = !last || (isSet(last->endStation) && station - length / 2 - last->endStation < -0.0001);
  } else {
    refused = true;
  }
  refused = refused || !finitePVI(type, station, elevation, length);
  if (refused) {
    if (error)
      *error = georoad_ErrorElementOrder;
    return 0;
  }
  VertElementRecord record;
  if (!record.Make(type, station, elevation, length))
    return 0;
  vertElements.push_back(std::move(record));
  UpdateVerticalElements(NumberVerticalElements() - 1);
  return 1;
}

int CGeoRoad::PlaceVertical(bool replace, unsigned n, int type, double station, double elevation, double length,
                            georoad_Error* error)
{
  AutoLock lock(*this);
  if (n >= vertElements.size())
    return 0;
  const double half = type == georoad_VertPoint ? 0.0 : length / 2;
  const VertElementRecord* before = n > 0 ? &vertElements[n - 1] : nullptr;
  const std::size_t followIndex = replace ? n + 1 : n;
  const VertElementRecord* follow = followIndex < vertElements.size() ? &vertElements[followIndex] : nullptr;
  // A curve needs a grade in to bend from, so the first PVI is a point, as AddVertical keeps it.
  const bool refused = !isVerticalKind(type) || !finitePVI(type, station, elevation, length) ||
                       (follow && !(station + half < follow->startStation)) ||
                       (before && !(station - half > before->endStation)) ||
                       (!before && type != georoad_VertPoint);
  if (refused) {
    if (error)
      *error = georoad_ErrorElementOrder;
    return 0;
  }
  VertElementRecord record;
  if (!record.Make(type, station, elevation, length))
    return 0;
  if (replace)
    vertElements[n] = std::move(record);
  else
    vertElements.insert(vertElements.begin() + n, std::move(record));
  UpdateVerticalElements(static_cast<int>(n));
  return 1;
}

int CGeoRoad::SetNthVertical(unsigned n, int type, double station, double elevation, double length,
                             georoad_Error* error)
{
  return PlaceVertical(true, n, type, station, elevation, length, error);
}

int CGeoRoad::InsertVertical(unsigned n, int type, double station, double elevation, double length,
                             georoad_Error* error)
{
  return PlaceVertical(false, n, type, station, elevation, length, error);
}

int CGeoRoad::DeleteNthVertical(unsigned n, georoad_Error* error)
{
  AutoLock lock(*this);
  if (n >= vertElements.size())
    return 0;
  // The PVI behind the first becomes the first: as PlaceVertical keeps it, that must be a point.
  if (n == 0 && vertElements.size() > 1 && vertElements[1].type != georoad_VertPoint) {
    if (error)
      *error = georoad_ErrorElementOrder;
    return 0;
  }
  vertElements.erase(vertElements.begin() + n);
  if (vertElements.empty()) {
    startStationVert = endStationVert = GEO_UNSET;
    modified = 1;
    return 1;
  }
  UpdateVerticalElements(n > 0 ? static_cast<int>(n) - 1 : 0);
  return 1;
}

void CGeoRoad::UpdateVerticalElements(int n)
{
  AutoLock lock(*this);
  const int count = NumberVerticalElements();
  for (int k = n < 0 ? 0 : n; k < count; ++k) {
    VertElementRecord& r = vertElements[static_cast<std::size_t>(k)];
    const double sk = r.DefiningStation();
    const double zk = r.DefiningElevation();
    r.pviStation = sk;
    r.pviElevation = zk;
    r.coefA = r.coefB = r.coefC = GEO_UNSET;
    r.gradeIn = r.gradeOut = GEO_UNSET;
    if (r.type == georoad_VertPoint) {
      r.startStation = r.endStation = sk;
      r.startElevation = r.endElevation = zk;
    } else {
      r.startStation = sk - r.CurveLength() / 2;
      r.endStation = GEO_UNSET;
      r.startElevation = r.endElevation = GEO_UNSET;
    }
    // The profile starts at the first PVI and ends at the last one, whatever their kinds.
    if (k == 0)
      startStationVert = sk;
    if (k == count - 1)
      endStationVert = sk;
    if (k == 0)
      continue;
    VertElementRecord& p = vertElements[static_cast<std::size_t>(k) - 1];
    const double sp = p.pviStation, zp = p.pviElevation;
    double g;
    if (sk - sp < 0.0001)
      g = zk > zp ? kPi : -kPi;
    else
      g = std::atan((zk - zp) / (sk - sp));
    r.gradeIn = g;
    p.gradeOut = g;
    r.startElevation = zp + std::tan(g) * (r.startStation - sp);
    if (p.type == georoad_VertPoint)
      continue;
    const double lp = p.CurveLength();
    p.endStation = sp + lp / 2;
    p.endElevation = zp + std::tan(g) * (p.endStation - sp);
    if (p.type == georoad_VertSymParabola) {
      p.coefA = (std::tan(g) - std::tan(p.gradeIn)) / (2 * lp);
      p.coefB = std::tan(p.gradeIn);
      p.coefC = zp - std::tan(p.gradeIn) * lp / 2;
    } else {
      const double radius = VerticalCurveRadius(georoad_VertCircular, p.gradeIn, g, lp);
      p.coefA = radius;
      if (isSet(radius)) {
        const double mean = (p.gradeIn + g) / 2;
        const double v = radius / std::cos((g - p.gradeIn) / 2);
        p.coefB = std::sin(mean) * v;
        p.coefC = std::cos(mean) * v;
      }
    }
  }
  modified = 1;
}

int CGeoRoad::GetNthVertical(unsigned n, int type, double& pviStation, double& pviElevation,
                             double& startElevation, double& gradeIn, double& gradeOut, double& startStation,
                             double& endStation, double& length)
{
  AutoLock lock(*this);
  if (n >= vertElements.size() || vertElements[n].type != type)
    return 0;
  const VertElementRecord& r = vertElements[n];
  pviStation = r.pviStation;
  pviElevation = r.pviElevation;
  startElevation = gradeIn = gradeOut = startStation = endStation = length = GEO_UNSET;
  switch (r.type) {
  case georoad_VertPoint:
    if (n > 0)
      gradeIn = r.gradeIn;
    if (n + 1 < vertElements.size())
      gradeOut = r.gradeOut;
    break;
  case georoad_VertSymParabola:
    gradeIn = r.gradeIn;
    gradeOut = r.gradeOut;
    startStation = r.startStation;
    endStation = r.endStation;
    startElevation = r.coefC;
    length = r.CurveLength();
    break;
  case georoad_VertCircular:
    gradeIn = r.gradeIn;
    gradeOut = r.gradeOut;
    startStation = r.startStation;
    endStation = r.endStation;
    length = r.CurveLength();
    break;
  default:
    break;
  }
  return 1;
}

void CGeoRoad::NextLikelyVertical(int& type, double& length)
{
  AutoLock lock(*this);
  if (vertElements.empty()) {
    type = georoad_VertPoint;
    length = GEO_UNSET;
    return;
  }
  type = vertElements.back().type == georoad_VertCircular ? georoad_VertCircular : georoad_VertSymParabola;
}

int CGeoRoad::CopyVertical(CGeoRoad* source)
{
  PairLock locks(this, source); // as in CopyHorizontal
  if (source == this)
    return 1;
  ReleaseVertical();
  startStationVert = endStationVert = GEO_UNSET;
  modified = 1;
  if (!source)
    return 1;
  if (source->vertElements.empty())
    return 1;
  startStationVert = source->startStationVert;
  endStationVert = source->endStationVert;
  for (const VertElementRecord& r : source->vertElements) {
    VertElementRecord copy;
    if (copy.CopyFrom(r))
      vertElements.push_back(std::move(copy));
  }
  return 1;
}

void CGeoRoad::GridTransform(CGeo7PTrans& transformation)
{
  AutoLock lock(*this);
  if (horzElements.empty() || vertElements.empty())
    return;
  // Every PVI rises by the shift. The values change in place: replacing element by element would
  // refuse a curve that touches its neighbour, leaving it at its old height.
  const double shift = transformation.ShiftZ();
  for (VertElementRecord& r : vertElements)
    r.Make(r.type, r.DefiningStation(), r.DefiningElevation() + shift, r.CurveLength());
  UpdateVerticalElements(0);
  ReduceTemplates();
}
