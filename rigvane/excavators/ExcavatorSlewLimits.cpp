/*
 * Builds the machine's outline and point set for the avoidance check, and finds the body bearings
 * at which the bucket edge meets the steering centre line. Both shapes are put together in the
 * machine frame and moved to grid coordinates by one transform at the end, so new points must be
 * added before it. The slew search starts from grid points: the road iterator version wraps the
 * iterator in a callback, and the callback version picks an edge and runs Sweep once each way.
 */
#include "rigvane/excavators/ExcavatorSlewLimits.h"

#include "morvath/Geo7PTrans.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPointArray.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <numbers>

namespace excavator {

namespace {

constexpr double kUnset = 2e-308;
constexpr double kSlewStep = 0.2617993877991494; // 15 degrees
// Goes with kSlewStep: 24 steps of 15 degrees make 360, so changing one alone makes a sweep stop
// short of a full turn or run past it.
constexpr int kSlewSteps = 24;
constexpr double kPointSpacing = 1.0;

CGeoPoint Grid(double north, double east, double elevation)
{
  return CGeoPoint(north, east, elevation);
}

// One sweep from `start` about `centre` in steps of `step`; the crossing's body bearing or unset.
double Sweep(CGeoPoint centre, CGeoPoint start, bool startStation, double startOffset, double step,
             double bearingOffset, const CentrelineOffset& offsetOf)
{
  // Distance and grade from the centre are held for the whole sweep, so only the azimuth changes
  // and the edge moves on a level circle.
  CGeoLine reach(centre, start);
  const double distance = reach.GridHDistance();
  const double grade = reach.GeoidGrade();
  double azimuth = reach.GridAzimuth();
  CGeoPoint a = start;
  double offsetA = startOffset;
  bool stationA = startStation;
  for (int i = 0; i < kSlewSteps; ++i) {
    azimuth = geo_normalised_bearing(azimuth + step);
    CGeoLine swung(centre, azimuth, distance, grade);
    CGeoPoint b = swung.EndPt();
    double offsetB = kUnset;
    const bool stationB = offsetOf(b, offsetB);
    // Opposite signs mean the centre line lies between a and b. Both ends need a station, since an
    // offset without one says nothing about the side.
    if (stationA && stationB && offsetA * offsetB < 0.0) {
      CGeoLine chord(a, b);
      // Linear interpolation along the chord: offsets of 3 and -1 give 3 / (3 + 1) = 0.75, so the
      // crossing is three quarters of the way from a to b.
      const double fraction = std::fabs(offsetA) / (std::fabs(offsetA) + std::fabs(offsetB));
      CGeoPoint crossing;
      chord.GridHorzPoint(fraction * chord.GridHDistance(), crossing);
      return geo_normalised_bearing(CGeoLine(centre, crossing).GridAzimuth() + bearingOffset);
    }
    a = b;
    offsetA = offsetB;
    stationA = stationB;
  }
  return kUnset;
}

} // namespace

void BuildAvoidanceOutline(const ArmShapeInput& arm, CGeo7PTrans& body, CGeoPolyLine& outline)
{
  outline.Reset();
  CGeoPoint b = arm.boomPivot;
  CGeoPoint k = arm.bucketPivot;
  const double w = arm.width;
  const double q = std::fabs(arm.auxAhead) + std::fabs(arm.mainAhead);
  // Half the box's width: antennas 1 m left and 1 m right of the boom pivot give 0.6 * 2 = 1.2 m
  // to each side.
  const double r = 0.6 * (std::fabs(arm.auxRight) + std::fabs(arm.mainRight));
  const double g = b.Elevation() - arm.boomPivotHeightAboveTracks;
  const bool edgeDown = std::fabs(arm.attachmentAngle) < std::numbers::pi / 2;

  CGeoPoint start = arm.leftEdge;
  CGeoPoint end = arm.rightEdge;
  if (!edgeDown) {
    start = Grid(k.Northing(), k.Easting() - w / 2, k.Elevation());
    end = Grid(k.Northing(), k.Easting() + w / 2, k.Elevation());
  }
  // The corners run round the machine from the left edge along the left side, across the rear and
  // up the right side; another order would make the outline cross itself.
  outline.Add(start);
  outline.Add(Grid(b.Northing() + q, start.Easting(), g));
  outline.Add(Grid(b.Northing() + q, b.Easting() - r, g));
  outline.Add(Grid(b.Northing() - q, b.Easting() - r, g));
  outline.Add(Grid(b.Northing() - q, b.Easting() + r, g));
  outline.Add(Grid(b.Northing() + q, b.Easting() + r, g));
  outline.Add(Grid(b.Northing() + q, b.Easting() + w / 2, g));
  outline.Add(end);
  outline.Close(1);
  outline.GridTransform(body);
}

CGeo7PTrans ShiftReducedFrame(const CGeo7PTrans& body, const geo_vector& reduction)
{
  CGeo7PTrans frame;
  frame.Set(body.Origin(), body.RotX(), body.RotY(), body.RotZ(), body.ShiftX() - reduction.x,
            body.ShiftY() - reduction.y, body.ShiftZ() - reduction.z, 1.0, 0.0, 0.0);
  return frame;
}

void AddPointsAlongSegment(const CGeoPoint& from, const CGeoPoint& to, CGeoPointArray& points)
{
  CGeoPoint a = from, b = to;
  const double dn = b.Northing() - a.Northing();
  const double de = b.Easting() - a.Easting();
  const double dz = b.Elevation() - a.Elevation();
  const double length = std::sqrt(dn * dn + de * de + dz * dz);
  // A 2.5 m segment gets points at 0, 1 and 2 m (t = 0, 0.4, 0.8). With length 0 the loop body
  // never runs, so the division by length is not reached.
  for (int i = 0; i * kPointSpacing < length; ++i) {
    const double t = i * kPointSpacing / length;
    points.Add(Grid(a.Northing() + t * dn, a.Easting() + t * de, a.Elevation() + t * dz));
  }
}

void BuildAvoidancePoints(const ArmShapeInput& arm, CGeo7PTrans& body, CGeoPointArray& points)
{
  points.clear();
  points.Add(Grid(0.0, 0.0, 0.0));
  // Both offsets count from the boom pivot, so their difference places the auxiliary antenna
  // relative to the main one: -3 ahead against -2 puts it 1 m behind.
  points.Add(Grid(arm.auxAhead - arm.mainAhead, arm.auxRight - arm.mainRight, 0.0));
  if (arm.secondaryBoom) {
    AddPointsAlongSegment(arm.boomPivot, arm.boomJoint, points);
    AddPointsAlongSegment(arm.boomJoint, arm.stickPivot, points);
  } else {
    AddPointsAlongSegment(arm.boomPivot, arm.stickPivot, points);
  }
  AddPointsAlongSegment(arm.stickPivot, arm.bucketPivot, points);
  // Each segment leaves out its end, which the next segment adds as its start; the last end has no
  // successor and is added here.
  points.Add(arm.bucketPivot);
  points.Add(arm.leftEdge);
  points.Add(arm.midEdge);
  points.Add(arm.rightEdge);
  points.GridTransform(body);
}

SlewLimits FindSlewLimits(CGeoPoint centre, CGeoPoint left, CGeoPoint right, double bearing,
                          const CentrelineOffset& offsetOf)
{
  SlewLimits limits;
  double offsetC = kUnset, offsetL = kUnset, offsetR = kUnset;
  offsetOf(centre, offsetC);
  const bool stationL = offsetOf(left, offsetL);
  const bool stationR = offsetOf(right, offsetR);

  // The nearer edge starts both sweeps.
  const bool fromLeft = std::fabs(offsetR) > std::fabs(offsetL);
  const CGeoPoint start = fromLeft ? left : right;
  const double offsetStart = fromLeft ? offsetL : offsetR;
  const bool stationStart = fromLeft ? stationL : stationR;

  const double azimuth = CGeoLine(centre, start).GridAzimuth();
  // The fixed angle from edge to body: with the body at 90 degrees and the edge at 100, a crossing
  // at azimuth 130 means a body bearing of 120.
  const double bearingOffset = geo_normalised_bearing(bearing - azimuth);
  // True when the centre line runs between the centre and the starting edge, as with offsets 4 and
  // -1. The two sweeps then swap the limits they fill.
  const bool across = offsetC * offsetStart < 0.0;

  // Slewing to the left first (decreasing bearing), then to the right.
  const double leftwards =
      Sweep(centre, start, stationStart, offsetStart, -kSlewStep, bearingOffset, offsetOf);
  (across ? limits.limitB : limits.limitA) = leftwards;
  const double rightwards =
      Sweep(centre, start, stationStart, offsetStart, kSlewStep, bearingOffset, offsetOf);
  (across ? limits.limitA : limits.limitB) = rightwards;
  return limits;
}

SlewLimits FindSlewLimits(CGeoPoint centre, CGeoPoint left, CGeoPoint right, double bearing,
                          CGeoRoadIterator& steering)
{
  steering.EnableExtrapolationBeyondRoadExtents(true);
  const SlewLimits limits =
      FindSlewLimits(centre, left, right, bearing, [&steering](CGeoPoint& point, double& offset) {
        // Reset for each point, so a value left from the previous point cannot pass for a station
        // or offset of this one.
        double station = kUnset, deltaZ = kUnset, azimuth = kUnset, grade = kUnset;
        offset = kUnset;
        steering.CenterlineDeltas(point, station, offset, deltaZ, azimuth, grade, nullptr);
        return station != kUnset && offset != kUnset;
      });
  steering.EnableExtrapolationBeyondRoadExtents(false);
  return limits;
}

} // namespace excavator
