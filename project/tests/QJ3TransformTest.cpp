// Moving a project, point cuts, visible extents, and the model's invariants under random edits
// and under a concurrent reader.
#include "morvath/Geo7PTrans.h"
#include "platform/mfc/AfxExceptions.h"
#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"

#include <memory>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

using namespace qj3_test;

namespace {

// Lays out the project's coordinates in a fixed order, with deleted points and polylines included.
// Two snapshots can then be compared place by place, provided that no record was added or removed
// between them.
void Snapshot(CQJ3File& f, std::vector<geo_nee>& out)
{
  out.clear();
  for (std::uint16_t l = 0; l < f.NumberOfLayers(); ++l) {
    for (std::uint32_t p = 0; p < f.NumberOfPoints(l, 1); ++p)
      out.push_back(f.PointNEZ(l, p));
    for (std::uint16_t p = 0; p < f.NumberOfPLines(l, 1); ++p)
      for (std::uint16_t v = 0; v < f.PLineVCount(l, p); ++v)
        out.push_back(f.PLineNEZ(l, p, v));
    for (std::uint16_t k = 0; k < f.NumberOfLabels(l); ++k) {
      out.push_back(f.LabelNEZ(l, k));
      // Stroke coordinates are plan values given as x and y, so y goes to north, x to east, and
      // the height is filled with 0.
      for (std::uint16_t s = 0; s < f.LabelSegmentCount(l, k); ++s)
        out.push_back(geo_nee{f.LabelSegmentY(l, k, s), f.LabelSegmentX(l, k, s), 0});
    }
  }
  for (std::uint16_t t = 0; t < f.NumberOfTins(); ++t)
    for (std::uint32_t i = 0; i < f.Tin(t)->NumberOfPoints(); ++i)
      out.push_back(f.Tin(t)->NthPoint(i)->nee);
}

// The result is the largest difference in a single coordinate, not a length in space: (0, 0, 0)
// against (3, -4, 1) gives 4. Snapshots of different size give 1e300, which fails any sensible
// tolerance.
double Distance(const std::vector<geo_nee>& a, const std::vector<geo_nee>& b)
{
  if (a.size() != b.size())
    return 1e300;
  double worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    worst = std::max({worst, std::fabs(a[i].north - b[i].north), std::fabs(a[i].east - b[i].east),
                      std::fabs(a[i].elev - b[i].elev)});
  return worst;
}

} // namespace

TEST(QJ3Transform, PointsMoveWithTheirCuts)
{
  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"Cut"), 1, nullptr, nullptr);
  // The TIN cut flag makes this a cut layer. The second layer lacks it, which decides whether a
  // stored cut moves with its point.
  f.SetLayerState(l, qjfile_LayerVisible | qjfile_LayerTinCut);
  const std::uint16_t plain = f.CreateNewLayer(CString(L"Plain"), 1, nullptr, nullptr);
  AddGridPoint(f, l, 1, 2, 3);
  AddGridPoint(f, l, 1, 2, 3);
  // This point, number 2, has no elevation, so its position is incomplete.
  f.AddNEZ(geo_nee{5, 6, GEO_UNSET}, l, 0, 0, 6);
  AddGridPoint(f, plain, 1, 2, 3);
  // The cuts are written by hand, with no surface in the project, so the values checked later can
  // come only from the transformation.
  f.SetPointSurfaceCut(l, 0, 1.5);
  f.SetPointSurfaceCut(l, 2, 1.5);
  f.SetPointSurfaceCut(plain, 0, 1.5);
  f.AddLabel(L"L", l, geo_nee{10, 10, GEO_UNSET}, 1, 0.25, 0, 0);
  // Stroke positions depend on the lettering, so the starting value is read here and not written
  // as a number.
  const double x0 = f.LabelSegmentX(l, 0, 0);
  CGeo7PTrans shift(10, 20, 0.25); // east, north, up
  // Building the content has set the flag; clearing it lets the last checks show that Transform
  // sets it.
  f.SetModifiedFlag(0);
  f.Transform(shift, nullptr);
  const struct {
    std::uint16_t layer;
    std::uint32_t point;
    double north, east, elev, cut;
  } cases[] = {
      {l, 0, 21, 12, 3.25, 1.75},          // the cut follows the elevation
      {l, 1, 21, 12, 3.25, GEO_UNSET},     // no cut stays no cut
      {l, 2, 5, 6, GEO_UNSET, 1.5},        // an incomplete position does not move
      {plain, 0, 21, 12, 3.25, 1.5},       // not a cut layer
  };
  // For the first point, north 1 + 20 = 21, east 2 + 10 = 12, elevation 3 + 0.25 = 3.25 and cut
  // 1.5 + 0.25 = 1.75. The same point on the plain layer moves alike but keeps its cut of 1.5.
  for (const auto& c : cases) {
    const geo_nee& p = f.PointNEZ(c.layer, c.point);
    EXPECT_DOUBLE_EQ(p.north, c.north) << c.layer << "," << c.point;
    EXPECT_DOUBLE_EQ(p.east, c.east) << c.layer << "," << c.point;
    // Whether an elevation is set is compared first, and the number only where there is one.
    EXPECT_EQ(p.elev == GEO_UNSET, c.elev == GEO_UNSET);
    if (c.elev != GEO_UNSET) {
      EXPECT_DOUBLE_EQ(p.elev, c.elev);
    }
    EXPECT_DOUBLE_EQ(f.PointSurfaceCut(c.layer, c.point), c.cut) << c.layer << "," << c.point;
  }
  EXPECT_DOUBLE_EQ(f.LabelNEZ(l, 0).north, 10) << "an incomplete anchor stays";
  EXPECT_DOUBLE_EQ(f.LabelSegmentX(l, 0, 0), x0 + 10) << "its strokes move";
  // The angle is compared in single precision. A pure shift turns nothing, so it stays 0.25.
  EXPECT_FLOAT_EQ(static_cast<float>(f.LabelRotation(l, 0)), 0.25f);
  EXPECT_EQ(f.IsModified(), 1);
  EXPECT_EQ(CheckInvariants(f), "");
}

TEST(QJ3Transform, AnEmptyProjectIsOnlyMarkedModified)
{
  CQJ3File f;
  CGeo7PTrans shift(1, 1, 1);
  f.Transform(shift, nullptr);
  EXPECT_EQ(f.IsModified(), 1);
  // The flag is cleared again so that the selected form has to set it by itself.
  f.SetModifiedFlag(0);
  f.TransformSelected(shift, nullptr);
  EXPECT_EQ(f.IsModified(), 1);
}

// Each kind of record has one item that must move by 100 east and one that must stay. The point
// goes from 1 to 101 and the second polyline from 5 to 105.
TEST(QJ3Transform, TheSelectionMovesAlone)
{
  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  AddGridPoint(f, l, 0, 0, 0);
  AddGridPoint(f, l, 1, 1, 0);
  AddPolyline(f, l, {{0, 0, 0, 0}, {1, 0, 0, 0}});
  AddPolyline(f, l, {{5, 5, 0, 0}, {6, 5, 0, 0}});
  f.AddLabel(L"A", l, geo_nee{0, 0, 0}, 1, 0, 0, 0);
  f.AddLabel(L"B", l, geo_nee{0, 0, 0}, 1, 0, 0, 0);
  f.SelectPoint(l, 1, qjfile_MainSelection);
  f.SelectPLine(l, 1);
  f.SelectLabel(l, 0);
  f.SelectLabel(l, 1);
  // Label 1 is in the selection list but no longer carries the selected mark. The test expects
  // such a label to stay at 0, so a place in the list is not enough for a label to move.
  f.LayerRecord(l).labels[1].flags &= static_cast<std::uint16_t>(~qjfile_LbSelected); // listed, not marked
  CGeo7PTrans shift(100, 0, 0);
  f.TransformSelected(shift, nullptr);
  EXPECT_DOUBLE_EQ(f.PointNEZ(l, 0).east, 0);
  EXPECT_DOUBLE_EQ(f.PointNEZ(l, 1).east, 101);
  EXPECT_DOUBLE_EQ(f.PLineNEZ(l, 0, 0).east, 0);
  EXPECT_DOUBLE_EQ(f.PLineNEZ(l, 1, 0).east, 105);
  EXPECT_DOUBLE_EQ(f.LabelNEZ(l, 0).east, 100);
  EXPECT_DOUBLE_EQ(f.LabelNEZ(l, 1).east, 0);
  // The search goes to the new position within a radius of 0.5, so it succeeds only if the point
  // was also filed again in its layer's index.
  EXPECT_EQ(f.FindClosestPoint(l, geo_nee{1, 101, 0}, 0.5, nullptr, nullptr, 0), 1u);
  EXPECT_EQ(CheckInvariants(f), "");
}

// The selection holds a valid entry first and a stale one second. If records were moved while the
// list was walked, the first point would have shifted before the exception. Its easting of 7 shows
// that the entries are checked before anything moves.
TEST(QJ3Transform, ASelectionNamingNoRecordChangesNothing)
{
  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  const std::uint16_t gone = f.CreateNewLayer(CString(L"Gone"), 1, nullptr, nullptr);
  AddGridPoint(f, l, 7, 7, 0);
  AddGridPoint(f, gone, 0, 0, 0);
  f.SelectPoint(l, 0, qjfile_MainSelection);
  f.SelectPoint(gone, 0, qjfile_MainSelection);
  f.DeletePoints(gone, true); // leaves the entry naming a point that is gone
  CGeo7PTrans shift(1, 1, 1);
  EXPECT_TRUE(ThrowsInvalidArgument([&] { f.TransformSelected(shift, nullptr); }));
  EXPECT_DOUBLE_EQ(f.PointNEZ(l, 0).east, 7);
  EXPECT_EQ(CheckInvariants(f), "");
  // The lock was released: another thread can take it.
  std::thread other([&f] {
    // If the exception had left the lock held, this call would block and the join below would
    // never return.
    f.StartAtomicQuery();
    f.EndAtomicQuery();
  });
  other.join();
}

TEST(QJ3Transform, AScaleRecountsTheLayerTotals)
{
  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  // The first segment is an arc. Scaling by the same factor in all directions keeps its bulge and
  // stretches its length by that factor, so doubling holds for the arc as it does for a straight
  // line.
  AddPolyline(f, l, {{0, 0, 0, 0.3}, {0, 10, 0, 0}});
  AddPolyline(f, l, {{50, 50, 0, 0}, {60, 60, 0, 0}});
  // The recount after the scaling must leave this deleted polyline out.
  f.DeletePLine(l, 1);
  const double before = f.LayerPLineLength(l, false);
  CGeo7PTrans scale(geo_nee{0, 0, 0}, 0, 0, 0.7, 0, 0, 0, 2.0, 0, 0);
  f.Transform(scale, nullptr);
  // CheckInvariants alone would accept a transformation that did nothing, since totals and
  // vertices would still agree; this line shows that the length really changed.
  EXPECT_NEAR(f.LayerPLineLength(l, false), 2 * before, 1e-9);
  EXPECT_EQ(CheckInvariants(f), "");
}

// --- Cuts and extents ---

TEST(QJ3Cuts, TheTinOverridesThePlaneWhereItCovers)
{
  auto* tin = new CGeoTIN();
  const geo_nee corners[4] = {{0, 0, 1}, {0, 10, 1}, {10, 10, 1}, {10, 0, 1}};
  tin->AddPoints(4, corners, nullptr, GEOTIN_PT_ACTIVE);
  geotin_Error error = geotin_NoError;
  // The cuts expected below need a finished surface, so the test stops here if the triangulation
  // fails.
  ASSERT_EQ(tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error), 1);
  auto* plane = new CGeoPlane();
  plane->SetFlatPlane(geo_nee{0, 0, 4});
  const geo_nee perimeter[4] = {{-100, -100, 0}, {-100, 100, 0}, {100, 100, 0}, {100, -100, 0}};
  plane->SetPerimeter(CGeoPolyLine(perimeter, 4, 1));
  plane->SetValid(1);
  plane->SetActive(1);

  CQJ3File f;
  f.AddTin(tin, 0xFFFF, qjfile_Visible, 0, 0);
  f.AddPlane(plane, 0xFFFF, qjfile_Visible, 0, 0);
  f.SetCurrentTinIndex(0);
  f.SetCurrentPlaneIndex(0);
  const std::uint16_t both = f.CreateNewLayer(CString(L"Both"), 1, nullptr, nullptr);
  // Three layers separate the cases: one takes cuts from both surfaces, one from the plane alone,
  // and one asks for TIN cuts but is not visible.
  f.SetLayerState(both, qjfile_LayerVisible | qjfile_LayerTinCut | qjfile_LayerPlaneCut);
  const std::uint16_t planeOnly = f.CreateNewLayer(CString(L"Plane"), 1, nullptr, nullptr);
  f.SetLayerState(planeOnly, qjfile_LayerVisible | qjfile_LayerPlaneCut);
  const std::uint16_t hidden = f.CreateNewLayer(CString(L"Hidden"), 1, nullptr, nullptr);
  f.SetLayerState(hidden, qjfile_LayerTinCut);
  AddGridPoint(f, both, 5, 5, 2.5);   // inside the TIN
  AddGridPoint(f, both, 50, 50, 2.5); // outside the TIN, inside the plane
  AddGridPoint(f, both, 6, 6, 2.5);
  // The values 9 and 7 differ from any cut these surfaces could give at elevation 2.5, so finding
  // them afterwards proves that the points were skipped.
  f.SetPointSurfaceCut(both, 2, 9.0);
  f.DeletePoint(both, 2);
  AddGridPoint(f, planeOnly, 50, 50, 2.5);
  AddGridPoint(f, hidden, 5, 5, 2.5);
  f.SetPointSurfaceCut(hidden, 0, 7.0);
  f.SetModifiedFlag(0);
  f.RecalcPointSurfaceCuts(nullptr);
  // A cut is the point's elevation less the surface's. On the TIN that is 2.5 - 1 = 1.5, and on
  // the plane 2.5 - 4 = -1.5.
  EXPECT_NEAR(f.PointSurfaceCut(both, 0), 1.5, 1e-9);
  // The plane alone would give -1.5 here. The TIN has the last word on a layer with both flags,
  // and it writes unset where it has no height.
  EXPECT_EQ(f.PointSurfaceCut(both, 1), GEO_UNSET) << "outside the TIN the plane's cut is overwritten";
  EXPECT_EQ(f.PointSurfaceCut(both, 2), 9.0) << "deleted points keep their cut";
  EXPECT_NEAR(f.PointSurfaceCut(planeOnly, 0), -1.5, 1e-9);
  EXPECT_EQ(f.PointSurfaceCut(hidden, 0), 7.0) << "hidden layers keep their cuts";
  // Recalculating cuts does not count as an edit of the project.
  EXPECT_EQ(f.IsModified(), 0);
  // With both current surfaces taken away, the next run must wipe the earlier cuts and not leave
  // them in place.
  f.SetCurrentPlaneIndex(0xFFFF);
  f.SetCurrentTinIndex(0xFFFF);
  f.RecalcPointSurfaceCuts(nullptr);
  EXPECT_EQ(f.PointSurfaceCut(planeOnly, 0), GEO_UNSET) << "no current plane, no cut";
  EXPECT_EQ(f.PointSurfaceCut(both, 0), GEO_UNSET);
  // Purging a layer's points recomputes the cuts of the others.
  f.SetCurrentPlaneIndex(0);
  // No recalculation is requested after the plane becomes current again, so the -1.5 on the next
  // line can come only from the purge.
  f.DeletePoints(hidden, true);
  EXPECT_NEAR(f.PointSurfaceCut(planeOnly, 0), -1.5, 1e-9);
}

TEST(QJ3Cuts, TheAlignmentOverridesThePlane)
{
  CGeoRoad* road = CGeoRoad::CreateSimpleSlopeSurface(CGeoPoint(0, 0, 3.5), 0.0, CString(L"S"));
  // The road pointer is tested before use, since the project is about to take it over and the cuts
  // depend on it.
  ASSERT_NE(road, nullptr);
  auto* plane = new CGeoPlane();
  plane->SetFlatPlane(geo_nee{0, 0, 4});
  const geo_nee perimeter[4] = {{-1000, -1000, 0}, {-1000, 1000, 0}, {1000, 1000, 0}, {1000, -1000, 0}};
  plane->SetPerimeter(CGeoPolyLine(perimeter, 4, 1));
  CQJ3File f;
  f.AddAlignment(road, 0xFFFF, qjfile_Visible, 0, 0);
  f.AddPlane(plane, 0xFFFF, qjfile_Visible, 0, 0);
  f.SetCurrentAlignmentIndex(0);
  f.SetCurrentPlaneIndex(0);
  const std::uint16_t l = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  f.SetLayerState(l, qjfile_LayerVisible | qjfile_LayerAlignmentCut | qjfile_LayerPlaneCut);
  AddGridPoint(f, l, 10, 10, 5);   // on the slope surface
  AddGridPoint(f, l, 900, 900, 5); // beyond it, still inside the plane
  f.RecalcPointSurfaceCuts(nullptr);
  // The slope surface lies at 3.5 and the plane at 4, so 5 - 3.5 = 1.5 shows that the alignment
  // won; the plane would have given 1. At the far point the plane would also give 1, but the
  // alignment leaves it unset.
  EXPECT_NEAR(f.PointSurfaceCut(l, 0), 1.5, 1e-9);
  EXPECT_EQ(f.PointSurfaceCut(l, 1), GEO_UNSET);
}

TEST(QJ3Extents, VisibleContentOfTheChosenKinds)
{
  CQJ3File f;
  SPlaneExtents e;
  // With no content, even a mask of all bits must leave the extents at their empty markers.
  f.GetVisibleExtents(e, 0xFFFFFFFF);
  EXPECT_EQ(e.maxNorth, qjfile_EmptyMax);
  const std::uint16_t a = f.CreateNewLayer(CString(L"A"), 1, nullptr, nullptr);
  const std::uint16_t hidden = f.CreateNewLayer(CString(L"H"), 1, nullptr, nullptr);
  f.SetLayerState(hidden, 0);
  AddGridPoint(f, a, 10, 10, 0);
  f.DeletePoint(a, 0); // still counted: the index holds it
  AddPolyline(f, a, {{100, 100, 0, 0}, {110, 120, 0, 0}});
  f.DeletePLine(a, 0); // not counted
  // The closed triangle on the hidden layer is the outline from which the region below takes its
  // vertices, with northings from 0 to 1.
  AddPolyline(f, hidden, {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}}, true);
  f.AddRegion(L"hidden", hidden, 0, 0, hidden, 0, 0);
  // The regions are taken out into a local vector, changed there and stored with SetRegions. The
  // first stays on the hidden layer, while its duplicate gets no layer and moves 500 south, so the
  // two can be told apart by their extents.
  std::vector<CQJ3Region> regions = f.GetRegions();
  regions.emplace_back(regions[0]);
  regions[1].layer = qjfile_None16;
  for (auto& v : regions[1].vertices)
    v.nez.north -= 500;
  f.SetRegions(regions);
  const struct {
    std::uint32_t mask;
    double maxNorth, minNorth;
  } cases[] = {
      {0, qjfile_EmptyMax, qjfile_EmptyMin}, {0x20, 10, 10}, {0x40, qjfile_EmptyMax, qjfile_EmptyMin},
      {0x80, -499, -500}, {0xFFFFFFFF, 10, -500}};
  // 0x20 finds the point at 10. 0x40 finds nothing, because one polyline is deleted and the other
  // is on a hidden layer. 0x80 finds only the region without a layer, from -500 to -499. All bits
  // together give -500 to 10.
  for (const auto& c : cases) {
    SPlaneExtents x;
    f.GetVisibleExtents(x, c.mask);
    EXPECT_EQ(x.maxNorth, c.maxNorth) << std::hex << c.mask;
    EXPECT_EQ(x.minNorth, c.minNorth) << std::hex << c.mask;
  }
}

// --- Invariants under random edits ---

namespace {

// Makes one random edit per call to Step and returns a name for it, which goes into the failure
// message. The choices come from one seeded engine, so the same build repeats the same run for a
// seed. Another library or compiler may give other edits, as the distributions and the order of
// evaluating arguments are not fixed by the language.
class RandomEditor {
public:
  explicit RandomEditor(unsigned seed) : rng_(seed) {}

  // Gives 0 to n - 1, so n must be at least 1. Callers test a count for zero before they draw from
  // it.
  int Int(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

  std::string Step(CQJ3File& f)
  {
    // An empty project gets a layer without a draw, since the next line needs at least one to
    // choose from. After that a new layer comes about once in 40 steps.
    if (f.NumberOfLayers() == 0 || Int(40) == 0)
      f.CreateNewLayer(CString(L"L"), static_cast<std::uint8_t>(Int(250)), Int(2) ? L"P1" : nullptr, nullptr);
    const auto layer = static_cast<std::uint16_t>(Int(f.NumberOfLayers()));
    const std::uint16_t plines = f.NumberOfPLines(layer, 1);
    // When the layer has no polylines this is 0 and names nothing, so each case below tests plines
    // or live before using it. The pick includes deleted polylines.
    const auto pline = static_cast<std::uint16_t>(plines ? Int(plines) : 0);
    const bool live = plines && !(f.PLineFlags(layer, pline) & qjfile_PLDeleted);
    // The draw gives 0 to 27. Adding points and adding polylines hold two numbers each and so come
    // up twice as often, and 27 falls to the default.
    switch (Int(28)) {
    case 0:
    case 1:
      AddGridPoint(f, layer, Real(-500, 500), Real(-500, 500), Real(0, 10), Int(2) ? L"A1" : L"",
                   Int(2) ? L"D" : L"", qjfile_PtGrid | (Int(4) == 0 ? qjfile_PtSelected : 0));
      return "add point";
    case 2:
      f.AddNEZ(geo_nee{Real(-500, 500), Real(-500, 500), Real(0, 10)}, layer, 0, 0, 6);
      return "add unnamed point";
    case 3:
      // Deleted points are among the candidates, so the same point may be deleted twice and the
      // views must bear it.
      if (f.NumberOfPoints(layer, 1))
        f.DeletePoint(layer, static_cast<std::uint32_t>(Int(static_cast<int>(f.NumberOfPoints(layer, 1)))));
      return "delete point";
    case 4:
      // Selection entries name records by layer and number. They are dropped before records are
      // taken out, because a stale entry would make a later TransformSelected throw.
      ClearAll(f);
      f.PurgeDeletedPoints(nullptr);
      return "purge points";
    case 5:
    case 6: {
      std::vector<V> vertices;
      // One to five vertices are drawn, so polylines of a single vertex occur, and about a third
      // are closed. These small cases are the ones that test the segment rules of
      // CheckPolylineIndex.
      const int n = 1 + Int(5);
      for (int i = 0; i < n; ++i)
        vertices.push_back({Real(-3000, 3000), Real(-3000, 3000), Real(0, 5), Int(3) == 0 ? Real(-1, 1) : 0.0});
      AddPolyline(f, layer, vertices, Int(3) == 0);
      return "add polyline";
    }
    case 7:
      // Only the existence of a record is required here, so a deleted polyline may also be
      // changed, and its segments must still stay out of the index.
      if (plines)
        f.AddPLineVertex(layer, pline, geo_nee{Real(-500, 500), Real(-500, 500), 0}, Int(2) ? 0.0 : 0.4);
      return "add vertex";
    case 8:
      if (plines && f.PLineVCount(layer, pline))
        f.SetPLineVertex(layer, pline, static_cast<std::uint16_t>(Int(f.PLineVCount(layer, pline))),
                         geo_nee{Real(-500, 500), Real(-500, 500), 1}, Int(2) ? GEO_UNSET : 0.2);
      return "set vertex";
    case 9:
      // More than two vertices are required, so this edit leaves at least two.
      if (plines && f.PLineVCount(layer, pline) > 2)
        f.DeletePLineVertex(layer, pline, static_cast<std::uint16_t>(Int(f.PLineVCount(layer, pline))));
      return "delete vertex";
    case 10:
      if (plines)
        f.ReversePLine(layer, pline);
      return "reverse";
    case 11:
      if (plines)
        f.MovePolyline(layer, pline, Real(-9, 9), Real(-9, 9), 0);
      return "move polyline";
    case 12:
      // Unlike the edits above, copying is tried only on a live polyline. The target is drawn from
      // all layers and may be the polyline's own.
      if (live)
        f.CopyPLine(layer, pline, static_cast<std::uint16_t>(Int(f.NumberOfLayers())));
      return "copy polyline";
    case 13:
      if (plines)
        Int(2) ? f.ClosePLine(layer, pline) : f.UnclosePLine(layer, pline);
      return "close or unclose";
    case 14:
      if (plines)
        f.DeletePLine(layer, pline);
      return "delete polyline";
    case 15:
      ClearAll(f);
      if (live)
        f.ExplodePLine(layer, pline);
      return "explode";
    case 16: {
      // Walks the layers and takes each live polyline with a chance of one in three until three
      // have been tried. The variable counts attempts, so the real number of selected polylines is
      // asked for before joining.
      ClearAll(f);
      int picked = 0;
      for (std::uint16_t l = 0; l < f.NumberOfLayers() && picked < 3; ++l)
        for (std::uint16_t p = 0; p < f.NumberOfPLines(l, 1) && picked < 3; ++p)
          if (!(f.PLineFlags(l, p) & qjfile_PLDeleted) && Int(3) == 0) {
            f.SelectPLine(l, p);
            ++picked;
          }
      if (f.TotalNumberSelectedPLines()) // a polyline without vertices is not selected
        f.JoinSelectedPLines();
      ClearAll(f);
      return "join";
    }
    case 17:
      ClearAll(f);
      f.PurgeDeletedPLines();
      return "purge polylines";
    case 18:
      f.AddLabel(L"LBL", layer, geo_nee{Real(-500, 500), Real(-500, 500), 0}, 1.0, Real(0, 3), 0, 0);
      return "add label";
    case 19:
      ClearAll(f);
      if (f.NumberOfLabels(layer))
        f.DeleteLabel(layer, static_cast<std::uint16_t>(Int(f.NumberOfLabels(layer))));
      f.PurgeDeletedLabels();
      return "delete and purge labels";
    case 20:
      // At least one layer is left, so the project never returns to having none once the first has
      // been made.
      if (f.NumberOfLayers() > 1)
        f.DeleteLayer(layer);
      return "delete layer";
    case 21:
      f.SetLayerState(layer, static_cast<std::uint16_t>(f.LayerState(layer) ^ qjfile_LayerVisible));
      // The sorted list must hold the points of visible layers and no others, so a change of
      // visibility is followed by a rebuild. CheckSortedList runs right after this step.
      f.RebuildSortedPointList(1);
      return "toggle visibility";
    case 22:
      if (f.NumberOfPoints(layer, 1))
        f.SelectPoint(layer, static_cast<std::uint32_t>(Int(static_cast<int>(f.NumberOfPoints(layer, 1)))),
                      static_cast<qjfile_eSelectionSet>(Int(2) ? 0xFFFF : Int(3)));
      if (live)
        f.SelectPLine(layer, pline);
      return "select";
    case 23: {
      // The selection is emptied and filled with the visible content so that both forms of the
      // transformation have something to move, and it is emptied again afterwards.
      ClearAll(f);
      f.SelectAllVisible(nullptr);
      // The scale factor is between 0.5 and 2, so content neither collapses to a point nor flips,
      // but the length totals have to be recounted.
      CGeo7PTrans t(geo_nee{0, 0, 0}, 0, 0, Real(-1, 1), Real(-50, 50), Real(-50, 50), Real(-1, 1), Real(0.5, 2), 0,
                    0);
      Int(2) ? f.Transform(t, nullptr) : f.TransformSelected(t, nullptr);
      ClearAll(f);
      return "transform";
    }
    case 24:
      ClearAll(f);
      // Two independent draws decide between one layer and all of them, and between removing the
      // records and only marking them.
      f.DeletePoints(Int(2) ? layer : qjfile_AllLayers, Int(2) == 0);
      return "delete all points";
    case 25: {
      auto* tin = new CGeoTIN();
      // The three corners form a right triangle with legs of 10, so they never lie on one line.
      const double n = Real(-500, 500), e = Real(-500, 500);
      const geo_nee corners[3] = {{n, e, 1}, {n, e + 10, 2}, {n + 10, e, 3}};
      tin->AddPoints(3, corners, nullptr, GEOTIN_PT_ACTIVE);
      geotin_Error error = geotin_NoError;
      tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error);
      const std::uint16_t on = Int(3) ? layer : qjfile_None16;
      // The wanted ids are only 0, 1 and 2, so requests soon ask for a taken one and the project
      // must draw another. About a third of the surfaces go on no layer, which matters when layers
      // are deleted later.
      f.AddTin(tin, on, Int(2) ? qjfile_VisibleWithLayer : qjfile_Visible, 0, static_cast<std::uint16_t>(Int(3)));
      // A new TIN is the last of its kind, so its position is the count less 1.
      if (Int(2))
        f.SetCurrentTinIndex(static_cast<std::uint16_t>(f.NumberOfTins() - 1));
      return "add surface";
    }
    case 26:
      // Step adds no surfaces but TINs, so a count of all surfaces above zero also means that
      // there is a TIN to draw. An edit that adds another kind would need a test of its own before
      // RemoveTin.
      if (f.NumberOfSurfaces(geosurf_None))
        Int(2) ? f.RemoveSurface(static_cast<std::uint16_t>(Int(f.NumberOfSurfaces(geosurf_None))))
               : f.RemoveTin(static_cast<std::uint16_t>(Int(f.NumberOfTins())));
      return "remove surface";
    default:
      if (f.NumberOfPoints(layer, 1)) {
        // Changed with the flags it has (a change does not list or unlist a point).
        CGeoPoint p(Real(-500, 500), Real(-500, 500), 1);
        f.SetPoint(layer, 0, L"N", L"E", p, f.PointFlags(layer, 0) | qjfile_PtGrid, 0, 6, nullptr, nullptr);
      }
      return "set point";
    }
  }

private:
  // Empties the main selection and the sets numbered 0 to 2, which are the ones the select step
  // can fill.
  static void ClearAll(CQJ3File& f)
  {
    f.ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
    for (int s = 0; s < 3; ++s)
      f.ClearSelection(qjfile_AllLayers, static_cast<qjfile_eSelectionSet>(s));
  }

  // All draws share this engine, so one more or one fewer draw in a step changes each later step
  // of the same seed.
  std::mt19937 rng_;
};

} // namespace

// Twelve seeds with 500 steps each make 6000 edits, and the invariants are checked after each, so
// a failure points to the edit that caused it.
TEST(QJ3Invariants, RandomEditsKeepTheDerivedViewsInStep)
{
  for (unsigned seed = 1; seed <= 12; ++seed) {
    CQJ3File f;
    RandomEditor editor(seed);
    for (int step = 0; step < 500; ++step) {
      std::string what;
      // The handler takes anything because the framework throws pointers, not objects derived from
      // std::exception. It turns the exception into a failure that names the seed and the step.
      try {
        what = editor.Step(f);
      } catch (...) {
        FAIL() << "seed " << seed << " step " << step << " threw";
      }
      const std::string failure = CheckInvariants(f);
      ASSERT_EQ(failure, "") << "seed " << seed << " step " << step << " (" << what << ")";
      // True at steps 49, 99 and so on up to 499, ten times per seed. The heavier checks work on a
      // copy, so the project being edited is not touched by them.
      if (step % 50 == 49) {
        CQJ3File copy;
        copy = f;
        ASSERT_EQ(CompareModels(f, copy), "") << "seed " << seed << " step " << step;
        ASSERT_EQ(CheckInvariants(copy), "") << "seed " << seed << " step " << step;
        // A transformation and its inverse bring every coordinate back. (Label strokes are plan
        // coordinates, so the transformation keeps the plan apart from the heights.)
        std::vector<geo_nee> before, after;
        Snapshot(copy, before);
        CGeo7PTrans t(geo_nee{100, 200, 0}, 0, 0, 1.1, 30, -40, 2, 1.25, 0, 0);
        copy.Transform(t, nullptr);
        // The object is inverted in place, so the same variable serves for the way there and the
        // way back.
        t.Invert();
        copy.Transform(t, nullptr);
        Snapshot(copy, after);
        ASSERT_LE(Distance(before, after), 1e-9) << "seed " << seed << " step " << step;
        ASSERT_EQ(CheckInvariants(copy), "");
      }
    }
  }
}

// --- A drawing thread beside an editing thread ---

TEST(QJ3Concurrency, AReaderUnderTheLockNeverSeesAHalfMovedLayer)
{
  CQJ3File f;
  const std::uint16_t grid = f.CreateNewLayer(CString(L"Grid"), 1, nullptr, nullptr);
  const std::uint16_t edits = f.CreateNewLayer(CString(L"Edits"), 1, nullptr, nullptr);
  constexpr int kPoints = 200;
  // The points stand 10 apart in easting and the polyline starts where point 0 does. At any
  // finished state, point i is at k + 10 * i, where k is the easting of point 0.
  for (int i = 0; i < kPoints; ++i)
    AddGridPoint(f, grid, 0, 10.0 * i, 0);
  AddPolyline(f, grid, {{0, 0, 0, 0}, {0, 10.0 * kPoints, 0, 0}});
  std::atomic<bool> done{false};
  std::atomic<int> checks{0};
  // A plain string is enough, because only the reader touches it until the join; the main thread
  // reads it afterwards.
  std::string failure;
  std::thread reader([&] {
    // The reader goes on until the edits are done and it has made at least 50 checks, so a fast
    // editing loop cannot end the test with hardly any reading.
    while (!done.load() || checks.load() < 50) {
      f.StartAtomicQuery();
      // The amount moved so far is unknown to the reader, so it takes k from point 0 and compares
      // the rest with it. Whole numbers of this size are exact in a double, so no tolerance is
      // needed.
      const double k = f.PointNEZ(grid, 0).east;
      for (int i = 1; i < kPoints && failure.empty(); ++i)
        if (f.PointNEZ(grid, static_cast<std::uint32_t>(i)).east != k + 10.0 * i)
          failure = "points of one layer moved apart";
      if (failure.empty() && f.PLineNEZ(grid, 0, 0).east != k)
        failure = "the layer's polyline and points moved apart";
      // The index is fetched again under the lock in each round, since edits may replace it. Point
      // 0 is the westernmost, so the least easting must equal k.
      CGeoQuadTree* index = f.PointIndex(grid);
      if (failure.empty() && (!index || index->MinEasting() != k))
        failure = "the point index does not match its layer";
      // This layer starts empty, so an index is required only once it has a point.
      CGeoQuadTree* editIndex = f.PointIndex(edits);
      if (failure.empty() && f.NumberOfPoints(edits, 1) && (!editIndex || editIndex->NumberOfPoints() !=
                                                                             f.NumberOfPoints(edits, 1)))
        failure = "an edited layer's index lags its points";
      f.EndAtomicQuery();
      ++checks;
      // The loop is left only after the lock has been released; leaving earlier would block the
      // editing thread.
      if (!failure.empty())
        break;
    }
  });
  // Each round moves the grid layer twice, once with the whole project and once as part of the
  // selection, so its points go 2 east per round and 120 in all.
  CGeo7PTrans shift(1, 0, 0);
  for (int round = 0; round < 60; ++round) {
    f.Transform(shift, nullptr);
    AddGridPoint(f, edits, round, round, 0);
    AddPolyline(f, edits, {{double(round), 0, 0, 0}, {double(round), 1, 0, 0}});
    f.SelectAllVisible(nullptr);
    f.TransformSelected(shift, nullptr);
    // Without this the selection would still be filled when the next round starts.
    f.ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
  }
  // The flag must be set before the join, because the reader waits for it.
  done = true;
  reader.join();
  EXPECT_EQ(failure, "");
}
