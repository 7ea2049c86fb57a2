// Benchmarks of the project file's writer and reader, each reporting ratios against copying the
// same bytes in the same run:
// - write/copy: CQJ3File::Write against writing the written file's bytes through the same atomic
//   file replacement (temporary, flush to disk, rename);
// - read/copy: CQJ3File::Read against reading those bytes from the file into a fresh buffer, and
//   read/reused against reading them into a buffer reused from round to round (the bytes' own cost
//   without the fresh memory's first touches);
// - read+index/copy (points): the same with every layer's point index filed after the read, the
//   filing the reader leaves to the index's first use;
// - read+index/copy (vertices): the read with the polyline index and length totals it leaves for
//   their first use.
// Projects: 1,000,000 grid points in ten layers; 200,000 polyline vertices (200 polylines of 1,000
// vertices, every third with a bulge); a TIN of 1,000,000 triangles (a 708 × 708 grid of points of
// analytic terrain).
#include "project/QJ3File.h"
#include "tessam/bench/FileRoundBench.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/File.h"
#include "tessam/GeoTIN.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::wstring ScratchPath(const char* name)
{
  return (std::filesystem::temp_directory_path() / ("qj3bench_" + std::to_string(::getpid()) + "_" + name)).wstring();
}

std::unique_ptr<CQJ3File> PointProject()
{
  auto f = std::make_unique<CQJ3File>();
  constexpr int kLayers = 10, kEach = 100000;
  for (int l = 0; l < kLayers; ++l) {
    const std::uint16_t layer = f->CreateNewLayer(CString((L"Points " + std::to_wstring(l)).c_str()), 1, nullptr, nullptr);
    for (int i = 0; i < kEach; ++i) {
      const double n = 6400000.0 + (i % 1000) * 1.5, e = 512000.0 + (i / 1000) * 1.5 + l * 200.0;
      f->AddNEZ(geo_nee{n, e, 100.0 + 3.0 * std::sin(n / 40.0) * std::cos(e / 55.0)}, layer, qjfile_PtGrid,
                1700000000000ull + static_cast<std::uint64_t>(i), 0);
    }
  }
  return f;
}

std::unique_ptr<CQJ3File> VertexProject()
{
  auto f = std::make_unique<CQJ3File>();
  const std::uint16_t layer = f->CreateNewLayer(CString(L"Lines"), 1, nullptr, nullptr);
  for (int p = 0; p < 200; ++p) {
    const std::uint16_t pline = f->CreateNewPLine(layer, 1700000000000ull, 0, 0);
    for (int v = 0; v < 1000; ++v)
      f->AddPLineVertex(layer, pline, geo_nee{6400000.0 + p * 7.0 + std::sin(v / 9.0), 512000.0 + v * 2.0, 90.0 + v * 0.01},
                        v % 3 ? 0.0 : 0.125);
  }
  return f;
}

std::unique_ptr<CQJ3File> TinProject()
{
  auto f = std::make_unique<CQJ3File>();
  constexpr int kSide = 708; // 2 × 707 × 707 = 999,698 triangles
  std::vector<geo_nee> points;
  points.reserve(kSide * kSide);
  for (int i = 0; i < kSide * kSide; ++i) {
    const double n = 6400000.0 + (i % kSide) * 2.0, e = 512000.0 + (i / kSide) * 2.0;
    points.push_back({n + 0.01 * std::sin(e), e + 0.01 * std::cos(n), 100.0 + 4.0 * std::sin(n / 60.0) * std::cos(e / 45.0)});
  }
  auto* tin = new CGeoTIN();
  tin->AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
  geotin_Error error = geotin_NoError;
  tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error);
  f->AddTin(tin, 0xFFFF, 0x0100, 1700000000000ull, 0);
  return f;
}

// Each iteration writes the project, writes the written bytes to a second file through the same
// atomic replacement, reads the project back and reads the copy into memory. With `firstUse`, the
// work a read project leaves for its first use is timed after each read, and read+index/copy
// gives the read with that work added.
void WriteAndRead(benchmark::State& state, CQJ3File& project, double items,
                  const std::function<void(const CQJ3File&)>& firstUse = {})
{
  using Clock = benchclock::ThreadCpuClock;
  const std::wstring path = ScratchPath("project.qj3"), copy = ScratchPath("copy.bin");
  filebench::Totals totals;
  double deferred = 0;
  for (auto _ : state) {
    CQJ3File back;
    if (!filebench::Round(
            state, path, copy, [&] { return project.Write(path.c_str(), nullptr) != 0; },
            [&](std::string_view bytes) { return platform::WriteFileAtomically(copy.c_str(), bytes); },
            [&] { return back.Read(path.c_str(), nullptr, nullptr) != 0; }, totals))
      return;
    if (firstUse) {
      const auto t = Clock::now();
      firstUse(back);
      deferred += std::chrono::duration<double>(Clock::now() - t).count();
    }
  }
  std::filesystem::remove(std::filesystem::path(path));
  std::filesystem::remove(std::filesystem::path(copy));
  state.counters["items"] = items;
  filebench::Report(state, totals);
  if (firstUse) {
    state.counters["read+index/copy"] = (totals.read + deferred) / totals.copyIn;
    state.counters["read+index/reused"] = (totals.read + deferred) / totals.copyReused;
  }
}

void BM_MillionPoints(benchmark::State& state)
{
  static std::unique_ptr<CQJ3File> project = PointProject();
  // Every layer's point index is filed on first use.
  WriteAndRead(state, *project, 1e6, [](const CQJ3File& back) {
    for (std::uint16_t l = 0; l < back.NumberOfLayers(); ++l)
      benchmark::DoNotOptimize(back.PointIndex(l));
  });
}
BENCHMARK(BM_MillionPoints)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TwoHundredThousandVertices(benchmark::State& state)
{
  static std::unique_ptr<CQJ3File> project = VertexProject();
  // The polyline index and the layers' length totals are made on first use.
  WriteAndRead(state, *project, 2e5, [](const CQJ3File& back) { back.EnsureLinework(); });
}
BENCHMARK(BM_TwoHundredThousandVertices)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MillionTriangleTin(benchmark::State& state)
{
  static std::unique_ptr<CQJ3File> project = TinProject();
  WriteAndRead(state, *project, project->Tin(0)->NumberOfTriangles());
}
BENCHMARK(BM_MillionTriangleTin)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
