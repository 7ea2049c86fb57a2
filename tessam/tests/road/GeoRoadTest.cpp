// The road model and the editing of its alignment and profile.
#include "tessam/road/GeoRoad.h"

#include "morvath/Geo7PTrans.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/road/GeoRoadGeometryCache.h"

#include "RoadTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using roadtest::kPi;
using roadtest::RoadBuilder;

namespace {
// Getters hand this value back where there is nothing to report, such as the azimuth of an empty
// alignment or the grade into the first PVI. The tests compare it exactly, so a getter must return
// the sentinel itself and never a result computed from it.
constexpr double kUnset = GEO_UNSET;

// Builds a template of a single grade element. The first value is the slope as an angle, not a
// ratio: atan(-0.02) drops 0.07 over a width of 3.5. The profile grades further down are angles of
// the same kind.
CGeoTemplate oneGrade(const wchar_t* name, double width)
{
  CGeoTemplate t;
  t.SetName(CString(name));
  const double values[2] = {std::atan(-0.02), width};
  t.AddElement(geotemp_Grade, values);
  return t;
}
} // namespace

TEST(CGeoRoad, NewRoadIsEmpty)
{
  CGeoRoad road;
  EXPECT_EQ(road.NumberHorizontalElements(), 0);
  EXPECT_EQ(road.NumberVerticalElements(), 0);
  EXPECT_EQ(road.StartStationHorizontal(), 0.0);
  EXPECT_EQ(road.EndStationHorizontal(), 0.0);
  EXPECT_EQ(road.StartAzimuthHorizontal(), kUnset);
  EXPECT_EQ(road.EndAzimuthHorizontal(), kUnset);
  EXPECT_EQ(road.StationInterval(), 15.24);
  EXPECT_FALSE(road.IsAUsefulSurface());
  EXPECT_EQ(road.GetSurfaceType(), geosurf_Road);
  EXPECT_EQ(road.GetFileExtension(), CString(L"RD3"));
  EXPECT_EQ(road.IsModified(), 0);
  // Index 0 is already past the end on an empty road. The getters answer such an index with a
  // "none" type or the unset value, so callers can probe without checking the count first.
  EXPECT_EQ(road.NthHorizontalType(0), georoad_HorzNone);
  EXPECT_EQ(road.NthVerticalType(0), georoad_VertNone);
  EXPECT_EQ(road.NthPOIType(0), georoad_POINone);
  EXPECT_EQ(road.NthPOIStation(0), kUnset);
  EXPECT_EQ(road.HorzElementEndStation(0), kUnset);
  // A fresh cache holds defined extents, the elevations included.
  EXPECT_EQ(road.MaxElevation(), 0.0);
  EXPECT_EQ(road.MinElevation(), 0.0);
  // The plan extent starts at the far negative end, so the first real northing replaces it. The
  // elevations start at 0.0 instead, so a 0.0 there does not prove that a profile exists.
  EXPECT_EQ(road.MaxNorthing(), -1e308);
  // The factory returns a raw pointer that the caller owns, hence the unique_ptr.
  std::unique_ptr<CGeoRoad> made(georoad_CreateGeoRoad());
  ASSERT_TRUE(made);
  EXPECT_EQ(made->NumberTemplates(), 0);
}

TEST(CGeoRoad, StationIntervalHasAFloor)
{
  struct Case {
    double given, kept;
  };
  // The floor is 0.1: -5 is raised to it, 0.1 itself passes, and 0.2 and 20 are kept as given. The
  // road counts as modified in each case, also when the value given is not the one stored.
  for (const Case& c : {Case{0.1, 0.1}, Case{-5, 0.1}, Case{0.2, 0.2}, Case{20, 20}}) {
    CGeoRoad road;
    road.SetStationInterval(c.given);
    EXPECT_EQ(road.StationInterval(), c.kept);
    EXPECT_EQ(road.IsModified(), 1);
  }
}

TEST(CGeoRoad, AppendingChainsElementsWithTheirOwnAzimuths)
{
  CGeoRoad road;
  road.SetPOBInfo(0.0, 1000.0, 2000.0, 20.0, false);
  // The line's own start point (0, 0) does not survive appending: the element begins at the road's
  // current end, here the point of beginning. Only its azimuth and length count, so it ends near
  // (1087.76, 2047.94).
  CGeoLine line(CGeoPoint(0, 0, 0), 0.5, 100.0, 0.0);
  ASSERT_EQ(road.AddHorizontal(georoad_HorzLine, &line), 1);
  EXPECT_DOUBLE_EQ(road.StartAzimuthHorizontal(), 0.5);
  EXPECT_NEAR(road.EndStationHorizontal(), 100.0, 1e-12);
  EXPECT_NEAR(road.EndPtHorizontal().Northing(), 1000 + 100 * std::cos(0.5), 1e-9);
  EXPECT_NEAR(road.EndPtHorizontal().Easting(), 2000 + 100 * std::sin(0.5), 1e-9);
  // An arc whose entry azimuth differs keeps its own azimuth: appending forces no tangency.
  CGeoArc arc(CGeoPoint(0, 0, 0), 0.9, 50.0, 30.0, geodef_TurnLeft, 0.0);
  ASSERT_EQ(road.AddHorizontal(georoad_HorzArc, &arc), 1);
  EXPECT_DOUBLE_EQ(road.HorzElementStartAzimuth(1), 0.9);
  EXPECT_NEAR(road.HorzElementStartStation(1), 100.0, 1e-12);
  EXPECT_NEAR(road.HorzElementStartCoords(1).north, 1000 + 100 * std::cos(0.5), 1e-9);
  // A left turn lowers the azimuth by length over radius: 0.9 - 30 / 50 = 0.3.
  EXPECT_NEAR(road.EndAzimuthHorizontal(), 0.9 - 30.0 / 50.0, 1e-12);
  EXPECT_NEAR(road.HorzElementEndStation(1), 130.0, 1e-12);
  // Types that name no element are refused.
  EXPECT_EQ(road.AddHorizontal(4, &line), 0);
  EXPECT_EQ(road.AddHorizontal(-1, &line), 0);
  EXPECT_EQ(road.SetNthHorizontal(0, 6, &line, 0), 0);
  EXPECT_EQ(road.InsertHorizontal(0, 5, &line, 0), 0);
  EXPECT_EQ(road.NumberHorizontalElements(), 2);
  CGeoArc out;
  double station, azimuth;
  CGeoPoint start;
  // The caller names the type it expects, since the last argument must point at an object of the
  // matching class. Element 1 is an arc, so asking for it as a line returns 0.
  EXPECT_EQ(road.GetNthHorizontal(1, georoad_HorzLine, station, start, azimuth, &out), 0);
  ASSERT_EQ(road.GetNthHorizontal(1, georoad_HorzArc, station, start, azimuth, &out), 1);
  EXPECT_NEAR(out.Radius(), 50.0, 1e-12);
  EXPECT_NEAR(start.Easting(), road.HorzElementStartCoords(1).east, 1e-12);
}

TEST(CGeoRoad, PointOfBeginningMovesOnlyByHalfAMillimetre)
{
  CGeoRoad road;
  RoadBuilder(road, 0, 0, 0.0).Line(100).Line(50);
  ASSERT_EQ(road.AddVertical(georoad_VertPoint, 0.0, 10.0, 0.0, nullptr), 1);
  ASSERT_EQ(road.AddVertical(georoad_VertPoint, 150.0, 12.0, 0.0, nullptr), 1);
  // A shift of 0.0004 is below the threshold of 0.0005 and is dropped whole, so the start stays at
  // exactly 0.0 and the profile stays too, although the last argument asks for it to move.
  road.SetPOBInfo(0.0004, 0, 0, 20.0, true);
  EXPECT_EQ(road.StartStationHorizontal(), 0.0);
  EXPECT_EQ(road.NthPVIStation(1), 150.0);
  // At 0.0005 the shift is taken. The last argument is false, so the alignment moves alone and the
  // PVIs keep their stations; from here on the two are 0.0005 apart.
  road.SetPOBInfo(0.0005, 0, 0, 20.0, false);
  EXPECT_EQ(road.StartStationHorizontal(), 0.0005);
  EXPECT_NEAR(road.HorzElementStartStation(1), 100.0005, 1e-12);
  EXPECT_EQ(road.NthPVIStation(1), 150.0);
  // With true the profile moves by the same amount as the start station, not to it: 1000 - 0.0005
  // = 999.9995. The PVI at 0 therefore lands on 999.9995 and the one at 150 on 1149.9995, while
  // the alignment ends at 1150.
  road.SetPOBInfo(1000.0, 0, 0, 20.0, true);
  EXPECT_NEAR(road.EndStationHorizontal(), 1150.0, 1e-9);
  EXPECT_NEAR(road.NthPVIStation(0), 999.9995, 1e-9);
  EXPECT_NEAR(road.NthPVIStation(1), 1149.9995, 1e-9);
  EXPECT_NEAR(road.EndStationVertical(), 1149.9995, 1e-9);
  // The shift holds in the element values too: a later profile edit keeps it.
  ASSERT_EQ(road.AddVertical(georoad_VertPoint, 1200.0, 13.0, 0.0, nullptr), 1);
  EXPECT_NEAR(road.NthPVIStation(1), 1149.9995, 1e-9);
  // Moving the start point moves every element, each keeping its azimuth.
  road.SetPOBInfo(1000.0, 10.0, 20.0, 20.0, false);
  // The station is unchanged at 1000, so only the coordinates move: 150 m at azimuth 0 from (10,
  // 20) ends at (160, 20).
  EXPECT_NEAR(road.EndPtHorizontal().Northing(), 160.0, 1e-9);
  EXPECT_NEAR(road.EndPtHorizontal().Easting(), 20.0, 1e-9);
  EXPECT_EQ(road.StartPtHorizontal().Elevation(), kUnset);
}

TEST(CGeoRoad, ReplacingWithAndWithoutTangency)
{
  for (int tangency : {0, 1}) {
    CGeoRoad road;
    RoadBuilder(road, 0, 0, 0.0).Line(100).Arc(200, 100, geodef_TurnRight).Line(100);
    // Read before the edit, because replacing the first element with tangency turns the arc. The
    // value is 0 here, as the first line runs at azimuth 0.
    const double arcAzimuth = road.HorzElementStartAzimuth(1);
    CGeoLine replacement(CGeoPoint(0, 0, 0), 0.1, 80.0, 0.0);
    ASSERT_EQ(road.SetNthHorizontal(0, georoad_HorzLine, &replacement, tangency), 1);
    EXPECT_DOUBLE_EQ(road.StartAzimuthHorizontal(), 0.1);
    // The stations of the later elements follow the new length whether tangency is asked for or
    // not: the arc starts at 80 instead of 100 and the road ends at 80 + 100 + 100 = 280. Tangency
    // decides only the azimuths.
    EXPECT_NEAR(road.HorzElementStartStation(1), 80.0, 1e-12);
    EXPECT_NEAR(road.HorzElementStartCoords(1).north, 80 * std::cos(0.1), 1e-9);
    if (tangency)
      EXPECT_NEAR(road.HorzElementStartAzimuth(1), 0.1, 1e-12); // rotated to follow
    else
      EXPECT_NEAR(road.HorzElementStartAzimuth(1), arcAzimuth, 1e-12); // keeps its own
    EXPECT_NEAR(road.EndStationHorizontal(), 280.0, 1e-9);
  }
  CGeoRoad road;
  CGeoLine line(CGeoPoint(0, 0, 0), 0.0, 10.0, 0.0);
  // Replacing needs an existing element. On an empty alignment index 0 is out of range, and the
  // call does not fall back to appending.
  EXPECT_EQ(road.SetNthHorizontal(0, georoad_HorzLine, &line, 0), 0);
}

TEST(CGeoRoad, InsertingAndDeletingElements)
{
  CGeoRoad road;
  // The four lines start at stations 0, 10, 30 and 60, and the road ends at 100. The stations
  // expected below follow from these.
  RoadBuilder(road, 0, 0, 0.0).Line(10).Line(20).Line(30).Line(40);
  for (int i = 0; i < 4; ++i) {
    CGeoLine l;
    double st, az;
    CGeoPoint p;
    road.GetNthHorizontal(static_cast<unsigned>(i), georoad_HorzLine, st, p, az, &l);
  }
  CGeoLine extra(CGeoPoint(0, 0, 0), 1.0, 5.0, 0.0);
  // An index equal to the count is refused: inserting always displaces an existing element, and
  // only AddHorizontal can extend the end.
  EXPECT_EQ(road.InsertHorizontal(4, georoad_HorzLine, &extra, 0), 0);
  // Inserting at the last index puts the element before the last one.
  ASSERT_EQ(road.InsertHorizontal(3, georoad_HorzLine, &extra, 0), 1);
  // The new element starts where the displaced one did, at 60, and its 5 m take it to 65. The 40 m
  // line moves to index 4.
  EXPECT_NEAR(road.HorzElementEndStation(3), 65.0, 1e-9);
  EXPECT_DOUBLE_EQ(road.HorzElementStartAzimuth(3), 1.0);
  // With tangency the new element takes the displaced element's start and start azimuth.
  road.SetPOBInfo(0.0, 0.0, 0.0, 20.0, false);
  CGeoLine turned(CGeoPoint(0, 0, 0), 2.0, 5.0, 0.0);
  ASSERT_EQ(road.InsertHorizontal(2, georoad_HorzLine, &turned, 1), 1);
  // Index 2 started at station 30 with azimuth 0, so the inserted line starts there too, and its
  // own azimuth of 2.0 is overruled.
  EXPECT_NEAR(road.HorzElementStartStation(2), 30.0, 1e-12);
  EXPECT_NEAR(road.HorzElementStartCoords(2).north, 30.0, 1e-9);
  EXPECT_DOUBLE_EQ(road.HorzElementStartAzimuth(2), 0.0);
  EXPECT_EQ(road.NumberHorizontalElements(), 6);
  // Deleting the first element makes the next one first, keeping its azimuth.
  ASSERT_EQ(road.DeleteNthHorizontal(0, 0), 1);
  // The new first element is pulled back to the point of beginning, so the chain keeps its start
  // and gets shorter instead of leaving a gap of 10 m.
  EXPECT_NEAR(road.HorzElementStartStation(0), 0.0, 1e-12);
  EXPECT_NEAR(road.HorzElementStartCoords(0).north, 0.0, 1e-12);
  EXPECT_EQ(road.DeleteNthHorizontal(9, 0), 0);
  // Deleting from the back keeps the index valid on each pass. With the last element gone, the end
  // station and end point must fall back to those of the start, not keep the values of the element
  // removed last.
  while (road.NumberHorizontalElements() > 0)
    road.DeleteNthHorizontal(static_cast<unsigned>(road.NumberHorizontalElements() - 1), 0);
  EXPECT_EQ(road.EndStationHorizontal(), road.StartStationHorizontal());
  EXPECT_EQ(road.EndPtHorizontal().Northing(), road.StartPtHorizontal().Northing());
}

TEST(CGeoRoad, LikelyNextElements)
{
  CGeoRoad road;
  int type, direction;
  double station, azimuth, radius;
  CGeoPoint p;
  // The suggestion depends on the last element: nothing gives a line, a line gives an entry
  // spiral, an entry spiral an arc, and an arc an exit spiral.
  road.NextLikelyHorizontal(type, station, p, azimuth, radius, direction);
  EXPECT_EQ(type, georoad_HorzLine);
  RoadBuilder(road, 0, 0, 0.0).Line(10);
  road.NextLikelyHorizontal(type, station, p, azimuth, radius, direction);
  EXPECT_EQ(type, georoad_HorzEntrySpiral);
  // A line has no radius to hand on, so the spiral's radius is left for the user to fill in.
  EXPECT_EQ(radius, kUnset);
  // A builder on a road that already has elements appends to them. The line of 10 and this spiral
  // of 30 put the next element at station 40, and the arc suggested there takes over the spiral's
  // radius and direction.
  RoadBuilder(road, 0, 0, 0.0).Entry(150, 30, geodef_TurnLeft);
  road.NextLikelyHorizontal(type, station, p, azimuth, radius, direction);
  EXPECT_EQ(type, georoad_HorzArc);
  EXPECT_EQ(radius, 150.0);
  EXPECT_EQ(direction, geodef_TurnLeft);
  EXPECT_NEAR(station, 40.0, 1e-12);
  RoadBuilder(road, 0, 0, 0.0).Arc(150, 30, geodef_TurnLeft);
  road.NextLikelyHorizontal(type, station, p, azimuth, radius, direction);
  EXPECT_EQ(type, georoad_HorzExitSpiral);
  // Looks at what comes before element 1, the entry spiral. The station reported is the one where
  // that element begins, which is the end of the 10 m line.
  road.PreviousLikelyHorizontal(1, type, station, p, azimuth, radius, direction);
  EXPECT_EQ(type, georoad_HorzLine);
  EXPECT_NEAR(station, 10.0, 1e-12);
  int vtype;
  // Preset to a value the call would not produce, to show whether it writes the length. An empty
  // profile suggests a point and sets the length to unset; after a first PVI a parabola is
  // suggested and the caller's 7 is left alone.
  double length = 7;
  road.NextLikelyVertical(vtype, length);
  EXPECT_EQ(vtype, georoad_VertPoint);
  EXPECT_EQ(length, kUnset);
  road.AddVertical(georoad_VertPoint, 0, 0, 0, nullptr);
  length = 7;
  road.NextLikelyVertical(vtype, length);
  EXPECT_EQ(vtype, georoad_VertSymParabola);
  EXPECT_EQ(length, 7.0);
}

// Reversing twice gives back the same chain of lines, arcs and spirals.
TEST(CGeoRoad, ReversingTwiceRestoresTheChain)
{
  CGeoRoad road;
  // The chain covers what reversal can get wrong: spirals that change kind, an exit spiral that
  // ends on a radius of 400 rather than on a straight, and a change of turn direction between two
  // arcs.
  RoadBuilder(road, 500, 300, 0.3)
      .Line(60)
      .Entry(120, 40, geodef_TurnRight)
      .Arc(120, 50, geodef_TurnRight)
      .Exit(120, 40, geodef_TurnRight, 400)
      .Arc(400, 30, geodef_TurnRight)
      .Arc(90, 20, geodef_TurnLeft)
      .Line(25);
  const int count = road.NumberHorizontalElements();
  std::vector<geo_nee> starts;
  std::vector<double> azimuths;
  for (int i = 0; i < count; ++i) {
    starts.push_back(road.HorzElementStartCoords(i));
    azimuths.push_back(road.HorzElementStartAzimuth(static_cast<unsigned>(i)));
  }
  const CGeoPoint end = road.EndPtHorizontal();
  road.ReverseHorizontal();
  ASSERT_EQ(road.NumberHorizontalElements(), count);
  // Reversed, the order is the 25 m line, the arcs of 90 and 400, the spirals around the arc of
  // 120, and the 60 m line. The former exit spiral at index 3 is now run from the flatter to the
  // sharper end and so becomes an entry spiral.
  EXPECT_EQ(road.NthHorizontalType(1), georoad_HorzArc);
  EXPECT_EQ(road.NthHorizontalType(3), georoad_HorzEntrySpiral);
  EXPECT_NEAR(road.HorzElementStartCoords(0).north, CGeoPoint(end).Northing(), 1e-6);
  EXPECT_NEAR(road.EndPtHorizontal().Northing(), 500.0, 1e-6);
  road.ReverseHorizontal();
  for (int i = 0; i < count; ++i) {
    EXPECT_NEAR(road.HorzElementStartCoords(i).north, starts[i].north, 1e-6) << i;
    EXPECT_NEAR(road.HorzElementStartCoords(i).east, starts[i].east, 1e-6) << i;
    // Compared as an angle and not by plain difference: each reversal turns the direction by half
    // a turn, so after two of them an azimuth may be a full turn away from the old number and
    // still be the same direction.
    EXPECT_NEAR(roadtest::AngleBetween(road.HorzElementStartAzimuth(static_cast<unsigned>(i)), azimuths[i]), 0.0,
                1e-9)
        << i;
    EXPECT_EQ(road.NthHorizontalType(static_cast<unsigned>(i)), i == 0 || i == 6 ? georoad_HorzLine
                                                                   : i == 1   ? georoad_HorzEntrySpiral
                                                                   : i == 3   ? georoad_HorzExitSpiral
                                                                              : georoad_HorzArc);
  }
}

TEST(CGeoRoad, VerticalElementsMustFitBetweenTheirNeighbours)
{
  CGeoRoad road;
  georoad_Error error = static_cast<georoad_Error>(0);
  // A curve bends from the grade in to the grade out. As the first element it has no grade in, so
  // an empty profile refuses it with the order error.
  EXPECT_EQ(road.AddVertical(georoad_VertSymParabola, 100, 10, 50, &error), 0);
  EXPECT_EQ(error, georoad_ErrorElementOrder);
  ASSERT_EQ(road.AddVertical(georoad_VertPoint, 0, 100, 0, &error), 1);
  // Cleared so that the next check proves this call set the error, and not the one before. The
  // same is done before later checks.
  error = static_cast<georoad_Error>(0);
  // A second PVI at the station of the first is refused too: the stations have to increase.
  EXPECT_EQ(road.AddVertical(georoad_VertPoint, 0, 101, 0, &error), 0);
  EXPECT_EQ(error, georoad_ErrorElementOrder);
  // A curve may start up to 0.0001 before the previous point.
  EXPECT_EQ(road.AddVertical(georoad_VertSymParabola, 25.0 - 0.0001, 101, 50, nullptr), 1);
  // The circle spans 300 ± 25, from 275 to 325, well past the parabola's end at 49.9999.
  EXPECT_EQ(road.AddVertical(georoad_VertCircular, 300, 101, 50, nullptr), 1);
  EXPECT_EQ(road.AddVertical(7, 400, 101, 0, &error), 0);
  // NaN compares false with everything, so the order check must be written as a condition that has
  // to hold for the element to be accepted. A check for "too early" would let NaN through.
  EXPECT_EQ(road.AddVertical(georoad_VertPoint, std::nan(""), 101, 0, &error), 0);
  // Replacing and inserting respect the neighbours without tolerance.
  road.AddVertical(georoad_VertPoint, 500, 102, 0, nullptr);
  error = static_cast<georoad_Error>(0);
  // A length of 60 around station 30 starts at 30 - 30 = 0, exactly on the previous PVI. Appending
  // takes a curve that starts even 0.0001 before that point; replacing refuses mere contact.
  EXPECT_EQ(road.SetNthVertical(1, georoad_VertSymParabola, 30, 101, 60, &error), 0); // would start at 0
  EXPECT_EQ(error, georoad_ErrorElementOrder);
  EXPECT_EQ(road.SetNthVertical(9, georoad_VertPoint, 30, 101, 0, &error), 0);
  // The neighbour's limit is the start of its curve, 275, not its PVI at 300. Station 290 is
  // therefore refused, while 200 lies free between 49.9999 and 275.
  EXPECT_EQ(road.InsertVertical(2, georoad_VertPoint, 290, 100, 0, nullptr), 0); // inside the circle's start
  EXPECT_EQ(road.InsertVertical(2, georoad_VertPoint, 200, 100, 0, nullptr), 1);
  EXPECT_EQ(road.NumberVerticalElements(), 5);
  // The curve would span -110 to -90, clear of the first PVI at 0, so the refusal comes from its
  // place at the front and not from lack of room.
  EXPECT_EQ(road.InsertVertical(0, georoad_VertSymParabola, -100, 100, 20, nullptr),
            0); // no grade in to bend from
}

// A curve needs a grade in, so the first PVI is a point: replacing or inserting there refuses a
// curve as adding refuses one, and the profile stays as it was. Behind it a curve is taken.
TEST(CGeoRoad, ACurveIsRefusedAtTheFirstPVI)
{
  struct Case {
    bool replace;
    int type;
  };
  for (const Case& c : {Case{true, georoad_VertSymParabola}, Case{true, georoad_VertCircular},
                        Case{false, georoad_VertSymParabola}, Case{false, georoad_VertCircular}}) {
    SCOPED_TRACE(testing::Message() << (c.replace ? "replace" : "insert") << " type " << c.type);
    CGeoRoad road;
    ASSERT_EQ(road.AddVertical(georoad_VertPoint, 0, 100, 0, nullptr), 1);
    ASSERT_EQ(road.AddVertical(georoad_VertPoint, 100, 110, 0, nullptr), 1);
    ASSERT_EQ(road.AddVertical(georoad_VertPoint, 200, 105, 0, nullptr), 1);
    // Both stations leave room for the curve of 40: replacing spans -20 to 20 with the next PVI at
    // 100, inserting spans -70 to -30 with the next at 0. What is refused is thus the curve as
    // first element, not its fit.
    const double station = c.replace ? 0.0 : -50.0;
    georoad_Error error = static_cast<georoad_Error>(0);
    const int placed = c.replace ? road.SetNthVertical(0, c.type, station, 100, 40, &error)
                                 : road.InsertVertical(0, c.type, station, 100, 40, &error);
    EXPECT_EQ(placed, 0);
    EXPECT_EQ(error, georoad_ErrorElementOrder);
    ASSERT_EQ(road.NumberVerticalElements(), 3);
    EXPECT_EQ(road.NthVerticalType(0), georoad_VertPoint);
    EXPECT_EQ(road.StartStationVertical(), 0.0);
    // The copy a document keeps for undo holds the same profile.
    CGeoRoad copy;
    copy = road;
    EXPECT_EQ(copy.NumberVerticalElements(), 3);
    // The second PVI has a grade in: a curve there is taken.
    EXPECT_EQ(c.replace ? road.SetNthVertical(1, c.type, 100, 110, 40, nullptr)
                        : road.InsertVertical(1, c.type, 50, 104, 40, nullptr),
              1);
  }
}

// Deleting the first PVI makes the second the first: before a curve, which has no grade in there,
// the delete is refused as placing a curve first is, and the profile stays as it was. Before a
// point, and for any other PVI, the delete is taken.
TEST(CGeoRoad, DeletingTheFirstPVIBeforeACurveIsRefused)
{
  for (const int type : {georoad_VertSymParabola, georoad_VertCircular}) {
    SCOPED_TRACE(type);
    CGeoRoad road;
    ASSERT_EQ(road.AddVertical(georoad_VertPoint, 0, 100, 0, nullptr), 1);
    ASSERT_EQ(road.AddVertical(type, 100, 110, 40, nullptr), 1);
    ASSERT_EQ(road.AddVertical(georoad_VertPoint, 200, 105, 0, nullptr), 1);
    georoad_Error error = static_cast<georoad_Error>(0);
    EXPECT_EQ(road.DeleteNthVertical(0, &error), 0);
    EXPECT_EQ(error, georoad_ErrorElementOrder);
    ASSERT_EQ(road.NumberVerticalElements(), 3);
    EXPECT_EQ(road.NthVerticalType(0), georoad_VertPoint);
    EXPECT_EQ(road.NthVerticalType(1), type);
    EXPECT_EQ(road.StartStationVertical(), 0.0);
    // The curve itself may go, and then the first PVI, now before a point.
    EXPECT_EQ(road.DeleteNthVertical(1, nullptr), 1);
    EXPECT_EQ(road.DeleteNthVertical(0, nullptr), 1);
    ASSERT_EQ(road.NumberVerticalElements(), 1);
    EXPECT_EQ(road.StartStationVertical(), 200.0);
  }
}

// PVIs (0, 100), (100, 102) with a 50 m parabola, (200, 100).
TEST(CGeoRoad, ThreePVIProfileCoefficients)
{
  CGeoRoad road;
  ASSERT_EQ(road.AddVertical(georoad_VertPoint, 0, 100, 0, nullptr), 1);
  ASSERT_EQ(road.AddVertical(georoad_VertSymParabola, 100, 102, 50, nullptr), 1);
  ASSERT_EQ(road.AddVertical(georoad_VertPoint, 200, 100, 0, nullptr), 1);
  double pviStation, pviElevation, startElevation, gradeIn, gradeOut, start, end, length;
  ASSERT_EQ(road.GetNthVertical(1, georoad_VertSymParabola, pviStation, pviElevation, startElevation, gradeIn,
                                gradeOut, start, end, length),
            1);
  // The grade in is the angle of the rise between PVIs, (102 - 100) / 100 = 0.02, and the grade
  // out that of the equal fall behind. The curve reaches half its length to each side of its PVI:
  // 100 ± 25.
  EXPECT_DOUBLE_EQ(gradeIn, std::atan(0.02));
  EXPECT_DOUBLE_EQ(gradeOut, std::atan(-0.02));
  EXPECT_EQ(start, 75.0);
  EXPECT_EQ(end, 125.0);
  EXPECT_EQ(length, 50.0);
  // Back from the PVI along the grade in: 102 - 25 * 0.02 = 101.5.
  EXPECT_NEAR(startElevation, 101.5, 1e-12); // coefC, the elevation at the curve start
  EXPECT_EQ(road.GetNthVertical(1, georoad_VertCircular, pviStation, pviElevation, startElevation, gradeIn,
                                gradeOut, start, end, length),
            0);
  ASSERT_EQ(road.GetNthVertical(0, georoad_VertPoint, pviStation, pviElevation, startElevation, gradeIn, gradeOut,
                                start, end, length),
            1);
  // A grade in needs a PVI before it, so the first one has none; its grade out is the grade in of
  // the next element.
  EXPECT_EQ(gradeIn, kUnset);
  EXPECT_DOUBLE_EQ(gradeOut, std::atan(0.02));
  EXPECT_EQ(road.StartStationVertical(), 0.0);
  EXPECT_EQ(road.EndStationVertical(), 200.0);
  // Deleting the last PVI leaves the parabola last, its grade out unset, the profile ending at it.
  ASSERT_EQ(road.DeleteNthVertical(2), 1);
  // Without a grade out the curve has no end either, so the profile ends at the PVI's station of
  // 100 and not at the former curve end of 125.
  EXPECT_EQ(road.EndStationVertical(), 100.0);
  road.GetNthVertical(1, georoad_VertSymParabola, pviStation, pviElevation, startElevation, gradeIn, gradeOut,
                      start, end, length);
  EXPECT_EQ(gradeOut, kUnset);
  EXPECT_EQ(end, kUnset);
}

TEST(CGeoRoad, PVIsCloserThanATenthOfAMillimetreGiveAVerticalGrade)
{
  for (double second : {101.0, 99.0}) {
    CGeoRoad road;
    road.AddVertical(georoad_VertPoint, 10, 100, 0, nullptr);
    // The stations differ by 0.00005, which is enough for the second PVI to be added but below the
    // 0.0001 under which no slope is computed.
    road.AddVertical(georoad_VertPoint, 10.00005, second, 0, nullptr);
    double s, z, z0, gi, go, a, b, l;
    road.GetNthVertical(1, georoad_VertPoint, s, z, z0, gi, go, a, b, l);
    // The sign tells rise from fall, and the value is exactly ±kPi. It is a marker rather than the
    // atan of 1 / 0.00005, which would come out near kPi / 2, so do not take its tangent as a
    // slope.
    EXPECT_EQ(gi, second > 100 ? kPi : -kPi);
  }
}

TEST(CGeoRoad, GridTransformRaisesTheProfileOnly)
{
  CGeo7PTrans shift;
  // The 2.5 is the part of this transform that shows in the results: it is added to the PVI
  // elevations, while the alignment keeps its coordinates.
  shift.Set(geo_nee{0, 0, 0}, 0, 0, 0, 0, 0, 2.5, 1.0, 0.0, 0.0);
  CGeoRoad flat;
  RoadBuilder(flat, 0, 0, 0.0).Line(100);
  flat.GridTransform(shift);
  // Raising an empty profile must not create a PVI; the road stays without elevations.
  EXPECT_EQ(flat.NumberVerticalElements(), 0);
  EXPECT_NEAR(flat.EndPtHorizontal().Northing(), 100.0, 1e-12);

  CGeoRoad road;
  RoadBuilder(road, 0, 0, 0.0).Line(200);
  road.AddVertical(georoad_VertPoint, 0, 100, 0, nullptr);
  // The curve of 100 runs from 50 to 150 and ends on the station of the next PVI. With no slack
  // left there, the transform has to change elevations alone and leave stations and lengths as
  // they are.
  road.AddVertical(georoad_VertSymParabola, 100, 102, 100, nullptr); // touches both neighbours
  road.AddVertical(georoad_VertPoint, 150, 100, 0, nullptr);
  road.GridTransform(shift);
  EXPECT_DOUBLE_EQ(road.NthPVIElevation(0), 102.5);
  EXPECT_DOUBLE_EQ(road.NthPVIElevation(1), 104.5);
  EXPECT_DOUBLE_EQ(road.NthPVIElevation(2), 102.5);
  EXPECT_NEAR(road.EndPtHorizontal().Northing(), 200.0, 1e-12);
}

TEST(CGeoRoad, CopiesOfAlignmentAndProfile)
{
  CGeoRoad source;
  RoadBuilder(source, 10, 20, 1.0, 50.0).Line(30).Arc(100, 40, geodef_TurnRight);
  source.AddVertical(georoad_VertPoint, 50, 5, 0, nullptr);
  source.AddVertical(georoad_VertCircular, 80, 7, 20, nullptr);
  source.AddVertical(georoad_VertPoint, 120, 6, 0, nullptr);
  CGeoRoad target;
  RoadBuilder(target, 0, 0, 0.0).Line(5);
  target.SetStationInterval(3.0);
  ASSERT_EQ(target.CopyHorizontal(&source), 1);
  ASSERT_EQ(target.CopyVertical(&source), 1);
  EXPECT_EQ(target.NumberHorizontalElements(), 2);
  EXPECT_EQ(target.StartStationHorizontal(), 50.0);
  // The start station of 50 comes along with the elements: 50 + 30 + 40 = 120. The target's own 5
  // m line is replaced, not extended.
  EXPECT_NEAR(target.EndStationHorizontal(), 120.0, 1e-9);
  // The interval belongs to the target and is not part of the alignment that is copied.
  EXPECT_EQ(target.StationInterval(), 3.0);
  EXPECT_EQ(target.NumberVerticalElements(), 3);
  EXPECT_EQ(target.StartStationVertical(), 50.0);
  // The copies are the target's own.
  source.DeleteNthHorizontal(1, 0);
  source.DeleteNthVertical(1);
  EXPECT_EQ(target.NthHorizontalType(1), georoad_HorzArc);
  double s, z, z0, gi, go, a, b, l;
  EXPECT_EQ(target.GetNthVertical(1, georoad_VertCircular, s, z, z0, gi, go, a, b, l), 1);
  EXPECT_EQ(l, 20.0);
  CGeoRoad empty;
  // Copying an empty alignment is a real copy, not a no-op: it clears the target, and the end
  // azimuth goes back to unset.
  target.CopyHorizontal(&empty);
  EXPECT_EQ(target.NumberHorizontalElements(), 0);
  EXPECT_EQ(target.EndAzimuthHorizontal(), kUnset);
}

// The plan geometry of a road (its centre line and the extents the project's zoom takes from it)
// follows the alignment a copy gives it, as it follows the alignment's own edits.
TEST(CGeoRoad, CopyingTheAlignmentRebuildsThePlanGeometry)
{
  CGeoRoad source;
  RoadBuilder(source, 1000, 2000, 0.0, 50.0).Line(30).Arc(100, 40, geodef_TurnRight);
  CGeoRoad empty;
  const struct {
    const char* what;
    bool targetHasAlignment;
    CGeoRoad* from;
  } cases[] = {
      {"a new road takes an alignment", false, &source},
      {"a road's own alignment is replaced", true, &source},
      {"a road's own alignment is emptied", true, &empty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CGeoRoad expected;
    if (c.from->NumberHorizontalElements() > 0)
      RoadBuilder(expected, 1000, 2000, 0.0, 50.0).Line(30).Arc(100, 40, geodef_TurnRight);
    // The expected road is rebuilt by an explicit call. The target below gets no such call, so its
    // extents and lines can match only if CopyHorizontal rebuilds them itself.
    expected.RebuildGeometryCache();
    CGeoRoad target;
    // The old alignment is a short line near the origin, far from (1000, 2000), so any extent left
    // over from it would show in the comparison.
    if (c.targetHasAlignment)
      RoadBuilder(target, 0, 0, kPi / 2).Line(5);
    ASSERT_EQ(target.CopyHorizontal(c.from), 1);
    EXPECT_EQ(target.MinNorthing(), expected.MinNorthing());
    EXPECT_EQ(target.MaxNorthing(), expected.MaxNorthing());
    EXPECT_EQ(target.MinEasting(), expected.MinEasting());
    EXPECT_EQ(target.MaxEasting(), expected.MaxEasting());
    const std::vector<CGeoRoad2DLine>& lines = target.GeometryCache()->Lines();
    const std::vector<CGeoRoad2DLine>& wanted = expected.GeometryCache()->Lines();
    // Fatal on purpose, because the loop below indexes both vectors by the size of the first.
    ASSERT_EQ(lines.size(), wanted.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(lines[i].vertices.size(), wanted[i].vertices.size()) << "line " << i;
  }
}

TEST(CGeoRoad, ResetAndAssignmentKeepPointsOfInterestAndFeatureLines)
{
  CGeoRoad road;
  road.SetName(CString(L"Main"));
  RoadBuilder(road, 0, 0, 0.0).Line(200);
  road.AddVertical(georoad_VertPoint, 0, 10, 0, nullptr);
  road.AddVertical(georoad_VertSymParabola, 100, 12, 50, nullptr);
  road.AddVertical(georoad_VertPoint, 200, 11, 0, nullptr);
  CGeoTemplate t = oneGrade(L"T", 3.5);
  road.AddTemplate(&t);
  road.AddTemplateApplication(CString(L"T"), 0.0, geodef_BothSides);
  EXPECT_TRUE(road.AddPOI(3, 50.0, 1.0, 2.0));
  // With one POI present, index 1 equals the count and is refused, the same rule as for inserting
  // horizontal elements. Index 0 is taken and pushes the first POI back.
  EXPECT_FALSE(road.InsertPOI(1, 4, 60.0, 0, 0));
  EXPECT_TRUE(road.InsertPOI(0, 4, 60.0, 0, 0));
  CGeoPolyLine line;
  for (int i = 0; i < 250; ++i)
    line.Add(CGeoPoint(i, 5.0, 100.0 + i));
  ASSERT_EQ(road.AddFeatureLine(CString(L"EOP"), line), 1);

  CGeoRoad copy;
  // Gives the copy a POI of its own before the assignment. It must end up with this one and not
  // with the source's two: POIs and feature lines stay with the road that is assigned to.
  copy.AddPOI(1, 1.0, 0, 0);
  copy = road;
  EXPECT_EQ(copy.Name(), CString(L"Main"));
  EXPECT_EQ(copy.NumberPOIs(), 1);
  EXPECT_EQ(copy.NumberFeatureLines(), 0);
  EXPECT_EQ(copy.NumberHorizontalElements(), 1);
  EXPECT_EQ(copy.NumberTemplates(), 1);
  // Assignment leaves the road marked as modified, whereas Reset below clears the mark.
  EXPECT_EQ(copy.IsModified(), 1);
  EXPECT_TRUE(copy.IsAUsefulSurface());
  double s, z, z0, gi, go, a, b, length;
  ASSERT_EQ(copy.GetNthVertical(1, georoad_VertSymParabola, s, z, z0, gi, go, a, b, length), 1);
  EXPECT_EQ(s, 100.0);
  EXPECT_EQ(length, 50.0);
  EXPECT_EQ(copy.GeometryCache()->Lines().size(), road.GeometryCache()->Lines().size());

  // Reset empties the alignment, the profile and the templates but keeps the name, the POIs and
  // the feature lines, so it does not give the same state as a newly made road.
  road.Reset();
  EXPECT_EQ(road.NumberPOIs(), 2);
  EXPECT_EQ(road.NumberFeatureLines(), 1);
  EXPECT_EQ(road.Name(), CString(L"Main"));
  EXPECT_EQ(road.NumberHorizontalElements(), 0);
  EXPECT_EQ(road.NumberTemplates(), 0);
  EXPECT_EQ(road.IsModified(), 0);

  CString name;
  CGeoPolyLine back;
  ASSERT_EQ(road.GetNthFeatureLine(0, name, back), 1);
  EXPECT_EQ(name, CString(L"EOP"));
  ASSERT_EQ(back.GetSize(), 250);
  // The last of the 250 points was added with elevation 100 + 249 = 349, so this checks that the
  // line came back to its end and in order.
  EXPECT_EQ(back[249].Elevation(), 349.0);
  EXPECT_EQ(road.GetNthFeatureLine(1, name, back), 0);
  int type;
  double station, v1, v2;
  ASSERT_TRUE(road.GetNthPOI(0, type, station, v1, v2));
  // Type 4 was inserted in front of type 3, so it is found at index 0.
  EXPECT_EQ(type, 4);
  EXPECT_TRUE(road.DeleteNthPOI(0));
  // One POI is left after the delete, so index 3 is out of range and setting it adds nothing.
  EXPECT_FALSE(road.SetNthPOI(3, 0, 0, 0, 0));
}
