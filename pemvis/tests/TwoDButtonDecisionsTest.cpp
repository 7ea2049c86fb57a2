// The 2D elevation controller buttons' decisions as tables: the status rows of each mode column,
// the pictures and their crosses, the mode pictures of the thickness references and the value
// texts.
#include "pemvis/Navitronic2DElevationControlButton.h"

#include "pemvis/GPSButtonStrings.h"
#include "pemvis/LaserButtonStrings.h"
#include "pemvis/TSButtonStrings.h"
#include "pemvis/tests/FixedUnits.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// Everything good: the driver reported the 3D source, a fixed and initialised position with
// corrections, a valid 2D position inside the design area and good precisions.
TwoDButtonState Good(int mode, TwoDKind kind = TwoDKind::Navitronic)
{
  // Tracking, radio link, calibration and localization limits are not set because their defaults
  // are already good; the tables switch them off one at a time.
  TwoDButtonState s;
  s.kind = kind;
  s.mode = mode;
  s.base.comms = true;
  s.base.withinDesignArea = true;
  s.own.sensor3DConnected = true;
  s.own.positionDataValid = true;
  // The fix rows below each clear one bit of this word: 0x18 lacks 0x02, 0x12 lacks 0x08 and 0x0A
  // lacks 0x10, and each leads to a different text.
  s.own.posFix = 0x1A;
  // Cleared explicitly, since a fresh own state starts with low precisions.
  s.own.lowPrecisions = false;
  return s;
}

// One change to a good state with the expected face in both mode columns, so a condition that
// matters in one column and is ignored in the other shows up in a single row.
struct Row {
  const char* name;
  std::function<void(TwoDButtonState&)> change;
  UINT threeD; // text in modes 2-5 (0: none)
  COLORREF threeDColour;
  UINT station; // text in mode 8
  COLORREF stationColour;
};

} // namespace

TEST(TwoDButtonDecision, StatusRowsOfTheThreeDAndStationColumns)
{
  const COLORREF red = SENSOR_COLOR_FAULT, green = SENSOR_COLOR_OK;
  // The station column ignores the fix word, the correction age, calibration, limits and
  // precisions; only the 3D column ignores tracking. The age splits one fix word into two texts:
  // with 0x12, an age of 9 waits to initialise and 10 waits for the radio link. A lost radio link
  // has no text in either column.
  const Row rows[] = {
      {"comms", [](auto& s) { s.base.comms = false; }, IDS_2D_NAVITRONIC_NOT_CONNECTED, red,
       IDS_2D_NAVITRONIC_NOT_CONNECTED, red},
      {"3D", [](auto& s) { s.own.sensor3DConnected = false; }, IDS_GPS_RECEIVER_NOT_CONNECTED, red,
       IDS_TS_LPS_RADIO_NOT_CONNECTED, red},
      {"avoidance", [](auto& s) { s.base.avoidance = true; }, IDS_GPS_AVOIDANCE_AREA, red, IDS_GPS_AVOIDANCE_AREA,
       red},
      {"configuring", [](auto& s) { s.own.configuringGPS = true; }, IDS_GPS_CONFIGURING, red, 0, green},
      {"satellites", [](auto& s) { s.own.posFix = 0x18; }, IDS_GPS_WAITING_SATELLITES, red, 0, green},
      {"age 10", [](auto& s) { s.own.posFix = 0x12, s.own.correctionAge = 10; }, IDS_GPS_WAITING_RADIO_LINK, red, 0,
       green},
      {"age 9", [](auto& s) { s.own.posFix = 0x12, s.own.correctionAge = 9; }, IDS_GPS_WAITING_TO_INITIALIZE, red,
       0, green},
      {"initialising", [](auto& s) { s.own.posFix = 0x0A; }, IDS_GPS_INITIALIZING, red, 0, green},
      {"tracking", [](auto& s) { s.own.tracking = false; }, 0, green, IDS_2D_TS_NOT_TRACKING, red},
      {"calibration", [](auto& s) { s.own.transCalibrated = false; }, IDS_GPS_NO_LOCALIZATION, green, 0, green},
      {"limits", [](auto& s) { s.own.withinLocalizationLimits = false; }, IDS_GPS_OUTSIDE_LOCALIZATION_LIMITS,
       SENSOR_COLOR_OUTSIDE_LIMITS, 0, green},
      {"position", [](auto& s) { s.own.positionDataValid = false; }, IDS_TS_NO_POSITION_DATA, red,
       IDS_TS_NO_POSITION_DATA, red},
      {"design area", [](auto& s) { s.base.withinDesignArea = false; }, IDS_GPS_OUT_OF_DESIGN_AREA, green,
       IDS_GPS_OUT_OF_DESIGN_AREA, green},
      {"precisions", [](auto& s) { s.own.lowPrecisions = true; }, IDS_GPS_LOW_PRECISIONS,
       SENSOR_COLOR_LOW_PRECISION, 0, green},
      {"radio link", [](auto& s) { s.own.radioLink = false; }, 0, green, 0, green},
      {"nothing", [](auto&) {}, 0, green, 0, green},
  };
  for (const Row& r : rows) {
    // Modes 2 to 5 must give the same face, so they share one expectation.
    for (int mode : {2, 3, 4, 5, 8}) {
      TwoDButtonState s = Good(mode);
      r.change(s);
      const TwoDFaceDecision d = Decide2DFace(s);
      const UINT text = mode == 8 ? r.station : r.threeD;
      EXPECT_EQ(d.textID, text) << r.name << " mode " << mode;
      EXPECT_EQ(d.colour, mode == 8 ? r.stationColour : r.threeDColour) << r.name << " mode " << mode;
      // In these modes a warning and a text go together, even when the face stays green, as with
      // the design area.
      EXPECT_EQ(d.warning, text != 0) << r.name << " mode " << mode;
    }
  }
}

TEST(TwoDButtonDecision, ElevationModeOnlyLooksAtComms)
{
  TwoDButtonState s = Good(1);
  // Replaces everything the 3D source reported, so a green result shows that this mode looks at
  // none of it.
  s.own = TwoDOwnState{}; // the reset: no valid position, low precisions, no 3D source
  s.base.withinDesignArea = false;
  TwoDFaceDecision d = Decide2DFace(s);
  EXPECT_EQ(d.colour, SENSOR_COLOR_OK);
  EXPECT_FALSE(d.warning);
  EXPECT_EQ(d.textID, 0u);
  const std::pair<TwoDKind, UINT> kinds[] = {{TwoDKind::Navitronic, IDS_2D_NAVITRONIC_NOT_CONNECTED},
                                             {TwoDKind::Sonic, IDS_2D_SONIC_NOT_CONNECTED},
                                             {TwoDKind::Wirtgen, IDS_2D_WIRTGEN_NOT_CONNECTED}};
  for (auto [kind, id] : kinds) {
    s.kind = kind;
    // Stays false for the remaining kinds, so from here on only the kind changes the text.
    s.base.comms = false;
    d = Decide2DFace(s);
    EXPECT_EQ(d.textID, id);
    EXPECT_EQ(d.colour, SENSOR_COLOR_FAULT);
  }
}

// Even a fully good state is red in these modes. This is the one case in these tables where the
// warning is set while the text is 0, so callers cannot take a text for granted.
TEST(TwoDButtonDecision, ModesNeverSetAreRedWithoutText)
{
  for (int mode : {0, 6, 7, 9}) {
    const TwoDFaceDecision d = Decide2DFace(Good(mode));
    EXPECT_EQ(d.colour, SENSOR_COLOR_FAULT) << mode;
    EXPECT_TRUE(d.warning) << mode;
    EXPECT_EQ(d.textID, 0u) << mode;
  }
}

TEST(TwoDButtonDecision, PicturesAndCrosses)
{
  struct Case {
    const char* name;
    int mode;
    TwoDKind kind;
    std::function<void(TwoDButtonState&)> change;
    // Two pictures are described: the mode's own with its cross, and a second one for the 2D
    // sensor, which may be missing altogether.
    bool modeCrossed, sensorShown, sensorCrossed;
  };
  // In mode 1 and in the Wirtgen thickness row an invalid 2D position crosses the mode picture, as
  // no second picture is shown; in mode 2 of the Navitronic it crosses the sensor picture instead.
  // The simulator suppresses that cross. The GPS picture is crossed from an age of 11, one later
  // than the status text's limit of 10, while the station ignores the age.
  const Case cases[] = {
      {"mode 1 good", 1, TwoDKind::Navitronic, [](auto&) {}, false, false, false},
      {"mode 1 invalid", 1, TwoDKind::Navitronic, [](auto& s) { s.own.positionDataValid = false; }, true, false,
       false},
      {"mode 1 simulated", 1, TwoDKind::Navitronic,
       [](auto& s) { s.own.positionDataValid = false, s.base.simulator = true; }, false, false, false},
      {"GPS age 10", 3, TwoDKind::Navitronic, [](auto& s) { s.own.correctionAge = 10; }, false, true, false},
      {"GPS age 11", 3, TwoDKind::Navitronic, [](auto& s) { s.own.correctionAge = 11; }, true, true, false},
      {"GPS no satellites", 4, TwoDKind::Navitronic, [](auto& s) { s.own.posFix = 0x18; }, true, true, false},
      {"GPS no 3D", 5, TwoDKind::Navitronic, [](auto& s) { s.own.sensor3DConnected = false; }, true, true, false},
      {"GPS 2D invalid", 2, TwoDKind::Navitronic, [](auto& s) { s.own.positionDataValid = false; }, false, true,
       true},
      {"station radio down", 8, TwoDKind::Navitronic, [](auto& s) { s.own.radioLink = false; }, true, true, false},
      {"station not tracking", 8, TwoDKind::Navitronic, [](auto& s) { s.own.tracking = false; }, true, true, false},
      {"station age 20", 8, TwoDKind::Navitronic, [](auto& s) { s.own.correctionAge = 20; }, false, true, false},
      {"Wirtgen thickness", 2, TwoDKind::Wirtgen, [](auto& s) { s.own.positionDataValid = false; }, true, false,
       false},
  };
  for (const Case& c : cases) {
    // The kind matters here as well as the mode: mode 2 gives different pictures for Navitronic
    // and Wirtgen.
    TwoDButtonState s = Good(c.mode, c.kind);
    c.change(s);
    const TwoDPictureDecision d = Decide2DPictures(s);
    EXPECT_EQ(d.modeCrossed, c.modeCrossed) << c.name;
    EXPECT_EQ(d.sensorShown, c.sensorShown) << c.name;
    EXPECT_EQ(d.sensorCrossed, c.sensorCrossed) << c.name;
  }
}

TEST(TwoDButtonDecision, ThicknessReferencePictures)
{
  struct Case {
    TwoDKind kind;
    int reference, algorithm;
    UINT image;
  };
  // References have their own numbering: 6 gives the total station, and 8 gives the 2D sensor
  // although mode 8 is the station column above. The algorithm changes the picture only where a
  // sensor is shown, and not for the Wirtgen, whose 7 with algorithm 1 keeps its own sensor
  // picture.
  const Case cases[] = {
      {TwoDKind::Navitronic, 3, 2, IDB_2D_GPS},           {TwoDKind::Navitronic, 4, 2, IDB_2D_GPS_LORQUIN},
      {TwoDKind::Navitronic, 5, 2, IDB_2D_PZGPS},         {TwoDKind::Navitronic, 6, 2, IDB_2D_TOTAL_STATION},
      {TwoDKind::Navitronic, 8, 2, IDB_2D_SENSOR},        {TwoDKind::Navitronic, 8, 1, IDB_2D_SENSOR_ALGORITHM_1},
      {TwoDKind::Sonic, 0, 0, IDB_2D_SENSOR},             {TwoDKind::Sonic, 1, 1, IDB_2D_SENSOR_ALGORITHM_1},
      {TwoDKind::Wirtgen, 7, 1, IDB_2D_WIRTGEN_SENSOR},   {TwoDKind::Wirtgen, 3, 2, IDB_2D_GPS},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TwoDThicknessImage(c.kind, c.reference, c.algorithm), c.image) << c.reference << "/" << c.algorithm;
  EXPECT_EQ(TwoDModeImage(ELEVATION_MODE_TS), static_cast<UINT>(IDB_2D_TOTAL_STATION));
  // For the second picture only the Sonic follows the algorithm. A Navitronic with algorithm 1
  // keeps the plain sensor here, though its thickness picture for reference 8 does change.
  EXPECT_EQ(TwoDSensorImage(TwoDKind::Sonic, 1), static_cast<UINT>(IDB_2D_SENSOR_ALGORITHM_1));
  EXPECT_EQ(TwoDSensorImage(TwoDKind::Navitronic, 1), static_cast<UINT>(IDB_2D_SENSOR));
  EXPECT_EQ(TwoDSensorImage(TwoDKind::Wirtgen, 2), static_cast<UINT>(IDB_2D_WIRTGEN_SENSOR));
}

TEST(TwoDButtonDecision, ThicknessAndAveragingTexts)
{
  pemvistest::FixedUnits fixed;
  const CQuantityUnits& u = *CQuantityUnits::Instance();
  // An unset measurement is printed as zero, whereas an unset target or averaging distance gives
  // an empty text.
  EXPECT_EQ(TwoDMeasuredText(u, 2e-308), L"(+0.000m)") << "unset counts as zero";
  EXPECT_EQ(TwoDMeasuredText(u, -0.0125), L"(-0.013m)");
  // The target is the sum of its two values, 0.15 + 0.02 = 0.170, and the sign is that of the sum:
  // 0.15 - 0.2 gives -0.050.
  EXPECT_EQ(TwoDTargetText(u, 0.15, 0.02), L" +0.170m");
  EXPECT_EQ(TwoDTargetText(u, 0.15, -0.2), L" -0.050m");
  EXPECT_EQ(TwoDTargetText(u, 2e-308, 0.0), L"");
  // The unset check has to hold for both signs, otherwise a negative unset value would be printed
  // as zero.
  EXPECT_EQ(TwoDTargetText(u, -2e-308, 0.0), L"");
  // One decimal only, unlike the thickness texts: 2.54 becomes 2.5.
  EXPECT_EQ(TwoDAveragingText(u, 2.54), L"2.5m");
  EXPECT_EQ(TwoDAveragingText(u, 2e-308), L"");
}
