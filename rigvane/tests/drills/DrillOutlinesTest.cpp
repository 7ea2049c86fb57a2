// The drill's outlines, scaled from its dimensions: body and cab in plan, cab, body, booms and
// tracks in profile, against their closed forms; the degenerate rigs (no antenna baseline, a
// secondary boom of no length, no secondary boom) and the 2D placement about the centre of
// rotation.
#include "rigvane/tests/drills/DrillTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace drill_outlines_test {

using drilltest::DrillFile;
using drilltest::DrillFileSpec;
using drilltest::OpenDrill;

constexpr double kTolerance = 1e-12;

struct Local {
  double ahead, right, up;
};

void ExpectOutline(const std::vector<CGeoPoint>& actual, const std::vector<Local>& expected, const char* what)
{
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    CGeoPoint p = actual[i];
    EXPECT_NEAR(p.Northing(), expected[i].ahead, kTolerance) << what << " point " << i;
    EXPECT_NEAR(p.Easting(), expected[i].right, kTolerance) << what << " point " << i;
    EXPECT_NEAR(p.Elevation(), expected[i].up, kTolerance) << what << " point " << i;
  }
}

// Main antenna 1 m behind and 0.5 m above the boom pivot's mirror (the pivot at (-1, 0, -0.5)),
// the auxiliary antenna 2 m to its right: baseline B = 2.2.
XMLDrill Dimensions(double boom, double secondary, WORD flags)
{
  XMLDrill record;
  record.BoomLength = boom;
  record.SecondaryBoomLength = secondary;
  record.Flags = flags;
  record.BoomPivotHeightAboveTracks = 2.0;
  record.MainOffsetAhead = 1.0;
  record.MainOffsetAbove = 0.5;
  record.AuxOffsetAhead = 1.0;
  record.AuxOffsetAbove = 0.5;
  record.AuxOffsetRight = 2.0;
  record.BoomPivotAheadOfCenterOfRotation = 3.0;
  record.BoomPivotRightOfCenterOfRotation = -0.25;
  return record;
}

std::unique_ptr<OpenDrill> RigOf(const XMLDrill& record) { return drilltest::DrillFromRecord(record); }

} // namespace drill_outlines_test

using namespace drill_outlines_test;

TEST(DrillOutlines, BodyCabAndTracksAgainstTheClosedForm)
{
  // L = 4, L2 = 0: O = 4, f = 0.6, g = 1.2, k = 0.06; B = 2.2, b = 1.1; s = 0.33, q = 0.55;
  // w = 0.2, u = 0.1, v = 0.2 - 0.1 * sqrt 3; pivot (-1, 0, -0.5), H = 2.
  const auto drill = RigOf(Dimensions(4.0, 0.0, 0));
  ExpectOutline(drill->OutlinePoints(CDrillMachine::kBodyPlan),
                {{0.2, 1.1, 0}, {-2.0, 1.1, 0}, {-2.0, -1.1, 0}, {0.2, -1.1, 0}}, "body plan");
  ExpectOutline(drill->OutlinePoints(CDrillMachine::kCabPlan),
                {{0.2, -0.42, 0}, {-0.9, -0.42, 0}, {-0.9, -1.1, 0}, {0.2, -1.1, 0}}, "cab plan");
  ExpectOutline(drill->OutlinePoints(CDrillMachine::kCabSide),
                {{-0.45, 0, -0.17}, {-0.725, 0, 0.93}, {-1.88, 0, 0.93}, {-1.88, 0, -0.17}}, "cab side");
  ExpectOutline(drill->OutlinePoints(CDrillMachine::kBodySide),
                {{-0.45, 0, -0.17}, {-0.45, 0, -1.47}, {-2.65, 0, -1.47}, {-2.65, 0, -0.17}}, "body side");

  const double w = 0.2, u = 0.1, v = 0.2 - 0.1 * std::sqrt(3.0);
  const double t1 = -0.45, t2 = -2.65, bottom = -2.5;
  const double t5 = bottom + w, t8 = t5 + w;
  ExpectOutline(drill->OutlinePoints(CDrillMachine::kTrackSide),
                {{t1, 0, bottom},
                 {t2, 0, bottom},
                 {t2 - u, 0, bottom + v},
                 {t2 - w + v, 0, bottom + u},
                 {t2 - w, 0, t5},
                 {t2 - w + v, 0, t5 + u},
                 {t2 - u, 0, t5 + w - v},
                 {t2, 0, t8},
                 {t2 + 0.88, 0, t8 + w / 2},
                 {t2 + 1.32, 0, t8 + w / 2},
                 {t1, 0, t8},
                 {t1 + u, 0, t5 + w - v},
                 {t1 + w - v, 0, t5 + u},
                 {t1 + w, 0, t5},
                 {t1 + w - v, 0, bottom + u},
                 {t1 + u, 0, bottom + v},
                 {t1, 0, bottom}},
                "tracks");
  // The boom plan outlines are the plan drawing's.
  EXPECT_TRUE(drill->OutlinePoints(CDrillMachine::kBoomPlan).empty());
  EXPECT_TRUE(drill->OutlinePoints(CDrillMachine::kSecondaryBoomPlan).empty());
  // The centre of rotation, a named point of the machine.
  ASSERT_EQ(drill->NamedPoints().count(CDrillMachine::kCenterOfRotation), 1u);
  CGeoPoint centre = drill->NamedPoints()[CDrillMachine::kCenterOfRotation];
  EXPECT_EQ(centre.Northing() + centre.Easting() + centre.Elevation(), 0.0);
}

TEST(DrillOutlines, TheBoomsInTheirOwnFrame)
{
  struct Case {
    const char* what;
    double boom, secondary;
    WORD flags;
    std::vector<Local> main, second;
  };
  const Case cases[] = {
      {"one curved boom",
       10.0,
       3.0,
       0,
       {{-0.25, 0, 0.83}, {3, 0, 2.5}, {4, 0, 2.5}, {9.97, 0, 0.35}, {10.17, 0, -0.08}, {9.77, 0, -0.35},
        {3.7, 0, 1}, {3.4, 0, 1}, {0.25, 0, -0.43}},
       {}},
      {"a pair of booms",
       10.0,
       4.0,
       2,
       {{-1, 0, 1}, {10.8, 0, 0.8}, {10.5, 0, -0.8}, {-1, 0, -1}},
       {{-0.32, 0, 0.8}, {4.2, 0, 0.6}, {4.2, 0, -0.6}, {-0.32, 0, -0.8}}},
      {"a secondary boom of no length: a vertical segment at its pivot",
       10.0,
       0.0,
       2,
       {{-1, 0, 1}, {10.8, 0, 0.8}, {10.5, 0, -0.8}, {-1, 0, -1}},
       {{0, 0, 0.8}, {0, 0, 0.6}, {0, 0, -0.6}, {0, 0, -0.8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto drill = RigOf(Dimensions(c.boom, c.secondary, c.flags));
    ExpectOutline(drill->OutlinePoints(CDrillMachine::kBoomSide), c.main, "boom");
    ExpectOutline(drill->OutlinePoints(CDrillMachine::kSecondaryBoomSide), c.second, "secondary boom");
  }
}

TEST(DrillOutlines, WithoutABaselineTheBodyCollapses)
{
  XMLDrill record = Dimensions(4.0, 0.0, 0);
  record.AuxOffsetRight = 0.0;
  const auto drill = RigOf(record);
  // B = 0: every body corner is one point, the cab a segment across.
  for (CGeoPoint p : drill->OutlinePoints(CDrillMachine::kBodyPlan)) {
    EXPECT_NEAR(p.Northing(), 0.2, kTolerance);
    EXPECT_NEAR(p.Easting(), 0.0, kTolerance);
  }
  ExpectOutline(drill->OutlinePoints(CDrillMachine::kCabPlan),
                {{0.2, -0.42, 0}, {0.2, -0.42, 0}, {0.2, 0, 0}, {0.2, 0, 0}}, "cab plan");
  // The tracks shrink to their two curved ends about one point.
  const std::vector<CGeoPoint> track = drill->OutlinePoints(CDrillMachine::kTrackSide);
  ASSERT_EQ(track.size(), 17u);
  CGeoPoint first = track[0], second = track[1], top = track[10], rearTop = track[7];
  EXPECT_NEAR(first.Northing(), second.Northing(), kTolerance);
  EXPECT_NEAR(top.Northing(), rearTop.Northing(), kTolerance);
  EXPECT_EQ(drill->OutlinePoints(CDrillMachine::kBoomSide).size(), 9u) << "the boom is not affected";
}

TEST(DrillOutlines, In2DTheyStandAboutTheCentreOfRotation)
{
  XMLDrill record = Dimensions(4.0, 0.0, 0);
  DrillFileSpec spec;
  spec.drill = &record;
  auto file = DrillFile(spec);
  auto drill = OpenDrill::FromFile(*file);
  drill->Enter2D(true);
  drill->Recompute();
  // The pivot at (3, -0.25, 0) from the record's offsets, not from the antenna's.
  CGeoPoint pivot = drill->Point(CDrillMachine::kBoomPivot);
  EXPECT_NEAR(pivot.Northing(), 3.0, kTolerance);
  EXPECT_NEAR(pivot.Easting(), -0.25, kTolerance);
  EXPECT_NEAR(pivot.Elevation(), 0.0, kTolerance);
  CGeoPoint corner = drill->OutlinePoints(CDrillMachine::kBodyPlan).at(0);
  EXPECT_NEAR(corner.Northing(), 3.0 + 1.2, kTolerance);
  EXPECT_NEAR(corner.Easting(), -0.25 + 1.1, kTolerance);
  for (CGeoPoint p : drill->OutlinePoints(CDrillMachine::kTrackSide))
    EXPECT_NEAR(p.Easting(), -0.25, kTolerance) << "in the vertical plane through the pivot";
  drill->Enter2D(false);
  drill->Recompute();
  EXPECT_NEAR(drill->Point(CDrillMachine::kBoomPivot).Northing(), -1.0, kTolerance);
}
