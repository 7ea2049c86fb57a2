#include "rigvane/excavators/KomatsuPathCalculator.h"

#include <cmath>
#include <numbers>

KomatsuPathCalculator::KomatsuPathCalculator() = default;

KomatsuPathCalculator::~KomatsuPathCalculator() = default;

void KomatsuPathCalculator::AddPoint(const CGeoPoint& point, double pitch, double roll, double heading)
{
  double distance = m_minSpacing;
  if (!m_points.empty()) {
    CGeoPoint newest = m_points.front().point;
    CGeoPoint given = point;
    distance = std::hypot(given.Northing() - newest.Northing(), given.Easting() - newest.Easting());
  }
  if (distance < m_minSpacing)
    return;
  m_points.push_front(PathRecord{point, pitch, roll, heading});
  while (static_cast<int>(m_points.size()) > m_maxCount)
    m_points.pop_back();
}

double KomatsuPathCalculator::PathHeading()
{
  if (m_points.size() < 2)
    return 0.0;
  CGeoPoint newest = m_points.front().point;
  CGeoPoint oldest = m_points.back().point;
  constexpr double kPi = std::numbers::pi;
  // The angle of the vector from the newest to the oldest point, turned into a bearing of the
  // opposite direction: the travel.
  const double theta = std::atan2(oldest.Northing() - newest.Northing(), oldest.Easting() - newest.Easting());
  double heading = kPi - theta + kPi / 2.0;
  if (heading < 0.0)
    heading += 2.0 * kPi;
  else if (heading > 2.0 * kPi)
    heading -= 2.0 * kPi;
  return heading;
}

CGeoPoint KomatsuPathCalculator::LatestPoint()
{
  return m_points.empty() ? CGeoPoint() : m_points.front().point;
}

double KomatsuPathCalculator::LatestPitch()
{
  return m_points.empty() ? 0.0 : m_points.front().pitch;
}

double KomatsuPathCalculator::LatestRoll()
{
  return m_points.empty() ? 0.0 : m_points.front().roll;
}

double KomatsuPathCalculator::LatestHeading()
{
  return m_points.empty() ? 0.0 : m_points.front().heading;
}
