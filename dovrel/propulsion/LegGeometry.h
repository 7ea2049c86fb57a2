// What the track models share: the place of a leg, the legs by their record names, the leg-angle
// arithmetic, the side outline of a track and the hand-out of the drawn parts.
#pragma once

#include "platform/base/String.h"
#include "tessam/GeoPoint.h"

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

struct XMLOffset2D;

namespace legs {

constexpr double kStraight = 2e+100;

// A leg's place: ahead of and right of the reference point the outline and the steering use.
struct LegOffset {
  double ahead = 0.0;
  double right = 0.0;
};

// A leg of a track model and the name its record carries.
struct NamedLeg {
  const wchar_t* name;
  LegOffset* leg;
};

// The leg of that name; null for a name that is none of them.
LegOffset* FindLeg(std::span<const NamedLeg> legs, const CString& name);
// Each record named after a leg sets that leg; other records change nothing.
void ReadLegs(std::span<const NamedLeg> legs, const std::vector<XMLOffset2D>& offsets);
// One record per leg, in the order given.
void WriteLegs(std::span<const NamedLeg> legs, std::vector<XMLOffset2D>& offsets);

// A copy of drawn part `index`; false, with `part` empty, for an index out of range or a part not
// drawn yet. The caller holds the drawing lock.
bool CopyPart(std::span<const std::vector<CGeoPoint>> parts, int index, std::vector<CGeoPoint>& part);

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
