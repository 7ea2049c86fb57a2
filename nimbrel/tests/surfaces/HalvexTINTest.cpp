// The TIN result class: the empty object, data in and out in easting-northing order, the TN3
// file both ways (and failed reads), consolidation, deep copies and progress reports.
#include "nimbrel/HalvexTIN.h"

#include "tessam/GeoTIN.h"
#include "testsupport/AddressSpaceLeft.h"
#include "testsupport/FaultTest.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

// Helpers of their own: the surface tests are built as one unit.
namespace halvextintest {

using Nimbrel::HalvexTIN;
using Nimbrel::halvextin_Error;

namespace {

constexpr double kTinUnset = 2e-308;

// A square of 10 m split into two triangles, corners given east, north, elevation; east and
// north differ everywhere so a swap shows. One break line along the diagonal.
const std::vector<double> kSquarePoints = {
    1000.0, 5000.0, 10.0, // 0: south-west
    1010.0, 5000.0, 11.0, // 1: south-east
    1010.0, 5010.0, 12.0, // 2: north-east
    1000.0, 5010.0, 13.0, // 3: north-west
};
const std::vector<int> kSquareTriangles = {0, 1, 2, 0, 2, 3};
const std::vector<int> kDiagonal = {0, 2};

void MakeSquare(HalvexTIN& tin, const wchar_t* name = L"Square")
{
  halvextin_Error error = Nimbrel::halvextin_OutOfMemory;
  ASSERT_EQ(1, tin.SetTINData(name, 4, kSquarePoints.data(), 2, kSquareTriangles.data(), 1, kDiagonal.data(),
                              error));
  ASSERT_EQ(Nimbrel::halvextin_NoError, error);
}

// The markers of the TIN's line segments, in order.
std::vector<int> Markers(CGeoTIN& tin)
{
  std::vector<int> markers;
  for (std::uint32_t s = 0; s < tin.NumberOfLineSegments(); ++s)
    markers.push_back(tin.NthSegment(s)->marker);
  return markers;
}

int Count(const std::vector<int>& values, int value)
{
  return static_cast<int>(std::count(values.begin(), values.end(), value));
}

std::wstring PathIn(const testsupport::TempFolder& folder, const char* name)
{
  return (folder.Path() / name).wstring();
}

} // namespace

TEST(HalvexTIN, EmptyObjectReportsNothingAndRefusesWork)
{
  HalvexTIN tin;
  EXPECT_EQ(nullptr, tin.TIN());
  EXPECT_EQ(0, tin.NumberOfPoints());
  EXPECT_EQ(0, tin.NumberOfTriangles());
  EXPECT_EQ(0, tin.NumberOfLines());
  EXPECT_STREQ(L"", tin.Name());

  double e0 = 1, n0 = 2, e1 = 3, n1 = 4;
  tin.GetExtents(e0, n0, e1, n1);
  EXPECT_EQ(kTinUnset, e0);
  EXPECT_EQ(kTinUnset, n0);
  EXPECT_EQ(kTinUnset, e1);
  EXPECT_EQ(kTinUnset, n1);

  double e = 7, n = 8, z = 9;
  EXPECT_EQ(0, tin.GetNthPoint(0, e, n, z));
  EXPECT_EQ(7, e);
  EXPECT_EQ(8, n);
  EXPECT_EQ(9, z);
  int a = 7, b = 8, c = 9;
  EXPECT_EQ(0, tin.GetNthTriangle(0, a, b, c));
  EXPECT_EQ(7, a);
  EXPECT_EQ(8, b);
  EXPECT_EQ(9, c);
  EXPECT_EQ(0, tin.GetNthLine(0, a, b));
  EXPECT_EQ(7, a);
  EXPECT_EQ(8, b);

  testsupport::TempFolder folder("halvextin");
  halvextin_Error error = Nimbrel::halvextin_NoError;
  EXPECT_EQ(0, tin.WriteTN3(PathIn(folder, "empty.tn3").c_str(), error));
  EXPECT_EQ(Nimbrel::halvextin_WriteFailed, error);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "empty.tn3"));

  error = Nimbrel::halvextin_NoError;
  EXPECT_EQ(0, tin.ConsolidateTIN(0.001, error));
  EXPECT_EQ(Nimbrel::halvextin_Failed, error);
  EXPECT_EQ(nullptr, tin.TIN());
}

TEST(HalvexTIN, DataGoesInAndComesOutEastingFirst)
{
  HalvexTIN tin;
  MakeSquare(tin);
  EXPECT_STREQ(L"Square", tin.Name());
  EXPECT_EQ(4, tin.NumberOfPoints());
  EXPECT_EQ(2, tin.NumberOfTriangles());
  // The given break line, then the region boundary the TIN derives.
  EXPECT_EQ(1 + 4, tin.NumberOfLines());

  for (int i = 0; i < 4; ++i) {
    double e = 0, n = 0, z = 0;
    ASSERT_EQ(1, tin.GetNthPoint(i, e, n, z)) << i;
    EXPECT_EQ(kSquarePoints[3 * i], e) << i;
    EXPECT_EQ(kSquarePoints[3 * i + 1], n) << i;
    EXPECT_EQ(kSquarePoints[3 * i + 2], z) << i;
  }
  double e0 = 0, n0 = 0, e1 = 0, n1 = 0;
  tin.GetExtents(e0, n0, e1, n1);
  EXPECT_EQ(1000.0, e0);
  EXPECT_EQ(5000.0, n0);
  EXPECT_EQ(1010.0, e1);
  EXPECT_EQ(5010.0, n1);

  std::vector<int> corners;
  for (int t = 0; t < 2; ++t) {
    int a = -1, b = -1, c = -1;
    ASSERT_EQ(1, tin.GetNthTriangle(t, a, b, c));
    corners.insert(corners.end(), {a, b, c});
  }
  EXPECT_EQ(kSquareTriangles, corners);
  int from = -1, to = -1;
  ASSERT_EQ(1, tin.GetNthLine(0, from, to));
  EXPECT_EQ(0, from);
  EXPECT_EQ(2, to);

  // Indexes out of range, negative ones too, leave the outputs alone.
  for (int index : {-1, 4, 1000}) {
    double e = 7;
    EXPECT_EQ(0, tin.GetNthPoint(index, e, e, e)) << index;
    EXPECT_EQ(7, e);
    int a = 7;
    EXPECT_EQ(0, tin.GetNthTriangle(index, a, a, a)) << index;
    EXPECT_EQ(0, tin.GetNthLine(index < 0 ? index : index + 1, a, a)) << index;
    EXPECT_EQ(7, a);
  }
}

TEST(HalvexTIN, DeletedTriangleIsNotHandedOut)
{
  HalvexTIN tin;
  MakeSquare(tin);
  tin.TIN()->DeleteTriangles(qelv_lib::tlVector<std::uint32_t>{1});
  int a = 7, b = 8, c = 9;
  EXPECT_EQ(0, tin.GetNthTriangle(1, a, b, c));
  EXPECT_EQ(7, a);
  EXPECT_EQ(8, b);
  EXPECT_EQ(9, c);
  EXPECT_EQ(1, tin.GetNthTriangle(0, a, b, c));
  EXPECT_EQ(2, tin.NumberOfTriangles()); // the slot stays, marked
}

TEST(HalvexTIN, RefusedDataLeavesTheObjectEmpty)
{
  const double points[] = {0, 0, 0};
  const int triangles[] = {0, 1, 2};
  struct Case {
    const char* what;
    int pointCount;
    const double* points;
    int triangleCount;
    const int* triangles;
    int lineCount;
  };
  const Case cases[] = {
      {"negative point count", -3, points, 0, nullptr, 0},
      {"negative triangle count", 1, points, -1, triangles, 0},
      {"negative line count", 1, points, 0, nullptr, -2},
      {"points missing", 3, nullptr, 0, nullptr, 0},
      {"triangles missing", 1, points, 1, nullptr, 0},
  };
  for (const Case& c : cases) {
    HalvexTIN tin;
    MakeSquare(tin);
    halvextin_Error error = Nimbrel::halvextin_NoError;
    EXPECT_EQ(0, tin.SetTINData(L"Refused", c.pointCount, c.points, c.triangleCount, c.triangles, c.lineCount,
                                nullptr, error))
        << c.what;
    EXPECT_EQ(Nimbrel::halvextin_Failed, error) << c.what;
    EXPECT_EQ(nullptr, tin.TIN()) << c.what;
    EXPECT_STREQ(L"", tin.Name()) << c.what;
  }
}

TEST(HalvexTIN, WrittenFileReadsBackThroughTheGeometryLibrary)
{
  testsupport::TempFolder folder("halvextin");
  const std::wstring path = PathIn(folder, "square.tn3");
  HalvexTIN tin;
  MakeSquare(tin, L"As built");
  halvextin_Error error = Nimbrel::halvextin_WriteFailed;
  ASSERT_EQ(1, tin.WriteTN3(path.c_str(), error));
  EXPECT_EQ(Nimbrel::halvextin_NoError, error);

  CGeoTIN read;
  geotin_Error readError = geotin_NoError;
  ASSERT_NE(0, read.Read(path.c_str(), &readError));
  EXPECT_EQ(CString(L"As built"), read.Name());
  ASSERT_EQ(4u, read.NumberOfPoints());
  for (std::uint32_t i = 0; i < 4; ++i) {
    geo_nee p{};
    ASSERT_EQ(1, read.GetNEE(i, p));
    EXPECT_EQ(kSquarePoints[3 * i], p.east);
    EXPECT_EQ(kSquarePoints[3 * i + 1], p.north);
    EXPECT_EQ(kSquarePoints[3 * i + 2], p.elev);
  }
  ASSERT_EQ(2u, read.NumberOfTriangles());
  // The file keeps the lines, not their markers: the diagonal, then the square's outline.
  ASSERT_EQ(5u, read.NumberOfLineSegments());
  std::uint32_t from = 9, to = 9;
  ASSERT_EQ(1, read.GetSegment(0, from, to));
  EXPECT_EQ(0u, from);
  EXPECT_EQ(2u, to);

  // And back into a result object.
  HalvexTIN again;
  ASSERT_EQ(1, again.ReadTN3(path.c_str(), error));
  EXPECT_EQ(Nimbrel::halvextin_NoError, error);
  EXPECT_STREQ(L"As built", again.Name());
  EXPECT_EQ(4, again.NumberOfPoints());
  EXPECT_EQ(2, again.NumberOfTriangles());
}

TEST(HalvexTIN, FailedReadLeavesTheObjectEmpty)
{
  testsupport::TempFolder folder("halvextin");
  // A good file to cut short, and one that is no TIN file at all.
  HalvexTIN source;
  MakeSquare(source);
  halvextin_Error error = Nimbrel::halvextin_NoError;
  ASSERT_EQ(1, source.WriteTN3(PathIn(folder, "good.tn3").c_str(), error));
  const auto size = std::filesystem::file_size(folder.Path() / "good.tn3");
  std::filesystem::copy_file(folder.Path() / "good.tn3", folder.Path() / "short.tn3");
  std::filesystem::resize_file(folder.Path() / "short.tn3", size - 40);
  std::ofstream(folder.Path() / "text.tn3") << "this is not a surface file, only some words in a row";

  for (const char* name : {"missing.tn3", "short.tn3", "text.tn3"}) {
    HalvexTIN tin;
    MakeSquare(tin);
    halvextin_Error readError = Nimbrel::halvextin_NoError;
    EXPECT_EQ(0, tin.ReadTN3(PathIn(folder, name).c_str(), readError)) << name;
    EXPECT_EQ(Nimbrel::halvextin_ReadFailed, readError) << name;
    EXPECT_EQ(nullptr, tin.TIN()) << name;
    EXPECT_EQ(0, tin.NumberOfPoints()) << name;
  }
}

TEST(HalvexTIN, ConsolidationMergesPointsKeepsGivenLinesAndDropsDerivedBoundaries)
{
  // The square given as two separate triangles: the diagonal's ends twice, 3 mm apart, and a
  // third triangle that is deleted before consolidating.
  const double points[] = {
      0.0,   0.0,   1.0, 10.0,   0.0,   1.0, 10.0,  10.0,  1.0, // triangle 0
      0.0,   0.0,   1.0, 10.003, 10.0,  1.0, 0.0,   10.0,  1.0, // triangle 1, corners near 0 and 2
      100.0, 100.0, 1.0, 110.0,  100.0, 1.0, 110.0, 110.0, 1.0, // triangle 2, deleted
  };
  const int triangles[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  const int lines[] = {1, 5};
  HalvexTIN tin;
  halvextin_Error error = Nimbrel::halvextin_NoError;
  ASSERT_EQ(1, tin.SetTINData(L"Parts", 9, points, 3, triangles, 1, lines, error));
  tin.TIN()->DeleteTriangles(qelv_lib::tlVector<std::uint32_t>{2});
  ASSERT_EQ(1, tin.TIN()->AddSegment(0, 4, geotin_BreakLine));
  const std::vector<int> before = Markers(*tin.TIN());
  ASSERT_EQ(1, Count(before, geotin_PlainLine));
  ASSERT_EQ(1, Count(before, geotin_BreakLine));
  ASSERT_GT(Count(before, geotin_RegionBoundary), 0);

  ASSERT_EQ(1, tin.ConsolidateTIN(0.01, error));
  EXPECT_EQ(Nimbrel::halvextin_NoError, error);
  EXPECT_STREQ(L"Parts", tin.Name());
  EXPECT_EQ(4, tin.NumberOfPoints());
  EXPECT_EQ(2, tin.NumberOfTriangles());

  // The one region is the square's outline, derived once by the new TIN: four sides, not the
  // old outlines on top of them. The given lines follow with their markers, on merged points.
  CGeoTIN& after = *tin.TIN();
  const std::vector<int> markers = Markers(after);
  EXPECT_EQ(1u, after.NumberOfRegions());
  EXPECT_EQ(4, Count(markers, geotin_RegionBoundary));
  EXPECT_EQ(0, Count(markers, geotin_HoleBoundary));
  ASSERT_EQ(6u, markers.size());
  EXPECT_EQ(geotin_PlainLine, markers[4]);
  EXPECT_EQ(geotin_BreakLine, markers[5]);
  auto endsOf = [&](std::uint32_t s) {
    geo_nee a{}, b{};
    after.GetNEE(after.NthSegment(s)->point0, a);
    after.GetNEE(after.NthSegment(s)->point1, b);
    return std::vector<double>{a.east, a.north, b.east, b.north};
  };
  EXPECT_EQ((std::vector<double>{10.0, 0.0, 0.0, 10.0}), endsOf(4));
  EXPECT_EQ((std::vector<double>{0.0, 0.0, 10.0, 10.0}), endsOf(5));
}

TEST(HalvexTIN, CopiesOwnTheirTINs)
{
  HalvexTIN source;
  MakeSquare(source, L"Source");

  HalvexTIN copy(source);
  ASSERT_NE(nullptr, copy.TIN());
  EXPECT_NE(source.TIN(), copy.TIN());
  EXPECT_STREQ(L"Source", copy.Name());
  halvextin_Error error = Nimbrel::halvextin_NoError;
  const double one[] = {1, 2, 3, 4, 5, 6, 7, 9, 8};
  const int triangle[] = {0, 1, 2};
  ASSERT_EQ(1, copy.SetTINData(L"Changed", 3, one, 1, triangle, 0, nullptr, error));
  EXPECT_STREQ(L"Source", source.Name());
  EXPECT_EQ(4, source.NumberOfPoints());
  EXPECT_EQ(2, source.NumberOfTriangles());

  HalvexTIN assigned;
  assigned = source;
  ASSERT_NE(nullptr, assigned.TIN());
  EXPECT_NE(source.TIN(), assigned.TIN());
  assigned.TIN()->DeleteTriangles(qelv_lib::tlVector<std::uint32_t>{0});
  assigned.Reset();
  int a, b, c;
  EXPECT_EQ(1, source.GetNthTriangle(0, a, b, c));
  EXPECT_EQ(4, source.NumberOfPoints());

  // An empty source empties the target; a copy of itself changes nothing.
  HalvexTIN empty;
  copy = empty;
  EXPECT_EQ(nullptr, copy.TIN());
  HalvexTIN& alias = source;
  source = alias;
  EXPECT_EQ(4, source.NumberOfPoints());
}

namespace {

class ProgressLog : public HalvexTIN {
public:
  void OnProgress(double percent) override { seen.push_back(percent); }
  std::vector<double> seen;
};

} // namespace

TEST(HalvexTIN, ProgressReachesADerivedClass)
{
  testsupport::TempFolder folder("halvextin");
  const std::wstring path = PathIn(folder, "progress.tn3");
  ProgressLog tin;
  halvextin_Error error = Nimbrel::halvextin_NoError;
  struct Step {
    const char* what;
    std::function<int()> run;
  };
  const Step steps[] = {
      {"SetTINData",
       [&] {
         return tin.SetTINData(L"P", 4, kSquarePoints.data(), 2, kSquareTriangles.data(), 0, nullptr, error);
       }},
      {"WriteTN3", [&] { return tin.WriteTN3(path.c_str(), error); }},
      {"ReadTN3", [&] { return tin.ReadTN3(path.c_str(), error); }},
      {"ConsolidateTIN", [&] { return tin.ConsolidateTIN(0.001, error); }},
  };
  for (const Step& step : steps) {
    tin.seen.clear();
    ASSERT_EQ(1, step.run()) << step.what;
    ASSERT_FALSE(tin.seen.empty()) << step.what;
    EXPECT_EQ(0.0, tin.seen.front()) << step.what;
    for (double percent : tin.seen) {
      EXPECT_GE(percent, 0.0) << step.what;
      EXPECT_LE(percent, 100.0) << step.what;
    }
  }
}

namespace {

// A grid of n x n points 1 m apart, two triangles a square.
void MakeMesh(HalvexTIN& tin, int n)
{
  std::vector<double> points;
  std::vector<int> triangles;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      points.insert(points.end(), {100.0 + c, 200.0 + r, 0.01 * (r + c)});
  for (int r = 0; r + 1 < n; ++r)
    for (int c = 0; c + 1 < n; ++c) {
      const int p = r * n + c;
      triangles.insert(triangles.end(), {p, p + 1, p + n + 1, p, p + n + 1, p + n});
    }
  halvextin_Error error = Nimbrel::halvextin_NoError;
  ASSERT_EQ(1, tin.SetTINData(L"Mesh", n * n, points.data(), static_cast<int>(triangles.size() / 3),
                              triangles.data(), 0, nullptr, error));
}

// Consolidates with the address space limited to what is mapped now and a little more; 0 when
// the TIN said it ran out of memory and stayed as it was, else the number of the failed check.
int ConsolidateWithoutRoom(HalvexTIN& tin)
{
  const int points = tin.NumberOfPoints(), lines = tin.NumberOfLines();
  int a0 = -1, b0 = -1, c0 = -1;
  if (!tin.GetNthTriangle(179999, a0, b0, c0))
    return 9;
  const rlimit limit{testsupport::AddressSpaceInUse() + 64 * 1024, RLIM_INFINITY};
  if (::setrlimit(RLIMIT_AS, &limit) != 0)
    return 10;
  halvextin_Error error = Nimbrel::halvextin_NoError;
  if (tin.ConsolidateTIN(0.001, error) != 0)
    return 11;
  if (error != Nimbrel::halvextin_OutOfMemory)
    return 12;
  if (tin.NumberOfTriangles() != 180000 || tin.NumberOfPoints() != points || tin.NumberOfLines() != lines)
    return 13;
  int a = -1, b = -1, c = -1;
  if (!tin.GetNthTriangle(179999, a, b, c) || a != a0 || b != b0 || c != c0)
    return 14;
  return 0;
}

} // namespace

using HalvexTINMemory = testsupport::FaultTest;

// In a child whose address space can hardly grow, consolidating a TIN of 180000 triangles runs out
// of memory: it says so and leaves the TIN exactly as it was. The child's exit code names the
// first check that failed.
TEST_F(HalvexTINMemory, ConsolidationOutOfMemoryLeavesTheTINUnchanged)
{
  HalvexTIN tin;
  MakeMesh(tin, 301);
  ASSERT_EQ(180000, tin.NumberOfTriangles());
  EXPECT_EXIT(std::_Exit(ConsolidateWithoutRoom(tin)), ::testing::ExitedWithCode(0), "");
}

} // namespace halvextintest
