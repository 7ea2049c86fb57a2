// One frame of the multi-surface section window, and one of the multi-surface profile window --
// taking the request, sectioning and consolidating ten surfaces (one of them a TIN of about a
// million triangles, nine small plane TINs) and drawing the machine and every surface into the
// back buffer, on the window's drawing thread -- against the sectioning and consolidating of
// those ten surfaces alone along the same lines (the ratio is what each reports: the cost of the
// view over the surface work it cannot avoid).
#include "project/QJ3Surface.h"
#include "rigvane/bench/BenchDesign.h"
#include "rigvane/machine/DefaultMachine.h"
#include "rigvane/views/MultiProfile.h"
#include "rigvane/views/MultiSectionView.h"
#include "rigvane/views/ProfileGeometry.h"
#include "pemrin/XMLMachineFile.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoSection.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/Geodesy.h"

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

constexpr double kPi = 3.14159265358979323846;
constexpr int kViewWidth = 800;
constexpr double kScale = 10.0;

// The ten surfaces (made once), with an iterator array for the view and one for the reference.
struct BenchProject {
  BenchProject()
  {
    static std::vector<std::unique_ptr<CQJ3Surface>> owned = [] {
      std::vector<std::unique_ptr<CQJ3Surface>> s;
      s.push_back(std::make_unique<CQJ3Surface>(nullptr, rigvanebench::MakeMillionTriangleTIN(), geosurf_TIN));
      for (int i = 1; i < 10; ++i)
        s.push_back(std::make_unique<CQJ3Surface>(nullptr, FlatTIN(95.0 + i), geosurf_TIN));
      for (int i = 0; i < 10; ++i) {
        s[static_cast<std::size_t>(i)]->SetProfileColor(RGB(20 * i, 255 - 20 * i, 128));
        s[static_cast<std::size_t>(i)]->SetId(static_cast<std::uint16_t>(i + 1));
      }
      return s;
    }();
    for (auto& s : owned)
      surfaces.push_back(s.get());
    view.resize(surfaces.size());
    reference.resize(surfaces.size());
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
      view[i].Set(surfaces[i]);
      reference[i].Set(surfaces[i]);
    }
  }
  std::size_t Triangles() const { return static_cast<CGeoTIN*>(surfaces[0]->Child())->NumberOfTriangles(); }
  // Sections and consolidates every surface from start to end; the segments found.
  std::size_t SectionAll(const geo_nee& start, const geo_nee& end)
  {
    std::size_t segments = 0;
    for (CGeoSurfaceIterator& it : reference) {
      CGeoSection section;
      section.Set(start, end, L"");
      it.Section(section, GEO_UNSET);
      section.Consolidate(0.001);
      segments += static_cast<std::size_t>(section.NumberOfSegments());
    }
    return segments;
  }
  std::vector<CQJ3Surface*> surfaces;
  std::vector<CGeoSurfaceIterator> view, reference;
};

struct BenchHost {
  BenchHost()
  {
    platform::gui::UseHeadlessDisplay(1400, 1000);
    file.NewDocument();
    XMLMachine header;
    header.Name = L"Bench";
    file.CreateHeader(header);
    machine = std::make_unique<BenchMachine>(L"Bench", file);
    frame = new CFrameWnd;
    frame->Create(nullptr, L"Bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1300, 900));
  }
  ~BenchHost() { frame->DestroyWindow(); }
  // A run across the site.
  static std::vector<geo_nee> Track()
  {
    std::vector<geo_nee> track;
    for (int i = 0; i < 200; ++i)
      track.push_back(geo_nee{200.0 + 8.0 * i, 300.0 + 6.0 * i, 110.0});
    return track;
  }
  CXMLMachineFile file;
  std::unique_ptr<BenchMachine> machine;
  CFrameWnd* frame = nullptr;
  std::atomic<std::uint64_t> now{1000};
};

// Times `request` (a view request and its frame) and the reference sectioning along the line
// the view sections, for every point of the track.
template <class Request, class Line>
void RunFrames(benchmark::State& state, BenchProject& project, Request request, Line line)
{
  double frames = 0.0, sectioning = 0.0;
  std::size_t drawn = 0, segments = 0;
  for (auto _ : state) {
    for (const geo_nee& p : BenchHost::Track()) {
      auto t = BenchClock::now();
      request(p);
      frames += std::chrono::duration<double>(BenchClock::now() - t).count();
      ++drawn;
      geo_nee start, end;
      line(p, start, end);
      t = BenchClock::now();
      segments += project.SectionAll(start, end);
      sectioning += std::chrono::duration<double>(BenchClock::now() - t).count();
    }
  }
  benchmark::DoNotOptimize(segments);
  state.counters["surfaces"] = static_cast<double>(project.surfaces.size());
  state.counters["triangles"] = static_cast<double>(project.Triangles());
  state.counters["frame_ms"] = drawn ? 1000.0 * frames / static_cast<double>(drawn) : 0.0;
  state.counters["sections_ms"] = drawn ? 1000.0 * sectioning / static_cast<double>(drawn) : 0.0;
  state.counters["frame/sectioning"] = sectioning > 0.0 ? frames / sectioning : 0.0;
}

void BM_MultiSectionFrameVsSectioningItsSurfaces(benchmark::State& state)
{
  BenchProject project;
  BenchHost host;
  auto view = std::make_unique<CMultiSectionWindow>([&] { return host.now.load(); }, VIEW_REQUEST_PERIOD);
  view->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, kViewWidth, 400), host.frame, 100);
  view->SetQJ3Data(project.surfaces, project.view.data(), 1, 2, 0.001);
  const double heading = host.machine->DrawingBearing();
  RunFrames(
      state, project,
      [&](const geo_nee& p) {
        host.now += VIEW_REQUEST_PERIOD;
        const unsigned long before = view->DrawingThread().FrameCount();
        CGeoPoint position(p);
        view->SetView(host.machine.get(), position, 0.0, heading, kScale, SECTION_FLAG_SURFACE_NAMES);
        view->DrawingThread().WaitForFrames(before + 1, std::chrono::minutes(1));
      },
      [&](const geo_nee& p, geo_nee& left, geo_nee& right) {
        const double half = (kViewWidth / 2) / kScale;
        geo_grid_follow(p, geo_normalised_bearing(heading - kPi / 2), half, 0.0, left);
        geo_grid_follow(p, geo_normalised_bearing(heading + kPi / 2), half, 0.0, right);
      });
  view->DestroyWindow();
}
BENCHMARK(BM_MultiSectionFrameVsSectioningItsSurfaces)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MultiProfileFrameVsSectioningItsSurfaces(benchmark::State& state)
{
  BenchProject project;
  BenchHost host;
  auto view = std::make_unique<CMultiProfileWindow>([&] { return host.now.load(); });
  view->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, kViewWidth, 400), host.frame, 100);
  view->SetQJ3Data(project.surfaces, project.view.data(), L"", 0.001);
  const double bearing = host.machine->DrawingBearing();
  RunFrames(
      state, project,
      [&](const geo_nee& p) {
        host.now += VIEW_REQUEST_PERIOD;
        const unsigned long before = view->DrawingThread().FrameCount();
        CGeoPoint position(p);
        view->SetView(host.machine.get(), position, 0.0, bearing, kScale, kProfileCompass | kProfileSurfaceNames);
        view->DrawingThread().WaitForFrames(before + 1, std::chrono::minutes(1));
      },
      [&](const geo_nee& p, geo_nee& start, geo_nee& end) {
        ProfileSectionLine(p, bearing, (kViewWidth / 2) / kScale, start, end);
      });
  view->DestroyWindow();
}
BENCHMARK(BM_MultiProfileFrameVsSectioningItsSurfaces)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
