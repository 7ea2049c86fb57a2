// Data threads draw and set while the window's thread paints: the indicators' parameters, the
// render threads and the painting of the bitmaps must not race (run under ThreadSanitizer).
#include "IndicatorTestSupport.h"

#include "pemrin/LightBarButton.h"
#include "pemrin/ScrollingGradeIndicatorButton.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace dlgtest;

namespace {

using IndicatorStress = DialogFixture;

TEST_F(IndicatorStress, DataThreadsDrawAndSetWhileButtonsPaint)
{
  CSampleDlg* d = Open();
  CScrollingGradeIndicatorButton grade(d, IDC_WIDE, CQuantityUnits::Instance(), 0, 100, RGB(40, 40, 40),
                                       V21_TRANSPARENT_COLOR, RGB(255, 255, 255), false);
  CLightBarButton bar(d, IDC_ACTION);
  // Every call is past the throttle.
  std::atomic<DWORD> clock{1000};
  grade.SetTickSource([&clock] { return clock.fetch_add(200); });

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
        grade.Draw(v, 0.0, 1.0 + (i % 2), 0.1, flags);
        grade.SetDeadBand(0.05 * (i % 4));
        grade.SetExtents(1.0 + (i % 3));
        grade.SetPointOffset(0.01 * t);
        bar.SetView(v, 25.0 + t, i % 2);
        ++draws;
      }
    });
  // The window's thread paints the buttons over and over.
  for (int round = 0; round < 200 || draws < 300; ++round) {
    grade.Invalidate(FALSE);
    bar.Invalidate(FALSE);
    grade.UpdateWindow();
    bar.UpdateWindow();
    Pump();
    if (round > 20000)
      break;
  }
  stop = true;
  for (std::thread& t : data)
    t.join();
  EXPECT_GE(draws, 300);
}

} // namespace
