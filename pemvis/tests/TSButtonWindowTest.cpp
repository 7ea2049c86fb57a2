// The total-station button on the headless screen: its 110 ms throttle with the put-off render,
// the face of a new button, the arrows and values of a large button, the warning turns, DR mode,
// a small button's bare face, and setters from a worker thread while the window's thread renders.
#include "pemvis/TSElevationControlButton.h"

#include "pemvis/GPSButtonStrings.h"
#include "pemvis/PemvisStrings.h"
#include "pemvis/TSButtonStrings.h"
#include "pemvis/tests/FixedUnits.h"
#include "pemvis/tests/SensorTestSupport.h"

#include <algorithm>
#include <memory>
#include <thread>

namespace tswindowtest {

using namespace sensortest;

// Tests drive time through m_clock rather than the system tick, so throttling and warning turns
// depend on the ticks they set.
class TSButtonWindow : public SensorFixture {
protected:
  std::unique_ptr<CTSElevationControlButton> Make(int w, int h)
  {
    auto b = std::make_unique<CTSElevationControlButton>(Host(), Placeholder(10, 10, w, h));
    // Installed before the first Pump, so that renders handled there already read the test clock.
    b->SetTickSource(m_clock.Source());
    Pump();
    return b;
  }

  // Leaves the name, DR mode and low precisions alone; a test that has changed those must put them
  // back itself.
  static void Working(CTSElevationControlButton& b)
  {
    b.UpdateCommsStatus(true);
    b.SetWithinDesignArea(true);
    b.UpdateTracking(true);
    b.UpdateRadioLink(true);
    b.UpdatePositionDataValid(true);
    // The set cut comes first, the cut second. The cut shows up as 0.125m.
    b.UpdateSetCut(0.0, 0.125);
  }

  // Callers move the clock at least 110 ms past the button's previous render, so the request is
  // not throttled. The return type has to be void because ASSERT_TRUE returns from the helper; a
  // failure here does not by itself end the calling test.
  void RenderAt(CSensorButton& b, DWORD at)
  {
    m_clock.Set(at);
    // Read before Update, so a render that happens inside the call is counted as well.
    const unsigned before = b.RenderCount();
    b.Update();
    ASSERT_TRUE(PumpUntil([&] { return b.RenderCount() > before; }));
  }

  static bool Drew(const CTSElevationControlButton& b, const CString& text)
  {
    const auto& v = b.LastValueTexts();
    return std::find(v.begin(), v.end(), text) != v.end();
  }

  // Starts far below the ticks used in the tests, which begin at 2000000.
  TestClock m_clock{1000000};
  pemvistest::FixedUnits m_units;
};

} // namespace tswindowtest
using sensortest::BitmapPixel;
using sensortest::Pump;
using sensortest::PumpUntil;
using tswindowtest::TSButtonWindow;

TEST_F(TSButtonWindow, RequestsWithin110MsAreDrawnAtTheWindowsEnd)
{
  auto b = Make(200, 60);
  Working(*b);
  RenderAt(*b, 2000000);
  const unsigned first = b->RenderCount();
  m_clock.Set(2000100);
  // 2000100 - 2000000 is 100 ms, below the limit. The request must be kept, not dropped, because
  // no further Update call is made before the render expected at 2000110.
  b->Update();
  Pump();
  EXPECT_EQ(b->RenderCount(), first) << "100 ms later: put off";
  m_clock.Set(2000110);
  ASSERT_TRUE(PumpUntil([&] { return b->RenderCount() > first; })) << "drawn at the window's end";
  // Exactly one more: the request that was put off leads to a single render.
  EXPECT_EQ(b->RenderCount(), first + 1);
  // Measured from the late render at 2000110, not from the first one at 2000000.
  RenderAt(*b, 2000220);
  EXPECT_EQ(b->RenderCount(), first + 2) << "110 ms after the last: drawn at once";
}

TEST_F(TSButtonWindow, NewLargeButtonIsRedWithTheRadioText)
{
  auto b = Make(200, 60);
  RenderAt(*b, 3000000);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_FAULT);
  // Samples the painted bitmap near the right edge, so the colour is checked on the face itself
  // and not just in the decision.
  EXPECT_EQ(BitmapPixel(*b, 190, 5), SENSOR_COLOR_FAULT);
  EXPECT_TRUE(b->LastRenderShowedWarning());
  EXPECT_EQ(b->LastWarningTextID(), static_cast<UINT>(IDS_TS_LPS_RADIO_NOT_CONNECTED));
  EXPECT_EQ(PemvisString(IDS_TS_LPS_RADIO_NOT_CONNECTED), L"LPS Radio not connected !");
}

TEST_F(TSButtonWindow, ArrowFollowsTheCutSign)
{
  struct Case {
    double cut;
    UINT arrow;
    const wchar_t* text;
  };
  // Zero counts as an up arrow. The cut's text has no sign, so for -0.001 the arrow alone tells
  // the direction.
  const Case cases[] = {{0.0, IDB_GPS_UP_ARROW_SMALL, L"0.000m"},
                        {-0.001, IDB_GPS_DOWN_ARROW_SMALL, L"0.001m"}};
  DWORD at = 4000000;
  for (const Case& c : cases) {
    auto b = Make(200, 60);
    Working(*b);
    b->UpdateSetCut(-0.05, c.cut);
    b->SetName(L"Station 7");
    RenderAt(*b, at += 1000);
    EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_OK);
    EXPECT_EQ(b->LastArrow(), c.arrow) << c.cut;
    EXPECT_TRUE(Drew(*b, c.text)) << c.cut;
    EXPECT_TRUE(Drew(*b, L"-0.050m"));
    EXPECT_TRUE(Drew(*b, L"Stati")) << "the name's first five characters";
  }
}

TEST_F(TSButtonWindow, LowPrecisionsAmberKeepsTheCut)
{
  auto b = Make(200, 60);
  Working(*b);
  b->UpdateLowPrecisions(true);
  // The warning and the values take turns: the text is up at the start, and 2500 ms later the
  // values stand in its place with the cut still among them.
  const DWORD start = 5000000;
  RenderAt(*b, start);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_LOW_PRECISION);
  EXPECT_EQ(BitmapPixel(*b, 190, 5), SENSOR_COLOR_LOW_PRECISION);
  EXPECT_TRUE(b->LastRenderShowedWarning());
  EXPECT_EQ(b->LastWarningTextID(), static_cast<UINT>(IDS_GPS_LOW_PRECISIONS));
  RenderAt(*b, start + 2500);
  EXPECT_FALSE(b->LastRenderShowedWarning());
  EXPECT_TRUE(Drew(*b, L"0.125m"));
  EXPECT_EQ(b->LastArrow(), static_cast<UINT>(IDB_GPS_UP_ARROW_SMALL));
}

TEST_F(TSButtonWindow, UnsetCutIsGreenAndShowsItsTextAfterTheRestart)
{
  auto b = Make(200, 60);
  Working(*b);
  // Unlike low precisions, this warning leaves the face green and is not up in the first render;
  // the text follows in the render 200 ms later.
  b->UpdateSetCut(0.0, 2e-308);
  const DWORD start = 6000000;
  RenderAt(*b, start);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_OK);
  EXPECT_FALSE(b->LastRenderShowedWarning()) << "the warning start was not moved";
  EXPECT_EQ(b->LastArrow(), 0u);
  EXPECT_EQ(b->LastValueTexts(), std::vector<CString>{L"+0.000m"}) << "the set cut alone";
  RenderAt(*b, start + 200);
  EXPECT_TRUE(b->LastRenderShowedWarning());
  EXPECT_EQ(b->LastWarningTextID(), static_cast<UINT>(IDS_GPS_OUT_OF_DESIGN_AREA));
}

TEST_F(TSButtonWindow, DRModeStaysGreenWithTheCrosses)
{
  auto b = Make(200, 60);
  Working(*b);
  // DR mode only keeps the faults off the face. The crosses still appear, and IsTracking and
  // RadioLinkConnected go on returning the stored false values.
  b->EnableDRmode(true);
  b->UpdateInitialisedState(true);
  b->UpdateHeadingValid(true);
  b->UpdateCommsStatus(false);
  b->UpdateRadioLink(false);
  b->UpdateTracking(false);
  RenderAt(*b, 7000000);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_OK);
  EXPECT_FALSE(b->LastRenderShowedWarning());
  EXPECT_TRUE(b->LastStationCrossed());
  EXPECT_TRUE(b->LastPrismCrossed());
  EXPECT_FALSE(b->IsTracking());
  EXPECT_FALSE(b->RadioLinkConnected());
}

TEST_F(TSButtonWindow, SmallButtonShowsOnlyColourAndPictures)
{
  // A new button's state, so comms are down, but at this size neither the warning text nor the
  // values are drawn. Auto is switched on to prove that its badge is left out too.
  auto b = Make(120, 40);
  b->UpdateDisplayAuto(true);
  b->UpdateAuto(true);
  RenderAt(*b, 8000000);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_FAULT);
  EXPECT_FALSE(b->LastRenderShowedWarning());
  EXPECT_TRUE(b->LastValueTexts().empty());
  EXPECT_TRUE(b->LastStationCrossed());
  // No badge in the bottom right corner.
  EXPECT_EQ(BitmapPixel(*b, 120 - 20, 40 - 12), SENSOR_COLOR_FAULT);
}

TEST_F(TSButtonWindow, SettersFromAWorkerWhileRendering)
{
  auto b = Make(200, 60);
  std::atomic<bool> done{false};
  std::thread driver([&] {
    // The different divisors make the flags change out of step, so renders meet many mixed states.
    for (int i = 0; i < 100; ++i) {
      b->UpdateCommsStatus(i % 2 == 0);
      b->UpdateTracking(i % 3 != 0);
      b->UpdateRadioLink(i % 4 != 0);
      b->UpdatePositionDataValid(i % 5 != 0);
      b->UpdateSetCut(0.01 * i, -0.01 * i);
      b->UpdateLowPrecisions(i % 7 == 0);
      b->SetName(i % 2 ? L"Alpha station" : L"B");
      b->EnableDRmode(i % 9 == 0);
      (void)b->IsTracking();
    }
    Working(*b);
    // Needed because the last pass, i = 99, switches DR mode on (99 % 9 is 0), and DR mode without
    // initialisation is red.
    b->EnableDRmode(false);
    b->UpdateLowPrecisions(false);
    done = true;
  });
  DWORD at = 9000000;
  while (!done.load()) {
    // Steps of 40 ms stay inside the throttle for two steps and pass it on the third (120 ms), so
    // both paths run against the setters.
    m_clock.Set(at += 40);
    Pump();
  }
  // Joined before the checks, so the worker's last setters are all in and nothing uses the button
  // once it goes away.
  driver.join();
  RenderAt(*b, at += 10000);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_OK);
  EXPECT_TRUE(b->IsTracking());
  // The name from i = 99, stored in full; the cut to five characters applies to the drawn text
  // only.
  EXPECT_EQ(b->TSState().own.name, L"Alpha station");
}
