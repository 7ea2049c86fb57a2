/*
 * Converts between Cartesian and geodetic positions through local copies, writing the output last,
 * so input and output may be the same object.
 */
#include "orbisk/ieObjects/IEMath.h"

#include <cmath>

namespace IEMath {
namespace {
constexpr double kA = 6378137.0;
constexpr double kE2 = 0.00669437999014;

double W(double latitude)
{
  const double s = std::sin(latitude);
  return std::sqrt(1.0 - kE2 * s * s);
}
} // namespace

double DPoint3D::Length() const { return std::sqrt(x * x + y * y + z * z); }

int _xyz2llh(const CIEPosition3D& xyz, CIEPosition3D& llh, double tolerance)
{
  const double X = xyz.x, Y = xyz.y, Z = xyz.z;
  if (X == 0.0 && Y == 0.0 && Z == 0.0)
    return 0;
  const double p = std::sqrt(X * X + Y * Y);
  // Exact for a point on the ellipsoid, where the factor is 1 - kE2; the passes below correct it
  // for height.
  double phi = std::atan2(Z, p * 0.99330562000986);
  double s = std::sin(phi);
  if (tolerance < 10.0) {
    // Lies further from any latitude than the largest tolerance that gets here, so the first pass
    // cannot settle.
    double previous = -100.0;
    for (int passes = 1;; ++passes) {
      const double w = std::sqrt(1.0 - kE2 * s * s);
      const double n = kA / w;
      phi = std::atan2(n * kE2 * s + Z, p);
      s = std::sin(phi);
      // Tested before the difference, so an eleventh pass fails even if it would have settled.
      if (passes > 10)
        return 0;
      // A NaN difference settles nothing: the pass limit ends it.
      if (std::fabs(phi - previous) <= tolerance)
        break;
      previous = phi;
    }
  }
  const double n = kA / std::sqrt(1.0 - kE2 * s * s);
  llh.x = phi;
  // Above 80 degrees the cosine nears zero, so the height comes from Z instead. At the pole s is 1
  // and n * (1 - kE2) is about 6356752.3, the polar radius, which leaves Z minus that.
  llh.z = std::fabs(phi) <= 1.3962634015954636 ? p / std::cos(phi) - n : Z / s - n + n * kE2;
  llh.y = std::atan2(Y, X);
  return 1;
}

int _llh2xyz(const CIEPosition3D& llh, CIEPosition3D& xyz)
{
  const double phi = llh.x, lambda = llh.y, h = llh.z;
  if ((phi == 0.0 && lambda == 0.0 && h == 0.0) || h == IECoords::kUndefined)
    return 0;
  const double s = std::sin(phi);
  const double n = kA / std::sqrt(1.0 - kE2 * s * s);
  xyz.x = std::cos(lambda) * (n + h) * std::cos(phi);
  xyz.y = std::sin(lambda) * std::cos(phi) * (n + h);
  xyz.z = s * (n * 0.9933056200098587 + h);
  return 1;
}

double MeridianRadius(double latitude)
{
  // W is 1 at the equator, giving 6335439.3 m, and smallest at the poles, where this radius equals
  // the prime vertical one, about 6399593.6 m.
  const double w = W(latitude);
  return 6335439.327292829 / (w * w * w);
}

double PrimeVerticalRadius(double latitude) { return kA / W(latitude); }

} // namespace IEMath
