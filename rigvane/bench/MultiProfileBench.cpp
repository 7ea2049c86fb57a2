// One frame of the multi-surface profile window -- taking the request, sectioning and
// consolidating ten surfaces (one of them a TIN of about a million triangles, nine small plane
// TINs) and drawing the machine, every profile and the compass into the back buffer, on the
// window's drawing thread -- against the sectioning and consolidating of those ten surfaces
// alone along the same lines (the ratio is what it reports: the cost of the view over the
// surface work it cannot avoid).
#include "project/QJ3Surface.h"
#include "rigvane/bench/BenchDesign.h"
#include "rigvane/machine/DefaultMachine.h"
#include "rigvane/views/MultiProfile.h"
#include "rigvane/views/ProfileGeometry.h"
#include "pemrin/XMLMachineFile.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoSection.h"
#include "tessam/GeoSurfaceIterator.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
}

namespace {

using BenchClock = std::chrono::steady_clock;

// A flat plane TIN at z over the whole site.
CGeoTIN* FlatTIN(double z)
{
  auto* tin = new CGeoTIN;
  std::vector<geo_nee> points;
  for (double n : {0.0, 1000.0, 2000.0})
    for (double e : {0.0, 1000.0, 2000.0})
      points.push_back(geo_nee{n, e, z});
  tin->AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
  geotin_Error error = geotin_NoError;
  tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error);
  return tin;
}

class BenchMachine : public CDefaultMachine {
public:
  using CDefaultMachine::CDefaultMachine;
  double DrawingBearing() override { return 0.3; }
};

void BM_MultiProfileFrameVsSectioningItsSurfaces(benchmark::State& state)
{
  platform::gui::UseHeadlessDisplay(1400, 1000);
  static std::vector<std::unique_ptr<CQJ3Surface>> owned = [] {
    std::vector<std::unique_ptr<CQJ3Surface>> s;
    s.push_back(std::make_unique<CQJ3Surface>(nullptr, rigvanebench::MakeMillionTriangleTIN(), geosurf_TIN));
    for (int i = 1; i < 10; ++i)
      s.push_back(std::make_unique<CQJ3Surface>(nullptr, FlatTIN(95.0 + i), geosurf_TIN));
    for (int i = 0; i < 10; ++i)
      s[static_cast<std::size_t>(i)]->SetProfileColor(RGB(20 * i, 255 - 20 * i, 128));
    return s;
  }();
  std::vector<CQJ3Surface*> surfaces;
  for (auto& s : owned)
    surfaces.push_back(s.get());
  std::vector<CGeoSurfaceIterator> iterators(surfaces.size()), reference(surfaces.size());
  for (std::size_t i = 0; i < surfaces.size(); ++i) {
    iterators[i].Set(surfaces[i]);
    reference[i].Set(surfaces[i]);
  }

  CXMLMachineFile file;
  file.NewDocument();
  XMLMachine header;
  header.Name = L"Bench";
  file.CreateHeader(header);
  BenchMachine machine(L"Bench", file);

  auto* frame = new CFrameWnd;
  frame->Create(nullptr, L"Bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1300, 900));
  std::atomic<std::uint64_t> now{1000};
  auto view = std::make_unique<CMultiProfileWindow>([&] { return now.load(); });
  view->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 400), frame, 100);
  view->SetQJ3Data(surfaces, iterators.data(), L"", 0.001);

  // A run across the site: the section 80 m long at 10 px/m along the machine's bearing.
  constexpr double kScale = 10.0;
  const double half = (800 / 2) / kScale;
  std::vector<geo_nee> track;
  for (int i = 0; i < 200; ++i)
    track.push_back(geo_nee{200.0 + 8.0 * i, 300.0 + 6.0 * i, 110.0});

  double frames = 0.0, sectioning = 0.0;
  std::size_t drawn = 0, segments = 0;
  for (auto _ : state) {
    for (const geo_nee& p : track) {
      now += VIEW_REQUEST_PERIOD;
      const unsigned long before = view->DrawingThread().FrameCount();
      CGeoPoint position(p);
      auto t = BenchClock::now();
      view->SetView(&machine, position, 0.0, machine.DrawingBearing(), kScale, kProfileCompass);
      view->DrawingThread().WaitForFrames(before + 1, std::chrono::minutes(1));
      frames += std::chrono::duration<double>(BenchClock::now() - t).count();
      ++drawn;

      geo_nee start, end;
      ProfileSectionLine(p, machine.DrawingBearing(), half, start, end);
      t = BenchClock::now();
      for (CGeoSurfaceIterator& it : reference) {
        CGeoSection section;
        section.Set(start, end, L"");
        it.Section(section, GEO_UNSET);
        section.Consolidate(0.001);
        segments += static_cast<std::size_t>(section.NumberOfSegments());
      }
      sectioning += std::chrono::duration<double>(BenchClock::now() - t).count();
    }
  }
  benchmark::DoNotOptimize(segments);
  view->DestroyWindow();
  view.reset();
  frame->DestroyWindow();
  state.counters["surfaces"] = static_cast<double>(surfaces.size());
  state.counters["triangles"] = static_cast<double>(static_cast<CGeoTIN*>(owned[0]->Child())->NumberOfTriangles());
  state.counters["frame_ms"] = drawn ? 1000.0 * frames / static_cast<double>(drawn) : 0.0;
  state.counters["sections_ms"] = drawn ? 1000.0 * sectioning / static_cast<double>(drawn) : 0.0;
  state.counters["frame/sectioning"] = sectioning > 0.0 ? frames / sectioning : 0.0;
}
BENCHMARK(BM_MultiProfileFrameVsSectioningItsSurfaces)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
