// The total-station button's decisions as tables: its 110 ms throttle, the face colour with DR
// mode, the warning text ladder and the value texts.
#include "pemvis/TSElevationControlButton.h"

#include "pemvis/GPSButtonStrings.h"
#include "pemvis/TSButtonStrings.h"
#include "pemvis/tests/FixedUnits.h"

#include <gtest/gtest.h>

#include <functional>

namespace tsdecisionstest {

// Everything in order: comms, tracking, radio link, valid positions, a level instrument, a cut
// within the design area.
TSButtonState TSWorking()
{
  // Fields left at their defaults here, such as radioLink and instrumentLevel, already hold the
  // good value. The tables below switch them off to provoke a fault.
  TSButtonState s;
  s.base.comms = true;
  s.base.withinDesignArea = true;
  s.own.tracking = true;
  s.own.positionDataValid = true;
  // Must be a real number: the tables pass 2e-308 for a cut that is unset, and that brings up a
  // warning.
  s.own.cut = 0.1;
  s.own.setCut = 0.0;
  return s;
}

using Change = std::function<void(TSButtonState&)>;

} // namespace tsdecisionstest
using namespace tsdecisionstest;

// The subtraction is done on unsigned 32-bit ticks, so it stays correct when the counter wraps:
// from 0xFFFFFFF0 to 0x70 is 0x80, or 128 ms, and the render goes through. The limit itself is
// open: 109 ms is throttled, 110 ms is not.
TEST(TSDecisions, ThrottleIsAPlainDifferenceOf110Ms)
{
  struct Case {
    DWORD last;
    DWORD now;
    bool throttled;
  };
  const Case cases[] = {
      {1000, 1000, true},         {1000, 1100, true},  {1000, 1109, true},
      {1000, 1110, false},        {1000, 5000, false}, {0xFFFFFFF0u, 0x50, true}, // across the wrap: 96 ms
      {0xFFFFFFF0u, 0x70, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TSRenderThrottled(c.last, c.now), c.throttled) << c.last << " -> " << c.now;
}

TEST(TSDecisions, FaceColourWithAndWithoutDRMode)
{
  struct Case {
    const char* what;
    Change change;
    COLORREF colour;
    // Expected result of two outputs taken together: a colour case other than Normal, or the
    // separate warning flag.
    bool warning;
  };
  // Most rows spoil one field of a working state, so a wrong colour points at that field. Cut
  // unset and outside the design area are the two that warn while the face stays green.
  const Case cases[] = {
      {"working", [](TSButtonState&) {}, SENSOR_COLOR_OK, false},
      {"new button", [](TSButtonState& s) { s = TSButtonState(); }, SENSOR_COLOR_FAULT, true},
      {"no comms", [](TSButtonState& s) { s.base.comms = false; }, SENSOR_COLOR_FAULT, true},
      {"not tracking", [](TSButtonState& s) { s.own.tracking = false; }, SENSOR_COLOR_FAULT, true},
      {"radio link lost", [](TSButtonState& s) { s.own.radioLink = false; }, SENSOR_COLOR_FAULT, true},
      {"no position data", [](TSButtonState& s) { s.own.positionDataValid = false; }, SENSOR_COLOR_FAULT,
       true},
      {"tilt", [](TSButtonState& s) { s.own.instrumentLevel = false; }, SENSOR_COLOR_FAULT, true},
      {"slope sensors", [](TSButtonState& s) { s.base.secondarySensorsOnline = false; }, SENSOR_COLOR_FAULT,
       true},
      {"controller", [](TSButtonState& s) { s.base.controllerConnected = false; }, SENSOR_COLOR_FAULT, true},
      {"low precisions", [](TSButtonState& s) { s.own.lowPrecisions = true; }, SENSOR_COLOR_LOW_PRECISION,
       true},
      {"cut unset: green with a warning", [](TSButtonState& s) { s.own.cut = 2e-308; }, SENSOR_COLOR_OK,
       true},
      {"outside the design area", [](TSButtonState& s) { s.base.withinDesignArea = false; }, SENSOR_COLOR_OK,
       true},
      {"DR mode without initialisation",
       [](TSButtonState& s) {
         // A heading alone is not enough in DR mode; the next row shows that initialisation alone
         // is not enough either.
         s.own.drMode = true;
         s.own.headingValid = true;
       },
       SENSOR_COLOR_FAULT, true},
      {"DR mode without heading",
       [](TSButtonState& s) {
         s.own.drMode = true;
         s.own.initialised = true;
       },
       SENSOR_COLOR_FAULT, true},
      {"DR mode ready: comms, link and tracking lost stay green",
       [](TSButtonState& s) {
         // With both DR conditions met, the three losses that each give red in the rows above no
         // longer count, and there is no warning either.
         s.own.drMode = true;
         s.own.initialised = true;
         s.own.headingValid = true;
         s.base.comms = false;
         s.own.radioLink = false;
         s.own.tracking = false;
       },
       SENSOR_COLOR_OK, false},
  };
  for (const Case& c : cases) {
    // Built anew for each row, since the change edits the state in place and would otherwise carry
    // over into the next row.
    TSButtonState s = TSWorking();
    c.change(s);
    const TSFaceDecision face = DecideTSFace(s);
    EXPECT_EQ(face.colour, c.colour) << c.what;
    EXPECT_EQ(face.colourCase != TSColourCase::Normal || face.warning, c.warning) << c.what;
  }
}

// When several faults are present the function returns only one text, so the rows with two or more
// faults fix the order of the ladder. A result of 0 means there is no text to show.
TEST(TSDecisions, WarningTextLadder)
{
  struct Case {
    const char* what;
    Change change;
    UINT text;
  };
  const Case cases[] = {
      {"nothing", [](TSButtonState&) {}, 0},
      {"new button", [](TSButtonState& s) { s = TSButtonState(); }, IDS_TS_LPS_RADIO_NOT_CONNECTED},
      {"radio link", [](TSButtonState& s) { s.own.radioLink = false; }, IDS_TS_NOT_CONNECTED},
      {"DR mode with heading passes the link rows",
       [](TSButtonState& s) {
         // Comms and radio link are both down, yet neither is reported. The state was never
         // initialised, so the initialising text is the one that remains.
         s.base.comms = false;
         s.own.radioLink = false;
         s.own.drMode = true;
         s.own.headingValid = true;
       },
       IDS_SYSTEM_INITIALIZING},
      {"DR mode without heading keeps them",
       [](TSButtonState& s) {
         // The heading is missing here too, but the comms text wins, so the link rows stand above
         // the heading row.
         s.base.comms = false;
         s.own.drMode = true;
       },
       IDS_TS_LPS_RADIO_NOT_CONNECTED},
      {"controller", [](TSButtonState& s) { s.base.controllerConnected = false; },
       IDS_GPS_CONTROLLER_NOT_CONNECTED},
      {"tilt before position data",
       [](TSButtonState& s) {
         // Both faults have a text of their own; tilt has to win.
         s.own.instrumentLevel = false;
         s.own.positionDataValid = false;
       },
       IDS_TS_TILT_OVER},
      {"position data", [](TSButtonState& s) { s.own.positionDataValid = false; }, IDS_TS_NO_POSITION_DATA},
      {"DR heading",
       [](TSButtonState& s) {
         // Initialised is set so that the initialising row does not match first and hide the
         // heading row.
         s.own.drMode = true;
         s.own.initialised = true;
       },
       IDS_GPS_ROTATE_TO_INITIALIZE_HEADING},
      {"slope sensors", [](TSButtonState& s) { s.base.secondarySensorsOnline = false; },
       IDS_GPS_SLOPE_SENSOR_OFFLINE},
      {"low precisions", [](TSButtonState& s) { s.own.lowPrecisions = true; }, IDS_GPS_LOW_PRECISIONS},
      {"cut unset", [](TSButtonState& s) { s.own.cut = 2e-308; }, IDS_GPS_OUT_OF_DESIGN_AREA},
      {"outside the design area", [](TSButtonState& s) { s.base.withinDesignArea = false; },
       IDS_GPS_OUT_OF_DESIGN_AREA},
      {"lost tracking has no row", [](TSButtonState& s) { s.own.tracking = false; }, 0},
  };
  for (const Case& c : cases) {
    TSButtonState s = TSWorking();
    c.change(s);
    // Lost tracking yields 0 here although the face table expects red for it: colour and text are
    // decided separately, and a red face may come without a text.
    EXPECT_EQ(TSWarningTextID(s), c.text) << c.what;
  }
}

TEST(TSDecisions, ValueTexts)
{
  // Declared ahead of the calls because the expected strings depend on metres with three decimals.
  pemvistest::FixedUnits fixed;
  const CQuantityUnits& u = pemvistest::FixedUnits::Units();
  // The set cut carries its sign, with a plus for zero, while the cut below is printed without
  // one: -0.001 becomes 0.001m.
  EXPECT_EQ(TSSetCutText(u, 0.0), L"+0.000m");
  EXPECT_EQ(TSSetCutText(u, -0.05), L"-0.050m");
  EXPECT_EQ(TSSetCutText(u, 2e-308), L"");
  EXPECT_EQ(TSCutText(u, -0.001, false, false), L"0.001m");
  EXPECT_EQ(TSCutText(u, 0.25, true, false), L"") << "under a warning";
  EXPECT_EQ(TSCutText(u, 0.25, true, true), L"0.250m") << "low precisions keep the cut";
  EXPECT_EQ(TSCutText(u, 2e-308, false, false), L"");
  // Slopes near zero give an empty text in both directions. The limit lies above 0.0008 and no
  // higher than 0.000873.
  EXPECT_EQ(TSSlopeText(u, 0.0008), L"");
  EXPECT_EQ(TSSlopeText(u, -0.0008), L"");
  EXPECT_FALSE(TSSlopeText(u, 0.000873).IsEmpty());
  // Only the sign is compared, which leaves the slope's number format open.
  EXPECT_EQ(TSSlopeText(u, 0.000873).Left(1), L"+");
  EXPECT_EQ(TSSlopeText(u, -0.01).Left(1), L"-");
  EXPECT_EQ(TSNameText(L"Sta"), L"Sta");
  EXPECT_EQ(TSNameText(L"Station 7"), L"Stati");
}
