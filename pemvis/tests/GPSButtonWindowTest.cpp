// The GNSS buttons on the headless screen: the face colour of the state, the warning text in turn
// with the picture over a lasting fault, the radio-link icon's blinking, the values a wide button
// shows, the precision-GNSS icon, every family member drawing its states, and setters called
// from a worker thread while the window's thread renders.
#include "pemvis/GPSButtonFamily.h"
#include "pemvis/GPSButtonStrings.h"
#include "pemvis/tests/FixedUnits.h"
#include "pemvis/tests/SensorTestSupport.h"

#include "morvath/RedUruvoformation.h"

#include <memory>
#include <thread>

namespace {

using namespace sensortest;

// A site transformation whose answers the test sets.
class CTestTransformation : public CRedUruvoformation {
public:
  int IsCalibrated() override { return calibrated; }
  CString GetGeoidFileName() override { return geoid; }
  // Answers 0 every time, so a non-empty `geoid` is enough to bring up the missing-geoid warning,
  // while the empty default brings up none.
  int IsGeoidSet() override { return 0; }
  int calibrated = 1;
  CString geoid;
};

// Each of the three channels must be below 100, so a face colour with one strong channel does not
// count as ink.
bool Dark(COLORREF c)
{
  return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
}

// Dark pixels of the face bitmap inside [left, right) x [top, bottom).
int DarkPixels(VU21BitmapButton& b, int left, int top, int right, int bottom)
{
  // Right and bottom are exclusive, so a caller passes left + width and top + height of a picture
  // as they are.
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      n += Dark(BitmapPixel(b, x, y)) ? 1 : 0;
  return n;
}

// The buttons get pointers into this fixture: the transformation's address and the clock's tick
// source. The tests hold their buttons as locals of the test body, so a button is gone before the
// members it points to.
class GPSButtonWindow : public SensorFixture {
protected:
  // Builds the button over a dialog placeholder of the given size, because the size decides
  // between small, large and wide. The test clock goes in before the messages are pumped, so a
  // render left over from creation already runs on test time.
  template <class Button> std::unique_ptr<Button> Make(int w, int h, int x = 10, int y = 10)
  {
    auto b = std::make_unique<Button>(&m_transformation, Host(), Placeholder(x, y, w, h));
    b->SetTickSource(m_clock.Source());
    Pump();
    return b;
  }

  // A receiver that works: the face is the normal colour without a warning.
  static void Working(CGPSElevationControlButton& b)
  {
    b.UpdateCommsStatus(true);
    b.SetWithinDesignArea(true);
    b.UpdatePosFix(0x1F, true);
    // A set-cut of 0.0 and a cut of 0.125 are what the value tests later read as "+0.000m" and
    // "0.125m".
    b.UpdateSetCut(0.0, 0.125);
  }

  // Renders at the test clock's time `at` and waits until the render is drawn.
  void RenderAt(CSensorButton& b, DWORD at)
  {
    // The clock stands still while this waits, so `at` must lie at least 150 ms after the last
    // drawn render. Inside that window the render is put off and the wait cannot succeed. A failed
    // wait ends this helper and marks the test as failed, but the calling test runs on.
    m_clock.Set(at);
    const unsigned before = b.RenderCount();
    b.Update();
    ASSERT_TRUE(PumpUntil([&] { return b.RenderCount() > before; }));
  }

  // The times the tests set start at 2000000, so a render at a set time does not move the clock
  // backwards.
  TestClock m_clock{1000000};
  CTestTransformation m_transformation;
  // Holds the units fixed for the whole test body; expected texts such as "0.125m" depend on it.
  pemvistest::FixedUnits m_units;
};

} // namespace

TEST_F(GPSButtonWindow, FaceShowsTheStateColour)
{
  struct Case {
    const char* what;
    // Applied on top of Working(), so a row shows what its one change does to an otherwise good
    // receiver.
    std::function<void(CGPSElevationControlButton&)> change;
    COLORREF colour;
  };
  const Case cases[] = {
      {"working", [](CGPSElevationControlButton&) {}, GPS_GREEN},
      {"no comms", [](CGPSElevationControlButton& b) { b.UpdateCommsStatus(false); }, GPS_RED},
      {"low precisions", [](CGPSElevationControlButton& b) { b.UpdateLowPrecisions(true); }, GPS_AMBER},
      {"outside limits", [](CGPSElevationControlButton& b) { b.UpdateWithinLocalizationLimits(false); },
       GPS_ORANGE},
      {"not acceptable", [](CGPSElevationControlButton& b) { b.UpdatePosFix(0x1F, false); }, GPS_RED},
  };
  DWORD at = 2000000;
  for (const Case& c : cases) {
    // A small button: no values or texts over the face's middle.
    auto b = Make<CGPSElevationControlButton>(120, 40);
    Working(*b);
    c.change(*b);
    // A fresh button per row keeps faults from adding up, and the step of 1000 ms stays clear of
    // the render throttle.
    RenderAt(*b, at += 1000);
    // The pixel proves what was drawn and FaceColor() what was decided; the two could differ if a
    // render stored its colour without painting it.
    EXPECT_EQ(BitmapPixel(*b, 90, 20), c.colour) << c.what;
    EXPECT_EQ(b->FaceColor(), c.colour) << c.what;
  }
}

TEST_F(GPSButtonWindow, WarningTextInTurnsOverATenSecondFault)
{
  auto b = Make<CGPSElevationControlButton>(200, 60);
  Working(*b);
  b->UpdateCommsStatus(false);
  const DWORD start = 3000000;
  struct Sample {
    DWORD at;
    bool text;
  };
  std::vector<Sample> seen;
  // Steps of 250 ms are longer than the 150 ms throttle, so each request draws and each sample has
  // its own render.
  for (DWORD t = 0; t <= 10000; t += 250) {
    RenderAt(*b, start + t);
    seen.push_back({t, b->LastRenderShowedWarning()});
    // At 1000 ms the first turn of the text, which lasts just under 2000 ms, is still running.
    if (t == 1000) {
      // The text is the first entry of the list, drawn in its rectangle on the red face.
      EXPECT_EQ(b->LastWarningTextID(), static_cast<UINT>(IDS_GPS_RECEIVER_NOT_CONNECTED));
      // The rectangle starts 15 pixels from the left and stops 2 short of the right and bottom
      // edges: 198 = 200 - 2 and 58 = 60 - 2.
      EXPECT_GT(DarkPixels(*b, 15, 0, 198, 58), 20) << "text pixels in the warning rectangle";
      EXPECT_EQ(b->FaceColor(), GPS_RED);
    }
  }
  // Finds a sample by its exact time, so the times asked for below must be multiples of 250 up to
  // 10000. Other times add a failure and come back as false.
  const auto shownAt = [&](DWORD t) {
    for (const Sample& s : seen)
      if (s.at == t)
        return s.text;
    ADD_FAILURE() << "no render at " << t;
    return false;
  };
  // The samples fit turns that restart at the first render more than 4000 ms after the last start.
  // That is 4250 and then 8500, so 5750 is 1500 ms into the second turn (text) and 7000 is 2750 ms
  // into it (picture).
  for (DWORD t : {0u, 1000u, 1750u, 5000u, 5750u, 9000u, 9750u})
    EXPECT_TRUE(shownAt(t)) << "text at " << t;
  for (DWORD t : {2000u, 3000u, 3750u, 7000u, 7750u})
    EXPECT_FALSE(shownAt(t)) << "picture at " << t;
}

TEST_F(GPSButtonWindow, NormalCaseWarningWaitsForTheFourSecondRule)
{
  auto b = Make<CGPSElevationControlButton>(200, 60);
  Working(*b);
  RenderAt(*b, 3400000);
  Pump();
  // A file name with IsGeoidSet() at 0 makes the geoid count as not found. This warning leaves the
  // face green, unlike the faults that turn it red.
  m_transformation.geoid = L"geoid.bin";
  RenderAt(*b, 3500000);
  EXPECT_EQ(b->FaceColor(), GPS_GREEN);
  EXPECT_FALSE(b->LastRenderShowedWarning()) << "the warning start is not set by the normal case";
  // The render at 3500000 found the old start more than four seconds back and set a new one, but
  // still drew the picture. The next render, 250 ms into the new turn, is the first to show the
  // text.
  RenderAt(*b, 3500250);
  EXPECT_TRUE(b->LastRenderShowedWarning()) << "the four-second rule restarted it";
  EXPECT_EQ(b->LastWarningTextID(), static_cast<UINT>(IDS_GPS_GEOID_NOT_FOUND));

  // A fault case shows its text at once.
  auto red = Make<CGPSElevationControlButton>(200, 60, 10, 100);
  Working(*red);
  // Here the first render after the change already shows the text, because a red case sets the
  // start of the turn itself instead of waiting for the restart.
  red->UpdateConfiguringGPS(true);
  RenderAt(*red, 3600000);
  EXPECT_TRUE(red->LastRenderShowedWarning());
  EXPECT_EQ(red->LastWarningTextID(), static_cast<UINT>(IDS_GPS_CONFIGURING));
}

TEST_F(GPSButtonWindow, SmallButtonNeverShowsTheWarningText)
{
  // A height of 40 is under the limit of more than 50 pixels for a large button, so even a lost
  // link changes just the face and pictures and adds no text.
  auto b = Make<CGPSElevationControlButton>(120, 40);
  b->UpdateCommsStatus(false);
  RenderAt(*b, 4000000);
  EXPECT_FALSE(b->LastRenderShowedWarning());
  EXPECT_TRUE(b->LastValueTexts().empty());
}

TEST_F(GPSButtonWindow, RadioIconSteadyAtTwoBlinkingFromThreeToTenCrossedAtEleven)
{
  // Small button: the receiver icon (23 x 21) at x = 2, the radio icon (25 x 21) after it, both
  // centred in a height of 41.
  auto b = Make<CGPSElevationControlButton>(120, 41);
  Working(*b);
  const int rx = 2 + 23;
  // Gives (41 - 21) / 2 = 10, so the radio icon covers x 25 to 49 and y 10 to 30.
  const int ry = (41 - 21) / 2;
  const auto radioInk = [&] { return DarkPixels(*b, rx, ry, rx + 25, ry + 21); };
  // The icon itself leaves its top left pixel light, so a dark pixel there means that the cross is
  // drawn over it.
  const auto crossCorner = [&] { return Dark(BitmapPixel(*b, rx, ry)); };
  DWORD at = 5000000;

  b->UpdateLinkCorrectionAge(2);
  // Six renders span 1250 ms, longer than one blink period of 1000 ms, so a blinking icon would be
  // missing from at least one of them.
  for (int i = 0; i < 6; ++i) {
    RenderAt(*b, at += 250);
    EXPECT_GT(radioInk(), 0) << "steady, render " << i;
    EXPECT_FALSE(crossCorner());
  }

  b->UpdateLinkCorrectionAge(7);
  std::vector<bool> drawn;
  for (int i = 0; i < 10; ++i) {
    RenderAt(*b, at += 250);
    drawn.push_back(radioInk() > 0);
  }
  // The blink period starts at the first render: hidden until 500 ms have passed, shown until
  // 1000 ms, then a new period.
  const std::vector<bool> expected = {false, false, false, true, false, false, false, false, true, false};
  // Counted from the first render, the icon shows strictly between 500 and 1000 ms: 750 is the
  // first hit and 1000 is hidden again. The render at 1250 is the first past 1000 and starts the
  // next period, so 2000 is 750 ms into it and shows, and 2250 is 1000 ms into it and does not.
  EXPECT_EQ(drawn, expected);

  b->UpdateLinkCorrectionAge(11);
  RenderAt(*b, at += 250);
  EXPECT_GT(radioInk(), 0);
  EXPECT_TRUE(crossCorner()) << "crossed out";
}

TEST_F(GPSButtonWindow, WideButtonShowsCoordinatesOnceAllThreeAreSet)
{
  // Wide means large and more than half the host's client width; 20 pixels over half and a height
  // of 90 meet both.
  const int width = HostClientWidth() / 2 + 20;
  auto b = Make<CGPSElevationControlButton>(width, 90, 0, 0);
  ASSERT_TRUE(b->IsWide());
  Working(*b);
  b->UpdateSetCut(0.0, -0.25);
  // One unset coordinate is enough to keep the set-cut and cut on the face. The cut of -0.25
  // appears as "0.250m", without its sign.
  b->UpdateNEZ({100.0, 200.0, GEO_UNSET});
  RenderAt(*b, 6000000);
  EXPECT_EQ(b->LastValueTexts(), (std::vector<CString>{L"+0.000m", L"0.250m"}));
  // With the third coordinate set, the three coordinates take the place of both cut texts.
  b->UpdateNEZ({100.0, 200.0, 30.0});
  RenderAt(*b, 6001000);
  EXPECT_EQ(b->LastValueTexts(), (std::vector<CString>{L"N 100.000m", L"E 200.000m", L"Z 30.000m"}));
}

TEST_F(GPSButtonWindow, NarrowLargeButtonShowsSetCutCutAndSlopeOffset)
{
  auto b = Make<CGPSElevationControlButton>(220, 60);
  // Guards the premise of the test: 220 pixels must not exceed half the host's width, or the wide
  // layout would be drawn.
  ASSERT_FALSE(b->IsWide());
  Working(*b);
  // 0.000873 is 0.0873 %, shown with one decimal as "+0.1%". The 0.000872 below would round to the
  // same text, so its absence comes from a lower limit between the two and not from rounding.
  b->UpdateSlopeOffset(0.000873);
  RenderAt(*b, 7000000);
  EXPECT_EQ(b->LastValueTexts(), (std::vector<CString>{L"+0.000m", L"0.125m", L"+0.1%"}));
  b->UpdateSlopeOffset(0.000872);
  b->UpdateSetCut(-0.5, 0.125);
  RenderAt(*b, 7001000);
  EXPECT_EQ(b->LastValueTexts(), (std::vector<CString>{L"-0.500m", L"0.125m"}));
  // Not accepted: red, and the cut is dropped although it is stored.
  b->UpdatePosFix(0x1F, false);
  RenderAt(*b, 7002000);
  EXPECT_EQ(b->FaceColor(), GPS_RED);
  EXPECT_EQ(b->GPSState().cut, 0.125);
}

TEST_F(GPSButtonWindow, UnchangedFixCodeStoresTheAcceptableFlagWithoutARender)
{
  auto b = Make<CGPSElevationControlButton>(120, 40);
  b->UpdatePosFix(0x1F, true);
  ASSERT_TRUE(PumpUntil([&] { return b->RenderCount() > 0; }));
  // Handles what is still queued, so that `before` is a settled count and a late render is not
  // blamed on the next call.
  Pump();
  const unsigned before = b->RenderCount();
  // Moves past the throttle window, so an unchanged count below means that nothing was requested,
  // not that a render was put off.
  m_clock.Advance(1000);
  b->UpdatePosFix(0x1F, false);
  Pump();
  EXPECT_EQ(b->RenderCount(), before);
  EXPECT_FALSE(b->GPSState().positionAcceptable);
}

TEST_F(GPSButtonWindow, PrecisionGNSSCornerIconAndBlueFace)
{
  auto small = Make<CpzGPSElevationControlButton>(120, 40);
  Working(*small);
  small->UpdateCornerOfTx(true);
  small->Update();
  // Read straight after Update() without pumping messages, so the icon must be chosen in that call
  // and not in the later render.
  EXPECT_EQ(small->ReceiverIcon(), static_cast<UINT>(IDB_PZGPS_CORNER_SMALL));
  RenderAt(*small, 8000000);
  // The same receiver without the corner flag is green, as EveryMemberDrawsItsStates expects of
  // this button.
  EXPECT_EQ(BitmapPixel(*small, 90, 20), GPS_BLUE);

  auto large = Make<CpzGPSElevationControlButton>(200, 60);
  large->UpdateSorvikActive(true);
  large->UpdateSorvikTxID(2);
  large->UpdateInsideSorvik(false); // ignored: not allowed yet
  large->Update();
  EXPECT_EQ(large->ReceiverIcon(), 19530u) << "inside the beam of transmitter 2";
  large->AllowInsideSorvik(true);
  // The call is made again because the one before AllowInsideSorvik() had no effect.
  large->UpdateInsideSorvik(false);
  large->Update();
  EXPECT_EQ(large->ReceiverIcon(), 19618u) << "outside the beam of transmitter 2";
}

TEST_F(GPSButtonWindow, EveryMemberDrawsItsStates)
{
  const int wideWidth = HostClientWidth() / 2 + 20;
  struct Shape {
    int w, h, x;
  };
  // Small, large but narrow, and wide: the three layouts a button can take.
  const Shape shapes[] = {{120, 40, 10}, {220, 60, 10}, {wideWidth, 90, 0}};
  DWORD at = 9000000;
  // Takes the time by reference, so it keeps rising over every button and shape and no two renders
  // fall into one throttle window.
  const auto exercise = [&](CGPSElevationControlButton& b, COLORREF normal) {
    Working(b);
    b.UpdateNEZ({1.0, 2.0, 3.0});
    b.UpdateImplementAttitude(0.5, 0.1, -0.05, 0.0);
    b.UpdateHaulCount(3);
    b.UpdateCustomFloatValue(0, 1.5);
    b.UpdateSiteClientActive(true);
    b.UpdateSiteClientMail(true);
    b.UpdateDisplayAuto(true);
    b.UpdateAuto(true);
    RenderAt(b, at += 1000);
    EXPECT_EQ(b.FaceColor(), normal);
    // Draws once more with the values unset again, so the layouts meet both filled and empty
    // values.
    b.UpdateNEZ({GEO_UNSET, GEO_UNSET, GEO_UNSET});
    b.UpdateCustomFloatValue(0, GEO_UNSET);
    RenderAt(b, at += 1000);
    b.UpdateLowPrecisions(true);
    RenderAt(b, at += 1000);
    // The low-precisions flag is still set here, so red also shows that a lost link comes before
    // the amber state.
    b.UpdateCommsStatus(false);
    RenderAt(b, at += 1000);
    EXPECT_EQ(b.FaceColor(), GPS_RED);
  };
  for (const Shape& s : shapes) {
    // The temporary button lives until the end of the full statement, so it outlasts the whole run
    // of exercise().
    exercise(*Make<CGPSElevationControlButton>(s.w, s.h, s.x), GPS_GREEN);
    exercise(*Make<CAutonomousGPSElevationControlButton>(s.w, s.h, s.x), GPS_GREEN);
    exercise(*Make<CDGPSElevationControlButton>(s.w, s.h, s.x), GPS_GREEN);
    exercise(*Make<CDrillGPSButton>(s.w, s.h, s.x), GPS_GREEN);
    exercise(*Make<CDumptruckNMEAButton>(s.w, s.h, s.x), GPS_GREEN);
    exercise(*Make<CSnowGroomerGPSButton>(s.w, s.h, s.x), GPS_GREEN);
    exercise(*Make<CpzGPSElevationControlButton>(s.w, s.h, s.x), GPS_GREEN);
  }
}

TEST_F(GPSButtonWindow, DumpTruckShowsItsHaulCount)
{
  const int wideWidth = HostClientWidth() / 2 + 20;
  auto b = Make<CDumptruckNMEAButton>(wideWidth, 90, 0, 0);
  Working(*b);
  RenderAt(*b, 10000000);
  for (const CString& text : b->LastValueTexts())
    EXPECT_EQ(text.Find(L"Haul:"), -1) << "no count, no haul text";
  // Zero is a count like any other: the text depends on whether a count was ever given, not on its
  // being above zero.
  b->UpdateHaulCount(0);
  RenderAt(*b, 10001000);
  ASSERT_FALSE(b->LastValueTexts().empty());
  EXPECT_EQ(b->LastValueTexts().front(), L"Haul:0");
}

TEST_F(GPSButtonWindow, SettersFromAWorkerThreadWhileTheWindowRenders)
{
  auto b = Make<CDGPSElevationControlButton>(220, 60);
  std::atomic<bool> done{false};
  std::thread reader([&] {
    for (int i = 0; i < 60; ++i) {
      b->UpdateCommsStatus(i % 2 == 0);
      b->UpdatePosFix(static_cast<unsigned short>(i % 32), i % 3 == 0);
      b->UpdateSetCut(0.01 * i, -0.01 * i);
      b->UpdateLinkCorrectionAge(i % 12);
      b->UpdateLowPrecisions(i % 5 == 0);
      b->UpdateNEZ({1.0 * i, 2.0, 3.0});
      b->UpdateHasEbriskInLine(i % 7 == 0);
      b->UpdateSlopeOffset(0.001 * (i % 3));
      b->Update();
    }
    done = true;
  });
  // The clock moves a third of the throttle's window per round: most requests wait for it.
  DWORD at = 11000000;
  // The window's thread has to keep pumping while the worker runs, since renders are handled here
  // and not on the worker.
  while (!done.load()) {
    m_clock.Set(at += 50);
    Pump();
  }
  reader.join();
  // Leaves the throttle window, so the last request is drawn at once with the values of the final
  // round.
  m_clock.Set(at += 1000);
  b->Update();
  const unsigned before = b->RenderCount();
  ASSERT_TRUE(PumpUntil([&] { return b->RenderCount() > before; }));
  // The last round has i = 59, so the stored age must be 11; an older value would mean that a
  // setter's write was lost.
  EXPECT_EQ(b->GPSState().linkCorrectionAge, 59 % 12);
  EXPECT_EQ(b->ReceiverIcon(), static_cast<UINT>(IDB_GPS_RECEIVER_LARGE));
}

TEST(GPSButtonTexts, StringTableHoldsTheWarningTexts)
{
  const struct {
    UINT id;
    const wchar_t* text;
  } cases[] = {
      {IDS_GPS_CONFIGURING, L"Configuring GPS"},
      {IDS_GPS_INITIALIZING, L"Initializing..."},
      {IDS_GPS_RECEIVER_NOT_CONNECTED, L"GPS receiver not connected !"},
      {IDS_GPS_OUTSIDE_LOCALIZATION_LIMITS, L"Outside localization limits"},
      {IDS_GPS_LOW_PRECISIONS, L"Low precisions..."},
      {IDS_GPS_DOGBONE_NOT_CALIBRATED, L"Dogbone not calibrated..."},
      {IDS_GPS_NO_LOCALIZATION, L"No GPS localization..."},
      {IDS_GPS_OUT_OF_DESIGN_AREA, L"Out of design area..."},
      {IDS_GPS_SLOPE_SENSOR_OFFLINE, L"Slope sensor offline..."},
      {IDS_GPS_AVOIDANCE_AREA, L"Avoidance area..."},
      {IDS_GPS_WAITING_RADIO_LINK, L"Waiting for radio link..."},
      {IDS_GPS_WAITING_SATELLITES, L"Waiting for satellites..."},
      {IDS_GPS_WAITING_TO_INITIALIZE, L"Waiting to initialize..."},
      {IDS_GPS_CONTROLLER_NOT_CONNECTED, L"Controller not connected!"},
      {IDS_GPS_KOMATSU_NOT_CONNECTED, L"Komatsu controller not connected!"},
      {IDS_GPS_WAITING_CORRECTIONS, L"Waiting for corrections..."},
      {IDS_GPS_HEADING_INITIALIZING, L"Heading Initializing"},
      {IDS_GPS_NO_SATELLITE_SHORT, L"No satellite"},
      {IDS_GPS_NO_LOCALIZATION_SHORT, L"No localiz."},
      {IDS_GPS_NO_RECEIVER_SHORT, L"No GPS rec."},
      {IDS_GPS_HAUL_LABEL, L"Haul:"},
      {IDS_GPS_ROTATE_TO_INITIALIZE_HEADING, L"Rotate machine to initialize heading..."},
      {IDS_GPS_LIEBHERR_NOT_CONNECTED, L"Liebherr controller not connected!"},
      {IDS_GPS_GEOID_NOT_FOUND, L"Geoid model not found!"},
      {IDS_GPS_PROJECTION_NOT_FOUND, L"Projection/datum not found!"},
      {IDS_SYSTEM_INITIALIZING, L"System initializing"},
      {IDS_SYSTEM_NOT_READY, L"System not ready"},
  };
  for (const auto& c : cases) {
    CString text;
    // A missing entry fails here under its id, before the text comparison reports the same row.
    EXPECT_TRUE(text.LoadString(c.id)) << c.id;
    EXPECT_EQ(text, c.text) << c.id;
  }
}

TEST_F(GPSButtonWindow, SnowGroomerShowsTheSecondCutInsteadOfTheTilts)
{
  const int wideWidth = HostClientWidth() / 2 + 20;
  auto b = Make<CSnowGroomerGPSButton>(wideWidth, 90, 0, 0);
  Working(*b);
  // 0.126 has a third decimal that matters later: with two decimals it must round to 0.13 and not
  // be cut off to 0.12.
  b->UpdateSetCut(0.0, 0.126);
  b->UpdateImplementAttitude(0.0, 0.01, GEO_UNSET, 0.0);
  RenderAt(*b, 12000000);
  EXPECT_EQ(b->LastValueTexts(), (std::vector<CString>{L"-1.0%", L"?", L"-0.126m"}))
      << "tilts: the inclination negated, an unset one as ?; the cut negated";
  // For this button custom value 0 is the second cut, and it is listed before the main one.
  b->UpdateCustomFloatValue(0, 0.3);
  RenderAt(*b, 12001000);
  EXPECT_EQ(b->LastValueTexts(), (std::vector<CString>{L"-0.30m", L"-0.13m"}))
      << "with a second cut: no tilts, both cuts with two decimals";

  auto narrow = Make<CSnowGroomerGPSButton>(220, 60, 10, 100);
  Working(*narrow);
  // The narrow layout has the cut alone, without the tilts or the set-cut, and again with its sign
  // turned round.
  narrow->UpdateSetCut(0.0, 0.12);
  RenderAt(*narrow, 12002000);
  EXPECT_EQ(narrow->LastValueTexts(), (std::vector<CString>{L"-0.120m"}));
}

TEST_F(GPSButtonWindow, DrillShowsInclinationAzimuthAndDrilledDepth)
{
  const int wideWidth = HostClientWidth() / 2 + 20;
  auto b = Make<CDrillGPSButton>(wideWidth, 90, 0, 0);
  Working(*b);
  // Custom value 0 is the drilled depth here, although the snow groomer reads the same index as a
  // second cut.
  b->UpdateCustomFloatValue(0, 12.5);
  RenderAt(*b, 13000000);
  // Stops the test on a different count, so the index accesses below stay inside the list.
  ASSERT_EQ(b->LastValueTexts().size(), 4u);
  EXPECT_EQ(b->LastValueTexts()[0], L"?") << "no inclination yet";
  EXPECT_EQ(b->LastValueTexts()[1], L"?") << "no azimuth yet";
  EXPECT_EQ(b->LastValueTexts()[2], L"\u03A3 = 12.500m");
  EXPECT_EQ(b->LastValueTexts()[3], L"0.125m");
}
