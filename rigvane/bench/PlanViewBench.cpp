// The plan view's own rasteriser against GDI drawing the same lines and triangles into the same
// frame buffer through the memory context (the ratio is what it reports: below 1 the rasteriser
// is the faster).
#include "rigvane/views/PlanView.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

namespace platform::gui {
// Declared here by hand; BenchWindow calls it before it creates any window.
void UseHeadlessDisplay(int width, int height);
}

namespace {

using BenchClock = std::chrono::steady_clock;

// Republishes inherited members of CPlanView under public access so the benchmarks can reach them.
// It adds no behaviour, so what is timed is the view's own code.
class BenchPlanView : public CPlanView {
public:
  using CPlanView::FillConvexPolygon;
  using CPlanView::SetPolyColor;
  using CPlanView::m_memDC;
};

// The frame and view that one benchmark draws into. Destroying the frame destroys its child window
// too, so the destructor names only the frame.
struct BenchWindow {
  BenchWindow()
  {
    platform::gui::UseHeadlessDisplay(1400, 1000);
    frame = new CFrameWnd;
    frame->Create(nullptr, L"Bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1300, 900));
    view = new BenchPlanView;
    view->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1200, 800), frame, 1234);
  }
  ~BenchWindow() { frame->DestroyWindow(); }
  CFrameWnd* frame = nullptr;
  BenchPlanView* view = nullptr;
};

// Random points over the window, each group of `group` points within `spread` pixels of the
// group's first (small triangles, like those of a TIN at plan scale).
std::vector<POINT> RandomPoints(std::size_t n, int group = 1, int spread = 0)
{
  // The fixed seed gives the same points on each run, so results of the same build can be
  // compared.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> x(0, 1200), y(0, 800), d(-spread, spread);
  std::vector<POINT> points(n);
  for (std::size_t i = 0; i < n; ++i) {
    // i - i % group is the index of the group's first point: with groups of 3, point 7 is placed
    // around point 6. With group 1 each point is a first one and d is unused. Offsets are not
    // clamped, so a triangle may reach up to `spread` pixels outside the window area.
    if (i % static_cast<std::size_t>(group) == 0)
      points[i] = POINT{x(random), y(random)};
    else
      points[i] = POINT{points[i - i % group].x + d(random), points[i - i % group].y + d(random)};
  }
  return points;
}

double Seconds(BenchClock::time_point since) { return std::chrono::duration<double>(BenchClock::now() - since).count(); }

void BM_PlanViewLinesVsGdi(benchmark::State& state)
{
  BenchWindow window;
  const std::vector<POINT> points = RandomPoints(20000);
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
  double own = 0.0, gdi = 0.0;
  for (auto _ : state) {
    // Colour and pen are chosen before the clock starts, so only the drawing calls count.
    window.view->SelectPen(PS_SOLID, 1, RGB(255, 255, 0));
    auto t = BenchClock::now();
    for (std::size_t i = 0; i + 1 < points.size(); i += 2)
      window.view->CacheLine(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
    own += Seconds(t);
    // The previous pen is kept and selected again after the timing, because a GDI pen must not be
    // deleted while a device context still holds it.
    CPen* old = window.view->m_memDC.SelectObject(&pen);
    t = BenchClock::now();
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
      window.view->m_memDC.MoveTo(points[i]);
      window.view->m_memDC.LineTo(points[i + 1]);
    }
    gdi += Seconds(t);
    window.view->m_memDC.SelectObject(old);
  }
  state.counters["lines"] = static_cast<double>(points.size() / 2);
  // Ratio of the times summed over all iterations, not a mean of ratios: 12 ms against 30 ms gives
  // 0.4. It reads 0 if GDI's time is 0.
  state.counters["rasteriser/gdi"] = gdi > 0.0 ? own / gdi : 0.0;
}
BENCHMARK(BM_PlanViewLinesVsGdi)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlanViewTrianglesVsGdi(benchmark::State& state)
{
  BenchWindow window;
  const std::vector<POINT> points = RandomPoints(30000, 3, 20);
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, RGB(0, 128, 255));
  CBrush brush;
  brush.CreateSolidBrush(RGB(0, 128, 255));
  double own = 0.0, gdi = 0.0;
  for (auto _ : state) {
    window.view->SetPolyColor(RGB(0, 128, 255));
    std::vector<POINT> triangle(3);
    auto t = BenchClock::now();
    for (std::size_t i = 0; i + 2 < points.size(); i += 3) {
      // The vector already has room for three points, so assign copies without allocating. The
      // copy is part of the rasteriser's measured time.
      triangle.assign(points.begin() + static_cast<std::ptrdiff_t>(i), points.begin() + static_cast<std::ptrdiff_t>(i + 3));
      window.view->FillConvexPolygon(triangle.data(), 3, 0, 0);
    }
    own += Seconds(t);
    // Polygon outlines with the pen and fills with the brush, so both carry the colour given to
    // SetPolyColor.
    CPen* oldPen = window.view->m_memDC.SelectObject(&pen);
    CBrush* oldBrush = window.view->m_memDC.SelectObject(&brush);
    t = BenchClock::now();
    for (std::size_t i = 0; i + 2 < points.size(); i += 3)
      window.view->m_memDC.Polygon(&points[i], 3);
    gdi += Seconds(t);
    window.view->m_memDC.SelectObject(oldBrush);
    window.view->m_memDC.SelectObject(oldPen);
  }
  state.counters["triangles"] = static_cast<double>(points.size() / 3);
  state.counters["rasteriser/gdi"] = gdi > 0.0 ? own / gdi : 0.0;
}
BENCHMARK(BM_PlanViewTrianglesVsGdi)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
