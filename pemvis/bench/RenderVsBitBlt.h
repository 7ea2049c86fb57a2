// What the button benchmarks share: a hidden owner window holding the button's placeholder, and
// the measurement of a button's render against one BitBlt of its face in the same loop, reported
// as the counter "render/BitBlt" (what a render costs in copies of the face).
#pragma once

#include "pemvis/SensorButton.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace pemvis_bench {

// A headless display and a hidden owner with the button's placeholder child at (10, 10).
class BenchOwner {
public:
  BenchOwner(UINT id, int width, int height)
  {
    platform::gui::UseHeadlessDisplay(800, 600);
    parent.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP, CRect(0, 0, 600, 400), nullptr, 0);
    ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD, 10, 10, width, height, parent.m_hWnd,
                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  }
  ~BenchOwner() { parent.DestroyWindow(); }
  BenchOwner(const BenchOwner&) = delete;
  BenchOwner& operator=(const BenchOwner&) = delete;

  CWnd parent;
};

// Each turn: change(i) outside the clock, render() timed, then one BitBlt of the face timed.
inline void RenderVsBitBlt(benchmark::State& state, CWnd& parent, CSensorButton& button,
                           const std::function<void(int)>& change, const std::function<void()>& render)
{
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
  };
  CClientDC window(&parent);
  CDC source, target;
  source.CreateCompatibleDC(&window);
  target.CreateCompatibleDC(&window);
  CBitmap copy;
  copy.CreateCompatibleBitmap(&window, button.Rect().Width(), button.Rect().Height());
  CBitmap* oldTarget = target.SelectObject(&copy);
  double rendering = 0, blit = 0;
  int i = 0;
  for (auto _ : state) {
    change(i++);
    auto t = Clock::now();
    render();
    rendering += seconds(t);

    button.LockBitmap();
    CBitmap* oldSource = source.SelectObject(button.Bitmap());
    t = Clock::now();
    target.BitBlt(0, 0, button.Rect().Width(), button.Rect().Height(), &source, 0, 0, SRCCOPY);
    blit += seconds(t);
    source.SelectObject(oldSource);
    button.UnlockBitmap();
  }
  target.SelectObject(oldTarget);
  state.counters["render/BitBlt"] = rendering / blit;
}

} // namespace pemvis_bench
