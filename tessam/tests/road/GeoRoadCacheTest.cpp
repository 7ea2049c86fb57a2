// The road caches: centre line, key points, feature lines, section lines and their indexes.
#include "tessam/road/GeoRoadGeometryCache.h"

#include "tessam/GeoPolyLine.h"
#include "tessam/GeoQuadTree.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"

#include "RoadTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using roadtest::kPi;
using roadtest::RoadBuilder;

namespace {

// Builds small roads in memory, fills their caches and compares the cached lines, key points,
// extents and window selections with values worked out by hand. A road gets its alignment first,
// then, where heights or features are wanted, a level profile and a two-element template, and its
// geometry cache is rebuilt before it is read. The sections cache is separate and is filled by
// handing it a road and an interval. Sampled points are turned back into stations through an
// iterator, so that their spacing is checked along the road and not in coordinates.
std::vector<int> codes(const std::vector<RoadKeyPoint>& points)
{
  std::vector<int> out;
  for (const RoadKeyPoint& k : points)
    out.push_back(k.code);
  return out;
}

// The station of each centre-line vertex, by locating it on the road.
std::vector<double> vertexStations(CGeoRoad& road, const CGeoRoad2DLine& line)
{
  CGeoRoadIterator it(&road);
  std::vector<double> out;
  for (const CGeoClipPt& v : line.vertices) {
    // Zero is as good as another height here, since a station is measured in plan.
    CGeoPoint p(v.north, v.east, 0.0);
    out.push_back(it.Station(p));
  }
  return out;
}

// Elements run outward from the centre line and their widths add up: with a width of 3.5 the EOP
// feature lies at 3.5 and TOE at 3.5 + 2.0 = 5.5. Elements count from 0 when they are named, while
// cached lines number features from 1, so element 0 comes back as index 1 or -1. Applying one
// template at both stations keeps the cross section constant between them.
void applyBothSides(CGeoRoad& road, double from, double to, double width)
{
  CGeoTemplate t;
  t.SetName(CString(L"T"));
  const double first[2] = {0.0, width};
  const double second[2] = {std::atan(-0.5), 2.0};
  t.AddElement(geotemp_Grade, first);
  t.SetElementFeatureName(0, CString(L"EOP"));
  t.AddElement(geotemp_Grade, second);
  t.SetElementFeatureName(1, CString(L"TOE"));
  road.AddTemplate(&t);
  road.AddTemplateApplication(CString(L"T"), from, geodef_BothSides);
  road.AddTemplateApplication(CString(L"T"), to, geodef_BothSides);
}

// Call this after the horizontal elements are in place: the two profile points, both at height 10,
// take their stations from the alignment as it stands at the time of the call.
void flatProfile(CGeoRoad& road)
{
  road.AddVertical(georoad_VertPoint, road.StartStationHorizontal(), 10, 0, nullptr);
  road.AddVertical(georoad_VertPoint, road.EndStationHorizontal(), 10, 0, nullptr);
}

} // namespace

// A road with no elements still gets its centre line entry, with no vertices. The plan extents
// stay inverted, maximum below minimum, so they enclose nothing, while the maximum elevation is
// plain 0.
TEST(CGeoRoadGeometryCache, RoadWithoutElements)
{
  CGeoRoad road;
  road.RebuildGeometryCache();
  const CGeoRoadGeometryCache& cache = *road.GeometryCache();
  ASSERT_EQ(cache.Lines().size(), 1u);
  EXPECT_EQ(cache.Lines()[0].name, CString(L"CL###"));
  EXPECT_EQ(cache.Lines()[0].NumberOfVertices(), 0);
  EXPECT_TRUE(cache.HorizontalKeyPoints().empty());
  EXPECT_EQ(cache.MaxNorthing(), -1e308);
  EXPECT_EQ(cache.MinEasting(), 1e308);
  EXPECT_EQ(cache.MaxElevation(), 0.0);
  CGeoRoadEdgeSelection sel;
  // The rectangle is given as left, top, right, bottom, with east across and north upward, so top
  // is the larger number. Even a window this wide must select nothing from a line without
  // vertices.
  road.GeometryCache()->UpdateFeatureSelection(sel, yaqt::CRect(-1e9, 1e9, 1e9, -1e9), 0.0, true);
  EXPECT_EQ(sel.GetSize(), 0);
}

TEST(CGeoRoadGeometryCache, SingleLine)
{
  CGeoRoad road;
  // The builder takes north, east, azimuth and start station, so the line ends at station 30 + 100
  // = 130 and at northing 100 + 100 cos 0.5, about 187.76. It heads north-east, which leaves the
  // start as the minimum easting.
  RoadBuilder(road, 100, 200, 0.5, 30.0).Line(100);
  road.RebuildGeometryCache();
  const CGeoRoadGeometryCache& cache = *road.GeometryCache();
  const CGeoRoad2DLine& centre = cache.Lines()[0];
  ASSERT_EQ(centre.NumberOfVertices(), 2);
  EXPECT_EQ(centre.colour, 0xFFFFFFu);
  EXPECT_EQ(centre.side, geodef_BothSides);
  EXPECT_EQ(centre.featureIndex, 0);
  EXPECT_EQ(codes(cache.HorizontalKeyPoints()), (std::vector<int>{georoad_KeyPOB, georoad_KeyEND}));
  EXPECT_EQ(cache.HorizontalKeyPoints()[1].station, 130.0);
  EXPECT_NEAR(cache.MaxNorthing(), 100 + 100 * std::cos(0.5), 1e-9);
  EXPECT_NEAR(cache.MinEasting(), 200.0, 1e-9);
  EXPECT_EQ(road.MaxNorthing(), cache.MaxNorthing());
}

// An arc of radius 100 sampled for a tolerance of 0.005 gets a point every 0.99999: each step
// turns 0.01 rad, so every sample is kept.
TEST(CGeoRoadGeometryCache, ArcIsSampledByTheChordStep)
{
  CGeoRoad road;
  RoadBuilder(road, 0, 0, 0.0).Line(50).Arc(100, 30, geodef_TurnRight).Line(50);
  road.RebuildGeometryCache();
  const CGeoRoadGeometryCache& cache = *road.GeometryCache();
  EXPECT_EQ(codes(cache.HorizontalKeyPoints()),
            (std::vector<int>{georoad_KeyPOB, georoad_KeyPC, georoad_KeyPT, georoad_KeyEND}));
  const std::vector<double> stations = vertexStations(road, cache.Lines()[0]);
  // This is half the chord that stands 0.005 off an arc of radius 100: the root of 2 r t - t * t,
  // here the root of 0.999975.
  const double step = std::sqrt(2 * 100 * 0.005 - 0.005 * 0.005);
  EXPECT_NEAR(step, 0.99999, 1e-5);
  // Start, line end, 30 samples on the arc (the 31st step passes its end), arc end, line end.
  ASSERT_EQ(stations.size(), 2 + 30 + 1 + 1u);
  // Index 0 is the start and index 1 the line's end, so sample i sits at 1 + i. The last, at about
  // 79.9996, falls just short of the arc's end at 80, and both are kept.
  for (int i = 1; i <= 30; ++i)
    EXPECT_NEAR(stations[static_cast<std::size_t>(1 + i)], 50 + i * step, 1e-6) << i;
  EXPECT_NEAR(stations[32], 80.0, 1e-6);
}

// The elements end at stations 20, 60, 70, 110 and 130. The entry spiral is sharpest at 60, where
// it meets the arc, so its samples are measured back from there, yet the cached line must still
// list them in driving order.
TEST(CGeoRoadGeometryCache, EntrySpiralSamplesFromItsSharpEnd)
{
  CGeoRoad road;
  RoadBuilder(road, 0, 0, 0.0)
      .Line(20)
      .Entry(100, 40, geodef_TurnLeft)
      .Arc(100, 10, geodef_TurnLeft)
      .Exit(100, 40, geodef_TurnLeft)
      .Line(20);
  road.RebuildGeometryCache();
  const CGeoRoadGeometryCache& cache = *road.GeometryCache();
  EXPECT_EQ(codes(cache.HorizontalKeyPoints()),
            (std::vector<int>{georoad_KeyPOB, georoad_KeyTS, georoad_KeySC, georoad_KeyCS, georoad_KeyST,
                              georoad_KeyEND}));
  const std::vector<double> stations = vertexStations(road, cache.Lines()[0]);
  // Strictly greater, so this fails both on spiral samples left in backward order and on a
  // junction vertex stored twice.
  for (std::size_t i = 1; i < stations.size(); ++i)
    EXPECT_GT(stations[i], stations[i - 1]) << i;
  // The entry spiral's samples stand at L - step, L - 2 step ... from its sharp end.
  const double step = std::sqrt(2 * 100 * 0.005 - 0.005 * 0.005);
  // Distances back from station 60 are held in thousandths of a step, so a sample three steps back
  // gives 3000 and a remainder of 0. The set drops repeats, and the narrow margins in the test
  // below keep the spiral's two ends out.
  std::set<long> onSpiral;
  for (double s : stations)
    if (s > 20.001 && s < 59.999)
      onSpiral.insert(std::lround((60.0 - s) / step * 1000));
  ASSERT_FALSE(onSpiral.empty());
  for (long k : onSpiral)
    EXPECT_EQ(k % 1000, 0) << k;
}

// The parabola of length 40 around station 100 gives PVC at 80 and PVT at 120. The plain PVI at
// 200 is listed, but the first and last profile points, at 0 and 300, are not.
TEST(CGeoRoadGeometryCache, VerticalKeyPoints)
{
  CGeoRoad road;
  RoadBuilder(road, 0, 0, 0.0).Line(300);
  road.AddVertical(georoad_VertPoint, 0, 10, 0, nullptr);
  road.AddVertical(georoad_VertSymParabola, 100, 12, 40, nullptr);
  road.AddVertical(georoad_VertPoint, 200, 11, 0, nullptr);
  road.AddVertical(georoad_VertPoint, 300, 11, 0, nullptr);
  road.RebuildGeometryCache();
  const auto& points = road.GeometryCache()->VerticalKeyPoints();
  EXPECT_EQ(codes(points),
            (std::vector<int>{georoad_KeyPVC, georoad_KeyPVI, georoad_KeyPVT, georoad_KeyPVI}));
  EXPECT_EQ(points[0].station, 80.0);
  EXPECT_NEAR(points[2].point.north, 120.0, 1e-9);
  EXPECT_EQ(points[3].station, 200.0);
}

TEST(CGeoRoadGeometryCache, TemplateFeatureLinesFollowEveryFeature)
{
  CGeoRoad road;
  RoadBuilder(road, 0, 0, 0.0).Line(100);
  flatProfile(road);
  applyBothSides(road, 0.0, 100.0, 3.5);
  road.RebuildGeometryCache();
  const CGeoRoadGeometryCache& cache = *road.GeometryCache();
  ASSERT_EQ(cache.Lines().size(), 5u); // the centre line and two features on each side
  for (std::size_t i = 1; i < 5; ++i) {
    const CGeoRoad2DLine& line = cache.Lines()[i];
    EXPECT_EQ(line.colour, 0xFFFFu);
    // Stops the test before front and back are called on an empty vertex list, which would be
    // undefined.
    ASSERT_GE(line.NumberOfVertices(), 2);
    // The road runs due north along easting 0, so a vertex's easting is its signed offset,
    // negative on the left.
    const double offset = line.vertices.front().east;
    const double expected = (line.featureIndex == -1 || line.featureIndex == 1 ? 3.5 : 5.5) *
                            (line.side == geodef_LeftSide ? -1 : 1);
    EXPECT_NEAR(offset, expected, 1e-9) << line.featureIndex;
    EXPECT_EQ(line.name, CString(std::abs(line.featureIndex) == 1 ? L"EOP" : L"TOE"));
    EXPECT_NEAR(line.vertices.back().north, 100.0, 1e-9);
  }
}

// A kink of 0.01 rad between two lines interrupts every feature line: the lines stop 2 tol
// before the junction and start again 2 tol after it.
TEST(CGeoRoadGeometryCache, KinkInterruptsFeatureLines)
{
  CGeoRoad road;
  road.SetPOBInfo(0, 0, 0, 20, false);
  CGeoLine first(CGeoPoint(0, 0, 0), 0.0, 100.0, 0.0), second(CGeoPoint(0, 0, 0), 0.01, 100.0, 0.0);
  road.AddHorizontal(georoad_HorzLine, &first);
  // The line is built at the origin but chained on at the end of the first, so it covers stations
  // 100 to 200.
  road.AddHorizontal(georoad_HorzLine, &second);
  flatProfile(road);
  applyBothSides(road, 0.0, 200.0, 3.5);
  road.RebuildGeometryCache();
  EXPECT_EQ(codes(road.GeometryCache()->HorizontalKeyPoints())[1], georoad_KeyTT);
  // These point into the cache's own list, so the road must not be rebuilt between here and their
  // last use.
  std::vector<const CGeoRoad2DLine*> eopRight;
  for (const CGeoRoad2DLine& line : road.GeometryCache()->Lines())
    if (line.featureIndex == 1)
      eopRight.push_back(&line);
  ASSERT_EQ(eopRight.size(), 2u);
  CGeoRoadIterator it(&road);
  // Beyond the kink the easting no longer equals the offset, so the expected position is computed
  // by the iterator at 3.5 to the right of the given station.
  const auto expectAt = [&it](const CGeoClipPt& v, double station) {
    CGeoPoint p;
    double azimuth;
    it.CenterlinePoint(station, 3.5, 0.0, p, azimuth, nullptr, nullptr);
    EXPECT_NEAR(v.north, p.Northing(), 1e-9) << station;
    EXPECT_NEAR(v.east, p.Easting(), 1e-9) << station;
  };
  expectAt(eopRight[0]->vertices.front(), 0.0);
  expectAt(eopRight[0]->vertices.back(), 100.0 - 0.01);
  expectAt(eopRight[1]->vertices.front(), 100.0 + 0.01);
  expectAt(eopRight[1]->vertices.back(), 200.0);
}

// Tangent arcs of one radius need no break; turning left, the signed radius at the junction
// differs from the stored one, so the lines restart just after it, without a gap.
TEST(CGeoRoadGeometryCache, TangentArcsOfOneRadius)
{
  for (int direction : {geodef_TurnRight, geodef_TurnLeft}) {
    CGeoRoad road;
    RoadBuilder(road, 0, 0, 0.0).Arc(300, 60, direction).Arc(300, 60, direction);
    flatProfile(road);
    applyBothSides(road, 0.0, 120.0, 3.5);
    road.RebuildGeometryCache();
    int pieces = 0;
    // The comparison adds 0 or 1. Counting one feature on one side gives the number of pieces it
    // was cut into, whatever the number of features.
    for (const CGeoRoad2DLine& line : road.GeometryCache()->Lines())
      pieces += line.featureIndex == 1;
    EXPECT_EQ(pieces, direction == geodef_TurnRight ? 1 : 2) << direction;
  }
}

TEST(CGeoRoadGeometryCache, ExplicitFeatureLinesAreCopied)
{
  CGeoRoad road;
  RoadBuilder(road, 0, 0, 0.0).Line(100);
  flatProfile(road);
  applyBothSides(road, 0.0, 100.0, 3.5);
  CGeoPolyLine edge;
  edge.Add(CGeoPoint(0, 4, 10));
  edge.Add(CGeoPoint(100, 4, 10));
  road.AddFeatureLine(CString(L"Edge"), edge);
  road.RebuildGeometryCache();
  const auto& lines = road.GeometryCache()->Lines();
  // The templates applied above would give four feature lines, but with an explicit line on the
  // road the cache holds just the centre line and that line.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].name, CString(L"Edge"));
  EXPECT_EQ(lines[1].side, 0);
  // The copy of the cache has an index of its own lines.
  CGeoRoadGeometryCache copy(*road.GeometryCache());
  CGeoRoadEdgeSelection sel;
  // The window spans eastings 3 to 5 and northings 40 to 60, around the edge at easting 4.
  copy.UpdateFeatureSelection(sel, yaqt::CRect(3, 60, 5, 40), 0.0, true);
  ASSERT_GE(sel.GetSize(), 1);
  // An index carried over from the source would hand back edges pointing at the source's lines, so
  // the addresses are compared with the copy's.
  for (CGeoRoadEdge* e : sel.Items())
    EXPECT_TRUE(e->road() == &copy.Lines()[0] || e->road() == &copy.Lines()[1]);
}

TEST(CGeoRoadGeometryCache, SelectionsRefreshWhenStaleOrForced)
{
  CGeoRoad road;
  RoadBuilder(road, 0, 0, 0.0).Line(100);
  road.RebuildGeometryCache();
  // The pointer is taken once and used again after the second rebuild, so the test relies on the
  // road refilling the same cache object.
  CGeoRoadGeometryCache* cache = road.GeometryCache();
  CGeoRoadEdgeSelection sel;
  const yaqt::CRect window(-10, 110, 10, -10);
  EXPECT_TRUE(cache->UpdateFeatureSelection(sel, window, 0.0, false));
  // Nothing has changed since the last call, so the selection is kept and false reports that no
  // work was done.
  EXPECT_FALSE(cache->UpdateFeatureSelection(sel, window, 0.0, false));
  road.RebuildGeometryCache();
  EXPECT_FALSE(sel.IsValid());
  EXPECT_TRUE(cache->UpdateFeatureSelection(sel, window, 0.0, false));
  EXPECT_EQ(sel.GetSize(), 1);
}

// A damaged design file can hold an element of absurd length: the sections cache then stays
// empty instead of stepping through billions of stations (or without end), and both caches' builds
// return.
TEST(CGeoRoadSectionsCache, EndlessRoadsLeaveTheCacheEmpty)
{
  struct Case {
    double length, interval;
    std::size_t stations;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The refused finite cases would need 2e11 and 8 million stations. The last is accepted: 80 /
  // 0.5 = 160 intervals, with both ends counted, make 161.
  for (const Case& c : {Case{1e12, 5.0, 0}, Case{inf, 20.0, 0}, Case{80.0, 1e-5, 0}, Case{80.0, 0.5, 161}}) {
    CGeoRoad road;
    RoadBuilder(road, 0, 0, 0.0).Line(c.length);
    road.RebuildGeometryCache();
    CGeoRoadSectionsCache sections;
    sections.Set(&road, c.interval);
    EXPECT_EQ(sections.StationPoints().size(), c.stations) << c.length << " " << c.interval;
    EXPECT_TRUE(sections.SectionLines().empty());
  }
}

TEST(CGeoRoadSectionsCache, StationPointsAndSectionLines)
{
  CGeoRoad road;
  RoadBuilder(road, 0, 0, 0.0, 15.0).Line(80);
  CGeoRoadSectionsCache sections;
  sections.Set(&road, 20.0);
  std::vector<double> stations;
  for (const RoadKeyPoint& k : sections.StationPoints()) {
    stations.push_back(k.station);
    EXPECT_EQ(k.code, georoad_KeyOther);
  }
  // Stations are multiples of the interval, not steps from the start: the road covers 15 to 95, so
  // the first is 20 and the last 80.
  EXPECT_EQ(stations, (std::vector<double>{20, 40, 60, 80}));
  EXPECT_TRUE(sections.SectionLines().empty()); // no profile, no 3D centre line
  flatProfile(road);
  applyBothSides(road, 15.0, 95.0, 3.5);
  // The sections are not refreshed by changes to the road, so Set is called again once the profile
  // and templates exist.
  sections.Set(&road, 20.0);
  // Four stations with a left and a right line at each, stored in that order.
  ASSERT_EQ(sections.SectionLines().size(), 8u);
  const CGeoRoad2DLine& left = sections.SectionLines()[0];
  EXPECT_NEAR(left.vertices[1].east, -5.5, 1e-9);
  EXPECT_EQ(left.featureIndex, CGeoRoad2DLine::kNoFeature);
  EXPECT_NEAR(sections.SectionLines()[1].vertices[1].east, 5.5, 1e-9);
  // Both indexes answer window queries.
  CGeoQuadTreeSelection stationsNear;
  // Station 40 stands 25 north of the point of beginning (station 15).
  const yaqt::CRect around40(-1, 30, 1, 20);
  ASSERT_TRUE(sections.UpdateStationSelection(&stationsNear, around40, false));
  ASSERT_EQ(stationsNear.GetSize(), 1);
  // The selection holds positions in the station list, and station 40 is second among 20, 40, 60
  // and 80.
  EXPECT_EQ(stationsNear[0], 1u);
  EXPECT_FALSE(sections.UpdateStationSelection(&stationsNear, around40, false));
  CGeoRoadEdgeSelection lines;
  // Northing 45 is station 60, whose right-hand section line reaches out to easting 5.5 and so
  // enters this window.
  EXPECT_TRUE(sections.UpdateSectionSelection(lines, yaqt::CRect(4, 46, 6, 44), 0.0, false));
  EXPECT_GE(lines.GetSize(), 1);
  // A copy shares the station index.
  CGeoRoadSectionsCache copy(sections);
  EXPECT_EQ(copy.StationIndex(), sections.StationIndex());
  // Resetting the original must drop only its own hold on the shared index; the copy goes on
  // answering from it.
  sections.Reset();
  EXPECT_FALSE(sections.UpdateStationSelection(&stationsNear, around40, true));
  EXPECT_TRUE(copy.UpdateStationSelection(&stationsNear, around40, true));
  EXPECT_EQ(stationsNear.GetSize(), 1);
}
