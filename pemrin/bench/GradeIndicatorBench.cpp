// A scrolling-mode render of the grade indicator (a value that moves within one extent: the
// scale is only copied, the pointer drawn) against one BitBlt of the whole button, measured in the
// same run. The ratio is what a render costs in copies of the button.
#include "pemrin/QuantityUnits.h"
#include "pemrin/ScrollingGradeIndicatorButton.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

void BM_GradeScrollingRenderVsBitBlt(benchmark::State& state)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  constexpr UINT kId = 100;
  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP, CRect(0, 0, 400, 400), nullptr, 0);
  ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD, 10, 10, 80, 300, parent.m_hWnd, reinterpret_cast<HMENU>(kId),
                    nullptr, nullptr);
  {
    CScrollingGradeIndicatorButton grade(&parent, kId, CQuantityUnits::Instance(), 0, 100, RGB(40, 40, 40),
                                         RGB(128, 128, 0), RGB(255, 255, 255), false);
    DWORD tick = 1000;
    grade.SetTickSource([&tick] { return tick += 1000; });
    grade.Draw(0.0, 0.0, 1.0, 0.1, 0); // prepares the scale once
    CClientDC window(&parent);
    CDC source, target;
    source.CreateCompatibleDC(&window);
    target.CreateCompatibleDC(&window);
    CBitmap copy;
    copy.CreateCompatibleBitmap(&window, grade.Rect().Width(), grade.Rect().Height());
    CBitmap* oldTarget = target.SelectObject(&copy);
    double render = 0, blit = 0;
    int i = 0;
    for (auto _ : state) {
      auto t = Clock::now();
      grade.Draw(0.001 * (i++ % 500), 0.0, 1.0, 0.1, 0);
      render += Seconds(t);

      grade.LockBitmap();
      CBitmap* oldSource = source.SelectObject(grade.Bitmap());
      t = Clock::now();
      target.BitBlt(0, 0, grade.Rect().Width(), grade.Rect().Height(), &source, 0, 0, SRCCOPY);
      blit += Seconds(t);
      source.SelectObject(oldSource);
      grade.UnlockBitmap();
    }
    target.SelectObject(oldTarget);
    state.counters["render/BitBlt"] = render / blit;
  }
  parent.DestroyWindow();
}
BENCHMARK(BM_GradeScrollingRenderVsBitBlt)->Iterations(2000);

} // namespace
