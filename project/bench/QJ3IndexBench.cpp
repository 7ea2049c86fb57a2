// Benchmarks of the project's polyline segment index, each reporting a ratio against a reference
// measured in the same run:
// - window queries over 1,000,000 segments through the index against a linear scan of every
//   segment's rectangle;
// - building the index (BuildPolyLineQuadTree) per segment, against reading each segment's
//   rectangle once.
#include "project/QJ3File.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPolylines = 1000;
constexpr int kVerticesEach = 1001; // 1,000 segments a polyline
constexpr double kSite = 100000.0;  // metres on a side

double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// One layer of random-walk polylines, not yet indexed.
std::unique_ptr<CQJ3File> MakeProject()
{
    auto f = std::make_unique<CQJ3File>();
    const std::uint16_t layer = f->CreateNewLayer(CString(L"Lines"), 1, nullptr, nullptr);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> site(0, kSite), step(-20, 20);
    qjfile_Layer& record = f->LayerRecord(layer);
    record.plines.resize(kPolylines);
    for (qjfile_PLine& p : record.plines) {
      double n = site(rng), e = site(rng);
      p.vertices.resize(kVerticesEach);
      for (qjfile_PLVertex& v : p.vertices) {
        v.nez = geo_nee{n, e, 0};
        n += step(rng);
        e += step(rng);
      }
    }
    return f;
}

CQJ3File& BigProject()
{
  static std::unique_ptr<CQJ3File> project = [] {
    auto f = MakeProject();
    f->BuildPolyLineQuadTree();
    return f;
  }();
  return *project;
}

std::vector<yaqt::CRect> Windows(int count, double size)
{
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> at(0, kSite - size);
  std::vector<yaqt::CRect> windows;
  for (int i = 0; i < count; ++i) {
    const double left = at(rng), bottom = at(rng);
    windows.emplace_back(left, bottom + size, left + size, bottom);
  }
  return windows;
}

// A 500 m window through the index (candidates, then the caller's own rectangle test) against
// the same test over every segment.
void BM_WindowQueryVsScan(benchmark::State& state)
{
  CQJ3File& f = BigProject();
  const std::vector<yaqt::CRect> windows = Windows(200, 500.0);
  qjfile_EdgeSelection selection;
  double indexed = 0, scanned = 0;
  std::size_t hitsIndex = 0, hitsScan = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    for (const yaqt::CRect& w : windows) {
      f.QueryPolylinesUpdate(w, 0.0, &selection);
      for (int i = 0; i < selection.GetSize(); ++i) {
        yaqt::CRect r;
        selection[i]->MBR(r);
        hitsIndex += r.Meets(w);
      }
    }
    indexed += Seconds(t);
    t = Clock::now();
    const qjfile_Layer& layer = f.LayerRecord(0);
    for (const yaqt::CRect& w : windows)
      for (std::size_t p = 0; p < layer.plines.size(); ++p)
        for (std::size_t v = 0; v + 1 < layer.plines[p].vertices.size(); ++v) {
          CEdge edge(&f, 0, static_cast<int>(p), static_cast<int>(v), static_cast<int>(v + 1));
          yaqt::CRect r;
          edge.MBR(r);
          hitsScan += r.Meets(w);
        }
    scanned += Seconds(t);
  }
  if (hitsIndex != hitsScan)
    state.SkipWithError("the index and the scan disagree");
  state.counters["segments"] = double(kPolylines) * (kVerticesEach - 1);
  state.counters["scan/index"] = scanned / indexed;
}
BENCHMARK(BM_WindowQueryVsScan)->Unit(benchmark::kMillisecond)->Iterations(1);

// Building the whole index, per segment, against reading every segment's rectangle once.
void BM_BuildPerSegment(benchmark::State& state)
{
  const double segments = double(kPolylines) * (kVerticesEach - 1);
  double build = 0, reference = 0;
  for (auto _ : state) {
    std::unique_ptr<CQJ3File> f = MakeProject();
    auto t = Clock::now();
    f->BuildPolyLineQuadTree();
    build += Seconds(t);
    t = Clock::now();
    double sink = 0;
    for (std::size_t p = 0; p < f->LayerRecord(0).plines.size(); ++p)
      for (int v = 0; v + 1 < kVerticesEach; ++v) {
        CEdge edge(f.get(), 0, static_cast<int>(p), v, v + 1);
        yaqt::CRect r;
        edge.MBR(r);
        sink += r.left;
      }
    benchmark::DoNotOptimize(sink);
    reference += Seconds(t);
  }
  state.counters["us/segment"] = build / segments / double(state.iterations()) * 1e6;
  state.counters["build/rectangles"] = build / reference;
}
BENCHMARK(BM_BuildPerSegment)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
