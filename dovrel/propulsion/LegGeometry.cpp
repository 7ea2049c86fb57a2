#include "dovrel/propulsion/LegGeometry.h"

namespace legs {

std::vector<CGeoPoint> SideOutline(double front, double straight, double ground)
{
  constexpr double kEndRadius = kTrackHeight / 2;
  constexpr double kDegree = std::numbers::pi / 180.0;
  const double rear = front - straight;
  const double centre = ground + kEndRadius;
  std::vector<CGeoPoint> outline;
  outline.push_back(CGeoPoint(front, 0.0, ground));
  outline.push_back(CGeoPoint(rear, 0.0, ground));
  for (int a = 30; a <= 150; a += 30)
    outline.push_back(CGeoPoint(rear - kEndRadius * std::sin(a * kDegree), 0.0,
                                centre - kEndRadius * std::cos(a * kDegree)));
  outline.push_back(CGeoPoint(rear, 0.0, ground + kTrackHeight));
  outline.push_back(CGeoPoint(front, 0.0, ground + kTrackHeight));
  for (int a = 30; a <= 150; a += 30)
    outline.push_back(CGeoPoint(front + kEndRadius * std::sin(a * kDegree), 0.0,
                                centre + kEndRadius * std::cos(a * kDegree)));
  return outline;
}

} // namespace legs
