// Benchmark of the point file's writer and reader, reporting ratios against copying the same bytes
// in the same run (FileRoundBench.h): write/copy against writing the written bytes through the same
// atomic replacement, read/copy against reading them into a fresh buffer and read/reused against
// reading them into a buffer reused from round to round, and warm read/reused for a second read once
// the first one's points are let go (no fresh memory touched: target at most 10). The file: 1,000,000 grid points in ten
// layers, every tenth named.
#include "project/PointFile.h"
#include "tessam/bench/FileRoundBench.h"

#include "platform/base/AtomicFile.h"
#include "tessam/GeoPoint.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

std::wstring ScratchPath(const char* name)
{
  return (std::filesystem::temp_directory_path() / ("pt3bench_" + std::to_string(::getpid()) + "_" + name))
      .wstring();
}

std::unique_ptr<CPointFile> MillionPoints()
{
  auto f = std::make_unique<CPointFile>();
  constexpr int kLayers = 10, kEach = 100000;
  for (int l = 0; l < kLayers; ++l) {
    const std::uint16_t layer =
        f->CreateNewLayer(CString((L"Points " + std::to_wstring(l)).c_str()), 1, nullptr, nullptr, 1);
    for (int i = 0; i < kEach; ++i) {
      const double n = 6400000.0 + (i % 1000) * 1.5, e = 512000.0 + (i / 1000) * 1.5 + l * 200.0;
      const geo_nee nez{n, e, 100.0 + 3.0 * std::sin(n / 40.0) * std::cos(e / 55.0)};
      if (i % 10 == 0) {
        CGeoPoint position(nez);
        f->AddPoint(CString((L"P" + std::to_wstring(i)).c_str()), CString(L"Kerb"), position, layer,
                    ptfile_Grid, 1700000000000ull, 0);
      } else {
        f->AddNEZ(nez, layer, ptfile_Grid, 0);
      }
    }
  }
  return f;
}

void BM_PT3MillionPoints(benchmark::State& state)
{
  static std::unique_ptr<CPointFile> points = MillionPoints();
  const std::wstring path = ScratchPath("points.pt3"), copy = ScratchPath("copy.bin");
  filebench::Totals totals;
  for (auto _ : state) {
    CPointFile back;
    if (!filebench::Round(
            state, path, copy, [&] { return points->Write(path.c_str(), nullptr) != 0; },
            [&](std::string_view bytes) { return platform::WriteFileAtomically(copy.c_str(), bytes); },
            [&] { return back.Read(path.c_str(), nullptr) != 0; }, totals) ||
        !filebench::WarmRead(
            state, [&] { back.Reset(); }, [&] { return back.Read(path.c_str(), nullptr) != 0; }, totals))
      return;
  }
  std::filesystem::remove(std::filesystem::path(path));
  std::filesystem::remove(std::filesystem::path(copy));
  state.counters["points"] = points->TotalNumberOfPoints();
  filebench::Report(state, totals);
}
BENCHMARK(BM_PT3MillionPoints)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
