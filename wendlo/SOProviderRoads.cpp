// The road side of an import: horizontal alignments become roads of the project (or fill the
// target road), profiles and cross-section sets go to those roads, and the dataset's alignments
// become whole roads or irregular lines of the first road.
#include "wendlo/SOProvider.h"

#include "orbisk/ieObjects/IEAlignment.h"
#include "orbisk/ieObjects/IEAlignmentObjects.h"
#include "orbisk/ieObjects/IEAlignmentParts.h"
#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IECrossSections.h"
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IERoadTemplates.h"
#include "project/QJ3File.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/road/GeoSpiral.h"
#include "tessam/road/GeoTemplate.h"
#include "wendlo/IEJobRecords.h"
#include "zentha/Conversions.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <memory>

namespace {

// A quarter turn in radians; it takes a curve from the bearing of its radius to the bearing of its
// tangent.
constexpr double kHalfPi = 1.57079632679489661923;
// Alignments between two looks at the cancel request.
constexpr int kAlignmentsPerCheck = 10;
// A template element with a horizontal and a vertical distance.
constexpr std::uint16_t kTemplateStep = 23;
// Every template element the import makes carries these flags.
constexpr std::uint16_t kTemplateElementFlags = 3;
// The import type whose lines always run between their own end points.
constexpr int kImportTypeOwnLinePoints = 47;

// False for either marker of a missing value, the import data's or the geometry library's, and for
// NaN and infinities. Callers then fall back to the road's own station or to a radius of 0.
bool Given(double value)
{
  return value != IECoords::kUndefined && value != GEO_UNSET && std::isfinite(value);
}

// The import data gives directions in degrees while the road elements take radians, so file
// directions pass through here before they reach an element.
double Bearing(double degrees)
{
  return geo_normalised_bearing(_degtorad(degrees));
}

// Here x is the northing and y the easting, the order SetPointOfBeginning and BearingBetween use
// too. The height is a plain 0 because horizontal elements carry none.
CGeoPoint GridPoint(const CIEPosition2D& position)
{
  return CGeoPoint(position.x, position.y, 0.0);
}

// The order of the arguments matters: swapped points give the opposite bearing, which would turn a
// curve's tangent round by 180 degrees.
double BearingBetween(const CIEPosition2D& from, const CIEPosition2D& to)
{
  return geo_grid_bearing(geo_nee{from.x, from.y, 0.0}, geo_nee{to.x, to.y, 0.0});
}

// The azimuth the element leaves the road's end with when it continues the element before.
bool ContinuedAzimuth(bool continues, bool first, CGeoRoad& road, double& azimuth)
{
  // On false the caller's azimuth is left untouched and the caller works one out from the
  // element's own data. The first element has nothing to continue, whatever its flag says.
  if (!continues || first || road.EndAzimuthHorizontal() == GEO_UNSET)
    return false;
  azimuth = road.EndAzimuthHorizontal();
  return true;
}

// The straight is hung on the road's current end, so the road stays connected even when the file
// gives no coordinates. The length counts by its size, a negative one being taken as positive.
void AddStraight(CGeoRoad& road, double azimuth, double length)
{
  CGeoLine line(road.EndPtHorizontal(), azimuth, std::fabs(length), 0.0);
  road.AddHorizontal(georoad_HorzLine, &line);
}

// Text between the first "(" and the following ")", or the whole text.
CString InParentheses(const CString& text)
{
  // "Road 1 (Main)" has its brackets at 7 and 12, so Mid(8, 4) gives "Main". "()" gives an empty
  // text, which RoadForSet has to check for; a "(" that is never closed gives the whole text.
  const int open = text.Find(L'(');
  const int close = open >= 0 ? text.Find(L')', open + 1) : -1;
  return close > open ? text.Mid(open + 1, close - open - 1) : text;
}

// At most 32 characters are taken, so the closing zero fits the 33 places; a longer name is cut.
void CopyName(const CString& name, char16_t (&out)[33])
{
  int i = 0;
  for (; i < 32 && i < name.GetLength(); ++i)
    out[i] = static_cast<char16_t>(name[i]);
  out[i] = 0;
}

} // namespace

// The order counts: horizontal alignments come first because in a project they make the roads that
// the profiles and cross-section sets then look up through RoadAt.
EIEResult CSOProvider::ConvertAlignmentParts(CIEData& data)
{
  EIEResult result = IER_NO_OBJECTS;
  // Finding nothing of one kind does not keep the next kind from being tried. Any other result
  // that is not positive ends the sequence, and so does a cancel, which is read directly from the
  // flag.
  auto goOn = [&] { return (result > 0 || result == IER_NO_OBJECTS) && !m_cancel.load(); };
  if (Wants(IE_DATA_HORIZONTAL_ALIGNMENTS))
    result = CombineResults(result, ConvertHorizontalAlignments(data));
  if (goOn() && Wants(IE_DATA_VERTICAL_ALIGNMENTS))
    result = CombineResults(result, ConvertVerticalAlignments(data));
  // Cross sections of a job that is not a plain import are taken only as road templates asked for.
  if (goOn() && Wants(IE_DATA_CROSS_SECTIONS) && (m_pOptions->m_nJobMode == 0 || Wants(IE_DATA_TEMPLATES)))
    result = CombineResults(result, ConvertCrossSectionSets(data));
  return result;
}

// Used both for alignment parts and for the dataset's alignments, so the two share the one place a
// target road has. An interval of 0 or less leaves the road's own interval as it is.
CGeoRoad* CSOProvider::RoadFor(const CString& name, double stationInterval)
{
  if (name.IsEmpty())
    return nullptr;
  if (m_pRoad) {
    // The target road takes one alignment; it keeps a name it has.
    if (m_targetRoadTaken)
      return nullptr;
    // Set before anything is converted, so a second alignment gets null and is not counted,
    // instead of being appended to the first one's elements.
    m_targetRoadTaken = true;
    if (m_pRoad->Name().IsEmpty())
      m_pRoad->SetName(name);
    if (stationInterval > 0.0)
      m_pRoad->SetStationInterval(stationInterval);
    return m_pRoad;
  }
  if (!m_pFile)
    return nullptr;
  CGeoRoad* road = georoad_CreateGeoRoad();
  if (!road)
    return nullptr;
  road->SetName(name);
  if (stationInterval > 0.0)
    road->SetStationInterval(stationInterval);
  // Until the project accepts the road it belongs to this method, which deletes it on refusal.
  // After that it is not deleted here, and m_createdRoads holds a plain pointer to it.
  if (!m_pFile->AddAlignment(road, 0xFFFF, 0x100, 0, 0)) {
    delete road;
    return nullptr;
  }
  m_createdRoads.push_back(road);
  return road;
}

// The order of choice here must match RoadAt, which relies on this count for its bounds. With 3
// roads in the project and 2 made by this import the answer is 2, and index 0 is the first new
// road.
int CSOProvider::NumberOfRoads() const
{
  // Roads the project held before would otherwise take the profiles and cross sections of the
  // roads this import brings.
  if (m_pRoad)
    return 1;
  if (!m_createdRoads.empty())
    return static_cast<int>(m_createdRoads.size());
  return m_pFile ? m_pFile->NumberOfAlignments() : 0;
}

CGeoRoad* CSOProvider::RoadAt(int index) const
{
  // This also guards the last line: without a target road, created roads or a project the count is
  // 0, so no index gets as far as m_pFile.
  if (index < 0 || index >= NumberOfRoads())
    return nullptr;
  if (m_pRoad)
    return m_pRoad;
  if (!m_createdRoads.empty())
    return m_createdRoads[static_cast<std::size_t>(index)];
  return m_pFile->Alignment(static_cast<std::uint16_t>(index));
}

// Has to run before ConvertHorizontalElements, which places elements at the road's end and later
// replaces just the station of this point. The road's station interval is passed back in so that
// the one RoadFor set is kept.
void CSOProvider::SetPointOfBeginning(const CIEHorizontalAlignment& alignment, CGeoRoad& road)
{
  CIEPosition2D start;
  if (const CIEDesignPoint* point = alignment.GetStartPoint())
    start = CIEPosition2D(point->GetStation().x, point->GetStation().y);
  else if (const IIEAlignmentObjInterface* first = alignment.GetSegmentAt(0))
    start = first->GetStartPosition();
  road.SetPOBInfo(alignment.GetStaStart(), start.x, start.y, road.StationInterval(), false);
}

EIEResult CSOProvider::NoTarget(const wchar_t* singular, const wchar_t* plural)
{
  // Summary takes the result by reference and may change it, so the value is returned only after
  // that call.
  EIEResult result = IER_NO_TARGET;
  Summary(0, singular, plural, result, true);
  return result;
}

// Shared loop of the horizontal and cross-section steps. A part that `convert` refuses still moves
// the progress on but is not counted, so a file whose parts are all refused ends like a file
// without any.
EIEResult CSOProvider::ConvertParts(CIEData& data, int partType, std::uint32_t code, const wchar_t* singular,
                                    const wchar_t* plural,
                                    const std::function<bool(const IIEAlignmentPart&, int)>& convert)
{
  // Reading must not create an empty dictionary in the data. Without one the count is 0, the loop
  // is never entered and the summary tells that nothing was found.
  const CIEAlignmentPartsDictionary* parts = data.GetIEAlignmentPartsDictionaryWithoutCreation();
  const auto type = static_cast<IIEAlignmentPart::EIEAlignmentPartType>(partType);
  const int count = parts ? parts->GetNumberOfElements(type) : 0;
  // The range has one step more than there are parts, so the bar is not full until the loop is
  // done, and a count of 0 still gives a valid range of 0 to 1.
  Report(importmsg_StatusAndRange, code, CString(), 0, count + 1, 0);
  int converted = 0;
  for (int i = 0; i < count; ++i) {
    const IIEAlignmentPart* part = parts->GetAlignmentPartAt(type, i);
    if (part && convert(*part, i))
      ++converted;
    Progress(i + 1);
    // With 25 parts the cancel is looked at after the 10th and the 20th. A cancelled step returns
    // 0 and leaves out its summary line; parts already converted stay in the target.
    if ((i + 1) % kAlignmentsPerCheck == 0 && PumpAndCheckCancel())
      return static_cast<EIEResult>(0);
  }
  Progress(count + 1);
  EIEResult result = converted > 0 ? IER_OK : IER_NO_OBJECTS;
  Summary(converted, singular, plural, result, true);
  return result;
}

EIEResult CSOProvider::ConvertHorizontalAlignments(CIEData& data)
{
  Report(importmsg_Status, importcode_ImportingHorizontal);
  if (!m_pFile && !m_pRoad)
    return NoTarget(L" horizontal alignment ", L" horizontal alignments ");
  return ConvertParts(data, IIEAlignmentPart::PART_HORIZONTAL, importcode_ImportingHorizontal,
                      L" horizontal alignment ", L" horizontal alignments ", [&](const IIEAlignmentPart& part, int) {
                        // The cast holds because ConvertParts fetches parts of the requested type
                        // only; the part type passed above and this class must be changed
                        // together.
                        const auto& alignment = static_cast<const CIEHorizontalAlignment&>(part);
                        // An unnamed alignment would leave an empty, unnamed road behind: it is
                        // not taken.
                        CGeoRoad* road = RoadFor(alignment.GetName(), 0.0);
                        if (!road)
                          return false;
                        // The start comes first: elements are placed at the road's end point, and
                        // for a new road that depends on where it begins.
                        SetPointOfBeginning(alignment, *road);
                        ConvertHorizontalElements(alignment, *road);
                        return true;
                      });
}

// The road itself carries the state from one element to the next: its end point is where the next
// one starts, and its end azimuth serves elements flagged as continuing. Lines with their own end
// points are the exception, being placed by their own coordinates.
void CSOProvider::ConvertHorizontalElements(const CIEHorizontalAlignment& alignment, CGeoRoad& road)
{
  for (int s = 0; s < alignment.GetNumberOfSegments(); ++s) {
    const IIEAlignmentObjInterface* segment = alignment.GetSegmentAt(s);
    if (!segment)
      continue;
    // Judged by the road and not by the index s, so leading segments that add no element do not
    // use up the first place, and a road that already has elements is continued.
    const bool first = road.NumberHorizontalElements() == 0;
    const EIEAlignmentObjType type = segment->GetType();
    if (first && type != IE_ALIGN_INTERSECTION_POINT) {
      // The first element carries the road's start station.
      double station = type == IE_ALIGN_LINE
                           ? static_cast<const CIELine2D*>(segment)->GetData(CIELine2D::LINE_START_STATION)
                       : type == IE_ALIGN_CURVE
                           ? static_cast<const CIECurve*>(segment)->GetData(CIECurve::CURVE_START_STATION)
                           : static_cast<const CIESpiral*>(segment)->GetData(CIESpiral::SPIRAL_START_STATION);
      // An element without a start station keeps the one SetPointOfBeginning gave the road.
      if (!Given(station))
        station = road.StartStationHorizontal();
      // Only the station is meant to change, so the road's present start coordinates and interval
      // are handed back as they are.
      road.SetPOBInfo(station, road.StartPtHorizontal().Northing(), road.StartPtHorizontal().Easting(),
                      road.StationInterval(), false);
    }
    if (type == IE_ALIGN_LINE) {
      const auto* line = static_cast<const CIELine2D*>(segment);
      const CIEPosition2D& a = line->GetPosition(CIELine2D::LINE_START_POINT);
      const CIEPosition2D& b = line->GetPosition(CIELine2D::LINE_END_POINT);
      // Both ends are needed to place a line by coordinates. With just one of them, the line is
      // laid out from the road's end by direction and length instead, except for the import type
      // that always uses its points.
      if ((a.IsDefined() && b.IsDefined()) || m_pDefinitions->m_eImportType == kImportTypeOwnLinePoints) {
        CGeoLine own(GridPoint(a), GridPoint(b));
        road.AddHorizontal(georoad_HorzLine, &own);
      } else {
        double azimuth = 0.0;
        if (!ContinuedAzimuth(line->IsAzToPrevEl(), first, road, azimuth))
          azimuth = Bearing(line->GetData(CIELine2D::LINE_DIRECTION));
        AddStraight(road, azimuth, line->GetData(CIELine2D::LINE_LENGTH));
      }
    } else if (type == IE_ALIGN_CURVE) {
      const auto* curve = static_cast<const CIECurve*>(segment);
      const CIEPosition2D& a = curve->GetPosition(CIECurve::CURVE_START_POINT);
      const CIEPosition2D& centre = curve->GetPosition(CIECurve::CURVE_CENTER);
      const CIEPosition2D& b = curve->GetPosition(CIECurve::CURVE_END_POINT);
      const double signedRadius = curve->GetData(CIECurve::CURVE_RADIUS);
      const double length = curve->GetData(CIECurve::CURVE_LENGTH);
      // A positive radius turns clockwise.
      const bool clockwise = signedRadius > 0.0;
      double azimuth = 0.0;
      if (!ContinuedAzimuth(curve->IsAzToPrevEl(), first, road, azimuth)) {
        // The tangent stands at a right angle to the radius. With the centre due south of the
        // start point the bearing from centre to start is 0 degrees, so a clockwise curve sets off
        // at 90 degrees and an anticlockwise one at 270.
        if (a.IsDefined() && centre.IsDefined())
          azimuth = geo_normalised_bearing(BearingBetween(centre, a) + (clockwise ? kHalfPi : -kHalfPi));
        else
          azimuth = Bearing(curve->GetData(CIECurve::CURVE_START_DIRECTION));
      }
      // A radius of 2e100 or more counts as infinite; the spirals below pass the same figure for a
      // straight side. The azimuth has to be settled before this point because the straight uses
      // it too.
      if (!Given(signedRadius) || signedRadius == 0.0 || std::fabs(signedRadius) >= 2e100) {
        // No radius: a straight of the curve's length.
        AddStraight(road, azimuth, length);
        continue;
      }
      const double radius = std::fabs(signedRadius);
      const int direction = clockwise ? geodef_TurnRight : geodef_TurnLeft;
      CGeoArc arc;
      bool set = false;
      if (a.IsDefined() && centre.IsDefined() && b.IsDefined()) {
        const double delta = curve->GetData(CIECurve::CURVE_DELTA);
        double sweep = GEO_UNSET;
        // The given delta, in degrees, is preferred, then arc length over radius: 157.08 on a
        // radius of 100 gives 1.5708 radians, a quarter circle. A length of 0.001 or less counts
        // as missing and leaves the sweep to be measured.
        if (delta > 0.0)
          sweep = _degtorad(delta);
        else if (length > 0.001)
          sweep = length / radius;
        if (sweep != GEO_UNSET) {
          // This form is fixed by the road's end, the curve's given end point, radius and sweep;
          // the azimuth worked out above plays no part in it.
          arc.Set(road.EndPtHorizontal(), GridPoint(b), radius, sweep, direction);
          set = true;
        } else {
          // The sweep measured at the centre, in the curve's turning sense.
          const double toStart = BearingBetween(centre, a);
          const double toEnd = BearingBetween(centre, b);
          // Normalising takes care of a curve that passes north: clockwise from 350 to 20 degrees
          // gives -330, which becomes 30. An anticlockwise curve from 20 to 350 gives 30 as well,
          // because the difference is taken the other way round.
          sweep = geo_normalised_bearing(clockwise ? toEnd - toStart : toStart - toEnd);
          // The arc is set by its length here, hence sweep times radius.
          arc.Set(road.EndPtHorizontal(), azimuth, radius, sweep * radius, direction, 0.0);
          set = true;
        }
      }
      // Reached when the start, centre or end point is missing: the curve then rests on azimuth,
      // radius and given length alone.
      if (!set)
        arc.Set(road.EndPtHorizontal(), azimuth, radius, length, direction, 0.0);
      road.AddHorizontal(georoad_HorzArc, &arc);
    } else if (type == IE_ALIGN_SPIRAL) {
      const auto* spiral = static_cast<const CIESpiral*>(segment);
      const double length = spiral->GetData(CIESpiral::SPIRAL_LENGTH);
      const double startRadius = spiral->GetData(CIESpiral::SPIRAL_START_RADIUS);
      const double endRadius = spiral->GetData(CIESpiral::SPIRAL_END_RADIUS);
      // From here on 0 means a straight on that side, so a missing radius is treated as a
      // straight.
      const double r1 = Given(startRadius) ? startRadius : 0.0;
      const double r2 = Given(endRadius) ? endRadius : 0.0;
      double azimuth = 0.0;
      const bool continued = ContinuedAzimuth(spiral->IsAzToPrevEl(), first, road, azimuth);
      if (!continued)
        azimuth = Bearing(spiral->GetData(CIESpiral::SPIRAL_START_DIRECTION));
      // A spiral without a constant, or between two straights, is a straight of its length.
      if (spiral->GetData(CIESpiral::SPIRAL_CONSTANT) == 0.0 || (r1 == 0.0 && r2 == 0.0)) {
        AddStraight(road, azimuth, length);
        continue;
      }
      // An exit spiral leaves its start radius for a larger one (or a straight); an entry spiral
      // tightens towards its end radius.
      const bool exit = r1 != 0.0 && (r2 == 0.0 || std::fabs(r2) >= std::fabs(r1));
      // The tighter side sets both the radius and the turning direction. It is never 0 here,
      // because two straight sides were dealt with above and a single straight side always becomes
      // the other one.
      const double arcSide = exit ? r1 : r2;
      const double otherSide = exit ? r2 : r1;
      const double radius = std::fabs(arcSide);
      const double radius2 = otherSide == 0.0 ? 2e100 : std::fabs(otherSide);
      const int direction = arcSide > 0.0 ? geodef_TurnRight : geodef_TurnLeft;
      // Generic because the entry and exit classes are both filled through it. The trial element
      // and the final one must be built from the same figures, or the azimuth found by the trial
      // would not fit the final element.
      auto make = [&](const CGeoPoint& at, double entry, auto& element) {
        element.Set(at, entry, direction, radius, length, radius2);
      };
      const CIEPosition2D& a = spiral->GetPosition(CIESpiral::SPIRAL_START_POINT);
      const CIEPosition2D& b = spiral->GetPosition(CIESpiral::SPIRAL_END_POINT);
      // Fitting is for a spiral that is free to turn: not bound to the element before, with both
      // ends known, a real length and radii that do not bend to opposite sides.
      if (!continued && a.IsDefined() && b.IsDefined() && r1 * r2 >= 0.0 && length > 0.0) {
        // The azimuth that makes the element, laid out from its start point, end on its end
        // point: lay it out with azimuth 0 and turn it onto the given end.
        CGeoPoint laidOutEnd;
        if (exit) {
          CGeoExitSpiral probe;
          make(GridPoint(a), 0.0, probe);
          laidOutEnd = probe.EndPt();
        } else {
          CGeoEntrySpiral probe;
          make(GridPoint(a), 0.0, probe);
          laidOutEnd = probe.EndPt();
        }
        // If the trial gives no usable grid position, the azimuth from the file's start direction
        // stands.
        if (laidOutEnd.Ok2DGrid()) {
          geo_nee end{};
          laidOutEnd.GetGrid(end);
          // Turning the element turns its chord by the same angle. If the trial's chord bears 5
          // degrees and the given points bear 65, the element has to start at 60.
          azimuth = geo_normalised_bearing(BearingBetween(a, b) - geo_grid_bearing(geo_nee{a.x, a.y, 0.0}, end));
        }
      }
      if (exit) {
        CGeoExitSpiral element;
        // The element is placed at the road's end, not at the file's start point; the fit
        // contributes nothing but the azimuth.
        make(road.EndPtHorizontal(), azimuth, element);
        road.AddHorizontal(georoad_HorzExitSpiral, &element);
      } else {
        CGeoEntrySpiral element;
        make(road.EndPtHorizontal(), azimuth, element);
        road.AddHorizontal(georoad_HorzEntrySpiral, &element);
      }
    }
  }
}

// The two descriptions are not mixed: one long section is enough for the vertical elements to be
// ignored. In the long sections, a curve type without a positive length is added as a plain grade
// point.
void CSOProvider::ConvertProfile(const CIEVerticalAlignment& profile, CGeoRoad& road)
{
  georoad_Error error{};
  if (profile.GetNumberOfLongSections() > 0) {
    for (int l = 0; l < profile.GetNumberOfLongSections(); ++l) {
      const CIELongSection* point = profile.GetLongSectionAt(l);
      if (!point)
        continue;
      const double station = point->GetData(CIELongSection::LS_STATION);
      const double elevation = point->GetData(CIELongSection::LS_ELEVATION);
      double length = point->GetData(CIELongSection::LS_CURVE_LENGTH);
      if (point->GetLSType() == CIELongSection::LS_PARABOLIC && length > 0.0) {
        road.AddVertical(georoad_VertSymParabola, station, elevation, length, &error);
      } else if (point->GetLSType() == CIELongSection::LS_OTHER && length > 0.0) {
        // A circular curve may not start before the profile's end so far.
        const double end = road.EndStationVertical();
        // The length is cut so that the curve starts just where the profile ends. With the end at
        // 100, a station of 120 and a length of 60 it would start at 90, so the length becomes 40.
        // The 0.0001 lets rounding differences pass.
        if (end != GEO_UNSET && station - length / 2.0 < end - 0.0001)
          length = 2.0 * (station - end);
        road.AddVertical(georoad_VertCircular, station, elevation, length, &error);
      } else {
        road.AddVertical(georoad_VertPoint, station, elevation, 0.0, &error);
      }
    }
    return;
  }
  for (int e = 0; e < profile.GetNumberOfVerticalElements(); ++e) {
    const CIEVerticalElement* element = profile.GetVerticalElementAt(e);
    if (!element)
      continue;
    const double station = element->GetData(CIEVerticalElement::VE_STATION);
    const double elevation = element->GetData(CIEVerticalElement::VE_ELEVATION);
    const double length = element->GetData(CIEVerticalElement::VE_LENGTH);
    switch (element->GetElementType()) {
    case CIEVerticalElement::VE_GRADE_POINT:
      road.AddVertical(georoad_VertPoint, station, elevation, 0.0, &error);
      break;
    case CIEVerticalElement::VE_PARABOLIC_CURVE:
      road.AddVertical(georoad_VertSymParabola, station, elevation, length, &error);
      break;
    case CIEVerticalElement::VE_CURVED_ELEMENT:
      // Given at its start: the curve is placed by its middle.
      road.AddVertical(georoad_VertCircular, station + length / 2.0,
                       elevation + std::tan(element->GetData(CIEVerticalElement::VE_START_GRADE)) * length / 2.0,
                       length, &error);
      break;
    }
  }
}

EIEResult CSOProvider::ConvertCrossSectionSets(CIEData& data)
{
  Report(importmsg_Status, importcode_ImportingSections);
  if (!m_pFile && !m_pRoad)
    return NoTarget(L" x-section set ", L" x-section sets ");
  return ConvertParts(data, IIEAlignmentPart::PART_CROSS_SECTIONS, importcode_ImportingSections, L" x-section set ",
                      L" x-section sets ", [&](const IIEAlignmentPart& part, int) {
                        const auto& set = static_cast<const CIECrossSectionSet&>(part);
                        CGeoRoad* road = RoadForSet(set.GetName());
                        if (!road)
                          return false;
                        ConvertTemplates(data, set, *road);
                        return true;
                      });
}

// Besides finding the road this renames it, so call it once for each set. Without a target road it
// needs m_pFile, which ConvertCrossSectionSets has checked.
CGeoRoad* CSOProvider::RoadForSet(const CString& name)
{
  CGeoRoad* road = m_pRoad;
  if (!road) {
    // The first road whose name begins with the set's road name, else the first road; a road
    // that has templates already keeps them, and a copy of the first road's alignment takes the
    // set instead.
    const CString key = InParentheses(name);
    CGeoRoad* firstRoad = RoadAt(0);
    for (int r = 0; r < NumberOfRoads() && !road; ++r) {
      CGeoRoad* candidate = RoadAt(r);
      // The first match wins, and a prefix is enough, so roads already renamed to "Main (A)" are
      // still found by the key "Main". An empty key would match every road and is ruled out.
      if (candidate && !key.IsEmpty() && candidate->Name().Left(key.GetLength()) == key)
        road = candidate;
    }
    if (!road)
      road = firstRoad;
    // With no road at all, the set gets a new road that has no alignment to copy.
    if (!road || road->NumberTemplates() > 0) {
      CGeoRoad* fresh = georoad_CreateGeoRoad();
      if (!fresh)
        return nullptr;
      if (firstRoad) {
        fresh->SetName(firstRoad->Name());
        fresh->CopyHorizontal(firstRoad);
        fresh->CopyVertical(firstRoad);
      }
      // The new road is not entered in m_createdRoads, so while that list has roads in it, later
      // sets go on searching the alignment roads alone.
      if (!m_pFile->AddAlignment(fresh, 0xFFFF, 0x100, 0, 0)) {
        delete fresh;
        return nullptr;
      }
      road = fresh;
    }
  }
  CString roadName = road->Name();
  // An earlier set name is replaced, not added to: "Main (A)" is cut to "Main" and becomes "Main
  // (B)". If nothing is left before the bracket, the road takes the set's name by itself.
  const int open = roadName.Find(L'(');
  if (open >= 0)
    roadName = roadName.Left(open);
  roadName.TrimRight();
  road->SetName(roadName.IsEmpty() ? name : roadName + L" (" + name + L")");
  return road;
}

// The road's profile has to be in place before this runs, since heights are measured against it;
// ConvertRoads therefore converts the profile first.
void CSOProvider::ConvertTemplates(CIEData& data, const CIECrossSectionSet& set, CGeoRoad& road)
{
  if (set.GetNumberOfCrossSections() == 0)
    return;
  const CIERoadTemplate* firstTemplate = set.GetCrossSectionAt(0)->GetNumberOfRoadTemplates() > 0
                                             ? set.GetCrossSectionAt(0)->GetRoadTemplateAt(0)
                                             : nullptr;
  m_templateBaseName = firstTemplate ? CString(firstTemplate->GetName()) : CString();
  if (m_templateBaseName.IsEmpty())
    m_templateBaseName = L"1";
  // A first template called "Main#3" gives the base "Main", to which a running number is added
  // below.
  const int hash = m_templateBaseName.Find(L'#');
  if (hash >= 0)
    m_templateBaseName = m_templateBaseName.Left(hash);

  // Heights are elevations, taken relative to the road's profile, except in zone sets and in
  // files whose producer gives them relative already.
  const bool relative = CString(set.GetName()).Find(L"Zone") < 0 &&
                        CString(data.GetJobInfo().m_sTexts[0]).Find(L"Novapoint") < 0 &&
                        road.NumberVerticalElements() > 0;
  // A null iterator also serves as the sign, further down, that heights are used as they are
  // given.
  std::unique_ptr<CGeoRoadIterator> profile;
  if (relative)
    profile = std::make_unique<CGeoRoadIterator>(&road);

  int number = 0;
  for (int c = 0; c < set.GetNumberOfCrossSections(); ++c) {
    const CIECrossSection* section = set.GetCrossSectionAt(c);
    const CIERoadTemplate* source =
        section && section->GetNumberOfRoadTemplates() > 0 ? section->GetRoadTemplateAt(0) : nullptr;
    if (!source)
      continue;
    // The side the cross section describes: the right one when flagged.
    const bool right = section->GetTurn();
    CGeoTemplate shape;
    CString templateName;
    // The number runs on through the whole set and skips names the road has already: if "Main#1"
    // exists, the first template becomes "Main#2".
    do
      templateName.Format(L"%s#%d", static_cast<const wchar_t*>(m_templateBaseName), ++number);
    while (road.GetTemplateIndex(templateName) >= 0);
    shape.SetName(templateName);

    // Template elements are steps from the point before. With the profile at 100 and points at
    // offset 3.5, height 99.9 and offset 5, height 99.7, the steps are 3.5 wide with a rise of
    // -0.1 and 1.5 wide with a rise of -0.2. Where the profile has no elevation, the first rise
    // counts from 0.
    double previousOffset = 0.0;
    double previousHeight = 0.0;
    if (profile) {
      double elevation = GEO_UNSET;
      double grade = GEO_UNSET;
      profile->VerticalCurveDeltas(section->GetSta(), elevation, grade);
      if (elevation != GEO_UNSET)
        previousHeight = elevation;
    }
    for (int s = 0; s < source->GetNumberOfSegments(); ++s) {
      const CIETemplateSegment* segment = source->GetSegmentAt(s);
      if (!segment)
        continue;
      // A side's template runs outward from the centre line: offsets count by their size.
      const double offset = std::fabs(segment->GetData(CIETemplateSegment::TS_OFFSET));
      const double height = segment->GetData(CIETemplateSegment::TS_HEIGHT);
      const double step = offset - previousOffset;
      const double rise = height - previousHeight;
      // A vertical step keeps a sliver of width, so the template's grades stay finite.
      const double width = step < 0.001 && rise != 0.0 ? 0.001 : step;
      CString code;
      if (const CIECodeDescription* description = segment->GetCodeDescription())
        code = description->GetName();
      if (code.IsEmpty())
        code.Format(L"%i", right ? s : ~s);
      // A first segment on the centre line is the centre line, whatever its rise.
      if (s == 0 && step == 0.0)
        code = L"CL";
      rd3def_TemplateElement element{};
      CopyName(code, element.name);
      element.type = kTemplateStep;
      element.flags = kTemplateElementFlags;
      element.params[0] = width;
      element.params[1] = rise;
      shape.AddElement(element);
      // The given offset is kept, not the widened one, so the next step is still measured from the
      // file's own figures.
      previousOffset = offset;
      previousHeight = height;
    }
    // The template goes in before its application, which refers to it by name; the name search for
    // the next cross section also relies on its being there.
    road.AddTemplate(&shape);
    road.AddTemplateApplication(templateName, section->GetSta(), right ? geodef_RightSide : geodef_LeftSide);
  }
  Report(importmsg_Status, importcode_CleaningUp);
  road.ReduceTemplates();
}

// The line is a chain of straight pieces: curves and spirals contribute their end points and no
// points between.
void CSOProvider::ConvertIrregularLine(const CIEAlignment& alignment, CGeoRoad& road)
{
  std::vector<CIEPosition2D> points;
  if (const auto* horizontal = static_cast<const CIEHorizontalAlignment*>(
          alignment.GetAlignmentPart(IIEAlignmentPart::PART_HORIZONTAL))) {
    for (int s = 0; s < horizontal->GetNumberOfSegments(); ++s) {
      const IIEAlignmentObjInterface* segment = horizontal->GetSegmentAt(s);
      if (!segment)
        continue;
      if (segment->GetType() == IE_ALIGN_LINE) {
        const auto* line = static_cast<const CIELine2D*>(segment);
        // Neighbouring segments share a point, so only the first one adds its start: three lines
        // give four points.
        if (s == 0)
          points.push_back(line->GetPosition(CIELine2D::LINE_START_POINT));
        points.push_back(line->GetPosition(CIELine2D::LINE_END_POINT));
      } else if (segment->GetType() == IE_ALIGN_CURVE) {
        const auto* curve = static_cast<const CIECurve*>(segment);
        if (s == 0)
          points.push_back(curve->GetPosition(CIECurve::CURVE_START_POINT));
        points.push_back(curve->GetPosition(CIECurve::CURVE_END_POINT));
      } else if (segment->GetType() == IE_ALIGN_SPIRAL) {
        const auto* spiral = static_cast<const CIESpiral*>(segment);
        const CIEPosition2D& a = spiral->GetPosition(CIESpiral::SPIRAL_START_POINT);
        const CIEPosition2D& b = spiral->GetPosition(CIESpiral::SPIRAL_END_POINT);
        if (a.IsDefined() && b.IsDefined()) {
          points.push_back(a);
          points.push_back(b);
        }
      }
    }
  }
  // Heights from the long sections in order, or else from the grade points; a point beyond them
  // has none.
  std::vector<double> heights;
  if (const auto* vertical = static_cast<const CIEVerticalAlignment*>(
          alignment.GetAlignmentPart(IIEAlignmentPart::PART_VERTICAL))) {
    if (vertical->GetNumberOfLongSections() > 0) {
      for (int l = 0; l < vertical->GetNumberOfLongSections(); ++l) {
        const CIELongSection* section = vertical->GetLongSectionAt(l);
        // A missing long section still takes a place in the list; otherwise all heights after it
        // would move to the wrong point.
        heights.push_back(section ? section->GetData(CIELongSection::LS_ELEVATION) : GEO_UNSET);
      }
    } else {
      for (int e = 0; e < vertical->GetNumberOfVerticalElements(); ++e) {
        const CIEVerticalElement* element = vertical->GetVerticalElementAt(e);
        if (element && element->GetElementType() == CIEVerticalElement::VE_GRADE_POINT)
          heights.push_back(element->GetData(CIEVerticalElement::VE_ELEVATION));
      }
    }
  }
  CGeoPolyLine line;
  // With four points and three heights the fourth point is added with its height unset, not with
  // 0.
  for (std::size_t p = 0; p < points.size(); ++p)
    line.Add(CGeoPoint(points[p].x, points[p].y, p < heights.size() ? heights[p] : GEO_UNSET));
  road.AddFeatureLine(alignment.GetName(), line);
}

EIEResult CSOProvider::ConvertRoads(CIEData& data, CIEDataset& dataset)
{
  Report(importmsg_Status, importcode_Importing);
  if (!m_pFile && !m_pRoad)
    return NoTarget(L" road ", L" roads ");
  const int count = dataset.GetNumberOfAlignments();
  Report(importmsg_StatusAndRange, importcode_Importing, CString(), 0, count + 1, 0);
  int roads = 0;
  int irregular = 0;
  for (int i = 0; i < count; ++i) {
    const CIEAlignment* alignment = dataset.GetAlignmentAt(i);
    const CString name = alignment ? CString(alignment->GetName()) : CString();
    if (alignment && name.Find(L"IrregularLines") > 0) {
      // Irregular lines belong to the first road, when it is named.
      CGeoRoad* road = RoadAt(0);
      if (road && !road->Name().IsEmpty()) {
        ConvertIrregularLine(*alignment, *road);
        ++irregular;
        Report(importmsg_Status, importcode_CleaningUp);
      }
    } else if (alignment) {
      // Stays 0 when the alignment sets no interval, and RoadFor then leaves the road's own.
      double interval = 0.0;
      alignment->GetStnInterval(interval);
      if (CGeoRoad* road = RoadFor(name, interval)) {
        const auto* horizontal = static_cast<const CIEHorizontalAlignment*>(
            alignment->GetAlignmentPart(IIEAlignmentPart::PART_HORIZONTAL));
        if (horizontal) {
          // Horizontal, profile, then cross sections: each step builds on the one before, and the
          // templates need the finished profile for their heights.
          SetPointOfBeginning(*horizontal, *road);
          ConvertHorizontalElements(*horizontal, *road);
        }
        if (const auto* profile = static_cast<const CIEVerticalAlignment*>(
                alignment->GetAlignmentPart(IIEAlignmentPart::PART_VERTICAL)))
          ConvertProfile(*profile, *road);
        if (const auto* set = static_cast<const CIECrossSectionSet*>(
                alignment->GetAlignmentPart(IIEAlignmentPart::PART_CROSS_SECTIONS)))
          ConvertTemplates(data, *set, *road);
        ++roads;
      }
    }
    Progress(i + 1);
    // As in ConvertParts, a cancel seen here returns 0 without a summary; the roads added so far
    // remain.
    if ((i + 1) % kAlignmentsPerCheck == 0 && PumpAndCheckCancel())
      return static_cast<EIEResult>(0);
  }
  Progress(count + 1);
  // Irregular lines alone are an import too: no "No roads" line and no failure for them.
  EIEResult result = roads + irregular > 0 ? IER_OK : IER_NO_OBJECTS;
  // The line counts roads only. With no roads and two irregular lines the result is IER_OK and the
  // last argument is false, which keeps the empty line away.
  Summary(roads, L" road ", L" roads ", result, irregular == 0);
  return result;
}
