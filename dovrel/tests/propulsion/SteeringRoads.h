// Steering roads for the propulsion tests, each built in the test and then read back from its
// RD3 image, so the propulsion steers by a road as a design file gives it. Every road starts at
// station 0 at (kN0, kE0) heading grid north; the answers are closed forms of the geometry.
#pragma once

#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPoint.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoSpiral.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace steeringtest {

constexpr double kN0 = 5000.0, kE0 = 3000.0;
constexpr double kStraight = 2e+100;
// The arc road: a straight of kLead, a right arc of kRadius over kArcLength, a straight after.
constexpr double kLead = 100.0;
constexpr double kRadius = 50.0;
constexpr double kArcLength = 60.0;
constexpr double kTail = 100.0;
// The spiral road: a straight of kLead, then an entry spiral to kSpiralRadius over kSpiralLength.
constexpr double kSpiralRadius = 100.0;
constexpr double kSpiralLength = 40.0;

// The road as its RD3 image reads back.
inline std::unique_ptr<CGeoRoad> ThroughRD3(CGeoRoad& built)
{
  std::vector<std::uint8_t> image;
  auto road = std::make_unique<CGeoRoad>();
  georoad_Error error{};
  if (!built.WriteToMemory(image) || !road->ReadFromMemory(image.data(), image.size(), &error))
    return nullptr;
  return road;
}

inline std::unique_ptr<CGeoRoad> StraightRoad(double length = 200.0)
{
  CGeoRoad road;
  road.SetPOBInfo(0.0, kN0, kE0, 20.0, false);
  CGeoLine line(road.EndPtHorizontal(), 0.0, length, 0.0);
  road.AddHorizontal(georoad_HorzLine, &line);
  return ThroughRD3(road);
}

// The lead and the right arc of kRadius that the arc and compound roads start with.
inline void AddLeadAndArc(CGeoRoad& road)
{
  road.SetPOBInfo(0.0, kN0, kE0, 20.0, false);
  CGeoLine lead(road.EndPtHorizontal(), 0.0, kLead, 0.0);
  road.AddHorizontal(georoad_HorzLine, &lead);
  CGeoArc arc(road.EndPtHorizontal(), 0.0, kRadius, kArcLength, geodef_TurnRight, 0.0);
  road.AddHorizontal(georoad_HorzArc, &arc);
}

inline std::unique_ptr<CGeoRoad> ArcRoad()
{
  CGeoRoad road;
  AddLeadAndArc(road);
  CGeoLine tail(road.EndPtHorizontal(), road.EndAzimuthHorizontal(), kTail, 0.0);
  road.AddHorizontal(georoad_HorzLine, &tail);
  return ThroughRD3(road);
}

// The compound road: the arc road's lead and arc, then straight on into a wider right arc of
// kSecondRadius over kArcLength.
constexpr double kSecondRadius = 100.0;

inline std::unique_ptr<CGeoRoad> CompoundRoad()
{
  CGeoRoad road;
  AddLeadAndArc(road);
  CGeoArc wider(road.EndPtHorizontal(), road.EndAzimuthHorizontal(), kSecondRadius, kArcLength, geodef_TurnRight,
                0.0);
  road.AddHorizontal(georoad_HorzArc, &wider);
  return ThroughRD3(road);
}

inline std::unique_ptr<CGeoRoad> SpiralRoad()
{
  CGeoRoad road;
  road.SetPOBInfo(0.0, kN0, kE0, 20.0, false);
  CGeoLine lead(road.EndPtHorizontal(), 0.0, kLead, 0.0);
  road.AddHorizontal(georoad_HorzLine, &lead);
  CGeoEntrySpiral spiral(road.EndPtHorizontal(), 0.0, geodef_TurnRight, kSpiralRadius, kSpiralLength, kStraight);
  road.AddHorizontal(georoad_HorzEntrySpiral, &spiral);
  return ThroughRD3(road);
}

// The point at a station and offset (right positive) of the straight lead of every road.
inline CGeoPoint OnLead(double station, double offset, double elevation = 100.0)
{
  return CGeoPoint(kN0 + station, kE0 + offset, elevation);
}

// The point at a station and offset of the arc road's arc (station from kLead to kLead +
// kArcLength); the arc's centre lies kRadius right of the lead's end.
inline CGeoPoint OnArc(double station, double offset, double elevation = 100.0)
{
  const double phi = (station - kLead) / kRadius;
  const double rho = kRadius - offset;
  return CGeoPoint(kN0 + kLead + rho * std::sin(phi), kE0 + kRadius - rho * std::cos(phi), elevation);
}

// The alignment azimuth on the arc at a station.
inline double ArcAzimuth(double station)
{
  return (station - kLead) / kRadius;
}

} // namespace steeringtest
