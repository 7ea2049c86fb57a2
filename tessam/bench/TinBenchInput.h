// The input of the TIN benchmarks: one million random points over a 10 km square (seeded, so every
// run and every benchmark sees the same points), and the TIN built from them once per run.
#pragma once

#include "tessam/GeoTIN.h"

#include <memory>
#include <random>
#include <vector>

namespace tinbench {

constexpr int kPoints = 1000000;
constexpr double kSize = 10000.0;

inline const std::vector<geo_nee>& Points()
{
  static const std::vector<geo_nee> points = [] {
    std::mt19937_64 rng(2026);
    std::uniform_real_distribution<double> u(0.0, kSize);
    std::vector<geo_nee> p(kPoints);
    for (geo_nee& q : p)
      q = geo_nee{u(rng), u(rng), u(rng) * 0.01};
    return p;
  }();
  return points;
}

inline CGeoTIN& BuiltTin()
{
  static std::unique_ptr<CGeoTIN> tin = [] {
    auto t = std::make_unique<CGeoTIN>();
    t->AddPoints(kPoints, Points().data(), nullptr, GEOTIN_PT_ACTIVE);
    t->Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr);
    return t;
  }();
  return *tin;
}

} // namespace tinbench
