// The project's surfaces: entries and ids, replacing and removing, the current surfaces, layers
// deleted under surface entries, extents, assignment, moves and the point cuts against the
// current surfaces.
#include "morvath/Geo7PTrans.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "project/tests/QJ3TestSupport.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "tessam/road/GeoRoad.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace qj3_test;

namespace {

// A TIN over the square [n0, n0 + size] × [e0, e0 + size] at elevation z.
CGeoTIN* SquareTin(double n0, double e0, double size, double z, const wchar_t* name = L"T")
{
  // The object goes back as a raw pointer that the caller must place. A project that accepts it
  // takes it over, while a test that expects a refusal holds it in a unique_ptr instead.
  auto* tin = new CGeoTIN();
  // Corners run round the square, north before east. SquareTin(100, 200, 10, 1) gives (100, 200),
  // (100, 210), (110, 210) and (110, 200), so its eastings span 200 to 210 and its northings 100
  // to 110, the numbers the extents test relies on.
  const geo_nee corners[4] = {{n0, e0, z}, {n0, e0 + size, z}, {n0 + size, e0 + size, z}, {n0 + size, e0, z}};
  tin->AddPoints(4, corners, nullptr, GEOTIN_PT_ACTIVE);
  geotin_Error error = geotin_NoError;
  tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error);
  tin->SetName(CString(name));
  return tin;
}

// A flat plane at z inside a square perimeter of half-width r round the origin.
CGeoPlane* FlatPlane(double z, double r, const wchar_t* name = L"P")
{
  auto* plane = new CGeoPlane();
  plane->SetFlatPlane(geo_nee{0, 0, z});
  // The perimeter only bounds the plane in plan, so its elevations stay 0 whatever z is; the
  // height comes from SetFlatPlane. With r = 50 the northings run from -50 to 50.
  const geo_nee perimeter[4] = {{-r, -r, 0}, {-r, r, 0}, {r, r, 0}, {r, -r, 0}};
  plane->SetPerimeter(CGeoPolyLine(perimeter, 4, 1));
  plane->SetValid(1);
  plane->SetActive(1);
  plane->SetName(CString(name));
  return plane;
}

// Easting comes first here, unlike in the other helpers, which take the northing first.
// SmallGrid(1000, 2000) therefore starts at north 2000, and the visible-extents test expects it to
// end at 2008, which is 4 steps of 2.0.
CGeoZGrid* SmallGrid(double e0, double n0, const wchar_t* name = L"G")
{
  auto* grid = new CGeoZGrid();
  grid->SetGrid(e0, n0, 0.0, 2.0, 3, 4);
  const float z = 7.5f;
  grid->SetValue(1, 1, &z, nullptr, nullptr, nullptr, nullptr);
  grid->SetName(CString(name));
  return grid;
}

// A road is made by drawing a two-vertex polyline in a throwaway project and converting it. The
// road is allocated separately and returned after the scratch project has been destroyed, so the
// caller must place it like the other surfaces.
CGeoRoad* StraightRoad(double n0, double e0, double length, const wchar_t* name = L"R")
{
  CQJ3File scratch;
  const std::uint16_t l = scratch.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
  // The bulge of 0 keeps the line straight. Only the northing changes between the two vertices, so
  // StraightRoad(-300, 0, 20) runs from north -300 to -280 while it climbs from elevation 1 to 2.
  AddPolyline(scratch, l, {{n0, e0, 1, 0}, {n0 + length, e0, 2, 0}});
  auto* road = new CGeoRoad();
  scratch.ConvertPolylineToRoad(l, 0, road, GEO_UNSET);
  road->SetName(CString(name));
  return road;
}

} // namespace

// The first request finds id 500 free and keeps it. Four later requests ask for 500, 0, 500 and 0,
// none of which can be granted as asked, so each must end up with some other number that is not in
// use.
TEST(QJ3Surfaces, AGivenIdIsKeptWhenFreeAndDrawnOtherwise)
{
  CQJ3File f;
  // 0xFFFF puts the entry on no layer. The last two arguments are the creation time and the wanted
  // id.
  ASSERT_EQ(f.AddTin(SquareTin(0, 0, 10, 1), 0xFFFF, qjfile_Visible, 0, 500), 1);
  EXPECT_EQ(f.Surface(0)->Id(), 500);
  EXPECT_EQ(f.IsModified(), 1);
  EXPECT_NE(f.Surface(0)->CreationTime(), 0u) << "time 0 becomes now";
  // The taken id and 0 both give a drawn id, never 0 and never one another entry has.
  for (std::uint16_t asked : {std::uint16_t{500}, std::uint16_t{0}, std::uint16_t{500}, std::uint16_t{0}})
    ASSERT_EQ(f.AddTin(SquareTin(0, 0, 10, 1), 0xFFFF, qjfile_Visible, 1234, asked), 1);
  std::set<std::uint16_t> ids;
  // The set drops duplicates, so a size of 5 after five insertions proves that the ids differ from
  // one another.
  for (CQJ3Surface* entry : f.Surfaces()) {
    EXPECT_NE(entry->Id(), 0);
    ids.insert(entry->Id());
  }
  EXPECT_EQ(ids.size(), 5u);
  // A creation time other than 0 is stored as given.
  EXPECT_EQ(f.Surface(1)->CreationTime(), 1234u);
  EXPECT_EQ(f.NumberOfTins(), 5);
  // Asked with geosurf_None, the count covers the entries of all kinds together.
  EXPECT_EQ(f.NumberOfSurfaces(geosurf_None), 5);
}

// One tin serves all the refused calls, because a refusal must leave ownership with the caller. If
// a call kept the object, the unique_ptr would free it a second time at the end of the test.
TEST(QJ3Surfaces, KindsWithoutAnArrayAreRefused)
{
  CQJ3File f;
  auto tin = std::unique_ptr<CGeoTIN>(SquareTin(0, 0, 10, 1));
  EXPECT_EQ(f.AddSurface(geosurf_CutFillTIN, tin.get(), 0xFFFF, qjfile_Visible, 0, 0), 0);
  EXPECT_EQ(f.AddSurface(geosurf_None, tin.get(), 0xFFFF, qjfile_Visible, 0, 0), 0);
  EXPECT_EQ(f.AddTin(nullptr, 0xFFFF, qjfile_Visible, 0, 0), 0);
  EXPECT_EQ(f.NumberOfSurfaces(geosurf_None), 0);
  EXPECT_EQ(f.NumberOfTins(), 0);
  // A refused call must leave no trace, neither an entry nor the modified flag.
  EXPECT_EQ(f.IsModified(), 0);
  // The project is still empty here, so position 0 is already out of range for the replace and
  // remove calls that follow.
  EXPECT_EQ(f.SetSurface(0, geosurf_CutFillTIN, tin.get(), 0xFFFF, 0, 0, 0), 0);
  EXPECT_EQ(f.RemoveSurface(0), 0);
  EXPECT_EQ(f.RemoveTin(0), 0);
}

// The current TIN is remembered by id, and the replacement gets an id of its own. The project must
// therefore move the current id along when the current object is replaced, or the old id would
// resolve to nothing.
TEST(QJ3Surfaces, ReplacingTheCurrentTinMakesTheNewOneCurrent)
{
  CQJ3File f;
  f.AddTin(SquareTin(0, 0, 10, 1, L"T0"), 0xFFFF, qjfile_Visible, 0, 11);
  f.AddTin(SquareTin(0, 0, 10, 1, L"T1"), 0xFFFF, qjfile_Visible, 0, 12);
  f.SetCurrentTinIndex(1);
  EXPECT_EQ(f.CurrentTinId(), 12);
  CGeoTIN* replacement = SquareTin(0, 0, 20, 2, L"New");
  // The wanted id is 0, so a fresh one is drawn. For that reason the checks below compare with the
  // id of entry 1 and not with 12.
  ASSERT_EQ(f.SetTin(1, replacement, 0xFFFF, qjfile_Visible, 0, 0), 1);
  EXPECT_EQ(f.Tin(1), replacement);
  EXPECT_EQ(f.Surface(1)->Child(), replacement) << "the new entry takes the old one's place";
  EXPECT_EQ(f.CurrentTinId(), f.Surface(1)->Id());
  EXPECT_EQ(f.CurrentTin(), replacement);
  EXPECT_EQ(f.SetTin(1, replacement, 0xFFFF, qjfile_Visible, 0, 0), 0) << "the object already there";
  std::unique_ptr<CGeoTIN> refused(SquareTin(0, 0, 1, 1)); // not taken: the position is out of range
  EXPECT_EQ(f.SetTin(2, refused.get(), 0xFFFF, qjfile_Visible, 0, 0), 0);
}

// Positions close up after a removal while ids do not change. T1 slides from position 0's
// neighbour into position 0, yet the current id stays 21 and must not start to mean T1 merely
// because T1 now sits where T0 was.
TEST(QJ3Surfaces, RemovingKeepsTheCurrentIds)
{
  CQJ3File f;
  f.AddTin(SquareTin(0, 0, 10, 1, L"T0"), 0xFFFF, qjfile_Visible, 0, 21);
  CGeoTIN* t1 = SquareTin(0, 0, 10, 1, L"T1");
  f.AddTin(t1, 0xFFFF, qjfile_Visible, 0, 22);
  f.SetCurrentTinIndex(0);
  ASSERT_EQ(f.RemoveTin(0), 1);
  EXPECT_EQ(f.NumberOfTins(), 1);
  EXPECT_EQ(f.Tin(0), t1);
  EXPECT_EQ(f.NumberOfSurfaces(geosurf_None), 1);
  EXPECT_EQ(f.CurrentTinId(), 21) << "a current id outlives its surface";
  EXPECT_EQ(f.CurrentTin(), nullptr) << "and then resolves to nothing";
  // Only one TIN is left, so position 1 is out of range.
  EXPECT_EQ(f.RemoveTin(1), 0);
  // Removing by entry takes the object out of its kind's array.
  f.AddPlane(FlatPlane(3, 10), 0xFFFF, qjfile_Visible, 0, 0);
  // Entry 0 now belongs to T1, since T0's entry went with its object. Once it is removed too, the
  // plane's entry moves from 1 to 0, which the last check of this test confirms.
  ASSERT_EQ(f.RemoveSurface(0), 1);
  EXPECT_EQ(f.NumberOfTins(), 0);
  EXPECT_EQ(f.NumberOfPlanes(), 1);
  EXPECT_EQ(f.ChildSurfaceIndex(geosurf_Plane, 0), 0);
}

// Two numberings meet here. The entries are plane 0, grid 1, alignment 2 and TINs 3 and 4, while
// each kind counts its own objects from 0. The kind-specific setters take the second numbering, so
// ground index 0 means entry 3 with id 34.
TEST(QJ3Surfaces, CurrentSurfacesAreFoundById)
{
  CQJ3File f;
  f.AddPlane(FlatPlane(3, 10), 0xFFFF, qjfile_Visible, 0, 31);
  f.AddGrid(SmallGrid(0, 0), 0xFFFF, qjfile_Visible, 0, 32);
  f.AddAlignment(StraightRoad(0, 0, 10), 0xFFFF, qjfile_Visible, 0, 33);
  f.AddTin(SquareTin(0, 0, 10, 1, L"Ground"), 0xFFFF, qjfile_Visible, 0, 34);
  f.AddTin(SquareTin(0, 0, 10, 1, L"Design"), 0xFFFF, qjfile_Visible, 0, 35);
  // Adding surfaces has set the flag, so it is cleared to show that choosing a current ground sets
  // it again.
  f.SetModifiedFlag(0);
  f.SetCurrentGroundIndex(0);
  EXPECT_EQ(f.IsModified(), 1);
  EXPECT_EQ(f.CurrentGroundId(), 34);
  ASSERT_NE(f.CurrentGround(), nullptr);
  EXPECT_EQ(f.CurrentGround()->Name(), L"Ground") << "the entry with the ground's id, after other kinds";
  EXPECT_EQ(f.CurrentGroundIndex(), 0);
  f.SetCurrentTinIndex(1);
  f.SetCurrentPlaneIndex(0);
  f.SetCurrentAlignmentIndex(0);
  f.SetCurrentGridIndex(0);
  f.SetCurrentSurfaceIndex(2, geosurf_None); // by entry position: the alignment's entry
  // The ground and the current TIN are separate choices: TIN 0 stays the ground while TIN 1 is the
  // current TIN.
  EXPECT_EQ(f.CurrentTinIndex(), 1);
  EXPECT_EQ(f.CurrentSurfaceIndex(geosurf_TIN), 1);
  EXPECT_EQ(f.CurrentPlane(), f.Plane(0));
  EXPECT_EQ(f.CurrentAlignment(), f.Alignment(0));
  EXPECT_EQ(f.CurrentGrid(), f.Grid(0));
  EXPECT_EQ(f.CurrentSurfaceId(), 33);
  EXPECT_EQ(f.CurrentSurface(), f.Surface(2));
  EXPECT_EQ(f.CurrentSurfaceIndex(geosurf_None), 2);
  // Ids map to positions in the kind's array; an id of another kind gives its entry position.
  EXPECT_EQ(f.GetSurfaceIndex(geosurf_TIN, 35), 1);
  EXPECT_EQ(f.GetSurfaceIndex(geosurf_TIN, 31), 0) << "the plane's entry position";
  // 0xFFFF reports an id that no entry has.
  EXPECT_EQ(f.GetSurfaceIndex(geosurf_TIN, 99), 0xFFFF);
  f.SetModifiedFlag(0);
  f.SetCurrentTinIndex(1);
  EXPECT_EQ(f.IsModified(), 0) << "an unchanged id leaves the flag";
  f.SetCurrentTinIndex(7);
  EXPECT_EQ(f.CurrentTinId(), 35) << "a position out of range leaves the id";
  // Unlike the out-of-range 7 above, 0xFFFF is accepted and means that no TIN is current.
  f.SetCurrentTinIndex(0xFFFF);
  EXPECT_EQ(f.CurrentTin(), nullptr);
}

// The entries are Main Road 0 on a visible layer, Side 1 on a hidden layer, Off 2 with its own
// hidden flag, and the TIN main road 3. The expected numbers below are either these positions or
// positions within one kind.
TEST(QJ3Surfaces, NamesAndVisibility)
{
  CQJ3File f;
  const std::uint16_t shown = f.CreateNewLayer(CString(L"Shown"), 1, nullptr, nullptr);
  const std::uint16_t hidden = f.CreateNewLayer(CString(L"Hidden"), 1, nullptr, nullptr);
  f.SetLayerState(hidden, 0);
  f.AddAlignment(StraightRoad(0, 0, 10, L"Main Road"), shown, qjfile_VisibleWithLayer, 0, 0);
  f.AddAlignment(StraightRoad(0, 0, 10, L"Side"), hidden, qjfile_VisibleWithLayer, 0, 0);
  f.AddAlignment(StraightRoad(0, 0, 10, L"Off"), 0xFFFF, qjfile_Hidden, 0, 0);
  f.AddTin(SquareTin(0, 0, 10, 1, L"main road"), 0xFFFF, qjfile_Visible, 0, 0);
  // Names match without regard to case, and the Find calls search one kind only and give a
  // position in that kind. The TIN is therefore found at 0 although its entry is 3, and no plane
  // is found under the same name.
  EXPECT_EQ(f.FindAlignment(L"MAIN ROAD"), 0);
  EXPECT_EQ(f.FindTin(L"Main Road"), 0);
  EXPECT_EQ(f.FindPlane(L"Main Road"), 0xFFFF);
  // Despite its name the call returns a position, not a yes or no: the entry that already uses the
  // name within the kind, or 0xFFFF when the name is free. A result of 0 thus means taken by entry
  // 0.
  EXPECT_EQ(f.IsSurfaceNameUnique(CString(L"MAIN road"), geosurf_TIN), 3);
  EXPECT_EQ(f.IsSurfaceNameUnique(CString(L"Main Road"), geosurf_Road), 0);
  EXPECT_EQ(f.IsSurfaceNameUnique(CString(L"Nothing"), geosurf_Road), 0xFFFF);
  EXPECT_EQ(f.IsAlignmentNameUnique(CString(L"side")), 1);
  EXPECT_EQ(f.SurfaceIsVisible(0), 1);
  EXPECT_EQ(f.SurfaceIsVisible(1), 0);
  EXPECT_EQ(f.SurfaceIsVisible(2), 0);
  EXPECT_EQ(f.NumberOfVisibleAlignments(), 1);
  std::vector<CGeoSurface*> surfaces;
  // With true as second argument only visible surfaces are gathered, here Main Road and the TIN.
  // The same vector is used again below and then holds 4, not 6, so the call replaces its
  // contents.
  f.GetSurfaces(surfaces, true, false);
  EXPECT_EQ(surfaces.size(), 2u);
  f.GetSurfaces(surfaces, false, false);
  EXPECT_EQ(surfaces.size(), 4u);
  f.SetLayerState(hidden, qjfile_LayerVisible);
  EXPECT_EQ(f.NumberOfVisibleAlignments(), 2) << "visibility follows the layer";
}

// Deleting layer 2 of five: entries on later layers move down one; an entry on the deleted layer
// that was visible with it keeps the layer's visibility as its own.
TEST(QJ3Surfaces, DeletingALayerRenumbersSurfaceEntries)
{
  for (const bool deletedVisible : {true, false}) {
    CQJ3File f;
    for (int i = 0; i < 5; ++i)
      f.CreateNewLayer(CString((L"L" + std::to_wstring(i)).c_str()), 1, nullptr, nullptr);
    // The state has to be set before the deletion, because the entry's own visibility is derived
    // from it while the layer goes away.
    f.SetLayerState(2, deletedVisible ? qjfile_LayerVisible : 0);
    f.AddTin(SquareTin(0, 0, 10, 1), 4, qjfile_VisibleWithLayer, 0, 0);
    f.AddTin(SquareTin(0, 0, 10, 1), 2, qjfile_VisibleWithLayer, 0, 0);
    // This plane carries both flags, so it loses its layer but keeps its flags, unlike the TIN on
    // the same layer.
    f.AddPlane(FlatPlane(1, 5), 2, qjfile_Visible | qjfile_VisibleWithLayer, 0, 0);
    f.AddGrid(SmallGrid(0, 0), 1, qjfile_VisibleWithLayer, 0, 0);
    f.DeleteLayer(2);
    EXPECT_EQ(f.Surface(0)->Layer(), 3);
    EXPECT_EQ(f.Surface(0)->Flags(), qjfile_VisibleWithLayer);
    EXPECT_EQ(f.Surface(1)->Layer(), 0xFFFF);
    EXPECT_EQ(f.Surface(1)->Flags(), deletedVisible ? qjfile_Visible : qjfile_Hidden);
    EXPECT_EQ(f.Surface(2)->Layer(), 0xFFFF);
    EXPECT_EQ(f.Surface(2)->Flags(), qjfile_Visible | qjfile_VisibleWithLayer) << "only flags of exactly 0x0400";
    EXPECT_EQ(f.Surface(3)->Layer(), 1) << "earlier layers keep their number";
  }
}

TEST(QJ3Surfaces, ExtentsTakeTheSurfacesOfTheLayer)
{
  CQJ3File f;
  const std::uint16_t a = f.CreateNewLayer(CString(L"A"), 1, nullptr, nullptr);
  const std::uint16_t b = f.CreateNewLayer(CString(L"B"), 1, nullptr, nullptr);
  // This point is all that gives layer A an extent, as the plane added to it below contributes
  // nothing; hence 5 for both its least easting and its greatest northing.
  AddGridPoint(f, a, 5, 5, 0);
  f.AddTin(SquareTin(100, 200, 10, 1), b, qjfile_VisibleWithLayer, 0, 0);
  f.AddPlane(FlatPlane(1, 5000), a, qjfile_VisibleWithLayer, 0, 0); // a plane has no plan extents
  f.AddTin(SquareTin(-50, -60, 10, 1), 0xFFFF, qjfile_Visible, 0, 0);
  EXPECT_EQ(f.MinEasting(a), 5);
  EXPECT_EQ(f.MaxNorthing(a), 5);
  EXPECT_EQ(f.MinEasting(b), 200);
  EXPECT_EQ(f.MaxEasting(b), 210);
  EXPECT_EQ(f.MaxNorthing(b), 110);
  EXPECT_EQ(f.MinEasting(qjfile_AllLayers), -60) << "every surface, whatever its layer";
  EXPECT_EQ(f.MinNorthing(qjfile_AllLayers), -50);
  EXPECT_EQ(f.MaxEasting(qjfile_AllLayers), 210);
  double minN, maxN, minE, maxE;
  // The TIN without a layer reaches north -50, yet the least northing here is 5. This call leaves
  // out surfaces on no layer, while the calls with qjfile_AllLayers count them.
  f.MinMaxNE(minN, maxN, minE, maxE);
  EXPECT_EQ(minN, 5);
  EXPECT_EQ(maxN, 110);
}

TEST(QJ3Surfaces, VisibleExtentsOfTheSurfaceKinds)
{
  CQJ3File f;
  const std::uint16_t hidden = f.CreateNewLayer(CString(L"H"), 1, nullptr, nullptr);
  f.SetLayerState(hidden, 0);
  f.AddTin(SquareTin(100, 100, 10, 1), 0xFFFF, qjfile_Visible, 0, 0);
  f.AddTin(SquareTin(900, 900, 10, 1), hidden, qjfile_VisibleWithLayer, 0, 0);
  f.AddPlane(FlatPlane(1, 50), 0xFFFF, qjfile_Visible, 0, 0);
  f.AddAlignment(StraightRoad(-300, 0, 20), 0xFFFF, qjfile_Visible, 0, 0);
  f.AddGrid(SmallGrid(1000, 2000), 0xFFFF, qjfile_Visible, 0, 0);
  f.AddGrid(SmallGrid(5000, 5000), 0xFFFF, qjfile_Visible, 0, 0);
  // Grid 0 becomes current, so the second grid at 5000 must not show up in the extents.
  f.SetCurrentGridIndex(0);
  const struct {
    std::uint32_t mask;
    double minNorth, maxNorth;
  } cases[] = {
      {0x04, 100, 110},   // the hidden layer's TIN does not count
      {0x02, -50, 50},    // the plane's perimeter
      {0x08, -300, -280}, // the alignment
      {0x10, 2000, 2008}, // only the current grid
      {0x1E, -300, 2008},
  };
  // Each mask bit admits one kind of surface. 0x1E joins the four bits above it, so its range is
  // the union: -300 from the alignment up to 2008 from the current grid.
  for (const auto& c : cases) {
    SPlaneExtents x;
    f.GetVisibleExtents(x, c.mask);
    EXPECT_EQ(x.minNorth, c.minNorth) << std::hex << c.mask;
    EXPECT_EQ(x.maxNorth, c.maxNorth) << std::hex << c.mask;
  }
}

TEST(QJ3Surfaces, ClearingASelectionClearsTheSurfacesOfTheLayer)
{
  CQJ3File f;
  const std::uint16_t a = f.CreateNewLayer(CString(L"A"), 1, nullptr, nullptr);
  f.AddTin(SquareTin(0, 0, 10, 1), a, qjfile_Visible, 0, 0);
  f.AddTin(SquareTin(0, 0, 10, 1), 0xFFFF, qjfile_Visible, 0, 0);
  // Each TIN gets one selected triangle, written straight into its own list. Clearing by layer
  // then reaches only the first TIN, because the second has no layer and is cleared only with
  // qjfile_AllLayers.
  f.Tin(0)->SelectedTriangles().push_back(0);
  f.Tin(1)->SelectedTriangles().push_back(1);
  EXPECT_EQ(f.NumberOfSelectedTriIndices(), 2u);
  f.ClearSelection(a, qjfile_MainSelection);
  EXPECT_EQ(f.NumberOfSelectedTriIndices(), 1u);
  f.ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
  EXPECT_EQ(f.NumberOfSelectedTriIndices(), 0u);
}

TEST(QJ3Surfaces, ResetAndAssignment)
{
  CQJ3File source;
  const std::uint16_t l = source.CreateNewLayer(CString(L"A"), 1, nullptr, nullptr);
  source.AddTin(SquareTin(0, 0, 10, 1, L"T"), l, qjfile_VisibleWithLayer, 111, 41);
  source.AddPlane(FlatPlane(1, 5, L"P"), 0xFFFF, qjfile_Hidden, 222, 42);
  source.AddAlignment(StraightRoad(0, 0, 10, L"R"), 0xFFFF, qjfile_Visible, 333, 43);
  source.AddGrid(SmallGrid(0, 0, L"G"), 0xFFFF, qjfile_Visible, 444, 44);
  // CompareModels does not look at the plan colour, so it is checked separately after the
  // assignment.
  source.Surface(0)->SetPlanColor(0x123456);
  source.SetCurrentPlaneIndex(0);
  CQJ3File copy;
  copy = source;
  EXPECT_EQ(CompareModels(source, copy), "");
  EXPECT_EQ(copy.IsModified(), 1) << "adding the surfaces marks the copy";
  EXPECT_NE(copy.Tin(0), source.Tin(0)) << "the copy owns objects of its own";
  EXPECT_EQ(copy.Surface(0)->PlanColor(), 0x123456u);
  // The entry's link to its project must lead to the copy; a link carried over would still name
  // the source.
  EXPECT_EQ(copy.Surface(0)->Project(), &copy);
  EXPECT_EQ(copy.CurrentPlane(), copy.Plane(0));
  // Resetting the source while the copy is alive shows that the two share no surface object.
  source.Reset();
  EXPECT_EQ(source.NumberOfSurfaces(geosurf_None), 0);
  EXPECT_EQ(source.NumberOfTins() + source.NumberOfPlanes() + source.NumberOfAlignments() + source.NumberOfGrids(),
            0);
  EXPECT_EQ(source.CurrentPlaneId(), 0xFFFF);
  EXPECT_EQ(copy.Grid(0)->Name(), L"G") << "the copy outlives the source's surfaces";
}

// The shift adds 200 to eastings and 100 to northings, and the second transform negates each
// offset. The tolerance of 1e-9 allows for rounding in the transformation.
TEST(QJ3Surfaces, TransformMovesEverySurfaceAndItsInverseRestoresIt)
{
  CQJ3File f;
  f.AddTin(SquareTin(0, 0, 10, 1), 0xFFFF, qjfile_Visible, 0, 0);
  f.AddGrid(SmallGrid(0, 0), 0xFFFF, qjfile_Visible, 0, 0);
  CGeo7PTrans shift(200, 100, 3), back(-200, -100, -3); // east, north, up
  f.Transform(shift, nullptr);
  EXPECT_NEAR(f.Tin(0)->MinNorthing(), 100, 1e-9);
  EXPECT_NEAR(f.Tin(0)->MinEasting(), 200, 1e-9);
  EXPECT_NEAR(f.Grid(0)->MinEasting(), 200, 1e-9);
  f.Transform(back, nullptr);
  EXPECT_NEAR(f.Tin(0)->MinNorthing(), 0, 1e-9);
  EXPECT_NEAR(f.Grid(0)->MinEasting(), 0, 1e-9);
  // The selected form leaves surfaces where they are.
  f.TransformSelected(shift, nullptr);
  EXPECT_NEAR(f.Tin(0)->MinNorthing(), 0, 1e-9);
}
