/*
 * Checks the horizontal adjustment (scale and turn about an origin, then a shift) and the vertical
 * one (a shift plus a tilted plane). Points go through Forward, are compared with worked values,
 * and return through Reverse; null adjustments, unset coordinates and a zero scale are covered
 * too.
 */
#include "morvath/GeoAdjustment.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {
constexpr double kPi = std::numbers::pi;
}

TEST(GeoHorizontalAdjustment, MovesPointsAsDocumentedAndReverseUndoesIt)
{
  struct Case {
    geo_nee origin;
    double scale, rotation, shiftNorth, shiftEast;
    geo_nee in, out;
  };
  // The second case turns one metre north into one metre east. The third doubles the ten metres
  // north of the origin, 110 to 120; the fourth only shifts, 11 + 3 and 22 - 4.
  const std::vector<Case> cases = {
      {{0, 0, 0}, 1, 0, 0, 0, {5, 7, 1}, {5, 7, 1}},
      {{0, 0, 0}, 1, kPi / 2, 0, 0, {1, 0, 3}, {0, 1, 3}},
      {{100, 100, 0}, 2, 0, 0, 0, {110, 100, 0}, {120, 100, 0}},
      {{10, 20, 0}, 1, 0, 3, -4, {11, 22, 0}, {14, 18, 0}},
      {{0, 0, 0}, 1.5, kPi, 0, 0, {2, 0, 0}, {-3, 0, 0}},
  };
  for (const Case& c : cases) {
    CGeoHorizontalAdjustment adj(c.origin, c.scale, c.rotation, c.shiftNorth, c.shiftEast);
    geo_nee p = c.in;
    adj.Forward(p);
    EXPECT_NEAR(p.north, c.out.north, 1e-12);
    EXPECT_NEAR(p.east, c.out.east, 1e-12);
    EXPECT_EQ(p.elev, c.in.elev);
    adj.Reverse(p);
    EXPECT_NEAR(p.north, c.in.north, 1e-9);
    EXPECT_NEAR(p.east, c.in.east, 1e-9);
  }
}

TEST(GeoHorizontalAdjustment, NullAndUnsetPointsPassUnchanged)
{
  CGeoHorizontalAdjustment identity({5, 5, 5}, 1, 0, 0, 0);
  EXPECT_TRUE(identity.IsNullTransform());
  CGeoHorizontalAdjustment moving({0, 0, 0}, 2, 0.3, 1, 1);
  EXPECT_FALSE(moving.IsNullTransform());
  for (geo_nee p : {geo_nee{GEO_UNSET, 4, 1}, geo_nee{4, GEO_UNSET, 1}}) {
    geo_nee q = p;
    moving.Forward(q);
    EXPECT_EQ(q.north, p.north);
    EXPECT_EQ(q.east, p.east);
    moving.Reverse(q);
    EXPECT_EQ(q.north, p.north);
    EXPECT_EQ(q.east, p.east);
  }
}

TEST(GeoHorizontalAdjustment, ZeroScaleHasNoReverseAndLeavesPointsAlone)
{
  CGeoHorizontalAdjustment collapse({0, 0, 0}, 0, 0, 1, 2);
  // A scale of 0 sends every position to one place, so there is nothing to divide back. The shift
  // of 1 and 2 must not be subtracted either.
  geo_nee p{10, 20, 0};
  collapse.Reverse(p);
  EXPECT_EQ(p.north, 10);
  EXPECT_EQ(p.east, 20);
}

TEST(GeoVerticalAdjustment, AddsShiftAndPlaneAndReverseSubtractsIt)
{
  CGeoVerticalAdjustment adj({0, 0, 0}, 0.5, 0.01, 0.0);
  geo_nee p{10, 0, 5};
  adj.Forward(p);
  EXPECT_DOUBLE_EQ(p.elev, 5.6);
  adj.Reverse(p);
  EXPECT_DOUBLE_EQ(p.elev, 5.0);

  // The slopes act on offsets from the origin: 10 m north at 0.02 adds 0.2, and 10 m west at -0.03
  // adds 0.3, so 50 becomes 49.5.
  CGeoVerticalAdjustment tilted({100, 200, 0}, -1, 0.02, -0.03);
  geo_nee q{110, 190, 50};
  tilted.Forward(q);
  EXPECT_NEAR(q.elev, 50 - 1 + 0.2 + 0.3, 1e-12);
}

TEST(GeoVerticalAdjustment, NullAdjustmentAndUnsetFieldsLeavePointsAlone)
{
  EXPECT_TRUE(CGeoVerticalAdjustment({0, 0, 0}, 0, 0, 0).IsNullTransform());
  // The slopes are 0, yet a point without north or east must still not receive the shift.
  CGeoVerticalAdjustment adj({0, 0, 0}, 1, 0, 0);
  for (geo_nee p : {geo_nee{1, 1, GEO_UNSET}, geo_nee{GEO_UNSET, 1, 3}, geo_nee{1, GEO_UNSET, 3}}) {
    geo_nee q = p;
    adj.Forward(q);
    EXPECT_EQ(q.elev, p.elev);
    adj.Reverse(q);
    EXPECT_EQ(q.elev, p.elev);
  }
}
