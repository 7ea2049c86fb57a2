// Roads with templates for the road-surface, file, TIN and isolation tests.
#pragma once

#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoTemplate.h"

#include "RoadTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace roadtest {

constexpr double kCrossFall = 0.02; // the formation falls outward by 2 %
constexpr double kHalfWidth = 3.5;
constexpr double kSlopeAngle = 0.4636476090008061; // atan(0.5), cut and fill
constexpr double kDitch = 1.0;

// A template of one grade element falling outward, named "EP", and optionally a side slope.
inline CGeoTemplate FormationTemplate(const wchar_t* name, double width = kHalfWidth, bool sideSlope = true,
                                      double fall = kCrossFall)
{
  CGeoTemplate t;
  t.SetName(CString(name));
  const double grade[2] = {std::atan(-fall), width};
  t.AddElement(geotemp_Grade, grade);
  t.SetElementFeatureName(0, CString(L"EP"));
  if (sideSlope) {
    const double slope[3] = {kSlopeAngle, kSlopeAngle, kDitch};
    t.AddElement(geotemp_SideSlope, slope);
  }
  return t;
}

// A straight road due north from (N 1000, E 2000), stations 0 to `length`, with a profile rising
// by `rise` per unit (linear), and the formation template applied on both sides at both ends.
inline void StraightRoad(CGeoRoad& road, double length = 200.0, double rise = 0.01, bool sideSlope = true)
{
  RoadBuilder(road, 1000, 2000, 0.0).Line(length);
  ASSERT_EQ(road.AddVertical(georoad_VertPoint, 0.0, 100.0, 0, nullptr), 1);
  ASSERT_EQ(road.AddVertical(georoad_VertPoint, length, 100.0 + rise * length, 0, nullptr), 1);
  CGeoTemplate t = FormationTemplate(L"T", kHalfWidth, sideSlope);
  road.AddTemplate(&t);
  road.AddTemplateApplication(CString(L"T"), 0.0, geodef_BothSides);
  road.AddTemplateApplication(CString(L"T"), length, geodef_BothSides);
}

// The design elevation of the straight road at a station and signed offset on the formation.
inline double StraightDesign(double station, double offset, double rise = 0.01)
{
  return 100.0 + rise * station - kCrossFall * std::fabs(offset);
}

} // namespace roadtest
