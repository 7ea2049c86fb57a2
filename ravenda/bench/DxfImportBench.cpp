// The DXF readers on one generated drawing of 3D faces (VELMORA_DXF_BENCH_MB megabytes, 200 by
// default), each against one plain line-splitting pass over the same file measured in the same
// run: speed as the ratio of their MB/s to the pass's, and the growth of the process's peak
// memory as a ratio to the file size. The tokenizer alone runs first, while the peak is still
// low: its growth must stay under 16 MB whatever the file's size.
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEImportExport.h"
#include "platform/farthen/DxfGroupReader.h"
#include "project/AutocadFile.h"
#include "ravenda/RavendaExports.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

std::uint64_t PeakBytes()
{
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

struct Drawing {
  std::filesystem::path file;
  double megabytes = 0.0;

  Drawing()
  {
    const char* setting = std::getenv("VELMORA_DXF_BENCH_MB");
    const double wanted = setting ? std::atof(setting) : 200.0;
    file = std::filesystem::temp_directory_path() / ("dxfbench_" + std::to_string(::getpid()) + ".dxf");
    std::FILE* out = std::fopen(file.c_str(), "wb");
    std::fputs("0\nSECTION\n2\nENTITIES\n", out);
    char face[512];
    for (long i = 0; std::ftell(out) < static_cast<long>(wanted * 1048576.0); ++i) {
      const double x = static_cast<double>(i % 4000), y = static_cast<double>(i / 4000);
      std::snprintf(face, sizeof face,
                    "0\n3DFACE\n8\nGround\n10\n%.3f\n20\n%.3f\n30\n%.3f\n11\n%.3f\n21\n%.3f\n31\n%.3f\n"
                    "12\n%.3f\n22\n%.3f\n32\n%.3f\n13\n%.3f\n23\n%.3f\n33\n%.3f\n",
                    x, y, 100.0 + x * 0.01, x + 1, y, 100.0, x, y + 1, 101.0, x, y + 1, 101.0);
      std::fputs(face, out);
    }
    std::fputs("0\nENDSEC\n0\nEOF\n", out);
    megabytes = static_cast<double>(std::ftell(out)) / 1048576.0;
    std::fclose(out);
  }
  ~Drawing() { std::filesystem::remove(file); }
};

Drawing& TheDrawing()
{
  static Drawing drawing;
  return drawing;
}

// Seconds of one plain pass that splits the file into lines.
double LineSplittingSeconds(const std::filesystem::path& file)
{
  const auto start = std::chrono::steady_clock::now();
  std::FILE* in = std::fopen(file.c_str(), "rb");
  static char buffer[1 << 16];
  std::size_t lines = 0, got;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
    for (const char* p = buffer; (p = static_cast<const char*>(std::memchr(p, '\n', buffer + got - p))); ++p)
      ++lines;
  std::fclose(in);
  benchmark::DoNotOptimize(lines);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class Run> void Measure(benchmark::State& state, Run run)
{
  Drawing& d = TheDrawing();
  for (auto _ : state) {
    const double reference = LineSplittingSeconds(d.file);
    const std::uint64_t before = PeakBytes();
    const auto start = std::chrono::steady_clock::now();
    run(d);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double grown = static_cast<double>(PeakBytes() - before);
    state.counters["MB"] = d.megabytes;
    state.counters["speed_vs_line_split"] = reference / seconds;
    state.counters["peak_growth_vs_file"] = grown / (d.megabytes * 1048576.0);
    state.counters["peak_growth_MB"] = grown / 1048576.0;
  }
}

void TokenizerOnly(benchmark::State& state)
{
  Measure(state, [](Drawing& d) {
    farthen::DxfGroupReader reader;
    reader.Open(d.file.wstring().c_str());
    farthen::DxfGroup g;
    std::size_t groups = 0;
    while (reader.Next(g) == farthen::DxfNext::Group)
      ++groups;
    benchmark::DoNotOptimize(groups);
  });
}

void FieldDataImporter(benchmark::State& state)
{
  Measure(state, [](Drawing& d) {
    CIEData data{TIESettings()};
    const EIEResult result =
        IImporter::ImportInTheSameThread(&data, d.file.wstring().c_str(), IMPORT_DXF, &MakeImporter, IImporter::Text());
    benchmark::DoNotOptimize(result);
  });
}

void DrawingCommandsReader(benchmark::State& state)
{
  Measure(state, [](Drawing& d) {
    CAutocadFile project(1.0);
    benchmark::DoNotOptimize(project.Read(d.file.wstring().c_str(), autocad_ReadFaces));
  });
}

} // namespace

// The tokenizer first: the peak memory is then the program's own.
BENCHMARK(TokenizerOnly)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FieldDataImporter)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawingCommandsReader)->Iterations(1)->Unit(benchmark::kMillisecond);
