// Where a position record puts its implement's tips: the coordinates of its points named
// "Implement Left" and "Implement Right" (the last point of each name wins), and the test that a
// coordinate is a position at all. Only the plug-ins that read the machines' implements include
// it (it needs the record types and the machine files' names of the mount points).
#pragma once

#include "nimbrel/Records.h"
#include "nimqext_plugins/common/PluginNamespace.h"
#include "pemrin/SensorMountPoint.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace NIMQ_PLUGIN_NS {

// Internal to each source that includes it: the names below are statics, and a static of an
// inline function of external linkage is one object for a program and every module it loads (a
// test program that links a plug-in's code and loads the plug-in too), which the module's
// unloading would destroy under the others.
namespace {

// An ordinate this close to zero is no position.
inline constexpr double kZeroOrdinate = 1e-8;

// True unless an ordinate of `c` is within kZeroOrdinate of zero.
inline bool IsUsablePosition(const Nimbrel::cCoordinate& c)
{
  return std::fabs(c.easting) >= kZeroOrdinate && std::fabs(c.northing) >= kZeroOrdinate &&
         std::fabs(c.elevation) >= kZeroOrdinate;
}

// Which of a record's named points count, when its list of names is longer than its list of
// coordinates.
enum class TipNames {
  // Every name counts: a last tip beyond the coordinates has no position.
  Every,
  // Only the names with a coordinate count: a tip beyond the coordinates is passed over.
  WithPosition,
};

// The positions of the record's tips; null for a tip it does not name, or has no position for.
struct ImplementTips {
  const Nimbrel::cCoordinate* left = nullptr;
  const Nimbrel::cCoordinate* right = nullptr;

  bool Found() const { return left && right; }
};

inline ImplementTips FindImplementTips(const Nimbrel::cQueryResult& record, TipNames names)
{
  static const CString leftName = IdentifierFromSensorMountPoint(SMP_IMPLEMENT_LEFT);
  static const CString rightName = IdentifierFromSensorMountPoint(SMP_IMPLEMENT_RIGHT);
  const std::size_t n = names == TipNames::Every
                            ? record.pointsOfInterest.size()
                            : std::min(record.pointsOfInterest.size(), record.coordinates.size());
  std::size_t left = n, right = n;
  for (std::size_t i = 0; i < n; ++i) {
    const std::wstring& name = record.pointsOfInterest[i].name;
    if (name == leftName.GetString())
      left = i;
    else if (name == rightName.GetString())
      right = i;
  }
  ImplementTips tips;
  if (left < record.coordinates.size())
    tips.left = &record.coordinates[left];
  if (right < record.coordinates.size())
    tips.right = &record.coordinates[right];
  return tips;
}

} // namespace

} // namespace NIMQ_PLUGIN_NS
