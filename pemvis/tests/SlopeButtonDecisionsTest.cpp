// The slope control button's decisions as tables: each mode's colour and text ladder, the
// slope-invalid counter, the shutdown text, the blade bar, the slope value and the side picture,
// and the radio picture's blink.
#include "pemvis/SlopeControlButton.h"

#include "pemvis/GPSButtonStrings.h"
#include "pemvis/PemvisIds.h"
#include "pemvis/SlopeButtonStrings.h"
#include "pemvis/TSButtonStrings.h"
#include "pemvis/tests/FixedUnits.h"

#include <gtest/gtest.h>

#include <functional>

namespace slopedecisionstest {

// A state in which every mode's ladder ends in "all well": valid slopes (counted for long), the
// 3D sensor connected with a full fix and good precisions, within the design area.
SlopeButtonState SlopeWorking(int mode)
{
  // Fields not set here keep their defaults, and the ladders lean on those: the Razoriv "all well"
  // row passes only because razorivConnected, razorivReady, hydraulicSystemReady and
  // bladePitchAdjusted already start in their good state. A changed default therefore shows up
  // first in the "all well" rows.
  SlopeButtonState s;
  s.base.withinDesignArea = true;
  s.own.mode = mode;
  s.own.slopeValid = true;
  s.own.sensor3DConnected = true;
  // The GNSS ladder needs all three bits. Dropping one gives a red face with its own text, for
  // instance 0x08 | 0x10 without 0x02 reads as waiting for satellites.
  s.own.posFix = 0x02 | 0x08 | 0x10;
  s.own.lowPrecisions = false;
  return s;
}

using Change = std::function<void(SlopeButtonState&)>;

// One rung of a ladder: a change applied to the all-well state, and the face that DecideSlopeFace
// must then give. Text 0 normally goes with allWell; the flag `empty` marks the case where the
// text is 0 too but something is wrong.
struct Row {
  const char* what;
  Change change;
  COLORREF colour;
  UINT text; // 0: all well, unless `empty`
  bool messageFont = false;
  bool empty = false; // a red face with an empty text
};

// Each row starts from a fresh SlopeWorking state, so rows can't affect one another and may be
// reordered freely. The order of the rungs in the decision is therefore tested only by rows whose
// change sets two faults at once.
void CheckLadder(int mode, const std::vector<Row>& rows)
{
  for (const Row& r : rows) {
    SlopeButtonState s = SlopeWorking(mode);
    r.change(s);
    const SlopeFaceDecision d = DecideSlopeFace(s);
    EXPECT_EQ(d.colour, r.colour) << "mode " << mode << ": " << r.what;
    EXPECT_EQ(d.textID, r.text) << "mode " << mode << ": " << r.what;
    // A text ID of 0 is not enough to tell that nothing is wrong. Komatsu code 7 gives text 0 with
    // allWell false, while a plain "all well" row gives text 0 with allWell true.
    EXPECT_EQ(d.allWell, r.text == 0 && !r.empty) << "mode " << mode << ": " << r.what;
    EXPECT_EQ(d.messageFont, r.messageFont) << "mode " << mode << ": " << r.what;
  }
}

// Short names for the colours shared by the ladders. The row for the localization limits uses a
// further colour, written out there.
constexpr COLORREF kRed = SENSOR_COLOR_FAULT;
constexpr COLORREF kGreen = SENSOR_COLOR_OK;
constexpr COLORREF kAmber = SENSOR_COLOR_LOW_PRECISION;

// Sets the counter by hand because DecideSlopeFace is given the count as part of the state; the
// counting itself is tested through SlopeNextInvalidCounter. Where a mode counts, 2 still leaves
// the face green and 3 turns it red.
void SlopeInvalid(SlopeButtonState& s, int counter)
{
  s.own.slopeValid = false;
  s.own.slopeInvalidCounter = counter;
}


// The counter goes up by one per call while the slope or the mainfall is invalid, stops at 10, and
// drops to 0 as soon as both are valid. So a fault has to last to be shown, but a recovery shows
// at once.
TEST(SlopeDecisions, InvalidCounterCountsToTenAndClearsAtOnce)
{
  struct Case {
    int counter;
    bool slope, main;
    int next;
  };
  // From 7 with both valid the next value is 0, not 6. From 9 with both invalid it is 10, since
  // two faults still add one step, and from 10 it stays at 10.
  const Case cases[] = {{0, true, true, 0}, {7, true, true, 0}, {0, false, true, 1}, {2, true, false, 3},
                        {9, false, false, 10}, {10, false, true, 10}};
  for (const Case& c : cases)
    EXPECT_EQ(SlopeNextInvalidCounter(c.counter, c.slope, c.main), c.next) << c.counter;
}

// This mode looks at the two slope inputs and the design area. Both slope faults wait for a count
// of 3, and leaving the design area adds a text while the face stays green.
TEST(SlopeDecisions, SlopeModeLadder)
{
  CheckLadder(SLOPE_MODE_SLOPE,
              {
                  {"all well", [](SlopeButtonState&) {}, kGreen, 0},
                  {"slope invalid, second render", [](SlopeButtonState& s) { SlopeInvalid(s, 2); }, kGreen, 0},
                  {"slope invalid, third render", [](SlopeButtonState& s) { SlopeInvalid(s, 3); }, kRed,
                   IDS_SLOPE_SENSOR_NOT_CONNECTED},
                  {"mainfall invalid",
                   [](SlopeButtonState& s) {
                     // SlopeInvalid can't be used here: it would also clear slopeValid, and the
                     // slope's text comes before the mainfall's. The shared counter is set
                     // directly instead.
                     s.own.mainSlopeValid = false;
                     s.own.slopeInvalidCounter = 3;
                   },
                   kRed, IDS_SLOPE_MAINFALL_NOT_CONNECTED},
                  {"both invalid: the slope first",
                   [](SlopeButtonState& s) {
                     // With both inputs invalid and the count past 3, the slope sensor's text
                     // wins, so the mainfall's text appears only while the slope itself is valid.
                     SlopeInvalid(s, 5);
                     s.own.mainSlopeValid = false;
                   },
                   kRed, IDS_SLOPE_SENSOR_NOT_CONNECTED},
                  {"out of design area", [](SlopeButtonState& s) { s.base.withinDesignArea = false; }, kGreen,
                   IDS_GPS_OUT_OF_DESIGN_AREA},
                  {"3D faults do not count",
                   [](SlopeButtonState& s) {
                     // Both are faults in modes that use the 3D sensor, so this row shows that
                     // slope mode doesn't read them.
                     s.own.sensor3DConnected = false;
                     s.own.lowPrecisions = true;
                   },
                   kGreen, 0},
              });
}

// The longest ladder. Four rows set two faults and so pin an order: shutdown before the IMU
// connection, that connection before the Komatsu connection, a Komatsu error code before
// initialising, and the blade IMU before the body IMU. The order among the other rungs is not
// checked here.
TEST(SlopeDecisions, RazorivModeLadder)
{
  CheckLadder(
      SLOPE_MODE_RAZORIV,
      {
          {"all well", [](SlopeButtonState&) {}, kGreen, 0},
          {"shutdown pending, before all",
           [](SlopeButtonState& s) {
             // A pending shutdown is shown even though the IMU is disconnected as well. The
             // decision gives the text's ID; SlopeShutdownText fills in the time.
             s.own.shutdownTimer = 5000;
             s.own.razorivConnected = false;
           },
           kRed, IDS_SLOPE_SHUTDOWN_IN},
          {"IMU not connected",
           [](SlopeButtonState& s) {
             // Both connections are down, and the IMU's text is the one expected. The next row
             // takes down the Komatsu connection alone and gets the Komatsu text in the message
             // font.
             s.own.razorivConnected = false;
             s.base.komatsuExcavatorConnected = false;
           },
           kRed, IDS_RAZORIV_NOT_CONNECTED},
          {"Komatsu not connected", [](SlopeButtonState& s) { s.base.komatsuExcavatorConnected = false; }, kRed,
           IDS_GPS_KOMATSU_NOT_CONNECTED, true},
          {"Komatsu code 1", [](SlopeButtonState& s) { s.own.komatsuErrorCode = 1; }, kRed,
           IDS_SLOPE_CYLINDER_STROKE_ABNORMAL, true},
          {"Komatsu code 2", [](SlopeButtonState& s) { s.own.komatsuErrorCode = 2; }, kRed,
           IDS_SLOPE_KOMATSU_CAN_ABNORMAL, true},
          {"Komatsu code 3: caption font", [](SlopeButtonState& s) { s.own.komatsuErrorCode = 3; }, kRed,
           IDS_SLOPE_KOMATSU_MACHINE_TROUBLE},
          {"Komatsu code 7: empty",
           [](SlopeButtonState& s) {
             // Code 7 has no text of its own, yet it still ends the ladder: the face is red and
             // empty, and the initialising text, which would otherwise apply, is not reached.
             s.own.komatsuErrorCode = 7;
             s.own.razorivInitialising = true;
           },
           kRed, 0, false, true},
          {"initialising", [](SlopeButtonState& s) { s.own.razorivInitialising = true; }, kRed,
           IDS_RAZORIV_INITIALIZING},
          {"not ready", [](SlopeButtonState& s) { s.own.razorivReady = false; }, kRed, IDS_RAZORIV_NOT_READY},
          {"orientation", [](SlopeButtonState& s) { s.own.imuOrientationIncorrect = true; }, kRed,
           IDS_SLOPE_IMU_NOT_ORIENTED},
          {"blade IMU before body",
           [](SlopeButtonState& s) {
             // The IMU status rows use 4, 1 and 9, and each gives the problem text, so the
             // decision must not test for one particular error number.
             s.own.bladeIMUStatus = 4;
             s.own.bodyIMUStatus = 1;
           },
           kRed, IDS_SLOPE_BLADE_IMU_PROBLEM},
          {"body IMU", [](SlopeButtonState& s) { s.own.bodyIMUStatus = 1; }, kRed, IDS_SLOPE_BODY_IMU_PROBLEM},
          {"frame IMU", [](SlopeButtonState& s) { s.own.frameIMUStatus = 9; }, kRed, IDS_SLOPE_FRAME_IMU_PROBLEM},
          {"hydraulics", [](SlopeButtonState& s) { s.own.hydraulicSystemReady = false; }, kRed,
           IDS_SLOPE_HYDRAULICS_NOT_READY},
          {"slope invalid, counted", [](SlopeButtonState& s) { SlopeInvalid(s, 3); }, kRed,
           IDS_SLOPE_SENSOR_NOT_CONNECTED},
          {"slope invalid, not yet counted", [](SlopeButtonState& s) { SlopeInvalid(s, 1); }, kGreen, 0},
          {"mainfall invalid, counted",
           [](SlopeButtonState& s) {
             // Here the mainfall waits for the same counter as the slope: 4 is past the threshold
             // of 3, so the face is red.
             s.own.mainSlopeValid = false;
             s.own.slopeInvalidCounter = 4;
           },
           kRed, IDS_SLOPE_MAINFALL_NOT_CONNECTED},
          {"heading", [](SlopeButtonState& s) { s.own.headingInitialising = true; }, kAmber,
           IDS_GPS_HEADING_INITIALIZING},
          {"blade heading", [](SlopeButtonState& s) { s.own.bladeHeadingInitialising = true; }, kAmber,
           IDS_SLOPE_BLADE_HEADING_INITIALIZING},
          {"blade pitch", [](SlopeButtonState& s) { s.own.bladePitchAdjusted = false; }, kAmber,
           IDS_SLOPE_BLADE_PITCH_NOT_SET},
          {"low precision", [](SlopeButtonState& s) { s.own.razorivLowPrecision = true; }, kAmber,
           IDS_GPS_LOW_PRECISIONS},
          {"out of design area", [](SlopeButtonState& s) { s.base.withinDesignArea = false; }, kGreen,
           IDS_GPS_OUT_OF_DESIGN_AREA},
      });
}

// Unlike slope and Razoriv mode, this mode doesn't wait for the counter: an invalid slope is red
// even at count 0. It also ignores the mainfall and several faults that Razoriv mode reports.
TEST(SlopeDecisions, IMUEnhancedModeLadder)
{
  CheckLadder(SLOPE_MODE_IMU_ENHANCED,
              {
                  {"all well", [](SlopeButtonState&) {}, kGreen, 0},
                  {"IMU not connected",
                   [](SlopeButtonState& s) {
                     // Both faults would be red at once in this mode, so the row shows that the
                     // missing IMU is named before the invalid slope.
                     s.own.razorivConnected = false;
                     SlopeInvalid(s, 0);
                   },
                   kRed, IDS_RAZORIV_NOT_CONNECTED},
                  {"slope invalid at once", [](SlopeButtonState& s) { SlopeInvalid(s, 0); }, kRed,
                   IDS_SLOPE_SENSOR_NOT_CONNECTED},
                  {"mainfall ignored",
                   [](SlopeButtonState& s) {
                     // The counter stands at its upper limit, so the green face comes from
                     // ignoring the mainfall and not from a count that is still too low.
                     s.own.mainSlopeValid = false;
                     s.own.slopeInvalidCounter = 10;
                   },
                   kGreen, 0},
                  {"initialising", [](SlopeButtonState& s) { s.own.razorivInitialising = true; }, kRed,
                   IDS_RAZORIV_INITIALIZING},
                  {"not ready", [](SlopeButtonState& s) { s.own.razorivReady = false; }, kRed,
                   IDS_RAZORIV_NOT_READY},
                  {"orientation", [](SlopeButtonState& s) { s.own.imuOrientationIncorrect = true; }, kRed,
                   IDS_SLOPE_IMU_NOT_ORIENTED},
                  {"blade IMU", [](SlopeButtonState& s) { s.own.bladeIMUStatus = 1; }, kRed,
                   IDS_SLOPE_BLADE_IMU_PROBLEM},
                  {"body IMU", [](SlopeButtonState& s) { s.own.bodyIMUStatus = 1; }, kRed,
                   IDS_SLOPE_BODY_IMU_PROBLEM},
                  {"frame IMU", [](SlopeButtonState& s) { s.own.frameIMUStatus = 1; }, kRed,
                   IDS_SLOPE_FRAME_IMU_PROBLEM},
                  {"no shutdown, Komatsu, hydraulics or pitch here",
                   [](SlopeButtonState& s) {
                     // Five conditions are set together, each of which changes the face in Razoriv
                     // mode. Since the result must be green with no text, one row covers them all;
                     // if it breaks, the message won't tell which of the five was read.
                     s.own.shutdownTimer = 1000;
                     s.own.komatsuErrorCode = 1;
                     s.base.komatsuExcavatorConnected = false;
                     s.own.hydraulicSystemReady = false;
                     s.own.bladePitchAdjusted = false;
                   },
                   kGreen, 0},
                  {"heading", [](SlopeButtonState& s) { s.own.headingInitialising = true; }, kAmber,
                   IDS_GPS_HEADING_INITIALIZING},
                  {"blade heading", [](SlopeButtonState& s) { s.own.bladeHeadingInitialising = true; }, kAmber,
                   IDS_SLOPE_BLADE_HEADING_INITIALIZING},
                  {"low precision", [](SlopeButtonState& s) { s.own.razorivLowPrecision = true; }, kAmber,
                   IDS_GPS_LOW_PRECISIONS},
                  {"out of design area", [](SlopeButtonState& s) { s.base.withinDesignArea = false; }, kGreen,
                   IDS_GPS_OUT_OF_DESIGN_AREA},
              });
}

// The total station mode combines the counted slope and mainfall checks with the 3D sensor's own
// faults. Low precisions are set in the first row to show that they don't turn this mode amber, as
// they do in the GNSS modes.
TEST(SlopeDecisions, TotalStationModeLadder)
{
  CheckLadder(SLOPE_MODE_TS,
              {
                  {"all well, low precisions ignored", [](SlopeButtonState& s) { s.own.lowPrecisions = true; },
                   kGreen, 0},
                  {"slope invalid, counted",
                   [](SlopeButtonState& s) {
                     // The 3D sensor is disconnected too, so this row pins the order: a counted
                     // slope fault is named before the lost connection. At a count of 2 the slope
                     // would not yet hold back the connection's text.
                     SlopeInvalid(s, 3);
                     s.own.sensor3DConnected = false;
                   },
                   kRed, IDS_SLOPE_SENSOR_NOT_CONNECTED},
                  {"slope invalid, not yet counted", [](SlopeButtonState& s) { SlopeInvalid(s, 2); }, kGreen, 0},
                  {"mainfall invalid, counted",
                   [](SlopeButtonState& s) {
                     // The slope stays valid, so the mainfall's own text is reached exactly at the
                     // threshold of 3.
                     s.own.mainSlopeValid = false;
                     s.own.slopeInvalidCounter = 3;
                   },
                   kRed, IDS_SLOPE_MAINFALL_NOT_CONNECTED},
                  {"3D sensor not connected", [](SlopeButtonState& s) { s.own.sensor3DConnected = false; }, kRed,
                   IDS_TS_LPS_RADIO_NOT_CONNECTED},
                  {"avoidance", [](SlopeButtonState& s) { s.base.avoidance = true; }, kRed, IDS_GPS_AVOIDANCE_AREA},
                  {"not tracking", [](SlopeButtonState& s) { s.own.tracking = false; }, kRed,
                   IDS_SLOPE_TS_NOT_TRACKING},
                  {"no position data", [](SlopeButtonState& s) { s.own.positionDataValid = false; }, kRed,
                   IDS_TS_NO_POSITION_DATA},
                  {"out of design area", [](SlopeButtonState& s) { s.base.withinDesignArea = false; }, kGreen,
                   IDS_GPS_OUT_OF_DESIGN_AREA},
              });
}

// The three GNSS modes must decide alike, so they share one table. A rung that is to differ in one
// of them needs its own rows.
TEST(SlopeDecisions, GPSModesLadder)
{
  const std::vector<Row> rows = {
      {"all well", [](SlopeButtonState&) {}, kGreen, 0},
      {"not connected", [](SlopeButtonState& s) { s.own.sensor3DConnected = false; }, kRed, IDS_GPS_NOT_CONNECTED},
      {"avoidance", [](SlopeButtonState& s) { s.base.avoidance = true; }, kRed, IDS_GPS_AVOIDANCE_AREA},
      {"configuring", [](SlopeButtonState& s) { s.own.configuringGPS = true; }, kRed, IDS_GPS_CONFIGURING},
      {"no 0x02", [](SlopeButtonState& s) { s.own.posFix = 0x08 | 0x10; }, kRed, IDS_GPS_WAITING_SATELLITES},
      {"no 0x08, age 10",
       [](SlopeButtonState& s) {
         // Without bit 0x08 the age of the corrections chooses the text: from 10 upwards the radio
         // link is named, below 10 the button waits to initialize. This row and the next stand on
         // either side of that limit.
         s.own.posFix = 0x02 | 0x10;
         s.own.linkCorrectionAge = 10;
       },
       kRed, IDS_GPS_WAITING_RADIO_LINK},
      {"no 0x08, age 9",
       [](SlopeButtonState& s) {
         s.own.posFix = 0x02 | 0x10;
         s.own.linkCorrectionAge = 9;
       },
       kRed, IDS_GPS_WAITING_TO_INITIALIZE},
      {"no 0x10", [](SlopeButtonState& s) { s.own.posFix = 0x02 | 0x08; }, kRed, IDS_GPS_INITIALIZING},
      {"not calibrated", [](SlopeButtonState& s) { s.own.transCalibrated = false; }, kGreen, IDS_GPS_NO_LOCALIZATION},
      {"outside localization limits", [](SlopeButtonState& s) { s.own.withinLocalizationLimits = false; },
       SENSOR_COLOR_OUTSIDE_LIMITS, IDS_GPS_OUTSIDE_LOCALIZATION_LIMITS},
      {"no position data", [](SlopeButtonState& s) { s.own.positionDataValid = false; }, kRed,
       IDS_TS_NO_POSITION_DATA},
      {"slope invalid, counted", [](SlopeButtonState& s) { SlopeInvalid(s, 3); }, kRed,
       IDS_SLOPE_SENSOR_NOT_CONNECTED},
      {"slope invalid, not yet counted", [](SlopeButtonState& s) { SlopeInvalid(s, 2); }, kGreen, 0},
      {"mainfall does not count",
       [](SlopeButtonState& s) {
         // The mainfall is invalid at the counter's maximum and the face is still green, in
         // contrast to the slope, total station and Razoriv modes.
         s.own.mainSlopeValid = false;
         s.own.slopeInvalidCounter = 10;
       },
       kGreen, 0},
      {"out of design area before low precisions",
       [](SlopeButtonState& s) {
         // The green rung comes before the amber one here: outside the design area the operator
         // sees that text, and the low precisions stay hidden until the machine is back inside.
         s.base.withinDesignArea = false;
         s.own.lowPrecisions = true;
       },
       kGreen, IDS_GPS_OUT_OF_DESIGN_AREA},
      {"low precisions", [](SlopeButtonState& s) { s.own.lowPrecisions = true; }, kAmber, IDS_GPS_LOW_PRECISIONS},
  };
  // The mode number is part of each failure message, so a broken row can be traced to the mode
  // although the table is shared.
  for (int mode : {SLOPE_MODE_GPS, SLOPE_MODE_GPS_LORQUIN, SLOPE_MODE_PZGPS})
    CheckLadder(mode, rows);
}

// The timer is in milliseconds and is cut down to whole seconds, not rounded. The format takes
// three integers in the order hours, minutes, seconds.
TEST(SlopeDecisions, ShutdownTextGivesHoursMinutesSeconds)
{
  const CString format = L"Shutdown in :\r\n%ih %im %is";
  EXPECT_EQ(SlopeShutdownText(format, (3600 + 2 * 60 + 5) * 1000ul), L"Shutdown in :\r\n1h 2m 5s");
  // 3725999 ms is 3725 whole seconds, which is 1 h (3600), 2 min (120) and 5 s. The extra 999 ms
  // must not turn the 5 into a 6.
  EXPECT_EQ(SlopeShutdownText(format, (3600 + 2 * 60 + 5) * 1000ul + 999), L"Shutdown in :\r\n1h 2m 5s");
  EXPECT_EQ(SlopeShutdownText(format, 999), L"Shutdown in :\r\n0h 0m 0s");
}

// The bar's angle is not simply the set point. Close to zero the bar is flat, a small slope is
// raised to 5 degrees so that its direction can be seen, and a larger one is used as it is; the
// sign is kept throughout.
TEST(SlopeDecisions, BarAngleAndCorners)
{
  struct Case {
    double setPoint;
    double angle;
  };
  // 5 degrees in radians, rounded to ten decimals. EXPECT_DOUBLE_EQ allows a difference of only a
  // few units in the last place, so a value computed as 5 * pi / 180 would not match this literal.
  const double five = 0.0872664626;
  // The flat zone ends between 0.0019 and 0.002: -0.0019 gives 0, while 0.002 already gives the
  // full 5 degrees. 0.2 lies above 5 degrees and passes unchanged.
  const Case cases[] = {{0.0, 0.0},   {0.001, 0.0}, {-0.0019, 0.0}, {0.002, five}, {0.01, five},
                        {-0.01, -five}, {0.2, 0.2},  {-0.2, -0.2},   {2e-308, 0.0}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(SlopeBarAngle(c.setPoint), c.angle) << c.setPoint;

  const auto flat = SlopeBarCorners(0.0);
  // The corners run top left, bottom left, bottom right, top right. They span 74 by 28 pixels
  // around the centre (45, 40), which the window test uses as well.
  const POINT expected[4] = {{8, 26}, {8, 54}, {82, 54}, {82, 26}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(flat[i].x, expected[i].x) << i;
    EXPECT_EQ(flat[i].y, expected[i].y) << i;
  }
  // A positive slope raises the right end (smaller y): the bar's right corners lie above its left.
  const auto up = SlopeBarCorners(0.2);
  // Indices 2 and 3 are the right end and 0 and 1 the left, also after turning. Comparing the sums
  // compares the mean heights of the two ends, so the test needs no exact rotated pixels.
  EXPECT_LT(up[2].y + up[3].y, up[0].y + up[1].y);
  // -0.01 is drawn at -5 degrees, so the right end must now lie lower, that is, at a larger y.
  const auto down = SlopeBarCorners(-0.01);
  EXPECT_GT(down[2].y + down[3].y, down[0].y + down[1].y);
}

// The bar modes drop the sign of the value, while the GNSS and total station modes keep it. The
// expected texts come from the same formatter, so the test doesn't depend on how a grade is
// written.
TEST(SlopeDecisions, ValueShowsAbsoluteInBarModesAndSignedIn3DModes)
{
  pemvistest::FixedUnits units;
  const CQuantityUnits& u = pemvistest::FixedUnits::Units();
  wchar_t buffer[80] = {};
  const CString positive = u.FormatGrade(0.05, 1, buffer, -1);
  const CString negative = u.FormatGrade(-0.05, 1, buffer, -1);
  // If both signs gave the same text, the loops below would pass whatever SlopeValueText did with
  // the sign, so the test stops here.
  ASSERT_NE(positive, negative);
  for (int mode : {SLOPE_MODE_SLOPE, SLOPE_MODE_RAZORIV, SLOPE_MODE_IMU_ENHANCED})
    EXPECT_EQ(SlopeValueText(u, -0.05, mode), positive) << mode;
  for (int mode : {SLOPE_MODE_GPS, SLOPE_MODE_GPS_LORQUIN, SLOPE_MODE_PZGPS, SLOPE_MODE_TS})
    EXPECT_EQ(SlopeValueText(u, -0.05, mode), negative) << mode;

  struct Case {
    bool within, locked, mode2D, shows;
  };
  // One of the three flags is enough to show the value. The second row, with none set, is the one
  // that hides it.
  const Case cases[] = {{true, false, false, true},
                        {false, false, false, false},
                        {false, true, false, true},
                        {false, false, true, true}};
  for (const Case& c : cases) {
    SlopeButtonState s;
    s.base.withinDesignArea = c.within;
    s.own.slopeLocked = c.locked;
    s.base.mode2D = c.mode2D;
    EXPECT_EQ(SlopeShowsValue(s), c.shows) << c.within << c.locked << c.mode2D;
  }
}

// A locked slope replaces the IMU picture in the 3D view but has no effect in 2D. The IMU picture
// needs both the IMU enhanced mode and a connected IMU; Razoriv mode with a connected IMU keeps
// the plain one.
TEST(SlopeDecisions, SidePicture)
{
  struct Case {
    bool mode2D, locked;
    int mode;
    bool imuConnected;
    UINT picture, size;
  };
  const Case cases[] = {
      {false, false, SLOPE_MODE_SLOPE, true, IDB_SLOPE_SIDE, IDB_SLOPE_SIDE},
      {false, true, SLOPE_MODE_IMU_ENHANCED, true, IDB_SLOPE_SIDE_LOCKED, IDB_SLOPE_SIDE},
      {false, false, SLOPE_MODE_IMU_ENHANCED, true, IDB_SLOPE_SIDE_IMU, IDB_SLOPE_SIDE},
      {false, false, SLOPE_MODE_IMU_ENHANCED, false, IDB_SLOPE_SIDE, IDB_SLOPE_SIDE},
      {false, false, SLOPE_MODE_RAZORIV, true, IDB_SLOPE_SIDE, IDB_SLOPE_SIDE},
      {true, true, SLOPE_MODE_SLOPE, true, IDB_SLOPE_SIDE_2D, IDB_SLOPE_SIDE_2D},
      {true, false, SLOPE_MODE_IMU_ENHANCED, true, IDB_SLOPE_SIDE_IMU_2D, IDB_SLOPE_SIDE_2D},
      {true, false, SLOPE_MODE_IMU_ENHANCED, false, IDB_SLOPE_SIDE_2D, IDB_SLOPE_SIDE_2D},
  };
  for (const Case& c : cases) {
    SlopeButtonState s;
    s.base.mode2D = c.mode2D;
    s.own.slopeLocked = c.locked;
    s.own.mode = c.mode;
    s.own.razorivConnected = c.imuConnected;
    EXPECT_EQ(SlopeSidePicture(s), c.picture) << c.mode2D << c.locked << c.mode << c.imuConnected;
    // The size is taken from the plain picture of the view, whichever variant is drawn, so locking
    // or an IMU connection doesn't shift the layout. Only mode2D changes it.
    EXPECT_EQ(SlopeSideSizePicture(s), c.size);
  }
}

// The blink state is the start tick alone: the caller passes in the last start and keeps the
// returned one. Outside ages 3 to 10, or when not connected, the picture is steady and the start
// goes back to 0.
TEST(SlopeDecisions, RadioBlinksWhileTheCorrectionAgeIsThreeToTen)
{
  struct Case {
    bool connected;
    int age;
    DWORD start, now;
    bool drawn;
    DWORD startAfter;
  };
  // With start 7000, tick 7400 is 400 ms in and dark, and 7600 is 600 ms in and lit. At 8000,
  // exactly 1000 ms, the picture is dark but the start is kept; at 8001 a new period starts from
  // 8001.
  const Case cases[] = {
      {true, 2, 5000, 5200, true, 0},      {true, 11, 5000, 5200, true, 0},   {false, 5, 5000, 5700, true, 0},
      {true, 3, 0, 7000, false, 7000},     {true, 5, 7000, 7400, false, 7000}, {true, 5, 7000, 7600, true, 7000},
      {true, 10, 7000, 8000, false, 7000}, {true, 10, 7000, 8001, false, 8001},
  };
  for (const Case& c : cases) {
    const SlopeRadioBlink b = SlopeRadioBlinkAt(c.connected, c.age, c.start, c.now);
    EXPECT_EQ(b.drawn, c.drawn) << c.age << " " << c.start << " " << c.now;
    EXPECT_EQ(b.blinkStart, c.startAfter) << c.age << " " << c.start << " " << c.now;
  }
}

} // namespace slopedecisionstest
