// Benchmarks of a 10 km road: RD3 writing and reading against copying the same bytes, and the
// road-to-TIN generation against triangulating the same points and lines alone. Each reports
// its time and, as the counter "ratio", its time over the reference measured in the same run.
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/road/GeoSpiral.h"
#include "tessam/road/GeoTemplate.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Elapsed wall time on a steady clock, which never steps backwards, so a span cannot come out
// negative.
double seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// 10 km of alternating straights and spiralled curves, a profile with a vertical curve every
// 500 m, two templates and an application every 20 m on each side.
CGeoRoad& TenKilometreRoad()
{
  // Built on the first call and then shared by all the benchmarks in this file. The reference is
  // mutable, so a change one benchmark made to the road would reach those that run after it.
  static CGeoRoad road;
  static bool built = false;
  if (built)
    return road;
  built = true;
  road.SetName(CString(L"Ten kilometres"));
  road.SetPOBInfo(0.0, 100000.0, 500000.0, 20.0, false);
  double azimuth = 0.3;
  int turn = geodef_TurnRight;
  // The length is tested only before a whole group of 400 + 80 + 300 + 80 = 860 m. Eleven groups
  // give 9,460 m, so a twelfth is added and the road ends near 10,320 m with 48 elements.
  while (road.EndStationHorizontal() < 10000.0) {
    // An empty road has no end azimuth to continue from, so the first line takes the starting
    // value; later ones leave along the tangent of the last spiral.
    const double az = road.NumberHorizontalElements() ? road.EndAzimuthHorizontal() : azimuth;
    CGeoLine line(road.EndPtHorizontal(), az, 400.0, 0.0);
    road.AddHorizontal(georoad_HorzLine, &line);
    // Each element starts from the road's present end, so it can be constructed only after the one
    // before it has been added.
    CGeoEntrySpiral in(road.EndPtHorizontal(), road.EndAzimuthHorizontal(), turn, 600.0, 80.0, 2e100);
    road.AddHorizontal(georoad_HorzEntrySpiral, &in);
    CGeoArc arc(road.EndPtHorizontal(), road.EndAzimuthHorizontal(), 600.0, 300.0, turn, 0.0);
    road.AddHorizontal(georoad_HorzArc, &arc);
    CGeoExitSpiral out(road.EndPtHorizontal(), road.EndAzimuthHorizontal(), turn, 600.0, 80.0, 2e100);
    road.AddHorizontal(georoad_HorzExitSpiral, &out);
    // Each curve with its spirals turns the road by about 300/600 + 2 * 80/1200 = 0.63 rad;
    // alternating the side cancels this pair by pair, so the road does not curl back over itself.
    turn = turn == geodef_TurnRight ? geodef_TurnLeft : geodef_TurnRight;
  }
  const double end = road.EndStationHorizontal();
  road.AddVertical(georoad_VertPoint, 0.0, 100.0, 0, nullptr);
  // Stopping 250 m short keeps the last parabola, which reaches 100 m either side of its point,
  // clear of the closing profile point.
  for (double s = 500.0; s < end - 250.0; s += 500.0)
    road.AddVertical(georoad_VertSymParabola, s, 100.0 + 4.0 * std::sin(s / 700.0), 200.0, nullptr);
  road.AddVertical(georoad_VertPoint, end, 100.0, 0, nullptr);
  for (const wchar_t* name : {L"Narrow", L"Wide"}) {
    CGeoTemplate t;
    t.SetName(CString(name));
    // The grade becomes an angle through atan: a fall of 2.5 %, over 3.5 m for Narrow and 4.0 m
    // for Wide.
    const double lane[2] = {std::atan(-0.025), name[0] == L'N' ? 3.5 : 4.0};
    const double shoulder[2] = {std::atan(-0.04), 1.5};
    const double slope[3] = {0.46, 0.46, 1.0};
    t.AddElement(geotemp_Grade, lane);
    t.SetElementFeatureName(0, CString(L"EP"));
    t.AddElement(geotemp_Grade, shoulder);
    t.SetElementFeatureName(1, CString(L"SH"));
    t.AddElement(geotemp_SideSlope, slope);
    road.AddTemplate(&t);
  }
  std::vector<CGeoTemplateApplication> apps;
  int k = 0;
  // Even k takes Narrow and odd k Wide, so the template changes at every step and no two
  // neighbouring applications in this loop are alike.
  for (double s = 0.0; s <= end; s += 20.0, ++k)
    apps.emplace_back(s, geodef_BothSides, CString(k % 2 ? L"Wide" : L"Narrow"), -1, 0.0001);
  // The 20 m steps meet the end station only when it is a whole multiple of 20, so the end gets an
  // application of its own.
  apps.emplace_back(end, geodef_BothSides, CString(L"Narrow"), -1, 0.0001);
  road.AddTemplateApplications(apps);
  return road;
}

fs::path TempFile(const char* name)
{
  return fs::temp_directory_path() / name;
}

// Copying the written file: the reference of the file benchmarks.
double CopySeconds(const fs::path& from)
{
  const fs::path to = TempFile("road-bench-copy.rd3");
  const auto start = Clock::now();
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  const double t = seconds(start);
  // Removed after the time is taken, so the deletion is not counted and the next copy creates its
  // file anew.
  fs::remove(to);
  return t;
}

void BM_RD3Write10km(benchmark::State& state)
{
  CGeoRoad& road = TenKilometreRoad();
  const fs::path path = TempFile("road-bench.rd3");
  double own = 0, reference = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!road.Write(path.wstring().c_str(), nullptr))
      state.SkipWithError("write failed");
    own += seconds(start);
    // The copy needs the file just written, so it follows the write. Pairing them in each
    // iteration exposes both to the same machine load, and the ratio is that of the two sums.
    reference += CopySeconds(path);
  }
  state.counters["bytes"] = static_cast<double>(fs::file_size(path));
  state.counters["ratio"] = own / reference;
}
BENCHMARK(BM_RD3Write10km)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RD3Read10km(benchmark::State& state)
{
  const fs::path path = TempFile("road-bench.rd3");
  // Writes its own input, so this benchmark also works when it is run alone.
  TenKilometreRoad().Write(path.wstring().c_str(), nullptr);
  double own = 0, reference = 0;
  for (auto _ : state) {
    // A new road for each iteration, constructed before the clock starts, so every read fills an
    // empty one.
    CGeoRoad road;
    const auto start = Clock::now();
    if (!road.Read(path.wstring().c_str(), nullptr))
      state.SkipWithError("read failed");
    own += seconds(start);
    reference += CopySeconds(path);
  }
  state.counters["ratio"] = own / reference;
}
BENCHMARK(BM_RD3Read10km)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GenerateTin10km(benchmark::State& state)
{
  CGeoRoad& road = TenKilometreRoad();
  double own = 0, reference = 0;
  for (auto _ : state) {
    CGeoRoadIterator it(&road);
    CGeoTIN tin;
    auto start = Clock::now();
    if (!it.GenerateTin(&tin, GEO_UNSET, GEO_UNSET, 0.005, nullptr, nullptr))
      state.SkipWithError("generation failed");
    own += seconds(start);
    // Set inside the loop because the TIN ends with the iteration.
    state.counters["triangles"] = tin.NumberOfActiveTriangles();
    // The same points and lines triangulated alone.
    std::vector<geo_nee> points(tin.NumberOfPoints());
    // Points and segments are copied out before the reference clock starts. Keeping the points in
    // their order matters, since the segments name their ends by point index.
    for (std::uint32_t i = 0; i < tin.NumberOfPoints(); ++i)
      points[i] = tin.NthPoint(i)->nee;
    std::vector<geotin_LineSegment> lines;
    for (std::uint32_t i = 0; i < tin.NumberOfLineSegments(); ++i)
      lines.push_back(*tin.NthSegment(i));
    CGeoTIN alone;
    start = Clock::now();
    alone.AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
    for (const geotin_LineSegment& s : lines)
      alone.AddSegment(s.point0, s.point1, s.marker);
    geotin_Error error;
    alone.Triangulate(66, 0.0, 0.0, &error);
    reference += seconds(start);
  }
  state.counters["ratio"] = own / reference;
}
BENCHMARK(BM_GenerateTin10km)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
