// Enumerations shared by the horizontal elements and the road: turn direction and road side.
#pragma once

#include <cstdint>

// Turn direction of a horizontal element.
enum geodef_Direction : std::int32_t {
  geodef_TurnLeft = 0,  // anticlockwise: the azimuth decreases along the element
  geodef_TurnRight = 1, // clockwise: the azimuth increases along the element
};

// Side of a road, looking in the direction of increasing station.
enum geodef_RoadSide : std::int32_t {
  geodef_LeftSide = 1,  // negative offsets
  geodef_RightSide = 2, // positive offsets
  geodef_BothSides = 3,
};
