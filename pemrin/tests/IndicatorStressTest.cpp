// Data threads draw and set while the window's thread paints: the indicators' parameters, the
// render threads and the painting of the bitmaps must not race (run under ThreadSanitizer).
#include "IndicatorTestSupport.h"

#include "pemrin/LightBarButton.h"
#include "pemrin/ScrollingGradeIndicatorButton.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using dlgtest::Pump;

namespace {

// The buttons stand on a plain window over placeholder controls, so that the test needs no
// resources (it also runs alone, built with ThreadSanitizer).
TEST(IndicatorStress, DataThreadsDrawAndSetWhileButtonsPaint)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  constexpr UINT kGrade = 100, kBar = 101;
  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 400), nullptr, 0);
  ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD, 10, 10, 80, 300, parent.m_hWnd, reinterpret_cast<HMENU>(kGrade),
                    nullptr, nullptr);
  ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD, 100, 10, 200, 40, parent.m_hWnd, reinterpret_cast<HMENU>(kBar),
                    nullptr, nullptr);
  auto grade = std::make_unique<CScrollingGradeIndicatorButton>(&parent, kGrade, CQuantityUnits::Instance(), 0, 100,
                                                                RGB(40, 40, 40), V21_TRANSPARENT_COLOR,
                                                                RGB(255, 255, 255), false);
  auto bar = std::make_unique<CLightBarButton>(&parent, kBar);
  // Every call is past the throttle.
  std::atomic<DWORD> clock{1000};
  grade->SetTickSource([&clock] { return clock.fetch_add(200); });

  std::atomic<bool> stop{false};
  std::atomic<int> draws{0};
  std::vector<std::thread> data;
  for (int t = 0; t < 3; ++t)
    data.emplace_back([&, t] {
      for (int i = 0; !stop; ++i) {
        const double v = 0.01 * ((i * 7 + t) % 300) - 1.5;
        const unsigned short flags = (i % 3 == 0 ? CScrollingDistanceIndicatorButton::ArrowMode : 0) |
                                     (t == 0 ? 0 : CScrollingDistanceIndicatorButton::RenderOnThread) |
                                     (i % 5 == 0 ? CScrollingDistanceIndicatorButton::SwapColours : 0);
        grade->Draw(v, 0.0, 1.0 + (i % 2), 0.1, flags);
        grade->SetDeadBand(0.05 * (i % 4));
        grade->SetExtents(1.0 + (i % 3));
        grade->SetPointOffset(0.01 * t);
        bar->SetView(v, 25.0 + t, i % 2);
        ++draws;
      }
    });
  // The window's thread paints the buttons over and over.
  for (int round = 0; round < 200 || draws < 300; ++round) {
    grade->Invalidate(FALSE);
    bar->Invalidate(FALSE);
    grade->UpdateWindow();
    bar->UpdateWindow();
    Pump();
    if (round > 20000)
      break;
  }
  stop = true;
  for (std::thread& t : data)
    t.join();
  EXPECT_GE(draws, 300);
  grade.reset();
  bar.reset();
  parent.DestroyWindow();
  dlgtest::Pump();
}

} // namespace
