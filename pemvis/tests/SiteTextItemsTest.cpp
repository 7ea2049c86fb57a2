/*
 * Checks how navigation values become the text lines of the site panel, without a window. Most
 * tests start from one fully filled set of values, change a few fields and compare the line of a
 * given item id under fixed units. Tables of cases pin down which field wins when several apply,
 * when a line reads "Out of design!" and when it is empty. The last two tests cover the helpers
 * that sort text sizes into classes and split a line into text and arrow pieces.
 */
#include "pemvis/SiteTextItems.h"
#include "pemvis/tests/FixedUnits.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using pemvistest::FixedUnits;

// In radians: 45.5 x pi / 180.
constexpr double kBearing45_30 = 0.79412480965; // 45°30'00"

// Navigation values as a machine view fills them, every line with something to show.
SiteTextValues Navigation()
{
  // Fields not set below keep their defaults, among them the guidance mode, the total-station flag
  // and the RMS maxima. The cases that need those set them themselves.
  SiteTextValues v;
  v.pointName = L"P7";
  v.targetElevation = 101.25;
  v.station = 1234.5;
  v.targetGrade = 0.02;
  v.requiredBearing = kBearing45_30;
  v.verticalOffset = 0.1;
  // The sign picks the word and the line shows the magnitude: 0.25 reads as a cut of 0.250m, and
  // -0.5 below as a fill of 0.500m.
  v.cutFill = 0.25;
  v.surfaceCutFill = -0.5;
  v.surfaceElevation = 99.5;
  v.elevation = 100.75;
  v.surfaceGrade = -0.01;
  v.offset = -2.5;
  v.horizontalRMS = 0.02;
  v.verticalRMS = 0.03;
  v.positionSensorText = L"RTK fixed";
  v.deltaEast = 1.5;
  v.deltaNorth = -1.5;
  v.distance = 3.0;
  v.azimuth = kBearing45_30;
  v.alongLineDistance = -0.4;
  // Positive means the user must go left; the "go right" case uses -0.6.
  v.crossDistance = 0.6;
  v.inOutDistance = 1.0;
  v.sidewaysDistance = 0.3;
  v.equipmentHeight = 2.0;
  v.slaughterCount = 12;
  v.targetEast = 500.0;
  v.targetNorth = 600.0;
  v.east = 510.0;
  v.north = 610.0;
  v.customMessage = L"Hello";
  v.bothCutFills = true;
  return v;
}

} // namespace

TEST(SiteTextItems, EveryItemWithFixedUnits)
{
  FixedUnits units;
  const SiteTextValues v = Navigation();
  // The position in this array is the item id, so a new item's text must go at its own index. The
  // difference of grades at 23 is not a plain subtraction: (0.02 + 0.01) / (1 - 0.02 x 0.01) =
  // 0.030006, shown as 3.001% instead of 3.000%.
  const wchar_t* const expected[SITETEXT_ITEM_COUNT] = {
      L"Pt.: P7",
      L"T.Elev: 101.250m",
      L"Sta: 1234.500m",
      L"T.Grade: 2.000%",
      L"Req.bearing: 45\u00b030'00\"",
      L"V.Offset: 0.100m",
      L"Cut: 0.250m (Fill: 0.500m)",
      L"Surf Elev: 99.500m",
      L"Elev: 100.750m",
      L"Sta: 1234.500m",
      L"Surf Grade: -1.000%",
      L"Offset: -2.500m",
      L"HRMS: 0.020m",
      L"VRMS: 0.030m",
      L"Cut: 0.250m",
      L"dE: 1.500m",
      L"dN: -1.500m",
      L"Dist: 3.000m",
      L"Az: 45\u00b030'00\"",
      L"", // along-line guidance needs a guidance mode other than 0 and 5
      L"Go Left: 0.600m",
      L"In: 1.000m",
      L"Right: 0.300m",
      L"dGrade: 3.001%", // the grade of the angle between the two slopes
      L"",               // sensor warning: nothing to warn of
      L"PoleHt: 2.000m",
      L"Slaughtered : 12",
      L"RTK fixed",
      L"T.East: 500.000m",
      L"T.North: 600.000m",
      L"T.Offset: 3.100m",
      L"East: 510.000m",
      L"North: 610.000m",
      L"Hello",
  };
  for (int id = 0; id < SITETEXT_ITEM_COUNT; ++id)
    EXPECT_EQ(FormatSiteTextItem(v, id, units.Units()), expected[id]) << "item " << id;
}

TEST(SiteTextItems, UnknownIdsAndUnsetValuesGiveEmptyLines)
{
  FixedUnits units;
  // One id above the range and one below it: both give an empty line instead of reading outside
  // the table of items.
  EXPECT_EQ(FormatSiteTextItem(Navigation(), 40, units.Units()), L"");
  EXPECT_EQ(FormatSiteTextItem(Navigation(), -1, units.Units()), L"");
  SiteTextValues v = Navigation();
  // This clears what the hook supplies before each render. The message, count and equipment height
  // come from the panel's setters, so they are unset by hand to empty their lines too.
  v.ResetNavigation();
  v.customMessage.Empty();
  v.slaughterCount = SITETEXT_NONE;
  v.equipmentHeight = GEO_UNSET;
  for (int id = 0; id < SITETEXT_ITEM_COUNT; ++id) {
    const CString text = FormatSiteTextItem(v, id, units.Units());
    if (id == SITETEXT_SENSOR_STATUS)
      EXPECT_EQ(text, L"RTK fixed") << "the sensor text is kept across renders";
    else
      EXPECT_EQ(text, L"") << "item " << id;
  }
}

TEST(SiteTextItems, ElevationLinesOnlyIn3D)
{
  FixedUnits units;
  units.Units().SetDimension(dimension_2D);
  const SiteTextValues v = Navigation();
  // These lines show heights, height differences or the surface grade, so they are empty in 2D
  // even though their values are set. The station checked afterwards shows that other lines still
  // work.
  for (int id : {1, 5, 6, 7, 8, 14})
    EXPECT_EQ(FormatSiteTextItem(v, id, units.Units()), L"") << "item " << id;
  EXPECT_EQ(FormatSiteTextItem(v, 9, units.Units()), L"Sta: 1234.500m");
}

TEST(SiteTextItems, VariantsOfTheGuidanceAndCutFillLines)
{
  FixedUnits units;
  struct Case {
    const char* what;
    std::function<void(SiteTextValues&)> change;
    int id;
    const wchar_t* text;
  };
  const Case cases[] = {
      {"station along the line with the target",
       [](SiteTextValues& v) {
         // The along-line distance is added to the station, 1234.5 + 10 = 1244.5, and the target's
         // description follows in brackets. In modes 0 and 5 the station stays as it is.
         v.guidanceMode = 3;
         v.alongLineDistance = 10.0;
         v.targetDescription = L"KP";
       },
       2, L"Sta: 1244.500m(KP)"},
      {"mode 5 is plain", [](SiteTextValues& v) { v.guidanceMode = 5; }, 2, L"Sta: 1234.500m"},
      {"station in a guidance mode without along-line distance",
       [](SiteTextValues& v) {
         // With the distance unset there is nothing to add, and the line is left empty instead of
         // falling back to the plain station.
         v.guidanceMode = 1;
         v.alongLineDistance = GEO_UNSET;
       },
       2, L""},
      {"go down", [](SiteTextValues& v) { v.guidanceMode = 2; }, 19, L"Go down: 0.400m"},
      {"go up",
       [](SiteTextValues& v) {
         v.guidanceMode = 2;
         // Zero belongs to the "up" side; the -0.4 from Navigation gives "down" in the case
         // before.
         v.alongLineDistance = 0.0;
       },
       19, L"Go up: 0.000m"},
      {"go right", [](SiteTextValues& v) { v.crossDistance = -0.6; }, 20, L"Go Right: 0.600m"},
      {"out of design grade", [](SiteTextValues& v) { v.targetGrade = GEO_UNSET; }, 3, L"Out of design!"},
      {"no grade without target east",
       [](SiteTextValues& v) {
         // The target's east separates two meanings of a missing grade: with it the target lies
         // outside the design, without it there is no target to speak of and the line is empty.
         v.targetGrade = GEO_UNSET;
         v.targetEast = GEO_UNSET;
       },
       3, L""},
      {"surface part alone without the flag", [](SiteTextValues& v) { v.bothCutFills = false; }, 6,
       L"Fill: 0.500m"},
      {"both parts out of design",
       [](SiteTextValues& v) {
         v.cutFill = GEO_UNSET;
         v.surfaceCutFill = GEO_UNSET;
       },
       6, L"Out of design! (Out of design!)"},
      {"no east: empty",
       [](SiteTextValues& v) {
         // The surface part is still -0.5 here, yet it is not shown: a missing first part without
         // a position empties the whole line.
         v.cutFill = GEO_UNSET;
         v.east = GEO_UNSET;
       },
       6, L""},
      {"no surface part and no east: the first part alone, nothing left open",
       [](SiteTextValues& v) {
         v.surfaceCutFill = GEO_UNSET;
         v.east = GEO_UNSET;
       },
       6, L"Cut: 0.250m"},
      {"surface elevation out of design", [](SiteTextValues& v) { v.surfaceCutFill = GEO_UNSET; }, 7,
       L"Out of design!"},
      {"fill", [](SiteTextValues& v) { v.cutFill = -0.125; }, 14, L"Fill: 0.125m"},
      {"cut out of design", [](SiteTextValues& v) { v.cutFill = GEO_UNSET; }, 14, L"Out of design!"},
      {"total station in/out",
       [](SiteTextValues& v) {
         // The flag switches the line to the total station's own distance, so the 1.0 from
         // Navigation is ignored and -2.0 reads as "Out".
         v.totalStationInformation = true;
         v.tsInOutDistance = -2.0;
       },
       21, L"Out: 2.000m"},
      {"total station sideways needs its in/out",
       [](SiteTextValues& v) {
         v.totalStationInformation = true;
         v.tsSidewaysDistance = -0.7;
       },
       22, L""},
      {"total station sideways",
       [](SiteTextValues& v) {
         v.totalStationInformation = true;
         v.tsSidewaysDistance = -0.7;
         // The sideways line appears once this is set too; in the case before, the same -0.7 gave
         // an empty line.
         v.tsInOutDistance = 1.0;
       },
       22, L"Left: 0.700m"},
      {"RMS without a sensor", [](SiteTextValues& v) { v.positionSensorText.Empty(); }, 12, L""},
      {"largest count", [](SiteTextValues& v) { v.slaughterCount = SITETEXT_NONE; }, 26, L""},
  };
  for (const Case& c : cases) {
    // A fresh set for each case, so one case's change can't leak into the next.
    SiteTextValues v = Navigation();
    c.change(v);
    EXPECT_EQ(FormatSiteTextItem(v, c.id, units.Units()), c.text) << c.what;
  }
}

TEST(SiteTextItems, SensorWarningAndStatus)
{
  FixedUnits units;
  struct Case {
    const char* what;
    std::function<void(SiteTextValues&)> change;
    const wchar_t* warning; // item 24
    const wchar_t* status;  // item 27
  };
  // Builds a change for a given tracking code. The code is captured by value because the returned
  // lambda outlives this call.
  const auto ts = [](int tracking) {
    return [tracking](SiteTextValues& v) {
      v.totalStationInformation = true;
      v.trackingStatus = tracking;
    };
  };
  const Case cases[] = {
      {"prism awaited", ts(3), L"Waiting for prism...", L"Waiting for prism..."},
      {"prism searched", ts(2), L"Searching for prism...", L"Searching for prism..."},
      {"connected", ts(0), L"", L"Connected"},
      {"tracking", ts(1), L"", L"Tracking"},
      {"turning", ts(4), L"", L"Turning"},
      {"code 10", ts(10), L"", L"Connected"},
      {"no status", ts(SITETEXT_NONE), L"", L"Disconnected"},
      {"other code", ts(7), L"", L"7"},
      {"tilt over before the battery",
       [&](SiteTextValues& v) {
         // Tracking alone would show no warning and the status "Tracking". With both flags set,
         // tilt over wins in both lines.
         ts(1)(v);
         v.tiltOver = true;
         v.batteryLow = true;
       },
       L"Tilt over", L"Tilt over"},
      {"battery",
       [&](SiteTextValues& v) {
         ts(0)(v);
         v.batteryLow = true;
       },
       L"Battery low", L"Battery low"},
      {"prism state before tilt over",
       [&](SiteTextValues& v) {
         // The two lines rank their causes differently: the warning puts the awaited prism first,
         // while the status puts tilt over first.
         ts(3)(v);
         v.tiltOver = true;
       },
       L"Waiting for prism...", L"Tilt over"},
      {"compass state fills an empty total-station warning only",
       [&](SiteTextValues& v) {
         // In total-station mode the compass state reaches the warning but not the status, which
         // stays "Connected". Without that mode it changes the status as well, as the last compass
         // cases show.
         ts(0)(v);
         v.tiltCompassState = 3;
       },
       L"Magnetic interference", L"Connected"},
      {"pzGPS receiver",
       [](SiteTextValues& v) {
         v.usepzGPS = true;
         // The sensor text has to name pzGPS for the check to pass, and the status is then cut
         // down to that name. "RTK GPS" in the next case does not name it, so both lines complain.
         v.positionSensorText = L"pzGPS fixed";
       },
       L"", L"pzGPS"},
      {"not a pzGPS receiver",
       [](SiteTextValues& v) {
         v.usepzGPS = true;
         v.positionSensorText = L"RTK GPS";
       },
       L"No pzGPS!", L"No pzGPS!"},
      {"low precisions",
       [](SiteTextValues& v) {
         v.maxHorizontalRMS = 0.01;
         v.horizontalRMS = 0.05;
       },
       L"Low precisions...", L"Low precisions..."},
      {"precision inside the maximum",
       [](SiteTextValues& v) {
         v.maxHorizontalRMS = 0.05;
         // Equal to the maximum still passes; a value has to exceed it to count as low precision.
         v.horizontalRMS = 0.05;
       },
       L"", L"RTK fixed"},
      {"low-precision warning off",
       [](SiteTextValues& v) {
         v.lowPrecisionWarning = false;
         v.maxHorizontalRMS = 0.01;
         v.horizontalRMS = 0.05;
       },
       L"", L"RTK fixed"},
      {"no sensor", [](SiteTextValues& v) { v.positionSensorText.Empty(); }, L"", L"Disconnected"},
      {"poor quality shows the sensor text",
       [](SiteTextValues& v) {
         v.positionQualityGood = false;
         v.positionSensorText = L"Float";
       },
       L"Float", L"Float"},
      {"tilt over from the compass", [](SiteTextValues& v) { v.tiltCompassState = 2; }, L"Tilt over",
       L"Tilt over"},
      {"compass state replaces the status, not a present warning",
       [](SiteTextValues& v) {
         v.positionQualityGood = false;
         v.positionSensorText = L"Float";
         // The warning already holds "Float", so the compass state doesn't replace it, but the
         // status gives way to the compass text.
         v.tiltCompassState = 1;
       },
       L"Float", L"Tilt calibration req."},
      {"magnetic field", [](SiteTextValues& v) { v.tiltCompassState = 4; }, L"Magnetic field too strong",
       L"Magnetic field too strong"},
  };
  for (const Case& c : cases) {
    SiteTextValues v = Navigation();
    c.change(v);
    EXPECT_EQ(FormatSiteTextItem(v, SITETEXT_SENSOR_WARNING, units.Units()), c.warning) << c.what;
    EXPECT_EQ(FormatSiteTextItem(v, SITETEXT_SENSOR_STATUS, units.Units()), c.status) << c.what;
  }
}

TEST(SiteTextItems, SizeClasses)
{
  // Upper bounds are inclusive: up to 100 is class 0, 125 class 1, 150 class 2, 200 class 3, and
  // anything larger class 4. SITETEXT_NONE counts as a very large size here; the panel swaps it
  // for 150 before classifying.
  const int cases[][2] = {{0, 0},   {100, 0}, {101, 1}, {125, 1}, {126, 2},
                          {150, 2}, {151, 3}, {200, 3}, {201, 4}, {SITETEXT_NONE, 4}};
  for (const auto& c : cases)
    EXPECT_EQ(SiteTextSizeClass(c[0]), c[1]) << c[0];
}

TEST(SiteTextItems, CutAndFillKeywordsBecomeArrows)
{
  // Each keyword goes with its colon and the space after it, while the brackets stay in the text.
  // "Cut: " becomes the first arrow, "0.250m (" is text, "Fill: " becomes the second arrow, and
  // "0.500m)" is the rest.
  const std::vector<SiteTextPiece> pieces = SplitSiteTextLine(L"Cut: 0.250m (Fill: 0.500m)");
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0].kind, SiteTextPiece::CutArrow);
  EXPECT_EQ(pieces[1].text, L"0.250m (");
  EXPECT_EQ(pieces[2].kind, SiteTextPiece::FillArrow);
  EXPECT_EQ(pieces[3].text, L"0.500m)");
  const std::vector<SiteTextPiece> plain = SplitSiteTextLine(L"Sta: 10.000m");
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].text, L"Sta: 10.000m");
  // An empty line gives no pieces at all, not one piece with empty text.
  EXPECT_TRUE(SplitSiteTextLine(L"").empty());
}
