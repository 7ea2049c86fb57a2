// The mastless dozer's outline lists, worked out from the blade's sensor offsets alone (no
// machine needed): the nine lists of the base dozer in their order, filled from a body whose
// antenna position is known from the installation measurements and tracks sized from the blade
// and antenna offsets. Machine frame: northing forward, easting to the right, elevation up.
#pragma once

#include "tessam/GeoPoint.h"

#include <array>
#include <vector>

namespace mastless_drawing {

// The lists, in the base dozer's order; the third profile outline stays empty.
enum Outline : int {
  kFirstProfile = 0, // body side, 7 points
  kTrackSide = 1,    // 14 points
  kSecondProfile = 2, // 5 points
  kThirdProfile = 3,  // empty
  kFourthProfile = 4, // 5 points
  kLeftTrack = 5,     // plan, 4 points
  kRightTrack = 6,    // plan, 4 points
  kBody = 7,          // plan, 4 points
  kCab = 8,           // plan, 6 points
  kOutlineCount = 9,
};

// Where the position sensor sits.
enum class Mount {
  BodyFrontAndRear, // two antennas on the body
  OtherOnBody,      // one antenna on the body
  OffBody,          // a mast on the blade
};

// What the outlines are built from (blade values, metres).
struct OutlineInput {
  double width = 0.0;
  double sensorOffsetAbove = 0.0;
  double sensorOffsetAhead = 0.0;
  double sensorOffsetRight = 0.0;
  double auxSensorOffsetAhead = 0.0;
  Mount mount = Mount::OtherOnBody;
  // The blade's middle edge in blade coordinates (the reference off the body).
  CGeoPoint midEdge;
};

// The dimensions the lists are drawn with.
struct OutlineDimensions {
  double k = 0.0;  // blade width / 3
  double V = 0.0;  // the vertical drawing unit (blade width / 3)
  double r = 0.0;  // track radius
  double s = 0.0;  // r sin 30°
  double c = 0.0;  // r - r cos 30°
  double T = 0.0;  // blade back to body antenna
  double A0 = 0.0; // body length before adjustment
  double A = 0.0;  // body length of the plan outlines
  CGeoPoint R, R1, R2, C;
};

OutlineDimensions Dimensions(const OutlineInput& input);
std::array<std::vector<CGeoPoint>, kOutlineCount> Outlines(const OutlineInput& input);

} // namespace mastless_drawing
