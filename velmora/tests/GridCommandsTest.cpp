/*
 * Checks the grid commands on small grids built in memory: text export, loading from a TIN, file
 * round trips and the choice of grids to compare. Several tests share one three-cell grid, and the
 * text tests add a units object whose settings decide the order, unit and precision of what is
 * printed. The line builders end each string with \n, while WriteTextLines puts \r\n in the file,
 * so the two are checked separately. Files go under the temporary folder and are removed at the
 * end of each test body that made them.
 */
#include "velmora/commands/CommandSupport.h"
#include "velmora/commands/GridCommands.h"

#include "pemrin/QuantityUnits.h"
#include "project/PointFile.h"
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "testsupport/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace velmora::commands;

namespace {

// Holds a local units instance for one test. The destructor gives it back even when a failed
// ASSERT leaves the test early.
struct Units {
  Units() : units(CQuantityUnits::LocalInstance())
  {
    units->SetHorizontalDistance(hdist_Meters);
    units->SetDistancePrecision(prec_3dp);
    units->SetCoords(coords_NEE);
  }
  ~Units() { CQuantityUnits::DestroyLocalInstance(units); }
  CQuantityUnits* units;
};

// Passes only the elevation and the count; the null arguments are the cell's other values.
bool SetCell(CGeoZGrid& grid, int c, int r, float z, std::uint32_t count)
{
  return grid.SetValue(c, r, &z, nullptr, &count, nullptr, nullptr);
}

// A 2 x 2 grid of 1 m cells whose first cell centre is north 1000, east 2000, with the cell
// (1, 0) empty.
std::unique_ptr<CGeoZGrid> SmallGrid()
{
  auto grid = std::make_unique<CGeoZGrid>();
  // The first two arguments are the grid's corner, easting first, so the first centre lies half a
  // cell further: 1999.5 + 0.5 = 2000 east and 999.5 + 0.5 = 1000 north.
  EXPECT_TRUE(grid->SetGrid(1999.5, 999.5, 0.0, 1.0, 2, 2));
  EXPECT_TRUE(SetCell(*grid, 0, 0, 150.25f, 3));
  EXPECT_TRUE(SetCell(*grid, 0, 1, 151.5f, 1));
  EXPECT_TRUE(SetCell(*grid, 1, 1, 152.0f, 2));
  grid->SetName(CString(L"Pad"));
  return grid;
}

// Narrows each character by a cast, which is right for ASCII only; digits, commas and NaN need no
// more.
std::string Utf8(const CString& s)
{
  std::string out;
  for (int i = 0; i < s.GetLength(); ++i)
    out.push_back(static_cast<char>(s[i]));
  return out;
}

// The process id in the name keeps test processes running at the same time off each other's files.
std::filesystem::path TempFile(const std::string& name)
{
  return std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name);
}

} // namespace

TEST(GridTextExport, OneLinePerFilledCellColumnByColumn)
{
  Units u;
  auto grid = SmallGrid();
  ASSERT_DOUBLE_EQ(grid->GridCellCentreNorthing(0, 0), 1000.0);
  ASSERT_DOUBLE_EQ(grid->GridCellCentreEasting(0, 0), 2000.0);
  const std::vector<CString> lines = GridTextLines(*grid, *u.units, nullptr);
  ASSERT_EQ(lines.size(), 3u);
  // Northing, easting, elevation and count lead the line. Column 0 gives rows 0 and 1, then column
  // 1 gives row 1 alone, as (1, 0) is empty.
  EXPECT_EQ(Utf8(lines[0]), "1000.000,2000.000,150.250,3,0.000\n");
  EXPECT_EQ(Utf8(lines[1]), "1001.000,2000.000,151.500,1,0.000\n");
  EXPECT_EQ(Utf8(lines[2]), "1001.000,2001.000,152.000,2,0.000\n");

  // East first for the XYZ order; with feet the coordinates are in feet, the elevation in metres.
  u.units->SetCoords(coords_ENE);
  u.units->SetHorizontalDistance(hdist_IntFeet);
  u.units->SetDistancePrecision(prec_2dp);
  const std::vector<CString> feet = GridTextLines(*grid, *u.units, nullptr);
  ASSERT_EQ(feet.size(), 3u);
  // 2000 / 0.3048 = 6561.68 and 1000 / 0.3048 = 3280.84, while 150.25 stays in metres.
  EXPECT_EQ(Utf8(feet[0]), "6561.68,3280.84,150.25,3,0.00\n");
}

TEST(GridTextExport, ZValuesRowByRowWithNaNForEmptyCells)
{
  Units u;
  auto grid = SmallGrid();
  std::vector<CString> lines = GridZValueLines(*grid, *u.units, nullptr);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Utf8(lines[0]), "150.250,NaN\n");
  EXPECT_EQ(Utf8(lines[1]), "151.500,152.000\n");

  u.units->SetHorizontalDistance(hdist_IntFeet);
  lines = GridZValueLines(*grid, *u.units, nullptr);
  EXPECT_EQ(Utf8(lines[0]), "492.946,NaN\n"); // elevations take the distance factor here

  const auto path = TempFile("z.txt");
  ASSERT_TRUE(WriteTextLines(path.wstring().c_str(), lines));
  // Binary mode keeps the \r\n pairs as they are on disk.
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), "492.946,NaN\r\n497.047,498.688\r\n");
  std::filesystem::remove(path);
  EXPECT_FALSE(WriteTextLines(L"/nonexistent/folder/z.txt", lines));
}

// An export cut short (files may not grow past 4 KiB meanwhile) fails and leaves the file an
// earlier export wrote, with no partial file beside it; the next export replaces it whole.
TEST(GridTextExport, AnExportCutShortLeavesTheEarlierFileWhole)
{
  const std::filesystem::path folder = TempFile("grid-export-cut");
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "z.txt";
  const std::string earlier = "150.250,NaN\r\n";
  std::ofstream(file, std::ios::binary) << earlier;
  // Each line takes 17 bytes on disk, so 1000 lines make 17000, well past the limit of 4096.
  const std::vector<CString> lines(1000, CString(L"151.500,152.000\n"));
  {
    testsupport::FileSizeLimit limit(4096);
    EXPECT_FALSE(WriteTextLines(file.wstring().c_str(), lines));
  }
  auto contents = [&] {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  };
  EXPECT_EQ(contents(), earlier);
  // One entry in the folder means that the failed export left nothing beside the earlier file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
            1);
  ASSERT_TRUE(WriteTextLines(file.wstring().c_str(), lines));
  EXPECT_EQ(contents().size(), lines.size() * std::string("151.500,152.000\r\n").size());
  std::filesystem::remove_all(folder);
}

TEST(GridLoad, OnlyCellsUnderTheTinChange)
{
  auto grid = SmallGrid();
  CGeoTIN tin;
  // A triangle covering the centres of the column 0 cells only.
  const geo_nee corners[] = {{980, 1990, 7}, {1020, 1990, 7}, {1000, 2000.9, 7}};
  // At east 2000 the triangle spans about north 998.35 to 1001.65, which takes in the centres at
  // 1000 and 1001. Its tip at 2000.9 stops short of column 1 at 2001.
  geotin_Error error = geotin_NoError;
  ASSERT_TRUE(tin.CreateTriangles(1, corners, nullptr, nullptr, &error, 0.0));
  LoadGridFromTin(*grid, tin, 100.0, 0.5, nullptr);
  EXPECT_DOUBLE_EQ(grid->GridElevation(0, 0), 7.0);
  EXPECT_DOUBLE_EQ(grid->GridElevation(0, 1), 7.0);
  // The empty cell outside the triangle stays empty, and its filled neighbour keeps 152.
  EXPECT_EQ(grid->GridElevation(1, 0), GEO_UNSET);
  EXPECT_DOUBLE_EQ(grid->GridElevation(1, 1), 152.0);
  EXPECT_DOUBLE_EQ(grid->ColorOffset(), 100.0);
  EXPECT_DOUBLE_EQ(grid->ColorInterval(), 0.5);
}

TEST(GridFiles, GridAndPointExportsRoundTrip)
{
  auto grid = SmallGrid();
  const auto gd3 = TempFile("grid.gd3"), pt3 = TempFile("grid.pt3");
  ASSERT_TRUE(ExportGridToFile(*grid, gd3.wstring().c_str(), CString(L"Copy")));
  // The export's name goes into the file only; the grid in memory keeps its own.
  EXPECT_STREQ(grid->Name().GetString(), L"Pad");

  CQJ3File project;
  EXPECT_FALSE(HasCurrentGrid(project));
  ASSERT_TRUE(ImportGridFile(project, gd3.wstring().c_str()));
  ASSERT_TRUE(HasCurrentGrid(project));
  EXPECT_STREQ(project.CurrentGrid()->Name().GetString(), L"Copy");
  EXPECT_EQ(project.CurrentGrid()->DataCount(), 3u);
  EXPECT_FALSE(ImportGridFile(project, L"/nonexistent/g.gd3"));
  // A failed import adds no grid to the project.
  EXPECT_EQ(project.NumberOfGrids(), 1u);

  ptfile_Error error{};
  ASSERT_TRUE(ExportGridToPointFile(*grid, pt3.wstring().c_str(), CString(L"Cells"), &error));
  CPointFile points;
  ASSERT_TRUE(points.Read(pt3.wstring().c_str(), &error));
  ASSERT_EQ(points.TotalNumberOfPoints(), 3u);
  const std::uint16_t layer = points.NamedLayerIndex(CString(L"Cells"));
  ASSERT_NE(layer, 0xFFFF);
  EXPECT_DOUBLE_EQ(points.PointNEZ(layer, 0).north, 1000.0);
  EXPECT_DOUBLE_EQ(points.PointNEZ(layer, 0).elev, 150.25);
  std::filesystem::remove(gd3);
  std::filesystem::remove(pt3);
}

TEST(GridCompare, CandidatesShareTheExactGeometry)
{
  CQJ3File project;
  auto add = [&](double interval, int cols) {
    auto grid = std::make_unique<CGeoZGrid>();
    grid->SetGrid(0.0, 0.0, 0.0, interval, cols, 4);
    // release() ends the unique_ptr's ownership as the pointer goes to the project.
    AddCurrentGrid(project, grid.release());
  };
  add(1.0, 4);
  add(1.0000000001, 4);
  add(1.0, 5);
  add(1.0, 4);
  project.SetCurrentGridIndex(0);
  // Grid 1 differs by 1e-10 in its interval and grid 2 by one column; the current grid 0 does not
  // list itself.
  EXPECT_EQ(ComparableGrids(project), std::vector<std::uint16_t>{3});
  EXPECT_TRUE(CanLoadGridFromTin(project) == false);
  // These grids have a geometry but no cell was ever set.
  EXPECT_FALSE(CurrentGridHasData(project));
}
