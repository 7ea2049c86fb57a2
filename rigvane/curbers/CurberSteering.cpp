// CCurber: steering of the tracks from the mold's position on the steering road.
#include "rigvane/curbers/Curber.h"

CGeoPoint CCurber::RightControlOffset()
{
  double ahead = 0.0;
  double right = 0.0;
  LegOffset(L"Front Left Leg", ahead, right);
  return CGeoPoint(ahead, right, 0.0);
}
