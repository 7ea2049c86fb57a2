#include "pemrin/machinefile/ExcavatorAttachmentValues.h"

#include <algorithm>
#include <cmath>

void UpdateCalculatedValues(double sensorRotationOffset, double length, double tiltPivotOffset,
                            unsigned short flags, double& calculatedAngle, double& calculatedDistance)
{
  calculatedAngle = 0.0;
  calculatedDistance = 0.0;
  if ((flags & 1) == 0)
    return;
  const double a = length;
  const double b = tiltPivotOffset;
  const double g = sensorRotationOffset;
  const double s = a * a + b * b;
  const double t = 2.0 * a * b * std::cos(g);
  if (!(s > t))
    return;
  // Law of cosines for the third side, law of sines for the angle opposite the length.
  calculatedDistance = std::sqrt(s - t);
  // The ratio is the sine of the angle sought; rounding can carry it past 1 when that angle is a
  // right angle, so it is held to [-1, 1].
  calculatedAngle = std::asin(std::clamp(std::sin(g) * a / calculatedDistance, -1.0, 1.0));
}
