// The whole import of a generated drawing (VELMORA_DXF_PROJECT_MB megabytes, 50 by default, of 3D
// faces over a triangulated ground, lines and points) into a new project, through the import
// driver with the field-data plug-in loaded by name, against the drawing reader alone (the
// plug-in's DXF importer filling its interchange data) on the same file, measured in pairs in the
// same run: import/reader, min and median of the pairs; target: at most 3.
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEImportExport.h"
#include "ravenda/RavendaExports.h"
#include "wendlo/bench/ProjectImportBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using importbench::Clock;
using importbench::Seconds;

constexpr unsigned long kLines = 1ul << 1, kPoints = 1ul << 2, kSurfaces = 1ul << 3;

// A ground of 3D faces 1 m apart (two to a cell, corners shared by place), with a line along
// every fourth cell and a point at every eighth.
std::filesystem::path WriteDrawing(double megabytes)
{
  const auto path =
      std::filesystem::temp_directory_path() / ("ravenda-dxf-project-bench-" + std::to_string(::getpid()) + ".dxf");
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out)
    return {};
  std::fputs("0\nSECTION\n2\nENTITIES\n", out);
  constexpr int kColumns = 500;
  const auto z = [](long r, long c) { return 100.0 + 0.01 * static_cast<double>((r * 7 + c * 3) % 101); };
  const auto face = [&](double x0, double y0, double z0, double x1, double y1, double z1, double x2, double y2,
                        double z2) {
    std::fprintf(out,
                 "0\n3DFACE\n8\nGround\n10\n%.3f\n20\n%.3f\n30\n%.3f\n11\n%.3f\n21\n%.3f\n31\n%.3f\n12\n%.3f\n22\n"
                 "%.3f\n32\n%.3f\n13\n%.3f\n23\n%.3f\n33\n%.3f\n",
                 x0, y0, z0, x1, y1, z1, x2, y2, z2, x2, y2, z2);
  };
  const long limit = static_cast<long>(megabytes * 1048576.0);
  for (long r = 0; std::ftell(out) < limit; ++r)
    for (long c = 0; c < kColumns; ++c) {
      const double x = 500000.0 + c, y = 6600000.0 + r;
      face(x, y, z(r, c), x + 1, y, z(r, c + 1), x + 1, y + 1, z(r + 1, c + 1));
      face(x, y, z(r, c), x + 1, y + 1, z(r + 1, c + 1), x, y + 1, z(r + 1, c));
      if (c % 4 == 0)
        std::fprintf(out, "0\nLINE\n8\nBreaklines\n10\n%.3f\n20\n%.3f\n30\n%.3f\n11\n%.3f\n21\n%.3f\n31\n%.3f\n", x,
                     y + 0.5, z(r, c), x + 4, y + 0.5, z(r, c + 4));
      if (c % 8 == 0)
        std::fprintf(out, "0\nPOINT\n8\nSpots\n10\n%.3f\n20\n%.3f\n30\n%.3f\n", x + 0.5, y + 0.5, z(r, c));
    }
  std::fputs("0\nENDSEC\n0\nEOF\n", out);
  std::fclose(out);
  return path;
}

void BM_DxfProjectImport(benchmark::State& state)
{
  const char* setting = std::getenv("VELMORA_DXF_PROJECT_MB");
  const double megabytes = setting ? std::atof(setting) : 50.0;
  const auto path = WriteDrawing(megabytes > 0 ? megabytes : 1.0);
  for (auto _ : state) {
    std::vector<double> ratios;
    bool ok = !path.empty();
    std::uint32_t triangles = 0;
    for (int pair = 0; pair < 5 && ok; ++pair) {
      auto start = Clock::now();
      {
        CIEData data{TIESettings()};
        ok = IImporter::ImportInTheSameThread(&data, path.wstring().c_str(), IMPORT_DXF, &MakeImporter,
                                              IImporter::Text()) == IER_OK;
      }
      const double reader = Seconds(start);
      start = Clock::now();
      const importbench::Imported imported =
          importbench::WholeImport(path, IMPORT_DXF, kLines | kPoints | kSurfaces);
      const double whole = Seconds(start);
      ok = ok && imported.completed && imported.tins == 1;
      triangles = imported.triangles;
      ratios.push_back(whole / reader);
    }
    if (!ok)
      state.SkipWithError("an import failed");
    const importbench::Spread ratio = importbench::MinMedian(ratios);
    state.counters["import/reader min"] = ratio.min;
    state.counters["import/reader median"] = ratio.median;
    state.counters["triangles"] = triangles;
    std::printf("DXF project import of %.0f MB, %u triangles: import/reader min %.2f median %.2f (target <= 3)\n",
                static_cast<double>(std::filesystem::file_size(path)) / 1048576.0, triangles, ratio.min,
                ratio.median);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_DxfProjectImport)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
