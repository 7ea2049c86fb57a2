// Section profile.
#include "tessam/GeoSection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Points are given as north, east, elevation, so the section starts at the origin and runs due
// east, and a station equals an east coordinate. Both ends start at elevation 0, which tests
// needing another start height overwrite.
CGeoSection Line(double length = 10)
{
  CGeoSection s;
  s.Set(geo_nee{0, 0, 0}, geo_nee{0, length, 0}, L"ground");
  return s;
}

} // namespace

TEST(CGeoSection, DefaultAndSet)
{
  CGeoSection d;
  // A section that was never set has unset coordinates, yet its length is 0 and not the unset
  // marker.
  EXPECT_EQ(d.Start().north, GEO_UNSET);
  EXPECT_EQ(d.Length(), 0.0);
  CGeoSection s = Line();
  EXPECT_DOUBLE_EQ(s.Azimuth(), M_PI / 2);
  EXPECT_DOUBLE_EQ(s.Length(), 10);
  EXPECT_EQ(s.SurfaceName(), CString(L"ground"));
}

TEST(CGeoSection, AddSegmentClampsStationsWithinTolerance)
{
  struct Case {
    double station;
    int result;
    double stored;
  };
  // With a tolerance of 0.0001, station -0.00005 is accepted and stored as exactly 0, while
  // -0.0002 is refused and nothing is added. The same holds past the far end: 10.00005 becomes 10,
  // and 10.1 is refused. The result, 1 or 0, doubles as the expected number of points.
  for (const Case& c :
       {Case{-0.00005, 1, 0.0}, Case{-0.0002, 0, 0.0}, Case{10.00005, 1, 10.0}, Case{10.1, 0, 0}}) {
    CGeoSection s = Line();
    EXPECT_EQ(s.AddSegment(c.station, 7, 0, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false), c.result);
    ASSERT_EQ(s.NumberOfSegments(), c.result);
    if (c.result) {
      EXPECT_EQ(s.NthStation(0), c.stored);
      // A point landing on the section's end also gives its elevation to the end point, here 7 in
      // place of 0.
      if (c.stored == 10.0) {
        EXPECT_EQ(s.End().elev, 7.0);
      }
    }
  }
}

TEST(CGeoSection, SameStationOrderAndReplace)
{
  CGeoSection s = Line();
  s.AddSegment(5, 1, 1, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
  s.AddSegment(5, 2, 2, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
  ASSERT_EQ(s.NumberOfSegments(), 2);
  // Without replacing, a point at an occupied station goes after the one already there, so index 1
  // holds the later point.
  EXPECT_EQ(s.NthUserDWORD(1), 2u);
  CGeoSection r = Line();
  r.AddSegment(5, 1, 1, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
  EXPECT_EQ(r.AddSegment(5, 2, 2, L"", geosect_OnSurface, GEO_UNSET, 0.0001, true), 1);
  // A gap is accepted with result 1 but does not displace the surface point at its station, so
  // elevation 2 from the earlier replacement remains.
  EXPECT_EQ(r.AddSegment(5, 3, 3, L"", geosect_Gap, GEO_UNSET, 0.0001, true), 1);
  ASSERT_EQ(r.NumberOfSegments(), 1);
  EXPECT_EQ(r.NthElevation(0), 2.0);
}

TEST(CGeoSection, GapPointsOnlyAtTheEnds)
{
  CGeoSection s = Line();
  s.AddSegment(2, 1, 0, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
  s.AddSegment(6, 1, 0, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
  // A result of 1 does not mean a point was stored: the gap at 4 lies between points at 2 and 6
  // and is dropped, while the one at 8, beyond the last point, is kept.
  EXPECT_EQ(s.AddSegment(4, 1, 0, L"", geosect_Gap, GEO_UNSET, 0.0001, false), 1);
  EXPECT_EQ(s.NumberOfSegments(), 2);
  s.AddSegment(8, 1, 0, L"", geosect_Gap, GEO_UNSET, 0.0001, false);
  EXPECT_EQ(s.NumberOfSegments(), 3);
}

TEST(CGeoSection, InsertingBeforeTheFirstPointSetsTheStartElevation)
{
  CGeoSection s = Line(30);
  s.AddSegment(20, 5, 0, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
  s.AddSegment(10, 100, 0, L"", geosect_OnSurface, std::atan(0.02), 0.0001, false);
  // The grade is passed as an angle and carried back from the new first point to station 0: 100 -
  // 10 * 0.02 = 99.8.
  EXPECT_NEAR(s.Start().elev, 99.8, 1e-12);
  CGeoSection empty = Line(30);
  empty.Start().elev = 3;
  empty.AddSegment(10, 100, 0, L"", geosect_OnSurface, std::atan(0.02), 0.0001, false);
  // With no point in the section beforehand, the start elevation is left alone even though a grade
  // is given.
  EXPECT_EQ(empty.Start().elev, 3);
}

TEST(CGeoSection, ElevationAndGradeAcrossGaps)
{
  CGeoSection s = Line(20);
  s.Start().elev = 0;
  s.AddSegment(5, 5, 0, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
  s.AddSegment(8, GEO_UNSET, 0, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
  s.Segments()[1].type = geosect_Gap; // surface lost at 8 (a gap placed by a builder)
  s.AddSegment(12, 9, 0, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
  EXPECT_NEAR(s.Elevation(2.5), 2.5, 1e-12);
  EXPECT_NEAR(s.Elevation(6.5), 5 + 1.5 / 7 * 4, 1e-12); // interpolates to the next non-gap point
  // Unlike the elevation, the grade is not carried across the gap at 8, so it is unset at the same
  // station.
  EXPECT_EQ(s.Grade(6.5), GEO_UNSET);
  EXPECT_EQ(s.Elevation(25), GEO_UNSET);
  EXPECT_NEAR(s.Grade(0.00005), std::atan(1.0), 1e-12);
  CGeoSection atZero = Line();
  atZero.AddSegment(0, 4, 0, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
  // A point at station 0 takes precedence over the start elevation, which is still 0 here.
  EXPECT_EQ(atZero.Elevation(0), 4);
}

TEST(CGeoSection, ConsolidateRemovesStraightRunsAndTrailingGaps)
{
  const wchar_t* names[2][3] = {{L"", L"", L""}, {L"a", L"b", L"c"}};
  // Elevations 10, 11 and 12 at stations 1, 2 and 3 lie on one line, so the unnamed middle point
  // goes. Station 1 stays because the profile bends there, coming from 0. Differing names keep all
  // three points, and the gap at 9 goes in both cases.
  const int expected[2] = {2, 3};
  for (int k = 0; k < 2; ++k) {
    CGeoSection s = Line();
    s.Start().elev = 0;
    for (int i = 1; i <= 3; ++i)
      s.AddSegment(i, 9 + i, 0, names[k][i - 1], geosect_OnSurface, GEO_UNSET, 0.0001, false);
    s.AddSegment(9, GEO_UNSET, 0, L"", geosect_Gap, GEO_UNSET, 0.0001, false);
    s.Consolidate(0.001);
    ASSERT_EQ(s.NumberOfSegments(), expected[k]) << k;
    if (k == 0) {
      EXPECT_EQ(s.NthStation(0), 1);
      EXPECT_EQ(s.NthStation(1), 3);
    }
  }
}

TEST(CGeoSection, SubdivideFillsEveryStretch)
{
  struct Probe : CGeoSection {
    using CGeoSection::SubdivideSection;
  };
  Probe s;
  s.Set(geo_nee{0, 0, 0}, geo_nee{0, 10, 0}, L"");
  s.Start().elev = 0;
  for (double st : {0.5, 3.7, 6.0})
    s.AddSegment(st, st, 0, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
  s.SubdivideSection(1.0);
  // Steps are counted afresh from each existing point: 0.5 leads to 1.5, 2.5 and 3.5, then 3.7
  // leads to 4.7 and 5.7. Stretches shorter than the step gain nothing.
  const double expected[] = {0.5, 1.5, 2.5, 3.5, 3.7, 4.7, 5.7, 6.0};
  ASSERT_EQ(s.NumberOfSegments(), 8);
  for (int i = 0; i < 8; ++i)
    EXPECT_NEAR(s.NthStation(i), expected[i], 1e-12);
  Probe late;
  late.Set(geo_nee{0, 0, 0}, geo_nee{0, 10, 0}, L"");
  late.AddSegment(3.7, 1, 0, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
  late.SubdivideSection(1.0);
  // The stretch from the start to the first point is divided too, adding 1, 2 and 3 before 3.7.
  EXPECT_EQ(late.NumberOfSegments(), 4);
}

TEST(CGeoSection, ClosestPointAndCopyPartial)
{
  CGeoSection empty = Line();
  EXPECT_EQ(empty.CalcClosestPoint(3, 3), GEO_UNSET);
  CGeoSection s = Line();
  s.Start().elev = 0;
  s.AddSegment(10, 10, 0, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
  // The profile climbs at 45 degrees, so the perpendicular from station 4, elevation 6 meets it at
  // station 5, and that station is returned.
  EXPECT_NEAR(s.CalcClosestPoint(4, 6), 5.0, 1e-9);
  CGeoSection part;
  part.CopyPartial(s, 5, 5);
  EXPECT_EQ(part.NumberOfSegments(), 0);
  part.CopyPartial(s, 2, 6);
  EXPECT_NEAR(part.Length(), 4, 1e-12);
  EXPECT_NEAR(part.Start().elev, 2, 1e-12);
  EXPECT_NEAR(part.End().elev, 6, 1e-12);
  ASSERT_EQ(part.NumberOfSegments(), 1);
  // Stations are counted from the new start, so the cut at 6 becomes a point at 4.
  EXPECT_NEAR(part.NthStation(0), 4, 1e-12);
}

// A section cut down to a part of itself gets the part a copy of it would give.
TEST(CGeoSection, CopyPartialOfItselfCutsItDown)
{
  CGeoSection s = Line();
  s.Start().elev = 0;
  s.AddSegment(3, 1, 0, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
  s.AddSegment(10, 10, 0, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
  // The copy must be taken before the cut, since it supplies the expected result from a separate
  // source.
  CGeoSection equal(s), expected;
  expected.CopyPartial(equal, 2, 6);
  ASSERT_EQ(expected.NumberOfSegments(), 2);
  s.CopyPartial(s, 2, 6);
  EXPECT_NEAR(s.Length(), expected.Length(), 1e-12);
  EXPECT_NEAR(s.Start().elev, expected.Start().elev, 1e-12);
  EXPECT_NEAR(s.End().elev, expected.End().elev, 1e-12);
  ASSERT_EQ(s.NumberOfSegments(), expected.NumberOfSegments());
  for (int i = 0; i < s.NumberOfSegments(); ++i)
    EXPECT_NEAR(s.NthStation(i), expected.NthStation(i), 1e-12) << i;
}

TEST(CGeoSection, BestLineThroughAProfile)
{
  CGeoSection s = Line();
  s.Start().elev = 1;
  s.AddSegment(10, 6, 0, L"", geosect_OnSurface, GEO_UNSET, 0.0001, false);
  CGeoLine line;
  s.BestLineThruProfile(&line);
  EXPECT_NEAR(line.StartPt().Elevation(), 1, 1e-9);
  EXPECT_NEAR(line.EndPt().Elevation(), 6, 1e-9);
  CGeoLine fixed;
  // Here the grade is a ratio and not an angle: 0.5 over a length of 10 gives a rise of 5.
  s.BestLineThruProfile(&fixed, 0.5);
  EXPECT_NEAR(fixed.EndPt().Elevation() - fixed.StartPt().Elevation(), 5, 1e-9);
  CGeoSection none = Line();
  CGeoLine untouched(geo_nee{1, 2, 3}, geo_nee{4, 5, 6});
  none.BestLineThruProfile(&untouched);
  // A section without points leaves the caller's line as it was.
  EXPECT_EQ(untouched.StartPt().Elevation(), 3);
}
