// Benchmarks of building a TIN from one million random points and of its TN3 file, each reporting
// ratios against a reference measured in the same run:
// - build/triangle, min and median of five pairs: the whole build (points into the TIN with the
//   duplicate search, triangulation, topology and boundaries) against Triangle alone on the same
//   input with the same switches; memory/triangle: the peak resident memory each adds to the
//   process, and the ratio; the TIN index and the point tree are filed on the TIN's first search,
//   after the build: build+index/triangle adds both filings, forced at once, to the build;
// - write/copy: CGeoTIN::Write against writing the written file's bytes from memory to a file;
// - read/copy: CGeoTIN::Read against reading those bytes from the file into a fresh buffer, and
//   read/reused against reading them into a buffer reused from round to round (the bytes' own
//   cost); read+index/copy and read+index/reused add the filing of the TIN index the first search
//   of the read TIN does.
#include "FileRoundBench.h"
#include "ThreadCpuClock.h"
#include "TinBenchInput.h"

#include "platform/base/File.h"
#include "tessam/GeoTIN.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <triangle.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = benchclock::ThreadCpuClock;
using tinbench::kPoints;

double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

std::wstring ScratchPath(const char* name)
{
  return (std::filesystem::temp_directory_path() / ("tinbench_" + std::to_string(::getpid()) + "_" + name)).wstring();
}

// A field of /proc/self/status in kB (VmRSS, VmHWM), 0 when it cannot be read.
double StatusKB(const char* field)
{
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
      return std::atof(line.c_str() + n + 1);
  return 0;
}

// Runs fn and returns the resident memory (MB) it added at its peak: freed memory goes back to the
// system first and the peak mark is reset to the present size.
template <class Fn> double PeakAddedMB(Fn fn)
{
  ::malloc_trim(0);
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  const double base = StatusKB("VmRSS");
  fn();
  return (StatusKB("VmHWM") - base) / 1024.0;
}

void TriangleAlone(const std::vector<REAL>& xy, const std::vector<REAL>& z, const std::vector<int>& markers,
                   const std::string& switches, benchmark::State& state)
{
  triangulateio in{}, out{};
  in.numberofpoints = kPoints;
  in.numberofpointattributes = 1;
  in.pointlist = const_cast<REAL*>(xy.data());
  in.pointattributelist = const_cast<REAL*>(z.data());
  in.pointmarkerlist = const_cast<int*>(markers.data());
  in.numberofcorners = 3;
  std::string text = switches;
  triangulate(text.data(), &in, &out, nullptr);
  state.counters["triangles"] = out.numberoftriangles;
  for (void* a : {static_cast<void*>(out.pointlist), static_cast<void*>(out.pointattributelist),
                  static_cast<void*>(out.pointmarkerlist), static_cast<void*>(out.trianglelist),
                  static_cast<void*>(out.neighborlist), static_cast<void*>(out.segmentlist),
                  static_cast<void*>(out.segmentmarkerlist)})
    std::free(a);
}

// Each iteration runs Triangle alone on the library's input, then the whole build.
void BM_TinBuild1M(benchmark::State& state)
{
  const std::vector<geo_nee>& p = tinbench::Points();
  std::vector<REAL> xy(2 * p.size()), z(p.size());
  std::vector<int> markers(p.size(), 1);
  for (std::size_t i = 0; i < p.size(); ++i) {
    xy[2 * i] = p[i].east;
    xy[2 * i + 1] = p[i].north;
    z[i] = p[i].elev;
  }
  const std::string switches = CGeoTIN::SwitchText(CGeoTIN::kConvexHull, 0, 0);
  double triangleMB = 0, buildMB = 0;
  std::vector<double> buildRatios, indexRatios;
  for (auto _ : state) {
    double triangle = 0, build = 0, index = 0;
    triangleMB = std::max(triangleMB, PeakAddedMB([&] {
                            const auto t = Clock::now();
                            TriangleAlone(xy, z, markers, switches, state);
                            triangle = Seconds(t);
                          }));
    buildMB = std::max(buildMB, PeakAddedMB([&] {
                         const auto t = Clock::now();
                         CGeoTIN tin;
                         tin.AddPoints(kPoints, p.data(), nullptr, GEOTIN_PT_ACTIVE);
                         geotin_Error error = geotin_NoError;
                         if (!tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, &error))
                           state.SkipWithError("triangulation failed");
                         build = Seconds(t);
                         const auto filed = Clock::now();
                         tin.EnsureTinQuadTree();
                         benchmark::DoNotOptimize(tin.GetPointQuadTree());
                         index = Seconds(filed);
                       }));
    buildRatios.push_back(build / triangle);
    indexRatios.push_back((build + index) / triangle);
  }
  // Each pair's ratio; the least and the middle one of the pairs.
  auto spread = [](std::vector<double> v, bool median) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : median ? (v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]))
                                    : v.front();
  };
  state.counters["build/triangle min"] = spread(buildRatios, false);
  state.counters["build/triangle median"] = spread(buildRatios, true);
  state.counters["build+index/triangle min"] = spread(indexRatios, false);
  state.counters["build+index/triangle median"] = spread(indexRatios, true);
  state.counters["peak MB build"] = buildMB;
  state.counters["peak MB triangle"] = triangleMB;
  state.counters["memory/triangle"] = buildMB / triangleMB;
}
BENCHMARK(BM_TinBuild1M)->Unit(benchmark::kMillisecond)->Iterations(5);

bool WriteBytes(const std::wstring& path, std::string_view bytes)
{
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(file);
  return ok;
}

// Each iteration writes the TIN, writes its bytes to a second file, reads the TIN back and reads
// the copy into memory.
void BM_TN3WriteRead(benchmark::State& state)
{
  CGeoTIN& tin = tinbench::BuiltTin();
  const std::wstring path = ScratchPath("surface.tn3"), copy = ScratchPath("copy.bin");
  filebench::Totals totals;
  double index = 0;
  for (auto _ : state) {
    CGeoTIN back;
    if (!filebench::Round(
            state, path, copy, [&] { return tin.Write(path.c_str(), nullptr) != 0; },
            [&](std::string_view bytes) { return WriteBytes(copy, bytes); },
            [&] { return back.Read(path.c_str(), nullptr) != 0; }, totals) ||
        !filebench::WarmRead(
            state, [&] { back.Reset(); }, [&] { return back.Read(path.c_str(), nullptr) != 0; }, totals))
      return;
    const auto filed = Clock::now();
    back.EnsureTinQuadTree();
    index += Seconds(filed);
  }
  std::filesystem::remove(std::filesystem::path(path));
  std::filesystem::remove(std::filesystem::path(copy));
  state.counters["triangles"] = tin.NumberOfTriangles();
  filebench::Report(state, totals);
  state.counters["read+index/copy"] = (totals.read + index) / totals.copyIn;
  state.counters["read+index/reused"] = (totals.read + index) / totals.copyReused;
}
BENCHMARK(BM_TN3WriteRead)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
