// The whole import of a generated LandXML TIN surface into a new project (the field-data plug-in
// loaded by name, its surface converted and the TIN built) against libxml2's own SAX pass over
// the same file with empty handlers, measured in pairs in the same run:
// - import/sax: the import's time over the SAX pass's, min and median of the pairs, for a surface
//   of 1 million points and 2 million faces (LANDXML_BENCH_POINTS sets another count); target: at
//   most 10;
// - per-point growth: the import's time per point at that size over its time per point at 10,000
//   points (the quickest of each); target: at most 1.5.
#include "ProjectImportBench.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using importbench::Clock;
using importbench::Seconds;

constexpr unsigned long kSurfaces = 1ul << 3;

// A LandXML 1.2 surface over a square grid of about `points` points 2 m apart, two faces to a
// cell, pretty-printed as producers write them.
std::filesystem::path WriteSurface(std::size_t points, const char* tag)
{
  const auto path = std::filesystem::temp_directory_path() /
                    ("wendlo-landxml-bench-" + std::to_string(::getpid()) + "-" + tag + ".xml");
  std::ofstream out(path, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\r\n"
         "<Units><Metric linearUnit=\"meter\"/></Units>\r\n"
         "<Surfaces>\r\n<Surface name=\"Bench\">\r\n<Definition surfType=\"TIN\">\r\n<Pnts>\r\n";
  const auto side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(points))));
  char line[160];
  for (std::size_t i = 0; i < side * side; ++i) {
    const int n = std::snprintf(line, sizeof line, "<P id=\"%zu\">%.3f %.3f %.3f</P>\r\n", i + 1,
                                6650000.0 + 2.0 * static_cast<double>(i / side),
                                600000.0 + 2.0 * static_cast<double>(i % side),
                                100.0 + static_cast<double>(i % 97) / 10.0);
    out.write(line, n);
  }
  out << "</Pnts>\r\n<Faces>\r\n";
  for (std::size_t r = 0; r + 1 < side; ++r)
    for (std::size_t c = 0; c + 1 < side; ++c) {
      const std::size_t a = r * side + c + 1;
      const int n = std::snprintf(line, sizeof line, "<F>%zu %zu %zu</F>\r\n<F>%zu %zu %zu</F>\r\n", a,
                                  a + 1, a + side, a + 1, a + side + 1, a + side);
      out.write(line, n);
    }
  out << "</Faces>\r\n</Definition>\r\n</Surface>\r\n</Surfaces>\r\n</LandXML>\r\n";
  return path;
}

double SaxSeconds(const std::filesystem::path& path)
{
  xmlSAXHandler handler{};
  const auto start = Clock::now();
  xmlSAXUserParseFile(&handler, nullptr, path.c_str());
  return Seconds(start);
}

struct Pairs {
  std::vector<double> ratios; // import over SAX, pair by pair
  double quickestImport = 1e300;
  std::uint32_t triangles = 0;
  bool ok = true;
};

Pairs MeasurePairs(const std::filesystem::path& path, int pairs)
{
  Pairs p;
  for (int i = 0; i < pairs; ++i) {
    const double sax = SaxSeconds(path);
    const auto start = Clock::now();
    const importbench::Imported imported = importbench::WholeImport(path, IMPORT_LANDXML, kSurfaces);
    const double import = Seconds(start);
    p.ok = p.ok && imported.completed && imported.tins == 1;
    p.triangles = imported.triangles;
    p.ratios.push_back(import / sax);
    p.quickestImport = std::min(p.quickestImport, import);
  }
  return p;
}

void BM_LandXmlProjectImport(benchmark::State& state)
{
  const char* setting = std::getenv("LANDXML_BENCH_POINTS");
  const std::size_t points = setting ? std::strtoul(setting, nullptr, 10) : 1'000'000;
  const std::size_t smallPoints = 10'000;
  const auto large = WriteSurface(points, "large"), small = WriteSurface(smallPoints, "small");
  for (auto _ : state) {
    const Pairs big = MeasurePairs(large, 5);
    const Pairs little = MeasurePairs(small, 15);
    if (!big.ok || !little.ok)
      state.SkipWithError("an import failed");
    const importbench::Spread ratio = importbench::MinMedian(big.ratios);
    const auto side = [](std::size_t n) { return std::ceil(std::sqrt(static_cast<double>(n))); };
    const double largeCount = side(points) * side(points), smallCount = side(smallPoints) * side(smallPoints);
    const double growth = (big.quickestImport / largeCount) / (little.quickestImport / smallCount);
    state.counters["import/sax min"] = ratio.min;
    state.counters["import/sax median"] = ratio.median;
    state.counters["per-point growth"] = growth;
    state.counters["triangles"] = big.triangles;
    std::printf("LandXML project import of %.0f points, %u triangles: import/sax min %.2f median %.2f (target "
                "<= 10); time per point against %.0f points: %.2f (target <= 1.5)\n",
                largeCount, big.triangles, ratio.min, ratio.median, smallCount, growth);
  }
  std::filesystem::remove(large);
  std::filesystem::remove(small);
}
BENCHMARK(BM_LandXmlProjectImport)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
