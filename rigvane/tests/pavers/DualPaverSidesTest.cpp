// The dual paver's per-side answers: the thickness and averaging sides of each control mode, each
// side's cut/fill, the right side's grade offset and bump, the view points, the sensor of a point
// of interest and the averaging diagnostics.
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/mc/LPS.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace pavertest;

TEST(DualPaverSides, ThicknessAndAveragingSidesOfEachMode)
{
  struct Case {
    unsigned mode;
    bool thicknessLeft, thicknessRight, averageLeft, averageRight;
  };
  const Case cases[] = {
      {13007, false, false, false, false}, {13014, false, true, false, false}, {13022, false, true, false, false},
      {13023, true, false, false, false},  {14006, false, true, false, false}, {14062, true, false, false, false},
      {14064, true, false, false, false},  {14065, true, true, false, false},  {14519, true, true, true, true},
      {14520, true, true, true, false},    {14521, true, true, false, true},   {14522, false, true, false, true},
      {14523, false, true, false, true},   {14524, true, false, true, false},  {14525, false, true, false, true},
      {14526, true, false, true, false},   {14527, true, false, true, false},
  };
  auto made = MakePaverFromFile(PaverFileSpec{});
  CDualPaver& paver = *made.paver;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    made.paver->CurrentMode() = c.mode;
    EXPECT_EQ(paver.ThicknessOnLeft(), c.thicknessLeft);
    EXPECT_EQ(paver.ThicknessOnRight(), c.thicknessRight);
    EXPECT_EQ(paver.AverageOnLeft(), c.averageLeft);
    EXPECT_EQ(paver.AverageOnRight(), c.averageRight);
  }
}

TEST(DualPaverSides, RightPointOfInterestUsesTheRightSensor)
{
  PaverFileSpec pz;
  pz.sensorFamily = L"pzGPS";
  auto dual = MakePaverFromFile(pz);
  EXPECT_EQ(dual.paver->GetPositionSensorForPOI(L"Screed", L"Implement Right"),
            static_cast<CPositionSensor*>(dual.paver->RightpzGPS()));
  EXPECT_EQ(dual.paver->GetPositionSensorForPOI(L"Screed", L"Implement Left"), dual.paver->Primary());

  PaverFileSpec station;
  station.sensorFamily = L"TotalStation";
  auto ts = MakePaverFromFile(station);
  EXPECT_EQ(ts.paver->GetPositionSensorForPOI(L"Screed", L"Implement Right"), ts.paver->SecondaryLPS());

  // Receivers only: the primary sensor for every point.
  auto gps = MakePaverFromFile(PaverFileSpec{});
  EXPECT_EQ(gps.paver->GetPositionSensorForPOI(L"Screed", L"Implement Right"), gps.paver->Primary());
}

TEST(DualPaverSides, DiagnosticsCopyTheSidesAveraging)
{
  auto made = MakePaverFromFile(PaverFileSpec{});
  CGeoPoint point(1000.0, 2000.0, 0.0);
  made.paver->bearing = 0.0;
  made.paver->AverageDesign(3, 1.0, point, false); // no surface: three misses on the right
  double values[41] = {};
  int count = 0, missing = 0;
  double average = 0.0;
  made.paver->GetQuolvernDiagnosticsData(false, values, count, missing, average);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(missing, 3);
  EXPECT_EQ(average, 2e-308);
  EXPECT_EQ(values[0], 2e-308);
  made.paver->GetQuolvernDiagnosticsData(true, values, count, missing, average);
  EXPECT_EQ(count, INT_MAX);
  EXPECT_EQ(missing, INT_MAX);
}

// A "Dual Sensors" paver on two receivers the test sets, its screed placed once.
MadePaver PlacedPaver(unsigned mode, bool leftValid, bool rightValid)
{
  PaverFileSpec spec;
  spec.receivers = {{L"Left GPS"}, {L"Right GPS"}};
  MadePaver made = MakePaverFromFile(spec);
  TestPaver& paver = *made.paver;
  paver.UseFixedReceivers(*made.file);
  paver.CurrentMode() = mode;
  paver.fixedPrimary->position = CGeoPoint(1000.0, 2000.0, 50.0);
  paver.fixedSecondary->position = CGeoPoint(1000.0, 2003.0, 50.0);
  paver.fixedPrimary->valid = leftValid;
  paver.fixedSecondary->valid = rightValid;
  paver.bearing = 0.0;
  CGeoPoint point(1000.0, 2000.0, 50.0);
  paver.CalcMainCrossSlope(point);
  paver.recording->leftError = 0.12;
  paver.recording->rightError = -0.07;
  return made;
}

TEST(DualPaverSides, CutFillOfEachSide)
{
  constexpr double U = 2e-308;
  constexpr double kMachine = 1e9; // the machine's own answer
  struct Case {
    const char* label;
    unsigned mode;
    bool leftValid, rightValid;
    double left, right;
  };
  const Case cases[] = {
      {"both 3D elevation", 13007, true, true, 0.12, -0.07},
      {"no valid left position: unset, not 0", 13007, false, true, U, -0.07},
      {"no valid right position", 13007, true, false, 0.12, U},
      {"2D elevation on the left", 13019, true, true, kMachine, -0.07},
      {"3D slope on the left", 13008, true, true, kMachine, -0.07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MadePaver made = PlacedPaver(c.mode, c.leftValid, c.rightValid);
    TestPaver& paver = *made.paver;
    const double left = c.left == kMachine ? paver.MachineCutFill(false) : c.left;
    const double right = c.right == kMachine ? paver.MachineCutFill(true) : c.right;
    EXPECT_EQ(paver.LeftCutFill(), left);
    EXPECT_EQ(paver.RightCutFill(), right);
  }
}

// Before either receiver has a fix, a right-side pass stands the right side at the site's
// default point; that is no placement: the first left-side pass with a fix places the right side
// from it, else the right side's control data are worked out against the default point (the
// design's whole elevation as its error).
TEST(DualPaverSides, ARightSideStoodAtTheDefaultPointIsPlacedByTheFirstLeftFix)
{
  MadePaver made = PlacedPaver(13007, false, false);
  TestPaver& paver = *made.paver;
  paver.recording->Clear();
  paver.EventOccurred(paver.RightPositionEvent());
  const double width = paver.Screed()->Width();
  ASSERT_FALSE(paver.recording->Calls().empty());
  paver.fixedPrimary->valid = true;
  paver.recording->Clear();
  CGeoPoint left(1000.0, 2000.0, 50.0);
  paver.CalcMainCrossSlope(left);
  bool rightPlaced = false;
  for (const ScreedCall& call : paver.recording->Calls())
    if (call.what == "trans" && call.name == paver.Secondary()->Name()) {
      rightPlaced = true;
      EXPECT_DOUBLE_EQ(call.east, 2000.0 + width);
      EXPECT_DOUBLE_EQ(call.elevation, 50.0);
    }
  EXPECT_TRUE(rightPlaced) << "the left fix places the right side";
}

// Once placed from a fix, the right side is not placed again by the left passes; another screed
// (another width) has the next left pass place it again, at the new width from the left fix.
TEST(DualPaverSides, ANewScreedHasTheNextLeftFixPlaceTheRightSideAtItsWidth)
{
  PaverFileSpec spec;
  spec.receivers = {{L"Left GPS"}, {L"Right GPS"}};
  spec.hasPaver = true;
  spec.paver.Screeds[L"Narrow"] = XMLPaverScreed{L"Narrow", 2.5, XML_NULL_DOUBLE};
  spec.paver.Screeds[L"Wide"] = XMLPaverScreed{L"Wide", 4.5, 2.0};
  MadePaver made = MakePaverFromFile(spec);
  TestPaver& paver = *made.paver;
  paver.UseFixedReceivers(*made.file);
  paver.CurrentMode() = 13007;
  paver.bearing = 0.0;
  paver.fixedPrimary->position = CGeoPoint(1000.0, 2000.0, 50.0);
  paver.fixedSecondary->position = CGeoPoint(1000.0, 2003.0, 50.0);
  paver.fixedPrimary->valid = paver.fixedSecondary->valid = true;
  const auto rightPlacements = [&] {
    std::vector<double> easts;
    for (const ScreedCall& call : paver.recording->Calls())
      if (call.what == "trans" && call.name == paver.Secondary()->Name())
        easts.push_back(call.east);
    return easts;
  };
  CGeoPoint left(1000.0, 2000.0, 50.0);
  paver.CalcMainCrossSlope(left);
  ASSERT_EQ(rightPlacements(), std::vector<double>{2003.0}) << "placed at the right receiver";
  // The right receiver loses its fix: the right side stays where it was placed.
  paver.fixedSecondary->valid = false;
  paver.recording->Clear();
  paver.CalcMainCrossSlope(left);
  EXPECT_TRUE(rightPlacements().empty());
  // An unknown screed changes nothing.
  EXPECT_FALSE(paver.SetCurrentScreed(L"Missing"));
  paver.CalcMainCrossSlope(left);
  EXPECT_TRUE(rightPlacements().empty());
  ASSERT_TRUE(paver.SetCurrentScreed(L"Wide"));
  paver.CalcMainCrossSlope(left);
  EXPECT_EQ(rightPlacements(), std::vector<double>{2004.5});
}

// A swap that changes an active station has the right side placed again; one that changes
// nothing keeps its placement.
TEST(DualPaverSides, ASwapOfTheActiveStationsHasTheRightSidePlacedAgain)
{
  struct Case {
    const char* label;
    bool tervasc;
    bool takeOver; // a station stands by and another takes over from it
    bool placedAfter;
  };
  const Case cases[] = {
      {"long-link stations, none taken over", true, false, true},
      {"long-link stations, the secondary taken over", true, true, false},
      {"stations and their standby ones, none taken over", false, false, true},
      {"stations and their standby ones, both taken over", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PaverFileSpec spec;
    spec.sensorFamily = L"TotalStation";
    if (c.tervasc) {
      spec.positionInput = L"Dostrel-SLR4";
      spec.stations = {{L"P"}, {L"S"}, {L"A"}};
      spec.hasTervasc = true;
      spec.tervasc.PrimaryLPSName = L"P";
      spec.tervasc.SecondaryLPSName = L"S";
    }
    MadePaver made = MakePaverFromFile(spec);
    TestPaver& paver = *made.paver;
    if (c.takeOver && c.tervasc) {
      paver.SetStandby(paver.LPSByName().at(L"S"), true);
      paver.SetStandby(paver.LPSByName().at(L"A"), false);
    } else if (c.takeOver) {
      paver.SetStandby(paver.LeftTS(), true);
      paver.SetStandby(paver.RightTS(), true);
    }
    paver.RightSidePlaced() = true;
    paver.SwapActivePositionSensors();
    EXPECT_EQ(paver.RightSidePlaced(), c.placedAfter);
  }
}

TEST(DualPaverSides, RightGradeOffsetAndBumpAreTheSecondarySensorsOnARight3DElevation)
{
  MadePaver made = PlacedPaver(13007, true, true);
  TestPaver& paver = *made.paver;
  paver.fixedSecondary->elevationOffset = 0.3;
  EXPECT_DOUBLE_EQ(paver.RightGradeElevationOffset(), 0.3);
  paver.SetGradeSetPointIncrement(0.01);
  paver.RightElevationSetpointBump(3);
  EXPECT_DOUBLE_EQ(paver.fixedSecondary->elevationOffset, 0.33);
  // The other sensor on the screed follows the change.
  EXPECT_DOUBLE_EQ(paver.fixedPrimary->elevationOffset, 0.03);

  // A right slope side is the machine's answer.
  paver.CurrentMode() = 13009;
  EXPECT_EQ(paver.RightGradeElevationOffset(), paver.MachineRightGradeOffset());
}

TEST(DualPaverSides, ARightBumpWithoutASecondarySensorIsTheMachines)
{
  PaverFileSpec spec;
  spec.mount = SMP_IMPLEMENT_LEFT;
  spec.receivers = {{L"Left GPS"}};
  const auto bumped = [&](bool machine) {
    MadePaver made = MakePaverFromFile(spec);
    made.paver->UseFixedReceivers(*made.file);
    made.paver->CurrentMode() = 13007;
    made.paver->SetGradeSetPointIncrement(0.01);
    made.paver->fixedPrimary->elevationOffset = 0.5;
    if (machine)
      made.paver->MachineRightBump(2);
    else
      made.paver->RightElevationSetpointBump(2);
    return made.paver->fixedPrimary->elevationOffset;
  };
  EXPECT_DOUBLE_EQ(bumped(false), bumped(true));
}

TEST(DualPaverSides, ThePlanCentreIsMidwayBetweenTheScreedEdges)
{
  MadePaver made = PlacedPaver(13007, true, true);
  TestPaver& paver = *made.paver;
  CGeoPoint centre, poi, section, left, right, primary;
  paver.GetViewPoints(centre, poi, section);
  ASSERT_TRUE(paver.Screed()->LeftEdge(left, true, false));
  ASSERT_TRUE(paver.Screed()->RightEdge(right, true, false));
  EXPECT_DOUBLE_EQ(centre.Northing(), (left.Northing() + right.Northing()) / 2.0);
  EXPECT_DOUBLE_EQ(centre.Easting(), (left.Easting() + right.Easting()) / 2.0);
  EXPECT_DOUBLE_EQ(centre.Elevation(), (left.Elevation() + right.Elevation()) / 2.0);
  // The left sensor at the left edge, heading north, a 3 m screed.
  EXPECT_NEAR(centre.Northing(), 1000.0, 1e-9);
  EXPECT_NEAR(centre.Easting(), 2001.5, 1e-9);
  ASSERT_TRUE(paver.Screed()->GetPrimaryPOI(primary, true));
  EXPECT_DOUBLE_EQ(poi.Easting(), primary.Easting());
}

} // namespace
