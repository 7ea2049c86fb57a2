// What the track models share: the place of a leg, the leg-angle arithmetic and the side outline
// of a track.
#pragma once

#include "tessam/GeoPoint.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace legs {

constexpr double kStraight = 2e+100;

// A leg's place: ahead of and right of the reference point the outline and the steering use.
struct LegOffset {
  double ahead = 0.0;
  double right = 0.0;
};

// With cross-track only a turning leg is given this angle, keeping only its sign.
constexpr double kCrossTrackOnlyAngle = 1e-6;

inline bool IsStraight(double radius)
{
  return std::fabs(radius) == kStraight;
}

// How far a steer point `offsetAhead` ahead of the reference sits inside a curve of `radius`:
// 0 without a steer offset ahead, or when the radius is too tight to reach it.
inline double SteerOffsetBend(double offsetAhead, double radius)
{
  if (offsetAhead == 0.0 || IsStraight(radius))
    return 0.0;
  const double bend = offsetAhead * std::tan(std::asin(offsetAhead / radius));
  return std::isfinite(bend) ? bend : 0.0;
}

// atan(along / across), a quarter turn across nothing.
inline double AngleOver(double along, double across)
{
  return across == 0.0 ? std::numbers::pi / 2 : std::atan(along / across);
}

inline double CrossTrackOnlyAngle(double angle)
{
  return angle < 0.0 ? -kCrossTrackOnlyAngle : angle > 0.0 ? kCrossTrackOnlyAngle : 0.0;
}

// The side view of a track of height 0.54 in the plane of easting 0: the ground run of length
// `straight` from `front` back, up round the rear end through 30-degree steps, the top run
// forward, and down round the front end; 14 vertices starting at (front, ground).
std::vector<CGeoPoint> SideOutline(double front, double straight, double ground);

constexpr double kTrackHeight = 0.54;

} // namespace legs
