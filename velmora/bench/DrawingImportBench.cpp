// The import of a drawing into a project against the drawing reader's own time for the same
// file, in one run: a DXF holding one closed LWPOLYLINE of the most vertices a project polyline
// takes (65,535), every fourth segment an arc. import/read is the time of CAutocadFile::Read
// (reading the file and filling the project) over the time of farthen::DxfReader::ReadFile
// alone; the filling must not grow faster than the vertices do.
#include "project/AutocadFile.h"
#include "platform/farthen/DxfDrawing.h"
#include "platform/farthen/DxfReader.h"
#include "tessam/bench/ThreadCpuClock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kVertices = 65535;

std::filesystem::path WriteDrawing()
{
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("drawingbench_" + std::to_string(::getpid()) + ".dxf");
  std::ofstream out(file);
  out << "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\nBoundary\n90\n" << kVertices << "\n70\n1\n";
  for (int v = 0; v < kVertices; ++v) {
    const double angle = 2 * M_PI * v / kVertices;
    out << "10\n"
        << 512000.0 + 800 * std::cos(angle) << "\n20\n"
        << 6400000.0 + 500 * std::sin(angle) << "\n";
    if (v % 4 == 0)
      out << "42\n0.01\n";
  }
  out << "0\nENDSEC\n0\nEOF\n";
  return file;
}

void BM_ClosedPolylineImport(benchmark::State& state)
{
  using Clock = benchclock::ThreadCpuClock;
  auto since = [](Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
  };
  const std::filesystem::path file = WriteDrawing();
  double read = 0, import = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    farthen::DxfDrawing drawing;
    if (!farthen::DxfReader().ReadFile(file.wstring().c_str(), farthen::kReadAll, drawing).ok()) {
      state.SkipWithError("the reader refused the drawing");
      break;
    }
    read += since(t);
    t = Clock::now();
    CAutocadFile project(1.0);
    if (!project.Read(file.wstring().c_str(), farthen::kReadAll) || project.PLineVCount(0, 0) != kVertices) {
      state.SkipWithError("the import failed");
      break;
    }
    import += since(t);
  }
  std::filesystem::remove(file);
  const double rounds = static_cast<double>(state.iterations());
  state.counters["read ms"] = read * 1e3 / rounds;
  state.counters["import ms"] = import * 1e3 / rounds;
  state.counters["import/read"] = read > 0 ? import / read : 0;
}
BENCHMARK(BM_ClosedPolylineImport)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
