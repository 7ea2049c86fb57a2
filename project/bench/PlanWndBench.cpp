// Benchmarks of the plan window's frame, each reporting a ratio against a plain Cairo fill of an
// image surface of the window's size (1920 x 1080, 32 bits) measured in the same run:
// - a full redraw of a QJ3 project in its window: a 1,000,000-triangle TIN with its edges and
//   contours, 10,000 points and 1,000 polylines of 10 vertices;
// - a cut/fill shading pass of a 1,000,000-triangle cut/fill TIN over the same window.
#include "project/QJ3File.h"
#include "project/planwnd/PlanWndB.h"
#include "project/planwnd/QJ3WndB.h"
#include "tessam/GeoCutFillTIN.h"
#include "tessam/GeoTIN.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kSite = 2000.0;   // metres on a side
constexpr int kTinPoints = 500000; // about 1,000,000 triangles

double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

template <class Wnd> class BenchWnd : public Wnd {
public:
  bool MakeBuffer()
  {
    HDC screen = ::GetDC(nullptr);
    const bool made = this->CreateBackBuffer(screen, kWidth, kHeight, 32);
    ::ReleaseDC(nullptr, screen);
    return made;
  }
};

// Random points over the site with a rolling surface, triangulated over their hull.
template <class Tin> std::unique_ptr<Tin> MakeTIN(unsigned seed, double level)
{
  auto tin = std::make_unique<Tin>();
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, kSite);
  std::vector<geo_nee> points(kTinPoints);
  for (geo_nee& p : points) {
    p.north = u(rng);
    p.east = u(rng);
    p.elev = level + 5 * std::sin(p.north / 150) + 4 * std::cos(p.east / 110);
  }
  tin->AddPoints(kTinPoints, points.data(), nullptr, GEOTIN_PT_ACTIVE);
  tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr);
  return tin;
}

// A project holding the TIN as its surface, a layer of points and a layer of polylines.
std::unique_ptr<CQJ3File> MakeProject()
{
  auto project = std::make_unique<CQJ3File>();
  project->AddTin(MakeTIN<CGeoTIN>(11, 100).release(), 0xFFFF, 0, 0, 1);
  const std::uint16_t points = project->CreateNewLayer(CString(L"Points"), 3, nullptr, nullptr);
  const std::uint16_t lines = project->CreateNewLayer(CString(L"Lines"), 4, nullptr, nullptr);
  project->SetLayerState(points, qjfile_LayerVisible);
  project->SetLayerState(lines, qjfile_LayerVisible);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0.0, kSite), step(-20, 20);
  std::vector<CString> codes;
  for (int i = 0; i < 10000; ++i) {
    CGeoPoint p(geo_nee{u(rng), u(rng), 100});
    const CString name = CString(L"P") + CString(std::to_wstring(i).c_str());
    project->AddPoint(name.GetString(), L"CODE", p, points, qjfile_PtGrid, 0, 3, nullptr, &codes);
  }
  for (int i = 0; i < 1000; ++i) {
    const std::uint16_t pline = project->CreateNewPLine(lines, 0, 0, 4);
    geo_nee v{u(rng), u(rng), 0};
    for (int k = 0; k < 10; ++k, v.north += step(rng), v.east += step(rng))
      project->AddPLineVertex(lines, pline, v, 0);
  }
  return project;
}

// Seconds per plain Cairo fill of a surface of the window's size.
double CairoFill(int repeats)
{
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  const auto start = Clock::now();
  for (int i = 0; i < repeats; ++i) {
    cairo_set_source_rgb(cr, (i & 1) * 0.5, 0.2, 0.3);
    cairo_paint(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  const double seconds = Seconds(start) / repeats;
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return seconds;
}

// Renders `frames` frames of the window over the whole site, panning a little between frames so
// that every frame selects afresh; seconds per frame.
double Frames(CPlanWndB& wnd, std::uint64_t layers, int frames)
{
  const double scale = 0.95 * kHeight / kSite;
  const auto start = Clock::now();
  for (int i = 0; i < frames; ++i)
    wnd.SetView(kSite / 2 + (i & 1) * 20, kSite / 2, 0, scale, layers);
  return Seconds(start) / frames;
}

void BM_ProjectRedraw(benchmark::State& state)
{
  platform::gui::UseHeadlessDisplay(kWidth, kHeight);
  static auto project = MakeProject();
  BenchWnd<CQJ3WndB> wnd;
  if (!wnd.MakeBuffer()) {
    state.SkipWithError("no back buffer");
    return;
  }
  wnd.SetProject(project.get(), 0);
  wnd.SetContourInterval(1.0, nullptr, nullptr);
  const std::uint64_t layers = planwnd_LayerTINEdges | planwnd_LayerTINFlaggedEdges |
                               planwnd_LayerTINContours | planwnd_LayerPoints | planwnd_LayerPointNamesQJ3 |
                               planwnd_LayerLinework | planwnd_LayerScaleBar | planwnd_LayerNorthArrow;
  double frame = 0, fill = 0;
  for (auto _ : state) {
    frame = Frames(wnd, layers, 5);
    fill = CairoFill(50);
  }
  state.counters["triangles"] = project->Tin(0)->NumberOfTriangles();
  state.counters["ms/frame"] = frame * 1e3;
  state.counters["frame/cairo_fill"] = frame / fill;
}
BENCHMARK(BM_ProjectRedraw)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CutFillShading(benchmark::State& state)
{
  platform::gui::UseHeadlessDisplay(kWidth, kHeight);
  static auto cutFill = MakeTIN<CGeoCutFillTIN>(12, 0);
  BenchWnd<CPlanWndB> wnd;
  if (!wnd.MakeBuffer()) {
    state.SkipWithError("no back buffer");
    return;
  }
  wnd.SetCutFillData(cutFill.get(), 1.0, nullptr, 0, nullptr, nullptr);
  double frame = 0, fill = 0;
  for (auto _ : state) {
    frame = Frames(wnd, planwnd_LayerCutFillShading, 5);
    fill = CairoFill(50);
  }
  state.counters["triangles"] = cutFill->NumberOfTriangles();
  state.counters["ms/frame"] = frame * 1e3;
  state.counters["shading/cairo_fill"] = frame / fill;
}
BENCHMARK(BM_CutFillShading)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
