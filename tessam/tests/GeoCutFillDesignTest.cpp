// Design searches of the cut/fill TIN: leveling planes and TINs to a cut/fill target and the
// least-squares planes (alone, jointly along a hinge, through a line).
#include "tessam/GeoCutFillTIN.h"

#include "SurfaceTestSupport.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoSurface.h"

#include <cmath>

using namespace surfacetest;

namespace {

double PlaneZ(CGeoPlane& plane, double n, double e)
{
  CGeoPlaneIterator it;
  it.Set(&plane);
  CGeoPoint p(n, e, 0);
  return it.Elevation(p);
}

TEST(CutFillDesign, FixedPlaneLevelsAFlatPlaneOntoFlatGround)
{
  auto* tin = new CGeoTIN;
  RectangleTIN(*tin, 0, 0, 10, 10, [](double, double) { return 5.0; });
  CGeoSurface existing(tin, geosurf_TIN);
  CGeoPlane plane;
  plane.SetFlatPlane(geo_nee{0, 0, 4});
  plane.SetPerimeter(Rectangle(0, 0, 10, 10));
  CGeoCutFillTIN cutFill;
  ASSERT_EQ(cutFill.FixedPlane(&plane, &existing, 1.0, 0.01, 0.0, nullptr, true), 1);
  EXPECT_NEAR(plane.PointOnSurface().elev, 5.0, 0.01 / 100);
  EXPECT_EQ(plane.Perimeter().GetSize(), 4) << "the perimeter comes back";
  EXPECT_EQ(cutFill.DesignSurface(), nullptr);

  // The existing surface must be a TIN.
  CGeoPlane ground;
  ground.SetFlatPlane(geo_nee{0, 0, 5});
  CGeoSurface notTin(&ground, geosurf_Plane);
  EXPECT_EQ(cutFill.FixedPlane(&plane, &notTin, 1.0, 0.01, 0.0, nullptr, true), 0);
  notTin.Set(nullptr, geosurf_None);
}

TEST(CutFillDesign, FixedPlaneStopsAfterItsPassesWhenTheTargetCannotBeMet)
{
  auto* tin = new CGeoTIN;
  RectangleTIN(*tin, 0, 0, 10, 10, [](double, double) { return 5.0; });
  CGeoSurface existing(tin, geosurf_TIN);
  CGeoPlane plane;
  plane.SetFlatPlane(geo_nee{0, 0, 7});
  CGeoCutFillTIN cutFill;
  // A negative tolerance is never met: the search must still end.
  ASSERT_EQ(cutFill.FixedPlane(&plane, &existing, 1.0, -1.0, 50.0, nullptr, true), 1);
  EXPECT_TRUE(std::isfinite(plane.PointOnSurface().elev));
}

TEST(CutFillDesign, FixedPlanesMakesAtMost26Passes)
{
  // Ground flat at 10 over 100 square units; planes above it start with cut 0. With ratio 3 and
  // an import volume the plain step overshoots, so the passes are followed exactly.
  auto* tins = new CGeoTIN[1];
  RectangleTIN(tins[0], 0, 0, 10, 10, [](double, double) { return 10.0; });
  CGeoPlane planes[1];
  planes[0].SetFlatPlane(geo_nee{0, 0, 12});
  const double r = 3.0, b = 40.0, area = 100.0;
  double z = 12.0;
  for (int pass = 0; pass < CGeoCutFillTIN::kFixedPlanesPasses; ++pass) {
    const double cut = std::max(10.0 - z, 0.0) * area, fill = std::max(z - 10.0, 0.0) * area;
    double step = (b + cut - r * fill) / area;
    if ((cut == 0 && step < 0 && b > 0) || (fill == 0 && step > 0 && b < 0))
      step /= 2;
    z += step;
  }
  CGeoCutFillTIN cutFill;
  ASSERT_EQ(cutFill.FixedPlanes(1, planes, tins, r, -1.0, b, nullptr), 1);
  EXPECT_NEAR(planes[0].PointOnSurface().elev, z, 1e-6);
  EXPECT_DOUBLE_EQ(planes[0].CutFillRatio(), r);
  EXPECT_DOUBLE_EQ(planes[0].ExtraImportVolume(), b);
  delete[] tins;
}

TEST(CutFillDesign, FixedTINShiftsTheDesignUntilBalanced)
{
  auto* ground = new CGeoTIN;
  RectangleTIN(*ground, 0, 0, 10, 10, [](double n, double) { return 5.0 + 0.1 * n; });
  CGeoSurface existing(ground, geosurf_TIN);
  CGeoTIN design;
  RectangleTIN(design, 0, 0, 10, 10, [](double, double) { return 3.0; });
  CGeoCutFillTIN cutFill;
  ASSERT_EQ(cutFill.FixedTIN(&design, &existing, 1.0, 1e-6, 0.0, nullptr), 1);
  // Balanced where the flat design meets the mean of the ground: 5.5.
  EXPECT_NEAR(design.MinElevation(), 5.5, 1e-6);
  EXPECT_NEAR(cutFill.CutVolume(), cutFill.FillVolume(), 1e-6);
}

TEST(CutFillDesign, BestFitPlaneOnAPlanarTINReturnsThatPlane)
{
  auto plane = [](double n, double e) { return 20.0 + 0.03 * n - 0.02 * e; };
  auto* tin = new CGeoTIN;
  RectangleTIN(*tin, 0, 0, 40, 60, plane, 6);
  CGeoSurface existing(tin, geosurf_TIN);
  CGeoPlane fitted;
  CGeoCutFillTIN cutFill;
  ASSERT_EQ(cutFill.BestFitPlane(&fitted, &existing, 1.0, 0.001, 0.0, nullptr), 1);
  for (const geo_nee& p : {geo_nee{0, 0, 0}, geo_nee{40, 60, 0}, geo_nee{13, 47, 0}})
    EXPECT_NEAR(PlaneZ(fitted, p.north, p.east), plane(p.north, p.east), 1e-6);
}

// Ground on a plane west of east 30 and climbing steeply beyond it, with every triangle east of
// 30 deleted: what is left is the plane alone.
double WestPlane(double n, double e)
{
  return 20.0 + 0.03 * n - 0.02 * e;
}

void PlaneWithItsEastDeleted(CGeoTIN& tin)
{
  RectangleTIN(
      tin, 0, 0, 40, 60, [](double n, double e) { return WestPlane(n, e) + (e > 30 ? 0.5 * (e - 30) : 0); },
      6);
  qelv_lib::tlVector<std::uint32_t> east;
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t) {
    const std::uint32_t* v = tin.NthTriangle(t)->point;
    if (tin.NthPoint(v[0])->nee.east + tin.NthPoint(v[1])->nee.east + tin.NthPoint(v[2])->nee.east > 90)
      east.push_back(t);
  }
  ASSERT_FALSE(east.empty());
  tin.DeleteTriangles(east);
  ASSERT_NEAR(tin.Area(), 40.0 * 30.0, 1e-9);
}

TEST(CutFillDesign, FittedPlanesLeaveDeletedTrianglesOut)
{
  auto* tins = new CGeoTIN[1];
  PlaneWithItsEastDeleted(tins[0]);
  CGeoPlane planes[1];
  CGeoCutFillTIN joint;
  ASSERT_EQ(joint.BestFitPlanes(1, planes, tins, {}, 1.0, 0.001, 0.0, nullptr), 1);
  for (const geo_nee& p : {geo_nee{0, 0, 0}, geo_nee{40, 30, 0}, geo_nee{13, 17, 0}})
    EXPECT_NEAR(PlaneZ(planes[0], p.north, p.east), WestPlane(p.north, p.east), 1e-6)
        << p.north << "," << p.east;
  delete[] tins;

  auto* tin = new CGeoTIN;
  PlaneWithItsEastDeleted(*tin);
  CGeoSurface existing(tin, geosurf_TIN);
  CGeoPlane fitted;
  CGeoCutFillTIN single;
  ASSERT_EQ(single.BestFitPlane(&fitted, &existing, 1.0, 0.001, 0.0, nullptr), 1);
  for (const geo_nee& p : {geo_nee{0, 0, 0}, geo_nee{40, 30, 0}, geo_nee{13, 17, 0}})
    EXPECT_NEAR(PlaneZ(fitted, p.north, p.east), WestPlane(p.north, p.east), 1e-6)
        << p.north << "," << p.east;
}

TEST(CutFillDesign, BestFitPlaneThruLineContainsTheLine)
{
  auto* tin = new CGeoTIN;
  RectangleTIN(*tin, 0, 0, 40, 40, [](double n, double e) { return 10.0 + 0.05 * n + 0.002 * e * e; }, 8);
  CGeoSurface existing(tin, geosurf_TIN);
  CGeoPlane plane;
  CGeoLine line(CGeoPoint(5, 5, 10.4), CGeoPoint(35, 30, 12.1));
  CGeoCutFillTIN cutFill;
  ASSERT_EQ(cutFill.BestFitPlaneThruLine(&plane, &existing, 0.0, line, nullptr), 1);
  EXPECT_NEAR(PlaneZ(plane, 5, 5), 10.4, 1e-6);
  EXPECT_NEAR(PlaneZ(plane, 35, 30), 12.1, 1e-6);
  EXPECT_NEAR(PlaneZ(plane, 20, 17.5), (10.4 + 12.1) / 2, 1e-6);
}

TEST(CutFillDesign, BestFitPlanesMeetAtTheHingeEnds)
{
  // A ridge: rising to the north up to north 50, falling beyond; the fitted planes must meet at
  // both ends of the hinge line even where the ground does not quite.
  auto* tins = new CGeoTIN[2];
  RectangleTIN(tins[0], 0, 0, 50, 40, [](double n, double e) { return 10.0 + 0.1 * n + 0.01 * e; }, 5);
  RectangleTIN(tins[1], 50, 0, 100, 40, [](double n, double) { return 15.3 - 0.08 * (n - 50); }, 5);
  CGeoPlane planes[2];
  geocutfill_HingeLines hinges(1);
  hinges[0].start.SetGrid(50, 0, 0);
  hinges[0].end.SetGrid(50, 40, 0);
  hinges[0].plane1 = 0;
  hinges[0].plane2 = 1;
  CGeoCutFillTIN cutFill;
  ASSERT_EQ(cutFill.BestFitPlanes(2, planes, tins, hinges, 1.0, 0.01, 0.0, nullptr), 1);
  for (double e : {0.0, 40.0})
    EXPECT_NEAR(PlaneZ(planes[0], 50, e), PlaneZ(planes[1], 50, e), 1e-6) << e;
  // The single-plane form: one weighted fit of a planar TIN, leveled, is that plane.
  CGeoPlane one[1];
  ASSERT_EQ(cutFill.BestFitPlanes(1, one, tins, geocutfill_HingeLines(), 1.0, 0.001, 0.0, nullptr), 1);
  EXPECT_NEAR(PlaneZ(one[0], 25, 20), 10.0 + 2.5 + 0.2, 1e-6);
  hinges[0].plane2 = 5;
  EXPECT_EQ(cutFill.BestFitPlanes(2, planes, tins, hinges, 1.0, 0.01, 0.0, nullptr), 0);
  delete[] tins;
}

} // namespace
