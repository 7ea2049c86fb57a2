/*
 * Works out where a worn cutting edge lies, treating the moldboard as a circular arc. The arc's
 * radius limits the distance that can be stored and corrects the edge's angle, which then splits
 * that distance into vertical and horizontal parts. While no distance is measured, the stored
 * new-edge lengths are returned instead.
 */
#include "rigvane/calibration/BladeWear.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// asin of a ratio that rounding or stored data may put just outside -1..1.
double SafeAsin(double ratio)
{
  // std::clamp would pass NaN on, so it is turned into 0 first.
  if (std::isnan(ratio))
    return 0.0;
  return std::asin(std::clamp(ratio, -1.0, 1.0));
}

} // namespace

void CBladeWear::Load(const std::vector<double>& values)
{
  m_values.fill(0.0);
  for (size_t i = 0; i < values.size() && i < m_values.size(); ++i)
    m_values[i] = values[i];
}

std::vector<double> CBladeWear::Values() const
{
  return {m_values.begin(), m_values.end()};
}

double CBladeWear::ArcRadius() const
{
  const double sagitta = m_values[kSagitta];
  const double chord = m_values[kChord];
  // A chord of 1.0 and a sagitta of 0.1 give 1.25 + 0.05 = 1.3.
  if (sagitta > 0 && chord > 0)
    return chord * chord / (8.0 * sagitta) + sagitta / 2.0;
  return 0.0;
}

bool CBladeWear::SetCurrentSlopeDistance(double distance)
{
  const double diameter = 2.0 * ArcRadius();
  // The negated test also rejects NaN. With no radius known there is no upper limit.
  if (!(distance > 0) || (diameter > 0 && distance > diameter))
    return false;
  m_values[kCurrent] = distance;
  return true;
}

double CBladeWear::EdgeAngle() const
{
  const double chord = m_values[kChord];
  const double chordAngle = chord > 0 ? SafeAsin(m_values[kVerticalNew] / chord) : 0.0;
  const double current = m_values[kCurrent];
  if (!(current > 0))
    return chordAngle;
  const double radius = ArcRadius();
  // The angle between a chord of length x and the circle's tangent at its end.
  auto along = [radius](double x) {
    return radius > 0 ? std::numbers::pi / 2 - SafeAsin(x / (2.0 * radius)) : 0.0;
  };
  // A shorter chord gets a larger angle: with radius 1.3, chord 1.0 and current 0.9 about 0.041
  // rad is added. Without a radius both terms are 0 and the chord's own angle stands.
  return chordAngle + (along(current) - along(chord));
}

double CBladeWear::VerticalToEdge() const
{
  const double current = m_values[kCurrent];
  return current > 0 ? current * std::sin(EdgeAngle()) : m_values[kVerticalNew];
}

double CBladeWear::HorizontalToEdge() const
{
  const double current = m_values[kCurrent];
  return current > 0 ? current * std::cos(EdgeAngle()) : m_values[kHorizontalNew];
}
