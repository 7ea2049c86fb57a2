// The surface blocks of the QJ3 file: TINs with their triangles and break lines, planes,
// alignments and the profiles as road element chains, grids with their cell chains; the version
// rules of older files, the surface quick reader, and damaged surface blocks refused.
#include "ChainCheck.h"
#include "QJ3FileBytes.h"
#include "QJ3TestSupport.h"

#include "project/QJ3FileFormat.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoTemplate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

using namespace qj3_test;

namespace {

// Base creation time. The surfaces of BuildSurfaceProject get this plus 1 to 4, all different, so
// a creation time read from the wrong record shows up in a comparison.
constexpr std::uint64_t kTime = 1700000000000ull;

// Analytic terrain over a 600 × 500 m block far from the origin, with a break line across it and
// a square hole.
CGeoTIN* TerrainTin(int columns, int rows)
{
  auto* tin = new CGeoTIN();
  // Grid spacing follows the arguments: 60 columns and 50 rows give steps of 10 m both ways, 8 by
  // 8 gives 75 m east and 62.5 m north. The small shifts by i % 3 and j % 5 keep the points off an
  // exactly regular raster. Heights depend on the position alone, so two calls with the same
  // arguments give the same points.
  std::vector<geo_nee> points;
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j) {
      const double n = 6401000.0 + j * (500.0 / rows) + (i % 3) * 0.37;
      const double e = 513000.0 + i * (600.0 / columns) + (j % 5) * 0.21;
      points.push_back({n, e, 80.0 + 4.0 * std::sin(n / 60.0) + 3.0 * std::cos(e / 45.0)});
    }
  tin->AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
  // Break line and hole go in before Triangulate, so that the mesh is built with both of them.
  // Their coordinates end in .5, and no grid point of the sizes used here falls on a hole corner.
  const geo_nee line[3] = {{6401020.5, 513010.5, 81.0}, {6401250.5, 513300.5, 82.0}, {6401480.5, 513590.5, 83.0}};
  tin->AddBreakLine(3, line);
  const geo_nee hole[4] = {{6401300.5, 513100.5, 80}, {6401300.5, 513160.5, 80}, {6401360.5, 513160.5, 80},
                           {6401360.5, 513100.5, 80}};
  // CreateHole takes point indices, not coordinates, so each corner is first added to the TIN and
  // the index it got is collected in the order of the corners.
  std::vector<std::uint32_t> loop;
  for (const geo_nee& p : hole)
    loop.push_back(tin->AddUniquePoint(p, 1e-8));
  tin->CreateHole(4, loop.data());
  geotin_Error error = geotin_NoError;
  // EXPECT rather than ASSERT, because ASSERT needs a function returning void. A failed
  // triangulation therefore marks the test as failed but still returns the TIN to the caller.
  EXPECT_EQ(tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error), 1) << error;
  tin->SetName(CString(L"Finished levels"));
  tin->SetDescription(CString(L"Design surface with a hole"));
  return tin;
}

CGeoPlane* SlopingPlane()
{
  auto* plane = new CGeoPlane();
  plane->SetSlopingPlane(geo_nee{6401100.0, 513200.0, 95.0}, 0.7, 0.02, -0.015);
  // The ring is closed explicitly: the fifth vertex repeats the first. Each vertex has a height of
  // its own, and the round trip test compares that of vertex 2 (96.0).
  const geo_nee perimeter[5] = {{6401000, 513100, 94.0}, {6401000, 513300, 94.5}, {6401200, 513320, 96.0},
                                {6401210, 513090, 95.5}, {6401000, 513100, 94.0}};
  plane->SetPerimeter(CGeoPolyLine(perimeter, 5, 1));
  plane->SetGridInterval(5.0, GEO_UNSET);
  plane->SetCutFillRatio(1.15);
  plane->SetExtraImportVolume(250.0);
  plane->SetName(CString(L"Pad 2"));
  plane->SetDescription(CString(L"Building pad"));
  return plane;
}

// A grid with `cells` filled cells of analytic heights and its colouring set.
CGeoZGrid* FilledGrid(int cells, const wchar_t* name = L"Compaction")
{
  auto* grid = new CGeoZGrid();
  // 80 columns by 60 rows, 4800 cells in all. The column and row formulas in the loop must be kept
  // in step with these two numbers.
  grid->SetGrid(513050.0, 6401050.0, 0.3, 2.0, 80, 60);
  for (int k = 0; k < cells; ++k) {
    // Steps through the cells seven at a time, row by row: k = 12 gives 84, so column 4 of row 1.
    // Since 7 and 4800 have no common factor, no cell is hit twice while `cells` stays at or below
    // 4800, and the number of filled cells is exactly `cells`. Above that, earlier cells would be
    // written again (k = 4800 is back at column 0, row 0).
    const int column = (k * 7) % 80, row = (k * 7) / 80 % 60;
    const float z = 90.0f + 0.01f * static_cast<float>(k % 311);
    const std::uint32_t flags = static_cast<std::uint32_t>(k % 4), value = static_cast<std::uint32_t>(k);
    // Times are counted from the grid's own creation time, 10 more for each cell, so the cells
    // have different times and the last one filled has the latest.
    const std::uint64_t time = grid->Created() + 10u * static_cast<std::uint64_t>(k);
    const float attribute = 0.5f * static_cast<float>(k % 9);
    grid->SetValue(column, row, &z, &flags, &value, &time, &attribute);
  }
  grid->SetName(CString(name));
  grid->SetDescription(CString(L"Roller passes"));
  grid->SetBaseValue(88.5);
  grid->SetColorOffset(0.25);
  grid->SetColorInterval(0.5);
  grid->SetTolerances(0.05, 0.02);
  // From here on single entries are set to recognisable values. The round trip test looks at the
  // same places: band colour 3, the pass colours, the user byte and type 7 value 1.
  grid->BandColors()[3] = 0x123456;
  grid->PassColors()[2] = 0x654321;
  grid->UserByte() = 7;
  grid->SetType7Value(1, 3.5);
  return grid;
}

CGeoTemplate Profile(const wchar_t* name, int elements)
{
  CGeoTemplate t;
  t.SetName(CString(name));
  for (int i = 0; i < elements; ++i) {
    // Value initialisation clears the members not set below. Each element gets its own numbers:
    // the first has -0.02 and 3.5, the second -0.04 and 4.5, so swapped or repeated elements can
    // be told apart.
    rd3def_TemplateElement e{};
    e.type = geotemp_Grade;
    e.flags = 3;
    e.params[0] = -0.02 * (i + 1);
    e.params[1] = 3.5 + i;
    t.AddElement(e);
  }
  return t;
}

// A project of surfaces: points and linework, a road drawn from a polyline with an arc, a TIN of
// thousands of points with a break line and a hole, a sloping plane, a filled grid, profiles and
// current surfaces.
void BuildSurfaceProject(CQJ3File& f, int tinColumns = 60)
{
  f.SetName(L"Surfaces");
  // The layer numbers come from CreateNewLayer: Design is 0 and Hidden is 1, the values the quick
  // reader test expects for the road and the plane.
  const std::uint16_t design = f.CreateNewLayer(L"Design", 3, L"1", L"");
  const std::uint16_t hidden = f.CreateNewLayer(L"Hidden", 5, L"1", L"");
  f.SetLayerState(hidden, 0);
  for (int i = 0; i < 30; ++i)
    AddGridPoint(f, design, 6401000.0 + i * 3.1, 513000.0 + i * 2.7, 90.0 + i * 0.1,
                 (L"S" + std::to_wstring(i)).c_str());
  // The fourth value of a vertex bends the side; 0.25 on the second vertex gives the arc, the
  // other sides are straight. The returned index is what ConvertPolylineToRoad needs, so the
  // polyline has to exist before the road.
  const std::uint16_t centreline = AddPolyline(f, design, {{6401000, 513000, 90, 0.0},
                                                           {6401100, 513000, 91, 0.25},
                                                           {6401200, 513080, 92, 0.0},
                                                           {6401260, 513200, 91.5, 0.0}});
  auto* road = new CGeoRoad();
  f.ConvertPolylineToRoad(design, centreline, road, 5.0);
  road->SetName(CString(L"Haul road"));
  road->SetDescription(CString(L"From the polyline"));
  // The surfaces are added as road, TIN, plane, grid, with ids 71 to 74. Tests depend on this
  // order through the overall indices used below and on the ids, so a new surface belongs at the
  // end.
  f.AddAlignment(road, design, qjfile_VisibleWithLayer, kTime + 1, 71);
  f.AddTin(TerrainTin(tinColumns, 50), qjfile_None16, qjfile_Visible, kTime + 2, 72);
  // Surface(1) counts over all kinds in the order of adding, so it is the TIN; Tin(0) counts TINs
  // only. The colour is set so that the round trip compares a chosen value.
  f.Surface(1)->SetContourColor(0x00A0B0);
  f.AddPlane(SlopingPlane(), hidden, qjfile_VisibleWithLayer, kTime + 3, 73);
  f.AddGrid(FilledGrid(1800), qjfile_None16, qjfile_Visible, kTime + 4, 74);
  f.Surface(1)->SetSurfaceVisible(0);
  f.AddProfile(Profile(L"Two lane", 3));
  f.AddProfile(Profile(L"Shoulder", 1));
  // The calls per kind take a position among the surfaces of that kind, and there is one of each
  // here, so 0 is the only choice.
  f.SetCurrentAlignmentIndex(0);
  f.SetCurrentTinIndex(0);
  f.SetCurrentGroundIndex(0);
  f.SetCurrentPlaneIndex(0);
  f.SetCurrentGridIndex(0);
  // With geosurf_None the index runs over all kinds: 2 is the plane, the third surface added. The
  // round trip test expects the plane to be current after reading.
  f.SetCurrentSurfaceIndex(2, geosurf_None);
}

std::vector<std::uint8_t> RoadImage(CGeoRoad& road)
{
  // Comparing the serialised bytes covers everything WriteToMemory puts out, without naming the
  // road's elements one by one.
  std::vector<std::uint8_t> image;
  road.WriteToMemory(image);
  return image;
}

std::map<std::pair<int, int>, std::vector<std::uint8_t>> Cells(CGeoZGrid& grid)
{
  // Keyed by column and row, so two grids compare equal when the same cells hold the same record
  // bytes, in whatever order the cells are visited.
  std::map<std::pair<int, int>, std::vector<std::uint8_t>> cells;
  grid.IterateAllActiveCells(
      [](int column, int row, void* record, void* context) {
        auto& out = *static_cast<std::map<std::pair<int, int>, std::vector<std::uint8_t>>*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(record);
        // Copies the whole raw record, so every field of a cell takes part in the comparison and
        // the result does not point into the grid.
        out[{column, row}].assign(bytes, bytes + GEOZGRID_RECORD_SIZE);
        return true;
      },
      &cells);
  return cells;
}

std::uint32_t BreakLines(CGeoTIN& tin)
{
  std::uint32_t n = 0;
  // Segments may carry other markers, so the marker is tested instead of taking the number of
  // segments.
  for (std::uint32_t s = 0; s < tin.NumberOfLineSegments(); ++s)
    n += tin.NthSegment(s)->marker == geotin_BreakLine ? 1 : 0;
  return n;
}

CQJ3File* ReadBack(const Bytes& bytes, qjfile_Error* error = nullptr)
{
  // Returns an object the caller owns, and the tests put it straight into a unique_ptr. When
  // reading fails the half-read object is deleted and nullptr comes back, with the reason in
  // `error` if one was passed.
  auto* f = new CQJ3File();
  if (!f->ReadFromMemory(bytes.data(), bytes.size(), error)) {
    delete f;
    return nullptr;
  }
  return f;
}

} // namespace

TEST(QJ3FileSurfaceTest, ARealProjectWithSurfacesReadsBackEqualAndWritesTheSameBytes)
{
  CQJ3File built;
  BuildSurfaceProject(built);
  // The raster alone gives 60 × 50 = 3000 points, so the strict comparison also requires points
  // from the break line or the hole.
  ASSERT_GT(built.Tin(0)->NumberOfPoints(), 3000u);
  ASSERT_GE(built.Tin(0)->NumberOfHoles(), 1u);
  ASSERT_GT(BreakLines(*built.Tin(0)), 0u);
  const Bytes w1 = WriteBytes(built);
  std::unique_ptr<CQJ3File> back(ReadBack(w1));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ("", CompareModels(built, *back));
  EXPECT_EQ("", CheckInvariants(*back));
  // Writing the read model again catches what CompareModels does not look at: anything the reader
  // dropped or altered that the writer stores makes w2 differ from w1.
  const Bytes w2 = WriteBytes(*back);
  EXPECT_TRUE(w1 == w2) << "W1 and W2 differ";
  // The independent walker finds every chain as the header describes it.
  const std::wstring wide = TempPath("surfaces_walk.qj3");
  const std::string path(wide.begin(), wide.end());
  // The stream is a temporary, destroyed at the end of this statement. The file is thus flushed
  // and closed before the walker opens it; a named stream would still be open at that point.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(w1.data()),
                                              static_cast<std::streamsize>(w1.size()));
  const ChainCheckResult check = RunChainCheck({path});
  ASSERT_TRUE(check.ran);
  EXPECT_EQ(0, check.status);
  // Must stay an ASSERT: the next line calls at(path), which throws when the walker reported
  // nothing under that path.
  ASSERT_EQ(1u, check.findings.count(path));
  // front() is evaluated only when the expectation fails, that is when there is a finding to show.
  // On an empty list it would be undefined.
  EXPECT_TRUE(check.findings.at(path).empty()) << check.findings.at(path).front();
  std::filesystem::remove(path);
  // Optional: when the variable names a directory, the bytes just checked are also stored there as
  // a seed for fuzzing. Without it nothing is written.
  if (const char* seeds = std::getenv("VELMORA_FUZZ_SEEDS")) {
    std::ofstream seed(std::filesystem::path(seeds) / "surfaces.qj3", std::ios::binary);
    seed.write(reinterpret_cast<const char*>(w1.data()), static_cast<std::streamsize>(w1.size()));
  }

  // The TIN: its mesh, hole, break lines, texts and colours.
  CGeoTIN &ta = *built.Tin(0), &tb = *back->Tin(0);
  EXPECT_EQ(ta.NumberOfPoints(), tb.NumberOfPoints());
  EXPECT_EQ(ta.NumberOfTriangles(), tb.NumberOfTriangles());
  EXPECT_EQ(ta.NumberOfHoles(), tb.NumberOfHoles());
  EXPECT_EQ(BreakLines(ta), BreakLines(tb));
  // The tolerance is relative, a millionth of the area, so it does not need changing when the
  // terrain gets another size.
  EXPECT_NEAR(ta.Area(), tb.Area(), 1e-6 * ta.Area());
  EXPECT_EQ(ta.Name(), tb.Name());
  EXPECT_EQ(ta.Description(), tb.Description()) << "descriptions come back";
  EXPECT_EQ(ta.ContourColor(), tb.ContourColor());
  // Every 97th point is enough of a sample here, about thirty of the three thousand. The
  // comparison is exact: coordinates must come back without rounding.
  for (std::uint32_t i = 0; i < ta.NumberOfPoints(); i += 97)
    ASSERT_EQ(ta.NthPoint(i)->nee.north, tb.NthPoint(i)->nee.north);
  // The plane.
  CGeoPlane &pa = *built.Plane(0), &pb = *back->Plane(0);
  EXPECT_EQ(pa.Method(), pb.Method());
  EXPECT_EQ(pa.Mainfall(), pb.Mainfall());
  EXPECT_EQ(pa.Crossfall(), pb.Crossfall());
  EXPECT_EQ(pa.CutFillRatio(), pb.CutFillRatio());
  EXPECT_EQ(pa.ExtraImportVolume(), pb.ExtraImportVolume());
  EXPECT_EQ(pa.Description(), pb.Description());
  ASSERT_EQ(pa.Perimeter().GetSize(), pb.Perimeter().GetSize());
  EXPECT_EQ(pa.Perimeter()[2].Grid().elev, pb.Perimeter()[2].Grid().elev);
  // The road, element for element, and the grid, cell for cell.
  EXPECT_TRUE(RoadImage(*built.Alignment(0)) == RoadImage(*back->Alignment(0)));
  CGeoZGrid &ga = *built.Grid(0), &gb = *back->Grid(0);
  EXPECT_TRUE(Cells(ga) == Cells(gb));
  EXPECT_EQ(ga.Created(), gb.Created());
  EXPECT_EQ(ga.LastCellUpdate(), gb.LastCellUpdate());
  EXPECT_EQ(ga.GetType(), gb.GetType());
  EXPECT_EQ(ga.ColorInterval(), gb.ColorInterval());
  EXPECT_EQ(ga.SecondTolerance(), gb.SecondTolerance());
  EXPECT_EQ(ga.BandColors()[3], gb.BandColors()[3]);
  EXPECT_TRUE(ga.PassColors() == gb.PassColors());
  EXPECT_EQ(ga.UserByte(), gb.UserByte());
  EXPECT_EQ(ga.Type7Values()[1], gb.Type7Values()[1]);
  EXPECT_EQ(ga.Description(), gb.Description());
  // Entries: colours and visibility come back with the surfaces.
  for (int kind : {geosurf_TIN, geosurf_Plane, geosurf_Road, geosurf_Grid}) {
    // The overall index is looked up in each model separately, because the order of kinds in the
    // read project need not be that in which they were added. ChildSurfaceIndex turns the first
    // surface of a kind into its overall index.
    const CQJ3Surface* a = built.Surface(built.ChildSurfaceIndex(kind, 0));
    const CQJ3Surface* b = back->Surface(back->ChildSurfaceIndex(kind, 0));
    EXPECT_EQ(a->ProfileColor(), b->ProfileColor()) << kind;
    EXPECT_EQ(a->ContourColor(), b->ContourColor()) << kind;
    EXPECT_EQ(a->PerimeterColor(), b->PerimeterColor()) << kind;
    EXPECT_EQ(a->SurfaceIsVisible(), b->SurfaceIsVisible()) << kind;
    EXPECT_EQ(a->isSurfaceVisible(), b->isSurfaceVisible()) << kind;
  }
  // Profiles, in their order.
  ASSERT_EQ(2, back->NumberOfProfiles());
  CGeoTemplate profile;
  ASSERT_TRUE(back->GetNthProfile(0, profile));
  EXPECT_EQ(CString(L"Two lane"), profile.Name());
  EXPECT_EQ(3, profile.NumberElements());
  // Block type 36 holds the profiles; the count in the header must match the two that were added.
  EXPECT_EQ(2u, HeaderCount(w1, 36));
  EXPECT_EQ(back->CurrentSurface(), back->Surface(back->ChildSurfaceIndex(geosurf_Plane, 0)));
  // The ground was set as the first TIN, and that one has id 72.
  EXPECT_EQ(back->CurrentGround()->Id(), 72);
}

// tests/data/surfaces.qj3 holds the project of BuildSurfaceProject(12) (a TIN with a break line
// and a hole, a plane, a road, a grid, profiles) as the writer laid it out when it was checked
// in; the file read and written again gives exactly its bytes.
TEST(QJ3FileSurfaceTest, TheCheckedInSurfaceProjectIsWrittenAgainByteForByte)
{
  // This catches what a write, read and write again in one run cannot: a layout change made in the
  // writer and the reader alike still agrees with itself, but no longer with the stored bytes.
  ExpectRewritesCheckedInFile("surfaces.qj3");
}

TEST(QJ3FileSurfaceTest, TheSurfaceQuickReaderAgreesWithTheModel)
{
  CQJ3File built;
  BuildSurfaceProject(built, 20);
  const std::wstring path = TempPath("surfaces.qj3");
  ASSERT_EQ(1, built.Write(path.c_str(), nullptr));
  std::vector<qjfile_SurfaceInfo> info;
  ASSERT_EQ(1, qjfile_GetSurfaceInfo(path.c_str(), info));
  // The quick reader lists by kind: TIN, plane, road, grid, although the road was added first.
  // Layers are given as numbers, 1 for Hidden and 0 for Design, while the TIN and the grid lie on
  // none.
  const struct {
    geosurf_SurfaceType kind;
    const wchar_t* name;
    const wchar_t* description;
    std::uint16_t layer;
    std::uint64_t time;
  } expected[] = {{geosurf_TIN, L"Finished levels", L"Design surface with a hole", qjfile_None16, kTime + 2},
                  {geosurf_Plane, L"Pad 2", L"Building pad", 1, kTime + 3},
                  {geosurf_Road, L"Haul road", L"From the polyline", 0, kTime + 1},
                  {geosurf_Grid, L"Compaction", L"Roller passes", qjfile_None16, kTime + 4}};
  // Has to stop the test on a mismatch, since the loop below indexes `expected` by the length of
  // `info`.
  ASSERT_EQ(std::size(expected), info.size());
  for (std::size_t i = 0; i < info.size(); ++i) {
    EXPECT_EQ(expected[i].kind, info[i].kind);
    EXPECT_EQ(std::wstring(expected[i].name), info[i].name);
    EXPECT_EQ(std::wstring(expected[i].description), info[i].description);
    EXPECT_EQ(expected[i].layer, info[i].layer);
    EXPECT_EQ(expected[i].time, info[i].creationTime);
  }
  std::filesystem::remove(std::filesystem::path(path));
  // The file is gone now, so the quick reader must report failure with 0.
  EXPECT_EQ(0, qjfile_GetSurfaceInfo(path.c_str(), info));
}

TEST(QJ3FileSurfaceTest, GridCellsOfAllGridsShareTwoChainsCutWhenFull)
{
  CQJ3File f;
  f.AddGrid(FilledGrid(1500, L"A"), qjfile_None16, qjfile_Visible, kTime, 1);
  // The empty grid stands between two filled ones, so the position of B's first cell is right only
  // if a grid without cells moves it by nothing.
  f.AddGrid(FilledGrid(0, L"Empty"), qjfile_None16, qjfile_Visible, kTime, 2);
  f.AddGrid(FilledGrid(1500, L"B"), qjfile_None16, qjfile_Visible, kTime, 3);
  const Bytes file = WriteBytes(f);
  // 1500 + 0 + 1500 = 3000 cells, and a chunk takes 2048, which leaves 952 for the second. Grid B
  // crosses the cut: its first 548 cells fill up the first chunk and the other 952 are in the
  // next. Both chains must be cut at the same place.
  EXPECT_EQ((std::vector<std::uint16_t>{2048, 952}), ChunkCounts(file, 25));
  EXPECT_EQ((std::vector<std::uint16_t>{2048, 952}), ChunkCounts(file, 24));
  EXPECT_EQ(3000u, HeaderCount(file, 24));
  // The data chain's entry comes first; both were taken before the first grid record.
  std::vector<std::uint16_t> types;
  // The header's block directory starts at byte 194 with 10 bytes for each entry and room for 30.
  // An entry starts with its block type, and type 0 ends the list.
  for (std::size_t i = 0; i < 30 && U16(file, 194 + 10 * i); ++i)
    types.push_back(U16(file, 194 + 10 * i));
  EXPECT_EQ((std::vector<std::uint16_t>{25, 24, 23}), types);
  std::unique_ptr<CQJ3File> back(ReadBack(file));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(3, back->NumberOfGrids());
  EXPECT_TRUE(Cells(*f.Grid(2)) == Cells(*back->Grid(2))) << "the second grid starts after the first's cells";
  EXPECT_EQ(0u, back->Grid(1)->DataCount());

  // A project whose only grid has no cell writes no cell chains.
  CQJ3File empty;
  empty.AddGrid(FilledGrid(0), qjfile_None16, qjfile_Visible, kTime, 1);
  const Bytes bare = WriteBytes(empty);
  EXPECT_EQ(0u, BlockOffset(bare, 24));
  EXPECT_EQ(0u, BlockOffset(bare, 25));
  EXPECT_NE(0u, BlockOffset(bare, 23));
}

TEST(QJ3FileSurfaceTest, ARoadStoresItsChainsInATenEntryDirectory)
{
  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(L"L", 1, L"1", L"");
  AddPolyline(f, l, {{0, 0, 10, 0}, {0, 3, 10, 0}, {4, 3, 11, 0}, {4, 8, 11, 0}});
  auto* road = new CGeoRoad();
  f.ConvertPolylineToRoad(l, 0, road, GEO_UNSET);
  // The template gives the road a third kind of content beside what the polyline supplies, so
  // three chains are expected below.
  const CGeoTemplate t = Profile(L"T", 2);
  road->AddTemplate(&t);
  f.AddAlignment(road, l, qjfile_Visible, kTime, 5);
  const Bytes file = WriteBytes(f);
  // A chunk begins with 18 bytes of its own header, and the first record follows. The same 18 is
  // added wherever this file addresses a record.
  const std::uint32_t record = BlockOffset(file, 19) + 18;
  int used = 0;
  for (int e = 0; e < 10; ++e) {
    // Each directory entry takes 6 bytes, a 16-bit block type followed by the 32-bit offset of the
    // chain. Entry 2, for example, has its type at byte 12 of the record and its offset at byte
    // 14.
    const std::uint16_t type = U16(file, record + 6 * e);
    const std::uint32_t offset = U32(file, record + 6 * e + 2);
    if (e < 3) {
      EXPECT_NE(0, type) << e;
      EXPECT_LT(offset, record) << "chains stand before the record";
      ++used;
    } else {
      // Unused entries must be zero in both fields, not left with whatever the buffer held.
      EXPECT_EQ(0, type) << e;
      EXPECT_EQ(0u, offset) << e;
    }
  }
  EXPECT_EQ(3, used);
  std::unique_ptr<CQJ3File> back(ReadBack(file));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(1, back->NumberOfAlignments());
  EXPECT_TRUE(RoadImage(*road) == RoadImage(*back->Alignment(0)));
  EXPECT_EQ(1, back->Alignment(0)->NumberTemplates());
}

// Older files: layer and flags from 1.18 on, before that the header's current surface (then a
// position) is the visible one; before 2.06 the current values are positions and become ids.
TEST(QJ3FileSurfaceTest, OlderFilesTakeCurrentSurfacesByPosition)
{
  CQJ3File f;
  f.AddTin(TerrainTin(8, 8), 0, qjfile_VisibleWithLayer, kTime, 501);
  f.AddTin(TerrainTin(8, 8), 0, qjfile_VisibleWithLayer, kTime, 502);
  f.CreateNewLayer(L"L", 1, L"1", L"");
  Bytes file = WriteBytes(f);
  PutU16(file, 180, 1); // the current TIN value: position 1
  // The versions come in pairs on both sides of a limit. In 2.5 the stored 1 is a position, so it
  // becomes 502, the id of the second TIN; in 2.6 it stays 1. In 1.18 the stored flags and layer
  // count; in 1.17 they do not, so the second TIN becomes visible, the first hidden, and the layer
  // is none instead of 0.
  const struct {
    std::uint32_t major, minor;
    std::uint16_t current;
    std::uint16_t flags0, flags1;
    std::uint16_t layer;
  } cases[] = {
      {2, 5, 502, qjfile_VisibleWithLayer, qjfile_VisibleWithLayer, 0},
      {2, 6, 1, qjfile_VisibleWithLayer, qjfile_VisibleWithLayer, 0}, // an id from 2.06 on: none has 1
      {1, 18, 502, qjfile_VisibleWithLayer, qjfile_VisibleWithLayer, 0},
      {1, 17, 502, qjfile_Hidden, qjfile_Visible, qjfile_None16},
  };
  for (const auto& c : cases) {
    // Each case starts from the same patched bytes, so no version affects the next one.
    const Bytes old = FileAsVersion(file, c.major, c.minor);
    std::unique_ptr<CQJ3File> back(ReadBack(old));
    ASSERT_NE(back, nullptr) << c.major << "." << c.minor;
    ASSERT_EQ(2, back->NumberOfTins());
    EXPECT_EQ(c.current, back->CurrentTinId()) << c.major << "." << c.minor;
    EXPECT_EQ(c.flags0, back->Surface(0)->Flags()) << c.major << "." << c.minor;
    EXPECT_EQ(c.flags1, back->Surface(1)->Flags()) << c.major << "." << c.minor;
    EXPECT_EQ(c.layer, back->Surface(0)->Layer()) << c.major << "." << c.minor;
  }
}

TEST(QJ3FileSurfaceTest, GridFlagsGiveTheTypeAndTypeFiveNoBit)
{
  const struct {
    geogrid_GridType type;
    std::uint16_t bit;
  } types[] = {{geogrid_MultiColorDifferences, 0x01}, {geogrid_TriColorDifferences, 0x02},
               {geogrid_NumberOfPasses, 0x04},         {geogrid_PreviousPassHeightDiff, 0x08},
               {geogrid_DozerProductivity, 0x10},      {static_cast<geogrid_GridType>(5), 0x00},
               {geogrid_MultiColorElevations, 0x20}};
  for (const auto& t : types) {
    CQJ3File f;
    CGeoZGrid* grid = FilledGrid(3);
    grid->SetType(t.type);
    f.AddGrid(grid, qjfile_None16, qjfile_Visible, kTime, 1);
    const Bytes file = WriteBytes(f);
    // The flags word lies at byte 130 of the grid record and holds the visibility together with
    // the type bit. Comparing the whole word also shows that no second type bit is set.
    EXPECT_EQ(qjfile_Visible | t.bit, U16(file, BlockOffset(file, 23) + 18 + 130)) << t.type;
  }
  CQJ3File f;
  f.AddGrid(FilledGrid(3), qjfile_None16, qjfile_Visible, kTime, 1);
  Bytes file = WriteBytes(f);
  // Two type bits at once, which the writer does not produce in the cases above. 0x08 comes after
  // 0x01 in the order of the bits, so its type is the one taken.
  PutU16(file, BlockOffset(file, 23) + 18 + 130, qjfile_Visible | 0x01 | 0x08);
  std::unique_ptr<CQJ3File> back(ReadBack(file));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(geogrid_PreviousPassHeightDiff, back->Grid(0)->GetType()) << "the last set bit wins";
  // The type bits belong to the file only: after reading, the surface's flags hold the visibility
  // without them.
  EXPECT_EQ(qjfile_Visible, back->Surface(0)->Flags());
}

TEST(QJ3FileSurfaceTest, ARichProjectNeedingA31stBlockTypeIsRefusedAndTheEarlierFileKept)
{
  CQJ3File f;
  // This much can still be written. The directory has 30 entries, one for each block type, and the
  // content added below brings in the types that take it past that.
  BuildSurfaceProject(f, 10);
  const std::wstring path = TempPath("thirtyone.qj3");
  ASSERT_EQ(1, f.Write(path.c_str(), nullptr));
  // Remembered to show that the refused write left the file alone. Truncating or replacing it
  // would change the size or make the read at the end fail.
  const auto before = std::filesystem::file_size(std::filesystem::path(path));
  // Every other kind of content: further coordinate kinds, attributes, control data, drill
  // patterns, codes and a comment.
  CGeoPoint p(6401000.0, 513000.0, 90.0);
  std::vector<CString> codes = {L"D=1", L"X"};
  f.AddPoint(L"All", L"a description long enough for the largest string block", p, 0,
             qjfile_PtGrid | qjfile_PtHVD | qjfile_PtWGS, kTime, 6, L"Depth", &codes);
  f.AddLabel(L"Label", 0, geo_nee{6401000.0, 513000.0, 0.0}, 1.0, 0.0, 0, 0);
  // The region refers to its boundary by polyline index, so the polyline comes first.
  const std::uint16_t square = AddPolyline(f, 0, {{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}}, true);
  f.AddRegion(L"Region", 0, square, 0, 0, 0, kTime);
  f.SetComment(L"more");
  f.SetTarvelloConnectionParams(L"s", L"a", L"b", L"server", 1, 2, 0);
  CSorvikTransmitterParams station;
  f.SetSorvikStationData({station});
  gps_Almanac almanac;
  almanac[3].satellite = 3;
  f.SetAlmanac(almanac);
  morvath_CalibrationPoint cp{};
  cp.local = geo_nee{1, 2, 3};
  morvath_Error err{};
  f.Transformation().AddPoint(&cp, &err);
  CDrillPattern pattern;
  pattern.push_back(CDrillHole(CString(L"1"), CGeoPoint(0, 0, 0), CGeoPoint(0, 0, -1), 0.1));
  f.AddPattern(&pattern, 0, qjfile_Visible, kTime, 3);
  CQJ3QuickCode q;
  q.code = L"Q";
  f.SetQuickCodes({q});
  qjfile_Error error = qjfile_NoError;
  EXPECT_EQ(0, f.Write(path.c_str(), &error));
  EXPECT_EQ(before, std::filesystem::file_size(std::filesystem::path(path)));
  CQJ3File earlier;
  EXPECT_EQ(1, earlier.Read(path.c_str(), &error, nullptr));
  EXPECT_EQ(1, earlier.NumberOfTins());
  std::filesystem::remove(std::filesystem::path(path));
}

// Damaged surface blocks: cut or retyped chunks, triangle, break-line and cell numbers beyond
// what the file holds, a grid without rows, and road chains outside the file give error 1.
TEST(QJ3FileSurfaceTest, DamagedSurfaceBlocksAreRefused)
{
  CQJ3File built;
  BuildSurfaceProject(built, 12);
  const Bytes good = WriteBytes(built);
  // Refused means three things together: a return of 0, the read error as the reason, and no
  // surface left in the object, not even those read before the damage was met.
  auto refused = [](const Bytes& file) {
    CQJ3File f;
    qjfile_Error error = qjfile_NoError;
    return f.ReadFromMemory(file.data(), file.size(), &error) == 0 && error == qjfile_ReadError &&
           f.NumberOfSurfaces(geosurf_None) == 0;
  };
  for (std::uint16_t type : {14, 17, 18, 19, 20, 23, 24, 25, 36}) {
    const std::uint32_t at = BlockOffset(good, type);
    ASSERT_NE(0u, at) << type;
    // Keeps the bytes before the chunk only, so the file ends exactly where the chunk should
    // begin.
    EXPECT_TRUE(refused(Bytes(good.begin(), good.begin() + at))) << "cut at " << type;
    Bytes retyped = good;
    // The first two bytes of a chunk are its type. 22 is none of the types in the list, so the
    // chunk no longer matches the directory entry that leads to it.
    PutU16(retyped, at, 22);
    EXPECT_TRUE(refused(retyped)) << "retyped " << type;
  }
  const std::uint32_t tin = BlockOffset(good, 17) + 18;
  const std::uint32_t grid = BlockOffset(good, 23) + 18;
  const std::uint32_t road = BlockOffset(good, 19) + 18;
  const std::uint32_t triangles = BlockOffset(good, 14) + 18;
  const std::uint32_t breaks = BlockOffset(good, 18) + 18;
  const std::uint32_t cells = BlockOffset(good, 24) + 18;
  // Each row changes one number in an otherwise good file; `wide` tells whether the field has 32
  // bits or 16. The corner cases change the second and third corner (bytes 4 and 8), because -1 in
  // the first would mark the triangle as deleted instead. Offset 100 for a road chain lies inside
  // the file but before the block directory at 194, so it cannot be a chunk.
  const struct {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    bool wide;
  } damages[] = {
      {"triangle corner beyond the vertices", triangles + 4, 0x7FFFFFF0, true},
      {"negative triangle corner", triangles + 8, 0xFFFFFFF0, true},
      {"triangle run beyond the table", tin + 22, 0x00FFFFFF, true},
      {"triangle run from a far chunk", tin + 8, 0x7000, false},
      {"break line corner beyond the vertices", breaks + 4, 0x7FFFFFF0, true},
      {"break line run beyond the table", tin + 26, 0x00FFFFFF, true},
      {"grid without rows", grid + 168, 0, true},
      {"cell beyond the grid", cells, 0x7FFFFFF0, true},
      {"more cells than the chains hold", grid + 540, 0x00FFFFFF, true},
      {"road chain outside the file", road + 2, 0x7FFFFFF0, true},
      {"road chain inside the header", road + 2, 100, true},
  };
  for (const auto& d : damages) {
    // A fresh copy for each row, so that a refusal is due to this one change.
    Bytes file = good;
    if (d.wide)
      PutU32(file, d.at, d.value);
    else
      PutU16(file, d.at, static_cast<std::uint16_t>(d.value));
    EXPECT_TRUE(refused(file)) << d.what;
  }
  // A TIN whose vertex reference leaves the coordinate table loses only the TIN.
  Bytes file = good;
  // Unlike the numbers above, this one does not make the file unreadable: the plane and the grid
  // must survive.
  PutU16(file, tin + 2, 0x7000);
  std::unique_ptr<CQJ3File> back(ReadBack(file));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(0, back->NumberOfTins());
  EXPECT_EQ(1, back->NumberOfPlanes());
  EXPECT_EQ(1, back->NumberOfGrids());
}

// A stored triangle whose first corner is -1 is a deleted one: it is left out whatever its other
// corners hold, and the TIN is made of the others in their order, as when they are given to it.
TEST(QJ3FileSurfaceTest, DeletedStoredTrianglesAreLeftOut)
{
  CQJ3File built;
  BuildSurfaceProject(built, 12);
  const Bytes good = WriteBytes(built);
  const CGeoTIN& tin = *built.Tin(0);
  const std::uint32_t count = tin.NumberOfTriangles();
  ASSERT_GE(count, 4u);
  const std::uint32_t triangles = BlockOffset(good, 14) + 18;
  Bytes file = good;
  PutU32(file, triangles + 24, 0xFFFFFFFF);     // the second triangle is deleted
  PutU32(file, triangles + 24 + 4, 0x7FFFFFF0); // and names a vertex the TIN does not have
  std::unique_ptr<CQJ3File> back(ReadBack(file));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(1, back->NumberOfTins());
  const CGeoTIN& read = *back->Tin(0);

  // The expected mesh is built independently, from the points as read and the corners as first
  // built. The points are passed on in the order east, north, height, while geo_nee starts with
  // north.
  std::vector<double> coordinates;
  for (std::uint32_t i = 0; i < tin.NumberOfPoints(); ++i) {
    const geo_nee& p = read.NthPoint(i)->nee;
    coordinates.insert(coordinates.end(), {p.east, p.north, p.elev});
  }
  std::vector<int> corners;
  for (std::uint32_t t = 0; t < count; ++t)
    if (t != 1)
      for (std::uint32_t p : tin.NthTriangle(t)->point)
        corners.push_back(static_cast<int>(p));
  CGeoTIN given;
  ASSERT_EQ(1, given.SetTINData(coordinates.data(), tin.NumberOfPoints(), corners.data(), count - 1, nullptr, 0,
                                nullptr, nullptr, nullptr));
  ASSERT_EQ(read.NumberOfTriangles(), count - 1);
  // Compares whole triangle records, so corners and edge numbers have to agree and not just the
  // shape.
  for (std::uint32_t t = 0; t < count - 1; ++t)
    ASSERT_EQ(0, std::memcmp(read.NthTriangle(t), given.NthTriangle(t), sizeof(geotin_Triangle))) << t;
  ASSERT_EQ(read.NumberOfEdges(), given.NumberOfEdges());
  for (std::uint32_t e = 0; e < read.NumberOfEdges(); ++e) {
    const geotin_Edge& a = *read.NthEdge(e);
    const geotin_Edge& b = *given.NthEdge(e);
    ASSERT_EQ(std::tie(a.point0, a.point1, a.triangle0, a.triangle1), std::tie(b.point0, b.point1, b.triangle0, b.triangle1))
        << e;
  }
  EXPECT_EQ(read.Area(), given.Area());
}

// The reader takes each triangle's neighbours from the file, as a stored mesh names them: two
// triangles that no longer name each other across their shared side each keep an edge of their
// own there, and a number naming no triangle counts as none. Such a read TIN is whole (every
// triangle keeps three edges) and is written back as it was read.
TEST(QJ3FileSurfaceTest, StoredNeighboursGiveTheSharedEdges)
{
  CQJ3File built;
  BuildSurfaceProject(built, 12);
  const Bytes good = WriteBytes(built);
  const CGeoTIN& tin = *built.Tin(0);
  // The first triangle with an earlier neighbour, and the edge slot where it lies.
  std::uint32_t later = 0, slot = 0, earlier = GEOTIN_NONE;
  // The break leaves only the inner loop. The outer one still counts `later` up before it sees
  // that `earlier` is set, so `later` ends one too high: found at 1, it stands at 2 and is set
  // back below. `slot` keeps the value it had at the break.
  for (later = 1; later < tin.NumberOfTriangles() && earlier == GEOTIN_NONE; ++later)
    for (slot = 0; slot < 3; ++slot) {
      const geotin_Edge& e = *tin.NthEdge(tin.NthTriangle(later)->edge[slot]);
      const std::uint32_t other = e.triangle0 == later ? e.triangle1 : e.triangle0;
      if (other < later) {
        earlier = other;
        break;
      }
    }
  ASSERT_NE(earlier, GEOTIN_NONE);
  --later;
  const std::uint32_t triangles = BlockOffset(good, 14) + 18;
  std::uint32_t earlierSlot = 0;
  // Finds the slot under which the earlier triangle holds the same edge. The loop ends because the
  // edge belongs to both triangles; the two slot numbers need not be equal.
  while (tin.NthTriangle(earlier)->edge[earlierSlot] != tin.NthTriangle(later)->edge[slot])
    ++earlierSlot;
  for (const std::uint32_t number : {0xFFFFFFFFu, 0x7FFFFFF0u}) {
    SCOPED_TRACE(number);
    Bytes file = good;
    // A stored triangle has 24 bytes: three corners, then three neighbours from byte 12, 4 bytes
    // each. For triangle 5 and slot 2 that is 24 × 5 + 12 + 8 = 140. Both sides are changed, so
    // neither triangle names the other any more.
    PutU32(file, triangles + 24 * later + 12 + 4 * slot, number);
    PutU32(file, triangles + 24 * earlier + 12 + 4 * earlierSlot, number);
    std::unique_ptr<CQJ3File> back(ReadBack(file));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(1, back->NumberOfTins());
    const CGeoTIN& read = *back->Tin(0);
    ASSERT_EQ(read.NumberOfTriangles(), tin.NumberOfTriangles());
    // The one shared edge has become two, one for each triangle, while the rest of the mesh is
    // unchanged.
    EXPECT_EQ(read.NumberOfEdges(), tin.NumberOfEdges() + 1);
    const geotin_Edge& a = *read.NthEdge(read.NthTriangle(earlier)->edge[earlierSlot]);
    const geotin_Edge& b = *read.NthEdge(read.NthTriangle(later)->edge[slot]);
    EXPECT_NE(&a, &b);
    // The two edges join the same points but may run in opposite directions, so the ends are
    // compared as an unordered pair.
    EXPECT_EQ(std::minmax(a.point0, a.point1), std::minmax(b.point0, b.point1));
    EXPECT_EQ(a.triangle1, GEOTIN_NONE);
    EXPECT_EQ(b.triangle1, GEOTIN_NONE);
    for (std::uint32_t t = 0; t < read.NumberOfTriangles(); ++t)
      for (std::uint32_t e : read.NthTriangle(t)->edge)
        ASSERT_LT(e, read.NumberOfEdges()) << t;
    const Bytes again = WriteBytes(*back);
    std::unique_ptr<CQJ3File> third(ReadBack(again));
    ASSERT_NE(third, nullptr);
    // Compared with the first rewriting and not with the patched file, because a neighbour number
    // that names no triangle is read as none and need not come back as the same number.
    EXPECT_EQ(WriteBytes(*third), again);
  }
}

// A plane perimeter vertex with no plan position is written unset and read back unset, not moved
// to the plane's reference point; the others come back where they were.
TEST(QJ3FileSurfaceTest, AnUnsetPerimeterPositionStaysUnset)
{
  CQJ3File built;
  CGeoPlane* plane = SlopingPlane();
  // Vertex 1 has a height but no plan position. If unset were stored as no distance from the
  // reference point, it would come back as 6401100, 513200, the point given in SlopingPlane.
  const geo_nee perimeter[4] = {{6401000, 513100, 94.0},
                                {GEO_UNSET, GEO_UNSET, 94.5},
                                {6401200, 513320, 96.0},
                                {6401000, 513100, 94.0}};
  plane->SetPerimeter(CGeoPolyLine(perimeter, 4, 1));
  built.AddPlane(plane, 0xFFFF, qjfile_VisibleWithLayer, 1700000000000ull, 1);
  std::unique_ptr<CQJ3File> back(ReadBack(WriteBytes(built)));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(1, back->NumberOfPlanes());
  CGeoPolyLine& read = back->Plane(0)->Perimeter();
  // The unset vertex must keep its place in the ring; dropping it would shift those after it and
  // leave three.
  ASSERT_EQ(read.GetSize(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(read[i].Grid().north, perimeter[i].north) << i;
    EXPECT_EQ(read[i].Grid().east, perimeter[i].east) << i;
  }
}
