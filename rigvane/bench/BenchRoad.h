// The steering road the machine library's benchmarks share: a thousand elements of 10 m, lines
// and arcs of 250 m by turns, the arcs bending right and left by turns, from (5000, 3000) north,
// read back from its RD3 image as a design file gives it; points beside its elements' starts; and
// the median of a benchmark's ratios.
#pragma once

#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoad.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace rigvanebench {

constexpr int kRoadElements = 1000;

// `starts` and `azimuths` get where each element begins.
inline std::unique_ptr<CGeoRoad> ThousandElementRoad(std::vector<CGeoPoint>& starts, std::vector<double>& azimuths)
{
  constexpr double kElementLength = 10.0;
  constexpr double kArcRadius = 250.0;
  auto road = std::make_unique<CGeoRoad>();
  road->SetPOBInfo(0.0, 5000.0, 3000.0, 20.0, false);
  for (int i = 0; i < kRoadElements; ++i) {
    // An empty road has no azimuth yet: it starts north.
    const double azimuth = i == 0 ? 0.0 : road->EndAzimuthHorizontal();
    starts.push_back(road->EndPtHorizontal());
    azimuths.push_back(azimuth);
    if (i % 2 == 0) {
      CGeoLine line(road->EndPtHorizontal(), azimuth, kElementLength, 0.0);
      road->AddHorizontal(georoad_HorzLine, &line);
    } else {
      CGeoArc arc(road->EndPtHorizontal(), azimuth, kArcRadius, kElementLength,
                  i % 4 == 1 ? geodef_TurnRight : geodef_TurnLeft, 0.0);
      road->AddHorizontal(georoad_HorzArc, &arc);
    }
  }
  return steeringtest::ThroughRD3(*road);
}

// A point `right` metres right of each element's start (left when negative) at `elevation`.
inline std::vector<CGeoPoint> RightOfStarts(const std::vector<CGeoPoint>& starts, const std::vector<double>& azimuths,
                                            double right, double elevation)
{
  std::vector<CGeoPoint> points;
  points.reserve(starts.size());
  for (std::size_t i = 0; i < starts.size(); ++i) {
    CGeoLine across(starts[i], azimuths[i] + M_PI / 2.0, right, 0.0);
    CGeoPoint at = across.EndPt();
    at.SetGridElevation(elevation);
    points.push_back(at);
  }
  return points;
}

inline double Median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

} // namespace rigvanebench
