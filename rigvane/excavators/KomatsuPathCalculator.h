// KomatsuPathCalculator: the last two positions of a point that moves with the crawler (the
// machine interface's origin), each with the pitch, roll and heading given with it, and the grid
// bearing of the travel between them. A point is taken only once it lies at least 2 cm (in plan)
// from the newest one, so a machine standing still keeps its last two points.
//
// Not thread-safe: its owner feeds and reads it under its own lock.
#pragma once

#include "tessam/GeoPoint.h"

#include <deque>

class KomatsuPathCalculator {
public:
  KomatsuPathCalculator();
  virtual ~KomatsuPathCalculator();

  virtual void AddPoint(const CGeoPoint& point, double pitch, double roll, double heading);
  // Clockwise from grid north, radians, of the travel from the older to the newer point, in
  // [0, 2π] (due north is 2π); 0 with fewer than two points.
  virtual double PathHeading();
  // The newest point and its values; a default point and zeros when there is none.
  virtual CGeoPoint LatestPoint();
  virtual double LatestPitch();
  virtual double LatestRoll();
  virtual double LatestHeading();

  int Count() const { return static_cast<int>(m_points.size()); }

private:
  struct PathRecord {
    CGeoPoint point;
    double pitch;
    double roll;
    double heading;
  };
  std::deque<PathRecord> m_points; // newest first
  int m_maxCount = 2;
  double m_minSpacing = 0.02;
};
