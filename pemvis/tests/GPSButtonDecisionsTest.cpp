/*
 * Checks the decision functions behind the GPS buttons as plain calls, without creating a window:
 * face colour and warning, warning text, radio and receiver icons, and value texts. Most face and
 * text cases start from a working receiver, apply a small lambda that breaks something, and
 * compare the result. Faces are decided on a render copy, because that copy can drop the cut while
 * the stored state keeps it. The warning start and the blink start belong to the caller and are
 * passed by reference, so the calls in those tests form a sequence and can't be reordered. Tests
 * that format values hold a FixedUnits object, since the texts depend on process-wide settings.
 */
#include "pemvis/GPSButtonState.h"
#include "pemvis/GPSButtonStrings.h"
#include "pemvis/tests/FixedUnits.h"
#include "pemvis/tests/GPSTestStates.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Change = pemvistest::GPSChange;
using pemvistest::WorkingReceiver;

// Used for failure messages, so that a wrong colour also names the case that was chosen. The
// return after the switch serves a value outside the four enumerators.
const char* CaseName(GPSColourCase c)
{
  switch (c) {
  case GPSColourCase::Fault:
    return "fault";
  case GPSColourCase::LowPrecision:
    return "low precision";
  case GPSColourCase::OutsideLimits:
    return "outside limits";
  case GPSColourCase::Normal:
    return "normal";
  }
  return "?";
}

// One row of a face table: the change is applied to a fresh working state, and colour and warning
// are what the decision must then give.
struct FaceCase {
  GPSButtonKind kind;
  const char* what;
  Change change;
  COLORREF colour;
  bool warning;
};

// Rebuilds the state for each row, so no fault leaks into the next one. Green is passed in as the
// normal colour; a row expecting green therefore expects the normal case, whether or not it also
// warns.
void CheckFaces(const std::vector<FaceCase>& cases)
{
  for (const FaceCase& c : cases) {
    GPSButtonState s = WorkingReceiver();
    c.change(s);
    const GPSFaceDecision d = DecideGPSFace(c.kind, GPSRenderCopy(c.kind, s), GPS_GREEN);
    EXPECT_EQ(d.colour, c.colour) << c.what << " (" << CaseName(d.colourCase) << ")";
    EXPECT_EQ(d.warning, c.warning) << c.what;
  }
}

constexpr GPSButtonKind kElevation = GPSButtonKind::Elevation;

} // namespace

// The rows fix the priority of the cases: fault, then low precision, then outside the limits, then
// normal. In the normal case the colour stays green and only the warning flag tells a complete
// state from one lacking calibration, a named geoid or projection, a cut or the design area.
TEST(GPSElevationFace, ColourCasesAToD)
{
  const GPSButtonKind k = kElevation;
  CheckFaces({
      {k, "working", [](GPSButtonState&) {}, GPS_GREEN, false},
      // a: red with a warning.
      {k, "no comms", [](GPSButtonState& s) { s.comms = false; }, GPS_RED, true},
      {k, "configuring", [](GPSButtonState& s) { s.configuringGPS = true; }, GPS_RED, true},
      {k, "not acceptable", [](GPSButtonState& s) { s.positionAcceptable = false; }, GPS_RED, true},
      {k, "slope sensors offline", [](GPSButtonState& s) { s.secondarySensorsOnline = false; }, GPS_RED,
       true},
      {k, "dogbone", [](GPSButtonState& s) { s.dogboneCalibrated = false; }, GPS_RED, true},
      {k, "controller", [](GPSButtonState& s) { s.controllerConnected = false; }, GPS_RED, true},
      {k, "komatsu", [](GPSButtonState& s) { s.komatsuConnected = false; }, GPS_RED, true},
      {k, "liebherr", [](GPSButtonState& s) { s.liebherrConnected = false; }, GPS_RED, true},
      {k, "razoriv body", [](GPSButtonState& s) { s.razorivBodyReady = false; }, GPS_RED, true},
      {k, "not initialised", [](GPSButtonState& s) { s.initialised = false; }, GPS_RED, true},
      {k, "heading", [](GPSButtonState& s) { s.headingValid = false; }, GPS_RED, true},
      {k, "red before amber",
       [](GPSButtonState& s) {
         // Both conditions hold at once; without the second one the row would not show that red
         // wins over amber.
         s.comms = false;
         s.lowPrecisions = true;
       },
       GPS_RED, true},
      // b and c.
      {k, "low precisions", [](GPSButtonState& s) { s.lowPrecisions = true; }, GPS_AMBER, true},
      {k, "amber before orange",
       [](GPSButtonState& s) {
         s.lowPrecisions = true;
         s.withinLocalizationLimits = false;
       },
       GPS_AMBER, true},
      {k, "outside limits", [](GPSButtonState& s) { s.withinLocalizationLimits = false; }, GPS_ORANGE, true},
      // d: the normal colour, the warning computed afresh.
      {k, "razoriv blade not ready keeps green", [](GPSButtonState& s) { s.razorivReady = false; }, GPS_GREEN,
       false},
      {k, "not calibrated", [](GPSButtonState& s) { s.transformation.calibrated = false; }, GPS_GREEN, true},
      {k, "geoid named, not loaded", [](GPSButtonState& s) { s.transformation.geoidNamed = true; }, GPS_GREEN,
       true},
      {k, "geoid named and loaded",
       [](GPSButtonState& s) { s.transformation.geoidNamed = s.transformation.geoidSet = true; }, GPS_GREEN,
       false},
      {k, "projection named, not loaded", [](GPSButtonState& s) { s.transformation.projectionNamed = true; },
       GPS_GREEN, true},
      {k, "cut unset", [](GPSButtonState& s) { s.cut = GEO_UNSET; }, GPS_GREEN, true},
      {k, "out of design", [](GPSButtonState& s) { s.withinDesignArea = false; }, GPS_GREEN, true},
      {k, "grid position: no projection, cut or design checks",
       [](GPSButtonState& s) {
         // Three set coordinates make a grid position. The projection, cut and design faults below
         // would each warn on their own, and here none of them does.
         s.nez = {100, 200, 30};
         s.transformation.projectionNamed = true;
         s.cut = GEO_UNSET;
         s.withinDesignArea = false;
       },
       GPS_GREEN, false},
      {k, "grid position still needs the geoid",
       [](GPSButtonState& s) {
         s.nez = {100, 200, 30};
         s.transformation.geoidNamed = true;
       },
       GPS_GREEN, true},
      {k, "two of three coordinates are no grid position",
       [](GPSButtonState& s) {
         // The third coordinate is unset, so the design check applies again and the warning
         // returns.
         s.nez = {100, 200, GEO_UNSET};
         s.withinDesignArea = false;
       },
       GPS_GREEN, true},
  });
}

// Dropping the cut depends on the kind: elevation and DGPS lose it while the position is not
// acceptable, autonomous and dump truck keep it. The last check shows that only the copy is
// changed.
TEST(GPSElevationFace, NotAcceptablePositionDropsTheCutForTheRender)
{
  GPSButtonState s = WorkingReceiver();
  s.positionAcceptable = false;
  EXPECT_FALSE(GPSRenderCopy(kElevation, s).CutValid());
  EXPECT_TRUE(GPSRenderCopy(GPSButtonKind::DGPS, s).CutValid() == false);
  EXPECT_TRUE(GPSRenderCopy(GPSButtonKind::Autonomous, s).CutValid()) << "the autonomous button keeps it";
  EXPECT_TRUE(GPSRenderCopy(GPSButtonKind::DumpTruck, s).CutValid());
  EXPECT_EQ(s.cut, 0.125) << "the stored value stays";
}

// The flag and the start time live across all the calls below. The start moves only when the flag
// was off and the case is not the normal one: it is set to 1000, survives the calls at 3000 to
// 7000, and moves to 8000 at the end.
TEST(GPSElevationFace, WarningStartMovesOnlyWhenAFaultCaseBeginsAWarning)
{
  bool flag = false;
  DWORD start = 0;
  const GPSFaceDecision fault{GPSColourCase::Fault, GPS_RED, true};
  ApplyGPSWarning(fault, 1000, flag, start);
  EXPECT_TRUE(flag);
  EXPECT_EQ(start, 1000u);
  ApplyGPSWarning(fault, 3000, flag, start);
  EXPECT_EQ(start, 1000u) << "a lasting fault keeps its start";
  const GPSFaceDecision normalWarning{GPSColourCase::Normal, GPS_GREEN, true};
  ApplyGPSWarning(normalWarning, 5000, flag, start);
  EXPECT_TRUE(flag);
  EXPECT_EQ(start, 1000u) << "the normal case never moves the start";
  // Ending the warning clears the flag but leaves the old start in place. The normal warning at
  // 7000 therefore raises the flag again with a start of 1000.
  ApplyGPSWarning({GPSColourCase::Normal, GPS_GREEN, false}, 6000, flag, start);
  EXPECT_FALSE(flag);
  ApplyGPSWarning(normalWarning, 7000, flag, start);
  EXPECT_TRUE(flag);
  EXPECT_EQ(start, 1000u);
  // Cleared by hand, because the flag is still set from the call at 7000 and a lasting warning
  // would keep its start.
  flag = false;
  ApplyGPSWarning({GPSColourCase::OutsideLimits, GPS_ORANGE, true}, 8000, flag, start);
  EXPECT_EQ(start, 8000u);
}

// Starts with everything broken and repairs one cause per row, so each row shows the text with the
// highest priority among the faults left. There are 23 rows for 21 texts, because the design area
// text and the not ready text each have two causes.
TEST(GPSElevationWarning, TwentyOneRowLadderInOrder)
{
  GPSButtonState s;
  s.comms = false;
  s.withinAvoidanceArea = true;
  s.controllerConnected = false;
  s.liebherrConnected = false;
  s.komatsuConnected = false;
  s.secondarySensorsOnline = false;
  s.dogboneCalibrated = false;
  s.configuringGPS = true;
  s.positionAcceptable = false;
  s.positionFix = 0;
  // The age at which the radio link text still applies; the row that repairs it goes to 9. The
  // radio icon has its own limit and is crossed only from 11.
  s.linkCorrectionAge = 10;
  // Names a geoid and a projection without loading either, and leaves the calibration off, so that
  // three separate texts come up in turn.
  s.transformation = {false, true, false, true, false};
  s.withinLocalizationLimits = false;
  s.withinDesignArea = false;
  s.cut = GEO_UNSET;
  s.razorivReady = false;
  s.razorivBodyReady = false;
  s.initialised = false;
  s.headingValid = false;
  s.lowPrecisions = true;
  pemvistest::PeelWarnings(
      kElevation, s,
      {
          {IDS_GPS_RECEIVER_NOT_CONNECTED, [](GPSButtonState& s) { s.comms = true; }},
          {IDS_GPS_AVOIDANCE_AREA, [](GPSButtonState& s) { s.withinAvoidanceArea = false; }},
          {IDS_GPS_CONTROLLER_NOT_CONNECTED, [](GPSButtonState& s) { s.controllerConnected = true; }},
          {IDS_GPS_LIEBHERR_NOT_CONNECTED, [](GPSButtonState& s) { s.liebherrConnected = true; }},
          {IDS_GPS_KOMATSU_NOT_CONNECTED, [](GPSButtonState& s) { s.komatsuConnected = true; }},
          {IDS_GPS_SLOPE_SENSOR_OFFLINE, [](GPSButtonState& s) { s.secondarySensorsOnline = true; }},
          {IDS_GPS_DOGBONE_NOT_CALIBRATED, [](GPSButtonState& s) { s.dogboneCalibrated = true; }},
          {IDS_GPS_CONFIGURING, [](GPSButtonState& s) { s.configuringGPS = false; }},
          {IDS_GPS_WAITING_SATELLITES, [](GPSButtonState& s) { s.positionFix |= GPSFIX_SATELLITES; }},
          {IDS_GPS_WAITING_RADIO_LINK, [](GPSButtonState& s) { s.linkCorrectionAge = 9; }},
          {IDS_GPS_WAITING_TO_INITIALIZE, [](GPSButtonState& s) { s.positionFix |= GPSFIX_RADIO_LINK; }},
          {IDS_GPS_INITIALIZING, [](GPSButtonState& s) { s.positionFix |= GPSFIX_INITIALISED; }},
          {IDS_GPS_PROJECTION_NOT_FOUND, [](GPSButtonState& s) { s.transformation.projectionSet = true; }},
          {IDS_GPS_NO_LOCALIZATION, [](GPSButtonState& s) { s.transformation.calibrated = true; }},
          {IDS_GPS_GEOID_NOT_FOUND, [](GPSButtonState& s) { s.transformation.geoidSet = true; }},
          {IDS_GPS_OUTSIDE_LOCALIZATION_LIMITS, [](GPSButtonState& s) { s.withinLocalizationLimits = true; }},
          {IDS_GPS_OUT_OF_DESIGN_AREA, [](GPSButtonState& s) { s.withinDesignArea = true; }},
          // Still out of design: the cut is unset while the position is not accepted.
          {IDS_GPS_OUT_OF_DESIGN_AREA,
           [](GPSButtonState& s) {
             // Accepting the position and setting the cut belong together: an unaccepted position
             // counts as having no cut, so a cut set alone would leave the same text standing.
             s.positionAcceptable = true;
             s.cut = -0.5;
           }},
          {IDS_SYSTEM_NOT_READY, [](GPSButtonState& s) { s.razorivReady = true; }},
          {IDS_SYSTEM_NOT_READY, [](GPSButtonState& s) { s.razorivBodyReady = true; }},
          {IDS_SYSTEM_INITIALIZING, [](GPSButtonState& s) { s.initialised = true; }},
          {IDS_GPS_ROTATE_TO_INITIALIZE_HEADING, [](GPSButtonState& s) { s.headingValid = true; }},
          {IDS_GPS_LOW_PRECISIONS, [](GPSButtonState& s) { s.lowPrecisions = false; }},
      });
}

// A fix of 0 gives no text while the position is accepted. Once it is not, the missing satellites
// bit is reported ahead of the unset cut.
TEST(GPSElevationWarning, FixBitsCountOnlyWhileThePositionIsNotAccepted)
{
  GPSButtonState s = WorkingReceiver();
  s.positionFix = 0;
  EXPECT_EQ(GPSWarningTextID(kElevation, s), 0u);
  s.positionAcceptable = false;
  // The text function is called without a render copy here, so the cut is unset by hand, as the
  // copy would do for this kind.
  s.cut = GEO_UNSET;
  EXPECT_EQ(GPSWarningTextID(kElevation, s), static_cast<UINT>(IDS_GPS_WAITING_SATELLITES));
}

TEST(GPSRadioIcon, SteadyAtTwoBlinkingThreeToTenCrossedAtEleven)
{
  // Starts from a value other than zero, so that the reset to 0 can be seen.
  DWORD blink = 1234;
  GPSRadioIcon icon = DecideGPSRadioIcon(true, 2, 50000, blink);
  EXPECT_TRUE(icon.draw);
  EXPECT_FALSE(icon.cross);
  EXPECT_EQ(blink, 0u) << "a steady icon resets the blink";

  // Every age from 3 to 10 must follow the same cycle. Counted from the start of the period, the
  // icon is hidden up to and including 500 ms, drawn from 501 to 999, and hidden again at 1000.
  for (int age = 3; age <= 10; ++age) {
    // Zero means that no period is running, so the next call starts one at its own time.
    blink = 0;
    const DWORD t0 = 100000;
    EXPECT_FALSE(DecideGPSRadioIcon(true, age, t0, blink).draw) << age;
    EXPECT_EQ(blink, t0) << "the blink period starts";
    EXPECT_FALSE(DecideGPSRadioIcon(true, age, t0 + 500, blink).draw) << age;
    icon = DecideGPSRadioIcon(true, age, t0 + 501, blink);
    EXPECT_TRUE(icon.draw) << age;
    EXPECT_FALSE(icon.cross) << age;
    EXPECT_TRUE(DecideGPSRadioIcon(true, age, t0 + 999, blink).draw) << age;
    EXPECT_FALSE(DecideGPSRadioIcon(true, age, t0 + 1000, blink).draw) << age;
    EXPECT_EQ(blink, t0) << "exactly 1000 ms does not restart";
    // The period restarts only when more than 1000 ms have passed. At 1001 the start becomes t0 +
    // 1001, and the icon is hidden because the new period begins with its dark half.
    EXPECT_FALSE(DecideGPSRadioIcon(true, age, t0 + 1001, blink).draw) << age;
    EXPECT_EQ(blink, t0 + 1001) << "a new period";
  }

  blink = 777;
  icon = DecideGPSRadioIcon(true, 11, 50000, blink);
  EXPECT_TRUE(icon.draw);
  EXPECT_TRUE(icon.cross);
  EXPECT_EQ(blink, 0u);
  // An age of 5 would blink with a link. Without one the age doesn't matter: the icon is steady
  // and crossed.
  icon = DecideGPSRadioIcon(false, 5, 50000, blink);
  EXPECT_TRUE(icon.draw) << "no link: steady";
  EXPECT_TRUE(icon.cross);
}

TEST(GPSValueTexts, SetCutSignAndAbsoluteValue)
{
  // Must live to the end of the test: its destructor puts the process-wide units back, and u
  // refers to that same process-wide object.
  pemvistest::FixedUnits units;
  const CQuantityUnits& u = units.Units();
  EXPECT_EQ(GPSSetCutText(u, 0.0), L"+0.000m") << "zero counts as raise";
  EXPECT_EQ(GPSSetCutText(u, 0.25), L"+0.250m");
  EXPECT_EQ(GPSSetCutText(u, -0.25), L"-0.250m");
  EXPECT_EQ(GPSSetCutText(u, GEO_UNSET), L"");
}

TEST(GPSValueTexts, SlopeOffsetShownFromPlusMinus0_000873)
{
  pemvistest::FixedUnits units;
  const CQuantityUnits& u = units.Units();
  EXPECT_EQ(GPSSlopeText(u, 0.000872), L"");
  EXPECT_EQ(GPSSlopeText(u, -0.000872), L"");
  EXPECT_EQ(GPSSlopeText(u, 0.0), L"");
  EXPECT_EQ(GPSSlopeText(u, 0.000873), L"+0.1%");
  EXPECT_EQ(GPSSlopeText(u, -0.000873), L"-0.1%");
}

TEST(GPSValueTexts, CutTextByKind)
{
  pemvistest::FixedUnits units;
  const CQuantityUnits& u = units.Units();
  struct Case {
    GPSButtonKind kind;
    const char* what;
    Change change;
    // The warning is given by the row and not worked out from the state, so hiding by the warning
    // is tested apart from hiding by the state.
    bool warning;
    const wchar_t* text;
  };
  const Case cases[] = {
      {kElevation, "plain", [](GPSButtonState&) {}, false, L"0.125m"},
      {kElevation, "negative without sign", [](GPSButtonState& s) { s.cut = -0.5; }, false, L"0.500m"},
      {kElevation, "warning hides", [](GPSButtonState&) {}, true, L""},
      {kElevation, "low precisions show despite the warning",
       [](GPSButtonState& s) { s.lowPrecisions = true; }, true, L"0.125m"},
      {kElevation, "razoriv body", [](GPSButtonState& s) { s.razorivBodyReady = false; }, false, L""},
      {kElevation, "unset", [](GPSButtonState& s) { s.cut = GEO_UNSET; }, false, L""},
      {GPSButtonKind::DGPS, "dgps ignores the razoriv body",
       [](GPSButtonState& s) { s.razorivBodyReady = false; }, false, L"0.125m"},
      {GPSButtonKind::DGPS, "dgps razoriv", [](GPSButtonState& s) { s.razorivReady = false; }, false, L""},
      {GPSButtonKind::Autonomous, "autonomous ignores razoriv",
       [](GPSButtonState& s) { s.razorivReady = s.razorivBodyReady = false; }, false, L"0.125m"},
      {GPSButtonKind::SnowGroomer, "groomer negates", [](GPSButtonState&) {}, false, L"-0.125m"},
      {GPSButtonKind::SnowGroomer, "groomer hides on low precisions",
       [](GPSButtonState& s) { s.lowPrecisions = true; }, false, L""},
      {GPSButtonKind::SnowGroomer, "second value lowers to two decimals",
       [](GPSButtonState& s) {
         // With this second value set the groomer's text has two decimals. A cut of 0.126 shows
         // both effects: it is negated and rounded to -0.13.
         s.customValue0 = 0.3;
         s.cut = 0.126;
       },
       false, L"-0.13m"},
  };
  for (const Case& c : cases) {
    GPSButtonState s = WorkingReceiver();
    c.change(s);
    EXPECT_EQ(GPSCutText(c.kind, u, s, c.warning), c.text) << c.what;
  }
}

// Zero is a real count and is shown; only the special no-count value gives an empty text.
TEST(GPSValueTexts, HaulTextOnlyWithACount)
{
  EXPECT_EQ(GPSHaulText(L"Haul:", GPS_NO_HAUL_COUNT), L"");
  EXPECT_EQ(GPSHaulText(L"Haul:", 0), L"Haul:0");
  EXPECT_EQ(GPSHaulText(L"Haul:", 17), L"Haul:17");
}

// The first row sets all four flags, and the next ones drop them so that each lower choice can
// show. With the last three off, the first flag alone picks the large or the small receiver.
TEST(GPSReceiverIcon, FirstMatchWins)
{
  EXPECT_EQ(SelectGPSReceiverIcon(true, true, true, true), static_cast<UINT>(IDB_GPS_MASTLESS_NOT_SET));
  EXPECT_EQ(SelectGPSReceiverIcon(true, false, true, true), static_cast<UINT>(IDB_GPS_MASTLESS));
  EXPECT_EQ(SelectGPSReceiverIcon(false, false, false, true), static_cast<UINT>(IDB_GPS_EBRISK_RECEIVER));
  EXPECT_EQ(SelectGPSReceiverIcon(false, false, false, false), static_cast<UINT>(IDB_GPS_RECEIVER_SMALL));
  EXPECT_EQ(SelectGPSReceiverIcon(true, false, false, false), static_cast<UINT>(IDB_GPS_RECEIVER_LARGE));
}
