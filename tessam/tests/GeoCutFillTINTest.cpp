// The cut/fill TIN: values existing − design from two surfaces of any kind, its volumes checked
// against exact integrals, the CF3 file and the separation evaluator.
#include "tessam/GeoCutFillTIN.h"

#include "SurfaceTestSupport.h"
#include "tessam/GeoSurface.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

using namespace surfacetest;

namespace {

double Flat10(double, double)
{
  return 10.0;
}

// Sets no perimeter, unlike the plane Planar builds, so the surface has no edge to limit a
// cut/fill. The caller owns the returned surface; the tests hold it in a unique_ptr.
CGeoSurface* UnboundedPlane(double elevation)
{
  auto* plane = new CGeoPlane;
  plane->SetFlatPlane(geo_nee{0, 0, elevation});
  return new CGeoSurface(plane, geosurf_Plane);
}

TEST(CGeoCutFillTIN, FlatTenAgainstAnUnboundedPlaneAtEight)
{
  auto* tin = new CGeoTIN;
  RectangleTIN(*tin, 0, 0, 10, 10, Flat10);
  CGeoSurface existing(tin, geosurf_TIN);
  std::unique_ptr<CGeoSurface> design(UnboundedPlane(8.0));

  // Both settings of the quick flag must give the same points, values and volumes, so one set of
  // expectations serves for both.
  for (bool quick : {false, true}) {
    SCOPED_TRACE(quick);
    CGeoCutFillTIN cutFill;
    ASSERT_EQ(cutFill.SetSurfaces(design.get(), &existing, nullptr, quick), 1);
    EXPECT_EQ(cutFill.NumberOfPoints(), tin->NumberOfPoints()) << "no point added or removed";
    for (std::uint32_t i = 0; i < cutFill.NumberOfPoints(); ++i)
      EXPECT_DOUBLE_EQ(cutFill.NthPointSeparation(i), 2.0);
    // Plan area 10 x 10 = 100 times a separation of 10 − 8 = 2 gives 200. Existing above design
    // counts as cut.
    EXPECT_NEAR(cutFill.CutVolume(), 200.0, 1e-9);
    EXPECT_EQ(cutFill.FillVolume(), 0.0);
    EXPECT_NEAR(cutFill.BalancedVolume(), 200.0, 1e-9);
    EXPECT_EQ(cutFill.DesignSurface(), design.get());
    EXPECT_EQ(cutFill.ExistingSurface(), &existing);
    // Valid indices end at NumberOfPoints() − 1; one past them gives GEO_UNSET instead of a value.
    EXPECT_EQ(cutFill.NthPointSeparation(cutFill.NumberOfPoints()), GEO_UNSET);
  }

  // The in-place form subtracts the plane from the TIN's own values.
  CGeoCutFillTIN inPlace;
  ASSERT_EQ(inPlace.SetCutFillSurfaces(design.get(), &existing, true), 1);
  EXPECT_NEAR(inPlace.CutVolume(), 200.0, 1e-9);
  // The design comes first and the existing surface second. Swapped, the TIN stands in the
  // design's place and the call returns 0.
  EXPECT_EQ(inPlace.SetCutFillSurfaces(&existing, design.get(), true), 0) << "design must be the plane";
}

TEST(CGeoCutFillTIN, TrianglesDeletedFromTheGroundCountForNothing)
{
  // Flat ground at 10 over 10 x 10 against a level plane at 8, the triangles of its eastern half
  // deleted (still in the TIN's tables until it is written): 2 m of cut over the 50 m2 left.
  auto* tin = new CGeoTIN;
  RectangleTIN(*tin, 0, 0, 10, 10, Flat10);
  qelv_lib::tlVector<std::uint32_t> east;
  for (std::uint32_t t = 0; t < tin->NumberOfTriangles(); ++t) {
    const std::uint32_t* v = tin->NthTriangle(t)->point;
    // The mean easting of the three corners puts a triangle on one side of 5 even when a corner
    // lies exactly on that line. The indices are gathered first and deleted in one call, so the
    // loop never walks a table that is changing.
    const double e =
        (tin->NthPoint(v[0])->nee.east + tin->NthPoint(v[1])->nee.east + tin->NthPoint(v[2])->nee.east) / 3;
    if (e > 5)
      east.push_back(t);
  }
  ASSERT_FALSE(east.empty());
  tin->DeleteTriangles(east);
  // The volumes below are worked out from this area, so the test stops here if the deletion did
  // not leave exactly half.
  ASSERT_NEAR(tin->Area(), 50.0, 1e-9);
  CGeoSurface existing(tin, geosurf_TIN);
  std::unique_ptr<CGeoSurface> design(UnboundedPlane(8.0));

  for (bool quick : {false, true}) {
    SCOPED_TRACE(quick);
    CGeoCutFillTIN cutFill;
    ASSERT_EQ(cutFill.SetSurfaces(design.get(), &existing, nullptr, quick), 1);
    EXPECT_NEAR(cutFill.Area(), 50.0, 1e-9);
    EXPECT_NEAR(cutFill.CutVolume(), 100.0, 1e-9);
    EXPECT_EQ(cutFill.FillVolume(), 0.0);
    EXPECT_NEAR(cutFill.BalancedVolume(), 100.0, 1e-9);
  }
  CGeoCutFillTIN inPlace;
  ASSERT_EQ(inPlace.SetCutFillSurfaces(design.get(), &existing, true), 1);
  EXPECT_NEAR(inPlace.CutVolume(), 100.0, 1e-9);
  CGeoCutFillTIN copied;
  // Assigning a plain TIN takes its elevations as the separations, with no design subtracted: 10
  // over the remaining 50 m2 gives 500.
  copied = *tin;
  EXPECT_NEAR(copied.BalancedVolume(), 500.0, 1e-9) << "the ground's own heights over what is left";
}

TEST(CGeoCutFillTIN, TwoUnboundedPlanesGiveNothing)
{
  std::unique_ptr<CGeoSurface> a(UnboundedPlane(8.0)), b(UnboundedPlane(9.0));
  CGeoCutFillTIN cutFill;
  // Neither surface has points or an outline to build triangles from, so the call returns 0 and
  // the TIN stays empty. A null design is refused with the same result.
  EXPECT_EQ(cutFill.SetSurfaces(a.get(), b.get(), nullptr, false), 0);
  EXPECT_EQ(cutFill.NumberOfPoints(), 0u);
  EXPECT_EQ(cutFill.SetSurfaces(nullptr, b.get(), nullptr, false), 0);
}

TEST(CGeoCutFillTIN, TriangleVolumesSplitAtTheZeroLine)
{
  // A right triangle of plan area 50 with vertex values a, b, c.
  struct Case {
    double a, b, c;
    double cut, fill, ratio;
  };
  // Values 1, 1, −2: the zero line crosses the legs at a third of the way from the −2 corner:
  // the fill part is the triangle (−2 corner, crossings) of area 50·(2/3)² and mean −2/3.
  const double fillPart = 50.0 * 4.0 / 9.0 * 2.0 / 3.0;
  // For 1, 1, −2 fillPart is 22.222 x 2/3 = 14.815. The signed volume 50·(1 + 1 − 2)/3 is 0, so
  // the cut must be the same amount.
  const Case cases[] = {
      {2, 2, 2, 100, 0, 1.0},
      {-1, -1, -1, 0, 50, 0.0},
      {1, 1, -2, fillPart, fillPart, -1.0}, // mean 0: signed volume 0
      {3, 3, -3, 0, 0, 0},                  // filled in below from the parts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c);
    const geo_nee p{0, 0, c.a}, q{10, 0, c.b}, r{0, 10, c.c};
    CGeoTIN tin;
    const geo_nee pts[3] = {p, q, r};
    tin.AddPoints(3, pts, nullptr, GEOTIN_PT_ACTIVE);
    geotin_Error error = geotin_NoError;
    ASSERT_EQ(tin.Triangulate(CGeoTIN::kConvexHull, 0, 0, &error), 1);
    CGeoCutFillTIN cutFill;
    // The vertex elevations a, b and c become the separations directly, so any mix of signs can be
    // tested without building two surfaces.
    cutFill = tin;
    const double signedVolume = 50.0 * (c.a + c.b + c.c) / 3.0;
    EXPECT_NEAR(cutFill.CutVolume() - cutFill.FillVolume(), signedVolume, 1e-9);
    EXPECT_NEAR(cutFill.BalancedVolume(), signedVolume, 1e-9);
    // Only the last row has −3 here, and its zeros are placeholders that must not be compared.
    if (c.c != -3) {
      EXPECT_NEAR(cutFill.CutVolume(), c.cut, 1e-9);
      EXPECT_NEAR(cutFill.FillVolume(), c.fill, 1e-9);
      // The ratio is 1 for all cut and 0 for all fill. Values with a mean of 0 give −1, not the
      // 0.5 their equal parts would suggest, so a caller has to handle that result apart.
      EXPECT_NEAR(CGeoCutFillTIN::CutVolRatio(p, q, r), c.ratio, 1e-12);
    } else {
      // For 3, 3, −3 the zero line halves both edges at the −3 corner: the fill is a quarter of
      // the area, 12.5, at mean depth 1, so 12.5. The signed volume is 50, which makes the cut
      // 62.5 and the ratio 62.5/75 = 0.833.
      const double cut = cutFill.CutVolume(), fill = cutFill.FillVolume();
      EXPECT_GT(fill, 0.0);
      EXPECT_NEAR(CGeoCutFillTIN::CutVolRatio(p, q, r), cut / (cut + fill), 1e-12);
    }
  }
}

// ----- Exact integrals over overlapping rectangles -------------------------------------------------

enum class Kind { TIN, BoundedPlane };

// Builds either kind of surface from the same linear function over the same box, so the expected
// integrals do not depend on the kind.
CGeoSurface* Planar(Kind kind, const Box& box, const LinearFn& f)
{
  if (kind == Kind::TIN) {
    auto* tin = new CGeoTIN;
    RectangleTIN(*tin, box.n0, box.e0, box.n1, box.e1, f, 3);
    return new CGeoSurface(tin, geosurf_TIN);
  }
  // A sloping plane with the same function: through a corner, falls read off its gradient.
  auto* plane = new CGeoPlane;
  // The gradient (cn, ce) points uphill, so both parts are negated. For cn = −0.01, ce = 0.02 the
  // downhill direction is 0.01 north and 0.02 west, a bearing of about −63.4 degrees.
  const double orientation = std::atan2(-f.ce, -f.cn); // downhill bearing
  // Negative because the plane descends along the downhill bearing. The cross fall passed below is
  // 0, since a plane is level at right angles to its steepest direction.
  const double fall = -std::atan(std::hypot(f.cn, f.ce));
  plane->SetSlopingPlane(geo_nee{box.n0, box.e0, f(box.n0, box.e0)}, orientation, fall, 0.0);
  // The perimeter confines the plane to the box; without it the overlap computed in the test would
  // not be the area covered.
  plane->SetPerimeter(Rectangle(box.n0, box.e0, box.n1, box.e1));
  return new CGeoSurface(plane, geosurf_Plane);
}

TEST(CGeoCutFillTIN, VolumesOfPlanarSurfacesEqualTheIntegralsOfTheirDifference)
{
  struct Case {
    const char* name;
    Kind existingKind, designKind;
    Box existing, design;
    LinearFn zExisting, zDesign;
  };
  // Boxes are n0, e0, n1, e1 and functions c0, cn, ce. In the first case the overlap is 30 x 40 =
  // 1200 m2 and the difference −1 + 0.08n − 0.03e runs from −0.8 at (10, 20) to 1.6 at (40, 20),
  // so cut and fill both occur.
  const Case cases[] = {
      {"TIN over TIN, crossing", Kind::TIN, Kind::TIN, {0, 0, 40, 60}, {10, 20, 70, 90},
       {10, 0.05, -0.02}, {11, -0.03, 0.01}},
      {"TIN inside TIN, all cut", Kind::TIN, Kind::TIN, {0, 0, 100, 100}, {20, 30, 50, 70},
       {20, 0.0, 0.01}, {10, 0.01, 0.0}},
      {"bounded plane design", Kind::TIN, Kind::BoundedPlane, {0, 0, 50, 50}, {-10, 25, 30, 80},
       {5, 0.02, 0.03}, {6, -0.01, 0.02}},
      {"bounded plane existing", Kind::BoundedPlane, Kind::TIN, {0, 0, 50, 50}, {25, -5, 75, 30},
       {7, 0.04, 0.0}, {8, 0.0, -0.02}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CGeoSurface> existing(Planar(c.existingKind, c.existing, c.zExisting));
    std::unique_ptr<CGeoSurface> design(Planar(c.designKind, c.design, c.zDesign));
    CGeoCutFillTIN cutFill;
    geotin_Error error = geotin_NoError;
    ASSERT_EQ(cutFill.SetSurfaces(design.get(), existing.get(), nullptr, false, &error), 1) << error;

    // The difference of two linear functions is linear too, which is what lets the volumes be
    // checked against exact integrals.
    const LinearFn diff{c.zExisting.c0 - c.zDesign.c0, c.zExisting.cn - c.zDesign.cn,
                        c.zExisting.ce - c.zDesign.ce};
    const double n0 = std::max(c.existing.n0, c.design.n0), n1 = std::min(c.existing.n1, c.design.n1);
    const double e0 = std::max(c.existing.e0, c.design.e0), e1 = std::min(c.existing.e1, c.design.e1);
    // The corners must follow the outline in turn; listed crosswise they would form a bow tie, not
    // the rectangle.
    const Polygon overlap = {{n0, e0}, {n1, e0}, {n1, e1}, {n0, e1}};
    double area, total, cutArea, cut, fillArea, fill;
    Integrate(overlap, diff, area, total);
    Integrate(Clip(overlap, diff, +1), diff, cutArea, cut);
    Integrate(Clip(overlap, diff, -1), diff, fillArea, fill);

    // Every vertex value is existing − design at its place.
    for (std::uint32_t i = 0; i < cutFill.NumberOfPoints(); ++i) {
      const geo_nee& p = cutFill.NthPoint(i)->nee;
      // Points without the valid bit are passed over, as their elevation need not be a separation.
      if (cutFill.NthPoint(i)->status & CGeoCutFillTIN::kValidPoint) {
        EXPECT_NEAR(p.elev, diff(p.north, p.east), 1e-9) << p.north << "," << p.east;
      }
    }
    EXPECT_NEAR(TriangulatedArea(cutFill), area, 1e-9 * area);
    // The tolerance grows with the total volume but never drops below 1e-9, so a total near 0,
    // where cut and fill cancel, does not ask for more precision than doubles give.
    EXPECT_NEAR(cutFill.CutVolume(), cut, 1e-9 * std::max(1.0, std::fabs(total)));
    // The integral over the negative side is itself negative, while FillVolume reports a positive
    // amount, hence the sign change.
    EXPECT_NEAR(cutFill.FillVolume(), -fill, 1e-9 * std::max(1.0, std::fabs(total)));
    EXPECT_NEAR(cutFill.BalancedVolume(), total, 1e-9 * std::max(1.0, std::fabs(total)));
  }
}

// ----- CF3 file ------------------------------------------------------------------------------------

class CF3File : public ScratchTest {};

TEST_F(CF3File, WrittenReadAndWrittenAgainIsByteIdentical)
{
  auto* tin = new CGeoTIN;
  // The ground runs from 8 at (0, 20) to 12 at (30, 0) against a plane at 10, so the file carries
  // separations of both signs.
  RectangleTIN(*tin, 0, 0, 30, 20, [](double n, double e) { return 9.0 + 0.1 * n - 0.05 * e; }, 6);
  CGeoSurface existing(tin, geosurf_TIN);
  std::unique_ptr<CGeoSurface> design(UnboundedPlane(10.0));
  CGeoCutFillTIN cutFill;
  ASSERT_EQ(cutFill.SetSurfaces(design.get(), &existing, nullptr, false), 1);
  cutFill.SetName(CString(L"volumes"));
  geotin_Error error = geotin_NoError;
  ASSERT_EQ(cutFill.Write(Path("a.CF3").c_str(), &error), 1);

  CGeoCutFillTIN reread;
  ASSERT_EQ(reread.Read(Path("a.CF3").c_str(), &error), 1) << error;
  EXPECT_NEAR(reread.CutVolume(), cutFill.CutVolume(), 1e-9);
  EXPECT_NEAR(reread.FillVolume(), cutFill.FillVolume(), 1e-9);
  ASSERT_EQ(reread.Write(Path("b.CF3").c_str(), &error), 1);
  const Bytes first = Load(Path("a.CF3")), second = Load(Path("b.CF3"));
  // Equal bytes show that Read restored all that Write puts in the file, including what the volume
  // checks above cannot see.
  EXPECT_EQ(first, second);
  // Eleven bytes take in the ten characters and the terminating zero.
  EXPECT_EQ(std::memcmp(first.data(), "Halvex CF3", 11), 0);

  CString name;
  EXPECT_EQ(geocutfill_GetInternalName(Path("a.CF3").c_str(), name), 1);
  EXPECT_EQ(name, CString(L"volumes"));

  // Each reader demands its own signature.
  ASSERT_EQ(tin->Write(Path("plain.TN3").c_str(), &error), 1);
  EXPECT_EQ(geocutfill_GetInternalName(Path("plain.TN3").c_str(), name), 0);
  CGeoCutFillTIN notCutFill;
  // A plain TIN file must fail with a read error here, and below a cut/fill file must be refused
  // by the plain TIN in turn.
  EXPECT_EQ(notCutFill.Read(Path("plain.TN3").c_str(), &error), 0);
  EXPECT_EQ(error, geotin_ReadError);
  CGeoTIN notTin;
  EXPECT_EQ(notTin.Read(Path("a.CF3").c_str(), &error), 0);
}

TEST(CGeoCutFillTINIterator, SeparationInsideAndOutside)
{
  auto* tin = new CGeoTIN;
  RectangleTIN(*tin, 0, 0, 10, 10, [](double n, double) { return 8.0 + 0.2 * n; });
  CGeoSurface existing(tin, geosurf_TIN);
  std::unique_ptr<CGeoSurface> design(UnboundedPlane(9.0));
  CGeoCutFillTIN cutFill;
  ASSERT_EQ(cutFill.SetSurfaces(design.get(), &existing, nullptr, false), 1);
  CGeoCutFillTINIterator it;
  it.SetTIN(&cutFill);
  EXPECT_EQ(it.CutFillTIN(), &cutFill);
  CGeoPoint inside(7.5, 3, 0), outside(20, 3, 0);
  // At north 7.5 the ground is 8 + 0.2·7.5 = 9.5, so the separation from the plane at 9 is 0.5.
  // The point's own elevation of 0 plays no part.
  EXPECT_NEAR(it.Separation(inside), 8.0 + 1.5 - 9.0, 1e-9);
  EXPECT_EQ(it.Separation(outside), GEO_UNSET);
  CGeoCutFillTINIterator copy(it);
  // The copied iterator refers to the same TIN, not to a duplicate of it.
  EXPECT_EQ(copy.CutFillTIN(), &cutFill);
}

TEST(CGeoSurfaceImpl, ACopyHasALockOfItsOwnAndAssignmentKeepsTheTargetsLock)
{
  CGeoTIN source;
  source.SetName(CString(L"a"));
  source.Lock();
  CGeoTIN copy(source);
  bool locked = false;
  // Another thread has to take the copy's lock while this one still holds the source's. If the two
  // shared a lock, or the held state were copied, it would block and the join would never return.
  std::thread other([&] {
    copy.Lock();
    locked = true;
    copy.Unlock();
  });
  other.join();
  // The join puts the other thread's write before this read, so a plain bool is enough.
  EXPECT_TRUE(locked);
  CGeoTIN target;
  target.Lock();
  // The casts pick the base class's assignment alone, so only the CGeoSurfaceImpl part is
  // assigned. Both objects are locked at this moment, so a lock carried over from the source would
  // upset the unlocks that follow.
  static_cast<CGeoSurfaceImpl&>(target) = static_cast<CGeoSurfaceImpl&>(source);
  EXPECT_EQ(target.Name(), CString(L"a"));
  target.Unlock(); // still the target's own lock, held once
  source.Unlock();
}

} // namespace
