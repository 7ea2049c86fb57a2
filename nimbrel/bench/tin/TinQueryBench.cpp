// The TIN query's surface steps on a working grid of 1,000,000 cells (1000 x 1000 at 1 m, every
// cell holding an elevation of a gently rolling surface) and a design rectangle over it: the
// cells become the points of a TIN, which is triangulated, trimmed of long triangles and clipped
// to the design (cTarvelloTinQueryImpl::BuildAsBuiltTin, what the query's worker runs after its
// sweep). The reference is the triangulation of the same points alone: the cell centres added
// to a TIN at once and triangulated with the same switches. Rounds are interleaved pairs, the
// order of the pair alternating; the bench prints the steps' time over the reference's, as the
// ratio of the minima and of the medians, and the share of each step (from the progress values
// the steps report) over the reference's median.
//
//   nimbrel_tin_bench [--rounds N] [--side CELLS]
#include "nimbrel/TarvelloTinQueryImpl.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kE0 = 1000, kN0 = 2000;

double Seconds(Clock::time_point from, Clock::time_point to)
{
  return std::chrono::duration<double>(to - from).count();
}

double Median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

float Elevation(int column, int row)
{
  return static_cast<float>(100 + 2 * std::sin(column / 50.0) + 3 * std::cos(row / 70.0));
}

std::unique_ptr<CGeoZGrid> MakeGrid(int side)
{
  auto grid = std::make_unique<CGeoZGrid>();
  grid->SetGrid(kE0, kN0, 0.0, 1.0, side, side);
  for (int c = 0; c < side; ++c)
    for (int r = 0; r < side; ++r) {
      const float z = Elevation(c, r);
      grid->SetValue(c, r, &z, nullptr, nullptr, nullptr, nullptr);
    }
  return grid;
}

// The design: a rectangle one cell wider than the grid on every side, two triangles.
std::unique_ptr<CGeoTIN> MakeDesign(int side)
{
  const double e1 = kE0 + side + 1, n1 = kN0 + side + 1, e0 = kE0 - 1, n0 = kN0 - 1;
  const double points[] = {e0, n0, 0, e1, n0, 0, e1, n1, 0, e0, n1, 0};
  const int triangles[] = {0, 1, 2, 0, 2, 3};
  auto design = std::make_unique<CGeoTIN>();
  geotin_Error error = geotin_NoError;
  if (!design->SetTINData(points, 4, triangles, 2, nullptr, 0, nullptr, nullptr, &error))
    return nullptr;
  return design;
}

// The cell centres with their elevations, as the steps make them into points.
std::vector<geo_nee> Centres(CGeoZGrid& grid, int side)
{
  std::vector<geo_nee> points;
  points.reserve(static_cast<std::size_t>(side) * side);
  for (int c = 0; c < side; ++c)
    for (int r = 0; r < side; ++r)
      points.push_back(grid.GridCellCentreNEZ(c, r));
  return points;
}

struct StepTimes {
  double total = 0;
  std::map<int, double> atProgress; // seconds from the start to each progress value
};

StepTimes RunSteps(const CGeoZGrid& source, CGeoTIN& design, std::size_t& points)
{
  auto grid = std::make_unique<CGeoZGrid>(source);
  StepTimes t;
  const auto start = Clock::now();
  auto tin = Nimbrel::cTarvelloTinQueryImpl::BuildAsBuiltTin(
      std::move(grid), design, 1.0, L"Bench",
      [&](int percent) { t.atProgress[percent] = Seconds(start, Clock::now()); });
  t.total = Seconds(start, Clock::now());
  points = tin ? tin->NumberOfPoints() : 0;
  return t;
}

double RunReference(const std::vector<geo_nee>& centres, std::size_t& triangles)
{
  const auto start = Clock::now();
  CGeoTIN tin;
  geotin_Error error = geotin_NoError;
  tin.AddPoints(static_cast<std::uint32_t>(centres.size()), centres.data(), &error, 1);
  tin.Triangulate(66, 0.0, 0.0, &error);
  const double seconds = Seconds(start, Clock::now());
  triangles = tin.NumberOfTriangles();
  return seconds;
}

} // namespace

int main(int argc, char** argv)
{
  int rounds = 5, side = 1000;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--side" && i + 1 < argc)
      side = std::max(3, std::atoi(argv[++i]));
    else {
      std::cerr << "usage: " << argv[0] << " [--rounds N] [--side CELLS]\n";
      return 2;
    }
  }
  const std::unique_ptr<CGeoZGrid> grid = MakeGrid(side);
  const std::unique_ptr<CGeoTIN> design = MakeDesign(side);
  if (!design) {
    std::cerr << "the design could not be made\n";
    return 2;
  }
  const std::vector<geo_nee> centres = Centres(*grid, side);

  std::vector<double> steps, reference;
  std::map<int, std::vector<double>> phases; // per step, its own seconds
  std::size_t points = 0, triangles = 0;
  for (int round = 0; round < rounds; ++round) {
    const auto runSteps = [&] {
      const StepTimes t = RunSteps(*grid, *design, points);
      steps.push_back(t.total);
      double previous = 0;
      for (const auto& [percent, at] : t.atProgress) {
        phases[percent].push_back(at - previous);
        previous = at;
      }
      phases[100].push_back(t.total - previous);
    };
    const auto runReference = [&] { reference.push_back(RunReference(centres, triangles)); };
    if (round % 2) {
      runSteps();
      runReference();
    } else {
      runReference();
      runSteps();
    }
  }
  const double minRatio =
      *std::min_element(steps.begin(), steps.end()) / *std::min_element(reference.begin(), reference.end());
  const double medianRatio = Median(steps) / Median(reference);
  std::cout << side * side << " cells, " << rounds << " interleaved rounds; the reference triangulates "
            << centres.size() << " points into " << triangles << " triangles; the steps leave " << points
            << " points\n"
            << std::fixed << std::setprecision(2) << "  steps over reference: ratio of minima " << minRatio
            << ", ratio of medians " << medianRatio << "\n";
  const std::map<int, const char*> names = {{60, "cells to points"},
                                            {70, "triangulation"},
                                            {80, "trimming and boundary"},
                                            {95, "clipping"},
                                            {100, "hand-over"}};
  const double referenceMedian = Median(reference);
  for (const auto& [percent, seconds] : phases)
    std::cout << "    " << std::left << std::setw(24) << names.at(percent) << std::right
              << " median over the reference's: " << Median(seconds) / referenceMedian << "\n";
  if (points == 0) {
    std::cout << "FAIL: the steps made no TIN\n";
    return 1;
  }
  return 0;
}
