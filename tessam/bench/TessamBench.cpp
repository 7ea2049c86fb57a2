// Benchmarks of the TIN: building a surface from one million random points (the whole build
// against the triangulator's own time on the same input), elevation queries, and TN3 writing and
// reading against copying the same number of bytes.
#include "tessam/GeoTIN.h"
#include "tessam/GeoTINIterator.h"

#include <benchmark/benchmark.h>
#include <triangle.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kPoints = 1000000;
constexpr double kSize = 10000.0;

const std::vector<geo_nee>& Points()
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

CGeoTIN& BuiltTin()
{
  static std::unique_ptr<CGeoTIN> tin = [] {
    auto t = std::make_unique<CGeoTIN>();
    t->AddPoints(kPoints, Points().data(), nullptr, GEOTIN_PT_ACTIVE);
    t->Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr);
    return t;
  }();
  return *tin;
}

std::filesystem::path TempFile(const char* name)
{
  return std::filesystem::temp_directory_path() / name;
}

// The whole build: points into the TIN (with the duplicate search), triangulation, topology,
// boundaries and indices.
void BM_TinBuild1M(benchmark::State& state)
{
  for (auto _ : state) {
    CGeoTIN tin;
    tin.AddPoints(kPoints, Points().data(), nullptr, GEOTIN_PT_ACTIVE);
    geotin_Error error = geotin_NoError;
    if (!tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, &error))
      state.SkipWithError("triangulation failed");
    state.counters["triangles"] = tin.NumberOfTriangles();
  }
}
BENCHMARK(BM_TinBuild1M)->Unit(benchmark::kMillisecond)->Iterations(1);

// The triangulator alone on the same input with the same switches.
void BM_TriangleOnly1M(benchmark::State& state)
{
  const std::vector<geo_nee>& p = Points();
  std::vector<REAL> xy(2 * p.size()), z(p.size());
  std::vector<int> markers(p.size(), 1);
  for (std::size_t i = 0; i < p.size(); ++i) {
    xy[2 * i] = p[i].east;
    xy[2 * i + 1] = p[i].north;
    z[i] = p[i].elev;
  }
  const std::string switches = CGeoTIN::SwitchText(CGeoTIN::kConvexHull, 0, 0);
  for (auto _ : state) {
    triangulateio in{}, out{};
    in.numberofpoints = kPoints;
    in.numberofpointattributes = 1;
    in.pointlist = xy.data();
    in.pointattributelist = z.data();
    in.pointmarkerlist = markers.data();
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
}
BENCHMARK(BM_TriangleOnly1M)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Elevation1M(benchmark::State& state)
{
  CGeoTIN& tin = BuiltTin();
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(0.0, kSize);
  std::vector<CGeoPoint> queries;
  queries.reserve(kPoints);
  for (int i = 0; i < kPoints; ++i)
    queries.emplace_back(u(rng), u(rng), 0.0);
  CGeoTINIterator it(&tin, 0.0);
  for (auto _ : state) {
    double sum = 0;
    for (CGeoPoint& q : queries) {
      const double z = it.Elevation(q);
      if (z != GEO_UNSET)
        sum += z;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_Elevation1M)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TN3Write(benchmark::State& state)
{
  CGeoTIN& tin = BuiltTin();
  const std::wstring path = TempFile("tessam_bench.tn3").wstring();
  for (auto _ : state)
    tin.Write(path.c_str(), nullptr);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_TN3Write)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TN3Read(benchmark::State& state)
{
  CGeoTIN& tin = BuiltTin();
  const std::wstring path = TempFile("tessam_bench.tn3").wstring();
  tin.Write(path.c_str(), nullptr);
  for (auto _ : state) {
    CGeoTIN back;
    if (!back.Read(path.c_str(), nullptr))
      state.SkipWithError("read failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_TN3Read)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reference: copying the same number of bytes, file to file and in memory.
void BM_CopySameBytes(benchmark::State& state)
{
  CGeoTIN& tin = BuiltTin();
  const std::filesystem::path source = TempFile("tessam_bench.tn3");
  tin.Write(source.wstring().c_str(), nullptr);
  const std::filesystem::path target = TempFile("tessam_bench_copy.tn3");
  for (auto _ : state)
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(source)));
  std::filesystem::remove(target);
}
BENCHMARK(BM_CopySameBytes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MemcpySameBytes(benchmark::State& state)
{
  const std::uintmax_t bytes = std::filesystem::file_size(TempFile("tessam_bench.tn3"));
  std::vector<char> a(bytes, 1), b(bytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
