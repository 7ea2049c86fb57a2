// The Hobrisk button: its colour and failure text as a table, the crosses and arrow, and on the
// headless screen the amber face without text, the first fault's text in turn, and setters that
// wait for another render request.
#include "pemvis/HobriskElevationControlButton.h"

#include "pemvis/GPSButtonStrings.h"
#include "pemvis/LaserButtonStrings.h"
#include "pemvis/tests/ElevationButtonFixture.h"

#include <functional>
#include <thread>

using HobriskButtonWindow = sensortest::ElevationButtonFixture;
using sensortest::BitmapPixel;

TEST(HobriskButtonDecision, ColourAndTextInOrder)
{
  struct Case {
    const char* name;
    // Gets both halves of the state, the part shared by the sensor buttons and the Hobrisk
    // button's own, because the decision reads faults from both.
    std::function<void(SensorButtonState&, HobriskOwnState&)> change;
    COLORREF colour;
    UINT text;
  };
  // Rows with two faults fix the order: the slope sensor comes before the excavator, the excavator
  // before the dogbone, and the dogbone's red beats the amber of low precisions.
  const Case cases[] = {
      {"all good", [](auto&, auto&) {}, SENSOR_COLOR_OK, 0},
      {"low precisions", [](auto&, auto& o) { o.lowPrecisions = true; }, SENSOR_COLOR_LOW_PRECISION, 0},
      {"secondary offline first",
       [](auto& b, auto&) { b.secondarySensorsOnline = false, b.komatsuExcavatorConnected = false; },
       SENSOR_COLOR_FAULT, IDS_GPS_SLOPE_SENSOR_OFFLINE},
      {"excavator before dogbone", [](auto& b, auto&) { b.komatsuExcavatorConnected = false, b.dogboneCalibrated = false; },
       SENSOR_COLOR_FAULT, IDS_GPS_KOMATSU_NOT_CONNECTED},
      {"dogbone", [](auto& b, auto& o) { b.dogboneCalibrated = false, o.lowPrecisions = true; }, SENSOR_COLOR_FAULT,
       IDS_GPS_DOGBONE_NOT_CALIBRATED},
      {"comms lost alone stays green", [](auto& b, auto&) { b.comms = false; }, SENSOR_COLOR_OK, 0},
  };
  for (const Case& c : cases) {
    SensorButtonState b;
    // The link is set up front because it is off by default. The other defaults are free of
    // faults, as the "all good" row shows.
    b.comms = true;
    HobriskOwnState o;
    c.change(b, o);
    const HobriskFaceDecision d = DecideHobriskFace(b, o);
    EXPECT_EQ(d.colour, c.colour) << c.name;
    EXPECT_EQ(d.textID, c.text) << c.name;
    // A warning and its text go together; amber for low precisions has neither.
    EXPECT_EQ(d.warning, c.text != 0) << c.name;
  }
}

TEST(HobriskButtonDecision, CrossesAndArrow)
{
  // The two states are changed step by step and not reset, so each decision below builds on the
  // earlier settings.
  SensorButtonState b;
  HobriskOwnState o;
  HobriskPictureDecision d = DecideHobriskPictures(b, o);
  // A lost link shows up here as a cross over the main picture, while the face decision above
  // leaves the colour green.
  EXPECT_TRUE(d.mainCrossed) << "no comms";
  EXPECT_FALSE(d.secondaryCrossed);
  EXPECT_FALSE(d.compassShown);
  EXPECT_EQ(d.arrow, 0u) << "cut unset";
  b.comms = true;
  b.secondarySensorsOnline = false;
  o.compassInUse = true;
  // Zero already counts as a cut and gives the up arrow; the arrow is missing just while the cut
  // is unset, and any value below zero, here -0.001, turns it down.
  o.cut = 0.0;
  d = DecideHobriskPictures(b, o);
  EXPECT_FALSE(d.mainCrossed);
  EXPECT_TRUE(d.secondaryCrossed);
  EXPECT_TRUE(d.compassShown);
  // The compass is in use but was not reported online, so it is shown and crossed out together.
  EXPECT_TRUE(d.compassCrossed);
  EXPECT_EQ(d.arrow, static_cast<UINT>(IDB_HOBRISK_UP_ARROW));
  o.cut = -0.001;
  o.compassOnline = true;
  d = DecideHobriskPictures(b, o);
  EXPECT_FALSE(d.compassCrossed);
  EXPECT_EQ(d.arrow, static_cast<UINT>(IDB_HOBRISK_DOWN_ARROW));
}

TEST_F(HobriskButtonWindow, LowPrecisionsAmberWithoutText)
{
  auto b = Make<CHobriskElevationControlButton>(300, 80);
  b->UpdateCommsStatus(true);
  b->UpdateSetCut(0.0, -0.02);
  b->UpdateLowPrecisions(true);
  RenderAt(*b, 2000000);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_LOW_PRECISION);
  // A point near the top right corner, clear of the pictures and values, where the plain face
  // colour can be read.
  EXPECT_EQ(BitmapPixel(*b, 290, 5), SENSOR_COLOR_LOW_PRECISION);
  EXPECT_FALSE(b->LastRenderShowedWarning());
  // The cut of -0.02 is printed without a sign; its direction is told by the down arrow checked
  // next.
  EXPECT_EQ(b->LastValueTexts(), (std::vector<CString>{L"+0.000m", L"0.020m"}));
  EXPECT_EQ(b->LastPictures().arrow, static_cast<UINT>(IDB_HOBRISK_DOWN_ARROW));
}

TEST_F(HobriskButtonWindow, FaultTextTakesTurnsWithTheFace)
{
  auto b = Make<CHobriskElevationControlButton>(300, 80);
  b->UpdateCommsStatus(true);
  b->UpdateDogboneCalibrated(false);
  const DWORD start = 3000000;
  RenderAt(*b, start);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_FAULT);
  EXPECT_TRUE(b->LastRenderShowedWarning());
  EXPECT_EQ(b->LastFace().textID, static_cast<UINT>(IDS_GPS_DOGBONE_NOT_CALIBRATED));
  // 2500 ms into the fault the text's two seconds are over, so the face with its pictures is drawn
  // although the fault lasts.
  RenderAt(*b, start + 2500);
  EXPECT_FALSE(b->LastRenderShowedWarning());
  b->UpdateDogboneCalibrated(true);
  // 200 ms after the last render, just clear of the 150 ms throttle, so the mended state is drawn
  // at once.
  RenderAt(*b, start + 2700);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_OK);
}

TEST_F(HobriskButtonWindow, SetCutAndCompassWaitForAnotherRequest)
{
  auto b = Make<CHobriskElevationControlButton>(300, 80);
  b->UpdateCommsStatus(true);
  RenderAt(*b, 4000000);
  // One second on, the throttle can no longer hold a render back, so a count that stays the same
  // proves that the three setters asked for none.
  m_clock.Set(4001000);
  const unsigned before = b->RenderCount();
  b->UpdateSetCut(0.1, 0.2);
  b->UpdateCompassInUse(true);
  b->UpdateCompassOnline(false);
  sensortest::Pump();
  EXPECT_EQ(b->RenderCount(), before);
  // This setter does ask for a render, even when passing false, and that render picks up the
  // values stored by the three calls before it.
  b->UpdateLowPrecisions(false);
  ASSERT_TRUE(sensortest::PumpUntil([&] { return b->RenderCount() > before; }));
  EXPECT_EQ(b->LastValueTexts(), (std::vector<CString>{L"+0.100m", L"0.200m"}));
  EXPECT_TRUE(b->LastPictures().compassCrossed);
}

TEST_F(HobriskButtonWindow, SettersFromAWorkerWhileRendering)
{
  auto b = Make<CHobriskElevationControlButton>(300, 80);
  std::atomic<bool> done{false};
  std::thread driver([&] {
    for (int i = 0; i < 200; ++i) {
      b->UpdateSetCut(0.01 * i, -0.01 * i);
      b->UpdateCompassInUse(i % 2 == 0);
      b->UpdateCompassOnline(i % 3 == 0);
      b->UpdateLowPrecisions(i % 5 == 0);
      b->UpdateDogboneCalibrated(i % 7 != 0);
    }
    // Ends in a known good state before `done` is raised: the dogbone call clears the red fault
    // and the last call the amber one, whatever the final round of the loop left.
    b->UpdateCommsStatus(true);
    b->UpdateDogboneCalibrated(true);
    b->UpdateLowPrecisions(false);
    done = true;
  });
  // Keeps the window's thread handling messages until the worker is finished and gives back the
  // time the clock has reached.
  DWORD at = PumpUntilDone(done, 5000000);
  // Joining first makes sure that no setter can change the state behind the final render.
  driver.join();
  // Starts from the time already reached, so the clock does not step back, and goes 10000 ms
  // further to be well past the throttle.
  RenderAt(*b, at += 10000);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_OK);
}
