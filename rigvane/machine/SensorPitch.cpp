/*
 * Finds a pitch as the angle between the x and z components of the sensor's gravity vector, first
 * turning that vector by the mounting offsets unless both are zero.
 */
#include "rigvane/machine/SensorPitch.h"

#include "morvath/GeoMatrix.h"

#include <cmath>

double MountCompensatedSensorPitch(double p, double r, double mp, double mr)
{
  if (mp == 0.0 && mr == 0.0)
    return std::atan2(std::sin(p), std::cos(r) * std::cos(p));
  CGeoMatrix g(3, 1);
  g.Set(0, 0, std::sin(p));
  g.Set(1, 0, -std::sin(r) * std::cos(p));
  g.Set(2, 0, std::cos(r) * std::cos(p));
  CGeoMatrix ry(3, 3);
  ry.Set(0, 0, std::cos(mp));
  ry.Set(0, 2, std::sin(mp));
  ry.Set(1, 1, 1.0);
  ry.Set(2, 0, -std::sin(mp));
  ry.Set(2, 2, std::cos(mp));
  CGeoMatrix rx(3, 3);
  rx.Set(0, 0, 1.0);
  rx.Set(1, 1, std::cos(mr));
  rx.Set(1, 2, -std::sin(mr));
  rx.Set(2, 1, std::sin(mr));
  rx.Set(2, 2, std::cos(mr));
  // Multiplying in this order makes the roll turn act before the pitch turn.
  CGeoMatrix v = ry;
  v *= rx;
  v *= g;
  return std::atan2(v.Get(0, 0), v.Get(2, 0));
}
