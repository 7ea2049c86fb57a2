// The Fenmarl button: its colour, warning text and pictures as tables, and on the headless screen
// a face that changes only through Update, the dark green face of an unset cut whose text comes
// after the first restart, the small button's bare pictures, the 150 ms skip, and Update from a
// worker thread while setters run and the window's thread repaints.
#include "pemvis/FenmarlElevationControlButton.h"

#include "pemvis/GPSButtonStrings.h"
#include "pemvis/LaserButtonStrings.h"
#include "pemvis/TSButtonStrings.h"
#include "pemvis/tests/ElevationButtonFixture.h"

#include <functional>
#include <thread>

using FenmarlButtonWindow = sensortest::ElevationButtonFixture;
using sensortest::BitmapPixel;

namespace {
// Feeds the setters with values that leave no fault and no warning text. It never calls Update, so
// the face stays as it was until the test does. The error status isn't touched here; a test that
// set it must clear it itself.
void Working(CFenmarlElevationControlButton& b)
{
  b.UpdateCommsStatus(true);
  b.SetWithinDesignArea(true);
  b.UpdatePositionDataValid(true);
  b.UpdateTracking(true);
  b.UpdateSetCut(0.25, -0.125);
}
} // namespace

TEST(FenmarlButtonDecision, ColourWarningAndText)
{
  struct Case {
    const char* name;
    std::function<void(SensorButtonState&, FenmarlOwnState&)> change;
    COLORREF colour;
    bool warning;
    UINT text;
  };
  // Each row changes a state in which all is good. The value 2e-308 stands for an unset cut. Rows
  // that break two things pin the order of the texts: with the area and the comms both lost, the
  // area text wins.
  const Case cases[] = {
      {"all good", [](auto&, auto&) {}, FENMARL_COLOR_OK, false, 0},
      {"error, all good", [](auto&, auto& o) { o.errorStatus = true; }, SENSOR_COLOR_FAULT, true, 0},
      {"cut unset", [](auto&, auto& o) { o.cut = 2e-308; }, FENMARL_COLOR_OK, true, IDS_GPS_OUT_OF_DESIGN_AREA},
      {"outside the area", [](auto& b, auto&) { b.withinDesignArea = false, b.comms = false; }, FENMARL_COLOR_OK,
       false, IDS_GPS_OUT_OF_DESIGN_AREA},
      {"comms before position", [](auto& b, auto& o) { b.comms = false, o.positionDataValid = false; },
       FENMARL_COLOR_OK, false, IDS_TS_LPS_RADIO_NOT_CONNECTED},
      {"position before tracking", [](auto&, auto& o) { o.positionDataValid = false, o.tracking = false; },
       FENMARL_COLOR_OK, false, IDS_TS_NO_POSITION_DATA},
      {"tracking", [](auto&, auto& o) { o.tracking = false; }, FENMARL_COLOR_OK, false, IDS_2D_TS_NOT_TRACKING},
  };
  for (const Case& c : cases) {
    SensorButtonState b;
    b.comms = true;
    b.withinDesignArea = true;
    FenmarlOwnState o;
    o.cut = 0.1;
    o.positionDataValid = true;
    o.tracking = true;
    c.change(b, o);
    // The face is decided from the button's own state alone. Lost comms or leaving the area
    // therefore changes neither colour nor warning flag, although the text function, which takes
    // both states, still returns a text.
    const FenmarlFaceDecision d = DecideFenmarlFace(o);
    EXPECT_EQ(d.colour, c.colour) << c.name;
    EXPECT_EQ(d.warning, c.warning) << c.name;
    EXPECT_EQ(FenmarlWarningTextID(b, o), c.text) << c.name;
  }
}

TEST(FenmarlButtonDecision, CrossesNeverInSimulation)
{
  SensorButtonState b;
  FenmarlOwnState o;
  FenmarlPictureDecision d = DecideFenmarlPictures(b, o);
  EXPECT_TRUE(d.stationCrossed);
  EXPECT_TRUE(d.receiverCrossed);
  EXPECT_EQ(d.arrow, 0u);
  b.simulator = true;
  // Zero counts as up. Only a negative cut, here as little as -0.001, turns the arrow down.
  o.cut = 0.0;
  d = DecideFenmarlPictures(b, o);
  EXPECT_FALSE(d.stationCrossed);
  EXPECT_FALSE(d.receiverCrossed);
  EXPECT_EQ(d.arrow, static_cast<UINT>(IDB_FENMARL_UP_ARROW));
  o.cut = -0.001;
  EXPECT_EQ(DecideFenmarlPictures(b, o).arrow, static_cast<UINT>(IDB_FENMARL_DOWN_ARROW));
}

TEST_F(FenmarlButtonWindow, FaceChangesOnlyThroughUpdate)
{
  auto b = Make<CFenmarlElevationControlButton>(200, 60);
  Working(*b);
  m_clock.Set(2000000);
  b->Update(true);
  EXPECT_EQ(b->FaceColor(), FENMARL_COLOR_OK);
  EXPECT_EQ(BitmapPixel(*b, 150, 10), FENMARL_COLOR_OK);
  EXPECT_EQ(b->LastValueTexts(), (std::vector<CString>{L"+0.250m", L"0.125m"}));
  EXPECT_EQ(b->LastPictures().arrow, static_cast<UINT>(IDB_FENMARL_DOWN_ARROW));
  b->UpdateErrorStatus(true);
  // The clock moves a full second, so the later Update can't fall to the 150 ms skip. Pumping
  // first proves that the new error status alone leaves the old colour on screen.
  m_clock.Set(2001000);
  sensortest::Pump();
  EXPECT_EQ(BitmapPixel(*b, 150, 10), FENMARL_COLOR_OK) << "a render request only repaints";
  b->Update(true);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_FAULT);
  EXPECT_EQ(BitmapPixel(*b, 150, 10), SENSOR_COLOR_FAULT);
  EXPECT_TRUE(b->LastShowedWarning());
}

TEST_F(FenmarlButtonWindow, UnsetCutIsDarkGreenWithTheTextAfterTheFirstRestart)
{
  auto b = Make<CFenmarlElevationControlButton>(200, 60);
  Working(*b);
  b->UpdateSetCut(0.0, 2e-308);
  const DWORD start = 3000000;
  struct Step {
    DWORD at;
    bool text;
  };
  // One button carries its blink state through all steps, so their order matters. Neighbouring
  // steps lie at least 200 ms apart, so no Update is skipped.
  const Step steps[] = {{0, false}, {200, true}, {1999, true}, {2300, false}, {4100, false}, {4300, true}};
  for (const Step& s : steps) {
    m_clock.Set(start + s.at);
    b->Update(true);
    EXPECT_EQ(b->FaceColor(), FENMARL_COLOR_OK) << s.at;
    EXPECT_EQ(b->LastShowedWarning(), s.text) << s.at;
    if (!s.text)
      EXPECT_EQ(b->LastPictures().arrow, 0u) << s.at;
    else
      EXPECT_EQ(b->LastWarningTextID(), static_cast<UINT>(IDS_GPS_OUT_OF_DESIGN_AREA));
  }
}

TEST_F(FenmarlButtonWindow, SmallButtonShowsOnlyThePictures)
{
  auto b = Make<CFenmarlElevationControlButton>(120, 40);
  b->UpdateErrorStatus(true);
  b->UpdateDisplayAuto(true);
  // Both values are valid, so the empty value texts asserted below come from the button's size and
  // not from an unset cut.
  b->UpdateSetCut(0.1, 0.2);
  m_clock.Set(4000000);
  b->Update(true);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_FAULT);
  EXPECT_FALSE(b->LastShowedWarning());
  EXPECT_TRUE(b->LastValueTexts().empty());
  EXPECT_TRUE(b->LastPictures().stationCrossed);
  EXPECT_EQ(BitmapPixel(*b, 120 - 20, 40 - 10), SENSOR_COLOR_FAULT) << "no badge";
}

TEST_F(FenmarlButtonWindow, UpdatesWithin150MsAreSkipped)
{
  auto b = Make<CFenmarlElevationControlButton>(200, 60);
  m_clock.Set(5000000);
  b->Update(true);
  const unsigned first = b->UpdateCount();
  // The call at 149 ms must neither run nor restart the interval. If it did restart it, the call
  // at 150 ms would be only 1 ms old and would be skipped too.
  m_clock.Set(5000149);
  b->Update(true);
  EXPECT_EQ(b->UpdateCount(), first);
  m_clock.Set(5000150);
  b->Update(true);
  EXPECT_EQ(b->UpdateCount(), first + 1);
}

TEST_F(FenmarlButtonWindow, UpdateFromAWorkerWhileSettersRun)
{
  auto b = Make<CFenmarlElevationControlButton>(200, 60);
  std::atomic<bool> done{false};
  // Every fourth turn passes an unset cut, every third an error, and tracking alternates, so the
  // states keep mixing while the window repaints.
  std::thread driver([&] {
    for (int i = 0; i < 200; ++i) {
      b->UpdateSetCut(0.01 * i, i % 4 ? -0.01 * i : 2e-308);
      b->UpdateErrorStatus(i % 3 == 0);
      b->UpdateTracking(i % 2 == 0);
      m_clock.Advance(50);
      b->Update(i % 2 == 0);
    }
    Working(*b);
    b->UpdateErrorStatus(false);
    // Set last, after the final good state is stored, because the window's thread stops pumping on
    // it.
    done = true;
  });
  // The window's thread has to keep handling messages while the worker runs; joining straight away
  // would leave repaints waiting.
  DWORD at = PumpUntilDone(done, 6000000);
  driver.join();
  // The jump takes the clock far past the 150 ms skip, so the last Update runs and shows the final
  // state.
  m_clock.Set(at + 100000);
  b->Update(true);
  EXPECT_EQ(b->FaceColor(), FENMARL_COLOR_OK);
}
