#include "IndicatorTestSupport.h"

#include "pemrin/IndicatorRenderThread.h"
#include "pemrin/LightBarButton.h"
#include "pemrin/ScrollingDistanceIndicatorButton.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace dlgtest;
using namespace indicator_test;
using namespace std::chrono_literals;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kOrange = RGB(255, 128, 0);

// The base button with its protected side open and a Render that counts and can be held.
class ProbeIndicator : public CScrollingDistanceIndicatorButton {
public:
  explicit ProbeIndicator(CWnd* parent)
      : CScrollingDistanceIndicatorButton(parent, IDC_ACTION, CQuantityUnits::Instance(), 0, 100, RGB(40, 40, 40),
                                          V21_TRANSPARENT_COLOR, RGB(255, 255, 255), false)
  {
  }
  ~ProbeIndicator() override { KillRenderThread(); }
  using CScrollingDistanceIndicatorButton::AcceptDraw;
  using CScrollingDistanceIndicatorButton::KillRenderThread;
  using CScrollingDistanceIndicatorButton::Meters2Pixels;
  using CScrollingDistanceIndicatorButton::Pixels2Meters;
  using CScrollingDistanceIndicatorButton::RenderThread;

  std::atomic<int> renders{0};
  std::atomic<bool> rendering{false};
  std::mutex lock;
  std::condition_variable released;
  bool hold = false;

protected:
  void Render() override
  {
    rendering = true;
    std::unique_lock<std::mutex> guard(lock);
    released.wait(guard, [&] { return !hold; });
    ++renders;
    rendering = false;
  }
};

class ProbeLightBar : public CLightBarButton {
public:
  explicit ProbeLightBar(CWnd* parent) : CLightBarButton(parent, IDC_WIDE) {}
  // Sets the view and waits until a render has drawn it (a request that finds the thread busy
  // is dropped, so it is repeated until one is taken).
  void Show(double offset, double pixelsPerMetre = 25.0)
  {
    for (int attempt = 0; attempt < 100; ++attempt) {
      const unsigned long seen = RenderThread().RenderCount();
      SetView(offset, pixelsPerMetre, 0);
      if (RenderThread().WaitForRender(seen, 100ms))
        return;
    }
    ADD_FAILURE() << "the light bar never rendered";
  }
};

using IndicatorBase = DialogFixture;

TEST_F(IndicatorBase, ParametersStartUnsetAndDrawStoresAllButTheFlags)
{
  CSampleDlg* d = Open();
  ProbeIndicator b(d);
  EXPECT_EQ(b.GetFlags(), 0.0);
  EXPECT_EQ(b.GetExtents(), CScrollingDistanceIndicatorButton::Unset);
  EXPECT_EQ(b.GetDeadBand(), CScrollingDistanceIndicatorButton::Unset);
  EXPECT_EQ(b.GetPointOffset(), CScrollingDistanceIndicatorButton::Unset);
  EXPECT_EQ(b.GetValue(), CScrollingDistanceIndicatorButton::Unset);
  EXPECT_EQ(b.Meters2Pixels(5.0), 0) << "no scale before the first draw";

  // One metre per pixel along the long side.
  const double longSide = std::max(b.Rect().Width(), b.Rect().Height()) - 2;
  b.Draw(0.25, 0.5, longSide, 0.1, 0x0200);
  EXPECT_EQ(b.renders, 1) << "drawn on the caller's thread";
  EXPECT_EQ(b.GetFlags(), 0.0);
  EXPECT_EQ(b.GetValue(), 0.25);
  EXPECT_EQ(b.GetSetPointOffset(), 0.5);
  EXPECT_EQ(b.GetDeadBand(), 0.1);
  EXPECT_EQ(b.Meters2Pixels(-1.9), -1);
  EXPECT_EQ(b.Meters2Pixels(1.9), 1);
  EXPECT_EQ(b.Pixels2Meters(3), 3.0);
  EXPECT_EQ(b.Meters2Pixels(1e300), 1000000000) << "far values stay inside int";
  b.SetFlags(0x0300);
  EXPECT_EQ(b.GetFlags(), 768.0);

  // Zero extents give no scale instead of a division by zero.
  b.Draw(0.25, 0.0, 0.0, 0.1, 0);
  EXPECT_EQ(b.Meters2Pixels(3.0), 0);
}

TEST_F(IndicatorBase, AsynchronousDrawReturnsAtOnceAndDropsRequestsWhileRendering)
{
  CSampleDlg* d = Open();
  ProbeIndicator b(d);
  {
    std::lock_guard<std::mutex> guard(b.lock);
    b.hold = true;
  }
  // The first request that finds the thread waiting starts a render, which is held.
  while (!b.rendering) {
    const unsigned long seen = b.RenderThread().RenderCount();
    b.Draw(1.0, 0, 10, 0.1, CScrollingDistanceIndicatorButton::RenderOnThread);
    b.RenderThread().WaitForRender(seen, 5ms);
  }
  EXPECT_EQ(b.renders, 0) << "Draw returned before anything was drawn";
  // Requests during the render are dropped.
  for (int i = 0; i < 5; ++i)
    b.Draw(2.0, 0, 10, 0.1, CScrollingDistanceIndicatorButton::RenderOnThread);
  {
    std::lock_guard<std::mutex> guard(b.lock);
    b.hold = false;
  }
  b.released.notify_all();
  ASSERT_TRUE(b.RenderThread().WaitForRender(0, 5s));
  EXPECT_EQ(b.GetValue(), 2.0) << "the next render draws the latest values";
  b.KillRenderThread();
  EXPECT_EQ(b.renders, 1);
  b.KillRenderThread(); // stopping again does not wait
}

TEST_F(IndicatorBase, ThrottleUsesTheInjectedClock)
{
  CSampleDlg* d = Open();
  ProbeIndicator b(d);
  ManualTicks ticks;
  b.SetTickSource(ticks.Source());
  EXPECT_TRUE(b.AcceptDraw());
  ticks.now += 149;
  EXPECT_FALSE(b.AcceptDraw());
  ticks.now += 1;
  EXPECT_TRUE(b.AcceptDraw());
  ticks.now -= 5000; // a wrapped clock does not block drawing
  EXPECT_TRUE(b.AcceptDraw());
}

TEST_F(IndicatorBase, LightBarBallSitsOnTheBar)
{
  CSampleDlg* d = Open();
  ProbeLightBar bar(d);
  const int w = bar.Rect().Width();
  const int h = bar.Rect().Height();
  const int y = (h - 2) / 2;
  const int q = static_cast<int>(0.45 * h - 2);

  // The ball's centre: the middle of the white run around the expected centre (a ball touching the
  // end of the bar joins the white frame there).
  auto centre = [&](int expected) {
    const auto [first, last] = RunAround(bar, expected, y, kWhite);
    EXPECT_GE(first, 0) << "no ball at " << expected;
    return (first + last) / 2.0;
  };
  bar.Show(0.0);
  EXPECT_NEAR(centre(w / 2), w / 2, 1.0);
  const auto [first, last] = RunAround(bar, w / 2, y, kWhite);
  EXPECT_GE(first, static_cast<int>(0.4 * w) - q) << "the ball covers the green band's middle";
  EXPECT_EQ(BitmapPixel(bar, static_cast<int>(0.4 * w) + 1, 2), kGreen);
  EXPECT_EQ(BitmapPixel(bar, static_cast<int>(0.2 * w) + 1, 2), kOrange);
  EXPECT_EQ(BitmapPixel(bar, w / 2 - q - 1, y), kOrange) << "just left of the ball";
  (void)last;

  // 0.4 m at 25 pixels per metre: 10 pixels to the right; at 50, 20.
  bar.Show(0.4);
  EXPECT_NEAR(centre(w / 2 + 10), w / 2 + 10, 1.0);
  bar.Show(0.4, 50.0);
  EXPECT_NEAR(centre(w / 2 + 20), w / 2 + 20, 1.0);

  // Far off, the ball touches the end of the bar and goes no further.
  bar.Show(1e6);
  EXPECT_NEAR(centre(w - q - 3), w - q - 3, 1.0);
  EXPECT_NE(BitmapPixel(bar, w - 2 * q - 5, y), kWhite) << "left of the ball";
  bar.Show(-1e6);
  EXPECT_NEAR(centre(q + 1), q + 1, 1.0);
  bar.Show(std::nan(""));
  EXPECT_NEAR(centre(w / 2), w / 2, 1.0) << "not a number counts as no offset from the centre";

  // No offset: the bar without the ball.
  bar.Show(CLightBarButton::Unset);
  EXPECT_EQ(BitmapPixel(bar, w / 2, y), kGreen);
  EXPECT_EQ(BitmapPixel(bar, 10, y), RGB(255, 0, 0)) << "the red end";
  EXPECT_EQ(BitmapPixel(bar, q + 1, y), kOrange);
}

} // namespace
