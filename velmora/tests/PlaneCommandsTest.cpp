/*
 * Tests the plane commands as plain function calls, with no window or document: fitting a plane to
 * selected points, writing and reading plane files, and applying the drawing options. The fitting
 * tests fill a project's main selection, hand the selected positions to the fit, and then read the
 * finished plane back by asking it for elevations. The file test writes a plane to a temporary
 * file and imports it into an empty project. The options test passes one settings value through
 * two calls, so the second call starts from what the first left.
 */
#include "velmora/commands/CommandSupport.h"
#include "velmora/commands/PlaneCommands.h"

#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"
#include "tessam/GeoPlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace velmora::commands;

namespace {

// A project with one layer, made anew for each test, so the selection starts out empty.
struct PlaneProject : ::testing::Test {
  PlaneProject() { layer = project.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr); }
  void SelectPoints(const std::vector<geo_nee>& points)
  {
    for (const geo_nee& p : points) {
      qj3_test::AddGridPoint(project, layer, p.north, p.east, p.elev);
      // The point just added is the last of its layer, so its index is the count less one.
      // Repeated calls add to the same selection.
      project.SelectPoint(layer, project.NumberOfPoints(layer, 1) - 1, qjfile_MainSelection);
    }
  }
  CQJ3File project;
  std::uint16_t layer = 0;
};

double ElevationOn(CGeoPlane& plane, double north, double east)
{
  // Outside the plane's boundary the answer is no elevation: NaN or GEO_UNSET.
  CGeoPlaneIterator iterator(&plane, 0.0);
  CGeoPoint at(north, east, 0.0);
  return iterator.Elevation(at);
}

} // namespace

TEST_F(PlaneProject, BestFitThroughThreePointsGivesTheirPlane)
{
  // Ten units east raise the elevation from 10 to 11 (0.1 per unit), ten units north from 10 to 12
  // (0.2 per unit). The fit is centred on the mean point: 10/3, 10/3, elevation 11.
  SelectPoints({{0, 0, 10}, {0, 10, 11}, {10, 0, 12}});
  PlaneFit fit;
  ASSERT_TRUE(FitPlane(SelectedPointPositions(project), fit));
  EXPECT_NEAR(fit.north, 10.0 / 3.0, 1e-12);
  EXPECT_NEAR(fit.east, 10.0 / 3.0, 1e-12);
  EXPECT_NEAR(fit.c0, 11.0, 1e-12);
  EXPECT_NEAR(fit.c1, 0.2, 1e-12);
  EXPECT_NEAR(fit.c2, 0.1, 1e-12);

  auto plane = BestFitPlaneThroughSelectedPoints(project, CString(L"Fit"));
  ASSERT_NE(plane, nullptr);
  EXPECT_STREQ(plane->Name().GetString(), L"Fit");
  EXPECT_NEAR(plane->PointOnSurface().elev, 11.0, 1e-12);
  EXPECT_DOUBLE_EQ(plane->MainfallOrientation(), 0.0);
  EXPECT_NEAR(plane->Mainfall(), std::atan(0.2), 1e-12);
  EXPECT_NEAR(plane->Crossfall(), std::atan(0.1), 1e-12);
  EXPECT_DOUBLE_EQ(plane->GridInterval(), 30.48);
  // The plane rises 0.2 per unit north and 0.1 per unit east: it holds the three points.
  EXPECT_NEAR(ElevationOn(*plane, 1.0, 1.0), 10.3, 1e-9);
  EXPECT_NEAR(ElevationOn(*plane, 0.0, 10.0), 11.0, 1e-6);
  // Its boundary is the triangle of the points.
  const CGeoPolyLine& boundary = plane->Perimeter();
  ASSERT_GE(boundary.GetSize(), 3);
  EXPECT_LE(boundary.GetSize(), 4);
  // North plus east is 18 here, beyond the triangle's long side where the sum is 10.
  EXPECT_TRUE(std::isnan(ElevationOn(*plane, 9.0, 9.0)) || ElevationOn(*plane, 9.0, 9.0) == GEO_UNSET);
}

TEST_F(PlaneProject, PointsOnOneLineInPlanCannotBeFitted)
{
  // North equals east at each point, so the slopes along the two axes cannot be told apart,
  // whatever the elevations are.
  SelectPoints({{0, 0, 1}, {1, 1, 7}, {2, 2, 3}, {3, 3, 4}});
  PlaneFit fit;
  EXPECT_FALSE(FitPlane(SelectedPointPositions(project), fit));
  EXPECT_EQ(BestFitPlaneThroughSelectedPoints(project, CString(L"x")), nullptr);
}

TEST_F(PlaneProject, BestFitNeedsMoreThanTwoSelectedPoints)
{
  SelectPoints({{0, 0, 1}, {1, 0, 2}});
  EXPECT_FALSE(CanFitPlane(project));
  // The third point joins the two already selected.
  SelectPoints({{0, 1, 1}});
  EXPECT_TRUE(CanFitPlane(project));
}

TEST(PlaneFiles, SameFileImportedTwiceGivesTwoPlanesTheSecondCurrent)
{
  // The process id in the name keeps test processes that run at once from sharing the file.
  const auto path = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-plane.pl3");
  CGeoPlane plane;
  plane.SetSlopingPlane(geo_nee{100, 200, 50}, 0.5, 0.01, -0.02);
  plane.SetName(CString(L"Old"));
  geoplane_Error error = geoplane_NoError;
  // The name given to the export goes into the file in place of the plane's own: the import below
  // reads Pad, not Old.
  ASSERT_TRUE(ExportPlaneToFile(plane, path.wstring().c_str(), CString(L"Pad"), &error));

  CQJ3File project;
  EXPECT_FALSE(HasCurrentPlaneIndex(project));
  ASSERT_TRUE(ImportPlaneFile(project, path.wstring().c_str(), &error));
  ASSERT_TRUE(ImportPlaneFile(project, path.wstring().c_str(), &error));
  ASSERT_EQ(project.NumberOfPlanes(), 2u);
  EXPECT_EQ(project.CurrentPlaneIndex(), 1u);
  EXPECT_STREQ(project.CurrentPlane()->Name().GetString(), L"Pad");
  EXPECT_NEAR(project.CurrentPlane()->Mainfall(), 0.01, 1e-12);
  // A failed import must add no plane, so the count stays at two.
  EXPECT_FALSE(ImportPlaneFile(project, L"/nonexistent/p.pl3", &error));
  EXPECT_EQ(project.NumberOfPlanes(), 2u);
  std::filesystem::remove(path);
}

TEST(PlaneOptions, UncheckedGridLinesStillSetTheCurrentPlaneButNotTheDocument)
{
  CGeoPlane plane;
  // The 0x1 bit belongs to no plane option here and must survive both calls.
  PlaneDrawSettings settings{kPlanShowPlaneGridLines | 0x1, 15.24, 0.25};
  ApplyPlaneOptions(settings, PlaneOptionsPage{false, true, 5.0, 1.0}, &plane);
  EXPECT_EQ(settings.planDrawFlags, 0x1u | kPlanShowPlaneBoundary);
  EXPECT_DOUBLE_EQ(settings.gridInterval, 15.24);
  EXPECT_DOUBLE_EQ(settings.gridOrientation, 0.25);
  EXPECT_DOUBLE_EQ(plane.GridInterval(), 5.0);

  // Without a plane the document's settings are still written. The boundary bit set by the first
  // call is cleared.
  ApplyPlaneOptions(settings, PlaneOptionsPage{true, false, 7.0, 2.0}, nullptr);
  EXPECT_EQ(settings.planDrawFlags, 0x1u | kPlanShowPlaneGridLines);
  EXPECT_DOUBLE_EQ(settings.gridInterval, 7.0);
  EXPECT_DOUBLE_EQ(settings.gridOrientation, 2.0);
}
