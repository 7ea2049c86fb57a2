#include "morvath/RedUruvoformation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
constexpr double kEarth = 6378137.0;

struct Similarity {
  double scale, rotation, shiftNorth, shiftEast;
  // E' = s(cos r E + sin r N) + tE, N' = s(-sin r E + cos r N) + tN.
  geo_nee Apply(const geo_nee& p, double elevShift) const
  {
    return {scale * (-std::sin(rotation) * p.east + std::cos(rotation) * p.north) + shiftNorth,
            scale * (std::cos(rotation) * p.east + std::sin(rotation) * p.north) + shiftEast,
            p.elev + elevShift};
  }
};

morvath_CalibrationPoint MakePoint(const std::wstring& name, const geo_llh& wgs84, const geo_nee& local,
                                   std::uint32_t flags)
{
  morvath_CalibrationPoint p{};
  std::wcsncpy(p.name, name.c_str(), 32);
  p.wgs84 = wgs84;
  p.local = local;
  p.alternate = p.projected = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
  p.hResidual = p.vResidual = GEO_UNSET;
  p.flags = flags | CALPT_HAS_WGS84;
  return p;
}

const std::vector<geo_llh>& SitePositions()
{
  static const std::vector<geo_llh> positions = {{47.3701 * kDeg, 8.5402 * kDeg, 410.0},
                                                 {47.3725 * kDeg, 8.5431 * kDeg, 415.5},
                                                 {47.3689 * kDeg, 8.5467 * kDeg, 420.2},
                                                 {47.3662 * kDeg, 8.5399 * kDeg, 408.7},
                                                 {47.3710 * kDeg, 8.5370 * kDeg, 412.1}};
  return positions;
}

// Local coordinates made from the stereographic plane about the points' mean position by a known
// similarity, so that a calibration must find exactly that similarity.
std::vector<morvath_CalibrationPoint> SimilarPoints(const Similarity& sim, double elevShift,
                                                    std::uint32_t flags, size_t count = 5)
{
  const std::vector<geo_llh> llh(SitePositions().begin(), SitePositions().begin() + static_cast<long>(count));
  geo_llh mean{0, 0, 0};
  for (const auto& p : llh) {
    mean.lat += p.lat / static_cast<double>(llh.size());
    mean.lon += p.lon / static_cast<double>(llh.size());
  }
  CGeoEllipsoid wgs84(6378137.0, 0.0033528106647474805);
  CGeoStereographic plane(mean, {0, 0, 0}, 1.0, wgs84);
  std::vector<morvath_CalibrationPoint> points;
  for (size_t i = 0; i < llh.size(); ++i) {
    geo_nee xy{};
    plane.Forward(llh[i], xy);
    points.push_back(MakePoint(L"P" + std::to_wstring(i + 1), llh[i], sim.Apply(xy, elevShift), flags));
  }
  return points;
}

void AddAll(CRedUruvoformation& t, const std::vector<morvath_CalibrationPoint>& points)
{
  for (const auto& p : points) {
    morvath_Error error = morvath_NoMemory;
    t.AddPoint(&p, &error);
  }
}

double GroundDistance(const geo_llh& a, const geo_llh& b)
{
  return kEarth * std::hypot(a.lat - b.lat, (a.lon - b.lon) * std::cos(a.lat));
}

constexpr std::uint32_t kHV = CALPT_HORIZONTAL | CALPT_VERTICAL;

} // namespace

TEST(RedUruvoformation, RecoversAKnownSimilarityWithZeroResiduals)
{
  // The iteration stops once its update is below 0.001 m, one arc minute and 1e-5 in scale, so
  // the parameters are exact to the square of the last update: to 1e-9 for site calibrations
  // (grid nearly aligned with the plane), to about 1e-8 when the rotation is large.
  struct Case {
    Similarity sim;
    double tolerance;   // scale and rotation
    double residualMax; // metres
  };
  const std::vector<Case> cases = {{{1.0, 0.0, 1000.0, 2000.0}, 1e-9, 1e-6},
                                   {{1.0003, 0.01, 5000.0, -300.0}, 1e-9, 1e-6},
                                   {{0.9996, -0.02, 0.0, 0.0}, 1e-9, 1e-6},
                                   {{1.0003, 0.25, 5000.0, -300.0}, 1e-8, 1e-5},
                                   {{1.5, 3.0, 123456.0, 654321.0}, 1e-8, 1e-5}};
  for (const Case& c : cases) {
    const Similarity& sim = c.sim;
    CRedUruvoformation t;
    AddAll(t, SimilarPoints(sim, -48.25, kHV));
    ASSERT_EQ(t.IsCalibrated(), 1) << sim.rotation;
    EXPECT_NEAR(t.HorizontalScale(), sim.scale, c.tolerance) << sim.rotation;
    EXPECT_NEAR(std::remainder(t.HorizontalRotation() - sim.rotation, 2 * kPi), 0.0, c.tolerance)
        << sim.rotation;
    EXPECT_NEAR(t.VerticalHeightAdjustment(), -48.25, 1e-6);
    EXPECT_LT(t.MaxHResidual(), c.residualMax) << sim.rotation;
    EXPECT_LT(t.MaxVResidual(), 1e-6);
    EXPECT_EQ(t.NumberOfCalibratedPoints(), 5);
    for (int i = 0; i < t.NumberOfPoints(); ++i) {
      geo_nee grid{};
      ASSERT_EQ(t.Forward(t.NthPoint(i)->wgs84, grid), 1);
      EXPECT_NEAR(grid.north, t.NthPoint(i)->local.north, c.residualMax);
      EXPECT_NEAR(grid.east, t.NthPoint(i)->local.east, c.residualMax);
      EXPECT_NEAR(grid.elev, t.NthPoint(i)->local.elev, 1e-6);
    }
  }
}

TEST(RedUruvoformation, ForwardThenReverseReturnsTheStart)
{
  CRedUruvoformation t;
  AddAll(t, SimilarPoints({1.0002, 0.4, 100.0, 200.0}, 3.0, kHV));
  t.SetReferenceFrameRotation(0.01);
  // Forward and Reverse are inverses whatever the calibration's own precision; the plane's
  // latitude iteration stops at steps below 1e-10 rad, which leaves a few micrometres.
  morvath_Error error = morvath_NoMemory;
  ASSERT_EQ(t.Recompute(&error), 1);
  for (const geo_llh& start :
       {geo_llh{47.37 * kDeg, 8.54 * kDeg, 400.0}, geo_llh{47.40 * kDeg, 8.50 * kDeg, 0.0},
        geo_llh{47.30 * kDeg, 8.60 * kDeg, 1500.0}}) {
    geo_nee grid{};
    ASSERT_EQ(t.Forward(start, grid), 1);
    geo_llh back{};
    ASSERT_EQ(t.Reverse(grid, back), 1);
    EXPECT_LT(GroundDistance(start, back), 1e-5);
    EXPECT_NEAR(back.height, start.height, 1e-6);
  }
}

TEST(RedUruvoformation, SinglePointMapsExactlyOntoItsLocalCoordinates)
{
  CRedUruvoformation t;
  const auto p = MakePoint(L"Base", {47.37 * kDeg, 8.54 * kDeg, 450.0}, {1000.0, 2000.0, 30.0}, kHV);
  morvath_Error error = morvath_NoMemory;
  ASSERT_EQ(t.AddPoint(&p, &error), 1);
  ASSERT_EQ(t.IsCalibrated(), 1);
  geo_nee grid{};
  ASSERT_EQ(t.Forward(p.wgs84, grid), 1);
  EXPECT_NEAR(grid.north, 1000.0, 1e-9);
  EXPECT_NEAR(grid.east, 2000.0, 1e-9);
  EXPECT_NEAR(grid.elev, 30.0, 1e-9);
  EXPECT_NEAR(t.NthHResidual(0), 0.0, 1e-9);
  EXPECT_NEAR(t.NthVResidual(0), 0.0, 1e-9);
  EXPECT_EQ(t.HorizontalScale(), 1.0);
  EXPECT_EQ(t.OriginNorth(), 1000.0);
  EXPECT_EQ(t.OriginEast(), 2000.0);
  EXPECT_EQ(t.ProjectionType(), stereo_Oblique);

  // The default scale and rotation turn other positions about the point.
  t.SetDefaultScaleAndRotation(1.0, kPi / 2);
  EXPECT_EQ(t.HorizontalRotation(), kPi / 2);
  double m = 0, n = 0;
  (void)m;
  (void)n;
  EXPECT_GT(t.HorizontalScale(), 1.0); // lifted to the point's height above the ellipsoid
  geo_nee north{};
  ASSERT_EQ(t.Forward({47.37 * kDeg + 100.0 / kEarth, 8.54 * kDeg, 450.0}, north), 1);
  EXPECT_NEAR(north.north, 1000.0, 0.5);
  EXPECT_GT(north.east, 2000.0 + 90.0); // a point north of the base now lies to its east
}

TEST(RedUruvoformation, DefaultScaleOfASinglePointIgnoresPointsNotInUse)
{
  // The one point in use comes after a point that takes no part: the scale lifted to the point's
  // height must be the same as with that point alone.
  const auto base = MakePoint(L"Base", {47.37 * kDeg, 8.54 * kDeg, 450.0}, {1000.0, 2000.0, 30.0}, kHV);
  CRedUruvoformation reference;
  AddAll(reference, {base});
  reference.SetDefaultScaleAndRotation(1.0, 0.3);
  ASSERT_GT(reference.HorizontalScale(), 1.0);

  struct Case {
    const char* label;
    std::uint32_t flags;
  };
  const std::vector<Case> cases = {{"unflagged", 0}, {"excluded", kHV | CALPT_EXCLUDED}};
  for (const Case& c : cases) {
    const auto idle = MakePoint(L"Idle", {10.0 * kDeg, 8.54 * kDeg, 4000.0}, {0.0, 0.0, 0.0}, c.flags);
    CRedUruvoformation t;
    AddAll(t, {idle, base});
    ASSERT_EQ(t.NumberOfCalibratedPoints(), 1) << c.label;
    t.SetDefaultScaleAndRotation(1.0, 0.3);
    EXPECT_DOUBLE_EQ(t.HorizontalScale(), reference.HorizontalScale()) << c.label;
    EXPECT_EQ(t.HorizontalRotation(), 0.3) << c.label;
    geo_nee grid{}, expected{};
    const geo_llh away{47.37 * kDeg + 1000.0 / kEarth, 8.54 * kDeg, 450.0};
    ASSERT_EQ(t.Forward(away, grid), 1) << c.label;
    ASSERT_EQ(reference.Forward(away, expected), 1);
    EXPECT_NEAR(grid.north, expected.north, 1e-6) << c.label;
    EXPECT_NEAR(grid.east, expected.east, 1e-6) << c.label;
  }
}

TEST(RedUruvoformation, TwoPointsGiveScaleRatioAndBearingDifference)
{
  const Similarity sim{1.25, 0.5, 10.0, 20.0};
  auto points = SimilarPoints(sim, 0.0, kHV, 2);
  CRedUruvoformation t;
  AddAll(t, points);
  ASSERT_EQ(t.IsCalibrated(), 1);
  EXPECT_NEAR(t.HorizontalScale(), 1.25, 1e-9);
  EXPECT_NEAR(t.HorizontalRotation(), 0.5, 1e-9);
  // Two points fix a similarity exactly: neither keeps a residual.
  EXPECT_NEAR(t.NthHResidual(0), t.NthHResidual(1), 1e-9);
  EXPECT_LT(t.MaxHResidual(), 1e-6);
}

TEST(RedUruvoformation, CoincidentPointsFailWithNoSolutionInsteadOfDividingByZero)
{
  const geo_llh same{47.37 * kDeg, 8.54 * kDeg, 450.0};
  struct Case {
    const char* label;
    geo_llh secondWgs84;
    geo_nee secondLocal;
  };
  const std::vector<Case> cases = {
      {"same position", same, {1100.0, 2000.0, 30.0}},
      {"same local coordinates", {47.371 * kDeg, 8.54 * kDeg, 450.0}, {1000.0, 2000.0, 30.0}},
  };
  for (const Case& c : cases) {
    CRedUruvoformation t;
    const auto a = MakePoint(L"A", same, {1000.0, 2000.0, 30.0}, kHV);
    const auto b = MakePoint(L"B", c.secondWgs84, c.secondLocal, kHV);
    morvath_Error error = morvath_NoMemory;
    ASSERT_EQ(t.AddPoint(&a, &error), 1);
    error = morvath_NoMemory;
    EXPECT_EQ(t.AddPoint(&b, &error), 0) << c.label;
    EXPECT_EQ(error, morvath_NoSolution) << c.label;
    EXPECT_EQ(t.IsCalibrated(), 0) << c.label;
    EXPECT_EQ(t.NthHResidual(1), GEO_UNSET) << c.label;
    geo_nee grid{};
    EXPECT_EQ(t.Forward(same, grid), 0) << c.label;
  }
}

TEST(RedUruvoformation, NegativeScaleComesOutPositiveWithRotationTurnedByPi)
{
  CRedUruvoformation t;
  AddAll(t, SimilarPoints({-2.0, 0.3, 0.0, 0.0}, 0.0, kHV));
  ASSERT_EQ(t.IsCalibrated(), 1);
  EXPECT_NEAR(t.HorizontalScale(), 2.0, 1e-9);
  EXPECT_NEAR(std::remainder(t.HorizontalRotation() - (0.3 + kPi), 2 * kPi), 0.0, 1e-9);
  EXPECT_LT(t.MaxHResidual(), 1e-6);
}

TEST(RedUruvoformation, WithoutUsablePointsNothingIsCalibrated)
{
  CRedUruvoformation empty;
  morvath_Error error = morvath_NoMemory;
  EXPECT_EQ(empty.Recompute(&error), 1);
  EXPECT_EQ(empty.IsCalibrated(), 0);
  geo_nee grid{};
  geo_llh llh{};
  EXPECT_EQ(empty.Forward({0.8, 0.1, 0}, grid), 0);
  EXPECT_EQ(empty.Reverse({0, 0, 0}, llh), 0);
  int index = 5;
  double value = 1;
  empty.GetMaxHResidual(&index, &value);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(value, GEO_UNSET);

  CRedUruvoformation unflagged;
  AddAll(unflagged, SimilarPoints({1, 0, 0, 0}, 0.0, 0));
  EXPECT_EQ(unflagged.IsCalibrated(), 0);
  EXPECT_EQ(unflagged.NumberOfCalibratedPoints(), 0);
  EXPECT_EQ(unflagged.HorizontalScale(), GEO_UNSET);
  EXPECT_EQ(unflagged.OriginLat(), GEO_UNSET);
  EXPECT_EQ(unflagged.ProjectionType(), static_cast<stereo_Region>(4));
}

TEST(RedUruvoformation, VerticalOnlyPointsUseDefaultsAndTheFirstVerticalPosition)
{
  auto points = SimilarPoints({1, 0, 0, 0}, 2.0, CALPT_VERTICAL);
  CRedUruvoformation t;
  AddAll(t, points);
  ASSERT_EQ(t.IsCalibrated(), 1);
  EXPECT_EQ(t.HorizontalScale(), 1.0);
  EXPECT_EQ(t.HorizontalRotation(), 0.0);
  EXPECT_EQ(t.OriginNorth(), 0.0);
  EXPECT_EQ(t.OriginEast(), 0.0);
  EXPECT_EQ(t.OriginLat(), points[0].wgs84.lat);
  EXPECT_EQ(t.OriginLon(), points[0].wgs84.lon);
  EXPECT_NEAR(t.VerticalHeightAdjustment(), 2.0, 1e-6);
}

TEST(RedUruvoformation, TwoVerticalPointsGiveAPlaneLevelAcrossTheirLine)
{
  CRedUruvoformation t;
  const auto a = MakePoint(L"A", {47.37 * kDeg, 8.54 * kDeg, 400.0}, {0, 0, 10.0}, kHV);
  const auto b = MakePoint(L"B", {47.37 * kDeg + 100.0 / kEarth, 8.54 * kDeg, 400.0}, {100, 0, 12.0}, kHV);
  AddAll(t, {a, b});
  ASSERT_EQ(t.IsCalibrated(), 1);
  EXPECT_NEAR(t.NthVResidual(0), 0.0, 1e-6);
  EXPECT_NEAR(t.NthVResidual(1), 0.0, 1e-6);
  // The line runs north: the plane rises to the north and is level to the east.
  EXPECT_GT(t.VerticalSlopeNorth(), 0.0);
  EXPECT_NEAR(t.VerticalSlopeEast(), 0.0, 1e-6);
}

// Points used vertically at one plan place (a benchmark measured again, or a height-only point
// on a horizontal one) span no plane, but their heights still give the site's height: the
// calibration must take their mean shift, level, rather than fail as a whole.
TEST(RedUruvoformation, VerticalPointsAtOnePlanPlaceGiveTheirMeanHeightShift)
{
  const geo_llh place{47.37 * kDeg, 8.54 * kDeg, 400.0};
  const auto a = MakePoint(L"A", place, {0, 0, 10.0}, kHV);
  const auto far =
      MakePoint(L"F", {47.37 * kDeg + 100.0 / kEarth, 8.54 * kDeg, 400.0}, {100, 0, 0.0}, CALPT_HORIZONTAL);
  struct Case {
    const char* label;
    std::vector<double> againElevations; // local elevations of further points at A's place
    double shift;                        // the mean of local elevation less height
  };
  const std::vector<Case> cases = {{"two points", {10.4}, -389.8}, {"three points", {10.4, 10.5}, -389.7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CRedUruvoformation t;
    morvath_Error error = morvath_NoMemory;
    ASSERT_EQ(t.AddPoint(&a, &error), 1);
    ASSERT_EQ(t.AddPoint(&far, &error), 1);
    for (size_t i = 0; i < c.againElevations.size(); ++i) {
      const auto again =
          MakePoint(L"V" + std::to_wstring(i), place, {0, 0, c.againElevations[i]}, CALPT_VERTICAL);
      EXPECT_EQ(t.AddPoint(&again, &error), 1);
    }
    EXPECT_EQ(error, morvath_NoMemory);
    ASSERT_EQ(t.IsCalibrated(), 1);
    EXPECT_NEAR(t.VerticalHeightAdjustment(), c.shift, 1e-9);
    EXPECT_EQ(t.VerticalSlopeNorth(), 0.0);
    EXPECT_EQ(t.VerticalSlopeEast(), 0.0);
    EXPECT_NEAR(t.NthVResidual(0), a.local.elev - (place.height + c.shift), 1e-9);
    geo_nee grid{};
    ASSERT_EQ(t.Forward(far.wgs84, grid), 1);
    EXPECT_NEAR(grid.north, 100.0, 1e-6);
    EXPECT_NEAR(grid.elev, 400.0 + c.shift, 1e-9);
  }
}

TEST(RedUruvoformation, ExcludedPointGetsResidualsButDoesNotMoveTheSolution)
{
  auto points = SimilarPoints({1.0, 0.2, 0, 0}, 0.0, kHV);
  CRedUruvoformation reference;
  AddAll(reference, {points.begin(), points.begin() + 4});
  points[4].local.north += 3.0;
  points[4].local.east += 1000.0;
  points[4].flags |= CALPT_EXCLUDED;
  CRedUruvoformation t;
  AddAll(t, points);
  ASSERT_EQ(t.IsCalibrated(), 1);
  EXPECT_EQ(t.HorizontalRotation(), reference.HorizontalRotation());
  EXPECT_EQ(t.OriginNorth(), reference.OriginNorth());
  EXPECT_EQ(t.OriginLat(), reference.OriginLat());
  EXPECT_EQ(t.NumberOfCalibratedPoints(), 4);
  EXPECT_GT(t.NthHResidual(4), 999.0);
  EXPECT_NE(t.NthVResidual(4), GEO_UNSET);
  EXPECT_LT(t.MaxEasting(), points[4].local.east);
}

// The point list shows an excluded point's residuals as they are stored in the point: once the
// solution they were measured against is gone (no point left in use, or the points in use solve
// nothing), they must be gone too, as those of the points in use are.
TEST(RedUruvoformation, AnExcludedPointKeepsNoResidualsWhenThereIsNoSolution)
{
  struct Case {
    const char* label;
    void (*change)(CRedUruvoformation&);
  };
  const std::vector<Case> cases = {
      {"no point in use",
       [](CRedUruvoformation& t) {
         for (int i = 0; i < 4; ++i) {
           morvath_CalibrationPoint p = *t.NthPoint(i);
           p.flags &= ~kHV;
           morvath_Error error = morvath_NoMemory;
           t.SetNthPoint(i, &p, &error);
         }
       }},
      {"the points in use solve nothing",
       [](CRedUruvoformation& t) {
         morvath_Error error = morvath_NoMemory;
         t.DeleteNthPoint(3, &error);
         t.DeleteNthPoint(2, &error);
         morvath_CalibrationPoint p = *t.NthPoint(1);
         p.wgs84 = t.NthPoint(0)->wgs84;
         error = morvath_NoMemory;
         EXPECT_EQ(t.SetNthPoint(1, &p, &error), 0);
         EXPECT_EQ(error, morvath_NoSolution);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto points = SimilarPoints({1.0, 0.2, 0, 0}, 0.0, kHV);
    points[4].local.north += 3.0;
    points[4].flags |= CALPT_EXCLUDED;
    CRedUruvoformation t;
    AddAll(t, points);
    const int excluded = t.NumberOfPoints() - 1;
    ASSERT_GT(t.NthPoint(excluded)->hResidual, 2.9);
    ASSERT_NE(t.NthPoint(excluded)->vResidual, GEO_UNSET);
    c.change(t);
    ASSERT_EQ(t.IsCalibrated(), 0);
    const int last = t.NumberOfPoints() - 1;
    ASSERT_TRUE(t.NthPoint(last)->flags & CALPT_EXCLUDED);
    EXPECT_EQ(t.NthPoint(last)->hResidual, GEO_UNSET);
    EXPECT_EQ(t.NthPoint(last)->vResidual, GEO_UNSET);
    EXPECT_EQ(t.NthHResidual(last), GEO_UNSET);
    for (int i = 0; i < last; ++i)
      EXPECT_EQ(t.NthPoint(i)->hResidual, GEO_UNSET) << i;
  }
}

TEST(RedUruvoformation, ExtentsAreZeroWithoutAnyCoordinate)
{
  auto points = SimilarPoints({1, 0, 0, 0}, 0.0, CALPT_VERTICAL);
  for (auto& p : points)
    p.local.east = GEO_UNSET;
  CRedUruvoformation t;
  AddAll(t, points);
  EXPECT_EQ(t.MinEasting(), 0.0);
  EXPECT_EQ(t.MaxEasting(), 0.0);
  EXPECT_EQ(t.MinNorthing(), 0.0);
  EXPECT_EQ(t.MaxNorthing(), 0.0);

  auto noNorth = SimilarPoints({1, 0, 0, 0}, 0.0, CALPT_VERTICAL);
  for (auto& p : noNorth)
    p.local.north = GEO_UNSET;
  CRedUruvoformation u;
  AddAll(u, noNorth);
  EXPECT_LE(u.MinNorthing(), u.MaxNorthing());
  EXPECT_LE(u.MinEasting(), u.MaxEasting());
}

TEST(RedUruvoformation, MaxVerticalResidualIsReportedAsAbsoluteValue)
{
  auto points = SimilarPoints({1, 0, 0, 0}, 0.0, kHV);
  points[2].local.elev -= 0.3; // the plane cannot follow one point 30 cm low
  CRedUruvoformation t;
  AddAll(t, points);
  int index = -1;
  double value = 0;
  t.GetMaxVResidual(&index, &value);
  ASSERT_GE(index, 0);
  double largest = 0;
  bool negativeSeen = false;
  for (int i = 0; i < t.NumberOfPoints(); ++i) {
    largest = std::fmax(largest, std::fabs(t.NthVResidual(i)));
    negativeSeen = negativeSeen || t.NthVResidual(i) < 0;
  }
  EXPECT_TRUE(negativeSeen);
  EXPECT_EQ(value, largest);
  EXPECT_EQ(value, std::fabs(t.NthVResidual(index)));
  EXPECT_EQ(t.MaxVResidual(), largest);
}

TEST(RedUruvoformation, SeedNameFollowsDeletions)
{
  CRedUruvoformation t;
  AddAll(t, SimilarPoints({1, 0, 0, 0}, 0.0, kHV));
  t.SetSeedPoint(2, SitePositions()[2]);
  morvath_CalibrationPoint seed{};
  EXPECT_EQ(t.GetSeedPoint(&seed), 2);
  EXPECT_STREQ(seed.name, L"P3");
  morvath_Error error = morvath_NoMemory;
  ASSERT_EQ(t.DeleteNthPoint(0, &error), 1);
  EXPECT_EQ(t.GetSeedPoint(nullptr), 1);
  ASSERT_EQ(t.DeleteNthPoint(1, &error), 1);
  EXPECT_EQ(t.GetSeedPoint(nullptr), -1);

  t.SetSeedPoint(0, SitePositions()[1]);
  while (t.NumberOfPoints() > 0)
    t.DeleteNthPoint(0, &error);
  EXPECT_EQ(t.GetSeedPoint(nullptr), -1);
  EXPECT_EQ(t.DeleteNthPoint(0, &error), 0);
}

TEST(RedUruvoformation, SelectionKeepsOrderAndFollowsTheList)
{
  CRedUruvoformation t;
  AddAll(t, SimilarPoints({1, 0, 0, 0}, 0.0, kHV));
  t.SelectPoint(3);
  t.SelectPoint(1);
  t.SelectPoint(3); // already selected
  t.SelectPoint(9); // out of range
  ASSERT_EQ(t.NumberOfSelectedPoints(), 2);
  EXPECT_STREQ(t.Selection(0)->name, L"P4");
  EXPECT_STREQ(t.Selection(1)->name, L"P2");
  EXPECT_EQ(t.Selection(2), nullptr);
  EXPECT_EQ(t.GetSelectedPointIndex(1), 1);
  EXPECT_EQ(t.GetSelectedPointIndex(2), 3);
  EXPECT_EQ(t.GetSelectedPointIndex(3), -1);
  EXPECT_EQ(t.GetSelectedPointIndex(0), -1);
  morvath_Error error = morvath_NoMemory;
  t.DeleteNthPoint(1, &error);
  ASSERT_EQ(t.NumberOfSelectedPoints(), 1);
  EXPECT_STREQ(t.Selection(0)->name, L"P4");
  t.DeselectPoint(2);
  EXPECT_EQ(t.NumberOfSelectedPoints(), 0);
  EXPECT_EQ(t.NthPoint(2)->flags & CALPT_SELECTED, 0u);
}

TEST(RedUruvoformation, CopiesAreIndependentAndCalibratedAlike)
{
  CRedUruvoformation t;
  AddAll(t, SimilarPoints({1.1, 0.7, 5, 6}, 1.0, kHV));
  t.SetGeoidFile(L"site.gff", 1);
  t.SetProjection(L"UTM", L"WGS84");
  CRedUruvoformation copy(t);
  CRedUruvoformation assigned;
  assigned = t;
  morvath_Error error = morvath_NoMemory;
  t.DeleteNthPoint(0, &error);
  for (CRedUruvoformation* c : {&copy, &assigned}) {
    EXPECT_EQ(c->NumberOfPoints(), 5);
    EXPECT_EQ(c->IsCalibrated(), 1);
    EXPECT_NEAR(c->HorizontalScale(), 1.1, 1e-9);
    EXPECT_EQ(c->GetGeoidFileName(), CString(L"site.gff"));
    EXPECT_EQ(c->IsGeoidUsed(), 1);
  }
  EXPECT_EQ(copy.ProjectionName(), CString(L"UTM"));
  EXPECT_TRUE(assigned.ProjectionName().IsEmpty()); // assignment does not carry the projection names
}

// A calibration given itself as the one whose points it adds takes each of its points once more,
// as it takes those of an equal calibration.
TEST(RedUruvoformation, AddingItsOwnPointsAddsEachOnceMore)
{
  const std::vector<morvath_CalibrationPoint> points = SimilarPoints({1.1, 0.7, 5, 6}, 1.0, kHV);
  CRedUruvoformation t, twin, other;
  AddAll(t, points);
  AddAll(twin, points);
  AddAll(other, points);
  ASSERT_EQ(t.AddPoints(&t), 1);
  ASSERT_EQ(twin.AddPoints(&other), 1);
  ASSERT_EQ(t.NumberOfPoints(), 2 * static_cast<int>(points.size()));
  EXPECT_EQ(t.NumberOfPoints(), twin.NumberOfPoints());
  for (int i = 0; i < t.NumberOfPoints(); ++i)
    EXPECT_STREQ(t.NthPoint(i)->name, points[static_cast<size_t>(i) % points.size()].name) << i;
  EXPECT_EQ(t.IsCalibrated(), 1);
  EXPECT_NEAR(t.HorizontalScale(), twin.HorizontalScale(), 1e-12);
}

TEST(RedUruvoformation, ResetKeepsSnakeGridAndFlagsButDropsEverythingElse)
{
  CRedUruvoformation t;
  AddAll(t, SimilarPoints({1, 0, 0, 0}, 0.0, kHV));
  t.SetSnakeGridDataFileName(L"line.dat");
  t.SetUseWGS84System(false);
  t.SetDefaultScaleAndRotation(2.0, 1.0);
  t.Reset();
  EXPECT_EQ(t.NumberOfPoints(), 0);
  EXPECT_EQ(t.IsCalibrated(), 0);
  EXPECT_EQ(t.DefaultScale(), 1.0);
  EXPECT_EQ(t.GetSnakeGridDataFileName(), CString(L"line.dat"));
  EXPECT_EQ(t.IsWGS84SystemUsed(), 0);
}

TEST(RedUruvoformation, RemovingCalibrationFlagsLeavesNothingCalibrated)
{
  CRedUruvoformation t;
  AddAll(t, SimilarPoints({1, 0, 0, 0}, 0.0, kHV));
  t.RemoveLocalizationflagsOnPoints();
  EXPECT_EQ(t.IsCalibrated(), 0);
  for (int i = 0; i < t.NumberOfPoints(); ++i)
    EXPECT_EQ(t.NthPoint(i)->flags & kHV, 0u);
}

TEST(RedUruvoformation, PointOperationsRefuseIndicesOutOfRange)
{
  CRedUruvoformation t;
  AddAll(t, SimilarPoints({1, 0, 0, 0}, 0.0, kHV));
  const morvath_CalibrationPoint p = *t.NthPoint(0);
  morvath_CalibrationPoint out{};
  morvath_Error error = morvath_NoMemory;
  for (int i : {-1, 5, 100}) {
    EXPECT_EQ(t.SetNthPoint(i, &p, &error), 0) << i;
    EXPECT_EQ(t.DeleteNthPoint(i, &error), 0) << i;
    EXPECT_EQ(t.GetNthPoint(i, &out), 0) << i;
    EXPECT_EQ(t.NthPoint(i), nullptr) << i;
    EXPECT_EQ(t.NthHResidual(i), GEO_UNSET) << i;
  }
  EXPECT_EQ(t.NumberOfPoints(), 5);
  EXPECT_EQ(error, morvath_NoMemory); // written only on failure of a computation

  CRedUruvoformation other;
  EXPECT_EQ(other.AddPoints(&t), 1);
  EXPECT_EQ(other.NumberOfPoints(), 5);
  EXPECT_EQ(other.IsCalibrated(), 1);
  CRedUruvoformation empty;
  EXPECT_EQ(other.AddPoints(&empty), 1);
}

// A site across the 180th meridian has its points' longitudes near +pi and near -pi: the plane
// must still be centred on the site, not half a turn away where the plain mean of the two
// lands, so a known similarity is recovered there as anywhere else.
TEST(RedUruvoformation, ASiteAcrossTheAntimeridianIsCentredOnItself)
{
  struct Case {
    const char* label;
    double centreLon; // degrees; the points lie within 0.001 degrees of it
  };
  const Case cases[] = {{"across 180", 180.0}, {"beside 180", 179.99}, {"across 0", 0.0}};
  const Similarity sim{1.0002, 0.3, 500.0, 800.0};
  for (const Case& c : cases) {
    const geo_llh centre{-16.8 * kDeg, c.centreLon * kDeg, 20.0};
    std::vector<geo_llh> llh;
    for (const auto& [dLat, dLon] : {std::pair{0.0004, -0.0009}, std::pair{-0.0003, -0.0004},
                                     std::pair{0.0005, 0.0006}, std::pair{-0.0006, 0.0009}}) {
      // Longitudes in -180 to 180, as a receiver gives them.
      const double lon = std::remainder(c.centreLon + dLon, 360.0);
      llh.push_back({centre.lat + dLat * kDeg, lon * kDeg, 20.0});
    }
    CGeoEllipsoid wgs84(6378137.0, 0.0033528106647474805);
    CGeoStereographic plane(centre, {0, 0, 0}, 1.0, wgs84);
    CRedUruvoformation t;
    for (size_t i = 0; i < llh.size(); ++i) {
      geo_nee xy{};
      plane.Forward(llh[i], xy);
      AddAll(t, {MakePoint(L"P" + std::to_wstring(i + 1), llh[i], sim.Apply(xy, 0.0), kHV)});
    }
    ASSERT_EQ(t.IsCalibrated(), 1) << c.label;
    EXPECT_NEAR(std::remainder(t.OriginLon() - centre.lon, 2 * kPi), 0.0, 1e-5) << c.label;
    EXPECT_NEAR(t.HorizontalScale(), sim.scale, 1e-6) << c.label;
    EXPECT_NEAR(std::remainder(t.HorizontalRotation() - sim.rotation, 2 * kPi), 0.0, 1e-6) << c.label;
    EXPECT_LT(t.MaxHResidual(), 1e-4) << c.label;
  }
}

// On a site across the 180th meridian, the local coordinates of a point on the far side of it
// from the plane's centre convert back to that point's own longitude, as the receiver gave it,
// and not to one a turn away (beyond 180 east or west).
TEST(RedUruvoformation, ReverseOnASiteAcrossTheAntimeridianGivesTheReceiversLongitude)
{
  const Similarity sim{0.9998, -0.2, 300.0, -700.0};
  for (const double centreLon : {180.0, -180.0, 179.9995, -179.9995}) {
    std::vector<geo_llh> llh;
    for (const auto& [dLat, dLon] : {std::pair{0.0004, -0.0009}, std::pair{-0.0003, -0.0004},
                                     std::pair{0.0005, 0.0006}, std::pair{-0.0006, 0.0009}}) {
      const double lon = std::remainder(centreLon + dLon, 360.0);
      llh.push_back({(-16.8 + dLat) * kDeg, lon * kDeg, 20.0});
    }
    CGeoEllipsoid wgs84(6378137.0, 0.0033528106647474805);
    CGeoStereographic plane({-16.8 * kDeg, centreLon * kDeg, 0.0}, {0, 0, 0}, 1.0, wgs84);
    CRedUruvoformation t;
    for (size_t i = 0; i < llh.size(); ++i) {
      geo_nee xy{};
      plane.Forward(llh[i], xy);
      AddAll(t, {MakePoint(L"P" + std::to_wstring(i + 1), llh[i], sim.Apply(xy, 0.0), kHV)});
    }
    ASSERT_EQ(t.IsCalibrated(), 1) << centreLon;
    for (size_t i = 0; i < llh.size(); ++i) {
      geo_llh back{};
      ASSERT_EQ(t.Reverse(t.NthPoint(static_cast<int>(i))->local, back), 1) << centreLon;
      EXPECT_NEAR(back.lon, llh[i].lon, 1e-9) << centreLon << " point " << i + 1;
      EXPECT_NEAR(back.lat, llh[i].lat, 1e-9) << centreLon << " point " << i + 1;
    }
  }
}

// A point known only by typed grid values (a project saved with a projection in use, then
// calibrated without one) has no position to calibrate from in the plane: it takes no part in the
// solution, which is then that of the other points, and it shows no residual.
TEST(RedUruvoformation, APointWithoutItsWgs84PositionTakesNoPartWithoutAProjection)
{
  const Similarity sim{1.0003, 0.2, 5000.0, -300.0};
  struct Case {
    const char* label;
    size_t measured; // points with their WGS84 position, before the one without
  };
  const Case cases[] = {{"beside four", 4}, {"beside two", 2}, {"beside one", 1}};
  for (const Case& c : cases) {
    const auto points = SimilarPoints(sim, 3.5, kHV, c.measured);
    CRedUruvoformation reference;
    AddAll(reference, points);
    ASSERT_EQ(reference.IsCalibrated(), 1) << c.label;

    morvath_CalibrationPoint typed = MakePoint(
        L"Typed", {GEO_UNSET, GEO_UNSET, GEO_UNSET},
        {points[0].local.north + 250.0, points[0].local.east + 400.0, points[0].local.elev + 2.0}, kHV);
    typed.flags = (typed.flags & ~CALPT_HAS_WGS84) | CALPT_HAS_PROJECTED | CALPT_ENTERED;
    typed.projected = {typed.local.north - 4000.0, typed.local.east + 600.0, typed.local.elev};
    CRedUruvoformation t;
    AddAll(t, points);
    morvath_Error error = morvath_NoMemory;
    EXPECT_EQ(t.AddPoint(&typed, &error), 1) << c.label;
    ASSERT_EQ(t.IsCalibrated(), 1) << c.label;
    EXPECT_EQ(t.NumberOfCalibratedPoints(), static_cast<int>(c.measured)) << c.label;
    EXPECT_NEAR(t.HorizontalScale(), reference.HorizontalScale(), 1e-12) << c.label;
    EXPECT_NEAR(t.HorizontalRotation(), reference.HorizontalRotation(), 1e-12) << c.label;
    EXPECT_NEAR(t.VerticalHeightAdjustment(), reference.VerticalHeightAdjustment(), 1e-9) << c.label;
    EXPECT_NEAR(t.OriginLat(), reference.OriginLat(), 1e-15) << c.label;
    EXPECT_NEAR(t.OriginLon(), reference.OriginLon(), 1e-15) << c.label;
    EXPECT_EQ(t.NthHResidual(static_cast<int>(c.measured)), GEO_UNSET) << c.label;
    EXPECT_EQ(t.NthVResidual(static_cast<int>(c.measured)), GEO_UNSET) << c.label;
    EXPECT_NEAR(t.MaxHResidual(), reference.MaxHResidual(), 1e-9) << c.label;
    for (size_t i = 0; i < c.measured; ++i) {
      geo_nee grid{};
      ASSERT_EQ(t.Forward(points[i].wgs84, grid), 1) << c.label;
      EXPECT_NEAR(grid.north, points[i].local.north, 0.01) << c.label;
      EXPECT_NEAR(grid.east, points[i].local.east, 0.01) << c.label;
      EXPECT_NEAR(grid.elev, points[i].local.elev, 1e-6) << c.label;
    }
  }

  // With no point measured there is nothing to calibrate from.
  morvath_CalibrationPoint typed =
      MakePoint(L"Typed", {GEO_UNSET, GEO_UNSET, GEO_UNSET}, {100.0, 200.0, 3.0}, kHV);
  typed.flags = (typed.flags & ~CALPT_HAS_WGS84) | CALPT_HAS_PROJECTED;
  typed.projected = typed.local;
  CRedUruvoformation alone;
  AddAll(alone, {typed});
  EXPECT_EQ(alone.IsCalibrated(), 0);
  EXPECT_EQ(alone.NumberOfCalibratedPoints(), 0);
  geo_nee grid{};
  EXPECT_EQ(alone.Forward(SitePositions()[0], grid), 0);
}

// A document turns the reference frame of a calibration it has read (half a turn when its
// northing is X): the calibration must then solve in the turned frame, exactly as one whose frame
// was turned before its points came, and not apply the solution of the frame before.
TEST(RedUruvoformation, TurningTheFrameOfACalibrationSolvesItInTheTurnedFrame)
{
  for (const size_t count : {5u, 2u}) {
    for (const double rotation : {kPi, 0.01}) {
      SCOPED_TRACE(testing::Message() << count << " points, frame rotation " << rotation);
      const auto points = SimilarPoints({1.0, 0.2, 0, 0}, 0.0, kHV, count);
      CRedUruvoformation reference;
      reference.SetReferenceFrameRotation(rotation);
      AddAll(reference, points);
      CRedUruvoformation t;
      AddAll(t, points);
      ASSERT_EQ(t.IsCalibrated(), 1);
      t.SetReferenceFrameRotation(rotation);
      EXPECT_EQ(t.ReferenceFrameRotation(), rotation);
      ASSERT_EQ(t.IsCalibrated(), 1);
      EXPECT_NEAR(t.HorizontalRotation(), reference.HorizontalRotation(), 1e-12);
      EXPECT_LT(t.MaxHResidual(), 0.01);
      std::vector<geo_llh> positions(SitePositions().begin(),
                                     SitePositions().begin() + static_cast<long>(count));
      positions.push_back({47.3800 * kDeg, 8.5300 * kDeg, 430.0});
      for (const geo_llh& at : positions) {
        geo_nee grid{}, expected{};
        ASSERT_EQ(t.Forward(at, grid), 1);
        ASSERT_EQ(reference.Forward(at, expected), 1);
        EXPECT_NEAR(grid.north, expected.north, 1e-6);
        EXPECT_NEAR(grid.east, expected.east, 1e-6);
        geo_llh back{};
        ASSERT_EQ(t.Reverse(expected, back), 1);
        EXPECT_LT(GroundDistance(back, at), 1e-4);
      }
    }
  }
}
