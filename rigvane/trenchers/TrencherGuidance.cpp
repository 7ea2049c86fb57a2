// CTrencher: the closed-form steps of its heading and steering.
#include "rigvane/trenchers/Trencher.h"

#include "pemrin/QuantityUnits.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <numbers>

namespace {

// Below this plan distance two antennas give no heading correction.
constexpr double kShortestBaseline = 0.01;
// The propulsion's radius on a straight.
constexpr double kStraight = 2e100;

} // namespace

double CTrencher::HeadingCorrection(double previous, double mainOffsetRight, double auxOffsetRight,
                                    double distance)
{
  if (auxOffsetRight == mainOffsetRight || !(distance > kShortestBaseline))
    return previous;
  const double sine = (mainOffsetRight - auxOffsetRight) / distance;
  // Offsets wider apart than the antennas stand (a wrong set-up): no correction can be made.
  if (!(std::fabs(sine) <= 1.0))
    return previous;
  return -std::asin(sine);
}

double CTrencher::ReversedHeading(double sensorHeading)
{
  return geo_normalised_bearing(sensorHeading + std::numbers::pi);
}

bool CTrencher::IsReversingAgainst(double heading, double pathHeading)
{
  return std::fabs(geo_grid_divergence(heading, pathHeading)) > std::numbers::pi / 2.0;
}

double CTrencher::SoftWandRatio(double softWand, double length, double planLength)
{
  if (softWand == 0.0)
    return -1.0;
  return -(1.0 + (planLength - length) / std::fabs(softWand));
}

double CTrencher::CurveCorrection(double radius, double insideAhead, double insideRight,
                                  double additionalSteerOffset, double planLength, double trackLength)
{
  if (radius == kStraight)
    return 0.0;
  const double d = std::fabs(radius - (insideRight + additionalSteerOffset));
  double angle = d == 0.0 ? std::numbers::pi / 2.0 : std::atan((planLength + insideAhead) / d);
  if (radius < 0.0)
    angle = -angle;
  return std::tan(angle) * (trackLength / 2.0);
}

CString CTrencher::CrossTrackText(double bodyCrossTrack)
{
  CString text = bodyCrossTrack >= 0.0 ? L"< " : L"> ";
  if (CQuantityUnits* units = CQuantityUnits::Instance()) {
    wchar_t buffer[64] = {};
    units->FormatHDistance(std::fabs(bodyCrossTrack), units->DistancePrecision(), buffer, 64);
    text += buffer;
  }
  return text;
}
