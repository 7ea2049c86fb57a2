// The drill head: its three points, the feeder and bit lines they give, the dip and heading of
// the feeder, the planned dip, the head record round trip and the design met along the feeder.
#include "dovrel/implement/DrillHead.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "tessam/GeoNavIterator.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace implementtest;

namespace {

class DrillHead : public ::testing::Test {
protected:
  // Places the head at heading 0, then registers its points relative to that place. The collar is
  // the origin, and the top is the tip mirrored through it at 2.5 times the distance, which keeps
  // all three on one line: a tip at -2 gives a top at 5.
  void Pose(CDrillHead& head, CGeoPoint& at, double north, double east, double elev)
  {
    head.UpdateTrans(at, L"", 0.0, 0.0, false, 0.0, 0.0);
    CGeoPoint collar(0, 0, 0), tip(north, east, elev), top(-north * 2.5, -east * 2.5, -elev * 2.5);
    head.UpdatePOIs(collar, tip, top);
  }
  std::unique_ptr<CXMLMachineFile> file_ = EmptyMachineFile();
};

} // namespace

TEST_F(DrillHead, AFreshHeadListsOnlyItsCollar)
{
  CDrillHead head(L"Feeder", *file_);
  EXPECT_EQ(head.Identifier(), L"Drill Feeder");
  EXPECT_EQ(head.GetPrimaryPOIName(), CDrillHead::kCollar);
  EXPECT_EQ(head.BitmapID(), 15015u);
  EXPECT_EQ(head.SensorOffsetAbove(), 0.0);
  std::vector<CString> names;
  head.GetPOINames(names);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], CDrillHead::kCollar);
  CGeoPoint p;
  // The tip and the top of the frame can be asked for by name even though the list of names leaves
  // them out.
  EXPECT_TRUE(head.GetPOI(CDrillHead::kTip, p, false));
  EXPECT_TRUE(head.GetPOI(CDrillHead::kTopOfFrame, p, false));
  EXPECT_TRUE(head.SingleEdge());
  EXPECT_FALSE(head.SlopeFixed());
}

TEST_F(DrillHead, ThePointsGiveTheFeederTheBitAndTheDip)
{
  CDrillHead head(L"Feeder", *file_);
  CGeoPoint collar(0, 0, 0), tip(0, 0, -2), top(0, 0, 5);
  head.UpdatePOIs(collar, tip, top);
  // The feeder runs downwards, from the top of the frame to the collar, and the bit ends at the
  // tip. Dip is measured from the vertical, so this upright head gives 0.
  EXPECT_EQ(head.Feeder().StartPt().Elevation(), 5.0);
  EXPECT_EQ(head.Feeder().EndPt().Elevation(), 0.0);
  EXPECT_EQ(head.Bit().EndPt().Elevation(), -2.0);
  EXPECT_EQ(head.DrillTip().Elevation(), -2.0);
  EXPECT_EQ(head.Collar().Elevation(), 0.0);
  EXPECT_NEAR(head.DipAngle(), 0.0, kTight);
  double dip = 1;
  ASSERT_TRUE(head.GetMainSlope(dip));
  EXPECT_NEAR(dip, 0.0, kTight);
}

TEST_F(DrillHead, AFeederThirtyDegreesOffVerticalDipsAPiSixth)
{
  // The dip must not depend on the heading. The last heading is larger than pi and has to come
  // back as 3.5, not wrapped to a negative angle.
  for (double heading : {0.0, 1.0, 3.5}) {
    CDrillHead head(L"Feeder", *file_);
    CGeoPoint at(100, 100, 20);
    head.UpdateTrans(at, L"", 0.0, 0.0, false, heading, 0.0);
    // The top of the frame 5 m up the feeder, which leans 30 degrees backwards.
    CGeoPoint collar(0, 0, 0), tip(1, 0, -std::sqrt(3.0)), top(-2.5, 0, 5 * std::cos(kPi / 6));
    head.UpdatePOIs(collar, tip, top);
    EXPECT_NEAR(head.DipAngle(), kPi / 6, kTight) << heading;
    double h = 0;
    ASSERT_TRUE(head.GetHeading(h));
    EXPECT_NEAR(h, heading, kTight);
  }
}

TEST_F(DrillHead, ThePlannedDipComesFromTheNavigationTarget)
{
  CDrillHead head(L"Feeder", *file_);
  EXPECT_EQ(head.DesignMainfall(), kUnset);
  // The target goes 1 across and the root of 3 down, so its angle from the vertical is atan(1 /
  // 1.732), a sixth of pi. Until a target is set the planned dip is kUnset.
  CGeoPoint from(0, 0, 10), to(0, 1, 10 - std::sqrt(3.0));
  CGeoLine target(from, to);
  head.NavigationIterator()->SetTargetLine(target);
  EXPECT_NEAR(head.DesignMainfall(), kPi / 6, kTight);
}

TEST_F(DrillHead, TheHeadRecordComesBackAndKeepsItsOtherFlags)
{
  XMLDrillHead in;
  in.Name = L"Tophammer";
  in.Flags = 0x3;
  in.HeadPivotToTip = 2.1;
  in.HeadPivotToTopOfFrame = 4.2;
  in.TiltPivotOffset = 0.31;
  in.TiltPivotOffsetX = 0.07;
  in.TiltPivotRotationOffset = 0.05;
  in.ShaftOffsetX = 0.4;
  in.ShaftOffsetY = 0.6;
  in.ExtendingOffset = 0.9;
  in.DistanceSensor.Name = L"Extension";
  in.DistanceSensor.NodeID = 12;
  in.TiltSensor.Name = L"Head";
  CDrillHead head(L"Feeder", *file_);
  head.UpdateHeadInfo(in);
  EXPECT_TRUE(head.IsTilting());
  EXPECT_TRUE(head.IsExtending());
  // The names do not line up: TiltPivotLength() returns the record's TiltPivotOffset, and
  // TiltPivotOffset() returns its TiltPivotOffsetX. The two fields hold different values here, so
  // swapping them would fail.
  EXPECT_EQ(head.TiltPivotLength(), 0.31);
  EXPECT_EQ(head.TiltPivotOffset(), 0.07);
  EXPECT_EQ(head.HeadHeightAbovePivot(), 4.2);
  XMLDrillHead out;
  // Export changes only the two low bits, which belong to the head. The 0x4 already in the record
  // survives both when the head sets its bits, giving 0x7, and when it clears them, giving 0x4
  // from 0x7.
  out.Flags = 0x4;
  head.ExportHeadInfo(out);
  EXPECT_EQ(out.Flags, 0x7);
  // Takes the foreign bit out again so that the whole record can be compared with the one put in.
  out.Flags = 0x3;
  EXPECT_EQ(out, in);
  in.Flags = 0;
  head.UpdateHeadInfo(in);
  out.Flags = 0x7;
  head.ExportHeadInfo(out);
  EXPECT_EQ(out.Flags, 0x4);
}

// The feeder is upright with its collar at 10, so the distance along it equals the difference in
// elevation: 10.3 - 10 = 0.3, and -0.3 for a surface below the collar.
TEST_F(DrillHead, TheDesignAlongTheFeederGivesTheDistanceStillToDrill)
{
  const struct {
    double surface, error;
  } cases[] = {{10.3, 0.3}, {9.7, -0.3}};
  for (const auto& c : cases) {
    Design design(0, 0, 20, 20, Plane{c.surface, 0, 0});
    CDrillHead head(L"Feeder", *file_);
    CGeoPoint at(10, 10, 10);
    Pose(head, at, 0, 0, -2);
    ASSERT_TRUE(head.CalcControlData(design.Iterator()));
    EXPECT_NEAR(head.GetLastCalcDz(), c.error, kTight) << c.surface;
    EXPECT_NEAR(head.GetSurfaceIntersectAtPPOI().EndPt().Elevation(), c.surface, kTight);
  }
  Design elsewhere(100, 100, 120, 120, Plane{10.0, 0, 0});
  CDrillHead head(L"Feeder", *file_);
  CGeoPoint at(10, 10, 10);
  Pose(head, at, 0, 0, -2);
  // When the feeder meets no design the call returns false, the error is kUnset and the
  // intersection line is not valid, so a caller can test any of the three.
  EXPECT_FALSE(head.CalcControlData(elsewhere.Iterator()));
  EXPECT_EQ(head.GetLastCalcDz(), kUnset);
  EXPECT_FALSE(head.GetSurfaceIntersectAtPPOI().Ok2DGrid());
}
