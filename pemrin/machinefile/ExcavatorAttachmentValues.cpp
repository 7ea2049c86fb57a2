#include "pemrin/machinefile/ExcavatorAttachmentValues.h"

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
  calculatedAngle = std::asin(std::sin(g) * a / calculatedDistance);
}
