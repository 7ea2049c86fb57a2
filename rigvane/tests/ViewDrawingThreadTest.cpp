// The machine views' drawing thread on a hand-driven clock: the 150 ms throttle, the drop of a
// request that finds the thread drawing, the put-off frame at the end of the throttle window,
// the stop that waits for the frame in progress, and the back buffers swapped under their lock.
#include "rigvane/views/ViewDrawingThread.h"

#include "platform/base/Thread.h"
#include "rigvane/tests/support/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace viewthread_test {
namespace {

using viewtest::HandClock;
using viewtest::kBound;

using viewtest::Gate;

struct ThrottleCase {
  std::uint64_t gap;
  unsigned long framesAtOnce;
  bool putOff;
};

TEST(ViewDrawingThread, SecondRequestInsideTheWindowIsPutOffToItsEnd)
{
  const ThrottleCase cases[] = {
      {100, 1, true},   // inside the window: one frame now, one at its end
      {149, 1, true},   // the window's last millisecond
      {150, 2, false},  // the window is over: drawn at once
      {400, 2, false},
  };
  for (const ThrottleCase& c : cases) {
    SCOPED_TRACE(c.gap);
    HandClock clock;
    CViewDrawingThread thread([] {}, clock.Source());
    EXPECT_TRUE(thread.Request());
    ASSERT_TRUE(thread.WaitForFrames(1, kBound));
    clock.now += c.gap;
    EXPECT_EQ(thread.Request(), !c.putOff);
    ASSERT_TRUE(thread.WaitForFrames(c.framesAtOnce, kBound));
    EXPECT_EQ(thread.HasDeferred(), c.putOff);
    EXPECT_EQ(thread.FrameCount(), c.framesAtOnce);
    if (!c.putOff)
      continue;
    // The put-off frame waits for the clock, not for a real time-out.
    clock.now = 1000 + 149;
    thread.CheckDeferred();
    EXPECT_EQ(thread.FrameCount(), 1u);
    clock.now = 1000 + 150;
    thread.CheckDeferred();
    ASSERT_TRUE(thread.WaitForFrames(2, kBound));
    EXPECT_FALSE(thread.HasDeferred());
  }
}

TEST(ViewDrawingThread, ManyRequestsInOneWindowGiveOnePutOffFrame)
{
  HandClock clock;
  CViewDrawingThread thread([] {}, clock.Source());
  thread.Request();
  ASSERT_TRUE(thread.WaitForFrames(1, kBound));
  for (int i = 0; i < 5; ++i) {
    clock.now += 20;
    EXPECT_FALSE(thread.Request());
  }
  clock.now = 1000 + 150;
  thread.CheckDeferred();
  ASSERT_TRUE(thread.WaitForFrames(2, kBound));
  // The put-off frame opened a window of its own: a request inside it is put off again.
  clock.now += 10;
  EXPECT_FALSE(thread.Request());
  EXPECT_EQ(thread.FrameCount(), 2u);
}

TEST(ViewDrawingThread, RequestWhileDrawingAddsNoFrameUntilTheWindowEnds)
{
  HandClock clock;
  Gate gate;
  CViewDrawingThread thread([&] { gate.Pass(); }, clock.Source());
  gate.Close();
  ASSERT_TRUE(thread.Request());
  ASSERT_TRUE(gate.WaitEntered(1));
  EXPECT_TRUE(thread.IsDrawing());
  clock.now += 200;
  EXPECT_FALSE(thread.Request()); // past the throttle, but the thread is busy
  gate.Open();
  ASSERT_TRUE(thread.WaitForFrames(1, kBound));
  EXPECT_FALSE(thread.IsDrawing());
  thread.CheckDeferred();
  EXPECT_EQ(thread.FrameCount(), 1u);
  EXPECT_TRUE(thread.HasDeferred());
  clock.now += 150;
  thread.CheckDeferred();
  ASSERT_TRUE(thread.WaitForFrames(2, kBound));
  EXPECT_EQ(gate.entered, 2);
}

TEST(ViewDrawingThread, StopWaitsForTheFrameInProgressAndRunsNoMore)
{
  HandClock clock;
  Gate gate;
  std::atomic<bool> finished{false};
  auto thread = std::make_unique<CViewDrawingThread>(
      [&] {
        gate.Pass();
        finished = true;
      },
      clock.Source());
  EXPECT_EQ(thread->Priority(), THREAD_PRIORITY_LOWEST);
  gate.Close();
  thread->Request();
  ASSERT_TRUE(gate.WaitEntered(1));
  bool finishedAtStop = false;
  std::thread stopper([&] {
    thread->Stop();
    finishedAtStop = finished.load();
  });
  gate.Open();
  stopper.join();
  // The stop returned only after the frame had ended.
  EXPECT_TRUE(finishedAtStop);
  EXPECT_FALSE(thread->IsRunning());
  clock.now += 1000;
  EXPECT_FALSE(thread->Request());
  thread->CheckDeferred();
  EXPECT_EQ(thread->FrameCount(), 1u);
  thread.reset(); // a second stop in the destructor is harmless
}

TEST(ViewDrawingThread, WindowFromStartPutsOffAnEarlyFirstRequest)
{
  HandClock clock;
  CViewDrawingThread thread([] {}, clock.Source(), VIEW_REQUEST_PERIOD, true);
  clock.now += 50;
  EXPECT_FALSE(thread.Request());
  clock.now += 100;
  thread.CheckDeferred();
  ASSERT_TRUE(thread.WaitForFrames(1, kBound));
}

TEST(ViewDrawingThread, FrameThatThrowsDoesNotEndTheThread)
{
  HandClock clock;
  int calls = 0;
  CViewDrawingThread thread(
      [&] {
        if (++calls == 1)
          throw std::runtime_error("first frame fails");
      },
      clock.Source());
  thread.Request();
  ASSERT_TRUE(thread.WaitForFrames(1, kBound));
  clock.now += 150;
  EXPECT_TRUE(thread.Request());
  ASSERT_TRUE(thread.WaitForFrames(2, kBound));
}

TEST(ViewBackBuffers, PaintShowsTheLastWholeFrameWhileTheNextIsDrawn)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  CViewBackBuffers buffers;
  CDC target;
  ASSERT_FALSE(buffers.Paint(target)); // no buffers yet
  buffers.Resize(nullptr, 40, 30);
  ASSERT_EQ(buffers.Width(), 40);
  ASSERT_TRUE(buffers.DrawAndSwap([](CDC& dc, int w, int h) { dc.FillSolidRect(0, 0, w, h, RGB(255, 0, 0)); }));
  EXPECT_EQ(buffers.FrontPixel(5, 5), RGB(255, 0, 0));
  buffers.DrawAndSwap([&](CDC& dc, int w, int h) {
    dc.FillSolidRect(0, 0, w, h, RGB(0, 0, 255));
    // Half drawn: the front is still the whole red frame.
    EXPECT_EQ(buffers.FrontPixel(5, 5), RGB(255, 0, 0));
  });
  EXPECT_EQ(buffers.FrontPixel(5, 5), RGB(0, 0, 255));
  EXPECT_EQ(buffers.FrontPixel(40, 5), CLR_INVALID);
  EXPECT_EQ(buffers.Swaps(), 2u);

  CDC screen;
  screen.Attach(::GetDC(nullptr));
  CDC copy;
  CBitmap bitmap;
  copy.CreateCompatibleDC(&screen);
  bitmap.CreateCompatibleBitmap(&screen, 40, 30);
  HGDIOBJ old = ::SelectObject(copy.GetSafeHdc(), bitmap.GetSafeHandle());
  EXPECT_TRUE(buffers.Paint(copy));
  EXPECT_EQ(copy.GetPixel(39, 29), RGB(0, 0, 255));
  ::SelectObject(copy.GetSafeHdc(), old);
  ::ReleaseDC(nullptr, screen.Detach());

  buffers.Resize(nullptr, 0, 0);
  EXPECT_FALSE(buffers.DrawAndSwap([](CDC&, int, int) { FAIL() << "no buffer to draw on"; }));
}

} // namespace
} // namespace viewthread_test
