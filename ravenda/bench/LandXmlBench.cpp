// The LandXML importer over a generated TIN surface (by default 200 MB: about 2 million points
// and 4 million faces; RAVENDA_BENCH_MB sets another size) against libxml2's own SAX parse of the
// same file with empty handlers, measured in the same run: the importer alone, and the whole
// import into a project (the plug-in loaded by name, the TIN built); and the peak resident memory
// of each, measured in a child process per run from the child's own start, against the file's
// size. Targets: the read at
// least half of libxml2's rate (at most twice its time), the whole import under four times the
// file size in memory.
#include "orbisk/ieObjects/IEData.h"
#include "project/QJ3File.h"
#include "ravenda/RavendaExports.h"
#include "wendlo/IEImport.h"
#include "wendlo/bench/ProjectImportBench.h"

#include "orbisk/bench/LandXmlSurfaceFile.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using importbench::Clock;
using importbench::Seconds;

EIEResult Import(const std::filesystem::path& path)
{
  CIEData data{TIESettings()};
  return IImporter::ImportInTheSameThread(&data, path.wstring().c_str(), IMPORT_LANDXML, &MakeImporter,
                                          IImporter::Text());
}

// The whole import of the file's TIN surfaces into a new project; the number of TINs made.
int WholeImport(const std::filesystem::path& path)
{
  const importbench::Imported imported = importbench::WholeImport(path, IMPORT_LANDXML, 1ul << 3);
  return imported.completed ? imported.tins : -1;
}

// A field of /proc/self/status in kB (VmRSS, VmHWM); 0 when it cannot be read.
long StatusKB(const char* field)
{
  std::ifstream in("/proc/self/status");
  const std::string key = std::string(field) + ":";
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0)
      return std::atol(line.c_str() + key.size());
  return 0;
}

// The peak resident memory, in bytes, of a child that runs the import (the whole import when
// asked). A child starts with the resident pages of its parent, the heap earlier runs left
// behind among them: it gives the free ones back and starts its peak afresh before it imports.
long PeakBytesOfImport(const std::filesystem::path& path, bool whole = false)
{
  int channel[2];
  if (::pipe(channel) != 0)
    return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const bool ok = whole ? WholeImport(path) == 1 : Import(path) == IER_OK;
    const long peak = ok ? StatusKB("VmHWM") * 1024L : -1;
    [[maybe_unused]] const auto written = ::write(channel[1], &peak, sizeof peak);
    ::_exit(ok ? 0 : 1);
  }
  ::close(channel[1]);
  long peak = -1;
  if (child < 0 || ::read(channel[0], &peak, sizeof peak) != static_cast<ssize_t>(sizeof peak))
    peak = -1;
  ::close(channel[0]);
  int status = 0;
  if (child > 0)
    ::waitpid(child, &status, 0);
  return peak;
}

void BM_LandXmlImportVsLibXmlSax(benchmark::State& state)
{
  const char* size = std::getenv("RAVENDA_BENCH_MB");
  const std::size_t megabytes = size ? static_cast<std::size_t>(std::strtoul(size, nullptr, 10)) : 200;
  const auto path = landxmlbench::WriteSurface(megabytes == 0 ? 1 : megabytes, "ravenda-landxml-bench-");
  const double fileMB = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  for (auto _ : state) {
    // The children are made first, while this process holds the least.
    const long peak = PeakBytesOfImport(path);
    const long wholePeak = PeakBytesOfImport(path, true);
    // The reads are timed three times and the quickest kept: one run on a machine shared with
    // other work varies by half. The whole import, minutes long, runs once.
    double reference = 1e300, importer = 1e300;
    EIEResult result = IER_OK;
    for (int run = 0; run < 3; ++run) {
      reference = std::min(reference, landxmlbench::LibXmlSeconds<Clock>(path));
      const auto start = Clock::now();
      result = Import(path);
      importer = std::min(importer, Seconds(start));
    }
    const auto wholeStart = Clock::now();
    const int tins = WholeImport(path);
    const double whole = Seconds(wholeStart);
    state.counters["whole_rate_ratio"] = reference / whole;
    state.counters["whole_memory_ratio"] = static_cast<double>(wholePeak) / (fileMB * 1e6);
    std::printf("Whole import into a project: %.1f MB/s, ratio to libxml2 %.3f; peak memory %.2f x the file "
                "(target < 4); TINs %d\n",
                fileMB / whole, reference / whole, static_cast<double>(wholePeak) / (fileMB * 1e6), tins);
    state.counters["file_MB"] = fileMB;
    state.counters["libxml2_MB_per_s"] = fileMB / reference;
    state.counters["importer_MB_per_s"] = fileMB / importer;
    state.counters["rate_ratio"] = reference / importer;
    state.counters["memory_ratio"] = static_cast<double>(peak) / (fileMB * 1e6);
    std::printf("LandXML import: %.1f MB at %.1f MB/s, libxml2 SAX %.1f MB/s: ratio %.3f (target >= 0.5); "
                "peak memory %.2f x the file (target < 4); result %d\n",
                fileMB, fileMB / importer, fileMB / reference, reference / importer,
                static_cast<double>(peak) / (fileMB * 1e6), static_cast<int>(result));
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_LandXmlImportVsLibXmlSax)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
