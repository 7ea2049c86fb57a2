// The 2D elevation controller buttons on the headless screen: the face after a mode change, the
// station picture crossed while the radio link is down, the thickness texts, the sonic averaging
// distance, which setters request a render, the mode setters' rules, and mode setters on a worker
// thread racing the renders of the window's thread.
#include "pemvis/Navitronic2DElevationControlButton.h"

#include "pemvis/GPSButtonStrings.h"
#include "pemvis/LaserButtonStrings.h"
#include "pemvis/PemvisStrings.h"
#include "pemvis/TSButtonStrings.h"
#include "pemvis/tests/ElevationButtonFixture.h"

#include <algorithm>
#include <thread>

namespace twodtest {

using sensortest::BitmapPixel;

class TwoDButtonWindow : public sensortest::ElevationButtonFixture {
protected:
  static bool Drew(const C2DElevationControlButton& b, const CString& text)
  {
    const auto& v = b.LastValueTexts();
    return std::find(v.begin(), v.end(), text) != v.end();
  }

  // The 3D source reports a fixed, initialised position with good precisions.
  static void Good3D(C2DElevationControlButton& b)
  {
    // Call this after a mode setter: the reset that comes with a mode change puts the fix word
    // back and makes the position invalid again.
    b.Update3DSensorConnection(true);
    b.UpdatePosFix(0x1A, true);
    b.UpdatePositionDataValid(true);
  }

  // After the mode setter: nothing for the face to warn about.
  static void AllGood(C2DElevationControlButton& b)
  {
    b.UpdateCommsStatus(true);
    b.SetWithinDesignArea(true);
    // Needed because the reset leaves precisions low, which would turn the 3D modes amber.
    b.UpdateLowPrecisions(false);
    Good3D(b);
  }

  // Pixels of the picture area (43 x 60 at (2, 0)) that differ between two faces.
  static int Differing(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b)
  {
    // Counts samples and walks the first vector's length, so both must come from PictureArea.
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i)
      n += a[i] != b[i];
    return n;
  }
  static std::vector<COLORREF> PictureArea(C2DElevationControlButton& b)
  {
    std::vector<COLORREF> pixels;
    // Every second pixel in both directions: 30 rows of 22 columns, 660 samples in all.
    for (int y = 0; y < 60; y += 2)
      for (int x = 2; x < 45; x += 2)
        pixels.push_back(BitmapPixel(b, x, y));
    return pixels;
  }
};

} // namespace twodtest
using sensortest::BitmapPixel;
using twodtest::TwoDButtonWindow;

TEST_F(TwoDButtonWindow, ElevationModeIsGreenWithTheSetValue)
{
  // No mode setter is called, so this is the mode a new button starts in. Green needs nothing but
  // comms here, even with the 2D position still invalid.
  auto b = Make<CNavitronic2DElevationControlButton>(200, 60);
  b->UpdateCommsStatus(true);
  b->UpdateSet(0.0);
  RenderAt(*b, 2000000);
  EXPECT_EQ(b->Mode(), ELEVATION_MODE_2D);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_OK);
  EXPECT_EQ(BitmapPixel(*b, 190, 5), SENSOR_COLOR_OK);
  EXPECT_FALSE(b->LastRenderShowedWarning());
  EXPECT_TRUE(b->LastPictures().modeCrossed) << "the reset left the 2D position invalid";
  EXPECT_EQ(b->LastPictures().modeImage, static_cast<UINT>(IDB_2D_SENSOR));
  EXPECT_TRUE(Drew(*b, L"+0.000m"));
}

TEST_F(TwoDButtonWindow, AfterAModeChangeNoPositionThenLowPrecisions)
{
  auto b = Make<CNavitronic2DElevationControlButton>(200, 60);
  b->UpdateCommsStatus(true);
  b->SetWithinDesignArea(true);
  b->Update3DSensorConnection(true);
  b->UpdatePosFix(0x1A, true);
  b->UpdatePositionDataValid(true);
  // Discards the fix word and the position given above. Comms, the design area and the 3D
  // connection survive: none of them is set again, yet the last render of this test is green.
  b->SetGPSMode();
  EXPECT_EQ(b->TwoDState().own.posFix, 2) << "the mode change applied the reset";
  b->UpdatePosFix(0x1A, true);
  RenderAt(*b, 3000000);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_FAULT);
  EXPECT_EQ(BitmapPixel(*b, 190, 5), SENSOR_COLOR_FAULT);
  EXPECT_TRUE(b->LastRenderShowedWarning());
  EXPECT_EQ(b->LastFace().textID, static_cast<UINT>(IDS_TS_NO_POSITION_DATA));
  EXPECT_EQ(PemvisString(b->LastFace().textID), L"No position data  !");
  // With the position back, the low precisions left by the reset become the next thing to report,
  // so the face turns from red to amber.
  b->UpdatePositionDataValid(true);
  RenderAt(*b, 3000200);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_LOW_PRECISION);
  EXPECT_EQ(BitmapPixel(*b, 190, 5), SENSOR_COLOR_LOW_PRECISION);
  EXPECT_EQ(b->LastFace().textID, static_cast<UINT>(IDS_GPS_LOW_PRECISIONS));
  b->UpdateLowPrecisions(false);
  RenderAt(*b, 3000400);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_OK);
  EXPECT_FALSE(b->LastRenderShowedWarning());
}

TEST_F(TwoDButtonWindow, StationRadioDownCrossesThePictureWithoutText)
{
  auto b = Make<CNavitronic2DElevationControlButton>(200, 60);
  b->UpdateCommsStatus(true);
  b->SetWithinDesignArea(true);
  b->SetTSMode();
  // Low precisions stay set after this, which is harmless for a green face because the station
  // mode does not look at them.
  Good3D(*b);
  RenderAt(*b, 4000000);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_OK);
  EXPECT_FALSE(b->LastPictures().modeCrossed);
  const std::vector<COLORREF> plain = PictureArea(*b);
  b->UpdateRadioLink(false);
  RenderAt(*b, 4000200);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_OK);
  EXPECT_FALSE(b->LastRenderShowedWarning());
  EXPECT_TRUE(b->LastPictures().modeCrossed);
  // A check on the painted pixels: with the face colour unchanged, the cross is what makes the two
  // samples differ.
  EXPECT_GT(Differing(plain, PictureArea(*b)), 10) << "the cross stands over the station";
  EXPECT_EQ(PemvisString(IDS_2D_TS_NOT_TRACKING), L"Total-Station not tracking");
}

TEST_F(TwoDButtonWindow, ThicknessModeTexts)
{
  auto b = Make<CNavitronic2DElevationControlButton>(200, 60);
  b->UpdateCommsStatus(true);
  // The cast is needed as the reference is a plain number here; it selects a picture and is not
  // the button's mode.
  b->SetThicknessMode(static_cast<ElevationMode>(8), THICKNESS_ALGORITHM_2);
  EXPECT_EQ(b->TwoDState().modeImage, static_cast<UINT>(IDB_2D_SENSOR)) << "reference 8: the 2D sensor picture";
  AllGood(*b);
  // The first two values make up the target and the third is the measurement. With the target
  // unset, only the measured text is left.
  b->UpdateThickness(2e-308, 0.0, 2e-308);
  RenderAt(*b, 5000000);
  EXPECT_EQ(b->LastValueTexts(), std::vector<CString>{L"(+0.000m)"});
  b->UpdateThickness(0.15, 0.02, 0.12);
  RenderAt(*b, 5000200);
  EXPECT_EQ(b->LastValueTexts(), (std::vector<CString>{L"(+0.120m)", L" +0.170m"}));
}

TEST_F(TwoDButtonWindow, SonicAveragingDistanceOnlyForAlgorithmOne)
{
  struct Case {
    ThicknessAlgorithm algorithm;
    bool shown;
    UINT sensor;
  };
  const Case cases[] = {{THICKNESS_ALGORITHM_0, false, IDB_2D_SENSOR},
                        {THICKNESS_ALGORITHM_AVERAGING, true, IDB_2D_SENSOR_ALGORITHM_1}};
  DWORD at = 6000000;
  for (const Case& c : cases) {
    auto b = Make<CSonicElevationControlButton>(200, 60);
    b->UpdateCommsStatus(true);
    // Set before the mode change on purpose, to show that the reset leaves the averaging distance
    // alone while it clears other values.
    b->SetAveragingDistance(2.54);
    b->SetThicknessMode(ELEVATION_MODE_GPS, c.algorithm);
    AllGood(*b);
    RenderAt(*b, at += 1000);
    EXPECT_EQ(Drew(*b, L"2.5m"), c.shown) << c.algorithm;
    EXPECT_EQ(b->TwoDState().sensorImage, c.sensor) << c.algorithm;
    EXPECT_EQ(b->TwoDState().own.averagingDistance, 2.54) << "the reset keeps it";
  }
}

TEST_F(TwoDButtonWindow, OnlyAChangedFixWordRequestsARender)
{
  auto b = Make<CNavitronic2DElevationControlButton>(200, 60);
  RenderAt(*b, 7000000);
  // One second later the throttle is long over, so an unchanged count means that no render was
  // requested, not that one was put off.
  m_clock.Set(7001000);
  const unsigned before = b->RenderCount();
  b->UpdatePosFix(2, false); // the reset's word
  // Precisions are low after the reset, so this does change the state, but it requests no render;
  // the new value waits for the next one.
  b->UpdateLowPrecisions(false);
  b->UpdateTracking(false);
  sensortest::Pump();
  EXPECT_EQ(b->RenderCount(), before);
  EXPECT_FALSE(b->TwoDState().own.fixed);
  // No Update call follows: the changed word alone must bring the render.
  b->UpdatePosFix(0x1A, true);
  ASSERT_TRUE(sensortest::PumpUntil([&] { return b->RenderCount() > before; }));
}

TEST_F(TwoDButtonWindow, ThicknessSetterResetsOnlyOnAModeOrAlgorithmChange)
{
  auto b = Make<CNavitronic2DElevationControlButton>(200, 60);
  b->SetThicknessMode(ELEVATION_MODE_GPS, THICKNESS_ALGORITHM_2);
  b->UpdateSet(0.3);
  // Only the reference differs, so it is stored without a reset: the set value of 0.3 and the old
  // picture stay.
  b->SetThicknessMode(ELEVATION_MODE_PZGPS, THICKNESS_ALGORITHM_2);
  TwoDButtonState s = b->TwoDState();
  EXPECT_EQ(s.modeImage, static_cast<UINT>(IDB_2D_GPS)) << "a new reference alone keeps the picture";
  EXPECT_EQ(s.reference, ELEVATION_MODE_PZGPS);
  EXPECT_EQ(s.own.set, 0.3);
  // The changed algorithm triggers the reset. The set value goes back to 0.0, and the picture
  // catches up with the reference stored by the call before.
  b->SetThicknessMode(ELEVATION_MODE_PZGPS, THICKNESS_ALGORITHM_AVERAGING);
  s = b->TwoDState();
  EXPECT_EQ(s.modeImage, static_cast<UINT>(IDB_2D_PZGPS));
  EXPECT_EQ(s.own.set, 0.0);

  auto w = Make<CWirtgen2DElevationControlButton>(200, 60);
  EXPECT_EQ(w->Mode(), ELEVATION_MODE_2D);
  EXPECT_EQ(w->TwoDState().modeImage, static_cast<UINT>(IDB_2D_WIRTGEN_SENSOR));
  w->SetThicknessMode(static_cast<ElevationMode>(7));
  EXPECT_EQ(w->TwoDState().modeImage, static_cast<UINT>(IDB_2D_WIRTGEN_SENSOR));
  w->UpdateSet(0.4);
  // The Wirtgen follows the same rule: once in thickness mode, a new reference keeps both the
  // sensor picture and the set value.
  w->SetThicknessMode(ELEVATION_MODE_GPS);
  EXPECT_EQ(w->TwoDState().modeImage, static_cast<UINT>(IDB_2D_WIRTGEN_SENSOR));
  EXPECT_EQ(w->TwoDState().own.set, 0.4);
}

TEST_F(TwoDButtonWindow, ModeSettersOnAWorkerRaceRenders)
{
  auto b = Make<CSonicElevationControlButton>(200, 60);
  b->UpdateCommsStatus(true);
  std::atomic<bool> done{false};
  std::thread driver([&] {
    for (int i = 0; i < 300; ++i) {
      switch (i % 6) {
      case 0: b->SetGPSMode(); break;
      case 1: b->SetThicknessMode(ELEVATION_MODE_GPS_LORQUIN, i % 4 ? THICKNESS_ALGORITHM_AVERAGING : THICKNESS_ALGORITHM_2); break;
      case 2: b->SetTSMode(); break;
      case 3: b->SetpzGPSMode(); break;
      case 4: b->SetGPSLorquinMode(); break;
      default: b->SetElevationMode(); break;
      }
      b->Update3DSensorConnection(i % 2 == 0);
      // The mask runs through all 32 values of the low five bits, so renders meet every such fix
      // word.
      b->UpdatePosFix(static_cast<unsigned short>(i & 0x1F), true);
      b->UpdateSet(0.001 * i);
      b->SetAveragingDistance(0.1 * i);
      (void)b->Mode();
    }
    // The last pass, i = 299, ended in elevation mode with the 3D source disconnected, so the mode
    // is set first and the source is reported after it. The fix word and the precisions need no
    // repair, as the station mode ignores them.
    b->SetTSMode();
    b->Update3DSensorConnection(true);
    b->UpdatePositionDataValid(true);
    b->SetWithinDesignArea(true);
    done = true;
  });
  DWORD at = PumpUntilDone(done, 8000000, b.get());
  driver.join();
  // Starts from the tick the pumping reached, so the clock never runs backwards for the button.
  RenderAt(*b, at += 10000);
  EXPECT_EQ(b->Mode(), ELEVATION_MODE_TS);
  EXPECT_EQ(b->LastPictures().modeImage, static_cast<UINT>(IDB_2D_TOTAL_STATION));
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_OK);
}

TEST_F(TwoDButtonWindow, AModeChangeLetsTheNextRenderThroughAndUncalibratedBlinksGreen)
{
  auto b = Make<CNavitronic2DElevationControlButton>(200, 60);
  AllGood(*b);
  RenderAt(*b, 9000000);
  b->SetGPSMode();
  // Everything is reported again because the mode change has just reset it; the missing
  // calibration is then the only fault.
  AllGood(*b);
  b->UpdateTransCalibrated(false);
  // Only 50 ms after the render at 9000000, which would be put off if the mode change had not
  // cleared the last tick.
  m_clock.Set(9000050);
  const unsigned before = b->RenderCount();
  b->Update();
  sensortest::Pump();
  EXPECT_GT(b->RenderCount(), before) << "the reset cleared the last render tick: not put off";
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_OK);
  EXPECT_TRUE(b->LastRenderShowedWarning());
  EXPECT_EQ(b->LastFace().textID, static_cast<UINT>(IDS_GPS_NO_LOCALIZATION));
}
