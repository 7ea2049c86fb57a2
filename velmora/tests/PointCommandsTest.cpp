/*
 * Checks the helpers behind the point commands directly, with no document or dialog in between.
 * One group runs on a project with two layers and three points: it adds, edits, exports, imports
 * and copies points and reads the result back through the project. The other builds small projects
 * of its own and applies scale and shift transformations to them. The selection is the input that
 * editing, export and transformations share, so those tests select their points before they call
 * the helper.
 */
#include "velmora/commands/CommandSupport.h"
#include "velmora/commands/PointCommands.h"

#include "morvath/Geo7PTrans.h"
#include "project/PointFile.h"
#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"
#include "tessam/GeoTIN.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

using namespace velmora::commands;

namespace {

// Starts with three points in the first layer and none in the second, so a point that arrives in
// the second layer can be found by count alone. Point i has north 100 + i, east 200 + i and
// elevation 10 + i: P1 is (101, 201, 11).
struct PointProject : ::testing::Test {
  PointProject()
  {
    first = project.CreateNewLayer(CString(L"First"), 1, nullptr, nullptr);
    second = project.CreateNewLayer(CString(L"Second"), 2, nullptr, nullptr);
    for (int i = 0; i < 3; ++i)
      qj3_test::AddGridPoint(project, first, 100.0 + i, 200.0 + i, 10.0 + i, (L"P" + std::to_wstring(i)).c_str());
  }
  // Selects the point of the first layer and reads it back as the edit command does.
  bool SelectAndRead(std::uint32_t index)
  {
    project.SelectPoint(first, index, qjfile_MainSelection);
    // On success this fills layer, point and entry, which the tests then change and pass to
    // ApplyPointEdit. Selecting adds to what is already selected, so a test that calls this again
    // clears the selection first.
    return FirstSelectedPoint(project, layer, point, entry);
  }
  std::filesystem::path TempFile(const char* name) const
  {
    // The process id in the name keeps test processes that run at the same time from using the
    // same file.
    return std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name);
  }

  CQJ3File project;
  std::uint16_t first = 0, second = 0;
  std::uint16_t layer = 0;
  std::uint32_t point = 0;
  PointEntry entry;
};

} // namespace

TEST_F(PointProject, NewPointIsAppendedWithTheCommandFlagsAndColour)
{
  // This local entry hides the fixture's member of the same name; the test starts from the
  // defaults of a new point, not from a point read back.
  PointEntry entry = NewPointEntry(project);
  EXPECT_EQ(entry.codes.size(), 4u);
  entry.name = L"N1";
  entry.position = geo_nee{5.0, 6.0, 7.0};
  entry.layer = second;
  ASSERT_TRUE(AddCommandPoint(project, entry));
  ASSERT_EQ(project.NumberOfPoints(second, 1), 1u);
  EXPECT_STREQ(project.PointName(second, 0), L"N1");
  // Masking first lets the point carry further flags; the test only demands that none of the
  // command flags is missing.
  EXPECT_EQ(project.PointFlags(second, 0) & kCommandPointFlags, kCommandPointFlags);
  EXPECT_EQ(project.PointColorIdx(second, 0), kCommandPointColor);
  EXPECT_DOUBLE_EQ(project.PointNEZ(second, 0).elev, 7.0);
}

TEST_F(PointProject, EditWithoutLayerChangeKeepsIndexAndFlags)
{
  // The middle point is used, so an edit that removed the point and appended it again would show
  // up as a changed index.
  ASSERT_TRUE(SelectAndRead(1));
  EXPECT_EQ(layer, first);
  EXPECT_EQ(point, 1u);
  EXPECT_STREQ(entry.name.GetString(), L"P1");
  const std::uint32_t flags = project.PointFlags(first, 1);
  entry.position.elev = 55.0;
  entry.description = L"kerb";
  ASSERT_TRUE(ApplyPointEdit(project, layer, point, entry));
  EXPECT_EQ(project.NumberOfPoints(first, 1), 3u);
  EXPECT_DOUBLE_EQ(project.PointNEZ(first, 1).elev, 55.0);
  EXPECT_STREQ(project.PointDescription(first, 1).GetString(), L"kerb");
  // The flags from before the edit must all still be set, while the edit may add others.
  EXPECT_EQ(project.PointFlags(first, 1) & flags, flags);
}

TEST_F(PointProject, EditIntoAnotherLayerMovesThePointToItsEnd)
{
  ASSERT_TRUE(SelectAndRead(0));
  // The layer in the entry is the wanted one; the member layer still names where the point is now.
  // ApplyPointEdit gets both and moves the point when they differ.
  entry.layer = second;
  ASSERT_TRUE(ApplyPointEdit(project, layer, point, entry));
  ASSERT_EQ(project.NumberOfPoints(first, 1), 2u);
  EXPECT_STREQ(project.PointName(first, 0), L"P1"); // the later points shifted down
  ASSERT_EQ(project.NumberOfPoints(second, 1), 1u);
  EXPECT_STREQ(project.PointName(second, 0), L"P0");
  EXPECT_EQ(project.PointFlags(second, 0) & kCommandPointFlags, kCommandPointFlags);
}

// Both layers labelled with their cut to a TIN at 10 m over the points: the edited point's cut is
// the one from its new elevation, whether it stays in its layer or goes to the other.
TEST_F(PointProject, AnEditedPointHasTheCutOfItsNewElevation)
{
  // Three corners for each of two triangles, which share the diagonal of a flat 300 by 300 square.
  // All three points lie inside it.
  const std::vector<geo_nee> corners = {{0, 0, 10}, {300, 0, 10},   {300, 300, 10},
                                        {0, 0, 10}, {300, 300, 10}, {0, 300, 10}};
  auto* tin = new CGeoTIN;
  geotin_Error error = geotin_NoError;
  ASSERT_TRUE(tin->CreateTriangles(2, corners.data(), nullptr, nullptr, &error, 0.0));
  ASSERT_TRUE(AddCurrentTin(project, tin));
  for (std::uint16_t l : {first, second})
    project.SetLayerState(l, project.LayerState(l) | qjfile_LayerTinCut);
  project.RecalcPointSurfaceCuts(nullptr);
  // P1 has elevation 11 over a TIN at 10, so its cut is 11 - 10 = 1. The cases below would prove
  // nothing if this starting value were not there.
  ASSERT_DOUBLE_EQ(project.PointSurfaceCut(first, 1), 1.0);
  // The cut is the elevation less the TIN's 10: 55 gives 45, and 4 gives -6, negative because the
  // point is then below the TIN.
  const struct {
    const char* what;
    bool toSecond;
    double elev, cut;
  } cases[] = {{"in its layer", false, 55.0, 45.0}, {"into the other layer", true, 4.0, -6.0}};
  for (const auto& c : cases) {
    // The read-back takes the first selected point, so a selection left from the previous case
    // could supply the wrong one.
    project.ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
    ASSERT_TRUE(SelectAndRead(1)) << c.what;
    entry.position.elev = c.elev;
    if (c.toSecond)
      entry.layer = second;
    ASSERT_TRUE(ApplyPointEdit(project, layer, point, entry)) << c.what;
    const std::uint16_t now = c.toSecond ? second : first;
    // A moved point is appended, so it is the last of the second layer: with one point there,
    // index 1 - 1 = 0. A point that stays keeps index 1.
    const std::uint32_t at = c.toSecond ? project.NumberOfPoints(second, 1) - 1 : 1;
    ASSERT_DOUBLE_EQ(project.PointNEZ(now, at).elev, c.elev) << c.what;
    EXPECT_DOUBLE_EQ(project.PointSurfaceCut(now, at), c.cut) << c.what;
  }
}

TEST_F(PointProject, NothingSelectedGivesNoPointToEdit)
{
  EXPECT_FALSE(FirstSelectedPoint(project, layer, point, entry));
}

TEST_F(PointProject, SelectedPointsGoThroughAPointFileAndBack)
{
  project.SelectPoint(first, 2, qjfile_MainSelection);
  const auto path = TempFile("export.pt3");
  ptfile_Error error{};
  ASSERT_TRUE(ExportSelectedPointsToPointFile(project, path.wstring().c_str(), CString(L"export"), &error, nullptr));

  // The import goes into a fresh project, so whatever is found there came from the file and not
  // from the fixture's points.
  CQJ3File target;
  CPointFile work;
  ASSERT_TRUE(ImportPointFile(target, work, path.wstring().c_str(), &error, nullptr));
  // The points are counted over all layers, so the test does not depend on which layer the import
  // puts them in.
  std::uint32_t total = 0;
  for (std::uint16_t l = 0; l < target.NumberOfLayers(); ++l)
    for (std::uint32_t p = 0; p < target.NumberOfPoints(l, 1); ++p, ++total) {
      EXPECT_STREQ(target.PointName(l, p), L"P2");
      EXPECT_DOUBLE_EQ(target.PointNEZ(l, p).north, 102.0);
    }
  EXPECT_EQ(total, 1u);
  EXPECT_EQ(work.TotalNumberOfPoints(), 0u); // the work object is emptied
  std::filesystem::remove(path);
}

TEST_F(PointProject, UnreadablePointFileLeavesTheProjectAlone)
{
  // Nothing creates this file, so the import fails on opening it and the three points must still
  // be there.
  const auto path = TempFile("missing.pt3");
  CPointFile work;
  ptfile_Error error{};
  EXPECT_FALSE(ImportPointFile(project, work, path.wstring().c_str(), &error, nullptr));
  EXPECT_EQ(project.NumberOfPoints(first, 1), 3u);
}

TEST_F(PointProject, TextExportScratchHoldsOnlyTheSelectedPoints)
{
  project.SetName(CString(L"Site"));
  project.SelectPoint(first, 0, qjfile_MainSelection);
  // The point between the two selected ones stays unselected: a total of 3 would mean that the
  // selection was ignored.
  project.SelectPoint(first, 2, qjfile_MainSelection);
  auto scratch = SelectedPointsScratchProject(project, CString());
  EXPECT_STREQ(scratch->Name().GetString(), L"Site");
  std::uint32_t total = 0;
  for (std::uint16_t l = 0; l < scratch->NumberOfLayers(); ++l)
    total += scratch->NumberOfPoints(l, 0);
  EXPECT_EQ(total, 2u);
}

TEST(PointTransforms, FeetToMetresFactorIsTheShownSevenDecimals)
{
  // The factor is the second argument divided by the first, rounded to seven decimals: 1 / 0.3048
  // = 3.28083989... becomes 3.2808399, and 1200 / 3937 = 0.30480060... becomes 0.3048006.
  EXPECT_DOUBLE_EQ(FeetMetersFactor(0.3048, 1.0), 3.2808399);
  EXPECT_DOUBLE_EQ(FeetMetersFactor(1.0, 1200.0 / 3937.0), 0.3048006);

  CQJ3File project;
  const std::uint16_t l = project.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  // 304.8 times the rounded factor is 1000.00000152, so the seventh decimal shows whether the
  // rounded or the full factor was used.
  qj3_test::AddGridPoint(project, l, 304.8, 0.0, 304.8);
  project.SelectPoint(l, 0, qjfile_MainSelection);
  CGeo7PTrans scale;
  SetUniformScale(scale, FeetMetersFactor(0.3048, 1.0));
  project.TransformSelected(scale, nullptr);
  CString shown;
  shown.Format(L"%.7f", project.PointNEZ(l, 0).north);
  EXPECT_STREQ(shown.GetString(), L"1000.0000015"); // not 1000.0000000 as with 1 / 0.3048
  // North and elevation start out equal, so they stay equal only if the scale also applies to the
  // elevation.
  EXPECT_DOUBLE_EQ(project.PointNEZ(l, 0).elev, project.PointNEZ(l, 0).north);
}

TEST(PointTransforms, ShiftsMoveOnlyTheSelectedPoints)
{
  CQJ3File project;
  const std::uint16_t l = project.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  qj3_test::AddGridPoint(project, l, 10.0, 20.0, 30.0);
  qj3_test::AddGridPoint(project, l, 11.0, 21.0, 31.0);
  project.SelectPoint(l, 1, qjfile_MainSelection);
  CGeo7PTrans up;
  SetElevationShift(up, 2.5);
  project.TransformSelected(up, nullptr);
  CGeo7PTrans move;
  SetTranslation(move, 1.0, -1.0, 0.0); // east, north, elevation
  // The selection survives the first transformation, so the second acts on the same point:
  // elevation 31 + 2.5 = 33.5, east 21 + 1 = 22, north 11 - 1 = 10.
  project.TransformSelected(move, nullptr);
  EXPECT_DOUBLE_EQ(project.PointNEZ(l, 0).elev, 30.0);
  EXPECT_DOUBLE_EQ(project.PointNEZ(l, 1).elev, 33.5);
  EXPECT_DOUBLE_EQ(project.PointNEZ(l, 1).east, 22.0);
  EXPECT_DOUBLE_EQ(project.PointNEZ(l, 1).north, 10.0);
}
