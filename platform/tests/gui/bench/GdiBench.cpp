// Full-screen redraw costs of GDI into a memory DC: many polylines and text lines, as the
// plan and list windows draw them. Built only as the benchmark target (the guard keeps the
// file out of the test executable, whose sources are gathered recursively).
#if defined(VELMORA_GDI_BENCH)

#include "platform/gui/Gdi.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cwchar>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

struct Screen {
  Screen()
  {
    BITMAPINFO info{};
    info.bmiHeader =
        BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
  }
  ~Screen()
  {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  HBITMAP bitmap;
  HDC dc;
  HGDIOBJ old;
};

// 10,000 polylines of 8 points each, spread over the screen.
std::vector<POINT> Polylines()
{
  std::mt19937 random(42);
  std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1), step(-20, 20);
  std::vector<POINT> points;
  for (int line = 0; line < 10000; ++line) {
    POINT p{x(random), y(random)};
    for (int i = 0; i < 8; ++i) {
      points.push_back(p);
      p = POINT{p.x + step(random), p.y + step(random)};
    }
  }
  return points;
}

void BM_PolylinesFullScreen(benchmark::State& state)
{
  Screen screen;
  std::vector<POINT> points = Polylines();
  HPEN pen = CreatePen(PS_SOLID, static_cast<int>(state.range(0)), RGB(0, 0, 128));
  SelectObject(screen.dc, pen);
  RECT all{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    FillRect(screen.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    for (std::size_t i = 0; i < points.size(); i += 8)
      Polyline(screen.dc, points.data() + i, 8);
  }
  SelectObject(screen.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}
BENCHMARK(BM_PolylinesFullScreen)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// The same redraw with a 3-pixel pen against a 1-pixel pen, the two timed turn about in one run
// so that a busy machine weighs on both alike.
void BM_WidePenVsOnePixelPen(benchmark::State& state)
{
  using Clock = std::chrono::steady_clock;
  Screen screen;
  std::vector<POINT> points = Polylines();
  HPEN thin = CreatePen(PS_SOLID, 1, RGB(0, 0, 128));
  HPEN wide = CreatePen(PS_SOLID, 3, RGB(0, 0, 128));
  RECT all{0, 0, kWidth, kHeight};
  double seconds[2] = {0, 0};
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      SelectObject(screen.dc, k == 0 ? thin : wide);
      FillRect(screen.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      const auto start = Clock::now();
      for (std::size_t i = 0; i < points.size(); i += 8)
        Polyline(screen.dc, points.data() + i, 8);
      seconds[k] += std::chrono::duration<double>(Clock::now() - start).count();
    }
  }
  SelectObject(screen.dc, GetStockObject(BLACK_PEN));
  DeleteObject(thin);
  DeleteObject(wide);
  state.counters["1-pixel ms"] = 1e3 * seconds[0] / double(state.iterations());
  state.counters["3-pixel ms"] = 1e3 * seconds[1] / double(state.iterations());
  state.counters["3-pixel/1-pixel"] = seconds[1] / seconds[0];
}
BENCHMARK(BM_WidePenVsOnePixelPen)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TextFullScreen(benchmark::State& state)
{
  Screen screen;
  LOGFONTW lf{};
  lf.lfHeight = -12;
  std::wcsncpy(lf.lfFaceName, L"Tahoma", LF_FACESIZE - 1);
  HFONT font = CreateFontIndirect(&lf);
  SelectObject(screen.dc, font);
  SetBkMode(screen.dc, TRANSPARENT);
  const wchar_t* line = L"Station 1+250.000  Offset -3.125  Elevation 102.447  Cut 0.215";
  for (auto _ : state) {
    for (int y = 0; y < kHeight; y += 16)
      for (int x = 0; x < kWidth; x += 420)
        TextOut(screen.dc, x, y, line, static_cast<int>(std::wcslen(line)));
  }
  SelectObject(screen.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}
BENCHMARK(BM_TextFullScreen)->Unit(benchmark::kMillisecond);

} // namespace

#endif
