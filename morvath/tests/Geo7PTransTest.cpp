/*
 * Checks the seven-parameter transformation: points moved forward and back, the null state,
 * inversion, separate axis scales, vector rotation, Euler angles, copying and shared use. Points
 * are written north, east, elevation, while shifts, row scales and vectors run east, north,
 * elevation, so expected values can look swapped. A positive turn about the vertical takes north
 * towards east.
 */
#include "morvath/Geo7PTrans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

void ExpectPoint(const geo_nee& p, const geo_nee& expected, double tol, const char* label)
{
  EXPECT_NEAR(p.north, expected.north, tol) << label;
  EXPECT_NEAR(p.east, expected.east, tol) << label;
  EXPECT_NEAR(p.elev, expected.elev, tol) << label;
}

} // namespace

TEST(Geo7PTrans, NullTransformationsLeavePointsUnchanged)
{
  // Without rotation or shift the origin cancels out, and a row scale of 0 or 1 beside a scale of
  // 1 changes nothing, so these forms must all count as null.
  std::vector<CGeo7PTrans> nulls;
  nulls.emplace_back();
  nulls.emplace_back(geo_nee{10, 20, 30}, 0, 0, 0, 0, 0, 0, 1, 0, 0);
  nulls.emplace_back(geo_nee{10, 20, 30}, 0, 0, 0, 0, 0, 0, 1, 1, 1);
  nulls.emplace_back(0.0, 0.0, 0.0);
  for (CGeo7PTrans& t : nulls) {
    EXPECT_TRUE(t.IsNullTransform());
    geo_nee p{1, 2, 3};
    t.Transform(p);
    ExpectPoint(p, {1, 2, 3}, 0, "transform");
    t.Untransform(p);
    ExpectPoint(p, {1, 2, 3}, 0, "untransform");
  }
}

TEST(Geo7PTrans, DocumentedMovesAndExactRoundTrips)
{
  struct Case {
    const char* label;
    CGeo7PTrans t;
    geo_nee in;
    geo_nee out;
  };
  // In the first case (101, 200) lies one metre north of the origin; the quarter turn puts it one
  // metre east, at (100, 201). In the second the shifts 1, 2, 3 go to east, north and elevation,
  // which gives north 12 and east 11.
  std::vector<Case> cases;
  cases.push_back(
      {"rotation about origin", CGeo7PTrans(geo_nee{100, 200, 0}, kPi / 2), {101, 200, 5}, {100, 201, 5}});
  cases.push_back({"pure shift", CGeo7PTrans(1.0, 2.0, 3.0), {10, 10, 10}, {12, 11, 13}});
  cases.push_back(
      {"scale about origin", CGeo7PTrans(geo_nee{0, 0, 0}, 0, 0, 0, 0, 0, 0, 2, 0, 0), {1, 2, 3}, {2, 4, 6}});
  for (Case& c : cases) {
    geo_nee p = c.in;
    c.t.Transform(p);
    ExpectPoint(p, c.out, 1e-9, c.label);
    c.t.Untransform(p);
    ExpectPoint(p, c.in, 1e-9, c.label);
  }
  CGeo7PTrans full(geo_nee{5000, 3000, 100}, 1e-5, -2e-5, 0.3, 10, -20, 5, 1.0001, 0, 0);
  geo_nee p{5100, 2900, 150};
  full.Transform(p);
  full.Untransform(p);
  ExpectPoint(p, {5100, 2900, 150}, 1e-9, "seven parameters");
}

TEST(Geo7PTrans, InvertSwapsDirectionsAndTwiceRestoresThem)
{
  CGeo7PTrans t(geo_nee{0, 0, 0}, kPi / 2);
  t.Invert();
  EXPECT_TRUE(t.IsInverted());
  geo_nee p{0, 1, 0}; // one metre east
  t.Transform(p);     // the reverse step turns it back to north
  ExpectPoint(p, {1, 0, 0}, 1e-12, "inverted");
  t.Invert();
  EXPECT_FALSE(t.IsInverted());
  geo_nee q{1, 0, 0};
  t.Transform(q);
  ExpectPoint(q, {0, 1, 0}, 1e-12, "restored");
}

TEST(Geo7PTrans, PointsWithAnUnsetFieldPassUnchanged)
{
  // These parameters would move a complete point; one unset field must hold back the other two
  // coordinates as well, in both directions.
  CGeo7PTrans t(geo_nee{0, 0, 0}, 0.2, 0.1, 0.3, 1, 2, 3, 1.1, 0, 0);
  for (geo_nee p : {geo_nee{GEO_UNSET, 1, 1}, geo_nee{1, GEO_UNSET, 1}, geo_nee{1, 1, GEO_UNSET}}) {
    geo_nee q = p;
    t.Transform(q);
    t.Untransform(q);
    EXPECT_EQ(q.north, p.north);
    EXPECT_EQ(q.east, p.east);
    EXPECT_EQ(q.elev, p.elev);
  }
}

TEST(Geo7PTrans, RowScalesScaleEachAxis)
{
  // The scales 2, 3, 4 belong to east, north and elevation, so north becomes 3 and east 2; the
  // squared scale of 4 comes from the first one alone.
  CGeo7PTrans t(geo_nee{0, 0, 0}, 0, 0, 0, 0, 0, 0, 2, 3, 4);
  geo_nee p{1, 1, 1};
  t.Transform(p);
  ExpectPoint(p, {3, 2, 4}, 1e-12, "row scales");
  EXPECT_EQ(t.GetScaleSquared(), 4.0);
}

// A transformation with a scale of its own for each output axis, turned and shifted, about an
// origin: the reverse step takes a point back where it was, as it does with one scale, and so does
// an inverted one's forward step; the rotated vector of the inverted one is the reverse of the
// rotation. The expected forward result is the matrix product diag(s, sY, sZ) Rz Ry Rx (v - o) + t.
TEST(Geo7PTrans, RowScalesReverseToTheStartingPoint)
{
  struct Case {
    const char* label;
    double rotX, rotY, rotZ, scale, scaleY, scaleZ;
  };
  const Case cases[] = {
      {"row scales only", 0, 0, 0, 2, 3, 4},
      {"turned, north scaled", 0, 0, 0.7, 1, 1.5, 0},
      {"tilted, elevation scaled", 0.02, -0.03, -2.1, 0.9996, 0, 1.25},
      {"all three differ", 0.1, 0.2, 0.3, 1.0001, 0.9998, 0.5},
  };
  const geo_nee origin{5000, -3000, 100};
  const geo_nee start{5120.5, -2870.25, 142.0};
  for (const Case& c : cases) {
    CGeo7PTrans t(origin, c.rotX, c.rotY, c.rotZ, 10, -20, 5, c.scale, c.scaleY, c.scaleZ);
    // A row scale of 0 stands for the common scale: the second case works with 1, 1.5 and 1.
    const double s[3] = {c.scale, c.scaleY != 0 ? c.scaleY : c.scale, c.scaleZ != 0 ? c.scaleZ : c.scale};
    const double cx = std::cos(c.rotX), sx = std::sin(c.rotX), cy = std::cos(c.rotY), sy = std::sin(c.rotY);
    const double cz = std::cos(c.rotZ), sz = std::sin(c.rotZ);
    // Row 0 is east and row 1 north, so sz in the top row of rz carries north into east for a
    // positive turn.
    const double rx[3][3] = {{1, 0, 0}, {0, cx, sx}, {0, -sx, cx}};
    const double ry[3][3] = {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
    const double rz[3][3] = {{cz, sz, 0}, {-sz, cz, 0}, {0, 0, 1}};
    const double v[3] = {start.east - origin.east, start.north - origin.north, start.elev - origin.elev};
    double w[3], u[3], x[3];
    // The order is part of the expectation: X, then Y, then Z, with the row scales last. Scaling
    // before the turn would give another point where the scales differ.
    for (int r = 0; r < 3; ++r)
      w[r] = rx[r][0] * v[0] + rx[r][1] * v[1] + rx[r][2] * v[2];
    for (int r = 0; r < 3; ++r)
      u[r] = ry[r][0] * w[0] + ry[r][1] * w[1] + ry[r][2] * w[2];
    for (int r = 0; r < 3; ++r)
      x[r] = s[r] * (rz[r][0] * u[0] + rz[r][1] * u[1] + rz[r][2] * u[2]);
    const geo_nee moved{origin.north + x[1] - 20, origin.east + x[0] + 10, origin.elev + x[2] + 5};

    geo_nee p = start;
    t.Transform(p);
    ExpectPoint(p, moved, 1e-9, c.label);
    t.Untransform(p);
    ExpectPoint(p, start, 1e-9, c.label);

    t.Invert();
    geo_nee q = moved;
    t.Transform(q);
    ExpectPoint(q, start, 1e-9, c.label);
    // Only the shift is taken off here; the origin stays in because RotateVector subtracts it. The
    // result is the start offset v, not a position.
    geo_vector back{moved.east - 10, moved.north + 20, moved.elev - 5};
    t.RotateVector(back);
    EXPECT_NEAR(back.x, v[0], 1e-9) << c.label;
    EXPECT_NEAR(back.y, v[1], 1e-9) << c.label;
    EXPECT_NEAR(back.z, v[2], 1e-9) << c.label;
  }
}

TEST(Geo7PTrans, RotateVectorSubtractsOriginWithoutAddingItBack)
{
  CGeo7PTrans t(geo_nee{10, 20, 30}, kPi / 2);
  // Less the origin this is one east, none north, one up; the quarter turn takes east to south,
  // hence y = -1.
  geo_vector v{21, 10, 31}; // x east, y north
  t.RotateVector(v);
  EXPECT_NEAR(v.x, 0.0, 1e-12);
  EXPECT_NEAR(v.y, -1.0, 1e-12);
  EXPECT_NEAR(v.z, 1.0, 1e-12);
}

TEST(Geo7PTrans, EulerAnglesOfIdentityAreZeroAndMatrixIsCopied)
{
  CGeo7PTrans identity;
  double a = 1, b = 1, c = 1;
  EXPECT_TRUE(identity.GetEulerAnglesNED(a, b, c));
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 0.0);
  EXPECT_EQ(c, 0.0);

  CGeo7PTrans tilted(geo_nee{0, 0, 0}, 0.1, 0.2, 0.3, 0, 0, 0, 1, 0, 0);
  double m[3][3];
  tilted.GetKRot(m);
  // Element [2][0] of Rz Ry Rx is sin(rotY), since Rz leaves the third row alone. The second angle
  // is the arcsine of [2][1], here -cos(0.2) sin(0.1), which gives about -0.098.
  EXPECT_NEAR(m[2][0], std::sin(0.2), 1e-15);
  EXPECT_TRUE(tilted.GetEulerAnglesNED(a, b, c));
  EXPECT_NEAR(b, std::asin(m[2][1]), 1e-15);
}

TEST(Geo7PTrans, CopiesAreIndependentAndConcurrentUseIsSafe)
{
  CGeo7PTrans t(geo_nee{0, 0, 0}, 0.01, 0.02, 0.5, 1, 2, 3, 1.0002, 0, 0);
  CGeo7PTrans copy(t);
  t.Set(geo_nee{0, 0, 0}, 0, 0, 0, 0, 0, 0, 1, 0, 0);
  EXPECT_FALSE(copy.IsNullTransform());
  EXPECT_EQ(copy.RotZ(), 0.5);

  // One object shared by several threads: each result must equal the single-threaded one.
  geo_nee expected{100, 200, 300};
  copy.Transform(expected);
  std::vector<std::thread> threads;
  // One counter for each thread, so no two threads write the same element; they are read only
  // after the joins.
  std::vector<int> wrong(4, 0);
  for (int k = 0; k < 4; ++k)
    threads.emplace_back([&, k] {
      for (int i = 0; i < 20000; ++i) {
        geo_nee p{100, 200, 300};
        copy.Transform(p);
        if (p.north != expected.north || p.east != expected.east || p.elev != expected.elev)
          ++wrong[static_cast<size_t>(k)];
      }
    });
  for (auto& th : threads)
    th.join();
  for (int w : wrong)
    EXPECT_EQ(w, 0);
}
