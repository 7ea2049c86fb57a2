// The slope control button on the headless screen with the test clock: the slope-invalid counter
// across renders, the face colours, the blade bar's corner pixels, the warning texts and their
// fonts, the mode setters' resets, the 3D pictures' crosses, and setters and mode setters from a
// worker thread while the window's thread renders.
#include "pemvis/SlopeControlButton.h"

#include "pemvis/GPSButtonStrings.h"
#include "pemvis/PemvisStrings.h"
#include "pemvis/SlopeButtonStrings.h"
#include "pemvis/TSButtonStrings.h"
#include "pemvis/tests/FixedUnits.h"
#include "pemvis/tests/SensorTestSupport.h"

#include <cmath>
#include <memory>
#include <thread>

namespace slopewindowtest {

using namespace sensortest;

// The pictures on the right are placed from the width, so their pixel checks are written in terms
// of kW. The bar's corners are fixed coordinates and don't depend on it.
constexpr int kW = 260;
constexpr int kH = 84;
// The bar's fill, and also the colour of the blade in the side pictures.
constexpr COLORREF kBar = RGB(240, 175, 0);

// Buttons are locals of the tests, so they are destroyed before the fixture's clock, which they
// read through their tick source.
class SlopeButtonWindow : public SensorFixture {
protected:
  std::unique_ptr<CSlopeControlButton> Make()
  {
    // The tick source is set before the first Pump, so renders caused by creating the button
    // already run on the test clock. Pump may render, so tests compare render counts and don't
    // assume that they start at 0.
    auto b = std::make_unique<CSlopeControlButton>(Host(), Placeholder(10, 10, kW, kH));
    b->SetTickSource(m_clock.Source());
    Pump();
    return b;
  }

  // Renders at the clock's next free moment (past the throttle) and waits for it.
  void Render(CSensorButton& b, DWORD step = 200)
  {
    // Pass a step of 0 after m_clock.Set, when the time has already been moved on; another 200 ms
    // would shift the moment under test.
    m_clock.Advance(step);
    // Read before Update, so the wait also ends if the render happens inside that call. A failing
    // ASSERT here leaves only Render, not the test that called it.
    const unsigned before = b.RenderCount();
    b.Update();
    ASSERT_TRUE(PumpUntil([&] { return b.RenderCount() > before; }));
  }

  // A face pixel clear of the bar, the value and the pictures.
  static COLORREF FacePixel(CSlopeControlButton& b) { return BitmapPixel(b, 8, kH - 12); }

  // In order for the GNSS modes: connected, full fix, good precisions, valid slope.
  static void GPSWorking(CSlopeControlButton& b)
  {
    // Call this after the mode setter: switching from a bar mode to a 3D mode resets state, which
    // would undo these values.
    b.Update3DSensorConnection(true);
    b.UpdatePosFix(0x02 | 0x08 | 0x10, true);
    b.UpdateSlopeValid(true);
    b.UpdateLowPrecisions(false);
  }

  // Starts far above 0, the value that SlopeRadioBlinkAt returns when no blink is running.
  TestClock m_clock{1000000};
  pemvistest::FixedUnits m_units;
};

TEST_F(SlopeButtonWindow, InvalidSlopeTurnsRedAtTheThirdRenderAndGreenAtOnceWhenValid)
{
  // A new button's slope is not valid; every render counts (also a render that a setter's
  // request adds), so the colour follows the number of renders.
  auto b = Make();
  // Guards the loop below: if the renders had already reached 3 before the first check, the green
  // phase would go untested and the test would still look fine.
  bool sawGreen = false;
  while (b->RenderCount() < 3) {
    Render(*b);
    // The expected colour is taken from the count after the render, since one call of Render may
    // bring more than one. Counts 1 and 2 are green, 3 is red.
    const COLORREF colour = b->RenderCount() < 3 ? SENSOR_COLOR_OK : SENSOR_COLOR_FAULT;
    EXPECT_EQ(b->FaceColor(), colour) << b->RenderCount();
    // FaceColor is what the button reports; the pixel shows that the face was really painted in
    // it.
    EXPECT_EQ(FacePixel(*b), colour) << b->RenderCount();
    sawGreen = sawGreen || colour == SENSOR_COLOR_OK;
  }
  EXPECT_TRUE(sawGreen);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_FAULT);
  EXPECT_TRUE(b->LastRenderShowedWarning());
  EXPECT_EQ(b->LastText(), L"Slope sensor not connected !");
  // One valid slope clears the counter, so a single render is enough to go back to green.
  b->UpdateSlopeValid(true);
  Render(*b);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_OK);
  EXPECT_FALSE(b->LastRenderShowedWarning());
}

// A new button's slope is invalid, and one render is enough for red here, where slope mode would
// still be green.
TEST_F(SlopeButtonWindow, IMUEnhancedModeShowsTheInvalidSlopeAtOnce)
{
  auto b = Make();
  b->SetIMUEnhancedMode(true);
  Render(*b);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_FAULT);
  EXPECT_EQ(FacePixel(*b), SENSOR_COLOR_FAULT);
  EXPECT_EQ(b->LastText(), L"Slope sensor not connected !");
}

TEST_F(SlopeButtonWindow, BarCornerPixelsFollowTheSetPoint)
{
  // These cover a flat bar, 5 degrees up, 5 degrees down, and an angle taken straight from the set
  // point.
  for (double setPoint : {0.001, 0.01, -0.01, 0.2}) {
    auto b = Make();
    b->UpdateSlopeValid(true);
    b->UpdateSlopeSetPoint(setPoint);
    Render(*b);
    // The bar is part of the content, not of the warning text, so the pixel checks mean nothing
    // unless the face is in order.
    ASSERT_EQ(b->FaceColor(), SENSOR_COLOR_OK);
    ASSERT_FALSE(b->LastRenderShowedWarning());
    EXPECT_EQ(BitmapPixel(*b, 45, 40), kBar) << setPoint;
    for (const POINT& p : SlopeBarCorners(setPoint)) {
      // The line from each corner to the centre (45, 40) gives a point 8 pixels inside and one 3
      // pixels outside, away from the uncertain edge. For the flat corner (8, 26) the length is
      // about 39.6, which gives (15, 29) inside and (5, 25) outside.
      const double dx = 45 - p.x, dy = 40 - p.y;
      const double len = std::hypot(dx, dy);
      const int inX = static_cast<int>(std::lround(p.x + 8 * dx / len));
      const int inY = static_cast<int>(std::lround(p.y + 8 * dy / len));
      const int outX = static_cast<int>(std::lround(p.x - 3 * dx / len));
      const int outY = static_cast<int>(std::lround(p.y - 3 * dy / len));
      EXPECT_EQ(BitmapPixel(*b, inX, inY), kBar) << setPoint << " inside corner " << p.x << "," << p.y;
      EXPECT_NE(BitmapPixel(*b, outX, outY), kBar) << setPoint << " outside corner " << p.x << "," << p.y;
    }
  }
  // The flat bar spans (8, 26) to (82, 54); at 5 degrees its left end lies lower than its right.
  const auto flat = SlopeBarCorners(0.001);
  EXPECT_EQ(flat[0].x, 8);
  EXPECT_EQ(flat[0].y, 26);
  EXPECT_EQ(flat[2].x, 82);
  EXPECT_EQ(flat[2].y, 54);
}

TEST_F(SlopeButtonWindow, ValueShowsWithinTheDesignAreaOrWhenLocked)
{
  auto b = Make();
  b->UpdateSlopeValid(true);
  b->UpdateSlopeSetPoint(-0.05);
  Render(*b);
  wchar_t buffer[80] = {};
  // The set point is -0.05, but slope mode shows the value without its sign.
  const CString absolute = pemvistest::FixedUnits::Units().FormatGrade(0.05, 1, buffer, -1);
  EXPECT_EQ(b->LastValueText(), absolute);
  EXPECT_EQ(b->LastSidePicture(), static_cast<UINT>(IDB_SLOPE_SIDE));

  b->SetWithinDesignArea(false);
  // The tick at which the next Render will draw, as it advances the clock by 200 first. The
  // warning text and the content take turns from there, and 2300 ms later the text's turn is over.
  const DWORD start = m_clock.Now() + 200;
  Render(*b);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_OK) << "out of the design area stays green";
  EXPECT_TRUE(b->LastRenderShowedWarning());
  EXPECT_EQ(b->LastText(), L"Out of design area...");
  m_clock.Set(start + 2300);
  Render(*b, 0);
  EXPECT_FALSE(b->LastRenderShowedWarning()) << "then the content";
  EXPECT_TRUE(b->LastValueText().IsEmpty()) << "no value outside the design area";
  // The button is still outside the design area, so it is the lock alone that brings the value
  // back.
  b->UpdateSlopeLocked(true);
  Render(*b);
  EXPECT_EQ(b->LastValueText(), absolute) << "a locked slope shows";
  EXPECT_EQ(b->LastSidePicture(), static_cast<UINT>(IDB_SLOPE_SIDE_LOCKED));
}

TEST_F(SlopeButtonWindow, RazorivTextsAndFonts)
{
  struct Case {
    const char* what;
    unsigned long shutdown;
    int komatsu;
    const wchar_t* text;
    bool messageFont;
  };
  // The 999 ms row shows that a shutdown counts as pending as long as the timer is not
  // SLOPE_NO_SHUTDOWN, even when the text reads zero throughout.
  const Case cases[] = {
      {"shutdown 1 h 2 min 5 s", 3725000ul, 0, L"Shutdown in :\r\n1h 2m 5s", false},
      {"shutdown in 999 ms", 999ul, 0, L"Shutdown in :\r\n0h 0m 0s", false},
      {"Komatsu 1", SLOPE_NO_SHUTDOWN, 1, L"Cylinder Stroke Reading Abnormal", true},
      {"Komatsu 3", SLOPE_NO_SHUTDOWN, 3, L"Komatsu Machine Trouble", false},
      {"Komatsu 7", SLOPE_NO_SHUTDOWN, 7, L"", false},
  };
  for (const Case& c : cases) {
    auto b = Make();
    b->SetRazorivMode(true);
    // With a valid slope, the red face can't come from the slope sensor.
    b->UpdateSlopeValid(true);
    b->UpdateShutdownTimer(c.shutdown);
    b->UpdateKomatsuErrorCode(c.komatsu);
    Render(*b);
    EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_FAULT) << c.what;
    EXPECT_TRUE(b->LastRenderShowedWarning()) << c.what;
    EXPECT_EQ(b->LastText(), c.text) << c.what;
    EXPECT_EQ(b->LastDecision().messageFont, c.messageFont) << c.what;
  }
}

// The bar modes form one family and the 3D modes the other. Moving within the bar modes keeps the
// set point and the error code; crossing over puts the set point back to 0.
TEST_F(SlopeButtonWindow, ModeSettersResetOnlyAcrossModeFamilies)
{
  auto b = Make();
  b->UpdateSlopeSetPoint(0.1);
  b->UpdateKomatsuErrorCode(3);
  b->SetIMUEnhancedMode(true);
  b->SetSlopeMode();
  EXPECT_EQ(b->DisplayMode(), SLOPE_MODE_SLOPE);
  EXPECT_EQ(b->SlopeState().own.setPoint, 0.1) << "from mode 6: state kept";
  EXPECT_EQ(b->SlopeState().own.komatsuErrorCode, 3);

  b->SetGPSMode();
  EXPECT_EQ(b->DisplayMode(), SLOPE_MODE_GPS);
  EXPECT_EQ(b->SlopeState().own.setPoint, 0.0) << "into a 3D mode: reset";
  EXPECT_EQ(b->SensorPicture(), static_cast<UINT>(IDB_GPS_RECEIVER_LARGE));
  EXPECT_EQ(b->SecondPicture(), static_cast<UINT>(IDB_GPS_RADIO_LARGE));
  // A fresh value of 0.2 shows that the refused Razoriv call changes nothing at all: neither the
  // mode nor the state.
  b->UpdateSlopeSetPoint(0.2);
  b->SetRazorivMode(true);
  EXPECT_EQ(b->DisplayMode(), SLOPE_MODE_GPS) << "Razoriv is ignored in a GNSS mode";
  EXPECT_EQ(b->SlopeState().own.setPoint, 0.2);
  b->SetSlopeMode();
  EXPECT_EQ(b->DisplayMode(), SLOPE_MODE_SLOPE);
  EXPECT_EQ(b->SlopeState().own.setPoint, 0.0) << "from mode 2: reset";

  // A pending shutdown doesn't belong to a mode's sensors, and it has to survive the switch from
  // slope to total station mode.
  b->UpdateShutdownTimer(5000);
  b->SetTSMode();
  EXPECT_EQ(b->SlopeState().own.shutdownTimer, 5000ul) << "the shutdown timer is not reset";
  EXPECT_EQ(b->SensorPicture(), static_cast<UINT>(IDB_TS_STATION_LARGE));
  EXPECT_EQ(b->SecondPicture(), static_cast<UINT>(IDB_TS_PRISM_LARGE));
}

// The reset leaves low precisions on, so a GNSS mode stays amber until UpdateLowPrecisions(false)
// arrives, even with a full fix and a valid slope.
TEST_F(SlopeButtonWindow, GPSModeIsAmberWithLowPrecisionsAfterTheReset)
{
  auto b = Make();
  b->SetGPSMode();
  b->Update3DSensorConnection(true);
  b->UpdatePosFix(0x02 | 0x08 | 0x10, true);
  b->UpdateSlopeValid(true);
  Render(*b);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_LOW_PRECISION);
  EXPECT_EQ(FacePixel(*b), SENSOR_COLOR_LOW_PRECISION);
  EXPECT_EQ(b->LastText(), L"Low precisions...");
  b->UpdateLowPrecisions(false);
  Render(*b);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_OK);
  EXPECT_FALSE(b->LastRenderShowedWarning());
  EXPECT_FALSE(b->LastSensorCrossed());
  EXPECT_FALSE(b->LastSecondCrossed());
}

TEST_F(SlopeButtonWindow, CrossesOverLost3DPictures)
{
  auto b = Make();
  b->SetGPSMode();
  GPSWorking(*b);
  // Age 11 is past the blinking range, so the radio picture is steady and crossed. The fix word on
  // the next line lacks 0x02, which crosses the receiver and also starts the warning text.
  b->UpdateLinkCorrectionAge(11);
  b->UpdatePosFix(0x08 | 0x10, true);
  const DWORD start = m_clock.Now() + 200;
  Render(*b);
  m_clock.Set(start + 2300); // past the text turn
  Render(*b, 0);
  // The crosses belong to the pictures of the content turn, so they are checked only once the text
  // has gone.
  ASSERT_FALSE(b->LastRenderShowedWarning());
  EXPECT_TRUE(b->LastSensorCrossed()) << "no fix bit 0x02";
  EXPECT_TRUE(b->LastSecondCrossed()) << "correction age above 10";

  b->SetTSMode();
  // Set again after the mode change, so that not tracking is the fault that decides the text.
  b->Update3DSensorConnection(true);
  b->UpdateSlopeValid(true);
  b->UpdateTracking(false);
  const DWORD ts = m_clock.Now() + 200;
  Render(*b);
  EXPECT_EQ(b->LastText(), L"Total-Station not tracking");
  m_clock.Set(ts + 2300);
  Render(*b, 0);
  ASSERT_FALSE(b->LastRenderShowedWarning());
  EXPECT_FALSE(b->LastSensorCrossed());
  EXPECT_TRUE(b->LastSecondCrossed()) << "the prism while not tracking";
  b->UpdateRadioLink(false);
  Render(*b); // still in the content turn
  EXPECT_TRUE(b->LastSensorCrossed()) << "the station while the radio link is down";
}

TEST_F(SlopeButtonWindow, SidePictureBackGradingAndSideShiftMarks)
{
  auto b = Make();
  b->UpdateSlopeValid(true);
  b->SetWithinDesignArea(false); // no value text beside the pictures
  b->UpdateAutoBackGrading(true);
  const DWORD start = m_clock.Now() + 200;
  Render(*b);
  ASSERT_TRUE(b->LastRenderShowedWarning());
  m_clock.Set(start + 2300);
  Render(*b, 0);
  ASSERT_FALSE(b->LastRenderShowedWarning());
  // The side picture (40 x 38) at (W - 40 - 7, 1): its blade's yellow at (10, 22) of the picture.
  EXPECT_EQ(b->LastSidePicture(), static_cast<UINT>(IDB_SLOPE_SIDE));
  // This is pixel (223, 23): the picture's left edge is at 260 - 47 = 213 and its top at 1.
  EXPECT_EQ(BitmapPixel(*b, kW - 47 + 10, 1 + 22), kBar);
  // The back-grading mark (30 x 20) at (W - 30 - 15, 38 - 1): its dark post at (19, 5).
  EXPECT_EQ(BitmapPixel(*b, kW - 45 + 19, 37 + 5), RGB(40, 40, 40));

  b->Set2DMode(true);
  Render(*b);
  EXPECT_EQ(b->LastSidePicture(), static_cast<UINT>(IDB_SLOPE_SIDE_2D));
  // The 2D picture (53 x 38) at (W - 53 - 7, 1).
  EXPECT_EQ(BitmapPixel(*b, kW - 60 + 10, 1 + 22), kBar);

  // "<AUTO>" in white over the middle of the bar while the side shift is in auto.
  const auto whiteOverBar = [&] {
    // Counts white pixels in a 51 by 15 area around the bar's centre. The count must be 0 before
    // the side shift is switched on, or white from another source could pass for the mark;
    // afterwards more than 0 is enough, as the exact number depends on the font.
    int white = 0;
    for (int y = 34; y <= 48; ++y)
      for (int x = 20; x <= 70; ++x)
        white += BitmapPixel(*b, x, y) == RGB(255, 255, 255);
    return white;
  };
  EXPECT_EQ(whiteOverBar(), 0);
  b->UpdateSideShiftInAuto(true);
  Render(*b);
  EXPECT_GT(whiteOverBar(), 0);
}

TEST_F(SlopeButtonWindow, RadioBlinksWhileCorrectionsAreLate)
{
  auto b = Make();
  b->SetGPSMode();
  GPSWorking(*b);
  Render(*b);
  ASSERT_EQ(b->FaceColor(), SENSOR_COLOR_OK);
  EXPECT_TRUE(b->LastSecondDrawn()) << "steady at age 1";
  // The blink starts at the next render, dark. 600 ms later it is lit; after another 600 ms, 1200
  // in all, the 1000 ms period is over and a new one starts dark.
  b->UpdateLinkCorrectionAge(5);
  Render(*b);
  EXPECT_FALSE(b->LastSecondDrawn()) << "the blink starts dark";
  Render(*b, 600);
  EXPECT_TRUE(b->LastSecondDrawn()) << "lit from 500 to 1000 ms";
  Render(*b, 600);
  EXPECT_FALSE(b->LastSecondDrawn());
  b->UpdateLinkCorrectionAge(11);
  Render(*b);
  EXPECT_TRUE(b->LastSecondDrawn()) << "steady, crossed, above 10";
  EXPECT_TRUE(b->LastSecondCrossed());
}

TEST_F(SlopeButtonWindow, UnchangedFixWordPostsNothing)
{
  auto b = Make();
  b->SetGPSMode();
  GPSWorking(*b);
  Render(*b);
  Render(*b); // drawn at once: no put-off render of the setters' requests is left waiting
  const unsigned count = b->RenderCount();
  // Moves past the throttle, so that a missing render means that none was asked for. The fix word
  // below is the same as in GPSWorking and only the second argument differs, which must not cause
  // a render either.
  m_clock.Advance(1000);
  b->UpdatePosFix(0x02 | 0x08 | 0x10, false);
  for (int i = 0; i < 20; ++i)
    Pump();
  EXPECT_EQ(b->RenderCount(), count);
  // Bit 0x10 goes away, so the setter has to ask for a render by itself; Update is not called
  // here.
  b->UpdatePosFix(0x02 | 0x08, false);
  EXPECT_TRUE(PumpUntil([&] { return b->RenderCount() > count; }));
}

TEST_F(SlopeButtonWindow, WorkerThreadSettersAndModeSettersWhileRendering)
{
  auto b = Make();
  std::atomic<bool> done{false};
  // Nothing between here and the join may leave the test early: destroying a thread that is still
  // joinable ends the whole program. That is why the loop below holds no ASSERT.
  std::thread worker([&] {
    for (int i = 0; i < 300; ++i) {
      b->UpdateSlopeValid(i % 3 != 0);
      b->UpdateSlopeSetPoint(0.001 * i);
      // The mask 0x1A keeps just the bits 0x02, 0x08 and 0x10, so the counter runs through their
      // combinations; i = 27 gives all three.
      b->UpdatePosFix(static_cast<unsigned short>(i & 0x1A), i % 2 == 0);
      b->Update3DSensorConnection(i % 4 != 0);
      b->UpdateShutdownTimer(i % 5 == 0 ? 1000ul : SLOPE_NO_SHUTDOWN);
      b->UpdateAutoBackGrading(i % 7 == 0);
      switch (i % 6) {
      case 0: b->SetGPSMode(); break;
      case 1: b->SetTSMode(); break;
      case 2: b->SetSlopeMode(); break;
      case 3: b->SetRazorivMode(true); break;
      case 4: b->SetpzGPSMode(); break;
      default: b->SetIMUEnhancedMode(true); break;
      }
      b->Update();
    }
    done.store(true);
  });
  // The window's thread has to keep pumping while the worker runs, as joining at once would leave
  // no renders for the setters to overlap with.
  while (!done.load()) {
    m_clock.Advance(200);
    Pump();
  }
  worker.join();
  // The worker never sets this mode, so after the join the final mode can only come from this
  // call.
  b->SetGPSLorquinMode();
  Render(*b);
  EXPECT_EQ(b->DisplayMode(), SLOPE_MODE_GPS_LORQUIN);
  EXPECT_EQ(b->SensorPicture(), static_cast<UINT>(IDB_GPS_EBRISK_RECEIVER));
  EXPECT_GT(b->RenderCount(), 1u);
}

} // namespace slopewindowtest
