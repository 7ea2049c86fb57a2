// TN3 files: layout, round trips and refusal of damaged files.
#include "tessam/GeoTIN.h"

#include "FileTestSupport.h"
#include "TinTestSupport.h"
#include "testsupport/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using TN3File = filetest::ScratchFolderTest;

std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at)
{
  return std::uint16_t(b[at] | (b[at + 1] << 8));
}
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at)
{
  return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
         (std::uint32_t(b[at + 3]) << 24);
}
void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    b[at + i] = std::uint8_t(v >> (8 * i));
}

void BuildRichTin(CGeoTIN& tin, int count)
{
  const std::vector<geo_nee> pts = tintest::RandomPoints(count, 21, 300);
  tin.AddPoints(static_cast<std::uint32_t>(pts.size()), pts.data(), nullptr, GEOTIN_PT_ACTIVE);
  const geo_nee line[2] = {{20, 20, 1}, {280, 250, 2}};
  tin.AddBreakLine(2, line);
  const geo_nee hole[4] = {{100, 150, 3}, {100, 190, 3}, {140, 190, 3}, {140, 150, 3}};
  std::vector<std::uint32_t> loop;
  for (const geo_nee& p : hole)
    loop.push_back(tin.AddUniquePoint(p, 1e-8));
  tin.CreateHole(4, loop.data());
  tin.SetName(CString(L"Site \u00e9t\u00e9 surface"));
  tin.SetDescription(CString(L"Design surface with a hole"));
  geotin_Error error = geotin_NoError;
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, &error), 1) << error;
}

} // namespace

TEST_F(TN3File, WriteReadWriteIsByteIdentical)
{
  CGeoTIN tin;
  BuildRichTin(tin, 700);
  ASSERT_GE(tin.NumberOfHoles(), 1u);
  geotin_Error error = geotin_NoError;
  ASSERT_EQ(tin.Write(Path("a.tn3").c_str(), &error), 1);
  EXPECT_FALSE(tin.IsModified());
  CGeoTIN back;
  ASSERT_EQ(back.Read(Path("a.tn3").c_str(), &error), 1) << error;
  EXPECT_EQ(back.NumberOfPoints(), tin.NumberOfPoints());
  EXPECT_EQ(back.NumberOfTriangles(), tin.NumberOfTriangles());
  EXPECT_EQ(back.NumberOfEdges(), tin.NumberOfEdges());
  EXPECT_EQ(back.NumberOfHoles(), tin.NumberOfHoles());
  EXPECT_EQ(back.NumberOfRegions(), tin.NumberOfRegions());
  EXPECT_EQ(back.NumberOfLineSegments(), tin.NumberOfLineSegments());
  EXPECT_NEAR(back.Area(), tin.Area(), 1e-6);
  EXPECT_EQ(back.Name(), tin.Name());
  EXPECT_EQ(back.Description(), tin.Description());
  for (std::uint32_t s = 0; s < tin.NumberOfLineSegments(); ++s)
    EXPECT_EQ(back.NthSegment(s)->marker, tin.NthSegment(s)->marker) << s;
  ASSERT_EQ(back.Write(Path("b.tn3").c_str(), &error), 1);
  EXPECT_EQ(Load(Path("a.tn3")), Load(Path("b.tn3")));
}

// A fixed TIN (jittered grid of analytic terrain, a break line, a hole, a point left out of the
// triangulation) written, and its golden file read and written again, give exactly the bytes of
// tests/data/golden.tn3, which the writer produced when the file was checked in.
TEST_F(TN3File, AFixedTinWritesTheGoldenFileByteForByte)
{
  CGeoTIN tin;
  std::vector<geo_nee> points;
  for (int i = 0; i < 24; ++i)
    for (int j = 0; j < 20; ++j) {
      const double n = 5000.0 + j * 10.0 + 1.7 * std::sin(i * 0.9 + j * 0.4);
      const double e = 7000.0 + i * 10.0 + 1.3 * std::cos(i * 0.3 - j * 0.7);
      points.push_back({n, e, 100.0 + 5.0 * std::sin(n / 40.0) * std::cos(e / 55.0)});
    }
  tin.AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
  const geo_nee outside{5300.0, 7300.0, 90.0};
  tin.AddPoints(1, &outside, nullptr, 0);
  const geo_nee line[3] = {{5012.5, 7015.5, 101.0}, {5095.5, 7120.5, 102.0}, {5180.5, 7215.5, 103.0}};
  tin.AddBreakLine(3, line);
  const geo_nee hole[4] = {{5100.5, 7150.5, 99}, {5100.5, 7190.5, 99}, {5140.5, 7190.5, 99}, {5140.5, 7150.5, 99}};
  std::vector<std::uint32_t> loop;
  for (const geo_nee& p : hole)
    loop.push_back(tin.AddUniquePoint(p, 1e-8));
  tin.CreateHole(4, loop.data());
  tin.SetName(CString(L"Golden \u00e9t\u00e9 levels"));
  tin.SetDescription(CString(L"Fixed surface of the golden file"));
  geotin_Error error = geotin_NoError;
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, &error), 1) << error;
  ASSERT_EQ(1u, tin.NumberOfHoles());
  ASSERT_GT(tin.NumberOfTriangles(), 128u * 6);

  const filetest::Bytes golden = Load(fs::path(VELMORA_TEST_DATA) / "golden.tn3");
  ASSERT_FALSE(golden.empty());
  ASSERT_EQ(tin.Write(Path("fixed.tn3").c_str(), &error), 1);
  EXPECT_TRUE(Load(Path("fixed.tn3")) == golden) << "the written TIN differs from the golden file";
  CGeoTIN back;
  ASSERT_EQ(back.Read((fs::path(VELMORA_TEST_DATA) / "golden.tn3").wstring().c_str(), &error), 1) << error;
  ASSERT_EQ(back.Write(Path("again.tn3").c_str(), &error), 1);
  EXPECT_TRUE(Load(Path("again.tn3")) == golden) << "the golden file read and written again differs";
}

namespace {

// The edge table a TIN's triangles give: in triangle order and side order, a side whose pair of
// points an earlier triangle has takes that edge (and the second triangle), any other side gets
// the next new edge from its point to the next corner.
std::vector<geotin_Edge> EdgesInFirstSeenOrder(const CGeoTIN& tin)
{
  std::vector<geotin_Edge> edges;
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> byPair;
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t) {
    const std::uint32_t* p = tin.NthTriangle(t)->point;
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t a = p[k], b = p[(k + 1) % 3];
      const auto [at, added] = byPair.try_emplace({std::min(a, b), std::max(a, b)}, std::uint32_t(edges.size()));
      if (added)
        edges.push_back({a, b, t, GEOTIN_NONE, GEOTIN_EDGE_BOUNDARY});
      else {
        edges[at->second].triangle1 = t;
        edges[at->second].flags = GEOTIN_EDGE_INTERIOR;
      }
    }
  }
  return edges;
}

} // namespace

// The topology a TIN is given when it is read (from its TN3 file, or from triangles and break
// lines) is the one it was built with: the same edges in the same order, the same edges of each
// triangle, the same planes to the bit and the same area.
TEST_F(TN3File, ReadTinsHaveTheEdgesTrianglesAndPlanesTheyWereBuiltWith)
{
  CGeoTIN tin;
  BuildRichTin(tin, 900);
  ASSERT_GE(tin.NumberOfHoles(), 1u);
  geotin_Error error = geotin_NoError;
  ASSERT_EQ(tin.Write(Path("topology.tn3").c_str(), &error), 1);
  CGeoTIN read;
  ASSERT_EQ(read.Read(Path("topology.tn3").c_str(), &error), 1) << error;

  std::vector<double> coordinates;
  for (std::uint32_t i = 0; i < tin.NumberOfPoints(); ++i) {
    const geo_nee& p = tin.NthPoint(i)->nee;
    coordinates.insert(coordinates.end(), {p.east, p.north, p.elev});
  }
  std::vector<int> corners, breaks;
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t)
    for (std::uint32_t p : tin.NthTriangle(t)->point)
      corners.push_back(static_cast<int>(p));
  for (std::uint32_t s = 0; s < tin.NumberOfLineSegments(); ++s)
    if (tin.NthSegment(s)->marker == geotin_BreakLine)
      breaks.insert(breaks.end(), {int(tin.NthSegment(s)->point0), int(tin.NthSegment(s)->point1)});
  ASSERT_FALSE(breaks.empty());
  CGeoTIN given;
  ASSERT_EQ(given.SetTINData(coordinates.data(), tin.NumberOfPoints(), corners.data(), tin.NumberOfTriangles(),
                             breaks.data(), std::uint32_t(breaks.size() / 2), nullptr, nullptr, &error),
            1);
  for (std::uint32_t s = 0; s < breaks.size() / 2; ++s)
    given.NthSegment(s)->marker = geotin_BreakLine;
  given.UpdateEdgeMarkers();

  const std::vector<geotin_Edge> expected = EdgesInFirstSeenOrder(tin);
  for (const CGeoTIN* other : {&tin, &read, &given}) {
    SCOPED_TRACE(other == &tin ? "built" : other == &read ? "read" : "given");
    ASSERT_EQ(other->NumberOfTriangles(), tin.NumberOfTriangles());
    ASSERT_EQ(other->NumberOfEdges(), expected.size());
    int breakEdges = 0;
    for (std::uint32_t e = 0; e < expected.size(); ++e) {
      const geotin_Edge& x = expected[e];
      const geotin_Edge& g = *other->NthEdge(e);
      ASSERT_EQ(std::tie(g.point0, g.point1, g.triangle0, g.triangle1),
                std::tie(x.point0, x.point1, x.triangle0, x.triangle1))
          << "edge " << e;
      ASSERT_EQ(g.flags & ~GEOTIN_EDGE_BREAKLINE, x.flags) << "edge " << e;
      ASSERT_EQ(g.flags, tin.NthEdge(e)->flags) << "edge " << e;
      breakEdges += (g.flags & GEOTIN_EDGE_BREAKLINE) != 0;
    }
    EXPECT_GT(breakEdges, 0);
    for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t) {
      const geotin_Triangle& a = *tin.NthTriangle(t);
      const geotin_Triangle& b = *other->NthTriangle(t);
      ASSERT_EQ(0, std::memcmp(a.edge, b.edge, sizeof a.edge)) << "triangle " << t;
      ASSERT_EQ(0, std::memcmp(a.normal, b.normal, sizeof a.normal)) << "triangle " << t;
    }
    EXPECT_EQ(other->Area(), tin.Area());
    EXPECT_EQ(other->NumberOfHoles(), tin.NumberOfHoles());
    EXPECT_EQ(other->NumberOfRegions(), tin.NumberOfRegions());
  }
}

// The neighbours a TN3 file stores across each side are taken as hints: a side is shared with the
// earlier triangle named across it only when that triangle has both its corners. Files whose
// stored neighbours are wrong in one way or another, from a grid of eight triangles:
//   6 7 8    t0 (0,1,4) t1 (0,4,3) t2 (1,2,5) t3 (1,5,4)
//   3 4 5    t4 (3,4,7) t5 (3,7,6) t6 (4,5,8) t7 (4,8,7)
//   0 1 2
// Each case gives the edges of every triangle and every edge's ends and triangles (-1: none).
TEST_F(TN3File, StoredNeighboursOnlyPairSidesTheEarlierTriangleHas)
{
  // clang-format off
  const double coordinates[] = {0, 0, 0,   10, 0, 1,   20, 0, 0,
                                0, 10, 1,  10, 10, 2,  20, 10, 1,
                                0, 20, 0,  10, 20, 1,  20, 20, 0};
  // clang-format on
  const int corners[] = {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4, 3, 4, 7, 3, 7, 6, 4, 5, 8, 4, 8, 7};
  CGeoTIN grid;
  geotin_Error error = geotin_NoError;
  ASSERT_EQ(grid.SetTINData(coordinates, 9, corners, 8, nullptr, 0, nullptr, nullptr, &error), 1) << error;
  ASSERT_EQ(grid.Write(Path("grid.tn3").c_str(), &error), 1) << error;
  const std::vector<std::uint8_t> good = Load(Path("grid.tn3"));
  std::size_t records = 0; // the triangle records: one chunk of 36-byte records
  for (std::size_t entry = 0; entry < 20; ++entry)
    if (U16(good, 98 + 10 * entry) == 2)
      records = U32(good, 98 + 10 * entry + 6) + 22;
  ASSERT_GT(records, 0u);

  using Edge = std::array<int, 4>; // point0, point1, triangle0, triangle1
  using Slots = std::array<int, 3>;
  // A stored reference changed: the neighbour across side 0-2 of a triangle, or (3-5) one of its
  // corners; -1 stores none.
  struct Change {
    int triangle, field, to;
  };
  const std::vector<Edge> asWritten = {{0, 1, 0, -1}, {1, 4, 0, 3},  {4, 0, 0, 1},  {4, 3, 1, 4},
                                       {3, 0, 1, -1}, {1, 2, 2, -1}, {2, 5, 2, -1}, {5, 1, 2, 3},
                                       {5, 4, 3, 6},  {4, 7, 4, 7},  {7, 3, 4, 5},  {7, 6, 5, -1},
                                       {6, 3, 5, -1}, {5, 8, 6, -1}, {8, 4, 6, 7},  {8, 7, 7, -1}};
  const std::vector<Slots> asWrittenSlots = {{0, 1, 2}, {2, 3, 4},  {5, 6, 7},    {7, 8, 1},
                                             {3, 9, 10}, {10, 11, 12}, {8, 13, 14}, {14, 15, 9}};
  const struct {
    const char* what;
    std::vector<Change> changes;
    std::vector<Slots> slots;
    std::vector<Edge> edges;
  } cases[] = {
      {"as written", {}, asWrittenSlots, asWritten},
      {"two neighbours stored across each other's side", {{3, 0, 0}, {3, 2, 2}}, asWrittenSlots, asWritten},
      {"a later triangle that shares no side", {{1, 1, 7}}, asWrittenSlots, asWritten},
      {"an earlier triangle that shares only a corner",
       {{7, 0, 0}},
       {{0, 1, 2}, {2, 3, 4}, {5, 6, 7}, {7, 8, 1}, {3, 9, 10}, {10, 11, 12}, {8, 13, 14}, {15, 16, 9}},
       {{0, 1, 0, -1}, {1, 4, 0, 3}, {4, 0, 0, 1}, {4, 3, 1, 4}, {3, 0, 1, -1}, {1, 2, 2, -1}, {2, 5, 2, -1},
        {5, 1, 2, 3}, {5, 4, 3, 6}, {4, 7, 4, 7}, {7, 3, 4, 5}, {7, 6, 5, -1}, {6, 3, 5, -1}, {5, 8, 6, -1},
        {8, 4, 6, -1}, {4, 8, 7, -1}, {8, 7, 7, -1}}},
      {"none across a shared side",
       {{3, 2, -1}},
       {{0, 1, 2}, {2, 3, 4}, {5, 6, 7}, {7, 8, 9}, {3, 10, 11}, {11, 12, 13}, {8, 14, 15}, {15, 16, 10}},
       {{0, 1, 0, -1}, {1, 4, 0, -1}, {4, 0, 0, 1}, {4, 3, 1, 4}, {3, 0, 1, -1}, {1, 2, 2, -1}, {2, 5, 2, -1},
        {5, 1, 2, 3}, {5, 4, 3, 6}, {4, 1, 3, -1}, {4, 7, 4, 7}, {7, 3, 4, 5}, {7, 6, 5, -1}, {6, 3, 5, -1},
        {5, 8, 6, -1}, {8, 4, 6, 7}, {8, 7, 7, -1}}},
      {"the triangle's own number across a shared side",
       {{3, 0, 3}},
       {{0, 1, 2}, {2, 3, 4}, {5, 6, 7}, {8, 9, 1}, {3, 10, 11}, {11, 12, 13}, {9, 14, 15}, {15, 16, 10}},
       {{0, 1, 0, -1}, {1, 4, 0, 3}, {4, 0, 0, 1}, {4, 3, 1, 4}, {3, 0, 1, -1}, {1, 2, 2, -1}, {2, 5, 2, -1},
        {5, 1, 2, -1}, {1, 5, 3, -1}, {5, 4, 3, 6}, {4, 7, 4, 7}, {7, 3, 4, 5}, {7, 6, 5, -1}, {6, 3, 5, -1},
        {5, 8, 6, -1}, {8, 4, 6, 7}, {8, 7, 7, -1}}},
      {"an earlier triangle stored without corners",
       {{0, 3, -1}},
       {{-1, -1, -1}, {0, 1, 2}, {3, 4, 5}, {5, 6, 7}, {1, 8, 9}, {9, 10, 11}, {6, 12, 13}, {13, 14, 8}},
       {{0, 4, 1, -1}, {4, 3, 1, 4}, {3, 0, 1, -1}, {1, 2, 2, -1}, {2, 5, 2, -1}, {5, 1, 2, 3}, {5, 4, 3, 6},
        {4, 1, 3, -1}, {4, 7, 4, 7}, {7, 3, 4, 5}, {7, 6, 5, -1}, {6, 3, 5, -1}, {5, 8, 6, -1}, {8, 4, 6, 7},
        {8, 7, 7, -1}}},
      // Named across two sides, t0 makes t3 lose its corners, as the edge builder does with a
      // triangle whose neighbours repeat.
      {"one earlier triangle across two sides",
       {{3, 1, 0}},
       {{0, 1, 2}, {2, 3, 4}, {5, 6, 7}, {-1, -1, -1}, {3, 8, 9}, {9, 10, 11}, {12, 13, 14}, {14, 15, 8}},
       {{0, 1, 0, -1}, {1, 4, 0, -1}, {4, 0, 0, 1}, {4, 3, 1, 4}, {3, 0, 1, -1}, {1, 2, 2, -1}, {2, 5, 2, -1},
        {5, 1, 2, -1}, {4, 7, 4, 7}, {7, 3, 4, 5}, {7, 6, 5, -1}, {6, 3, 5, -1}, {4, 5, 6, -1}, {5, 8, 6, -1},
        {8, 4, 6, 7}, {8, 7, 7, -1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes = good;
    for (const Change& change : c.changes) {
      const std::size_t at = records + 36 * std::size_t(change.triangle) +
                             (change.field < 3 ? 18 + 6 * change.field : 6 * (change.field - 3));
      const std::uint32_t to = change.to < 0 ? 0xFFFEFFFEu : std::uint32_t(change.to) << 16; // chunk 0
      PutU32(bytes, at + 2, to);
    }
    CGeoTIN read;
    ASSERT_EQ(read.ReadFromMemory(bytes.data(), bytes.size(), &error), 1) << error;
    ASSERT_EQ(read.NumberOfTriangles(), c.slots.size());
    for (std::uint32_t t = 0; t < read.NumberOfTriangles(); ++t) {
      const geotin_Triangle& tri = *read.NthTriangle(t);
      EXPECT_EQ((Slots{int(tri.edge[0]), int(tri.edge[1]), int(tri.edge[2])}), c.slots[t])
          << "triangle " << t;
    }
    ASSERT_EQ(read.NumberOfEdges(), c.edges.size());
    for (std::uint32_t e = 0; e < read.NumberOfEdges(); ++e) {
      const geotin_Edge& edge = *read.NthEdge(e);
      const Edge got{int(edge.point0), int(edge.point1), int(edge.triangle0), int(edge.triangle1)};
      EXPECT_EQ(got, c.edges[e]) << "edge " << e;
    }
  }
}

TEST_F(TN3File, ChunksHoldAtMost128RecordsAndChain)
{
  CGeoTIN tin;
  const std::vector<geo_nee> pts = tintest::RandomPoints(300, 4);
  tin.AddPoints(300, pts.data(), nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(tin.Write(Path("p.tn3").c_str(), nullptr), 1);
  const std::vector<std::uint8_t> b = Load(Path("p.tn3"));
  ASSERT_GE(b.size(), 428u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "Halvex TN3");
  EXPECT_EQ(U32(b, 16), 1u);
  EXPECT_EQ(U32(b, 20), 2u);
  EXPECT_EQ(U16(b, 28), 33u);
  EXPECT_EQ(U16(b, 96), 20u);
  // Only points and status: entries 3 to 20 stay empty.
  EXPECT_EQ(U16(b, 98), 1u);
  EXPECT_EQ(U16(b, 108), 6u);
  for (int entry = 2; entry < 20; ++entry)
    EXPECT_EQ(U16(b, 98 + 10 * entry), 0u) << entry;
  std::uint32_t offset = U32(b, 98 + 6);
  EXPECT_EQ(offset, 428u);
  const std::uint32_t expected[3] = {128, 128, 44};
  std::int32_t previous = -2;
  for (int chunk = 0; chunk < 3; ++chunk) {
    EXPECT_EQ(U16(b, offset), 1u);
    EXPECT_EQ(U32(b, offset + 2), 22u);
    EXPECT_EQ(U32(b, offset + 6), expected[chunk]);
    EXPECT_EQ(U32(b, offset + 10), 24u);
    EXPECT_EQ(static_cast<std::int32_t>(U32(b, offset + 18)), previous);
    const auto next = static_cast<std::int32_t>(U32(b, offset + 14));
    if (chunk == 2) {
      EXPECT_EQ(next, -2);
    } else {
      EXPECT_EQ(next, static_cast<std::int32_t>(offset + 22 + expected[chunk] * 24));
    }
    previous = static_cast<std::int32_t>(offset);
    offset = static_cast<std::uint32_t>(next);
  }
  // Point 200 is chunk 1, index 72: its north is the 73rd record of the second chunk.
  const std::uint32_t second = U32(b, 428 + 14);
  double north;
  std::memcpy(&north, &b[second + 22 + 72 * 24], 8);
  EXPECT_EQ(north, pts[200].north);
}

// A reference holds the chunk in 16 bits and 0xFFFE is none: the last of 8,388,352 points or
// triangles is chunk 0xFFFD slot 127, one more would be chunk 0xFFFE (read back as none) and
// further ones wrap onto others, so the writer refuses a TIN past that count.
TEST(TN3FileReferences, ReachEveryPointAndTriangleUpTo0xFFFEChunks)
{
  constexpr std::uint32_t kLast = 0xFFFEu * 128; // 8,388,352
  const struct {
    std::uint32_t points, triangles;
    bool fits;
  } cases[] = {{0, 0, true},
               {kLast, kLast, true},
               {kLast + 1, 0, false},
               {0, kLast + 1, false},
               {kLast + 1, kLast + 1, false},
               {0x10000u * 128 + 5, 10, false}, // would wrap onto point 5
               {GEOTIN_NONE, 0, false}};
  for (const auto& c : cases)
    EXPECT_EQ(geotin_TN3CanReferToAll(c.points, c.triangles), c.fits) << c.points << " " << c.triangles;
}

TEST_F(TN3File, SmallTinReadsBackWithItsOwnCapacity)
{
  CGeoTIN tin;
  const geo_nee pts[5] = {{0, 0, 1}, {0, 10, 2}, {10, 10, 3}, {10, 0, 4}, {5, 5, 9}};
  tin.AddPoints(5, pts, nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
  ASSERT_EQ(tin.Write(Path("s.tn3").c_str(), nullptr), 1);
  CGeoTIN back;
  ASSERT_EQ(back.Read(Path("s.tn3").c_str(), nullptr), 1);
  EXPECT_EQ(back.NumberOfTriangles(), 4u);
  EXPECT_EQ(back.NumberOfRegions(), 1u);
  EXPECT_EQ(back.NthPoint(4)->nee.elev, 9);
  CGeoPoint centre(5, 5, 0);
  EXPECT_NE(back.Triangle(centre, false), GEOTIN_NONE);
}

TEST_F(TN3File, SeedsAreRecomputedNotRead)
{
  CGeoTIN tin;
  ASSERT_TRUE(tintest::SquareWithHole(tin));
  const geo_nee holeSeed = tin.NthHole(0)->seed;
  tin.NthHole(0)->seed = geo_nee{-500, -500, 0}; // only the file gets this value
  ASSERT_EQ(tin.Write(Path("h.tn3").c_str(), nullptr), 1);
  CGeoTIN back;
  ASSERT_EQ(back.Read(Path("h.tn3").c_str(), nullptr), 1);
  ASSERT_EQ(back.NumberOfHoles(), 1u);
  EXPECT_NEAR(back.NthHole(0)->seed.north, holeSeed.north, 1e-12);
  EXPECT_NEAR(back.NthHole(0)->seed.east, holeSeed.east, 1e-12);
}

TEST_F(TN3File, Version10TranslatesStatusAndHasNoDescription)
{
  CGeoTIN tin;
  const geo_nee pts[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  tin.AddPoints(3, pts, nullptr, GEOTIN_PT_ACTIVE);
  tin.NthPoint(0)->status = 0;
  tin.NthPoint(1)->status = 3;
  tin.NthPoint(2)->status = 1;
  tin.SetDescription(CString(L"not in old files"));
  ASSERT_EQ(tin.Write(Path("v.tn3").c_str(), nullptr), 1);
  std::vector<std::uint8_t> b = Load(Path("v.tn3"));
  // Make it a 1.0 file: no description, every block 130 bytes earlier.
  PutU32(b, 20, 0);
  b.erase(b.begin() + 298, b.begin() + 428);
  for (int entry = 0; entry < 2; ++entry)
    PutU32(b, 98 + 10 * entry + 6, U32(b, 98 + 10 * entry + 6) - 130);
  Save(Path("v10.tn3"), b);
  CGeoTIN back;
  ASSERT_EQ(back.Read(Path("v10.tn3").c_str(), nullptr), 1);
  ASSERT_EQ(back.NumberOfPoints(), 3u);
  EXPECT_EQ(back.NthPoint(0)->status, GEOTIN_PT_ACTIVE);
  EXPECT_EQ(back.NthPoint(1)->status, GEOTIN_PT_DELETED);
  EXPECT_EQ(back.NthPoint(2)->status, 0);
  EXPECT_TRUE(back.Description().IsEmpty());
  CString name, description;
  EXPECT_EQ(geotin_GetInternalName(Path("v10.tn3").c_str(), name, description), 1);
  EXPECT_TRUE(description.IsEmpty());
}

TEST_F(TN3File, HeaderChecks)
{
  CGeoTIN tin;
  tintest::Square(tin);
  tin.SetName(CString(L"A name longer than thirty-two characters in all"));
  ASSERT_EQ(tin.Write(Path("n.tn3").c_str(), nullptr), 1);
  CString name, description;
  ASSERT_EQ(geotin_GetInternalName(Path("n.tn3").c_str(), name, description), 1);
  EXPECT_EQ(name, CString(L"A name longer than thirty-two ch"));
  EXPECT_EQ(geotin_GetInternalName(Path("missing.tn3").c_str(), name, description), 0);
  std::vector<std::uint8_t> b = Load(Path("n.tn3"));
  b[10] = 'X'; // "Halvex TN3" not followed by its terminator
  Save(Path("bad.tn3"), b);
  geotin_Error error = geotin_NoError;
  CGeoTIN back;
  EXPECT_EQ(back.Read(Path("bad.tn3").c_str(), &error), 0);
  EXPECT_EQ(error, geotin_ReadError);
  EXPECT_EQ(back.NumberOfPoints(), 0u);
  error = geotin_NoError;
  EXPECT_EQ(back.Read(Path("missing.tn3").c_str(), &error), 0);
  EXPECT_EQ(error, geotin_ReadError);
}

TEST_F(TN3File, UncreatableFileReportsCreateError)
{
  CGeoTIN tin;
  tintest::Square(tin);
  geotin_Error error = geotin_NoError;
  EXPECT_EQ(tin.Write(Path("no/such/dir/x.tn3").c_str(), &error), 0);
  EXPECT_EQ(error, geotin_CreateError);
}

// Marks every third point selected; the number marked.
std::uint32_t SelectEveryThirdPoint(CGeoTIN& tin)
{
  std::uint32_t marked = 0;
  for (std::uint32_t i = 0; i < tin.NumberOfPoints(); i += 3, ++marked)
    tin.NthPoint(i)->status |= GEOTIN_PT_SELECTED;
  return marked;
}

std::uint32_t SelectedPoints(CGeoTIN& tin)
{
  std::uint32_t selected = 0;
  for (std::uint32_t i = 0; i < tin.NumberOfPoints(); ++i)
    selected += (tin.NthPoint(i)->status & GEOTIN_PT_SELECTED) != 0;
  return selected;
}

TEST_F(TN3File, AWriteClearsTheSelectionOfEveryPointAlsoWhenItStopsShort)
{
  // Large enough that the writer sends part of the file (its first 4 MB) before it has encoded
  // the point statuses.
  CGeoTIN tin;
  const std::vector<geo_nee> points = tintest::RandomPoints(200000, 31, 1000);
  tin.AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
  ASSERT_GT(SelectEveryThirdPoint(tin), 0u);
  ASSERT_EQ(tin.Write(Path("selected.tn3").c_str(), nullptr), 1);
  EXPECT_EQ(SelectedPoints(tin), 0u);
  CGeoTIN back;
  ASSERT_EQ(back.Read(Path("selected.tn3").c_str(), nullptr), 1);
  EXPECT_EQ(SelectedPoints(back), 0u);

  // Files may not grow past 4 KiB: the write fails after its first piece.
  SelectEveryThirdPoint(tin);
  {
    testsupport::FileSizeLimit limit(4096);
    geotin_Error error = geotin_NoError;
    EXPECT_EQ(tin.Write(Path("cut.tn3").c_str(), &error), 0);
    EXPECT_EQ(error, geotin_CreateError);
  }
  EXPECT_EQ(SelectedPoints(tin), 0u) << "the failed write left points selected";
  EXPECT_FALSE(fs::exists(Path("cut.tn3")));
}

TEST_F(TN3File, FileWithoutPointsIsAnEmptyTin)
{
  CGeoTIN tin;
  tin.SetName(CString(L"empty"));
  ASSERT_EQ(tin.Write(Path("e.tn3").c_str(), nullptr), 1);
  CGeoTIN back;
  ASSERT_EQ(back.Read(Path("e.tn3").c_str(), nullptr), 1);
  EXPECT_EQ(back.NumberOfPoints(), 0u);
  EXPECT_EQ(back.Name(), CString(L"empty"));
}

TEST_F(TN3File, DeletedTrianglesAreCompactedBeforeWriting)
{
  CGeoTIN tin;
  BuildRichTin(tin, 200);
  const std::uint32_t before = tin.NumberOfTriangles();
  qelv_lib::tlVector<std::uint32_t> list{0, 1, 2};
  tin.DeleteTriangles(list);
  EXPECT_EQ(tin.NumberOfTriangles(), before);
  EXPECT_EQ(tin.NumberOfActiveTriangles(), before - 3);
  ASSERT_EQ(tin.Write(Path("d.tn3").c_str(), nullptr), 1);
  EXPECT_EQ(tin.NumberOfTriangles(), before - 3);
  CGeoTIN back;
  ASSERT_EQ(back.Read(Path("d.tn3").c_str(), nullptr), 1);
  EXPECT_EQ(back.NumberOfTriangles(), before - 3);
  for (std::uint32_t t = 0; t < back.NumberOfTriangles(); ++t)
    EXPECT_FALSE(back.NthTriangle(t)->flags & GEOTIN_TRI_DELETED);
}

TEST_F(TN3File, TruncatedFilesAreRefusedAtEveryLength)
{
  CGeoTIN tin;
  BuildRichTin(tin, 150);
  ASSERT_EQ(tin.Write(Path("t.tn3").c_str(), nullptr), 1);
  const std::vector<std::uint8_t> b = Load(Path("t.tn3"));
  for (std::size_t length = 0; length < b.size(); length += (length < 600 ? 1 : 97)) {
    CGeoTIN back;
    geotin_Error error = geotin_NoError;
    EXPECT_EQ(back.ReadFromMemory(b.data(), length, &error), 0) << length;
    EXPECT_EQ(error, geotin_ReadError) << length;
    EXPECT_EQ(back.NumberOfPoints(), 0u);
  }
}

// The file reader takes exactly the file's bytes, however they end within a page: a file cut
// short anywhere is refused as the image in memory is, an empty or missing one too, and the whole
// file reads.
TEST_F(TN3File, FilesCutShortAreRefusedByTheFileReader)
{
  CGeoTIN tin;
  BuildRichTin(tin, 400);
  ASSERT_EQ(tin.Write(Path("whole.tn3").c_str(), nullptr), 1);
  const std::vector<std::uint8_t> b = Load(Path("whole.tn3"));
  ASSERT_GT(b.size(), 8192u);
  std::size_t segments = 0; // where the break lines' block starts (the triangles' ends before it)
  for (std::size_t i = 0; i < U16(b, 96); ++i)
    if (U16(b, 98 + 10 * i) == 3)
      segments = U32(b, 98 + 10 * i + 6);
  ASSERT_GT(segments, 4096u);
  for (const std::size_t length :
       {std::size_t(0), std::size_t(1), std::size_t(30), std::size_t(428), std::size_t(4096), b.size() / 2,
        segments - 1, segments + 10}) {
    {
      std::ofstream out(fs::path(Path("cut.tn3")), std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(length));
    }
    CGeoTIN back;
    geotin_Error error = geotin_NoError;
    EXPECT_EQ(back.Read(Path("cut.tn3").c_str(), &error), 0) << length;
    EXPECT_EQ(error, geotin_ReadError) << length;
    EXPECT_EQ(back.NumberOfPoints(), 0u) << length;
  }
  CGeoTIN back;
  geotin_Error error = geotin_NoError;
  EXPECT_EQ(back.Read(Path("missing.tn3").c_str(), &error), 0);
  EXPECT_EQ(error, geotin_ReadError);
  ASSERT_EQ(back.Read(Path("whole.tn3").c_str(), &error), 1) << error;
  EXPECT_EQ(back.NumberOfTriangles(), tin.NumberOfTriangles());
  EXPECT_EQ(back.NumberOfEdges(), tin.NumberOfEdges());
}

TEST_F(TN3File, OversizedOrCorruptHeadersAreRefused)
{
  CGeoTIN tin;
  BuildRichTin(tin, 150);
  ASSERT_EQ(tin.Write(Path("o.tn3").c_str(), nullptr), 1);
  const std::vector<std::uint8_t> good = Load(Path("o.tn3"));
  const std::uint32_t points = U32(good, 98 + 6);
  const std::uint32_t triangles = U32(good, 118 + 6);
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    int bytes;
  };
  const Case cases[] = {
      {"huge record count", points + 6, 0x7FFFFFFF, 4},
      {"huge record size", points + 10, 0x10000000, 4},
      {"short record size", points + 10, 8, 4},
      {"wrong chunk type", points, 9, 2},
      {"chain into nowhere", points + 14, 0x7FFFFFF0, 4},
      {"chain into itself", points + 14, points, 4},
      {"negative chain", points + 14, 0xFFFFFF00u, 4},
      {"first chunk beyond the file", 98 + 6, 0x40000000, 4},
      {"name length too large", 28, 200, 2},
      {"name length zero", 28, 0, 2},
      {"too many directory entries", 96, 500, 2},
      {"chunk header too small", 98 + 2, 4, 4},
      {"corner out of range", triangles + 22 + 2, 0x4000, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> b = good;
    for (int i = 0; i < c.bytes; ++i)
      b[c.at + i] = std::uint8_t(c.value >> (8 * i));
    CGeoTIN back;
    geotin_Error error = geotin_NoError;
    EXPECT_EQ(back.ReadFromMemory(b.data(), b.size(), &error), 0) << c.what;
    EXPECT_EQ(error, geotin_ReadError) << c.what;
    EXPECT_EQ(back.NumberOfTriangles(), 0u) << c.what;
  }
}

// Every chunk of a chain lies in the file, but chunks can be laid one over the records of the one
// before: then they count the same bytes again and again, and a file of ten kilobytes claims tens
// of thousands of points (one of a megabyte, a thousand million), each given memory before any is
// read. Such a chain holds more records than the file has bytes for, and is refused.
TEST_F(TN3File, ChunksLaidOverEachOthersRecordsAreRefused)
{
  CGeoTIN tin;
  const std::vector<geo_nee> pts = tintest::RandomPoints(300, 5);
  tin.AddPoints(300, pts.data(), nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(tin.Write(Path("laid.tn3").c_str(), nullptr), 1);
  const std::vector<std::uint8_t> good = Load(Path("laid.tn3"));
  const std::uint32_t first = U32(good, 98 + 6);
  const std::uint32_t status = U32(good, 108 + 6); // the chunks after the points
  ASSERT_EQ(first, 428u);
  ASSERT_EQ(status, first + 3 * 22 + 300 * 24);
  for (const std::uint32_t chunks : {2u, 100u}) {
    // The points chain as `chunks` chunks 22 bytes apart, each with records up to the status.
    std::vector<std::uint8_t> b = good;
    std::uint64_t claimed = 0;
    for (std::uint32_t k = 0; k < chunks; ++k) {
      const std::uint32_t at = first + 22 * k;
      const std::uint32_t count = (status - at - 22) / 24;
      b[at] = 1;
      b[at + 1] = 0;
      PutU32(b, at + 2, 22);
      PutU32(b, at + 6, count);
      PutU32(b, at + 10, 24);
      PutU32(b, at + 14, k + 1 < chunks ? at + 22 : 0xFFFFFFFEu);
      PutU32(b, at + 18, k > 0 ? at - 22 : 0xFFFFFFFEu);
      claimed += count;
    }
    ASSERT_GT(claimed, b.size() / 24) << chunks << " chunks: more points than the file has bytes for";
    CGeoTIN back;
    geotin_Error error = geotin_NoError;
    EXPECT_EQ(back.ReadFromMemory(b.data(), b.size(), &error), 0) << chunks << " chunks";
    EXPECT_EQ(error, geotin_ReadError) << chunks << " chunks";
    EXPECT_EQ(back.NumberOfPoints(), 0u) << chunks << " chunks";
  }
}

TEST_F(TN3File, RandomCorruptionNeverCrashes)
{
  CGeoTIN tin;
  BuildRichTin(tin, 120);
  ASSERT_EQ(tin.Write(Path("r.tn3").c_str(), nullptr), 1);
  const std::vector<std::uint8_t> good = Load(Path("r.tn3"));
  std::mt19937 rng(99);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::uint8_t> b = good;
    const int flips = 1 + round % 8;
    for (int i = 0; i < flips; ++i)
      b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
    CGeoTIN back;
    geotin_Error error = geotin_NoError;
    const int ok = back.ReadFromMemory(b.data(), b.size(), &error);
    if (!ok) {
      EXPECT_NE(error, geotin_NoError);
      EXPECT_EQ(back.NumberOfPoints(), 0u);
    } else {
      // Whatever was read is consistent enough to evaluate.
      for (std::uint32_t t = 0; t < back.NumberOfTriangles(); ++t)
        for (std::uint32_t p : back.NthTriangle(t)->point)
          EXPECT_TRUE(p == GEOTIN_NONE || p < back.NumberOfPoints());
    }
  }
}

// Another program shortens the file while it is read (here, from the progress report after the
// first points): the read fails with its read error, as a short file does, and nothing faults.
TEST_F(TN3File, AFileTruncatedWhileItIsReadFailsTheReadAndTheProgramGoesOn)
{
  CGeoTIN tin;
  const std::vector<geo_nee> points = tintest::RandomPoints(60000, 7, 1000);
  tin.AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
  ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr), 1);
  const std::wstring path = Path("shrinking.tn3");
  ASSERT_EQ(tin.Write(path.c_str(), nullptr), 1);
  ASSERT_GT(fs::file_size(fs::path(path)), 4u << 20) << "larger than what the reader holds at once";

  struct Cut {
    std::string path;
    int calls = 0;
    bool cut = false;
  } cut{fs::path(path).string()};
  auto progress = [](void* data, double percent) {
    auto* c = static_cast<Cut*>(data);
    if (percent > 0 && c->calls++ == 0)
      c->cut = ::truncate(c->path.c_str(), 1000) == 0;
    return 1;
  };
  CGeoTIN back;
  geotin_Error error = geotin_NoError;
  EXPECT_EQ(back.Read(path.c_str(), &error, progress, &cut), 0);
  EXPECT_EQ(error, geotin_ReadError);
  EXPECT_TRUE(cut.cut);
  EXPECT_LT(cut.calls, 60000 / 128) << "the read stopped where the file now ends, inside the points";
  EXPECT_EQ(back.NumberOfPoints(), 0u);
  EXPECT_EQ(back.NumberOfTriangles(), 0u);
}
