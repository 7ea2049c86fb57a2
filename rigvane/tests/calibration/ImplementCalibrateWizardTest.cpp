// The implement calibration's offset calculation: a machine is laid out in its own frame (two
// edges 6 m apart, a sensor above each, four tracks), turned onto the grid at a heading, and
// measured as the pages would; the calculation has to give back the layout it was built from.
#include "rigvane/tests/calibration/ImplementCalibrationTestSupport.h"

#include <gtest/gtest.h>

namespace implcaltest::calculation {
namespace {

constexpr double kTol = 1e-6;
constexpr double kHeading = 0.7;
constexpr double kWidth = 6.0;
const geo_nee kLeftEdge{5000.0, 3000.0, 50.0};

const Local kLeftSensor{0.4, 2.0, 0.3};   // from the left edge
const Local kRightSensor{0.5, 2.1, -0.2}; // from the right edge
const Local kTrack1{-1.5, -0.6, 0.8};     // from the left edge
const Local kTrack2{-1.5, -0.6, -0.8};    // from the right edge
const Local kTrack3{-4.0, -0.6, 0.9};
const Local kTrack4{-4.0, -0.6, -0.9};

geo_nee RightEdge(double heading = kHeading)
{
  return At(kLeftEdge, heading, Local{0.0, 0.0, kWidth});
}

void ExpectOffsets(const ImplementOffsets& o, const Local& expected, const char* what)
{
  EXPECT_NEAR(o.ahead, expected.ahead, kTol) << what;
  EXPECT_NEAR(o.above, expected.above, kTol) << what;
  EXPECT_NEAR(o.right, expected.right, kTol) << what;
}

void ExpectPlan(const ImplementOffsets& o, const Local& expected, const char* what)
{
  EXPECT_NEAR(o.ahead, expected.ahead, kTol) << what;
  EXPECT_NEAR(o.right, expected.right, kTol) << what;
}

class ImplementCalibrateWizardTest : public CalibrationFixture {
protected:
  // The sheet as the pages leave it for the laid-out machine: both sensors observed, the left edge
  // measured through a local offset, the right edge directly, the heading reference 10 m ahead of
  // the left sensor, the tracks typed in two-dimensionally (track 2 through an offset of its own).
  void Measure(CImplementCalibrateWizard& sheet, double heading = kHeading)
  {
    const geo_nee left = At(kLeftEdge, heading, kLeftSensor);
    sheet.m_leftSensorPosition = Point(left);
    sheet.m_rightSensorPosition = Point(At(RightEdge(heading), heading, kRightSensor));

    const Local toEdge{0.1, -0.05, 0.2};
    ImplementMeasurement& m0 = sheet.m_measurements[implcal_LeftEdge];
    m0.position = Point(At(kLeftEdge, heading, Local{-toEdge.ahead, -toEdge.above, -toEdge.right}));
    m0.ahead = toEdge.ahead;
    m0.above = toEdge.above;
    m0.right = toEdge.right;
    ImplementMeasurement& m1 = sheet.m_measurements[implcal_RightEdge];
    m1.position = Point(RightEdge(heading));
    m1.ahead = m1.above = m1.right = 0.0;

    const geo_nee ahead = At(left, heading, Local{10.0, 0.0, 0.0});
    sheet.m_measurements[implcal_HeadingReference].position = CGeoPoint(ahead.north, ahead.east, 0.0);

    Track(sheet, implcal_Track1, At(kLeftEdge, heading, kTrack1), Local{});
    const Local own{0.3, 0.0, 0.1};
    Track(sheet, implcal_Track2,
          At(At(RightEdge(heading), heading, kTrack2), heading, Local{-own.ahead, 0.0, -own.right}), own);
    Track(sheet, implcal_Track3, At(kLeftEdge, heading, kTrack3), Local{});
    Track(sheet, implcal_Track4, At(RightEdge(heading), heading, kTrack4), Local{});
  }
  static void Track(CImplementCalibrateWizard& sheet, int index, const geo_nee& at, const Local& own)
  {
    ImplementMeasurement& m = sheet.m_measurements[index];
    m.position = CGeoPoint(at.north, at.east, 0.0);
    m.ahead = own.ahead;
    m.above = 0.0;
    m.right = own.right;
  }
  static void Preset(CImplementCalibrateWizard& sheet, double width = 5.0)
  {
    for (ImplementOffsets& o : sheet.m_offsets)
      o = ImplementOffsets{9.0, 9.0, 9.0};
    sheet.m_width = width;
  }
  static void ExpectTracks(const CImplementCalibrateWizard& sheet)
  {
    ExpectPlan(sheet.m_offsets[implcal_Track1Offset], kTrack1, "track 1");
    ExpectPlan(sheet.m_offsets[implcal_Track2Offset], kTrack2, "track 2");
    ExpectPlan(sheet.m_offsets[implcal_Track3Offset], kTrack3, "track 3");
    ExpectPlan(sheet.m_offsets[implcal_Track4Offset], kTrack4, "track 4");
  }
};

// Two edges measured (mode 0) at several headings, the heading from the reference point: the
// layout comes back whatever way the machine faces.
TEST_F(ImplementCalibrateWizardTest, TwoEdgesGiveTheLayoutAtAnyHeading)
{
  for (double heading : {0.0, kHeading, 2.5, 4.0, 5.9}) {
    SCOPED_TRACE(heading);
    CImplementCalibrateWizard sheet(implcal_TwoEdges);
    Preset(sheet);
    Measure(sheet, heading);
    sheet.m_defaultHeading = heading + 1.0; // the reference point wins
    EXPECT_TRUE(Answering([&] { sheet.Calculate(); }).empty());
    ExpectOffsets(sheet.m_offsets[implcal_LeftSensor], kLeftSensor, "left sensor");
    ExpectOffsets(sheet.m_offsets[implcal_RightSensor], kRightSensor, "right sensor");
    EXPECT_NEAR(sheet.m_width, kWidth, kTol);
    ExpectTracks(sheet);
  }
}

// Without a heading reference the machine's heading is taken.
TEST_F(ImplementCalibrateWizardTest, NoReferencePointTakesTheDefaultHeading)
{
  CImplementCalibrateWizard sheet(implcal_TwoEdges);
  Measure(sheet);
  sheet.m_measurements[implcal_HeadingReference].position = CGeoPoint();
  sheet.m_defaultHeading = kHeading;
  sheet.Calculate();
  ExpectOffsets(sheet.m_offsets[implcal_LeftSensor], kLeftSensor, "left sensor");
  EXPECT_NEAR(sheet.m_width, kWidth, kTol);
}

// Mode 0 with edges not measured: the sensors' offsets stay as preset and the edges are placed
// from the sensors by them; with the true presets, the tracks and (with one edge measured) the
// width come out right.
TEST_F(ImplementCalibrateWizardTest, EdgesNotMeasuredArePlacedByThePresetOffsets)
{
  struct Case {
    const char* name;
    bool leftMeasured, rightMeasured;
    double expectedWidth;
  };
  const Case cases[] = {
      {"no edge", false, false, 5.0},
      {"right edge only", false, true, kWidth},
      {"left edge only", true, false, kWidth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CImplementCalibrateWizard sheet(implcal_TwoEdges);
    Measure(sheet);
    sheet.m_offsets[implcal_LeftSensor] =
        ImplementOffsets{kLeftSensor.ahead, kLeftSensor.above, kLeftSensor.right};
    sheet.m_offsets[implcal_RightSensor] =
        ImplementOffsets{kRightSensor.ahead, kRightSensor.above, kRightSensor.right};
    sheet.m_width = 5.0;
    if (!c.leftMeasured)
      sheet.m_measurements[implcal_LeftEdge] = ImplementMeasurement{};
    if (!c.rightMeasured)
      sheet.m_measurements[implcal_RightEdge] = ImplementMeasurement{};
    sheet.Calculate();
    ExpectOffsets(sheet.m_offsets[implcal_LeftSensor], kLeftSensor, "left sensor");
    ExpectOffsets(sheet.m_offsets[implcal_RightSensor], kRightSensor, "right sensor");
    EXPECT_NEAR(sheet.m_width, c.expectedWidth, kTol);
    ExpectTracks(sheet);
  }
}

// Tracks that were not measured keep what the machine preset.
TEST_F(ImplementCalibrateWizardTest, UnmeasuredTracksKeepTheirPresets)
{
  CImplementCalibrateWizard sheet(implcal_TwoEdges);
  Preset(sheet);
  Measure(sheet);
  sheet.m_measurements[implcal_Track3] = ImplementMeasurement{};
  sheet.m_measurements[implcal_Track4] = ImplementMeasurement{};
  sheet.Calculate();
  ExpectPlan(sheet.m_offsets[implcal_Track1Offset], kTrack1, "track 1");
  ExpectOffsets(sheet.m_offsets[implcal_Track3Offset], Local{9.0, 9.0, 9.0}, "track 3");
  ExpectOffsets(sheet.m_offsets[implcal_Track4Offset], Local{9.0, 9.0, 9.0}, "track 4");
}

// A local offset left empty on a page counts as none (an unset component must not turn the whole
// measured point into a vector).
TEST_F(ImplementCalibrateWizardTest, AnEmptyLocalOffsetCountsAsNone)
{
  CImplementCalibrateWizard sheet(implcal_TwoEdges);
  Measure(sheet);
  ImplementMeasurement& m0 = sheet.m_measurements[implcal_LeftEdge];
  m0.position = Point(At(kLeftEdge, kHeading, Local{-0.1, 0.0, 0.0}));
  m0.ahead = 0.1;
  m0.above = GEO_UNSET;
  m0.right = GEO_UNSET;
  sheet.Calculate();
  ExpectOffsets(sheet.m_offsets[implcal_LeftSensor], kLeftSensor, "left sensor");
  EXPECT_NEAR(sheet.m_width, kWidth, kTol);
}

// Mode 1: the right edge is the left one, so the right sensor is measured from the same edge and
// the width (edge to itself) stays.
TEST_F(ImplementCalibrateWizardTest, SingleEdgeTakesBothSensorsFromTheOneEdge)
{
  CImplementCalibrateWizard sheet(implcal_SingleEdge);
  Preset(sheet, 7.5);
  Measure(sheet);
  sheet.m_measurements[implcal_RightEdge] = ImplementMeasurement{};
  sheet.Calculate();
  EXPECT_EQ(sheet.m_measurements[implcal_RightEdge].ahead, sheet.m_measurements[implcal_LeftEdge].ahead);
  EXPECT_TRUE(sheet.m_measurements[implcal_RightEdge].position.Ok3DGrid());
  ExpectOffsets(sheet.m_offsets[implcal_LeftSensor], kLeftSensor, "left sensor");
  ExpectOffsets(sheet.m_offsets[implcal_RightSensor],
                Local{kRightSensor.ahead, kRightSensor.above, kRightSensor.right + kWidth}, "right sensor");
  EXPECT_EQ(sheet.m_width, 7.5);
}

// Mode 2: heading and cross slope from the two edges, on level ground and across a slope.
TEST_F(ImplementCalibrateWizardTest, RearPerpendicularTakesTheFrameFromTheEdges)
{
  for (double heading : {0.0, kHeading, 3.3}) {
    SCOPED_TRACE(heading);
    CImplementCalibrateWizard sheet(implcal_RearPerpendicular);
    Preset(sheet);
    sheet.m_width = GEO_UNSET;
    Measure(sheet, heading);
    sheet.m_measurements[implcal_LeftEdge].position = Point(kLeftEdge);
    sheet.m_measurements[implcal_LeftEdge].ahead = 0.0;
    sheet.m_measurements[implcal_LeftEdge].above = 0.0;
    sheet.m_measurements[implcal_LeftEdge].right = 0.0;
    sheet.m_measurements[implcal_Track2].ahead = 0.0;
    sheet.m_measurements[implcal_Track2].right = 0.0;
    sheet.m_measurements[implcal_Track2].position = Point(At(RightEdge(heading), heading, kTrack2));
    EXPECT_TRUE(Answering([&] { sheet.Calculate(); }).empty());
    ExpectOffsets(sheet.m_offsets[implcal_LeftSensor], kLeftSensor, "left sensor");
    ExpectOffsets(sheet.m_offsets[implcal_RightSensor], kRightSensor, "right sensor");
    EXPECT_NEAR(sheet.m_width, kWidth, kTol);
    ExpectTracks(sheet);
  }

  CImplementCalibrateWizard sloped(implcal_RearPerpendicular);
  Measure(sloped);
  sloped.m_measurements[implcal_LeftEdge] = ImplementMeasurement{0.0, 0.0, 0.0, Point(kLeftEdge)};
  geo_nee high = RightEdge();
  high.elev += 0.6;
  sloped.m_measurements[implcal_RightEdge].position = Point(high);
  sloped.Calculate();
  EXPECT_NEAR(sloped.m_width, std::sqrt(kWidth * kWidth + 0.36), kTol);
}

// Checks that stop the calculation: the warning, and offsets and width as they were.
TEST_F(ImplementCalibrateWizardTest, FailedChecksWarnAndChangeNothing)
{
  struct Case {
    const char* name;
    int mode;
    std::function<void(CImplementCalibrateWizard&)> change;
    const wchar_t* warning;
  };
  const Case cases[] = {
      {"heading reference on the left sensor", implcal_TwoEdges,
       [](CImplementCalibrateWizard& s) {
         CGeoPoint& left = s.m_leftSensorPosition;
         s.m_measurements[implcal_HeadingReference].position =
             CGeoPoint(left.Northing() + 0.00005, left.Easting(), 0.0);
       },
       L"Warning|Invalid input: Heading measurement to close to original. Please measure again!"},
      {"edges within 0.0001", implcal_RearPerpendicular,
       [](CImplementCalibrateWizard& s) {
         s.m_measurements[implcal_RightEdge].position =
             Point(geo_nee{kLeftEdge.north + 0.00009, kLeftEdge.east, kLeftEdge.elev});
         s.m_measurements[implcal_LeftEdge].position = Point(kLeftEdge);
       },
       L"Warning|Invalid input: Measurements are to close together. Please measure again!"},
      {"ahead difference beyond the edges' distance", implcal_RearPerpendicular,
       [](CImplementCalibrateWizard& s) {
         s.m_measurements[implcal_LeftEdge].ahead = 7.0;
         s.m_measurements[implcal_RightEdge].ahead = 0.0;
       },
       L"Warning|Invalid input: Measurements are to close together. Please measure again!"},
      {"right offsets overlapping the width", implcal_RearPerpendicular,
       [](CImplementCalibrateWizard& s) {
         s.m_measurements[implcal_LeftEdge].right = 3.5;
         s.m_measurements[implcal_RightEdge].right = -2.5;
       },
       L"Warning|Invalid input: Offsets on the measurements overlap. Please measure again with reduced "
       L"offsets!"},
      {"offsets moving the edges together without a width", implcal_RearPerpendicular,
       [](CImplementCalibrateWizard& s) {
         s.m_width = GEO_UNSET;
         s.m_measurements[implcal_LeftEdge].right = 3.0;
         s.m_measurements[implcal_RightEdge].right = -3.3;
       },
       L"Warning|Invalid input: Offset measurements have moved to close together. Please measure again with "
       L"reduced offsets!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CImplementCalibrateWizard sheet(c.mode);
    Measure(sheet);
    Preset(sheet, 5.0);
    c.change(sheet);
    const double width = sheet.m_width;
    const std::vector<std::wstring> shown = Answering([&] { sheet.Calculate(); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], c.warning);
    for (const ImplementOffsets& o : sheet.m_offsets)
      ExpectOffsets(o, Local{9.0, 9.0, 9.0}, "offsets");
    EXPECT_EQ(sheet.m_width, width);
  }
}

// The overlap check is strict at its threshold: width plus difference of exactly 0.0001 and more
// passes (only the width matters, so the edges' real distance is kept).
TEST_F(ImplementCalibrateWizardTest, OverlapCheckOnlyBelowTheThreshold)
{
  CImplementCalibrateWizard sheet(implcal_RearPerpendicular);
  Measure(sheet);
  sheet.m_measurements[implcal_LeftEdge] = ImplementMeasurement{0.0, 0.0, 0.0, Point(kLeftEdge)};
  sheet.m_measurements[implcal_LeftEdge].right = 1.0;
  sheet.m_measurements[implcal_RightEdge].right = -1.0;
  sheet.m_width = 2.01;
  EXPECT_TRUE(Answering([&] { sheet.Calculate(); }).empty());
  EXPECT_TRUE(std::isfinite(sheet.m_width));
}

// Observing a sensor: three measurements within its static limits, the position taken on
// success, an error and the old position otherwise.
TEST_F(ImplementCalibrateWizardTest, SensorObservationFillsThePositionOrWarns)
{
  CImplementCalibrateWizard sheet(implcal_TwoEdges);
  ObservingSensor sensor;
  sensor.observed = CGeoPoint(10.0, 20.0, 30.0);
  sheet.ReadLeftSensorPosition(&sensor);
  ASSERT_EQ(sensor.requests.size(), 1u);
  EXPECT_EQ(sensor.requests[0].requiredCount, 3);
  EXPECT_EQ(sensor.requests[0].maxHorizontalPrecision, 0.025);
  EXPECT_EQ(sensor.requests[0].maxVerticalPrecision, 0.04);
  EXPECT_FALSE(sensor.requests[0].reduceBySensorHeight);
  EXPECT_FALSE(sensor.requests[0].moveToPrimaryPOI);
  EXPECT_NEAR(sheet.m_leftSensorPosition.Elevation(), 30.0, kTol);

  sensor.observed.reset();
  EXPECT_EQ(Answering([&] { sheet.ReadLeftSensorPosition(&sensor); }),
            std::vector<std::wstring>{L"Error|Sensor Observation did not work"});
  EXPECT_NEAR(sheet.m_leftSensorPosition.Northing(), 10.0, kTol);

  // No sensor on the sheet: nothing is asked; the free function says so.
  EXPECT_TRUE(Answering([&] { sheet.ReadRightSensorPosition(nullptr); }).empty());
  CGeoPoint into(1.0, 2.0, 3.0);
  EXPECT_EQ(Answering([&] { ReadSensorPosition(nullptr, into); }),
            std::vector<std::wstring>{L"Error|Internal error: sensor not set"});
  EXPECT_NEAR(into.Northing(), 1.0, kTol);
}

} // namespace
} // namespace implcaltest::calculation
