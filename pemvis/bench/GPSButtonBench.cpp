// A full render of a large GNSS elevation button (face, receiver and radio icons, set cut, arrow
// and cut) against one BitBlt of its face, measured in the same run. The ratio is what a render
// costs in copies of the face.
#include "pemvis/GPSElevationControlButton.h"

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

class CBenchButton : public CGPSElevationControlButton {
public:
  using CGPSElevationControlButton::CGPSElevationControlButton;
  void Render() { RenderButton(); }
};

void BM_GPSButtonRenderVsBitBlt(benchmark::State& state)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  constexpr UINT kId = 100;
  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP, CRect(0, 0, 600, 300), nullptr, 0);
  ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD, 10, 10, 260, 80, parent.m_hWnd, reinterpret_cast<HMENU>(kId),
                    nullptr, nullptr);
  {
    CBenchButton button(nullptr, &parent, kId);
    DWORD tick = 1000;
    button.SetTickSource([&tick] { return tick += 1000; });
    button.UpdateCommsStatus(true);
    button.SetWithinDesignArea(true);
    button.UpdatePosFix(0x1F, true);
    button.UpdateLinkCorrectionAge(1);
    CClientDC window(&parent);
    CDC source, target;
    source.CreateCompatibleDC(&window);
    target.CreateCompatibleDC(&window);
    CBitmap copy;
    copy.CreateCompatibleBitmap(&window, button.Rect().Width(), button.Rect().Height());
    CBitmap* oldTarget = target.SelectObject(&copy);
    double render = 0, blit = 0;
    int i = 0;
    for (auto _ : state) {
      button.UpdateSetCut(0.0, 0.001 * (i++ % 500) - 0.25);
      auto t = Clock::now();
      button.Render();
      render += Seconds(t);

      button.LockBitmap();
      CBitmap* oldSource = source.SelectObject(button.Bitmap());
      t = Clock::now();
      target.BitBlt(0, 0, button.Rect().Width(), button.Rect().Height(), &source, 0, 0, SRCCOPY);
      blit += Seconds(t);
      source.SelectObject(oldSource);
      button.UnlockBitmap();
    }
    target.SelectObject(oldTarget);
    state.counters["render/BitBlt"] = render / blit;
  }
  parent.DestroyWindow();
}
BENCHMARK(BM_GPSButtonRenderVsBitBlt)->Iterations(1000);

} // namespace
