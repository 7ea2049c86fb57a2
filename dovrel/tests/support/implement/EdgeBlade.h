// A blade for the adjust-dialog tests: its edges, its point of interest, whether it has a single
// point, and its elevation at a mount point are what the test sets (an edge left unset is not
// found).
#pragma once

#include "dovrel/implement/FixedBlade.h"
#include "tessam/GeoPoint.h"

#include <optional>

namespace implementtest {

class EdgeBlade : public CFixedBlade {
public:
  using CFixedBlade::CFixedBlade;
  bool SingleEdge() override { return single; }
  bool LeftEdge(CGeoPoint& point, bool, bool) override { return Give(point, left); }
  bool RightEdge(CGeoPoint& point, bool, bool) override { return Give(point, right); }
  bool GetPrimaryPOI(CGeoPoint& point, bool) override { return Give(point, poi); }
  double GetElevation(SensorMountPoint) override { return mountElevation; }

  bool single = false;
  std::optional<double> left, right, poi;
  double mountElevation = 0.0;

private:
  static bool Give(CGeoPoint& point, const std::optional<double>& z)
  {
    if (!z)
      return false;
    point.SetGrid(geo_nee{10.0, 20.0, *z});
    return true;
  }
};

} // namespace implementtest
