// The project plan view's full drawing pass (DrawProject into its frame buffer, driven by its
// redraw tick) of a 1,000,000-triangle TIN with its edges, 10,000 points with a symbol and 1,000
// polylines, at about 1920 x 1080, as ratios against two references measured in the same run:
// - plain Cairo stroking the same segments (TIN edges and polyline segments, without
//   antialiasing) and filling the same symbol pixels on an image surface of the view's size;
// - the plan window's (CQJ3WndB) full redraw of the same project at the same size and scale.
// Each measure is the minimum and the median of several frames; the view pans a little between
// frames so that every frame queries its content afresh.
#include "platform/mfc/WinApp.h"
#include "project/QJ3File.h"
#include "project/planwnd/QJ3WndB.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoTIN.h"
#include "velmora/DocTemplates.h"
#include "velmora/MainFrame.h"
#include "velmora/QJ3Doc.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/views/QJ3PlanView.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

#include <unistd.h>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kSide = 1800.0;      // the site, metres on a side
constexpr std::uint32_t kPoints = 500000; // TIN points: about 1,000,000 triangles
constexpr int kFrames = 7;

struct Measure {
  double min = 0, median = 0;
};

template <class Frame> Measure Time(Frame frame)
{
  std::vector<double> seconds;
  for (int i = 0; i < kFrames; ++i) {
    const auto start = Clock::now();
    frame(i);
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  return {seconds.front(), seconds[seconds.size() / 2]};
}

// The site project: a TIN over random points, a point layer with a 3 x 3 symbol and a layer of
// ten-vertex polylines.
std::filesystem::path WriteSite()
{
  CQJ3File project;
  auto* tin = new CGeoTIN;
  std::mt19937 rng(29);
  std::uniform_real_distribution<double> at(0.0, kSide);
  std::vector<geo_nee> points(kPoints);
  for (geo_nee& p : points)
    p = geo_nee{700000 + at(rng), 300000 + at(rng), 50 + 3 * std::sin(at(rng) / 90)};
  tin->AddPoints(kPoints, points.data(), nullptr, GEOTIN_PT_ACTIVE);
  tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr);
  project.AddTin(tin, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentTinIndex(0);
  const std::uint16_t marks = project.CreateNewLayer(L"Marks", 3, L"1", L"");
  std::uint16_t rows[16] = {};
  rows[7] = rows[8] = rows[9] = 0x0380;
  project.SetSymbol(marks, rows);
  for (int i = 0; i < 10000; ++i) {
    CGeoPoint p(geo_nee{700000 + at(rng), 300000 + at(rng), 50});
    project.AddPointBasic(L"M", L"", p, marks, qjfile_PtGrid, 0, 0);
  }
  const std::uint16_t lines = project.CreateNewLayer(L"Lines", 4, L"1", L"");
  std::uniform_real_distribution<double> walk(-15, 15);
  for (int i = 0; i < 1000; ++i) {
    const std::uint16_t pline = project.CreateNewPLine(lines, 0, 0, 0);
    geo_nee v{700000 + at(rng), 300000 + at(rng), 0};
    for (int k = 0; k < 10; ++k, v.north += walk(rng), v.east += walk(rng))
      project.AddPLineVertex(lines, pline, v, 0);
  }
  const auto file = std::filesystem::temp_directory_path() / ("planviewbench_" + std::to_string(::getpid()) + ".qj3");
  project.Write(file.wstring().c_str(), nullptr);
  return file;
}

class BenchApp : public CWinAppEx {
public:
  BenchApp() : CWinAppEx(TRUE) {}
};

class BenchWnd : public CQJ3WndB {
public:
  bool MakeBuffer(int width, int height)
  {
    HDC screen = ::GetDC(nullptr);
    const bool made = CreateBackBuffer(screen, width, height, 32);
    ::ReleaseDC(nullptr, screen);
    return made;
  }
};

void Pump()
{
  MSG m;
  while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
}

void BM_PlanViewDrawProject(benchmark::State& state)
{
  platform::gui::UseHeadlessDisplay(2000, 1260);
  const std::filesystem::path file = WriteSite();
  BenchApp app;
  auto* frame = new CMainFrame;
  if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
    state.SkipWithError("no main frame");
    return;
  }
  app.m_pMainWnd = frame;
  frame->MoveWindow(0, 0, 2000, 1260);
  frame->ShowWindow(SW_SHOW);
  RegisterDocTemplates();
  CQJ3PlanView::s_redrawPeriodMs = 3600 * 1000; // the frames come from the ticks below
  CDocument* doc = AfxGetDocManager()->OpenDocumentFile(CString(file.wstring().c_str()));
  Pump();
  POSITION pos = doc ? doc->GetFirstViewPosition() : nullptr;
  auto* view = pos ? dynamic_cast<CQJ3PlanView*>(doc->GetNextView(pos)) : nullptr;
  if (!view) {
    state.SkipWithError("the project did not open into the plan view");
    return;
  }
  CRect client;
  view->GetClientRect(&client);
  const int width = client.Width(), height = client.Height();
  const double scale = 0.95 * std::min(width, height) / kSide;
  const geo_nee centre{700000 + kSide / 2, 300000 + kSide / 2, 0}; // north, east
  CQJ3File& project = dynamic_cast<CQJ3Doc*>(doc)->ProjectFile();

  // The segments and symbol pixels the view draws, in window pixels.
  std::vector<double> segments;
  auto toWindow = [&](const geo_nee& p, double& x, double& y) {
    x = width / 2 + scale * (p.east - centre.east);
    y = height / 2 - scale * (p.north - centre.north);
  };
  CGeoTIN* tin = project.CurrentTin();
  for (std::uint32_t e = 0; e < tin->NumberOfEdges(); ++e) {
    std::uint32_t a = 0, b = 0;
    std::uint16_t flags = 0;
    geo_nee pa{}, pb{};
    if (!tin->GetEdge(e, a, b, flags) || !tin->GetNEE(a, pa) || !tin->GetNEE(b, pb))
      continue;
    double x1, y1, x2, y2;
    toWindow(pa, x1, y1);
    toWindow(pb, x2, y2);
    segments.insert(segments.end(), {x1, y1, x2, y2});
  }
  for (std::uint16_t layer = 0; layer < project.NumberOfLayers(); ++layer)
    for (std::uint16_t p = 0; p < project.NumberOfPLines(layer, 1); ++p)
      for (std::uint16_t v = 0; v + 1 < project.PLineVCount(layer, p); ++v) {
        double x1, y1, x2, y2;
        toWindow(project.PLineNEZ(layer, p, v), x1, y1);
        toWindow(project.PLineNEZ(layer, p, v + 1), x2, y2);
        segments.insert(segments.end(), {x1, y1, x2, y2});
      }
  std::vector<double> marks;
  for (std::uint32_t p = 0; p < project.NumberOfPoints(0, 1); ++p) {
    double x, y;
    toWindow(project.PointNEZ(0, p), x, y);
    marks.insert(marks.end(), {x, y});
  }

  BenchWnd wnd;
  if (!wnd.MakeBuffer(width, height)) {
    state.SkipWithError("no plan window buffer");
    return;
  }
  wnd.SetProject(&project, 0);
  const std::uint64_t layers = planwnd_LayerTINEdges | planwnd_LayerPoints | planwnd_LayerLinework;

  Measure drawn{}, cairo{}, window{};
  for (auto _ : state) {
    drawn = Time([&](int i) {
      view->SetView(geo_nee{centre.north, centre.east + (i & 1) * 30, 0}, scale, 0);
      view->SendMessage(WM_TIMER, 1, 0);
    });
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width + 1, height + 1);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1.0);
    cairo = Time([&](int i) {
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_paint(cr);
      cairo_set_source_rgb(cr, 0, 1, (i & 1) * 0.5);
      for (size_t s = 0; s < segments.size(); s += 4) {
        cairo_move_to(cr, segments[s] + 0.5, segments[s + 1] + 0.5);
        cairo_line_to(cr, segments[s + 2] + 0.5, segments[s + 3] + 0.5);
      }
      cairo_stroke(cr);
      for (size_t m = 0; m < marks.size(); m += 2)
        cairo_rectangle(cr, std::floor(marks[m]) - 1, std::floor(marks[m + 1]) - 1, 3, 3);
      cairo_fill(cr);
      cairo_surface_flush(surface);
      benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    });
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    window = Time([&](int i) { wnd.SetView(centre.east + (i & 1) * 30, centre.north, 0, scale, layers); });
  }
  state.counters["triangles"] = tin->NumberOfTriangles();
  state.counters["passes"] = static_cast<double>(view->DrawPasses());
  // Drawn pixels on the view's middle row: the pass drew the project where the references did.
  int lit = 0;
  for (int x = 0; x < width; ++x)
    lit += (view->FrameBufferDC().GetPixel(x, height / 2) & 0xFFFFFF) != 0;
  state.counters["drawn_pixels_on_middle_row"] = lit;
  state.counters["width"] = width;
  state.counters["height"] = height;
  state.counters["view_ms_min"] = drawn.min * 1e3;
  state.counters["view/cairo_min"] = drawn.min / cairo.min;
  state.counters["view/cairo_median"] = drawn.median / cairo.median;
  state.counters["view/wndb_min"] = drawn.min / window.min;
  state.counters["view/wndb_median"] = drawn.median / window.median;
  AfxGetDocManager()->CloseAllDocuments(TRUE);
  Pump();
  frame->DestroyWindow();
  app.m_pMainWnd = nullptr;
  std::filesystem::remove(file);
}
BENCHMARK(BM_PlanViewDrawProject)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
