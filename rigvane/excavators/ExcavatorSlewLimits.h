// The excavator's shapes for the machine's avoidance check and its slew-limit search, as free
// functions over one reading of the arm's reference points, so that the avoidance thread builds
// each shape from the points as they were when it read them while the event thread moves them.
//
// Frames: the inputs are machine-frame points (northing ahead along the body, easting to the
// right, elevation up; origin at the main antenna in 3D, at the centre of rotation in 2D); the
// shapes come out in grid coordinates through the body frame. The slew-limit search works in grid
// coordinates throughout. Angles are radians; 2e-308 marks a value that is not set.
#pragma once

#include "tessam/GeoPoint.h"

#include <functional>

class CGeo7PTrans;
class CGeoPointArray;
class CGeoPolyLine;
class CGeoRoadIterator;

namespace excavator {

// What the two shapes are made of, all in the machine frame.
struct ArmShapeInput {
  CGeoPoint boomPivot;
  CGeoPoint boomJoint; // equals boomPivot without a secondary boom
  CGeoPoint stickPivot;
  CGeoPoint bucketPivot;
  bool secondaryBoom = false;
  double attachmentAngle = 0.0; // of the attachment, as the kinematics keep it
  double width = 0.0;           // of the attachment
  CGeoPoint leftEdge, midEdge, rightEdge;
  double mainAhead = 0.0, mainRight = 0.0; // antenna offsets from the boom pivot
  double auxAhead = 0.0, auxRight = 0.0;
  double boomPivotHeightAboveTracks = 0.0;
};

// The closed outline of the machine: the cutting edge (or, with the attachment curled back past
// a quarter turn, the bucket pivot's width) and a box about the boom pivot at track level,
// 2q long (q = the sum of the antennas' ahead offsets) and 1.2 times the antennas' lateral
// spread wide. Replaces `outline`.
void BuildAvoidanceOutline(const ArmShapeInput& arm, CGeo7PTrans& body, CGeoPolyLine& outline);

// `body` with its origin and three rotations and its shifts (east, north, up) less `reduction`
// (x, y, z), scale 1: the frame of a machine whose receiver reports a point offset from the
// antenna the body frame is built on.
CGeo7PTrans ShiftReducedFrame(const CGeo7PTrans& body, const geo_vector& reduction);

// The main and auxiliary antennas, points every metre along the boom (both pieces), the stick,
// the bucket pivot and the three edge points. Replaces `points`.
void BuildAvoidancePoints(const ArmShapeInput& arm, CGeo7PTrans& body, CGeoPointArray& points);

// Appends the points at 0, 1, 2 ... m of slope distance from `from` towards `to` while less than
// the segment's length (the end itself is not added; a segment of no length adds nothing).
void AddPointsAlongSegment(const CGeoPoint& from, const CGeoPoint& to, CGeoPointArray& points);

// The signed cross-track offset of a grid point from the steering alignment's centre line; false
// when the point has no station on it.
using CentrelineOffset = std::function<bool(CGeoPoint& point, double& offset)>;

struct SlewLimits {
  double limitA = 2e-308;
  double limitB = 2e-308;
};

// The body bearings at which the nearer edge of the bucket, slewing about the centre of rotation
// `centre`, reaches the centre line: one sweep in 15 degree steps each way, at most 24 steps
// (a full turn) each; a sweep that finds no crossing leaves its limit unset.
SlewLimits FindSlewLimits(CGeoPoint centre, CGeoPoint left, CGeoPoint right, double bearing,
                          const CentrelineOffset& offsetOf);
// The same against a road iterator, whose extrapolation beyond the road's extents is on for the
// search and off afterwards.
SlewLimits FindSlewLimits(CGeoPoint centre, CGeoPoint left, CGeoPoint right, double bearing,
                          CGeoRoadIterator& steering);

} // namespace excavator
