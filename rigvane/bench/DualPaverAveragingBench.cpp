// The dual paver's design averaging of one position step -- both sides' 41 samples along the
// bearing on a design TIN of about a million triangles, with the records and drawn points it
// keeps -- against the 82 surface intersections alone at the same points and bearing. Reported
// as the minimum and median of interleaved pairs (work over reference).
#include "AsBuiltCore/bench/PairedTiming.h"
#include "dovrel/implement/Screed.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "rigvane/bench/BenchDesign.h"
#include "rigvane/pavers/DualPaver.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTIN.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kSamples = 41;
constexpr double kStep = 0.25;
constexpr double kBearing = 0.7;

CGeoSurface& BenchDesign()
{
  static CGeoSurface* surface = new CGeoSurface(rigvanebench::MakeMillionTriangleTIN(), geosurf_TIN);
  return *surface;
}

// A paver of the bench's own: it makes its screed as a paver class does and holds its bearing.
class BenchPaver : public CDualPaver {
public:
  BenchPaver(const CString& name, CXMLMachineFile& file) : CDualPaver(name, file)
  {
    m_screed = new CScreed(CScreed::StaticIdentifier(), file);
    SetupScreed();
  }
  using CDualPaver::AverageDesign;
  double Bearing() override { return kBearing; }
  CString Identifier() const override { return L"Bench Paver"; }
  UINT StringID() const override { return 0; }
  UINT MenuIconID() const override { return 0; }
  void GetSetupPages(std::vector<CRigvanePage*>&, const CString&, SensorMountPoint, CMachineOptionsDlg*) override {}
  bool StartSimulator() override { return false; }
};

void BM_AveragingStepVsItsIntersections(benchmark::State& state)
{
  CXMLMachineFile file;
  file.NewDocument();
  XMLMachine header;
  header.Type = L"Bench Paver";
  header.Name = L"Bench";
  header.CurrentSensorType = L"Quolvern";
  header.CurrentSensorInput = L"Quolvern";
  header.CurrentMountPoint = IdentifierFromSensorMountPoint(SMP_DUAL_SENSORS);
  header.CurrentControlType = L"Gomaco G+";
  file.CreateHeader(header);
  file.ModifyHeader(header, 0);
  XMLPropulsion propulsion;
  propulsion.Type = L"2Track";
  file.CreateRecord(propulsion);
  XMLImplement screed;
  screed.Name = screed.Type = CScreed::StaticIdentifier();
  screed.Width = 3.0;
  file.CreateRecord(screed);
  BenchPaver paver(L"Bench", file);
  paver.SetElevationSurface(&BenchDesign(), false);

  // Positions across the site; each side's sensor 3 m apart.
  std::vector<CGeoPoint> left, right;
  for (int i = 0; i < 200; ++i) {
    const double t = i / 200.0;
    left.emplace_back(200.0 + 1500.0 * t, 300.0 + 1200.0 * t * t, 110.0);
    right.emplace_back(left.back().Northing(), left.back().Easting() + 3.0, 110.0);
  }
  // The reference's sample points: what the averaging samples, worked out once.
  CGeoSurfaceIterator iterator;
  iterator.Set(&BenchDesign());
  std::vector<CGeoPoint> samples;
  // In the averaging's order: each position's left side, then its right side.
  for (std::size_t i = 0; i < left.size(); ++i)
    for (const CGeoPoint& centre : {left[i], right[i]}) {
      CGeoLine back;
      back.Set(centre, kBearing + 3.14159265358979323846, kStep * (kSamples / 2), 0.0);
      CGeoPoint p = back.EndPt();
      for (int k = 0; k < kSamples; ++k) {
        samples.push_back(p);
        CGeoLine forward;
        forward.Set(p, kBearing, kStep, 0.0);
        p = forward.EndPt();
      }
    }

  double sink = 0.0;
  const auto work = [&] {
    for (std::size_t i = 0; i < left.size(); ++i) {
      CGeoPoint l = left[i], r = right[i];
      sink += paver.AverageDesign(kSamples, kStep, l, true);
      sink += paver.AverageDesign(kSamples, kStep, r, false);
    }
  };
  const auto reference = [&] {
    for (CGeoPoint& p : samples) {
      CGeoPoint hit;
      double along = 0.0, across = 0.0;
      iterator.Intersection(p, kBearing, hit, along, across);
      sink += hit.Elevation();
    }
  };
  // Both warmed once: the design's pages are in memory before the first pair.
  work();
  reference();
  asbuilt_bench::PairedRatio ratio;
  for (auto _ : state)
    ratio = asbuilt_bench::PairedRatios(work, reference, 9, 3);
  benchmark::DoNotOptimize(sink);
  paver.SetElevationSurface(nullptr, false);
  state.counters["triangles"] =
      static_cast<double>(static_cast<CGeoTIN*>(BenchDesign().Child())->NumberOfTriangles());
  state.counters["averaging/intersections min"] = ratio.min;
  state.counters["averaging/intersections median"] = ratio.median;
  state.counters["intersections per step"] = 2.0 * kSamples;
}
BENCHMARK(BM_AveragingStepVsItsIntersections)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
