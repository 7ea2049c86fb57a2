// Three control points about 52 N 5 E with site grid coordinates, named prefix1 to prefix3 and
// used horizontally and vertically; `northShift` moves their grid positions north.
#pragma once

#include "morvath/RedUruvoformation.h"

#include <cmath>
#include <cwchar>
#include <gtest/gtest.h>

namespace velmora::test {

inline void CalibrateAround52North(CRedUruvoformation& t, const wchar_t* prefix, double northShift = 0.0)
{
  constexpr double kDeg = 3.14159265358979323846 / 180.0;
  const double r = 6378137.0;
  const double lats[3] = {52.0, 52.004, 52.001}, lons[3] = {5.0, 5.001, 5.006};
  for (int i = 0; i < 3; ++i) {
    morvath_CalibrationPoint p{};
    std::swprintf(p.name, 32, L"%ls%d", prefix, i + 1);
    p.wgs84 = geo_llh{lats[i] * kDeg, lons[i] * kDeg, 45.0 + i};
    p.local = geo_nee{10000.0 + northShift + (lats[i] - 52.0) * kDeg * r,
                      20000.0 + (lons[i] - 5.0) * kDeg * r * std::cos(52.0 * kDeg), 2.0 + i};
    p.alternate = p.projected = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
    p.hResidual = p.vResidual = GEO_UNSET;
    p.flags = CALPT_HORIZONTAL | CALPT_VERTICAL | CALPT_HAS_WGS84;
    morvath_Error error{};
    ASSERT_EQ(t.AddPoint(&p, &error), 1);
  }
}

} // namespace velmora::test
