// One position step of an excavator whose arm angles come from an outside source, on a design
// TIN of about a million triangles: the pose and the arm's points, the design set again (which
// cuts the 66 m by 70 m sub-TIN about the bucket from the design) and the three edge elevations
// looked up on that sub-TIN; against the same three elevation look-ups on the whole TIN alone, at
// the same points (the ratio is what it reports).
#include "dovrel/implement/ExcavatorAttachment.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/bench/BenchDesign.h"
#include "rigvane/excavators/Excavator.h"
#include "tessam/BorrowedSurface.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTIN.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

using BenchClock = std::chrono::steady_clock;

CGeoSurface& BenchDesign()
{
  static CGeoSurface* surface = new CGeoSurface(rigvanebench::MakeMillionTriangleTIN(), geosurf_TIN);
  return *surface;
}

// The machine in 2D, where its pose is the position it is given (no receiver to place it), with
// the outside angle source that makes it cut its sub-TIN.
class BenchExcavator : public CExcavator {
public:
  BenchExcavator(const CString& name, CXMLMachineFile& file) : CExcavator(name, file)
  {
    Set2DMode(true, false);
    m_externalAngleSource = true;
  }
  CGeoTIN* SubSurface() const { return m_subSurfaceTIN; }
};

void BM_ExcavatorStepWithSubTINVsElevationLookUps(benchmark::State& state)
{
  CXMLMachineFile file;
  file.NewDocument();
  XMLMachine header;
  header.Name = L"Bench";
  header.Type = CExcavator::StaticIdentifier();
  file.CreateHeader(header);
  BenchExcavator machine(L"Bench", file);
  machine.UpdateParametersFromXML(file);
  machine.UpdateArmAngles(0.2, 0.0, -1.2, -1.7, 0.0);

  // A pass across the site, northwards and bending east, the body along it.
  std::vector<CGeoPoint> track;
  std::vector<double> headings;
  for (int i = 0; i < 1000; ++i) {
    const double t = i / 1000.0;
    track.emplace_back(100.0 + 1800.0 * t, 300.0 + 1400.0 * t * t, 110.0);
    headings.push_back(std::atan2(2800.0 * t, 1800.0));
  }
  CGeoSurfaceIterator whole;
  whole.Set(&BenchDesign());
  std::vector<CGeoPoint> edges(3 * track.size());

  double step = 0.0, reference = 0.0, sink = 0.0;
  std::size_t steps = 0, found = 0, subTriangles = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < track.size(); ++i) {
      const auto t = BenchClock::now();
      machine.UpdatePosition(track[i], headings[i], 0.0, 0.0, 0.0);
      machine.SetElevationSurface(&BenchDesign(), false);
      CExcavatorAttachment* bucket = machine.Attachment();
      bucket->LeftEdge(edges[3 * i], true, false);
      bucket->MidEdge(edges[3 * i + 1], true);
      bucket->RightEdge(edges[3 * i + 2], true, false);
      if (CGeoTIN* cut = machine.SubSurface()) {
        CBorrowedSurface sub(cut, geosurf_TIN);
        CGeoSurfaceIterator near;
        near.Set(sub.get());
        for (int k = 0; k < 3; ++k)
          sink += near.FastElevation(edges[3 * i + k]);
      }
      step += std::chrono::duration<double>(BenchClock::now() - t).count();
      subTriangles += machine.SubSurface() ? machine.SubSurface()->NumberOfTriangles() : 0;
    }
    const auto t = BenchClock::now();
    for (CGeoPoint& edge : edges) {
      const double z = whole.FastElevation(edge);
      found += z != GEO_UNSET;
      sink += z;
    }
    reference += std::chrono::duration<double>(BenchClock::now() - t).count();
    steps += track.size();
  }
  benchmark::DoNotOptimize(sink);
  machine.SetElevationSurface(nullptr, false);
  state.counters["triangles"] =
      static_cast<double>(static_cast<CGeoTIN*>(BenchDesign().Child())->NumberOfTriangles());
  state.counters["sub-TIN triangles"] = steps ? static_cast<double>(subTriangles) / steps : 0.0;
  state.counters["step/look-ups"] = reference > 0.0 ? step / reference : 0.0;
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["edges on the design"] = static_cast<double>(found);
}
BENCHMARK(BM_ExcavatorStepWithSubTINVsElevationLookUps)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
