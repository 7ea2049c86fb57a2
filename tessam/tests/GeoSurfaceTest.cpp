// The surface handle: kinds by header, reading and writing each kind, copies, colours, extents,
// the remembered "Last used" file, grid sampling and the default position.
#include "tessam/GeoSurface.h"

#include "SurfaceTestSupport.h"
#include "platform/base/CodePage.h"
#include "road/RoadSurfaceSupport.h"
#include "tessam/GeoCutFillTIN.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoZGrid.h"

#include <cstring>

using namespace surfacetest;

namespace {

// The two slopes differ in size and sign, so a mix-up of north and east changes the elevation.
// Over the rectangle of north 0 ... 10 and east 0 ... 20 used below, the lowest corner is (0, 20)
// at 49.8 and the highest (10, 0) at 50.2. As the function is a plane, a TIN of it gives the same
// elevations however it is split into triangles.
double Tilted(double n, double e)
{
  return 50.0 + 0.02 * n - 0.01 * e;
}

// The tests here go through real files and registry values. The ASSERT checks inside WriteKind end
// only that helper when they fail: the test is marked as failed, but its own body runs on with the
// file possibly absent.
class GeoSurfaceFiles : public ScratchTest {
protected:
  // Writes one surface of the given kind to path; its name is "S<kind>".
  void WriteKind(geosurf_SurfaceType kind, const std::wstring& path)
  {
    const CString name = CString(L"S") + CString(std::to_wstring(int(kind)).c_str());
    switch (kind) {
    case geosurf_TIN:
    case geosurf_CutFillTIN: {
      // Both kinds are filled and written through the same CGeoTIN pointer. The cut/fill object
      // must still write its own header when called this way, because the tests below expect to
      // read geosurf_CutFillTIN back.
      std::unique_ptr<CGeoTIN> tin(kind == geosurf_TIN ? new CGeoTIN : new CGeoCutFillTIN);
      RectangleTIN(*tin, 0, 0, 10, 20, Tilted);
      tin->SetName(name);
      tin->SetDescription(CString(L"triangles"));
      geotin_Error error = geotin_NoError;
      ASSERT_EQ(tin->Write(path.c_str(), &error), 1);
      break;
    }
    case geosurf_Plane: {
      CGeoPlane plane;
      plane.SetFlatPlane(geo_nee{0, 0, 8});
      plane.SetName(name);
      plane.SetDescription(CString(L"flat"));
      geoplane_Error error = geoplane_NoError;
      ASSERT_EQ(plane.Write(path.c_str(), &error), 1);
      break;
    }
    case geosurf_Grid: {
      CGeoZGrid grid;
      // The origin is given easting first, unlike geo_nee, which starts with north. Of the 4 x 3
      // cells only (1, 1) is given an elevation.
      ASSERT_TRUE(grid.SetGrid(0, 0, 0, 1.0, 4, 3));
      const float z = 3.5f;
      grid.SetValue(1, 1, &z, nullptr, nullptr, nullptr, nullptr);
      grid.SetName(name);
      grid.SetDescription(CString(L"cells"));
      ASSERT_TRUE(grid.Write(path.c_str()));
      break;
    }
    case geosurf_Road: {
      CGeoRoad road;
      roadtest::StraightRoad(road);
      road.SetName(name);
      road.SetDescription(CString(L"road"));
      georoad_Error error = georoad_ErrorOpen;
      ASSERT_EQ(road.Write(path.c_str(), &error), 1);
      break;
    }
    default:
      break;
    }
  }
};

// Every file gets the extension of another kind, for example a plane in a .TN3 file, so a reader
// that went by the extension would build the wrong child and fail on the type check.
TEST_F(GeoSurfaceFiles, TheKindFollowsTheHeaderNeverTheExtension)
{
  struct Case {
    geosurf_SurfaceType written;
    const char* file;
    const wchar_t* description; // what the handle shows after reading
  };
  const Case cases[] = {
      {geosurf_TIN, "tin.PL3", L"triangles"},      {geosurf_Plane, "plane.TN3", L"flat"},
      {geosurf_Road, "road.GD3", L"road"},         {geosurf_CutFillTIN, "cutfill.TN3", L"triangles"},
      {geosurf_Grid, "grid.RD3", L"cells"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteKind(c.written, Path(c.file));
    CGeoSurface surface;
    geosurf_Error error = geosurf_NoError;
    ASSERT_EQ(surface.Read(Path(c.file).c_str(), &error), 1) << error;
    EXPECT_EQ(surface.Type(), c.written);
    EXPECT_EQ(surface.Name(), CString(L"S") + CString(std::to_wstring(int(c.written)).c_str()));
    EXPECT_EQ(surface.Description(), CString(c.description));
    EXPECT_EQ(surface.FilePath(), CString(Path(c.file).c_str()));
    // The free function must recognise the same kind from the file alone, without a handle. Its
    // type starts as geosurf_None, so the check below passes only if the call has filled it in.
    CString name, description;
    geosurf_SurfaceType type = geosurf_None;
    EXPECT_EQ(geosurf_GetNameAndType(Path(c.file).c_str(), &name, &description, type), 1);
    EXPECT_EQ(type, c.written);
  }
}

TEST_F(GeoSurfaceFiles, FilesOfNoKnownKindAndDamagedFiles)
{
  WriteKind(geosurf_TIN, Path("good.TN3"));
  Save(Path("text.TN3"), Bytes{'n', 'o', 't', ' ', 'a', ' ', 't', 'i', 'n', '\n'});
  Bytes damaged = Load(Path("good.TN3"));
  // Half of the file keeps the header, so the kind is still recognised, and the failure comes
  // later, while the body is read. That is a different path from the text file, which fails before
  // any kind is chosen.
  damaged.resize(damaged.size() / 2);
  Save(Path("damaged.TN3"), damaged);

  CGeoSurface surface;
  geosurf_Error error = geosurf_NoError;
  ASSERT_EQ(surface.Read(Path("good.TN3").c_str(), &error), 1);
  // The address is kept because type and name alone would not show whether a failed read had
  // replaced the TIN with an equal one. A read that fails before the kind is known must leave this
  // very child in place.
  CGeoSurfaceImpl* held = surface.Child();

  // No header reader accepts a text file: read error, and the held surface stays.
  EXPECT_EQ(surface.Read(Path("text.TN3").c_str(), &error), 0);
  EXPECT_EQ(error, geosurf_ReadError);
  EXPECT_EQ(surface.Child(), held);
  EXPECT_EQ(surface.Read(Path("missing.TN3").c_str(), &error), 0);
  EXPECT_EQ(surface.Child(), held);

  // A TIN header with a cut body: the TIN reader's own error, and the handle ends up empty.
  error = geosurf_NoError;
  EXPECT_EQ(surface.Read(Path("damaged.TN3").c_str(), &error), 0);
  // The error was set back to geosurf_NoError before this read because the text file had already
  // left geosurf_ReadError in it. Without that step the check could pass on the old value.
  EXPECT_EQ(error, geosurf_ReadError);
  EXPECT_EQ(surface.Type(), geosurf_None);
  EXPECT_EQ(surface.Child(), nullptr);
}

TEST_F(GeoSurfaceFiles, ACutFillTINWrittenThroughTheHandleStaysACutFillFile)
{
  WriteKind(geosurf_CutFillTIN, Path("a.CF3"));
  CGeoSurface surface;
  ASSERT_EQ(surface.Read(Path("a.CF3").c_str(), nullptr), 1);
  ASSERT_EQ(surface.Write(Path("b.CF3").c_str(), nullptr), 1);
  EXPECT_EQ(surface.FilePath(), CString(Path("b.CF3").c_str()));
  const Bytes written = Load(Path("b.CF3"));
  ASSERT_GT(written.size(), 16u);
  // The literal has ten characters, so the eleventh byte compared is its terminating zero: the
  // header text must be followed by a zero byte. The size check above keeps the comparison inside
  // the buffer.
  EXPECT_EQ(std::memcmp(written.data(), "Halvex CF3", 11), 0);
  // Reading and writing back must not change a single byte, which also covers the name, the
  // description and the triangles.
  EXPECT_EQ(written, Load(Path("a.CF3")));

  CGeoSurface empty;
  // With no child there is nothing to write: the call reports 0 and must not leave an empty file
  // behind either.
  EXPECT_EQ(empty.Write(Path("c.TN3").c_str(), nullptr), 0);
  EXPECT_FALSE(fs::exists(Path("c.TN3")));
}

TEST_F(GeoSurfaceFiles, LastUsedReachesTheNextHandleWithTheSameKey)
{
  const CString key(L"Software\\Tests\\Surface");
  WriteKind(geosurf_Plane, Path("design.PL3"));
  {
    // The inner block ends the first handle before the second is built, so the second can know the
    // path only from what was stored under the key.
    CGeoSurface first(key);
    EXPECT_EQ(first.Type(), geosurf_None);
    ASSERT_EQ(first.Read(Path("design.PL3").c_str(), nullptr), 1);
  }
  {
    CGeoSurface second(key);
    EXPECT_EQ(second.Type(), geosurf_Plane);
    EXPECT_EQ(second.FilePath(), CString(Path("design.PL3").c_str()));
    // A handle under another key stays empty, which shows that the value belongs to its key and is
    // not shared by all handles.
    CGeoSurface other(CString(L"Software\\Tests\\Other"));
    EXPECT_EQ(other.Type(), geosurf_None);
  }
  // The remembered file has gone: the next handle starts empty.
  fs::remove(Path("design.PL3"));
  CGeoSurface third(key);
  EXPECT_EQ(third.Type(), geosurf_None);
}

TEST_F(GeoSurfaceFiles, APathTooLongForTheValueIsNotStoredCutOff)
{
  const CString key(L"Software\\Tests\\LongPath");
  WriteKind(geosurf_Plane, Path("short.PL3"));
  // A folder chain that makes the path longer than 260 characters; its first 260 characters
  // name a folder that exists, so a cut path would not even fail to open cleanly.
  fs::path deep = dir_;
  // Each round adds a separator and 40 letters, 41 characters in all, until the folder alone has
  // at least 300. No single folder name gets long enough to trouble the file system.
  while (deep.native().size() < 300)
    deep /= std::string(40, 'd');
  fs::create_directories(deep);
  const std::wstring longPath = (deep / "long.PL3").wstring();
  WriteKind(geosurf_Plane, longPath);
  {
    CGeoSurface first(key);
    ASSERT_EQ(first.Read(Path("short.PL3").c_str(), nullptr), 1);
  }
  {
    // The second handle starts with the short path remembered by the first. Reading the long path
    // succeeds all the same: only remembering it is refused, not the reading.
    CGeoSurface second(key);
    ASSERT_EQ(second.Type(), geosurf_Plane);
    ASSERT_EQ(second.Read(longPath.c_str(), nullptr), 1);
  }
  HKEY hkey = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &hkey), ERROR_SUCCESS);
  // The buffer starts as zeros and its size goes in with the query, which replaces size with the
  // number of bytes stored. The check on size therefore looks at the value itself and not at the
  // buffer.
  BYTE value[600] = {};
  DWORD size = sizeof value;
  DWORD type = 0;
  ASSERT_EQ(RegQueryValueExW(hkey, L"Last used", nullptr, &type, value, &size), ERROR_SUCCESS);
  RegCloseKey(hkey);
  EXPECT_EQ(type, DWORD(REG_BINARY));
  // The value keeps its full fixed length even when it holds no path. The short path stored
  // earlier must be gone too: were it left there, the third handle would open short.PL3 instead of
  // starting empty.
  EXPECT_EQ(size, CGeoSurface::kLastUsedBytes);
  EXPECT_EQ(value[0], 0) << "a path longer than the value holds is not stored";
  CGeoSurface third(key);
  EXPECT_EQ(third.Type(), geosurf_None);
}

// The value holds the path in UTF-16: a character beyond the basic plane (a surrogate pair)
// is remembered and read back as itself, and a path that needs more than the value's 260 units
// is still not stored, even when it has fewer characters than that.
TEST_F(GeoSurfaceFiles, APathWithACharacterBeyondTheBasicPlaneIsRemembered)
{
  const std::string roadworks = "\xF0\x9F\x9A\xA7"; // U+1F6A7, two UTF-16 units
  // The folders are made by their UTF-8 names; the handle takes the path as wide text.
  const auto wide = [](const fs::path& path) {
    // The length of this wide text is taken as a count of characters, with the sign counting once.
    // The two length checks further down need that: they compare it with the count of UTF-16
    // units, where the sign counts twice.
    return std::wstring(platform::FromUtf8(path.string()).GetString());
  };
  const CString key(L"Software\\Tests\\Beyond");
  fs::create_directories(dir_ / ("North " + roadworks));
  const std::wstring named = wide(dir_ / ("North " + roadworks) / ("design " + roadworks + ".PL3"));
  WriteKind(geosurf_Plane, named);
  {
    CGeoSurface first(key);
    ASSERT_EQ(first.Read(named.c_str(), nullptr), 1);
  }
  {
    CGeoSurface second(key);
    EXPECT_EQ(second.Type(), geosurf_Plane);
    EXPECT_EQ(second.FilePath(), CString(named.c_str()));
  }

  // A path of fewer than 260 characters that needs more than 260 units.
  fs::path deep = dir_;
  while (wide(deep).size() < 200)
    deep /= std::string(20, 'd');
  // Each folder of five signs adds 6 characters but 11 UTF-16 units, separator included. From 200
  // characters, seven folders lead to 242 characters and 277 units; the file name adds 9 to both,
  // giving 251 and 286, one on each side of 260.
  while (wide(deep).size() < 240)
    deep /= roadworks + roadworks + roadworks + roadworks + roadworks;
  fs::create_directories(deep);
  const std::wstring longPath = wide(deep / "long.PL3");
  ASSERT_LT(longPath.size(), 260u);
  ASSERT_GT(platform::ToUtf16(CString(longPath.c_str())).size(), 260u);
  WriteKind(geosurf_Plane, longPath);
  {
    CGeoSurface third(key);
    ASSERT_EQ(third.Read(longPath.c_str(), nullptr), 1);
  }
  // The key still held the design path from the first part of the test, so an empty handle here
  // also shows that the older path was cleared when the new one did not fit.
  CGeoSurface fourth(key);
  EXPECT_EQ(fourth.Type(), geosurf_None) << "a path longer than the value holds is not stored";
}

TEST(CGeoSurface, AnEmptyHandleAnswersNeutrally)
{
  CGeoSurface surface;
  // The name is kept by the child, so without one it is dropped, and Name below must still be
  // empty.
  surface.SetName(CString(L"ignored"));
  EXPECT_EQ(surface.Type(), geosurf_None);
  EXPECT_TRUE(surface.Name().IsEmpty());
  EXPECT_TRUE(surface.Description().IsEmpty());
  EXPECT_TRUE(surface.FilePath().IsEmpty());
  EXPECT_TRUE(surface.FileExtension().IsEmpty());
  EXPECT_FALSE(surface.CanBeIsolated());
  EXPECT_EQ(surface.IsAUsefulSurface(), 0);
  EXPECT_EQ(surface.IsModified(), 0);
  EXPECT_EQ(surface.MinEasting(), GEO_UNSET);
  EXPECT_EQ(surface.MaxElevation(), GEO_UNSET);
  EXPECT_EQ(surface.SurfaceIsVisible(), 1);
  EXPECT_EQ(surface.PlanColor(), 0xFFFFFFu);
  // The point starts at 5, 5, 5 so that the zeros below prove the call wrote to it. A null
  // iterator must be accepted here.
  CGeoPoint p(5, 5, 5);
  surface.DefaultPositionOnSurface(p, nullptr);
  EXPECT_EQ(p.Northing(), 0.0);
  EXPECT_EQ(p.Easting(), 0.0);
  EXPECT_EQ(p.Elevation(), 0.0);
}

// The views draw each kind themselves: the handle's own drawing draws nothing and never calls
// back, with or without a child.
TEST(CGeoSurface, DrawingThroughTheHandleDrawsNothing)
{
  int calls = 0;
  // The lambda captures nothing, so it can be passed as a plain function pointer; the counter
  // reaches it through the data pointer instead.
  auto count = [](void* data, double) {
    ++*static_cast<int*>(data);
    return 1;
  };
  CGeoSurface empty;
  empty.DrawSurface(nullptr, 0x0000FF, 1.0, count, &calls, 0.5);
  auto* tin = new CGeoTIN;
  RectangleTIN(*tin, 0, 0, 10, 20, Tilted);
  CGeoSurface surface(tin, geosurf_TIN);
  const std::uint32_t points = tin->NumberOfPoints();
  surface.DrawSurface(nullptr, 0x0000FF, 1.0, count, &calls, 0.5);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(tin->NumberOfPoints(), points);
}

TEST(CGeoSurface, KindsAnswerIsolationExtentsAndExtensionsByKind)
{
  auto* tin = new CGeoTIN;
  RectangleTIN(*tin, 0, 0, 10, 20, Tilted);
  auto* plane = new CGeoPlane;
  plane->SetFlatPlane(geo_nee{0, 0, 8});
  auto* grid = new CGeoZGrid;
  ASSERT_TRUE(grid->SetGrid(100, 200, 0, 2.0, 5, 4));
  const float z = 7.0f;
  grid->SetValue(2, 2, &z, nullptr, nullptr, nullptr, nullptr);
  auto* cutFill = new CGeoCutFillTIN;
  auto* road = new CGeoRoad;
  // The expected answers are worked out while the table is built, before the loop hands each child
  // to a handle. The empty cut/fill TIN and the empty road have no extents worked out by hand, so
  // the handle is compared with what the child itself answers.
  struct Case {
    CGeoSurfaceImpl* child;
    geosurf_SurfaceType type;
    bool isolable;
    const wchar_t* extension;
    double minEasting, maxEasting, minElevation;
  };
  // The TIN's lowest elevation is its corner at north 0, east 20: 50 - 0.2 = 49.8. The plane has
  // no perimeter and so no eastings, yet it has an elevation. The grid reports its origin easting
  // of 100 but GEO_UNSET as its greatest, and its lowest elevation comes from the one cell filled.
  const Case cases[] = {
      {tin, geosurf_TIN, true, L"TN3", 0.0, 20.0, Tilted(0, 20)},
      {plane, geosurf_Plane, false, L"PL3", GEO_UNSET, GEO_UNSET, 8.0},
      {grid, geosurf_Grid, false, L"GD3", 100.0, GEO_UNSET, 7.0},
      {cutFill, geosurf_CutFillTIN, false, L"CF3", cutFill->MinEasting(), cutFill->MaxEasting(),
       cutFill->MinElevation()},
      {road, geosurf_Road, true, L"RD3", road->MinEasting(), road->MaxEasting(), road->MinElevation()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    CGeoSurface surface(c.child, c.type);
    EXPECT_EQ(surface.Type(), c.type);
    EXPECT_EQ(surface.CanBeIsolated(), c.isolable);
    EXPECT_EQ(surface.FileExtension(), CString(c.extension));
    EXPECT_DOUBLE_EQ(surface.MinEasting(), c.minEasting);
    EXPECT_DOUBLE_EQ(surface.MaxEasting(), c.maxEasting);
    EXPECT_DOUBLE_EQ(surface.MinElevation(), c.minElevation);
  }
}

TEST(CGeoSurface, ColoursComeFromTheChildAndGoBackIntoIt)
{
  auto* tin = new CGeoTIN;
  tin->SetTriangleColor(0x112233);
  tin->SetContourColor(0x445566);
  tin->SetSegmentColor(0x778899);
  CGeoSurface tinSurface(tin, geosurf_TIN);
  // For a TIN, plan and profile share the triangle colour, so setting the profile colour below
  // changes both. The perimeter uses the segment colour.
  EXPECT_EQ(tinSurface.PlanColor(), 0x112233u);
  EXPECT_EQ(tinSurface.ProfileColor(), 0x112233u);
  EXPECT_EQ(tinSurface.ContourColor(), 0x445566u);
  EXPECT_EQ(tinSurface.PerimeterColor(), 0x778899u);
  tinSurface.SetProfileColor(0x010101);
  tinSurface.SetContourColor(0x020202);
  tinSurface.SetPerimeterColor(0x030303);
  EXPECT_EQ(tin->TriangleColor(), 0x010101u);
  EXPECT_EQ(tin->ContourColor(), 0x020202u);
  EXPECT_EQ(tin->SegmentColor(), 0x030303u);

  auto* plane = new CGeoPlane;
  plane->SetGridColor(0xAA0000);
  plane->SetPerimeterColor(0x00BB00);
  CGeoSurface planeSurface(plane, geosurf_Plane);
  // Reading and setting are not symmetrical for a plane: its contour colour is read from the grid
  // colour, but setting the contour colour leaves the grid colour alone, as the last check on it
  // shows.
  EXPECT_EQ(planeSurface.ContourColor(), 0xAA0000u);
  EXPECT_EQ(planeSurface.PerimeterColor(), 0x00BB00u);
  planeSurface.SetProfileColor(0x0000CC);
  EXPECT_EQ(plane->GridColor(), 0x0000CCu);
  planeSurface.SetContourColor(0x123456); // a plane has no contour colour of its own
  EXPECT_EQ(plane->GridColor(), 0x0000CCu);

  planeSurface.Reset();
  EXPECT_EQ(planeSurface.Child(), nullptr);
  EXPECT_EQ(planeSurface.PlanColor(), 0xFFFFFFu);
}

TEST(CGeoSurface, CopiesOwnChildrenOfTheirOwn)
{
  auto* tin = new CGeoTIN;
  RectangleTIN(*tin, 0, 0, 10, 20, Tilted);
  tin->SetName(CString(L"original"));
  CGeoSurface source(tin, geosurf_TIN);
  source.SetSurfaceVisible(0);
  source.SetRegKey(CString(L"Software\\Tests\\NotWritten"));
  source.SetRegKey(CString(L""));

  CGeoSurface constructed(source);
  CGeoSurface assigned;
  assigned = source;
  CGeoSurface copied;
  copied.Copy(source);
  // Construction, assignment and Copy must agree: each gives a child at a new address with the
  // same content, and the visibility, which was set on the handle, comes along too.
  for (CGeoSurface* copy : {&constructed, &assigned, &copied}) {
    ASSERT_NE(copy->Child(), nullptr);
    EXPECT_NE(copy->Child(), source.Child());
    EXPECT_EQ(copy->Type(), geosurf_TIN);
    EXPECT_EQ(copy->SurfaceIsVisible(), 0);
    EXPECT_EQ(copy->Name(), CString(L"original"));
    EXPECT_EQ(static_cast<CGeoTIN*>(copy->Child())->NumberOfTriangles(), tin->NumberOfTriangles());
  }
  source.SetName(CString(L"changed"));
  EXPECT_EQ(constructed.Name(), CString(L"original"));
  // The source lets go of its TIN here, so the tin pointer must not be used after this line. An
  // assigned handle that shared the child would now evaluate a surface that is gone.
  source.Reset();
  CGeoSurfaceIterator it;
  it.Set(&assigned);
  CGeoPoint p(5, 10, 0);
  EXPECT_NEAR(it.Elevation(p), Tilted(5, 10), 1e-9) << "the copy outlives the source's child";

  CGeoSurface empty;
  copied.Copy(empty);
  EXPECT_EQ(copied.Child(), nullptr);
  copied.Copy(copied);
  EXPECT_EQ(copied.Child(), nullptr);
}

TEST(CGeoSurface, SetLeavesTheChildHeldBeforeToItsOwner)
{
  // The plane lives on the stack, so it has to be detached before the handle goes out of scope;
  // the other tests pass children made with new and leave their release to the handle.
  CGeoPlane owned;
  owned.SetFlatPlane(geo_nee{0, 0, 8});
  CGeoSurface surface(&owned, geosurf_Plane);
  EXPECT_EQ(surface.Child(), &owned);
  surface.Set(nullptr, geosurf_None); // detaches: the plane is not released by the handle
  EXPECT_EQ(surface.Type(), geosurf_None);
  EXPECT_DOUBLE_EQ(owned.Elevation(), 8.0);
}

TEST(CGeoSurface, GridSamplingMatchesTheTINAtTheCellCentres)
{
  auto* tin = new CGeoTIN;
  RectangleTIN(*tin, 0, 0, 10, 20, Tilted, 5);
  CGeoSurface surface(tin, geosurf_TIN);

  CGeoZGrid unchanged;
  surface.CreateGridSurface(&unchanged, 0.0005, nullptr);
  EXPECT_EQ(unchanged.DimensionX(), 0) << "an interval below 0.001 samples nothing";

  CGeoZGrid grid;
  surface.CreateGridSurface(&grid, 2.0, nullptr);
  // Two-metre cells over 20 m of east and 10 m of north give 10 columns and 5 rows: X runs east
  // and Y runs north.
  ASSERT_EQ(grid.DimensionX(), 10);
  ASSERT_EQ(grid.DimensionY(), 5);
  for (int c = 0; c < grid.DimensionX(); ++c)
    for (int r = 0; r < grid.DimensionY(); ++r) {
      const double n = grid.GridCellCentreNorthing(c, r), e = grid.GridCellCentreEasting(c, r);
      EXPECT_NEAR(grid.GridElevation(c, r), Tilted(n, e), 1e-4) << c << "," << r; // stored as float
    }
}

TEST(CGeoSurface, DefaultPositionsByKind)
{
  auto* tin = new CGeoTIN;
  RectangleTIN(*tin, 0, 0, 10, 20, Tilted);
  CGeoSurface tinSurface(tin, geosurf_TIN);
  CGeoSurfaceIterator it;
  it.Set(&tinSurface);
  CGeoPoint p;
  tinSurface.DefaultPositionOnSurface(p, &it);
  // A TIN answers with the middle of its extents, and its elevation is the mean of lowest and
  // highest, (49.8 + 50.2) / 2 = 50.
  EXPECT_DOUBLE_EQ(p.Northing(), 5.0);
  EXPECT_DOUBLE_EQ(p.Easting(), 10.0);
  EXPECT_DOUBLE_EQ(p.Elevation(), (tin->MinElevation() + tin->MaxElevation()) / 2);

  auto* plane = new CGeoPlane;
  plane->SetFlatPlane(geo_nee{3, 4, 8});
  CGeoSurface planeSurface(plane, geosurf_Plane);
  planeSurface.DefaultPositionOnSurface(p, nullptr);
  // The same point is reused without being cleared, so each kind must overwrite what the one
  // before left: the plane gives its own reference position, and a road without content gives
  // zeros.
  EXPECT_DOUBLE_EQ(p.Northing(), 3.0);
  EXPECT_DOUBLE_EQ(p.Elevation(), 8.0);

  CGeoSurface roadSurface(new CGeoRoad, geosurf_Road);
  roadSurface.DefaultPositionOnSurface(p, nullptr);
  EXPECT_DOUBLE_EQ(p.Northing(), 0.0);
  EXPECT_DOUBLE_EQ(p.Elevation(), 0.0);
}

TEST(CGeoSurface, PlanesAndRoadsConvertToTINs)
{
  CGeoPlane plane;
  plane.SetFlatPlane(geo_nee{0, 0, 8});
  CGeoTIN none;
  // A plane without a perimeter has no edge at which triangles could end, so the conversion
  // reports false. With the 10 x 20 rectangle set, the same plane gives its four corners and an
  // area of 200.
  EXPECT_FALSE(CGeoSurface::ConvertPlaneToTin(&plane, &none)) << "no perimeter, no TIN";
  plane.SetPerimeter(Rectangle(0, 0, 10, 20));
  CGeoTIN tin;
  ASSERT_TRUE(CGeoSurface::ConvertPlaneToTin(&plane, &tin));
  EXPECT_EQ(tin.NumberOfPoints(), 4u);
  EXPECT_NEAR(tin.Area(), 200.0, 1e-9);

  CGeoRoad road;
  roadtest::StraightRoad(road, 100.0, 0.01, false);
  CGeoTIN roadTin;
  ASSERT_TRUE(CGeoSurface::ConvertRoadToTin(&road, &roadTin));
  CGeoTINIterator it(&roadTin, 0.0);
  // The road starts at north 1000 with its centre line at east 2000, so this point is 50 along and
  // 1 to the side, the two values passed to StraightDesign below.
  CGeoPoint p(1050, 2001, 0);
  EXPECT_NEAR(it.Elevation(p), roadtest::StraightDesign(50, 1), 0.01);
}

} // namespace
