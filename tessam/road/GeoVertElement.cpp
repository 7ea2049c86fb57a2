/*
 * Stateless arithmetic relating a parabola's K value, length and PVI distance through the
 * difference of two grades.
 */
#include "tessam/road/GeoVertElement.h"

double CGeoVertSymParabola::GetParabolaLength(double k, double gradeA, double gradeB)
{
  return k * (gradeA - gradeB);
}

double CGeoVertSymParabola::GetKvConstant(double x, double gradeA, double gradeB)
{
  // The grades must differ; a negative difference flips K's sign.
  return 2 * x / (gradeA - gradeB);
}

double CGeoVertSymParabola::GetPVIElevation(double k, double gradeA, double gradeB)
{
  // Squared below, so swapping the grades changes nothing.
  const double d = gradeA - gradeB;
  return k * d * d / 8;
}

double CGeoVertSymParabola::GetKvConstantByElevation(double e, double gradeA, double gradeB)
{
  const double d = gradeA - gradeB;
  return 800 * e / (d * d);
}
