// The bullseye view button on a headless screen and a hand-driven clock: conversions at the
// default scale, the window centre as the target, clamping, the throttle whose first window
// starts at construction, and the frame (the machine at its point, the crosshair).
#include "rigvane/dialogs/BullseyeViewButton.h"

#include "rigvane/tests/support/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace bullseye_test {
namespace {

using viewtest::kBound;

class BullseyeTest : public viewtest::HostedViewTest {
protected:
  // A face of 200 x 100 pixels.
  std::unique_ptr<CBullseyeViewButton> MakeButton()
  {
    const UINT id = viewtest::Placeholder(frame, 29800, 10, 10, 202, 102);
    return std::make_unique<CBullseyeViewButton>(frame, id, RGB(0, 0, 96), clock.Source(), 150);
  }
};

TEST_F(BullseyeTest, ConversionsAtTheDefaultScale)
{
  auto button = MakeButton();
  EXPECT_EQ(button->MetersToPixels(1.0), 25);
  EXPECT_EQ(button->MetersToPixels(-1.03), -25); // truncated toward zero
  EXPECT_DOUBLE_EQ(button->PixelsToMeters(50), 2.0);
  const struct {
    double x, y;
    LONG wx, wy;
  } cases[] = {{0, 0, 100, 50},       {1.0, 0, 125, 50},         {0, 1.0, 100, 75}, {0.5, -0.5, 113, 38},
               {1e12, 0, INT_MAX, 50}, {0, -1e12, 100, INT_MIN}};
  for (const auto& c : cases) {
    POINT p{};
    button->WorldToWindow(c.x, c.y, p);
    EXPECT_EQ(p.x, c.wx) << c.x;
    EXPECT_EQ(p.y, c.wy) << c.y;
  }
}

TEST_F(BullseyeTest, FramesAtMostEvery150msFromConstructionWithTheNewScale)
{
  auto button = MakeButton();
  viewtest::MarkMachine machine;
  machine.mark = geo_nee{1.0, 2.0, 0.0}; // north 1, east 2
  // Inside the first window after construction: put off to its end.
  clock.now += 50;
  button->SetView(&machine, 10.0, 0x1);
  EXPECT_EQ(button->DrawingThread().FrameCount(), 0u);
  clock.now += 100;
  button->SetView(&machine, 10.0, 0x1);
  ASSERT_TRUE(button->DrawingThread().WaitForFrames(1, kBound));
  EXPECT_DOUBLE_EQ(button->CurrentScale(), 10.0);
  EXPECT_TRUE(machine.lastOnTarget.load());
  // 100 ms later: ignored until the window ends; 200 ms after the first: drawn.
  clock.now += 100;
  button->SetView(&machine, 20.0, 0);
  EXPECT_EQ(button->DrawingThread().FrameCount(), 1u);
  EXPECT_DOUBLE_EQ(button->CurrentScale(), 10.0);
  clock.now += 100;
  button->SetView(&machine, 20.0, 0);
  ASSERT_TRUE(button->DrawingThread().WaitForFrames(2, kBound));
  EXPECT_DOUBLE_EQ(button->CurrentScale(), 20.0);
  EXPECT_FALSE(machine.lastOnTarget.load());
  // The machine's mark at (100 + 2 * 20, 50 + 1 * 20); the crosshair through the centre in
  // the complement of the face (dark: white).
  EXPECT_EQ(viewtest::FacePixel(*button, 140, 70), RGB(255, 0, 255));
  EXPECT_EQ(viewtest::FacePixel(*button, 100, 5), RGB(255, 255, 255));
  EXPECT_EQ(viewtest::FacePixel(*button, 5, 50), RGB(255, 255, 255));
  EXPECT_NE(viewtest::FacePixel(*button, 90, 40), RGB(255, 255, 255));
}

TEST_F(BullseyeTest, DestroyStopsTheThreadAndLaterViewsDrawNothing)
{
  auto button = MakeButton();
  viewtest::MarkMachine machine;
  clock.now += 150;
  button->SetView(&machine, 25.0, 0);
  ASSERT_TRUE(button->DrawingThread().WaitForFrames(1, kBound));
  button->Destroy();
  EXPECT_FALSE(button->DrawingThread().IsRunning());
  clock.now += 150;
  button->SetView(&machine, 25.0, 0);
  EXPECT_EQ(button->DrawingThread().FrameCount(), 1u);
}

} // namespace
} // namespace bullseye_test
