// Plane surfaces, their evaluator and the PL3 file.
#include "tessam/GeoPlane.h"

#include "tessam/DesignFileBytes.h"
#include "tessam/GeoSection.h"

#include "morvath/Geo7PTrans.h"

#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
#include <unistd.h>

using namespace designfile;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using PL3File = filetest::ScratchFolderTest;

// Builds a closed ring of evenly spaced vertices around the origin, starting due north and turning
// towards east. Elevations climb 0.5 per vertex, so that a lost or swapped vertex also differs in
// height: Polygon(250, 40) ends at 124.5.
CGeoPolyLine Polygon(int points, double radius)
{
  std::vector<geo_nee> p;
  for (int i = 0; i < points; ++i) {
    const double a = 2 * std::numbers::pi * i / points;
    p.push_back(geo_nee{radius * std::cos(a), radius * std::sin(a), 0.5 * i});
  }
  return CGeoPolyLine(p, 1);
}

// Closed level ring whose northing and easting both run from lo to hi. Square(0, 10) therefore has
// (5, 5) inside and (11, 5) outside.
CGeoPolyLine Square(double lo, double hi)
{
  const geo_nee p[4] = {{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}};
  return CGeoPolyLine(p, 4, 1);
}

// Directory entries are 10 bytes each from offset 98: a 16-bit type, a 32-bit block length at 100
// and a 32-bit block offset at 104. Entry 2 thus has its type at 118, its length at 120 and its
// offset at 124. The buffer must reach past the entry, as nothing here checks its size.
std::uint16_t EntryType(const Bytes& b, int e)
{
  return GetU16(&b[98 + 10 * e]);
}
std::uint32_t EntryOffset(const Bytes& b, int e)
{
  return GetU32(&b[104 + 10 * e]);
}

} // namespace

TEST(CGeoPlane, SlopingPlaneThroughAReferencePoint)
{
  CGeoPlane plane;
  EXPECT_EQ(plane.Method(), geoplane_Undefined);
  EXPECT_FALSE(plane.IsAUsefulSurface());
  // Falls are angles in radians, not ratios, hence the atan. With orientation 0 the main fall runs
  // north, so 100 north of the reference point the elevation is 10 + 100 * 0.02 = 12.
  plane.SetSlopingPlane(geo_nee{0, 0, 10}, 0.0, std::atan(0.02), 0.0);
  ASSERT_TRUE(plane.IsAUsefulSurface());
  CGeoPlaneIterator it(&plane, 0.0);
  CGeoPoint at(100, 0, 0);
  EXPECT_NEAR(it.Elevation(at), 12.0, 1e-9);
  // The plane climbs to the north, so steepest descent is at bearing pi. Downhill is negative:
  // MaxFall is the main fall with its sign turned.
  EXPECT_NEAR(plane.MaxFallDirection(), std::numbers::pi, 1e-12);
  EXPECT_NEAR(plane.MaxFall(), -std::atan(0.02), 1e-12);
  EXPECT_NEAR(plane.SlopeAt(0.0), std::atan(0.02), 1e-9);
  EXPECT_NEAR(plane.SlopeAt(std::numbers::pi / 2), 0.0, 1e-9);
  // Turning the grid orientation keeps the plane and re-expresses its falls.
  plane.SetGridOrientation(std::numbers::pi / 2);
  // The main axis now points east, where the plane is level. The cross axis lies another quarter
  // turn on, at bearing pi, and takes the whole descent.
  EXPECT_NEAR(plane.Mainfall(), 0.0, 1e-9);
  EXPECT_NEAR(plane.Crossfall(), -std::atan(0.02), 1e-9);
  it.Set(&plane);
  EXPECT_NEAR(it.Elevation(at), 12.0, 1e-9);
  // An incomplete definition keeps the coefficients and is not useful.
  double a, b, c, d;
  plane.GetPlaneParameters(a, b, c, d);
  plane.SetSlopingPlane(geo_nee{0, 0, 10}, 0.0, 0.1, GEO_UNSET);
  EXPECT_FALSE(plane.IsAUsefulSurface());
  double a2, b2, c2, d2;
  plane.GetPlaneParameters(a2, b2, c2, d2);
  EXPECT_EQ(b, b2);
  EXPECT_EQ(d, d2);
}

TEST(CGeoPlane, MaxFallPointsDownhillWhateverTheOrientation)
{
  // The fixed seed gives the same 50 planes on each run, so a failure can be repeated.
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> angle(0, 2 * std::numbers::pi), fall(-0.2, 0.2);
  for (int i = 0; i < 50; ++i) {
    CGeoPlane plane;
    plane.SetSlopingPlane(geo_nee{100, 200, 30}, angle(rng), fall(rng), fall(rng));
    const double direction = plane.MaxFallDirection();
    // Along the direction of steepest fall the plane falls by the max fall, the steepest of all.
    EXPECT_NEAR(plane.SlopeAt(direction), plane.MaxFall(), 1e-9);
    EXPECT_LE(plane.MaxFall(), 0.0);
    // Samples the bearings 0, 0.3 ... 6.0. None may descend more steeply than MaxFall; the 1e-12
    // only allows for rounding when a sample falls close to the steepest direction.
    for (double b = 0; b < 6.28; b += 0.3)
      EXPECT_GE(plane.SlopeAt(b), plane.MaxFall() - 1e-12);
  }
}

TEST(CGeoPlane, FlagsAndIntervals)
{
  CGeoPlane plane;
  // A new plane has both flag bits set: 1 for active and 2 for valid.
  EXPECT_EQ(plane.Flags(), 3u);
  plane.SetActive(5);
  // Any nonzero argument sets the bit; the 5 itself is not stored.
  EXPECT_EQ(plane.IsActive(), 1);
  plane.SetValid(1);
  // The getter returns the masked bit, so a valid plane gives 2. Callers must test for nonzero and
  // not compare with 1.
  EXPECT_EQ(plane.IsValid(), 2);
  plane.SetActive(0);
  EXPECT_EQ(plane.IsActive(), 0);
  EXPECT_EQ(plane.IsValid(), 2);
  // An unset cross interval takes the value of the main one, which gives a square grid.
  plane.SetGridInterval(5, GEO_UNSET);
  EXPECT_EQ(plane.GridInterval(), 5);
  EXPECT_EQ(plane.GridIntervalCross(), 5);
  plane.SetGridInterval(5, 2);
  EXPECT_EQ(plane.GridIntervalCross(), 2);
  EXPECT_EQ(plane.CutFillRatio(), 1.0);
  EXPECT_EQ(plane.GridColor(), 0xFFFFFFu);
  CGeoPoint p(1, 2, 3);
  CGeoPlane flat(p);
  EXPECT_EQ(flat.Method(), geoplane_Flat);
  EXPECT_EQ(flat.Elevation(), 3);
  EXPECT_EQ(flat.IsModified(), 1);
  CGeoPlane copy(flat);
  EXPECT_EQ(copy.IsModified(), 1);
  EXPECT_EQ(copy.Elevation(), 3);
}

TEST(CGeoPlane, AssignmentCopiesTheWholeSurface)
{
  CGeoPoint p(1, 2, 3);
  CGeoPlane source(p);
  source.SetName(L"Pad");
  source.SetDescription(L"Building pad");
  source.SetFilePath(L"pad.pl3");
  CGeoPlane target;
  // The target starts with a description of its own, to show that assignment replaces it rather
  // than filling in empty fields.
  target.SetDescription(L"old");
  target = source;
  EXPECT_EQ(target.Name(), CString(L"Pad"));
  EXPECT_EQ(target.Description(), CString(L"Building pad"));
  EXPECT_EQ(target.FilePath(), CString(L"pad.pl3"));
  EXPECT_EQ(target.Elevation(), 3);
  EXPECT_EQ(target.IsModified(), 1);
}

TEST(CGeoPlaneIterator, FlatPlaneWithPerimeterAndOffsets)
{
  CGeoPlane plane;
  plane.SetFlatPlane(geo_nee{0, 0, 100});
  plane.SetPerimeter(Square(0, 10));
  // The last case shows that an offset of 0.0004 is dropped instead of added, while 0.3 raises the
  // surface to 100.3.
  struct Case {
    double offset, expected;
  } cases[] = {{0.0, 100.0}, {0.3, 100.3}, {0.0004, 100.0}};
  for (const Case& c : cases) {
    CGeoPlaneIterator it(&plane, c.offset);
    CGeoPoint inside(5, 5, 0), outside(11, 5, 0);
    EXPECT_DOUBLE_EQ(it.Elevation(inside), c.expected);
    EXPECT_EQ(it.Elevation(outside), GEO_UNSET);
  }
  CGeoPlaneIterator it(&plane, 0.0);
  CGeoPoint position(5, 5, 0), result;
  // The 7 is a marker: it tells a grade written as 0 from one that was not written.
  double along = 7, across = 7;
  it.Intersection(position, 1.0, result, along, across);
  EXPECT_DOUBLE_EQ(result.Elevation(), 100);
  EXPECT_DOUBLE_EQ(along, 0);
  // This point has no grid position. The result then becomes unset, but the grade along the
  // bearing keeps its marker, so callers must look at the elevation before they use the grades.
  CGeoPoint unset;
  along = 7;
  it.Intersection(unset, 1.0, result, along, across);
  EXPECT_EQ(result.Elevation(), GEO_UNSET);
  EXPECT_EQ(along, 7);
  // An iterator without a plane answers unset, even for a valid position.
  CGeoPlaneIterator none;
  EXPECT_EQ(none.Elevation(position), GEO_UNSET);
}

TEST(CGeoPlaneIterator, GradesAlongAndAcrossABearing)
{
  CGeoPlane plane;
  // Orientation and both falls are nonzero, so that a mix-up of axes or signs shows at some
  // bearing.
  plane.SetSlopingPlane(geo_nee{0, 0, 0}, 0.4, 0.05, -0.03);
  CGeoPlaneIterator it(&plane, 0.0);
  for (double bearing = 0; bearing < 6.28; bearing += 0.5) {
    CGeoPoint at(3, 4, 0), result;
    double along, across;
    it.Intersection(at, bearing, result, along, across);
    EXPECT_NEAR(along, plane.SlopeAt(bearing), 1e-9);
    // Across means a quarter turn clockwise from the bearing, to the right of the direction of
    // travel.
    EXPECT_NEAR(across, plane.SlopeAt(bearing + std::numbers::pi / 2), 1e-9);
  }
}

TEST(CGeoPlaneIterator, SectionsThroughAPerimeter)
{
  CGeoPlane plane;
  plane.SetFlatPlane(geo_nee{0, 0, 50});
  CGeoPlaneIterator free(&plane, 0.0);
  CGeoSection s1(geo_nee{0, 0, 0}, geo_nee{0, 20, 0});
  free.Section(s1);
  // Without a perimeter a section holds a single point, at its end: station 20, the full length.
  // The start is not counted.
  ASSERT_EQ(s1.NumberOfSegments(), 1);
  EXPECT_DOUBLE_EQ(s1.NthStation(0), 20);
  EXPECT_DOUBLE_EQ(s1.NthElevation(0), 50);

  // The perimeter arrives after the first iterator was built, so the checks below use a new one.
  plane.SetPerimeter(Square(0, 10));
  CGeoPlaneIterator it(&plane, 0.0);
  // Starting inside and leaving once: one on-surface point at the exit, no end point.
  CGeoSection leaving(geo_nee{5, 5, 0}, geo_nee{5, 25, 0});
  it.Section(leaving);
  ASSERT_EQ(leaving.NumberOfSegments(), 1);
  // The line runs east from easting 5 and meets the side at easting 10, hence station 5. The
  // remaining 15 lie off the surface and add no point.
  EXPECT_NEAR(leaving.NthStation(0), 5, 1e-9);
  EXPECT_EQ(leaving.NthSegmentType(0), geosect_OnSurface);
  EXPECT_EQ(leaving.End().elev, GEO_UNSET);
  // Crossing from outside to outside: the piece ending at the entry is a gap, the one ending at
  // the exit lies on the surface.
  CGeoSection across(geo_nee{5, -5, 0}, geo_nee{5, 15, 0});
  it.Section(across);
  ASSERT_EQ(across.NumberOfSegments(), 2);
  // The line starts at easting -5, so it enters at easting 0, station 5, and leaves at easting 10,
  // station 15. Each segment type describes the piece that ends at its station, not the one that
  // begins there.
  EXPECT_NEAR(across.NthStation(0), 5, 1e-9);
  EXPECT_NEAR(across.NthStation(1), 15, 1e-9);
  EXPECT_EQ(across.NthSegmentType(0), geosect_Gap);
  EXPECT_EQ(across.NthSegmentType(1), geosect_OnSurface);
  EXPECT_DOUBLE_EQ(across.NthElevation(1), 50);
  // Wholly inside: one point at the end.
  CGeoSection within(geo_nee{2, 2, 0}, geo_nee{8, 8, 0});
  it.Section(within);
  ASSERT_EQ(within.NumberOfSegments(), 1);
  EXPECT_DOUBLE_EQ(within.End().elev, 50);
}

TEST(CGeoPlane, TransformMakesASlopingPlane)
{
  CGeoPlane plane;
  plane.SetFlatPlane(geo_nee{10, 20, 5});
  plane.SetPerimeter(Square(0, 10));
  CGeo7PTrans shift(geo_nee{0, 0, 0}, 0.5);
  plane.GridTransform(shift);
  // The transform changes the method even for a flat plane, though the surface stays level and its
  // main fall stays 0.
  EXPECT_EQ(plane.Method(), geoplane_Sloping);
  EXPECT_TRUE(plane.IsAUsefulSurface());
  EXPECT_NEAR(plane.Mainfall(), 0.0, 1e-12);
  CGeoPlane undefined;
  undefined.GridTransform(shift);
  // An undefined plane is also labelled sloping afterwards. The method alone does not show that
  // there is a surface; IsAUsefulSurface does.
  EXPECT_EQ(undefined.Method(), geoplane_Sloping);
  EXPECT_FALSE(undefined.IsAUsefulSurface());
}

TEST_F(PL3File, RoundTripOfAPlaneWithAPerimeterOf250Points)
{
  CGeoPlane plane;
  // The accented letter checks that names survive storage beyond plain ASCII.
  plane.SetName(L"Building pad \u00e9");
  plane.SetDescription(L"Design level for the slab");
  plane.SetSlopingPlane(geo_nee{500, 600, 70}, 0.3, 0.01, -0.02);
  plane.SetGridInterval(10, 5);
  plane.SetCutFillRatio(1.15);
  plane.SetExtraImportVolume(250);
  // Differs from the default flags, so a reader that ignored the stored ones would fail below.
  plane.SetValid(0);
  plane.SetPerimeter(Polygon(250, 40));
  geoplane_Error error = geoplane_NoError;
  ASSERT_EQ(plane.Write(Path("p.pl3").c_str(), &error), 1);
  EXPECT_EQ(plane.IsModified(), 0);
  const Bytes file = Load(Path("p.pl3"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data())), "Halvex PL3");
  // Offset 20 holds the minor version, which decides how much of block 4 is read.
  EXPECT_EQ(GetU32(&file[20]), 4u);
  // Entry 0 is the parameters (4), entry 1 the surface definition (3 for sloping) and entry 2 the
  // perimeter (5).
  EXPECT_EQ(EntryType(file, 0), 4);
  EXPECT_EQ(EntryType(file, 1), 3);
  EXPECT_EQ(EntryType(file, 2), 5);
  // A chunk has a 12-byte header (next, previous, count) and room for 100 points of 24 bytes: 12 +
  // 100 * 24 = 2412.
  EXPECT_EQ(GetU32(&file[100 + 20]), 2412u);
  // Three chunks of 100, 100 and 50 points, linked both ways.
  std::size_t at = EntryOffset(file, 2), previous = std::size_t(-2);
  const std::uint32_t counts[3] = {100, 100, 50};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(GetU32(&file[at + 8]), counts[k]);
    EXPECT_EQ(std::int32_t(GetU32(&file[at + 4])), k == 0 ? -2 : std::int32_t(previous));
    const auto next = std::int32_t(GetU32(&file[at]));
    if (k == 2) {
      EXPECT_EQ(next, -2);
    }
    previous = at;
    // After the last chunk this holds the end mark -2, which is no usable offset; the loop ends
    // before it is read.
    at = std::size_t(next);
  }
  // The last chunk takes its full 2412 bytes although its 50 points need only 12 + 50 * 24 = 1212.
  EXPECT_EQ(file.size(), EntryOffset(file, 2) + 3 * 2412);

  CGeoPlane back;
  ASSERT_EQ(back.Read(Path("p.pl3").c_str(), &error), 1);
  EXPECT_EQ(back.Name(), plane.Name());
  EXPECT_EQ(back.Description(), plane.Description());
  EXPECT_EQ(back.Method(), geoplane_Sloping);
  EXPECT_EQ(back.Perimeter().GetCount(), 250);
  EXPECT_EQ(back.GridIntervalCross(), 5);
  EXPECT_EQ(back.CutFillRatio(), 1.15);
  EXPECT_EQ(back.IsValid(), 0);
  EXPECT_EQ(back.IsModified(), 0);
  ASSERT_EQ(back.Write(Path("q.pl3").c_str(), &error), 1);
  // Writing the plane just read must give the same bytes, which also covers the fields not
  // compared one by one above.
  EXPECT_EQ(Load(Path("q.pl3")), file);
  // Room for 32 and 64 characters and a terminating zero.
  wchar_t name[33], description[65];
  ASSERT_EQ(geoplane_GetInternalName(Path("p.pl3").c_str(), name, description), 1);
  EXPECT_EQ(CString(name), plane.Name());
  EXPECT_EQ(CString(description), plane.Description());
}

TEST_F(PL3File, DirectoryEntriesOfFlatAndUndefinedPlanes)
{
  CGeoPlane flat;
  flat.SetFlatPlane(geo_nee{1, 2, 3});
  geoplane_Error error = geoplane_NoError;
  ASSERT_EQ(flat.Write(Path("f.pl3").c_str(), &error), 1);
  Bytes f = Load(Path("f.pl3"));
  EXPECT_EQ(EntryType(f, 0), 4);
  EXPECT_EQ(EntryType(f, 1), 2);
  // A type of 0 marks an unused entry, here the perimeter.
  EXPECT_EQ(EntryType(f, 2), 0);
  CGeoPlane undefined;
  ASSERT_EQ(undefined.Write(Path("u.pl3").c_str(), &error), 1);
  Bytes u = Load(Path("u.pl3"));
  EXPECT_EQ(EntryType(u, 1), 0);
  // A file of no known block types but the parameters still reads; the plane stays undefined.
  CGeoPlane back;
  ASSERT_EQ(back.ReadFromMemory(u.data(), u.size(), &error), 1);
  EXPECT_EQ(back.Method(), geoplane_Undefined);
  // A failed save keeps the earlier file and the error variable.
  error = geoplane_NoError;
  // The folder "none" does not exist, so the file cannot be created.
  EXPECT_EQ(flat.Write((dir_ / "none" / "x.pl3").wstring().c_str(), &error), 0);
  EXPECT_EQ(error, geoplane_CreateError);
  EXPECT_EQ(Load(Path("f.pl3")), f);
}

TEST_F(PL3File, OlderVersionsAndUnknownBlocks)
{
  CGeoPlane flat;
  flat.SetFlatPlane(geo_nee{1, 2, 3});
  // These settings all differ from the defaults, so that a value ignored for an old version shows
  // up as its default.
  flat.SetGridInterval(7, 3);
  flat.SetCutFillRatio(2.0);
  flat.SetActive(0);
  geoplane_Error error = geoplane_NoError;
  ASSERT_EQ(flat.Write(Path("f.pl3").c_str(), &error), 1);
  const Bytes current = Load(Path("f.pl3"));
  // As version 1.0 only the interval of block 4 counts (no description either).
  Bytes old = current;
  std::fill(old.begin() + 20, old.begin() + 24, 0); // minor version 0
  CGeoPlane back;
  ASSERT_EQ(back.ReadFromMemory(old.data(), old.size(), &error), 1);
  EXPECT_EQ(back.GridInterval(), 7);
  EXPECT_EQ(back.GridIntervalCross(), 7);
  EXPECT_EQ(back.CutFillRatio(), 1.0);
  EXPECT_EQ(back.ExtraImportVolume(), 0.0);
  EXPECT_EQ(back.Flags(), 3u);
  EXPECT_EQ(back.Description(), CString());
  // Without block 4 the intervals become 30.48; a block of another type is skipped.
  Bytes noParameters = current;
  // Turns the type of entry 0 from 4 into one the reader does not know. The plane is reused and
  // held an interval of 7, so the read has to reset it.
  PutU16(&noParameters[98], 9);
  ASSERT_EQ(back.ReadFromMemory(noParameters.data(), noParameters.size(), &error), 1);
  EXPECT_EQ(back.GridInterval(), 30.48);
  EXPECT_EQ(back.GridIntervalCross(), 30.48);
  EXPECT_EQ(back.Method(), geoplane_Flat);
  // A perimeter from an earlier read does not survive a file without one.
  CGeoPlane withPerimeter;
  withPerimeter.SetPerimeter(Square(0, 1));
  ASSERT_EQ(withPerimeter.ReadFromMemory(current.data(), current.size(), &error), 1);
  EXPECT_EQ(withPerimeter.Perimeter().GetCount(), 0);
}

TEST_F(PL3File, DamagedFilesAreRefused)
{
  CGeoPlane plane;
  plane.SetSlopingPlane(geo_nee{5, 6, 7}, 0.1, 0.2, 0.3);
  // 150 points need two chunks, which gives the chain a real link to damage.
  plane.SetPerimeter(Polygon(150, 20));
  geoplane_Error error = geoplane_NoError;
  ASSERT_EQ(plane.Write(Path("p.pl3").c_str(), &error), 1);
  const Bytes good = Load(Path("p.pl3"));
  const std::size_t chain = EntryOffset(good, 2);
  // Reads the bytes into a new plane and returns true if they are turned down, checking as well
  // that the error is set and the plane is still undefined.
  auto refused = [](const Bytes& b) {
    CGeoPlane p;
    geoplane_Error e = geoplane_NoError;
    const int ok = p.ReadFromMemory(b.data(), b.size(), &e);
    if (!ok) {
      EXPECT_EQ(e, geoplane_ReadError);
      EXPECT_EQ(p.Method(), geoplane_Undefined);
    }
    return ok == 0;
  };
  // The intact bytes must be accepted first, or the refusals below would prove nothing.
  ASSERT_FALSE(refused(good));
  // Starts with an empty buffer. The last cuts fall in the unused room of the second chunk, so a
  // chunk must be present in full, not just up to its last point.
  for (std::size_t cut = 0; cut < good.size(); cut += 37)
    EXPECT_TRUE(refused(Bytes(good.begin(), good.begin() + std::ptrdiff_t(cut)))) << cut;
  // Each row overwrites width bytes at one offset. 100 + 10 and 100 + 20 are the block lengths of
  // entries 1 and 2; chain + 8 is the point count of the first chunk. The looping link is a valid
  // offset, so a range check alone would not end the walk, and 0x7FFFFF00 is positive when signed,
  // so a sign check would not catch it.
  struct Damage {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    int width;
  } damages[] = {
      {"other signature", 7, 'X', 1},
      {"name length 34", 28, 34, 2},
      {"21 directory entries", 96, 21, 2},
      {"short sloping block", 100 + 10, 40, 4},
      {"chunk of 101 points", chain + 8, 101, 4},
      {"chunk of no points", chain + 8, 0, 4},
      {"chain looping on itself", chain, std::uint32_t(chain), 4},
      {"chain leaving the file", chain, 0x7FFFFF00, 4},
      {"chunk length too short for its points", 100 + 20, 100, 4},
  };
  for (const Damage& d : damages) {
    Bytes b = good;
    if (d.width == 1)
      b[d.at] = std::uint8_t(d.value);
    else if (d.width == 2)
      PutU16(&b[d.at], std::uint16_t(d.value));
    else
      PutU32(&b[d.at], d.value);
    EXPECT_TRUE(refused(b)) << d.what;
  }
  CGeoPlane missing;
  EXPECT_EQ(missing.Read(Path("none.pl3").c_str(), &error), 0);
  EXPECT_EQ(error, geoplane_ReadError);
}

TEST_F(PL3File, PlaneParametersGoToTheMappedTemporaryFolder)
{
  const char* before = std::getenv("VELMORA_DRIVE_C");
  // Copied because setenv may invalidate the pointer from getenv. Afterwards the pointer only
  // tells whether the variable was set at all.
  const std::string saved = before ? before : "";
  ::setenv("VELMORA_DRIVE_C", dir_.c_str(), 1);
  fs::create_directories(dir_ / "temp");
  CGeoPlane plane;
  plane.SetFlatPlane(geo_nee{0, 0, 12.5});
  plane.WritePlaneParameters(0);
  // The 1 appends to the file that the call with 0 began, so the text holds the four coefficients
  // twice. For a level plane they are 0, 0, -1 and the elevation.
  plane.WritePlaneParameters(1);
  std::ifstream in(dir_ / "temp" / "planes.txt");
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // The environment belongs to the whole process, so it is put back before the check; later tests
  // would otherwise use the scratch folder.
  if (before)
    ::setenv("VELMORA_DRIVE_C", saved.c_str(), 1);
  else
    ::unsetenv("VELMORA_DRIVE_C");
  EXPECT_EQ(text, std::string("  0.000000\n  0.000000\n -1.000000\n 12.500000\n").append(
                      "  0.000000\n  0.000000\n -1.000000\n 12.500000\n"));
}
