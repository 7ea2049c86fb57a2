// Benchmark of the LandXML reader's TIN passes on a generated surface document of about 200 MB
// (XMLFILE_BENCH_MB sets another size), each reported as a ratio against libxml2's own SAX parse
// of the same file with empty handlers, measured in the same run:
// - query/libxml2 and read/libxml2: the rates (MB/s) of QueryDocumentForTins and ReadTins over
//   that of libxml2, each the quickest of three runs (target: at least 0.2);
// - peak MB: the resident memory each pass adds at its peak beyond the caller's buffers (target:
//   under 64 MB whatever the file's size).
#include "platform/com/Com.h"
#include "wendlo/XMLFile.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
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

// The path of the written document, kept apart from SurfaceFile's own copy: that copy is
// destroyed before the remover below runs at exit.
std::string g_writtenPath;

// The surface document, written once: a grid of points and two faces per grid cell.
const std::string& SurfaceFile()
{
  static const std::string path = [] {
    const char* env = std::getenv("XMLFILE_BENCH_MB");
    const double mb = env ? std::atof(env) : 200.0;
    // About 50 bytes a point and 2 × 22 bytes a face, two faces a point.
    const long points = static_cast<long>(mb * 1e6 / 95.0);
    const long side = std::max(2L, static_cast<long>(std::sqrt(static_cast<double>(points))));
    std::string p = (std::filesystem::temp_directory_path() / ("xmlfilebench_" + std::to_string(::getpid()) + ".xml"))
                        .string();
    std::FILE* f = std::fopen(p.c_str(), "w");
    std::fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LandXML xmlns=\"http://www.landxml.org/schema/"
                    "LandXML-1.2\" version=\"1.2\">\n<Surfaces><Surface name=\"ground\"><Definition surfType=\"TIN\">"
                    "<Pnts>\n");
    for (long i = 0; i < side * side; ++i)
      std::fprintf(f, "<P id=\"%ld\">%.3f %.3f %.3f</P>\n", i + 1, 6400000.0 + (i % side) * 2.0,
                   512000.0 + (i / side) * 2.0, 100.0 + (i % 97) * 0.01);
    std::fprintf(f, "</Pnts><Faces>\n");
    for (long r = 0; r + 1 < side; ++r)
      for (long c = 0; c + 1 < side; ++c) {
        long a = r * side + c + 1;
        std::fprintf(f, "<F>%ld %ld %ld</F>\n<F>%ld %ld %ld</F>\n", a, a + 1, a + side, a + 1, a + side + 1, a + side);
      }
    std::fprintf(f, "</Faces></Definition></Surface></Surfaces>\n</LandXML>\n");
    std::fclose(f);
    g_writtenPath = p;
    return p;
  }();
  return path;
}

double FileMB()
{
  return static_cast<double>(std::filesystem::file_size(SurfaceFile())) / 1e6;
}

// Each pass, libxml2's among them, is timed this many times and its quickest run kept: one run on
// a machine shared with other work varies by half.
constexpr int kRuns = 3;

// libxml2's rate (MB/s) over the file with empty handlers; measured once per benchmark run.
double ReferenceRate()
{
  static const double rate = [] {
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    // The file is written before the clock starts: its writing is no part of the parse.
    const std::string& path = SurfaceFile();
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
      const auto start = Clock::now();
      xmlSAXUserParseFile(&sax, nullptr, path.c_str());
      best = std::min(best, Seconds(start));
    }
    return FileMB() / best;
  }();
  return rate;
}

// The quickest of the pass's runs (`seconds`) and the most resident memory a run added.
template <class Fn> double PeakAddedMB(Fn fn, double& seconds)
{
  double peak = 0;
  seconds = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    ::malloc_trim(0);
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const double base = StatusKB("VmRSS");
    const auto start = Clock::now();
    fn();
    seconds = std::min(seconds, Seconds(start));
    peak = std::max(peak, (StatusKB("VmHWM") - base) / 1024.0);
  }
  return peak;
}

std::wstring Wide(const std::string& s)
{
  return std::wstring(s.begin(), s.end());
}

void TinQuery(benchmark::State& state)
{
  const double reference = ReferenceRate();
  double seconds = 0, peak = 0;
  for (auto _ : state) {
    CXMLFile reader;
    reader.SetFilename(Wide(SurfaceFile()).c_str());
    CArray<xml_tinInfo> tins;
    peak = PeakAddedMB([&] { reader.QueryDocumentForTins(tins); }, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["MB/s"] = FileMB() / seconds;
  state.counters["libxml2 MB/s"] = reference;
  state.counters["query/libxml2"] = FileMB() / seconds / reference;
  state.counters["peak MB"] = peak;
}

void TinRead(benchmark::State& state)
{
  const double reference = ReferenceRate();
  CXMLFile reader;
  reader.SetFilename(Wide(SurfaceFile()).c_str());
  CArray<xml_tinInfo> tins;
  reader.QueryDocumentForTins(tins);
  tins[0].m_import = 1;
  // The caller's buffers, touched before the measurement so they count in the base.
  std::vector<DWORD> ids(tins[0].m_numPoints), faces(3 * std::size_t{tins[0].m_numFaces}), counts(1);
  std::vector<double> points(3 * std::size_t{tins[0].m_numPoints}), bl(2);
  double seconds = 0, peak = 0;
  for (auto _ : state) {
    peak = PeakAddedMB([&] { reader.ReadTins(tins, ids.data(), points.data(), faces.data(), counts.data(), bl.data()); },
                       seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["MB/s"] = FileMB() / seconds;
  state.counters["libxml2 MB/s"] = reference;
  state.counters["read/libxml2"] = FileMB() / seconds / reference;
  state.counters["peak MB"] = peak;
  state.counters["points"] = static_cast<double>(tins[0].m_numPoints);
}

BENCHMARK(TinQuery)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(TinRead)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

struct RemoveFile {
  ~RemoveFile()
  {
    if (g_writtenPath.empty())
      return;
    std::error_code ignored;
    std::filesystem::remove(g_writtenPath, ignored);
  }
} removeAtExit;

} // namespace
