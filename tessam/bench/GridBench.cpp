// Benchmarks of the grid surfaces and the TIN's spatial index, each reporting a ratio against a
// reference measured in the same run:
// - GD3 writing and reading of a 2,000 x 2,000 elevation grid against copying the file's bytes;
// - the elevation grid's evaluator against the TIN evaluator on a TIN of the same surface;
// - a quadtree selection against a linear scan of every triangle's box.
#include "tessam/GeoTIN.h"
#include "tessam/GeoTINIterator.h"
#include "tessam/GeoZGrid.h"
#include "tessam/GeoZGridIterator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed wall time, not CPU time, so time spent waiting on the disk counts in the file ratios.
double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// A plane rising 1 in 100 eastward plus a sine wave along north, 2 high either way and about 314
// long (2π · 50); Surface(100, 0) gives 101.
double Surface(double east, double north)
{
  return 100.0 + 0.01 * east + 2.0 * std::sin(north / 50.0);
}

// Samples the surface at each cell's own centre, so a TIN built through those centres describes
// the same ground as the grid.
std::unique_ptr<CGeoZGrid> MakeGrid(int size)
{
  auto g = std::make_unique<CGeoZGrid>();
  g->SetGrid(0, 0, 0.2, 1.0, size, size);
  for (int c = 0; c < size; ++c)
    for (int r = 0; r < size; ++r) {
      const float z = static_cast<float>(Surface(g->GridCellCentreEasting(c, r), g->GridCellCentreNorthing(c, r)));
      g->SetValue(c, r, &z, nullptr, nullptr, nullptr, nullptr);
    }
  return g;
}

CGeoZGrid& BigGrid()
{
  // Built on the first call and kept until the program ends, so filling the four million cells
  // stays outside the timed loop.
  static std::unique_ptr<CGeoZGrid> grid = MakeGrid(2000);
  return *grid;
}

std::filesystem::path TempFile(const char* name)
{
  return std::filesystem::temp_directory_path() / name;
}

// GD3 write, then read, each against a file copy of the written bytes.
void BM_GD3WriteAndReadVsCopy(benchmark::State& state)
{
  CGeoZGrid& grid = BigGrid();
  const auto path = TempFile("tessam_bench.gd3"), copy = TempFile("tessam_bench_copy.gd3");
  double write = 0, read = 0, reference = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    if (!grid.Write(path.wstring().c_str()))
      state.SkipWithError("write failed");
    write += Seconds(t);
    t = Clock::now();
    // Construction of the target grid counts as reading; its destruction, at the end of the loop
    // body, falls after all three timings.
    CGeoZGrid back;
    if (!back.Read(path.wstring().c_str()) || back.DataCount() != grid.DataCount())
      state.SkipWithError("read failed");
    read += Seconds(t);
    t = Clock::now();
    // From the second round on the copy already exists, and without overwrite_existing copy_file
    // would throw.
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    reference += Seconds(t);
  }
  // The size has to be taken before the files are removed below.
  state.counters["MB"] = double(std::filesystem::file_size(path)) / 1e6;
  state.counters["write/copy"] = write / reference;
  state.counters["read/copy"] = read / reference;
  std::filesystem::remove(path);
  std::filesystem::remove(copy);
}
BENCHMARK(BM_GD3WriteAndReadVsCopy)->Unit(benchmark::kMillisecond)->Iterations(2);

struct SameSurface {
  std::unique_ptr<CGeoZGrid> grid;
  std::unique_ptr<CGeoTIN> tin;
};

// A 500 x 500 grid and the TIN through its cell centres.
SameSurface& Surfaces()
{
  // Built once and shared by both benchmarks that follow, so the triangulation of 250,000 points
  // enters neither's timings.
  static SameSurface s = [] {
    SameSurface out;
    out.grid = MakeGrid(500);
    std::vector<geo_nee> points;
    for (int c = 0; c < 500; ++c)
      for (int r = 0; r < 500; ++r)
        points.push_back(out.grid->GridCellCentreNEZ(c, r));
    out.tin = std::make_unique<CGeoTIN>();
    out.tin->AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
    out.tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr);
    return out;
  }();
  return s;
}

// Draws both grid coordinates from 0.5 to NCols() - 0.5 (0.5 to 499.5 for 500 columns), so the
// grid needs at least as many rows as columns. The fixed seed repeats the same points in every
// run.
std::vector<CGeoPoint> QueryPoints(CGeoZGrid& grid, int count)
{
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> u(0.5, grid.NCols() - 0.5);
  std::vector<CGeoPoint> out;
  for (int i = 0; i < count; ++i) {
    double e, n;
    grid.TransformFromGrid(u(rng), u(rng), e, n);
    // The point takes north first, while the transform above writes east first.
    out.emplace_back(n, e, 0.0);
  }
  return out;
}

void BM_GridElevationVsTinElevation(benchmark::State& state)
{
  SameSurface& s = Surfaces();
  std::vector<CGeoPoint> points = QueryPoints(*s.grid, 200000);
  CGeoZGridIterator grid(s.grid.get(), 0.0);
  CGeoTINIterator tin(s.tin.get(), 0.0);
  double gridTime = 0, tinTime = 0, sum = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    for (CGeoPoint& p : points)
      sum += grid.Elevation(p);
    gridTime += Seconds(t);
    t = Clock::now();
    for (CGeoPoint& p : points)
      sum += tin.Elevation(p);
    tinTime += Seconds(t);
  }
  // Using the sum keeps the compiler from dropping the elevation calls as dead code.
  benchmark::DoNotOptimize(sum);
  // Averaged over points and rounds: 0.04 s for 200,000 points in two rounds is 0.1 us per query.
  state.counters["grid us/query"] = 1e6 * gridTime / double(points.size() * state.iterations());
  state.counters["grid/tin"] = gridTime / tinTime;
}
BENCHMARK(BM_GridElevationVsTinElevation)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_QuadTreeSelectionVsLinearScan(benchmark::State& state)
{
  CGeoTIN& tin = *Surfaces().tin;
  const std::uint32_t triangles = tin.NumberOfTriangles();
  // Every triangle's box, as a caller without the index would scan them.
  std::vector<TinQuadTree::Rect> boxes(triangles);
  // Box i belongs to triangle i; the selection's callback below indexes this array with the
  // numbers the tree hands it.
  for (std::uint32_t i = 0; i < triangles; ++i) {
    const geotin_Triangle* t = tin.NthTriangle(i);
    const geo_nee& a = tin.NthPoint(t->point[0])->nee;
    const geo_nee& b = tin.NthPoint(t->point[1])->nee;
    const geo_nee& c = tin.NthPoint(t->point[2])->nee;
    boxes[i] = TinQuadTree::Rect(std::min({a.east, b.east, c.east}), std::max({a.north, b.north, c.north}),
                                 std::max({a.east, b.east, c.east}), std::min({a.north, b.north, c.north}));
  }
  std::mt19937 rng(5);
  // Stopping 10 short of the east edge leaves room for a window 5 wide.
  std::uniform_real_distribution<double> u(tin.MinEasting(), tin.MaxEasting() - 10);
  std::vector<TinQuadTree::Rect> queries;
  for (int i = 0; i < 2000; ++i) {
    // The second draw is also an easting, shifted to start at the south edge: with minimum easting
    // 100 and minimum northing 300, a draw of 150 becomes northing 350.
    const double e = u(rng), n = u(rng) - tin.MinEasting() + tin.MinNorthing();
    queries.emplace_back(e, n + 5, e + 5, n);
  }
  double treeTime = 0, scanTime = 0;
  std::size_t found = 0;
  TinQuadTree::Selection selection(*tin.GetTinQuadTree());
  for (auto _ : state) {
    auto t = Clock::now();
    for (const TinQuadTree::Rect& q : queries) {
      selection.Select(q);
      // Each candidate's box is tested again, so the tree's time includes discarding triangles
      // that miss the window.
      selection.ForEach(0, [&](std::uint32_t i) { found += boxes[i].Intersects(q); });
    }
    treeTime += Seconds(t);
    t = Clock::now();
    for (std::size_t k = 0; k < queries.size(); k += 20) // one query in 20: the scan is slow
      for (const TinQuadTree::Rect& b : boxes)
        found += b.Intersects(queries[k]);
    // Scales the 100 scanned queries up to the tree's 2,000: 0.03 s measured counts as 0.6 s.
    scanTime += Seconds(t) * 20;
  }
  // The total mixes 2,000 tree queries with 100 scanned ones per round, so it only keeps the work
  // alive and compares nothing.
  benchmark::DoNotOptimize(found);
  state.counters["triangles"] = triangles;
  state.counters["leaves"] = tin.GetTinQuadTree()->LeafCount();
  // The reference is on top here, unlike in the other ratios: a larger value means a faster index.
  state.counters["scan/select"] = scanTime / treeTime;
}
BENCHMARK(BM_QuadTreeSelectionVsLinearScan)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
