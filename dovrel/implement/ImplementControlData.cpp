// CImplement: comparing the implement with the design surface -- the best-fit search across the
// left edge, the middle and the right edge, the control point's elevation error, the design
// slopes handed to the slope sensors, depth control and the design slopes at the edges.
#include "dovrel/implement/Implement.h"

#include "dovrel/slope/SlopeSensor.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurfaceIterator.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

bool HasElevation(CGeoPoint& point)
{
  return point.Elevation() != GEO_UNSET;
}

bool Same(double a, double b)
{
  return std::fabs(a - b) < CImplement::kSlopeTolerance;
}

// One point met with the surface: the point, its surface point and the surface slopes there.
struct Hit {
  CGeoPoint point;
  CGeoPoint surface;
  double main = GEO_UNSET;
  double cross = GEO_UNSET;
  // A hit is valid without a main slope, so the search tests the edges' main slopes separately
  // before it averages them.
  bool Valid() { return HasElevation(surface) && cross != GEO_UNSET; }
};

// Serves the extra points of the search and the slope queries, through the overload that takes
// neither implement slopes nor an intersection mode.
void Intersect(CGeoSurfaceIterator* iterator, Hit& hit, double bearing)
{
  hit.main = hit.cross = GEO_UNSET;
  iterator->Intersection(hit.point, bearing, hit.surface, hit.main, hit.cross);
}

void IntersectFull(CGeoSurfaceIterator* iterator, Hit& hit, double bearing, double main, double cross,
                   geosurf_IntersectionType mode)
{
  hit.main = hit.cross = GEO_UNSET;
  iterator->Intersection(hit.point, bearing, main, cross, hit.surface, hit.main, hit.cross, mode);
}

} // namespace

// Gives the slope distance from x to s, positive when the surface point is level with or above x.
// A point at 102.0 with its surface point straight below at 100.0 gives -2.0, so the largest of
// several values marks where the surface stands highest against the implement.
double CImplement::SignedDistance(CGeoPoint& x, CGeoPoint& s)
{
  CGeoLine line(x, s);
  const double d = line.GridSlopeDistance();
  return s.Elevation() < x.Elevation() ? -d : d;
}

// Meets both edges and the middle with the surface, settles the main slope, then picks the
// controlling point from the cross slopes and signed distances. Returns false only when none of
// the three hits is valid.
bool CImplement::CalcMainFallSlopeElev(CGeoSurfaceIterator* iterator)
{
  m_bestFitOffset = 0.0;
  const double w = Width();
  // One intersection mode for the whole search, whatever the user-interface thread sets meanwhile.
  const geosurf_IntersectionType mode = m_intersectionMode;
  double main = 0.0, cross = 0.0;
  // Modes other than the vertical one get the implement's own slopes; a slope that cannot be read
  // counts as 0.
  if (mode != geosurf_Vertical) {
    if (!GetMainSlope(main))
      main = 0.0;
    if (!GetCrossSlope(cross))
      cross = 0.0;
  }

  Hit left, right, mid;
  LeftEdge(left.point, true, false);
  RightEdge(right.point, true, false);
  MidEdge(mid.point, true);
  IntersectFull(iterator, left, m_heading, main, cross, mode);
  IntersectFull(iterator, right, m_heading, main, cross, mode);
  const bool leftValid = left.Valid();
  const bool rightValid = right.Valid();
  m_leftLine.Set(left.point, left.surface);
  m_rightLine.Set(right.point, right.surface);
  IntersectFull(iterator, mid, m_heading, main, cross, mode);

  // With neither edge slope known, m_designMainSlope keeps its value from the previous run unless
  // the middle replaces it below.
  if (left.main != GEO_UNSET && right.main != GEO_UNSET)
    m_designMainSlope = (left.main + right.main) / 2;
  else if (left.main != GEO_UNSET)
    m_designMainSlope = left.main;
  else if (right.main != GEO_UNSET)
    m_designMainSlope = right.main;

  if (HasElevation(mid.surface)) {
    if (m_mainSlopeFromMiddle) {
      m_designMainSlope = mid.main;
    } else if (w > 0.0) {
      Hit behind;
      // Goes one width back from the middle and takes the rise between the two surface points as
      // an angle: with w = 2.0, elevations of 100.10 and 100.00 give atan(0.05), about 0.05 rad.
      CGeoLine back(mid.surface, m_heading, -w, 0.0);
      behind.point = back.EndPt();
      Intersect(iterator, behind, m_heading);
      if (HasElevation(behind.surface))
        m_designMainSlope = std::atan((mid.surface.Elevation() - behind.surface.Elevation()) / w);
    }
  }

  m_midLine.Set(mid.point, mid.surface);
  const CString primary = GetPrimaryPOIName();
  if (!primary.IsEmpty())
    m_primaryLine = primary == kLeft ? m_leftLine : primary == kRight ? m_rightLine : m_midLine;

  // An unset distance is never compared: each branch below reads a distance only where its own hit
  // is valid.
  const double dzL = leftValid ? SignedDistance(left.point, left.surface) : GEO_UNSET;
  const double dzR = rightValid ? SignedDistance(right.point, right.surface) : GEO_UNSET;
  const bool midValid = mid.Valid();
  const double dzM = HasElevation(mid.surface) ? SignedDistance(mid.point, mid.surface) : GEO_UNSET;

  double error = GEO_UNSET;
  // Sets error, surface point and offset together so that they describe one point. Offsets are
  // negative to the left: a width of 3.0 puts the left edge at -1.5.
  const auto control = [&](Hit& hit, double dz, double offset) {
    error = dz;
    m_bestFitPoint = hit.surface;
    m_bestFitOffset = offset;
  };
  const auto controlLeft = [&] { control(left, dzL, -w / 2); };
  const auto controlRight = [&] { control(right, dzR, w / 2); };
  const auto controlMid = [&] { control(mid, dzM, 0.0); };
  // The larger of left and right; a tie goes to the right.
  const auto larger = [&] {
    if (dzR < dzL)
      controlLeft();
    else
      controlRight();
  };
  // The three-way choice of the crown case, from the middle's own distance.
  const auto threeWay = [&] {
    // The largest distance wins; a tie with the middle goes to the middle, and a tie between the
    // edges above it goes to the right. With left 0.04, middle 0.01 and right 0.02, the left edge
    // controls.
    if (dzM < dzL && dzL > dzR) {
      m_designCrossSlope = left.cross;
      controlLeft();
    } else if (dzM < dzR) {
      m_designCrossSlope = right.cross;
      controlRight();
    } else {
      controlMid();
    }
  };

  if (leftValid && rightValid) {
    if (Same(left.cross, right.cross)) {
      m_designCrossSlope = right.cross;
      larger();
    } else if (left.cross < right.cross) {
      // The cross slope grows from left to right, a hollow that the implement bridges, so the
      // chord between the edges' surface points gives the slope and the middle has no say.
      CGeoLine chord(left.surface, right.surface);
      m_designCrossSlope = chord.GeoidGrade();
      larger();
    } else if (!midValid) {
      if (dzL > dzR) {
        m_designCrossSlope = left.cross;
        controlLeft();
      } else {
        m_designCrossSlope = right.cross;
        controlRight();
      }
    } else if (Same(mid.cross, left.cross) || Same(mid.cross, right.cross)) {
      CSlopeSensor* sensor = m_crossSensor;
      double locked = 0.0;
      // With a locked slope or in 2D only the elevation is chosen here, by the largest of the
      // three distances. The design cross slope stays as it was, for CalcControlData to replace.
      if (sensor->LockedSlope(locked, false) || m_in2D) {
        larger();
        if (dzM > error)
          controlMid();
      } else {
        // Without a measured slope, the turn still to be made is reckoned from the design slope of
        // the previous run.
        double delta = mid.cross - m_designCrossSlope;
        double measured = 0.0;
        if (sensor->GetSlope(measured))
          delta = mid.cross - measured;
        if (std::fabs(delta) > kSlopeTolerance) {
          const double h = delta / 2;
          // Turning by delta on the radius m_sensorAbove moves a point along a chord of 2 * radius
          // * sin(delta / 2), and the cosine reduces it to plan length. With radius 3.0, measured
          // slope 0.02 and middle slope 0.06, delta is 0.04 and the shift about 0.12 to the right;
          // a negative delta shifts left.
          const double chord = 2 * m_sensorAbove * std::sin(h) * std::cos(mid.cross + h);
          Hit end;
          CGeoLine across(mid.point, m_heading + kPi / 2, chord, h + mid.cross);
          end.point = across.EndPt();
          Intersect(iterator, end, m_heading);
          // The middle's slope is adopted only if the surface still has it at the shifted point;
          // otherwise the distances decide.
          if (end.cross != GEO_UNSET && Same(end.cross, mid.cross)) {
            m_designCrossSlope = mid.cross;
            m_midLine.Set(end.point, end.surface);
            error = SignedDistance(end.point, end.surface);
            m_bestFitPoint = mid.surface;
            m_bestFitOffset = 0.0;
          } else {
            threeWay();
          }
        } else {
          // Must be set before threeWay, which writes no slope when the middle controls.
          m_designCrossSlope = mid.cross;
          threeWay();
        }
      }
    } else {
      // The middle's slope matches neither edge, so it lies on a face of its own and controls
      // whatever the distances are.
      m_designCrossSlope = mid.cross;
      controlMid();
    }
  } else if (leftValid || rightValid) {
    if (midValid) {
      m_designCrossSlope = mid.cross;
      // The middle point controls with the offset of the half of the implement it stands for:
      // +width/2 beside a valid left edge, -width/2 beside a valid right one.
      if (leftValid) {
        if (dzM < dzL)
          controlLeft();
        else
          control(mid, dzM, w / 2);
        // The cross slope drops between the left edge and the middle, so a crown lies between
        // them. If the halfway point qualifies, it overrides the choice just made without
        // comparing distances.
        if (!Same(mid.cross, left.cross) && mid.cross < left.cross) {
          Hit half;
          CGeoLine toMid(left.point, mid.point);
          toMid.GridSlopePoint(toMid.GridSlopeDistance() / 2, half.point);
          Intersect(iterator, half, m_heading);
          if (half.cross != GEO_UNSET && half.cross <= left.cross && HasElevation(half.surface)) {
            error = SignedDistance(half.point, half.surface);
            // With left 0.04 and middle 0.00, a halfway slope of 0.04 gives 0.04; one that differs
            // from the left beyond the tolerance gives 0.00.
            m_designCrossSlope = Same(half.cross, left.cross) ? left.cross : mid.cross;
            m_bestFitPoint = half.surface;
            m_bestFitOffset = 0.0;
          }
        }
      } else {
        // A tie goes to the edge here, but to the middle in the left-hand case.
        if (dzR < dzM)
          control(mid, dzM, -w / 2);
        else
          controlRight();
        if (!Same(mid.cross, right.cross) && mid.cross > right.cross) {
          Hit half;
          CGeoLine toRight(mid.point, right.point);
          toRight.GridSlopePoint(toRight.GridSlopeDistance() / 2, half.point);
          Intersect(iterator, half, m_heading);
          if (half.cross != GEO_UNSET && half.cross >= right.cross && HasElevation(half.surface)) {
            error = SignedDistance(half.point, half.surface);
            m_designCrossSlope = Same(half.cross, right.cross) ? right.cross : mid.cross;
            m_bestFitPoint = half.surface;
            m_bestFitOffset = 0.0;
          }
        }
      }
    } else if (leftValid) {
      m_designCrossSlope = left.cross;
      controlLeft();
    } else {
      m_designCrossSlope = right.cross;
      controlRight();
    }
  } else if (midValid) {
    m_designCrossSlope = mid.cross;
    controlMid();
  } else {
    // Returns before the sensors are fed, so their simulated slopes stay as they were.
    m_designMainSlope = GEO_UNSET;
    m_designCrossSlope = GEO_UNSET;
    StoreElevationError(GEO_UNSET);
    return false;
  }
  StoreElevationError(error);
  if (CSlopeSensor* sensor = m_crossSensor)
    sensor->SetDynamicSimulatedSlope(m_designCrossSlope);
  if (CSlopeSensor* sensor = m_mainSensor)
    sensor->SetDynamicSimulatedSlope(m_designMainSlope);
  return true;
}

// Runs the search even with best fit off, because it also renews the edge lines and the best-fit
// point; the control point's own slopes and error then replace those of the search.
bool CImplement::CalcControlData(CGeoSurfaceIterator* iterator)
{
  const double rotation = m_machineHeading - m_heading;
  bool within = CalcMainFallSlopeElev(iterator);
  if (!m_bestFit) {
    CGeoPoint p;
    m_pois.Get(kMiddle, p, false);
    // The offset must be added before the transformation, while easting still means the
    // implement's right. On an implement heading east, 0.5 then moves the point south instead of
    // further east.
    p.SetGrid(p.Northing(), p.Easting() + m_elevControlOffset.load(), p.Elevation());
    p.GridTransform(m_trans);
    const geosurf_IntersectionType mode = m_intersectionMode;
    double main = 0.0, cross = 0.0;
    if (mode != geosurf_Vertical) {
      if (!GetMainSlope(main))
        main = 0.0;
      if (!GetCrossSlope(cross))
        cross = 0.0;
    }
    CGeoPoint s;
    double designMain = GEO_UNSET, designCross = GEO_UNSET;
    iterator->Intersection(p, m_heading, main, cross, s, designMain, designCross, mode);
    m_designMainSlope = designMain;
    m_designCrossSlope = designCross;
    within = HasElevation(s);
    StoreElevationError(within ? SignedDistance(p, s) : GEO_UNSET);
  }

  CSlopeSensor* crossSensor = m_crossSensor;
  CSlopeSensor* mainSensor = m_mainSensor;
  double locked = 0.0;
  // The locked value is converted to a true slope for m_designCrossSlope, while the sensor below
  // receives it unconverted.
  if (crossSensor->LockedSlope(locked, false) || m_in2D)
    m_designCrossSlope = Perp2TrueSlope(locked, m_machineMainSlope, rotation);

  if (within) {
    double again = 0.0;
    if (crossSensor->LockedSlope(again, false) || m_in2D) {
      crossSensor->SetDesignSlope(locked);
    } else if (rotation == 0.0) {
      crossSensor->SetDesignSlope(m_designCrossSlope);
    } else {
      // When machine and implement headings differ, the sensor needs the slope across the machine,
      // so the design plane is rebuilt to find its slope along the machine heading for the
      // conversion.
      CGeoPlane plane;
      plane.SetSlopingPlane(geo_nee{0.0, 0.0, 0.0}, m_heading, m_designMainSlope, m_designCrossSlope);
      const double along = plane.SlopeAt(m_machineHeading);
      crossSensor->SetDesignSlope(True2PerpSlope(m_designCrossSlope, along, rotation));
    }
  }
  // Both sensors are told even off the design, where no new design slope was set.
  mainSensor->SetWithinDesignArea(within);
  crossSensor->SetWithinDesignArea(within);
  m_withinDesignArea = within;
  return within;
}

bool CImplement::CalcDepthControlData(CGeoPoint& point, CGeoSurfaceIterator* surface, CGeoSurfaceIterator* reference,
                                      double factor)
{
  if (!m_depthControlActive || !surface || !reference)
    return false;
  const double z = surface->Elevation(point);
  const double zr = reference->Elevation(point);
  if (z == GEO_UNSET || zr == GEO_UNSET)
    return false;
  // With elevations 101.2 and 101.0 and a factor of 0.5 the error is 0.1. On the false returns
  // above, the previous error stays.
  m_depthElevationError = (z - zr) * factor;
  return true;
}

double CImplement::GetDesignXSlopePrimaryPOI(CGeoSurfaceIterator* iterator)
{
  Hit hit;
  GetPrimaryPOI(hit.point, true);
  Intersect(iterator, hit, m_heading);
  return HasElevation(hit.surface) ? hit.cross : GEO_UNSET;
}

// Writes both slopes even when it returns false, so callers must check the result before using
// them.
bool CImplement::EdgeDesignSlopes(CGeoSurfaceIterator* iterator, CGeoPoint& edge, double& cross, double& main)
{
  Hit hit;
  hit.point = edge;
  Intersect(iterator, hit, m_heading);
  cross = hit.cross;
  main = hit.main;
  return hit.surface.Ok3DGrid();
}

bool CImplement::GetLeftDesignSlopes(CGeoSurfaceIterator* iterator, double& cross, double& main)
{
  CGeoPoint edge;
  LeftEdge(edge, true, false);
  return EdgeDesignSlopes(iterator, edge, cross, main);
}

bool CImplement::GetRightDesignSlopes(CGeoSurfaceIterator* iterator, double& cross, double& main)
{
  CGeoPoint edge;
  RightEdge(edge, true, false);
  return EdgeDesignSlopes(iterator, edge, cross, main);
}
