// Position value and point array.
#include "tessam/GeoPoint.h"
#include "tessam/GeoPointArray.h"

#include "morvath/RedUruvoformation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

// A calibration that shifts WGS84 "degrees" to a grid by fixed offsets and counts its calls.
class ShiftCalibration : public CRedUruvoformation {
public:
  // groundScale becomes the default grid to ground factor, which a station at a point with this
  // calibration picks up.
  explicit ShiftCalibration(bool calibrated, double groundScale = 1.0)
  {
    m_calibrated = calibrated ? 1 : 0;
    SetDefaultGridGroundValues(groundScale, 0.0);
  }
  // Latitude 1, longitude 2, height 3 becomes northing 1001, easting 2002, elevation -7. The
  // counter shows how often a point really converts.
  int Forward(const geo_llh& in, geo_nee& out) override
  {
    ++forwardCalls;
    out = geo_nee{in.lat + 1000.0, in.lon + 2000.0, in.height - 10.0};
    return 1;
  }
  // Exact inverse of Forward. With small whole numbers no rounding arises, so the tests can
  // compare with EXPECT_EQ.
  int Reverse(const geo_nee& in, geo_llh& out) override
  {
    out = geo_llh{in.north - 1000.0, in.east - 2000.0, in.elev + 10.0};
    return 1;
  }
  int forwardCalls = 0;
};

} // namespace

TEST(CGeoPoint, DefaultPointReadsUnsetThenKeepsElevationSet)
{
  CGeoPoint p;
  EXPECT_FALSE(p.Ok2DGrid());
  EXPECT_EQ(p.Northing(), GEO_UNSET);
  p.SetGridElevation(5.0); // the grid form is now determined (and unset)
  EXPECT_EQ(p.Elevation(), 5.0);
  EXPECT_EQ(p.Northing(), GEO_UNSET);
  EXPECT_EQ(p.Flags(), CGeoPoint::kGrid);
}

TEST(CGeoPoint, WGS84NeedsACalibratedCalibration)
{
  CGeoPoint none;
  none.SetWGS84(1, 2, 3);
  EXPECT_EQ(none.Easting(), GEO_UNSET);

  ShiftCalibration notCalibrated(false);
  CGeoPoint p;
  p.SetTransformation(notCalibrated);
  p.SetWGS84(1, 2, 3);
  // Forward would return values here too; the point asks whether the calibration is calibrated and
  // leaves the grid unset.
  EXPECT_EQ(p.Easting(), GEO_UNSET);

  ShiftCalibration cal(true);
  CGeoPoint q;
  q.SetTransformation(cal);
  q.SetWGS84(1, 2, 3);
  EXPECT_EQ(q.Easting(), 2002.0);
  EXPECT_EQ(q.Northing(), 1001.0);
  EXPECT_EQ(q.Elevation(), -7.0);
  // Three getters cost one conversion. The count is seen on the caller's own object, so the point
  // refers to it and it must outlive that use.
  EXPECT_EQ(cal.forwardCalls, 1); // derived once, then cached
}

TEST(CGeoPoint, WGS84IsDerivedOnlyFromAGridAlreadyKnown)
{
  ShiftCalibration cal(true);
  CGeoPoint p;
  p.SetTransformation(cal);
  // Has to follow SetTransformation, which discards a grid set earlier.
  p.SetGrid(1001, 2002, -7);
  EXPECT_EQ(p.WGS84Lat(), 1.0);
  EXPECT_EQ(p.WGS84Hgt(), 3.0);
}

TEST(CGeoPoint, SetTransformationForgetsTheGrid)
{
  ShiftCalibration cal(true);
  CGeoPoint p(1, 2, 3);
  p.SetTransformation(cal);
  EXPECT_FALSE(p.Ok2DGrid());
}

TEST(CGeoPoint, AdjustmentsTreatUnsetValuesDifferently)
{
  CGeoPoint p(1, 2, GEO_UNSET);
  // An unset grid elevation stays unset, whereas the unset WGS84 height below comes out as the
  // adjustment itself, 1.0.
  p.AdjustGridElevation(1.0);
  EXPECT_EQ(p.Elevation(), GEO_UNSET);
  CGeoPoint w;
  w.SetWGS84(1, 2, GEO_UNSET);
  w.AdjustWGS84Height(1.0);
  EXPECT_DOUBLE_EQ(w.WGS84Hgt(), 1.0);
}

TEST(CGeoPoint, EqualityIsStrict)
{
  CGeoPoint a(0, 0, 0), b(0, 0.0005, 0), c(0, 0.0004, 0.0002);
  // A difference equal to the tolerance does not count as equal; 0.0004 against 0.0005 does.
  EXPECT_EQ(a.Is2DGridEqual(b, 0.0005), 0);
  EXPECT_EQ(a.Is2DGridEqual(c, 0.0005), 1);
  EXPECT_EQ(a.Is3DGridEqual(c, 0.0005), 1);
  CGeoPoint noElev(0, 0, GEO_UNSET);
  // One missing elevation makes the points differ in 3D, however wide the tolerance.
  EXPECT_EQ(a.Is3DGridEqual(noElev, 1.0), 0);
}

TEST(CGeoPoint, StationScaleFactorFallsBackToOneWhenImplausible)
{
  struct Case {
    double factor;
    double expected;
  };
  // A factor of 0.0002 is replaced by 1 just as an unset one is, while the realistic 0.9996 is
  // kept.
  for (const Case& c : {Case{0.0002, 1.0}, Case{0.9996, 0.9996}, Case{GEO_UNSET, 1.0}}) {
    ShiftCalibration cal(true, c.factor);
    CGeoPoint pos;
    pos.SetTransformation(cal);
    pos.SetGrid(10, 20, 30);
    CGeoPoint station;
    station.SetStation(pos, 1.5);
    EXPECT_EQ(station.GridToGroundScalar(), c.expected) << c.factor;
    EXPECT_EQ(station.HI(), 1.5);
    EXPECT_TRUE(station.Flags() & CGeoPoint::kStation);
  }
}

TEST(CGeoPoint, ObservationReducesFromAStationAndCachesUnsetResult)
{
  CGeoPoint station;
  CGeoPoint pos(100, 200, 50);
  CGeoPoint observed;
  observed.SetHVD(M_PI / 2, M_PI / 2, 10.0, station); // due east, horizontal, 10 m
  EXPECT_EQ(observed.Northing(), GEO_UNSET);          // station lacks the station role
  station.SetStation(pos, 1.5);
  EXPECT_EQ(observed.Northing(), GEO_UNSET); // the unset grid stays until a setter clears it

  CGeoPoint fresh;
  // Same observation, but the station now has its role. Due east 10 gives easting 200 + 10, and
  // the level sight keeps the instrument height: 50 + 1.5 = 51.5.
  fresh.SetHVD(M_PI / 2, M_PI / 2, 10.0, station);
  EXPECT_NEAR(fresh.Northing(), 100.0, 1e-9);
  EXPECT_NEAR(fresh.Easting(), 210.0, 1e-9);
  EXPECT_NEAR(fresh.Elevation(), 51.5, 1e-9);
}

TEST(CGeoPoint, GetHVDComputesFromAStationOrStaysUnset)
{
  CGeoPoint target(100, 210, 51.5);
  geo_hvd out;
  // Without a station the output is set to unset and the point does not gain the observation role.
  target.GetHVD(out, nullptr);
  EXPECT_EQ(out.h, GEO_UNSET);
  EXPECT_FALSE(target.Flags() & CGeoPoint::kHVD);

  CGeoPoint station;
  // The position is a temporary, so the station has to keep its own copy of the values.
  station.SetStation(CGeoPoint(100, 200, 50), 1.5);
  target.GetHVD(out, &station);
  EXPECT_NEAR(out.h, M_PI / 2, 1e-12);
  EXPECT_NEAR(out.v, M_PI / 2, 1e-12);
  EXPECT_NEAR(out.d, 10.0, 1e-12);
}

TEST(CGeoPointArray, EmptyArrayReportsSentinelExtents)
{
  CGeoPointArray a;
  // Minimum and maximum start at opposite extremes, so the first point added replaces both.
  EXPECT_EQ(a.MinEasting(), 1e108);
  EXPECT_EQ(a.MaxEasting(), -1e108);
  EXPECT_EQ(a.GetUpperBound(), -1);
  CGeoPoint c;
  a.Centroid(c);
  EXPECT_FALSE(c.Ok2DGrid());
}

TEST(CGeoPointArray, ExtentsAndCentroidSkipUnsetElevations)
{
  CGeoPointArray a;
  a.Add(CGeoPoint(10, 20, GEO_UNSET));
  a.Add(CGeoPoint(30, 40, 5));
  EXPECT_EQ(a.MinEasting(), 20);
  EXPECT_EQ(a.MinNorthing(), 10);
  EXPECT_EQ(a.MinElevation(), 5);
  EXPECT_EQ(a.MaxEasting(), 40);
  EXPECT_EQ(a.MaxNorthing(), 30);
  EXPECT_EQ(a.MaxElevation(), 5);
  CGeoPoint c;
  a.Centroid(c);
  EXPECT_EQ(c.Northing(), 20);
  EXPECT_EQ(c.Easting(), 30);
  // The mean covers only points that have an elevation, here one: 5, not 2.5.
  EXPECT_EQ(c.Elevation(), 5);

  CGeoPointArray flat;
  flat.Add(CGeoPoint(1, 2, GEO_UNSET));
  flat.Add(CGeoPoint(3, 4, GEO_UNSET));
  flat.Centroid(c);
  // With no elevation at all the centroid has no position either, and the northing 20 left in c
  // from before is cleared.
  EXPECT_EQ(c.Northing(), GEO_UNSET);
}

TEST(CGeoPointArray, ChangesMarkExtentsStale)
{
  CGeoPointArray a;
  a.Add(CGeoPoint(0, 0, 0));
  a.Add(CGeoPoint(1, 1, 1));
  EXPECT_EQ(a.MaxEasting(), 1);
  a.push_back(CGeoPoint(5, 50, 0));
  EXPECT_EQ(a.MaxNorthing(), 5);
  a.InsertAt(0, CGeoPoint(0, 500, 0));
  EXPECT_EQ(a.MaxEasting(), 500);
  a.RemoveAt(0, 1);
  // Removing the point at easting 500 lowers the maximum to 50, which needs a fresh pass over the
  // remaining points; a running maximum could not shrink.
  EXPECT_EQ(a.MaxEasting(), 50);
  // Reading an extent recomputes it and clears the stale mark.
  EXPECT_FALSE(a.ExtentsDirty());
  (void)a[0]; // the non-const access may be a write
  EXPECT_TRUE(a.ExtentsDirty());
  EXPECT_THROW(a.GetAt(7), std::out_of_range);
}
