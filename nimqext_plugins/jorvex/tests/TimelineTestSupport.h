// Records of the machine status report's tests: a machine seen through its primary point or
// through both implement tips, with the flag words each case chooses.
#pragma once

#include "nimbrel/Records.h"
#include "nimqext_plugins/jorvex/MachineTimeline.h"

#include <cstdint>

namespace jorvextest {

inline const wchar_t* const kLeft = L"Implement Left";
inline const wchar_t* const kRight = L"Implement Right";
// RTK fixed GNSS: a 0.1 m box.
constexpr std::uint32_t kRtkGnss = mst_rpt::kGnssPosition | mst_rpt::kRtkFixed;

// A record whose primary point (the only one) is at easting e.
inline Nimbrel::cQueryResult PrimaryAt(std::int64_t timeMs, double e, std::uint32_t logFlags = kRtkGnss,
                                       std::uint32_t veskFlags = 0)
{
  Nimbrel::cQueryResult r;
  r.time = timeMs;
  r.logFlags = logFlags;
  r.veskFlags = veskFlags;
  r.pointsOfInterest = {{L"", L"Primary"}};
  r.coordinates = {{e, 200.0, 50.0}};
  r.primaryIndex = 0;
  return r;
}

// A record with both implement tips, the left at easting l and the right at easting r, and no
// primary point.
inline Nimbrel::cQueryResult TipsAt(std::int64_t timeMs, double l, double r,
                                    std::uint32_t logFlags = kRtkGnss)
{
  Nimbrel::cQueryResult result;
  result.time = timeMs;
  result.logFlags = logFlags;
  result.pointsOfInterest = {{L"Blade", kLeft}, {L"Blade", kRight}};
  result.coordinates = {{l, 200.0, 50.0}, {r, 200.0, 50.0}};
  result.primaryIndex = -1;
  return result;
}

// A record without a usable point.
inline Nimbrel::cQueryResult NoPoint(std::int64_t timeMs)
{
  Nimbrel::cQueryResult r;
  r.time = timeMs;
  r.logFlags = kRtkGnss;
  r.primaryIndex = -1;
  return r;
}

} // namespace jorvextest
