// What the generic export costs per record: 1,000,000 records of one machine, every field
// selected, handed to the query object's hooks one at a time and written to a comma-separated
// file (screening, the texts of every field in the user's units and formats, the writer), against
// writing the very lines that export produced, already formatted, with fwrite. They run in
// interleaved pairs in this run; printed are the minimum and the median of the ratios (export
// time over fwrite time).
//
//   holtrem_bench [--benchmark_filter=...]     (pairs: HOLTREM_BENCH_PAIRS, default 5)
#include "nimqext_plugins/holtrem/HoltremQueryObject.h"
#include "pemrin/QuantityUnits.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRecords = 1000000;

struct UnitsRelease {
  void operator()(CQuantityUnits* u) const { CQuantityUnits::DestroyLocalInstance(u); }
};

class BenchExport : public gen_exp::HoltremQueryObject {
public:
  BenchExport() : m_units(CQuantityUnits::LocalInstance())
  {
    m_units->SetHorizontalDistance(hdist_Meters);
    m_units->SetCoords(coords_ENE);
  }
  ~BenchExport() override { EndRun(); }
  const CQuantityUnits* Units() const override { return m_units.get(); }

private:
  std::unique_ptr<CQuantityUnits, UnitsRelease> m_units;
};

// The export of kRecords records of a machine driving lanes, one every 250 ms, into `file`.
double ExportSeconds(const fs::path& file)
{
  BenchExport object;
  object.m_selectedMachines.resize(1);
  object.m_fileName = CString(file.wstring().c_str());
  object.m_formatIndex = gen_exp::kFormatCsv;
  object.m_exportHeadings = true;
  for (int i = 0; i < static_cast<int>(object.Fields().Count()); ++i)
    object.m_selectedFields.push_back(i);
  // One record rewritten in place, as the host hands over one record at a time.
  Nimbrel::cQueryResult r;
  r.coordinates.resize(2);
  r.primaryIndex = 1;
  const auto start = Clock::now();
  object.OnExecute_Init();
  for (int i = 0; i < kRecords; ++i) {
    const double along = (i % 2500) * 0.6;
    r.time = 1767000000000 + 250LL * i;
    r.veskFlags = (i % 7 == 0 ? 0x400u : 0u) | (i % 11 == 0 ? 0x8000u : 0u);
    r.logFlags = i % 3 == 0 ? 0x80001u : 0x1u;
    r.sensorPosition = {10.0 + along, 10.0 + (i / 2500) * 5.0, 100.0 + 0.08 * std::sin(i / 40.0)};
    r.coordinates[0] = {r.sensorPosition.easting - 1.5, r.sensorPosition.northing,
                        r.sensorPosition.elevation};
    r.coordinates[1] = {r.sensorPosition.easting, r.sensorPosition.northing + 2.0,
                        r.sensorPosition.elevation - 1.0};
    r.heading = (i / 2500) % 2 == 0 ? 1.5707963 : 4.712389;
    r.roll = 0.01 * std::sin(i / 90.0);
    r.pitch = 0.02 * std::cos(i / 70.0);
    r.yaw = 0.001 * (i % 13);
    r.angle1 = r.angle2 = r.angle3 = r.angle4 = r.angle5 = 0.005 * (i % 17);
    object.OnExecute_ProcessResult(0, r.pointsOfInterest, r);
  }
  object.OnExecute_Done();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (object.m_errorCode.load() != 0 || object.Statistics().exportedRecords != kRecords)
    std::fprintf(stderr, "the export failed (%u)\n", object.m_errorCode.load());
  return seconds;
}

// The same lines written with fwrite, one call per line, and the file closed.
double FwriteSeconds(const std::string& bytes, const std::vector<std::size_t>& lineEnds, const fs::path& file)
{
  const auto start = Clock::now();
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out)
    return 0.0;
  std::size_t from = 0;
  for (std::size_t end : lineEnds) {
    std::fwrite(bytes.data() + from, 1, end - from, out);
    from = end;
  }
  std::fclose(out);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void ExportAgainstFwriteOfTheSameLines(benchmark::State& state)
{
  const char* env = std::getenv("HOLTREM_BENCH_PAIRS");
  const int pairs = std::max(1, env ? std::atoi(env) : 5);
  std::error_code error;
  const fs::path folder = fs::temp_directory_path(error) / ("holtrem-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder, error);
  const fs::path exported = folder / "export.csv";
  const fs::path written = folder / "fwrite.csv";
  for (auto _ : state) {
    // The lines to write come from one export ahead of the pairs.
    ExportSeconds(exported);
    std::ifstream in(exported, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::size_t> lineEnds;
    for (std::size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
      lineEnds.push_back(at + 1);
    std::vector<double> ratios;
    for (int pair = 0; pair < pairs; ++pair) {
      const double plain = FwriteSeconds(bytes, lineEnds, written);
      const double export_ = ExportSeconds(exported);
      if (plain > 0.0)
        ratios.push_back(export_ / plain);
    }
    if (ratios.empty())
      continue;
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
    state.counters["bytes"] = static_cast<double>(bytes.size());
    std::printf("export of %d records with all fields / fwrite of the same %zu lines (%zu bytes), %d pairs: "
                "min %.2f, median %.2f\n",
                kRecords, lineEnds.size(), bytes.size(), pairs, ratios.front(), ratios[ratios.size() / 2]);
  }
  fs::remove_all(folder, error);
}

BENCHMARK(ExportAgainstFwriteOfTheSameLines)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
