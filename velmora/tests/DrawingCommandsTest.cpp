/*
 * Drives the drawing export and import commands through real files: one project is written to the
 * temporary directory, a second reads that file back, and layers, coordinates, cuts or triangles
 * are compared. Export has to come first in a round trip, because the import reads the file it
 * leaves. The fixture supplies the shared file names and deletes the files afterwards. The
 * refusals are checked by return value and failure text.
 */
#include "velmora/commands/CommandSupport.h"
#include "velmora/commands/DrawingCommands.h"

#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"
#include "tessam/GeoTIN.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace velmora::commands;

namespace {

struct DrawingFiles : ::testing::Test {
  // Runs after a failed ASSERT too. Removing a file that does not exist is no error, so a test may
  // write either extension or neither.
  ~DrawingFiles() override
  {
    for (const char* ext : {".dxf", ".dwg"})
      std::filesystem::remove(Base().string() + ext);
  }
  static std::filesystem::path Base()
  {
    // The process id keeps test programs running side by side apart; tests within one process
    // share the name and rely on the clean-up between them.
    return std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-drawing");
  }
  // Has no extension, so the export adds the filter's; with filter 2 the result is the name
  // Written() gives.
  static CString Typed() { return CString(Base().wstring().c_str()); }
  static CString Written() { return CString((Base().wstring() + L".dxf").c_str()); }
};

// Sums over every layer, so a point that landed on an unexpected layer is counted as well.
std::uint32_t TotalPoints(const CQJ3File& f)
{
  std::uint32_t n = 0;
  for (std::uint16_t l = 0; l < f.NumberOfLayers(); ++l)
    n += f.NumberOfPoints(l, 0);
  return n;
}

} // namespace

// Filter 2 stands for .dxf and 1 for .dwg, but a drawing extension already typed wins, in capitals
// too. Any other ending stays part of the name: "site.txt" with filter 1 becomes "site.txt.dwg".
TEST(DrawingExportPath, KeepsADrawingExtensionElseTakesTheFilters)
{
  struct Case {
    const wchar_t* typed;
    int filter;
    const wchar_t* written;
  } cases[] = {
      {L"/d/site", 2, L"/d/site.dxf"},     {L"/d/site", 1, L"/d/site.dwg"},
      {L"/d/site.DWG", 2, L"/d/site.DWG"}, {L"/d/site.dxf", 1, L"/d/site.dxf"},
      {L"/d/site.txt", 1, L"/d/site.txt.dwg"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(DrawingExportPath(CString(c.typed), c.filter).GetString(), c.written) << c.typed;
}

TEST_F(DrawingFiles, SelectedPointsGoOutAndComeBackInTheirLayer)
{
  CQJ3File project;
  const std::uint16_t layer = project.CreateNewLayer(CString(L"Kerb"), 1, nullptr, nullptr);
  qj3_test::AddGridPoint(project, layer, 100.0, 200.0, 10.0, L"K1");
  qj3_test::AddGridPoint(project, layer, 110.0, 210.0, 11.0, L"K2");
  // Only the second point, K2, is selected; the single point with north 110 below shows that K1
  // stayed behind.
  project.SelectPoint(layer, 1, qjfile_MainSelection);
  CString failure;
  ASSERT_TRUE(ExportDrawing(project, Typed(), 2, kDrawSelectedPoints, 0.3048, failure));

  CQJ3File target;
  ASSERT_TRUE(ImportDrawingPoints(target, Written().GetString(), 0.3048, failure));
  ASSERT_EQ(TotalPoints(target), 1u);
  const std::uint16_t kerb = target.NamedLayerIndex(L"Kerb");
  // Guards the index before the point lookups below use it.
  ASSERT_LT(kerb, target.NumberOfLayers());
  EXPECT_NEAR(target.PointNEZ(kerb, 0).north, 110.0, 1e-6);
  EXPECT_NEAR(target.PointNEZ(kerb, 0).elev, 11.0, 1e-6);
  // A drawing of points holds no 3D faces.
  EXPECT_EQ(ImportDrawingTinFile(target, Written().GetString(), 0.3048, nullptr, failure), DrawingTinImport::NoFaces);
}

// Points read from a drawing onto a layer labelled with its cut to the current TIN have that cut
// as soon as they are added, not the text of a point off the surface.
TEST_F(DrawingFiles, ImportedPointsHaveTheirCutToTheTinAtOnce)
{
  CQJ3File project;
  const std::uint16_t layer = project.CreateNewLayer(CString(L"Kerb"), 1, nullptr, nullptr);
  qj3_test::AddGridPoint(project, layer, 110.0, 210.0, 11.0, L"K1");
  project.SelectPoint(layer, 0, qjfile_MainSelection);
  CString failure;
  ASSERT_TRUE(ExportDrawing(project, Typed(), 2, kDrawSelectedPoints, 1.0, failure));

  CQJ3File target;
  const std::uint16_t kerb = target.CreateNewLayer(CString(L"Kerb"), 1, nullptr, nullptr);
  // Set before the import, since the cut must be there as soon as the points are added; the
  // layer's other state bits are kept.
  target.SetLayerState(kerb, target.LayerState(kerb) | qjfile_LayerTinCut);
  // Two triangles make a level square at elevation 1 around the point (110, 210, 11), so its cut
  // is 11 - 1 = 10.
  const std::vector<geo_nee> corners = {{0, 0, 1}, {300, 0, 1},   {300, 300, 1},
                                        {0, 0, 1}, {300, 300, 1}, {0, 300, 1}};
  auto* tin = new CGeoTIN;
  geotin_Error error = geotin_NoError;
  ASSERT_TRUE(tin->CreateTriangles(2, corners.data(), nullptr, nullptr, &error, 0.0));
  target.AddTin(tin, 0xFFFF, 0x100, 0, 0);
  target.SetCurrentTinIndex(0);
  ASSERT_TRUE(ImportDrawingPoints(target, Written().GetString(), 1.0, failure));
  ASSERT_EQ(target.NumberOfPoints(kerb, 0), 1u);
  EXPECT_NEAR(target.PointSurfaceCut(kerb, 0), 10.0, 1e-6);
}

TEST_F(DrawingFiles, CurrentTinGoesOutAndComesBackAsATin)
{
  CQJ3File project;
  auto* tin = new CGeoTIN;
  const geo_nee corners[] = {{0, 0, 1}, {10, 0, 2}, {0, 10, 3}, {10, 0, 2}, {10, 10, 4}, {0, 10, 3}};
  geotin_Error error = geotin_NoError;
  ASSERT_TRUE(tin->CreateTriangles(2, corners, nullptr, nullptr, &error, 0.0));
  tin->SetName(CString(L"Ground"));
  AddCurrentTin(project, tin);
  CString failure;
  // Filter 1 would mean .dwg, but the name already ends in .dxf and keeps it.
  ASSERT_TRUE(ExportDrawing(project, Written(), 1, kDrawCurrentTin, 1.0, failure));

  CQJ3File target;
  ASSERT_EQ(ImportDrawingTinFile(target, Written().GetString(), 1.0, nullptr, failure), DrawingTinImport::Imported);
  ASSERT_EQ(target.NumberOfTins(), 1u);
  EXPECT_EQ(target.CurrentTin()->NumberOfTriangles(), 2u);
  EXPECT_DOUBLE_EQ(target.CurrentTin()->MaxElevation(), 4.0);
}

// A drawing that holds no point is said so and adds nothing.
TEST_F(DrawingFiles, ADrawingWithoutPointsSaysSo)
{
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // import opens it.
  std::ofstream(Base().string() + ".dxf")
      << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nKerb\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";
  CQJ3File project;
  CString failure;
  EXPECT_FALSE(ImportDrawingPoints(project, Written().GetString(), 1.0, failure));
  EXPECT_STREQ(failure.GetString(), L"The drawing has no point entities: no points were imported.");
  EXPECT_EQ(TotalPoints(project), 0u);
}

TEST_F(DrawingFiles, DwgIsRefusedWithTheLibrarysMessage)
{
  CQJ3File project;
  CString failure;
  EXPECT_FALSE(ExportDrawing(project, Typed(), 1, kDrawSelectedPoints, 1.0, failure)); // ".dwg" appended
  EXPECT_FALSE(failure.IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(Base().string() + ".dwg"));

  std::ofstream(Base().string() + ".dwg") << "AC1015 not a DXF";
  // Emptied so that the next check sees the import's own message, not the one left by the export.
  failure.Empty();
  EXPECT_FALSE(ImportDrawingPoints(project, (Base().wstring() + L".dwg").c_str(), 1.0, failure));
  EXPECT_FALSE(failure.IsEmpty());
  EXPECT_EQ(ImportDrawingTinFile(project, L"/nonexistent/x.dxf", 1.0, nullptr, failure),
            DrawingTinImport::Unreadable);
}
