// The store of named points (listing, primary, case, transformation) and the offset controls
// that adjust a design slope.
#include "dovrel/implement/ImplementOffsetControl.h"
#include "dovrel/implement/PointsOfInterest.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "morvath/Geo7PTrans.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace implementtest;

TEST(PointStore, PointsWithoutADisplayStringAreFoundButNotListed)
{
  CPointsOfInterest store;
  EXPECT_FALSE(store.Set(L"", 5, CGeoPoint(0, 0, 0), nullptr, true, true));
  EXPECT_TRUE(store.Set(L"Hidden", 0, CGeoPoint(1, 2, 3), nullptr, false, true));
  EXPECT_TRUE(store.Set(L"Shown", 7, CGeoPoint(4, 5, 6), nullptr, false, true));
  EXPECT_TRUE(store.Set(L"Off", 8, CGeoPoint(4, 5, 6), nullptr, false, false));
  std::vector<CString> names;
  store.GetPOINames(names);
  // Two separate reasons keep a point off the list. Hidden has string id 0, and Off has an id but
  // a false last argument. Only Shown passes both conditions.
  EXPECT_EQ(names, (std::vector<CString>{L"Shown"}));
  CGeoPoint p;
  EXPECT_TRUE(store.Get(L"Hidden", p, false));
  EXPECT_EQ(p.Easting(), 2);
  EXPECT_EQ(store.GetStringID(L"Shown"), 7u);
  // An unknown name gives 0, the same number Hidden was stored with, so the id cannot tell whether
  // a point exists. Get answers that.
  EXPECT_EQ(store.GetStringID(L"Nowhere"), 0u);
}

TEST(PointStore, OnlyTheFirstPrimaryRequestTakesAndNamesAreCaseSensitive)
{
  CPointsOfInterest store;
  CString primary;
  EXPECT_FALSE(store.GetPrimaryName(primary));
  store.Set(L"a", 1, CGeoPoint(1, 0, 0), nullptr, true, true);
  // The second request does not fail as a whole: the point A is stored beside a with its own
  // northing of 2, and only its wish to be primary is passed over. Moving the primary afterwards
  // takes SetPrimary.
  store.Set(L"A", 1, CGeoPoint(2, 0, 0), nullptr, true, true);
  ASSERT_TRUE(store.GetPrimaryName(primary));
  EXPECT_EQ(primary, L"a");
  CGeoPoint lower, upper;
  ASSERT_TRUE(store.Get(L"a", lower, false));
  ASSERT_TRUE(store.Get(L"A", upper, false));
  EXPECT_NE(lower.Northing(), upper.Northing());
  // SetPrimary accepts only a name the store holds, so b is refused.
  EXPECT_FALSE(store.SetPrimary(L"b"));
  EXPECT_TRUE(store.SetPrimary(L"A"));
  // A removed primary leaves its name: the primary point is gone until another is chosen.
  store.Remove(L"A");
  // The nines show that a failed GetPrimary leaves the caller's point as it was. A caller must
  // look at the result, because the point may still hold old coordinates.
  CGeoPoint gone(9, 9, 9);
  EXPECT_FALSE(store.GetPrimary(gone, false));
  EXPECT_EQ(gone.Northing(), 9);
  // Reset goes further than Remove: it forgets the primary's name as well as the points.
  store.Reset();
  EXPECT_FALSE(store.GetPrimaryName(primary));
  EXPECT_FALSE(store.Get(L"a", gone, false));
}

TEST(PointStore, TransformedPointsGoThroughTheirOwnersTransformation)
{
  CPointsOfInterest store;
  // The shift is given east first, but a CGeoPoint takes north first. So (1, 2, 3) moves to
  // northing 1 + 20 = 21, easting 2 + 10 = 12 and elevation 3 + 1 = 4.
  CGeo7PTrans shift(10.0, 20.0, 1.0); // east, north, elevation
  store.Set(L"Moved", 1, CGeoPoint(1, 2, 3), &shift, false, true);
  store.Set(L"Plain", 1, CGeoPoint(1, 2, 3), nullptr, false, true);
  CGeoPoint moved, plain;
  ASSERT_TRUE(store.Get(L"Moved", moved, true));
  EXPECT_NEAR(moved.Northing(), 21, kTight);
  EXPECT_NEAR(moved.Easting(), 12, kTight);
  EXPECT_NEAR(moved.Elevation(), 4, kTight);
  // A point stored without a transformation still answers true when the transformed position is
  // asked for, and gives its plain coordinates.
  ASSERT_TRUE(store.Get(L"Plain", plain, true));
  EXPECT_EQ(plain.Northing(), 1);
  UINT id = 0;
  CGeo7PTrans copy;
  // This overload also hands out the string id and, through the last argument, a copy of the
  // owner's transformation, whose ShiftX is the east shift of 10.0.
  ASSERT_TRUE(store.Get(L"Moved", id, moved, false, &copy));
  EXPECT_EQ(copy.ShiftX(), 10.0);
}

TEST(OffsetControl, EachTypeAdjustsTheSlopeItsOwnWay)
{
  // Slopes are angles in radians. SLOPE adds its offset, 0.05 + 0.1 = 0.15, and lifts by tan(0.1)
  // over the span of 2.0, about 0.2007. HEIGHT adds the angle whose tangent is height over span:
  // 0.1 over 0.1 adds kPi / 4, and a height of -0.1 subtracts it. FIXED drops the incoming 0.3 and
  // answers 0.02.
  const struct {
    ImplementOffsetType type;
    double slopeOffset, height, fixed, span, slopeIn, slopeOut, elevation;
  } cases[] = {
      {IMPLEMENT_OFFSET_NONE, 0.1, 0.1, 0.1, 2.0, 0.05, 0.05, 0.0},
      {IMPLEMENT_OFFSET_SLOPE, 0.1, 0.0, 0.0, 2.0, 0.05, 0.15, std::tan(0.1) * 2.0},
      {IMPLEMENT_OFFSET_HEIGHT, 0.0, 0.1, 0.0, 0.1, 0.05, 0.05 + kPi / 4, 0.1},
      {IMPLEMENT_OFFSET_HEIGHT, 0.0, -0.1, 0.0, 0.1, 0.05, 0.05 - kPi / 4, -0.1},
      {IMPLEMENT_OFFSET_HEIGHT, 0.0, 0.1, 0.0, 0.0, 0.05, 0.05, 0.1},
      {IMPLEMENT_OFFSET_HEIGHT, 0.0, 0.1, 0.0, -1.0, 0.05, 0.05, 0.1},
      {IMPLEMENT_OFFSET_FIXED, 0.0, 0.0, 0.02, 2.0, 0.3, 0.02, 0.0},
  };
  // With a span of 0.0 or -1.0 there is no angle to work out from the height, so the slope comes
  // back as given, while the elevation offset is still the full 0.1.
  for (const auto& c : cases) {
    CImplementOffsetControl control;
    control.SetControlType(c.type);
    // The three offsets are stored whatever the type, and the type alone picks the one that
    // counts. The NONE row sets them all to 0.1 and still expects the slope 0.05 and no elevation
    // offset.
    control.SetSlopeOffset(c.slopeOffset);
    control.SetHeightOffset(c.height);
    control.SetFixedOffset(c.fixed);
    EXPECT_NEAR(control.ApplySlopeOffset(c.slopeIn, c.span), c.slopeOut, kTight) << c.type << " " << c.span;
    EXPECT_NEAR(control.GetAppliedElevationOffset(c.span), c.elevation, kTight) << c.type;
  }
}

TEST(OffsetControl, TheBaseElevationOffsetTakesNoPartInEquality)
{
  CImplementOffsetControl a, b;
  // A caller that uses != to notice a change will not see this value move; it has to compare the
  // base elevation offset itself.
  b.SetBaseElevationOffset(0.5);
  EXPECT_TRUE(a == b);
  b.SetFixedOffset(0.01);
  EXPECT_TRUE(a != b);
}

TEST(OffsetControl, ACopyTakesEveryValueTheBaseElevationOffsetIncluded)
{
  CImplementOffsetControl original;
  original.SetControlType(IMPLEMENT_OFFSET_HEIGHT);
  original.SetSlopeOffset(0.01);
  original.SetHeightOffset(-0.2);
  original.SetFixedOffset(0.03);
  original.SetBaseElevationOffset(0.4);
  CImplementOffsetControl copy(original), assigned;
  assigned = original;
  // The equality check cannot prove that the base elevation offset was copied, since the operator
  // leaves it out, so that value is read separately at the end. The list holds addresses because a
  // list of objects would copy the controls once more.
  for (const CImplementOffsetControl* c : {&copy, &assigned}) {
    EXPECT_TRUE(*c == original);
    EXPECT_EQ(c->GetControlType(), IMPLEMENT_OFFSET_HEIGHT);
    EXPECT_EQ(c->GetSlopeOffset(), 0.01);
    EXPECT_EQ(c->GetHeightOffset(), -0.2);
    EXPECT_EQ(c->GetFixedOffset(), 0.03);
    EXPECT_EQ(c->GetBaseElevationOffset(), 0.4);
  }
}
