/*
 * Builds a road's horizontal alignment and vertical profile from CLIP text files, one point per
 * line after a short header. Both readers work by looking back: a horizontal element is added when
 * the point at its end is read, and a vertical curve when the point after it gives the outgoing
 * grade. The m_previous fields carry the last accepted point from line to line, so they are
 * updated only after a line has been fully used. Elements go into the road as they are read, so a
 * read that fails midway leaves the earlier ones in place.
 */
#include "wendlo/CLIPAlignment.h"

#include "platform/brastel/Brastel.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoSpiral.h"
#include "wendlo/RoadTextLines.h"

#include <cmath>
#include <initializer_list>
#include <string>

namespace {

constexpr const char* kSeparators = ", ";
constexpr double kGonToRadians = 0.015707963267948967;

// Reads past the header: line 1, and line 2 as well when line 1 holds the character '1'. False
// when the file ends (or fails) within the header.
bool SkipHeader(CRoadTextLines& lines)
{
  std::string line;
  if (!lines.Next(line))
    return false;
  if (line.find('1') != std::string::npos && !lines.Next(line))
    return false;
  return true;
}

double RadiusOf(double r)
{
  // Radius 0 stands for a straight. The sign is dropped here because the turning side is passed
  // separately as the direction.
  return r == 0.0 ? GEO_INFINITE : std::fabs(r);
}

// Whether every value of a line is a finite number. The line reader takes "nan", "inf" and
// numbers beyond the range of a double as strtod does; such a value would reach the alignment and
// carry on into every element after it (each starts where the one before ends), so its line is
// left out (and logged) and the reading goes on.
bool Finite(std::initializer_list<double> values, const char* what)
{
  for (double v : values) {
    if (!std::isfinite(v)) {
      qelv_err_log(__FILE__, __LINE__, what);
      return false;
    }
  }
  return true;
}

bool IsBlank(const std::string& line)
{
  return line.find_first_not_of(" \t") == std::string::npos;
}

} // namespace

CCLIPHorizontalCls::CCLIPHorizontalCls()
  : m_station(GEO_UNSET), m_previousStation(GEO_UNSET), m_east(GEO_UNSET), m_previousEast(GEO_UNSET),
    m_north(GEO_UNSET), m_previousNorth(GEO_UNSET), m_azimuth(GEO_UNSET), m_previousAzimuth(GEO_UNSET),
    m_radius(GEO_UNSET), m_previousRadius(GEO_UNSET), m_spiral(GEO_UNSET), m_previousSpiral(GEO_UNSET)
{
}

bool CCLIPHorizontalCls::ReadFromFile(const wchar_t* path, CGeoRoad* road)
{
  if (!road)
    return false;
  CRoadTextLines lines;
  if (!lines.Open(path))
    return false;
  // A file that ends within its header counts as read, with nothing added; only a read error gives
  // false.
  if (!SkipHeader(lines))
    return lines.Succeeded();
  std::string line;
  int k = 0;
  while (lines.Next(line)) {
    // A blank line (the empty line field software leaves at the end) holds no point.
    if (IsBlank(line))
      continue;
    CRoadFieldCursor in(line);
    m_station = in.Number();
    in.Skip(kSeparators);
    m_east = in.Number();
    in.Skip(kSeparators);
    m_north = in.Number();
    in.Skip(kSeparators);
    m_azimuth = in.Number();
    in.Skip(kSeparators);
    m_radius = in.Number();
    in.Skip(kSeparators);
    m_spiral = in.Number();
    // Skipping here leaves the previous point and k untouched: the next good line spans the gap,
    // or becomes the start point if none was accepted yet.
    if (!Finite({m_station, m_east, m_north, m_azimuth, m_radius, m_spiral},
                "CLIP alignment: a point holding a value that is no finite number is left out"))
      continue;
    // From radius -300 to 500, the previous radius becomes 0, so the direction below follows the
    // new curve's sign alone and a spiral starts from a straight.
    if (k > 0 && ((m_radius < 0 && m_previousRadius > 0) || (m_radius > 0 && m_previousRadius < 0)))
      m_previousRadius = 0.0; // a reverse curve joins as if through a straight
    if (k == 0) {
      // The first point only fixes the start of the road; its azimuth is used when the second
      // point is read.
      road->SetPOBInfo(m_station, m_north, m_east, road->StationInterval(), false);
    } else {
      // Each element starts where the road now ends, not at the coordinates in the file, so the
      // chain has no gaps. East and north of later points do not shape it.
      const CGeoPoint start = road->EndPtHorizontal();
      // The direction at the start of the element is the previous point's azimuth, in gon: 100
      // becomes about 1.5708 radians.
      const double azimuth = m_previousAzimuth * kGonToRadians;
      const double length = m_station - m_previousStation;
      const double r = m_radius, rp = m_previousRadius;
      // Both radii are tested because a spiral running out into a straight has r = 0, and then
      // only the previous radius tells the side.
      const int direction = (r < 0 || rp < 0) ? 0 : 1;
      // The spiral value only chooses the kind of element; its size is not used, as the length
      // comes from the stations.
      if (r == 0 && m_spiral == 0) {
        CGeoLine line;
        line.Set(start, azimuth, length, GEO_UNSET);
        road->AddHorizontal(georoad_HorzLine, &line);
      } else if (m_spiral == 0) {
        CGeoArc arc;
        arc.Set(start, azimuth, RadiusOf(r), length, direction, GEO_UNSET);
        // The curve tightens towards this point: straight to 300, or 500 to 300. From 300 to 500
        // or to a straight it is an exit spiral. Without the test for r != 0, a straight end would
        // pass as the tighter radius.
        road->AddHorizontal(georoad_HorzArc, &arc);
      } else if (rp == 0 || (r != 0 && std::fabs(r) < std::fabs(rp))) {
        CGeoEntrySpiral spiral;
        spiral.Set(start, azimuth, direction, RadiusOf(r), length, RadiusOf(rp));
        road->AddHorizontal(georoad_HorzEntrySpiral, &spiral);
      } else {
        CGeoExitSpiral spiral;
        spiral.Set(start, azimuth, direction, RadiusOf(rp), length, RadiusOf(r));
        road->AddHorizontal(georoad_HorzExitSpiral, &spiral);
      }
    }
    m_previousStation = m_station;
    m_previousEast = m_east;
    m_previousNorth = m_north;
    m_previousAzimuth = m_azimuth;
    m_previousRadius = m_radius;
    m_previousSpiral = m_spiral;
    ++k;
  }
  return lines.Succeeded();
}

CCLIPVerticalCls::CCLIPVerticalCls()
  : m_station(GEO_UNSET), m_previousStation(GEO_UNSET), m_grade(GEO_UNSET), m_previousGrade(GEO_UNSET),
    m_curve(GEO_UNSET), m_previousCurve(GEO_UNSET), m_elevation(GEO_UNSET), m_previousElevation(GEO_UNSET)
{
}

bool CCLIPVerticalCls::ReadFromFile(const wchar_t* path, CGeoRoad* road)
{
  if (!road)
    return false;
  CRoadTextLines lines;
  if (!lines.Open(path))
    return false;
  // The first point already calculates with the previous values, so they must be zero and not
  // GEO_UNSET: a first line with a grade is measured from station 0 at elevation 0.
  m_station = m_previousStation = m_grade = m_previousGrade = 0.0;
  m_curve = m_previousCurve = m_elevation = m_previousElevation = 0.0;
  bool pending = false;
  int plainPoints = 0;
  char previousKind = '\0';
  if (!SkipHeader(lines))
    return lines.Succeeded();
  std::string line;
  while (lines.Next(line)) {
    CRoadFieldCursor in(line);
    bool isNumber = false;
    m_station = in.Number(&isNumber);
    // The first line without a leading station number ends the profile, and what was read so far
    // counts as success.
    if (!isNumber)
      return true;
    in.Skip(kSeparators);
    const double value = in.Number();
    // The letter after the value decides its meaning: C marks an elevation, anything else a grade
    // in percent. The missing one of the two is worked out below.
    const bool isElevation = in.Peek() == 'C';
    in.SkipOne();
    in.Skip(kSeparators);
    const double curve = in.Number();
    if (!Finite({m_station, value, curve},
                "CLIP profile: a point holding a value that is no finite number is left out"))
      continue;
    if (isElevation) {
      m_elevation = value;
      m_grade = value;
      // From elevation 100 at station 0 to 102 at station 50 the grade is 4 percent. Equal
      // stations would divide by zero.
      if (plainPoints > 0 && m_station != m_previousStation)
        m_grade = (m_elevation - m_previousElevation) * 100.0 / (m_station - m_previousStation);
    } else {
      m_grade = value;
      // The same relation the other way round: 4 percent over 50 from elevation 100 gives 102.
      m_elevation = m_grade * (m_station - m_previousStation) / 100.0 + m_previousElevation;
    }
    m_curve = curve;
    const char kind = in.Peek();
    // The held curve goes in before the current point, which keeps the intersection points in file
    // order. Its incoming grade is g1, and the line just read supplies g2.
    if (pending) {
      const double g1 = m_previousGrade, g2 = m_grade, p = m_previousCurve;
      georoad_Error error{};
      if (previousKind == 'T') {
        // The value is the tangent length, half the length of a symmetrical parabola: 40 gives 80.
        road->AddVertical(georoad_VertSymParabola, m_previousStation, m_previousElevation, 2.0 * p, &error);
      } else if (previousKind == 'R') {
        // The value is a radius: grades 2 and -3 with radius 1000 give 5 * 1000 / 100 = 50.
        road->AddVertical(georoad_VertSymParabola, m_previousStation, m_previousElevation,
                          std::fabs((g1 - g2) * p / 100.0), &error);
      } else if (g1 != g2) {
        // The value is an external distance: 0.25 with grades 3 and -1 gives 800 * 0.25 / 4 = 50.
        road->AddVertical(georoad_VertSymParabola, m_previousStation, m_previousElevation,
                          800.0 * std::fabs(p) / std::fabs(g1 - g2), &error);
      } else {
        // An external distance between equal grades gives no curve length: the point is kept
        // as a plain intersection point.
        qelv_err_log(__FILE__, __LINE__, "CLIP profile: a curve by external distance between equal grades is "
                                         "read as a plain intersection point");
        road->AddVertical(georoad_VertPoint, m_previousStation, m_previousElevation, 0.0, &error);
      }
    }
    if (m_curve == 0.0) {
      georoad_Error error{};
      road->AddVertical(georoad_VertPoint, m_station, m_elevation, 0.0, &error);
      ++plainPoints;
      pending = false;
    } else {
      // The length of a curve by radius or external distance depends on the grade beyond it, so
      // the point waits for the next line.
      pending = true;
    }
    m_previousStation = m_station;
    m_previousGrade = m_grade;
    m_previousCurve = m_curve;
    m_previousElevation = m_elevation;
    previousKind = kind;
  }
  return lines.Succeeded();
}
