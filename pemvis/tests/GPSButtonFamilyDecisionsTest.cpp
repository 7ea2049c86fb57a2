/*
 * Checks how the other kinds of GPS button differ from the elevation button, using the same
 * decision functions with a different kind. One table compares face colours across the kinds. The
 * warning tests begin with a state full of faults and repair them in the order in which that kind
 * reports them, so the order of the rows is itself what is tested. Faults that a kind ignores stay
 * in the state, and no row names them. The last tests cover the PzGPS icon and the normal colour
 * that is passed into the face decision.
 */
#include "pemvis/GPSButtonState.h"
#include "pemvis/GPSButtonStrings.h"
#include "pemvis/tests/GPSTestStates.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Change = pemvistest::GPSChange;
using pemvistest::WorkingReceiver;

// One row of the colour table. The kind is part of the row, so the same change can be set against
// several kinds.
struct FamilyFace {
  GPSButtonKind kind;
  const char* what;
  Change change;
  COLORREF colour;
  bool warning;
};

// Every fault a member's list names, at once.
GPSButtonState EverythingWrong()
{
  // Several faults share a condition, so a list must repair them in its own order to bring up each
  // text. The razoriv body, the initialised flag, the heading validity and the geoid are not
  // touched, and none of the lists below has a row for them.
  GPSButtonState s;
  s.comms = false;
  s.withinAvoidanceArea = true;
  s.controllerConnected = false;
  s.komatsuConnected = false;
  s.liebherrConnected = false;
  s.secondarySensorsOnline = false;
  s.dogboneCalibrated = false;
  s.configuringGPS = true;
  s.positionAcceptable = false;
  s.positionFix = 0;
  // High enough for the radio link text of the drill, which goes away at 9. The groomer never
  // repairs the age; its radio link text is cleared by a fix bit.
  s.linkCorrectionAge = 12;
  s.transformation.calibrated = false;
  s.withinLocalizationLimits = false;
  s.withinDesignArea = false;
  s.cut = GEO_UNSET;
  s.razorivReady = false;
  s.headingInitialising = true;
  s.lowPrecisions = true;
  return s;
}

constexpr GPSButtonKind kAutonomous = GPSButtonKind::Autonomous;
constexpr GPSButtonKind kDGPS = GPSButtonKind::DGPS;
constexpr GPSButtonKind kDrill = GPSButtonKind::Drill;
constexpr GPSButtonKind kDump = GPSButtonKind::DumpTruck;
constexpr GPSButtonKind kGroomer = GPSButtonKind::SnowGroomer;

} // namespace

TEST(GPSFamilyFace, ColourTableOfEveryMember)
{
  // The changes are named because several kinds share them. What differs between the rows is the
  // kind, which makes each difference in colour a rule of that kind.
  const auto none = [](GPSButtonState&) {};
  const auto lowPrecisions = [](GPSButtonState& s) { s.lowPrecisions = true; };
  const auto outside = [](GPSButtonState& s) { s.withinLocalizationLimits = false; };
  // Low precision and outside the limits together show which is checked first: amber wins for
  // autonomous and DGPS, orange for the groomer, and the dump truck turns orange because it
  // doesn't react to low precision.
  const auto both = [](GPSButtonState& s) {
    s.lowPrecisions = true;
    s.withinLocalizationLimits = false;
  };
  const auto dogbone = [](GPSButtonState& s) { s.dogboneCalibrated = false; };
  const auto controller = [](GPSButtonState& s) { s.controllerConnected = false; };
  const auto heading = [](GPSButtonState& s) { s.headingInitialising = true; };
  const auto uncalibrated = [](GPSButtonState& s) { s.transformation.calibrated = false; };
  const auto noCut = [](GPSButtonState& s) { s.cut = GEO_UNSET; };
  const auto outOfDesign = [](GPSButtonState& s) { s.withinDesignArea = false; };
  // Sets all three coordinates and breaks both the design area and the cut. Autonomous and drill
  // must stay green without a warning, although the lost design area alone makes either of them
  // warn.
  const auto gridOutOfDesign = [](GPSButtonState& s) {
    s.nez = {1, 2, 3};
    s.withinDesignArea = false;
    s.cut = GEO_UNSET;
  };
  // For DGPS the render copy also drops the cut, yet the fault case is decided first, so the face
  // is red and not green with a warning.
  const auto notAcceptable = [](GPSButtonState& s) { s.positionAcceptable = false; };
  const auto geoid = [](GPSButtonState& s) { s.transformation.geoidNamed = true; };
  const std::vector<FamilyFace> cases = {
      // Autonomous: red on the common faults only, amber then orange.
      {kAutonomous, "working", none, GPS_GREEN, false},
      {kAutonomous, "not acceptable", notAcceptable, GPS_RED, true},
      {kAutonomous, "dogbone does not count", dogbone, GPS_GREEN, false},
      {kAutonomous, "amber before orange", both, GPS_AMBER, true},
      {kAutonomous, "orange", outside, GPS_ORANGE, true},
      {kAutonomous, "uncalibrated", uncalibrated, GPS_GREEN, true},
      {kAutonomous, "cut unset", noCut, GPS_GREEN, true},
      {kAutonomous, "out of design", outOfDesign, GPS_GREEN, true},
      {kAutonomous, "grid position", gridOutOfDesign, GPS_GREEN, false},
      {kAutonomous, "no geoid check", geoid, GPS_GREEN, false},
      // DGPS: also the dogbone and the controllers.
      {kDGPS, "dogbone", dogbone, GPS_RED, true},
      {kDGPS, "controller", controller, GPS_RED, true},
      {kDGPS, "amber before orange", both, GPS_AMBER, true},
      {kDGPS, "orange", outside, GPS_ORANGE, true},
      {kDGPS, "not acceptable: cut unset and red", notAcceptable, GPS_RED, true},
      // Drill: no orange case; the cut is not checked.
      {kDrill, "amber", lowPrecisions, GPS_AMBER, true},
      {kDrill, "outside limits stays green", outside, GPS_GREEN, false},
      {kDrill, "cut unset is no warning", noCut, GPS_GREEN, false},
      {kDrill, "out of design", outOfDesign, GPS_GREEN, true},
      {kDrill, "grid position", gridOutOfDesign, GPS_GREEN, false},
      {kDrill, "uncalibrated", uncalibrated, GPS_GREEN, true},
      // Dump truck: keeps its colour with low precisions, orange outside the limits.
      {kDump, "low precisions keep the normal face", lowPrecisions, GPS_GREEN, false},
      {kDump, "orange", outside, GPS_ORANGE, true},
      {kDump, "orange with low precisions", both, GPS_ORANGE, true},
      {kDump, "out of design is no warning", outOfDesign, GPS_GREEN, false},
      {kDump, "uncalibrated", uncalibrated, GPS_GREEN, true},
      {kDump, "no comms", [](GPSButtonState& s) { s.comms = false; }, GPS_RED, true},
      // Snow groomer: orange before amber, red while the heading initialises.
      {kGroomer, "orange before amber", both, GPS_ORANGE, true},
      {kGroomer, "amber", lowPrecisions, GPS_AMBER, true},
      {kGroomer, "heading initialising", heading, GPS_RED, true},
      {kGroomer, "cut unset", noCut, GPS_GREEN, true},
      {kAutonomous, "heading initialising is the groomer's", heading, GPS_GREEN, false},
  };
  for (const FamilyFace& c : cases) {
    // Each row gets a fresh working state, so a change never adds to the one before.
    GPSButtonState s = WorkingReceiver();
    c.change(s);
    const GPSFaceDecision d = DecideGPSFace(c.kind, GPSRenderCopy(c.kind, s), GPS_GREEN);
    EXPECT_EQ(d.colour, c.colour) << c.what;
    EXPECT_EQ(d.warning, c.warning) << c.what;
  }
}

// The dogbone, the controllers and the razoriv blade stay faulty to the end, since this kind has
// no text for them. The corrections text is cleared here by accepting the position; the next test
// covers the corrections bit.
TEST(GPSFamilyWarning, AutonomousList)
{
  GPSButtonState s = EverythingWrong();
  pemvistest::PeelWarnings(
      kAutonomous, s,
      {
          {IDS_GPS_RECEIVER_NOT_CONNECTED, [](GPSButtonState& s) { s.comms = true; }},
          {IDS_GPS_AVOIDANCE_AREA, [](GPSButtonState& s) { s.withinAvoidanceArea = false; }},
          {IDS_GPS_SLOPE_SENSOR_OFFLINE, [](GPSButtonState& s) { s.secondarySensorsOnline = true; }},
          {IDS_GPS_CONFIGURING, [](GPSButtonState& s) { s.configuringGPS = false; }},
          {IDS_GPS_WAITING_SATELLITES, [](GPSButtonState& s) { s.positionFix = GPSFIX_SATELLITES; }},
          {IDS_GPS_WAITING_CORRECTIONS, [](GPSButtonState& s) { s.positionAcceptable = true; }},
          {IDS_GPS_NO_LOCALIZATION, [](GPSButtonState& s) { s.transformation.calibrated = true; }},
          {IDS_GPS_OUTSIDE_LOCALIZATION_LIMITS, [](GPSButtonState& s) { s.withinLocalizationLimits = true; }},
          {IDS_GPS_OUT_OF_DESIGN_AREA, [](GPSButtonState& s) { s.withinDesignArea = true; }},
          {IDS_GPS_LOW_PRECISIONS, [](GPSButtonState& s) { s.lowPrecisions = false; }},
      });
}

// The text needs three things together: the satellites bit set, the corrections bit missing and
// the position not accepted. The radio link and initialised bits make no difference, and without
// satellites the satellites text comes first.
TEST(GPSFamilyWarning, WaitingForCorrectionsOnlyWithSatellitesWithoutCorrectionsNotAccepted)
{
  struct Case {
    unsigned short fix;
    bool acceptable;
    UINT id;
  };
  const Case cases[] = {
      {GPSFIX_SATELLITES, false, IDS_GPS_WAITING_CORRECTIONS},
      {GPSFIX_SATELLITES | GPSFIX_RADIO_LINK | GPSFIX_INITIALISED, false, IDS_GPS_WAITING_CORRECTIONS},
      {0, false, IDS_GPS_WAITING_SATELLITES},
      {GPSFIX_SATELLITES, true, 0},
      {GPSFIX_SATELLITES | GPSFIX_CORRECTIONS, false, 0},
  };
  for (const Case& c : cases) {
    GPSButtonState s = WorkingReceiver();
    s.positionFix = c.fix;
    s.positionAcceptable = c.acceptable;
    // The render copy of this kind keeps the cut when the position is not accepted. That is why
    // the last row can expect no text at all; with a dropped cut the design area text would
    // appear.
    EXPECT_EQ(GPSWarningTextID(kAutonomous, GPSRenderCopy(kAutonomous, s)), c.id)
        << "fix " << c.fix << " acceptable " << c.acceptable;
  }
}

// The Liebherr fault is never repaired, because this kind doesn't report it. The radio link text
// has two rows: accepting the position leaves it standing, and only the corrections bit removes
// it. The design area text also has two rows, first for the area and then for the unset cut.
TEST(GPSFamilyWarning, DGPSList)
{
  pemvistest::PeelWarnings(
      kDGPS, EverythingWrong(),
      {
          {IDS_GPS_RECEIVER_NOT_CONNECTED, [](GPSButtonState& s) { s.comms = true; }},
          {IDS_GPS_AVOIDANCE_AREA, [](GPSButtonState& s) { s.withinAvoidanceArea = false; }},
          {IDS_GPS_CONTROLLER_NOT_CONNECTED, [](GPSButtonState& s) { s.controllerConnected = true; }},
          {IDS_GPS_KOMATSU_NOT_CONNECTED, [](GPSButtonState& s) { s.komatsuConnected = true; }},
          {IDS_GPS_SLOPE_SENSOR_OFFLINE, [](GPSButtonState& s) { s.secondarySensorsOnline = true; }},
          {IDS_GPS_DOGBONE_NOT_CALIBRATED, [](GPSButtonState& s) { s.dogboneCalibrated = true; }},
          {IDS_GPS_CONFIGURING, [](GPSButtonState& s) { s.configuringGPS = false; }},
          {IDS_GPS_WAITING_SATELLITES, [](GPSButtonState& s) { s.positionFix = GPSFIX_SATELLITES; }},
          // Without the corrections bit, whether or not the position is accepted.
          {IDS_GPS_WAITING_RADIO_LINK, [](GPSButtonState& s) { s.positionAcceptable = true; }},
          {IDS_GPS_WAITING_RADIO_LINK, [](GPSButtonState& s) { s.positionFix |= GPSFIX_CORRECTIONS; }},
          {IDS_GPS_NO_LOCALIZATION, [](GPSButtonState& s) { s.transformation.calibrated = true; }},
          {IDS_GPS_OUTSIDE_LOCALIZATION_LIMITS, [](GPSButtonState& s) { s.withinLocalizationLimits = true; }},
          {IDS_GPS_OUT_OF_DESIGN_AREA, [](GPSButtonState& s) { s.withinDesignArea = true; }},
          {IDS_GPS_OUT_OF_DESIGN_AREA, [](GPSButtonState& s) { s.cut = 0.2; }},
          {IDS_SYSTEM_NOT_READY, [](GPSButtonState& s) { s.razorivReady = true; }},
          {IDS_GPS_LOW_PRECISIONS, [](GPSButtonState& s) { s.lowPrecisions = false; }},
      });
}

// The position is never accepted and the cut never set, yet the list runs on to low precision.
// Once the age is down and all three fix bits are set, an unaccepted position brings up no text of
// its own, and a missing cut isn't reported for a drill.
TEST(GPSFamilyWarning, DrillList)
{
  pemvistest::PeelWarnings(
      kDrill, EverythingWrong(),
      {
          {IDS_GPS_RECEIVER_NOT_CONNECTED, [](GPSButtonState& s) { s.comms = true; }},
          {IDS_GPS_AVOIDANCE_AREA, [](GPSButtonState& s) { s.withinAvoidanceArea = false; }},
          {IDS_GPS_SLOPE_SENSOR_OFFLINE, [](GPSButtonState& s) { s.secondarySensorsOnline = true; }},
          {IDS_GPS_CONFIGURING, [](GPSButtonState& s) { s.configuringGPS = false; }},
          {IDS_GPS_WAITING_SATELLITES, [](GPSButtonState& s) { s.positionFix = GPSFIX_SATELLITES; }},
          {IDS_GPS_WAITING_RADIO_LINK, [](GPSButtonState& s) { s.linkCorrectionAge = 9; }},
          {IDS_GPS_WAITING_TO_INITIALIZE, [](GPSButtonState& s) { s.positionFix |= GPSFIX_RADIO_LINK; }},
          {IDS_GPS_INITIALIZING, [](GPSButtonState& s) { s.positionFix |= GPSFIX_INITIALISED; }},
          {IDS_GPS_NO_LOCALIZATION, [](GPSButtonState& s) { s.transformation.calibrated = true; }},
          // No localization-limits entry: the drill goes on to the design area.
          {IDS_GPS_OUT_OF_DESIGN_AREA, [](GPSButtonState& s) { s.withinDesignArea = true; }},
          {IDS_GPS_LOW_PRECISIONS, [](GPSButtonState& s) { s.lowPrecisions = false; }},
      });
}

// The order differs from the other kinds: calibration and limits come before the receiver, and the
// avoidance area is last. Low precision, the unaccepted position, the design area and the cut stay
// faulty, and no row names them.
TEST(GPSFamilyWarning, DumpTruckList)
{
  pemvistest::PeelWarnings(
      kDump, EverythingWrong(),
      {
          {IDS_GPS_NO_LOCALIZATION_SHORT, [](GPSButtonState& s) { s.transformation.calibrated = true; }},
          {IDS_GPS_OUTSIDE_LOCALIZATION_LIMITS, [](GPSButtonState& s) { s.withinLocalizationLimits = true; }},
          {IDS_GPS_NO_RECEIVER_SHORT, [](GPSButtonState& s) { s.comms = true; }},
          {IDS_GPS_NO_SATELLITE_SHORT, [](GPSButtonState& s) { s.positionFix = GPSFIX_SATELLITES; }},
          {IDS_GPS_AVOIDANCE_AREA, [](GPSButtonState& s) { s.withinAvoidanceArea = false; }},
      });
}

// The radio link text goes away with the fix bit although the correction age stays at 12, unlike
// the drill, where the age decides. The controllers, the dogbone and the razoriv blade stay faulty
// without a row.
TEST(GPSFamilyWarning, SnowGroomerList)
{
  pemvistest::PeelWarnings(
      kGroomer, EverythingWrong(),
      {
          {IDS_GPS_RECEIVER_NOT_CONNECTED, [](GPSButtonState& s) { s.comms = true; }},
          {IDS_GPS_AVOIDANCE_AREA, [](GPSButtonState& s) { s.withinAvoidanceArea = false; }},
          {IDS_GPS_SLOPE_SENSOR_OFFLINE, [](GPSButtonState& s) { s.secondarySensorsOnline = true; }},
          {IDS_GPS_CONFIGURING, [](GPSButtonState& s) { s.configuringGPS = false; }},
          {IDS_GPS_WAITING_SATELLITES, [](GPSButtonState& s) { s.positionFix = GPSFIX_SATELLITES; }},
          {IDS_GPS_WAITING_RADIO_LINK, [](GPSButtonState& s) { s.positionFix |= GPSFIX_RADIO_LINK; }},
          {IDS_GPS_INITIALIZING, [](GPSButtonState& s) { s.positionFix |= GPSFIX_INITIALISED; }},
          {IDS_GPS_NO_LOCALIZATION, [](GPSButtonState& s) { s.transformation.calibrated = true; }},
          {IDS_GPS_OUTSIDE_LOCALIZATION_LIMITS, [](GPSButtonState& s) { s.withinLocalizationLimits = true; }},
          {IDS_GPS_OUT_OF_DESIGN_AREA, [](GPSButtonState& s) { s.withinDesignArea = true; }},
          {IDS_GPS_OUT_OF_DESIGN_AREA,
           [](GPSButtonState& s) {
             // The area is already repaired, so the repeated design area text comes from the cut.
             // Position and cut change in one step, so this row doesn't tell their effects apart.
             s.positionAcceptable = true;
             s.cut = 0.3;
           }},
          {IDS_GPS_HEADING_INITIALIZING, [](GPSButtonState& s) { s.headingInitialising = false; }},
          {IDS_GPS_LOW_PRECISIONS, [](GPSButtonState& s) { s.lowPrecisions = false; }},
      });
}

TEST(PzGPSIcon, CornerFirstThenBeamOfTheTransmitter)
{
  struct Case {
    bool large, corner, active, inside;
    int tx;
    UINT icon;
  };
  // The rows follow the order of the choice. The corner wins even over an active beam with
  // transmitter 2, and an inactive beam ignores its transmitter. An active beam with transmitter 0
  // or 5 gets the general picture, while 1 to 4 have their own, chosen by size and by inside or
  // outside. For large and inside, transmitter 1 gives 19529 and transmitter 4 gives 19529 + 3 =
  // 19532.
  const Case cases[] = {
      {true, true, false, false, 0, IDB_PZGPS_CORNER_LARGE},
      {false, true, true, true, 2, IDB_PZGPS_CORNER_SMALL},
      {true, false, false, true, 1, IDB_PZGPS_BEAM_NOT_ACTIVE_LARGE},
      {false, false, false, true, 1, IDB_PZGPS_BEAM_NOT_ACTIVE_SMALL},
      {true, false, true, true, 0, IDB_PZGPS_BEAM_ACTIVE_LARGE},
      {false, false, true, false, 5, IDB_PZGPS_BEAM_ACTIVE_SMALL},
      {true, false, true, true, 1, 19529},
      {true, false, true, true, 4, 19532},
      {false, false, true, true, 3, 19600},
      {true, false, true, false, 2, 19618},
      {false, false, true, false, 4, 19624},
  };
  // The flags are printed as four digits in the order large, corner, active, inside, so a failure
  // message identifies its row.
  for (const Case& c : cases)
    EXPECT_EQ(SelectPzGPSIcon(c.large, c.corner, c.active, c.inside, c.tx), c.icon)
        << c.large << c.corner << c.active << c.inside << " tx " << c.tx;
}

TEST(PzGPSIcon, BlueFaceAtTheCornerOrInTheBeam)
{
  EXPECT_EQ(PzGPSNormalColor(true, false), GPS_BLUE);
  EXPECT_EQ(PzGPSNormalColor(false, true), GPS_BLUE);
  EXPECT_EQ(PzGPSNormalColor(false, false), GPS_GREEN);
  GPSButtonState s = WorkingReceiver();
  // Blue is not a case of its own: it replaces green as the normal colour handed to the decision,
  // so it shows only when no fault, low precision or limit case applies.
  EXPECT_EQ(DecideGPSFace(GPSButtonKind::Elevation, s, PzGPSNormalColor(true, false)).colour, GPS_BLUE);
  // Low precision outranks the normal colour, so the face turns amber even at the corner.
  s.lowPrecisions = true;
  EXPECT_EQ(DecideGPSFace(GPSButtonKind::Elevation, s, PzGPSNormalColor(true, false)).colour, GPS_AMBER);
}
