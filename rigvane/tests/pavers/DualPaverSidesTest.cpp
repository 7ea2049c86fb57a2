// The dual paver's per-side answers: the thickness and averaging sides of each control mode, the
// sensor of a point of interest and the averaging diagnostics.
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include "dovrel/gnss/ReceiverVariants.h"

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
  pz.sensorInput = L"pzGPS";
  auto dual = MakePaverFromFile(pz);
  EXPECT_EQ(dual.paver->GetPositionSensorForPOI(L"Screed", L"Implement Right"),
            static_cast<CPositionSensor*>(dual.paver->RightpzGPS()));
  EXPECT_EQ(dual.paver->GetPositionSensorForPOI(L"Screed", L"Implement Left"), dual.paver->Primary());

  PaverFileSpec station;
  station.sensorInput = L"TotalStation";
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

} // namespace
