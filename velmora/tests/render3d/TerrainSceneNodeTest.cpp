// The terrain scene node: what it builds from a TIN, a plane or a road (origin, triangles and their
// turn, contour and road lines, the plane's stand-in perimeter, the picking selector), its
// materials, texture and line colour, the selection kept for small camera turns, and what it
// draws under a fixed camera on the headless device.
#include "velmora/render3d/TerrainSceneNode.h"

#include "HeadlessDevice.h"
#include "TerrainTestProjection.h"

#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "tessam/tests/road/RoadSurfaceSupport.h"

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/IMeshManipulator.h>
#include <irrlicht/IMeshSceneNode.h>
#include <irrlicht/ISceneCollisionManager.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/ITexture.h>
#include <irrlicht/ITriangleSelector.h>
#include <irrlicht/SViewFrustum.h>
#include <irrlicht/plane3d.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

// Named for this file alone: the test program compiles its sources in batches.
namespace terrain_node_test {

using irr::core::vector2df;
using irr::core::vector3df;
using qelv_3d_render::TerrainSceneNode;
using qelv_3d_render::TerrainTree;
using render3dtest::HeadlessDevice;

// The site lies thousands of units from zero on both axes, so a vertex that had not been taken
// relative to the node's Origin would miss every expected scene position by 3000 or 5000. The two
// values differ so that swapping north and east shows as well.
constexpr double kSiteNorth = 5000, kSiteEast = 3000;
constexpr irr::u32 kSky = 0x203040;

// A TIN over the convex hull of points given as (east, north, elevation) offsets from the site
// position above.
CGeoTIN* HullTin(const std::vector<std::array<double, 3>>& points)
{
  // The input triples run east, north, elevation while geo_nee runs north, east, elevation, hence
  // p[1] before p[0]: {20, -20, 0} becomes north 4980, east 3020. The TIN comes back as a raw
  // pointer, which the tests pass straight into SurfaceOf.
  auto* tin = new CGeoTIN();
  std::vector<geo_nee> nee;
  for (const auto& p : points)
    nee.push_back({kSiteNorth + p[1], kSiteEast + p[0], p[2]});
  tin->AddPoints(static_cast<std::uint32_t>(nee.size()), nee.data(), nullptr, GEOTIN_PT_ACTIVE);
  tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr);
  return tin;
}

CGeoTIN* PyramidTin()
{
  // The foot is symmetric about the site position and the apex stands right above it, so the
  // centroid falls on the site position in plan. The origin test relies on that.
  return HullTin({{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}, {0, 0, 10}});
}

CGeoTIN* PlateauTin()
{
  // A 40 x 40 foot at elevation 0 carries a level 16 x 16 top at 6, so the sides rise 6 over 12.
  // The body is convex, which lets the frame test take the hull of its projected points as its
  // outline.
  return HullTin({{-20, -20, 0},
                  {20, -20, 0},
                  {20, 20, 0},
                  {-20, 20, 0},
                  {-8, -8, 6},
                  {8, -8, 6},
                  {8, 8, 6},
                  {-8, 8, 6}});
}

// A regular grid of cells x cells squares of `size`, two triangles each, about the site position.
CGeoTIN* GridTin(unsigned cells, double size)
{
  // The site position is the grid's south-west corner, and the coordinates go in as east, north,
  // elevation, the order that the strip test's array uses too. Elevation climbs 0.01 per step both
  // ways, so the whole grid is one tilted plane and the height anywhere on it can be worked out
  // exactly.
  std::vector<double> coordinates;
  const unsigned side = cells + 1;
  for (unsigned j = 0; j < side; ++j)
    for (unsigned i = 0; i < side; ++i)
      coordinates.insert(coordinates.end(), {kSiteEast + i * size, kSiteNorth + j * size, 0.01 * (i + j)});
  std::vector<int> triangles;
  for (unsigned j = 0; j < cells; ++j)
    for (unsigned i = 0; i < cells; ++i) {
      // Corners are numbered row by row from the south: a is the cell's south-west corner, b
      // south-east, c north-west, d north-east. With 60 cells a row has 61 points, so cell i = 20,
      // j = 30 gives a = 30 * 61 + 20 = 1850, b = 1851, c = 1911, d = 1912. Both a, c, b and b, c,
      // d run clockwise seen from above.
      const int a = static_cast<int>(j * side + i), b = a + 1, c = a + static_cast<int>(side), d = c + 1;
      triangles.insert(triangles.end(), {a, c, b, b, c, d});
    }
  auto* tin = new CGeoTIN();
  geotin_Error error = geotin_NoError;
  // The counts must match the arrays: side * side points of three doubles each and two triangles
  // per cell. For 200 cells that is 40,401 points and 80,000 triangles.
  tin->SetBasicTINData(coordinates.data(), side * side, triangles.data(), 2 * cells * cells, &error);
  return tin;
}

CGeoSurface* SurfaceOf(CGeoSurfaceImpl* child, geosurf_SurfaceType type)
{
  // Joins a child to a new surface under the given type. The fixture deletes just the surface, so
  // what this returns should go to Build or be deleted by the caller.
  auto* surface = new CGeoSurface();
  surface->Set(child, type);
  return surface;
}

// Every triangle of the node's leaf meshes as three scene positions.
std::vector<std::array<vector3df, 3>> DrawnTriangles(const TerrainSceneNode& node)
{
  // Follows the index lists, so a vertex shared by several triangles appears once for each of
  // them. Triangles come leaf by leaf in mesh order, and the strip test compares that order
  // exactly. Positions are relative to the node's Origin, so compare them with ToScene results and
  // not with site coordinates.
  std::vector<std::array<vector3df, 3>> out;
  node.Tree().ForEachLeaf([&](const TerrainTree::Node& leaf) {
    for (const auto& mesh : leaf.TriangleMeshes)
      for (std::size_t i = 0; i + 2 < mesh->Indices.size(); i += 3)
        out.push_back({mesh->Vertices[mesh->Indices[i]].Pos, mesh->Vertices[mesh->Indices[i + 1]].Pos,
                       mesh->Vertices[mesh->Indices[i + 2]].Pos});
  });
  return out;
}

// Joins the vertices of all meshes in the list in their stored order, without looking at indices.
// The tests count two vertices per line segment, so sizes here are twice the number of segments.
std::vector<irr::video::S3DVertex> LineVertices(const TerrainTree::MeshList& list)
{
  std::vector<irr::video::S3DVertex> out;
  for (const auto& mesh : list)
    out.insert(out.end(), mesh->Vertices.begin(), mesh->Vertices.end());
  return out;
}

// Contour lines are filed in the tree's leaves, unlike the plane and road lines, which the node
// hands out as lists of their own. This gathers them over all leaves and is empty when no leaf has
// any.
std::vector<irr::video::S3DVertex> ContourVertices(const TerrainSceneNode& node)
{
  std::vector<irr::video::S3DVertex> out;
  node.Tree().ForEachLeaf([&](const TerrainTree::Node& leaf) {
    const auto v = LineVertices(leaf.LineMeshes);
    out.insert(out.end(), v.begin(), v.end());
  });
  return out;
}

// A flat texture of one colour, made on the device (the driver holds it; one reference more is
// taken for the caller when `grab`).
irr::video::ITexture* FlatTexture(irr::video::IVideoDriver* driver, const char* name, irr::u32 argb,
                                  bool grab)
{
  // The image is needed only while addTexture makes the texture from it, so its creating reference
  // is dropped at once. Pass grab as true when the texture goes to SetTexture, which takes over a
  // reference. Pass false when it is put straight into a material, which counts none.
  irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, {4, 4});
  image->fill(irr::video::SColor(argb));
  irr::video::ITexture* texture = driver->addTexture(name, image);
  image->drop();
  if (texture && grab)
    texture->grab();
  return texture;
}

// Holds the device, the node under test and its surface for one test. A frame test calls Build
// first, then sets the switches and the camera, then takes a Frame and drops it. At needs the
// camera to be set.
class TerrainSceneNodeTest : public ::testing::Test {
protected:
  static constexpr unsigned kWidth = 200, kHeight = 150;

  void TearDown() override
  {
    // SetTexture(nullptr) gives back the texture reference the node took over, remove() the scene
    // root's reference to the node, and drop() the test's own. The surface is deleted after the
    // node that was built over it. Tests that loop over cases call this themselves and must then
    // null node and surface, or the closing call would free both again.
    if (node) {
      node->SetTexture(nullptr);
      node->remove();
      node->drop();
    }
    delete surface;
  }
  // Makes the node as the scene's terrain object does, with a wire-colour texture in material 0,
  // and builds it over a surface that the test keeps.
  bool Build(CGeoSurface* s, irr::u32 wire = 0xFFFF0000u)
  {
    // Stored before anything can fail, so that TearDown frees the surface even when the build
    // returns false and the test's ASSERT ends it early.
    surface = s;
    node = new TerrainSceneNode(scene->getRootSceneNode(), scene);
    // This goes directly into the material and not through SetTexture, which would fill material 1
    // and turn the surface on.
    node->getMaterial(TerrainSceneNode::kWireframe)
        .setTexture(0, FlatTexture(driver, "WireframeTexture", wire, false));
    return node->BuildRenderGeometry(surface);
  }
  irr::video::IImage* Frame()
  {
    // Colour and depth are both cleared, so one frame leaves nothing for the next. The caller has
    // to drop the returned image. Drawing a frame is also what makes the node choose its visible
    // leaves, so some tests take one and drop it unseen.
    driver->beginScene(true, true, irr::video::SColor(0xFF000000u | kSky));
    scene->drawAll();
    driver->endScene();
    return device.Grab();
  }
  vector2df At(const vector3df& p) const { return render3dtest::Project(*camera, p, kWidth, kHeight); }

  // The device has to stay the first member: driver and scene are initialised from it in
  // declaration order, and it is destroyed last.
  HeadlessDevice device{kWidth, kHeight};
  irr::video::IVideoDriver* driver = device.Driver();
  irr::scene::ISceneManager* scene = device.Device()->getSceneManager();
  // The scene holds the camera, since the engine's add functions hand over no reference. That is
  // why TearDown does not drop it, and why it has to be set anew after scene->clear().
  irr::scene::ICameraSceneNode* camera = nullptr;
  TerrainSceneNode* node = nullptr;
  CGeoSurface* surface = nullptr;
};

TEST_F(TerrainSceneNodeTest, StartsUnbuiltWithItsFourUnlitMaterials)
{
  node = new TerrainSceneNode(scene->getRootSceneNode(), scene);
  EXPECT_EQ(node->getID(), -1);
  EXPECT_EQ(node->getReferenceCount(), 2) << "ours and the root's";
  EXPECT_EQ(node->getAutomaticCulling(), irr::scene::EAC_OFF);
  // A box of one unit each way stands in until something is built. The refusal test checks the
  // same box to see that a failed build left the node alone.
  EXPECT_EQ(node->getBoundingBox().MinEdge, vector3df(-1, -1, -1));
  EXPECT_EQ(node->getBoundingBox().MaxEdge, vector3df(1, 1, 1));
  EXPECT_EQ(node->Origin.East, 0);
  EXPECT_EQ(node->Origin.Elevation, 0);
  EXPECT_EQ(node->Origin.North, 0);
  EXPECT_FALSE(node->SurfaceVisible || node->WireframeVisible || node->ContoursVisible);
  EXPECT_EQ(node->getMaterialCount(), 4u);
  for (irr::u32 i = 0; i < 4; ++i)
    EXPECT_FALSE(node->getMaterial(i).Lighting) << i;
  EXPECT_TRUE(node->getMaterial(0).Wireframe);
  EXPECT_FALSE(node->getMaterial(0).BackfaceCulling);
  EXPECT_TRUE(node->getMaterial(1).BackfaceCulling);
  EXPECT_FALSE(node->getMaterial(1).Wireframe);
  EXPECT_EQ(node->getMaterial(2).Thickness, 2.0f);
  EXPECT_NE(&node->getMaterial(1), &node->getMaterial(2));
  EXPECT_EQ(&node->getMaterial(7), &node->getMaterial(0)) << "any other index is the wireframe material";
  EXPECT_EQ(node->VisibleRect(), (TerrainTree::Rect{0, 0, 0, 0}));
}

TEST_F(TerrainSceneNodeTest, RefusesWhatIsNoTinPlaneOrRoad)
{
  // Three ways of having nothing to draw: no surface at all, a surface without a child, and a
  // child of a type the node does not handle. The fixture's surface stays null here, so TearDown
  // has just the node to release.
  node = new TerrainSceneNode(scene->getRootSceneNode(), scene);
  EXPECT_FALSE(node->BuildRenderGeometry(nullptr));
  CGeoSurface empty;
  EXPECT_FALSE(node->BuildRenderGeometry(&empty));
  CGeoSurface grid;
  grid.Set(new CGeoZGrid(), geosurf_Grid);
  EXPECT_FALSE(node->BuildRenderGeometry(&grid));
  EXPECT_EQ(node->getTriangleSelector(), nullptr);
  EXPECT_EQ(node->getBoundingBox().MaxEdge, vector3df(1, 1, 1)) << "nothing built";
}

TEST_F(TerrainSceneNodeTest, PutsTheOriginAtTheTinsCentroidAndBoxesItsVertices)
{
  ASSERT_TRUE(Build(SurfaceOf(PyramidTin(), geosurf_TIN)));
  auto* tin = static_cast<CGeoTIN*>(surface->Child());
  const geo_nee& c = tin->Centroid();
  EXPECT_EQ(node->Origin.East, c.east);
  EXPECT_EQ(node->Origin.North, c.north);
  EXPECT_EQ(node->Origin.Elevation, c.elev);
  // Only the plan position is known beforehand. The centroid's elevation depends on how the TIN
  // computes it, so the checks below read it from c.elev instead of assuming a number.
  EXPECT_NEAR(c.east, kSiteEast, 1e-9);
  EXPECT_NEAR(c.north, kSiteNorth, 1e-9);
  const auto& box = node->getBoundingBox();
  EXPECT_NEAR(box.MinEdge.X, -20, 1e-4);
  EXPECT_NEAR(box.MaxEdge.Z, 20, 1e-4);
  EXPECT_NEAR(box.MaxEdge.Y, 10 - c.elev, 1e-4);
  EXPECT_NEAR(box.MinEdge.Y, -c.elev, 1e-4);
  // ToScene takes north, east, elevation and gives X = east, Y = elevation, Z = north, each less
  // the origin. Offsets of 1 north, 2 east and 3 up therefore give (2, 3, 1).
  EXPECT_EQ(node->ToScene(kSiteNorth + 1, kSiteEast + 2, c.elev + 3), vector3df(2, 3, 1));
  // The apex drawn at its scene position, every triangle once.
  const auto drawn = DrawnTriangles(*node);
  EXPECT_EQ(drawn.size(), tin->NumberOfTriangles());
  bool apex = false;
  for (const auto& t : drawn)
    for (const auto& v : t)
      apex |= v.equals(vector3df(0, static_cast<float>(10 - c.elev), 0), 1e-4f);
  EXPECT_TRUE(apex);
  ASSERT_NE(node->getTriangleSelector(), nullptr);
  EXPECT_EQ(node->getTriangleSelector()->getReferenceCount(), 1) << "the node holds the only reference";
  EXPECT_EQ(node->Tree().BuildVertices(), nullptr) << "build lists freed";
}

TEST_F(TerrainSceneNodeTest, DrawsEachTriangleClockwiseInMapViewAndSkipsTheUnusable)
{
  // A strip of six triangles over two rows of four points, the second given counter-clockwise;
  // then marked as the cases need.
  const double coordinates[] = {0, 0,  0, 10, 0,  0, 20, 0,  0, 30, 0,  0,
                                0, 10, 0, 10, 10, 0, 20, 10, 0, 30, 10, 0};
  // Points 0 to 3 are the south row and 4 to 7 the north row, ten units apart. Triangle 0 goes
  // from (0, 0) to (0, 10) to (10, 0), which is clockwise seen from above. Triangle 1 goes from
  // (10, 10) to (0, 10) to (10, 0), the other way round.
  const int triangles[] = {0, 4, 1, /**/ 5, 4, 1, /**/ 1, 5, 2, /**/ 2, 5, 6, /**/ 2, 6, 3, /**/ 3, 6, 7};
  auto* tin = new CGeoTIN();
  geotin_Error error = geotin_NoError;
  ASSERT_EQ(tin->SetBasicTINData(coordinates, 8, triangles, 6, &error), 1);
  ASSERT_EQ(tin->NumberOfTriangles(), 6u);
  // The marks below address triangles by number and corner. That hits the intended ones only if
  // the TIN kept both the order and the corner sequence it was given, so this is checked first.
  for (std::uint32_t i = 0; i < 6; ++i)
    for (int k = 0; k < 3; ++k)
      ASSERT_EQ(tin->NthTriangle(i)->point[k], static_cast<std::uint32_t>(triangles[3 * i + k]));
  // Three of the six triangles are spoiled so that they must be left out. The last one loses its
  // area but keeps two distinct corners, and it is still expected among the three drawn.
  tin->NthTriangle(2)->flags |= 1;             // deleted
  tin->NthTriangle(3)->point[1] = 0xFFFFFFFFu; // a corner missing
  geotin_Triangle* same = tin->NthTriangle(4); // three equal corners
  same->point[0] = same->point[1] = same->point[2] = 3;
  tin->NthTriangle(5)->point[1] = 3; // two equal corners (3, 3, 7): kept
  ASSERT_TRUE(Build(SurfaceOf(tin, geosurf_TIN)));
  const auto drawn = DrawnTriangles(*node);
  auto at = [&](int p) {
    return node->ToScene(coordinates[3 * p + 1], coordinates[3 * p], coordinates[3 * p + 2]);
  };
  // The comparison is exact in order, corner sequence and value. The expected corners come from
  // the node's own ToScene, so they carry the same rounding as the drawn vertices.
  const std::vector<std::array<vector3df, 3>> expected = {
      {at(0), at(4), at(1)}, // clockwise in map view: kept as given
      {at(1), at(4), at(5)}, // counter-clockwise: first and third corners swapped
      {at(3), at(3), at(7)}};
  EXPECT_EQ(drawn, expected);
  for (const auto& t : drawn) {
    // Twice the signed area in plan, positive for a clockwise turn with X east and Z north.
    // Triangle 0 has ab = (X 0, Z 10) and ac = (X 10, Z 0), giving 10 * 10 - 0 * 0 = 100. The
    // triangle with two equal corners gives 0, hence the test for not less than zero.
    const vector3df ab = t[1] - t[0], ac = t[2] - t[0];
    EXPECT_GE(ab.Z * ac.X - ab.X * ac.Z, 0.0f) << "clockwise in map view";
  }
}

TEST_F(TerrainSceneNodeTest, FilesTheTinsContoursAndRecoloursThemOnlyForANewColour)
{
  CGeoTIN* tin = PyramidTin();
  tin->AllowContourBuilding(1);
  // An interval of 2 from 0 on a pyramid 10 high gives lines at 0, 2, 4, 6 and 8. At 10 there is
  // just the apex, a single point with no segment to draw.
  tin->BuildContours(2.0, 0.0);
  ASSERT_GT(tin->NumberOfContourSegments(), 0u);
  ASSERT_TRUE(Build(SurfaceOf(tin, geosurf_TIN)));
  const auto before = ContourVertices(*node);
  ASSERT_EQ(before.size(), 2u * tin->NumberOfContourSegments());
  std::set<long> heights;
  for (const auto& v : before) {
    // Heights are rounded to whole thousandths before they enter the set, so float noise cannot
    // split one contour level into several entries.
    EXPECT_EQ(v.Color.color, 0u) << "no colour until the owner sets one";
    heights.insert(std::lround((v.Pos.Y + node->Origin.Elevation) * 1000));
  }
  EXPECT_EQ(heights, (std::set<long>{0, 2000, 4000, 6000, 8000})) << "contours at their site heights";

  struct Step {
    irr::u32 windows, argb;
  };
  // SetLineColor takes a Windows colour, laid out 0x00BBGGRR, and the vertices hold ARGB, so red
  // and blue change places and alpha becomes FF: 0x00FF8000 turns into 0xFF0080FF. The second step
  // repeats the first colour, which must leave the lines as they were.
  for (const Step s :
       {Step{0x0000FFFFu, 0xFFFFFF00u}, Step{0x0000FFFFu, 0xFFFFFF00u}, Step{0x00FF8000u, 0xFF0080FFu}}) {
    node->SetLineColor(s.windows);
    EXPECT_EQ(node->LineColor(), s.argb);
    for (const auto& v : ContourVertices(*node))
      ASSERT_EQ(v.Color.color, s.argb);
  }
}

TEST_F(TerrainSceneNodeTest, DrawsAPlaneWithoutPerimeterOverAStandInSquareAndLeavesItWithoutOne)
{
  // No perimeter is set, so the plane has no edge of its own. The node then draws it over a square
  // reaching 5000 each way from the plane's point, which gives the box checked below.
  auto* plane = new CGeoPlane();
  plane->SetFlatPlane({kSiteNorth, kSiteEast, 12});
  plane->SetGridInterval(3000, 3000);
  ASSERT_TRUE(Build(SurfaceOf(plane, geosurf_Plane)));
  EXPECT_EQ(plane->Perimeter().GetSize(), 0) << "the stand-in perimeter is removed again";
  EXPECT_TRUE(node->PlaneLinesBuilt());
  EXPECT_FALSE(node->RoadLinesBuilt());
  const auto& box = node->getBoundingBox();
  EXPECT_NEAR(box.MinEdge.X, -5000, 1e-2);
  EXPECT_NEAR(box.MaxEdge.X, 5000, 1e-2);
  EXPECT_NEAR(box.MinEdge.Z, -5000, 1e-2);
  EXPECT_NEAR(box.MaxEdge.Z, 5000, 1e-2);
  EXPECT_NEAR(node->Origin.Elevation, 12, 1e-9);
  // Lines are stored as pairs of vertices: the square's four sides give 8. At an interval of 3000
  // the offsets -3000, 0 and 3000 fit within 5000 while 6000 does not, so three lines give 6.
  EXPECT_EQ(LineVertices(node->PlaneLines().Outline).size(), 8u);
  EXPECT_EQ(LineVertices(node->PlaneLines().AcrossFall).size(), 2u * 3) << "north offsets 3000, 0 and -3000";
  // In this engine ECFN_NEVER amounts to no depth test at all, so the plane's lines are drawn over
  // whatever stands in front of them. The last test in the file shows the effect in a frame.
  EXPECT_EQ(node->getMaterial(3).ZBuffer, irr::video::ECFN_NEVER);
  EXPECT_FALSE(node->getMaterial(3).ZWriteEnable);
  EXPECT_TRUE(ContourVertices(*node).empty()) << "a plane gets no contours";
}

TEST_F(TerrainSceneNodeTest, DrawsARoadsCentrelineAndTemplateLinesLiftedOffItsSurface)
{
  auto* road = new CGeoRoad();
  roadtest::StraightRoad(*road, 40.0, 0.0, false);
  ASSERT_TRUE(Build(SurfaceOf(road, geosurf_Road)));
  EXPECT_TRUE(node->RoadLinesBuilt());
  // A road's lines do take part in the depth test, so they are hidden by things in front. They
  // need their small lift to stay clear of the surface they run along.
  EXPECT_EQ(node->getMaterial(3).ZBuffer, irr::video::ECFN_LESSEQUAL);
  EXPECT_TRUE(node->getMaterial(3).ZWriteEnable);
  const auto centre = LineVertices(node->RoadLineBuffer(TerrainSceneNode::kCentreline));
  const auto strings = LineVertices(node->RoadLineBuffer(TerrainSceneNode::kTemplateLines));
  ASSERT_FALSE(centre.empty());
  ASSERT_FALSE(strings.empty());
  for (const auto& v : centre) {
    EXPECT_EQ(v.Color.color, 0xFFFFFF00u);
    // The level centreline of the road at 100 m, due north at east 2000, lifted by 0.02.
    EXPECT_NEAR(v.Pos.X + node->Origin.East, 2000, 1e-3);
    EXPECT_NEAR(v.Pos.Y + node->Origin.Elevation, 100.02, 1e-3);
  }
  for (const auto& v : strings)
    EXPECT_EQ(v.Color.color, 0xFF00FFFFu);
  EXPECT_FALSE(DrawnTriangles(*node).empty());
  EXPECT_TRUE(ContourVertices(*node).empty());
}

TEST_F(TerrainSceneNodeTest, ARoadThatMakesNoTrianglesGivesANodeWithoutThem)
{
  // A road with nothing set still counts as built, so the node must cope with a tree that is a
  // single leaf with empty bounds. Origin stays at zero because there are no vertices to take it
  // from.
  ASSERT_TRUE(Build(SurfaceOf(new CGeoRoad(), geosurf_Road)));
  EXPECT_TRUE(node->Tree().Root().IsLeaf());
  EXPECT_EQ(node->Tree().Root().Bounds, TerrainTree::Rect::Empty());
  EXPECT_TRUE(DrawnTriangles(*node).empty());
  EXPECT_TRUE(node->RoadLineBuffer(TerrainSceneNode::kCentreline).empty());
  EXPECT_EQ(node->Origin.East, 0);
  camera = scene->addCameraSceneNode(nullptr, {0, 10, -10}, {0, 0, 0});
  node->SurfaceVisible = node->WireframeVisible = true;
  irr::video::IImage* frame = Frame(); // selects and draws nothing, without failing
  EXPECT_TRUE(node->Tree().VisibleTriangleMeshes.empty());
  frame->drop();
}

TEST_F(TerrainSceneNodeTest, TakesOverTheSurfaceTextureAndDropsTheOneItReplaces)
{
  node = new TerrainSceneNode(scene->getRootSceneNode(), scene);
  irr::video::ITexture* grass = FlatTexture(driver, "grass", 0xFF00FF00u, true);
  irr::video::ITexture* sand = FlatTexture(driver, "sand", 0xFFFFFF00u, true);
  // Every later count follows from this 2. SetTexture takes over the caller's reference without
  // adding one, so replacing or clearing the texture brings the count down to 1, the driver's own.
  ASSERT_EQ(grass->getReferenceCount(), 2) << "the driver's and the one handed over";
  node->SetTexture(grass);
  EXPECT_TRUE(node->SurfaceVisible);
  EXPECT_EQ(node->getMaterial(1).getTexture(0), grass);
  EXPECT_EQ(grass->getReferenceCount(), 2) << "no further reference taken";
  node->SetTexture(sand);
  EXPECT_EQ(grass->getReferenceCount(), 1) << "the replaced texture is dropped";
  EXPECT_EQ(node->Texture(), sand);
  // Clearing the texture also switches the surface off, just as setting one switched it on.
  // TearDown makes the same call again, so it has to be harmless on a node without a texture.
  node->SetTexture(nullptr);
  EXPECT_EQ(sand->getReferenceCount(), 1);
  EXPECT_FALSE(node->SurfaceVisible);
}

TEST_F(TerrainSceneNodeTest, PicksTheSurfaceThroughItsTriangleSelector)
{
  ASSERT_TRUE(Build(SurfaceOf(GridTin(60, 1.0), geosurf_TIN)));
  irr::scene::ITriangleSelector* selector = node->getTriangleSelector();
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->getTriangleCount(), 2 * 60 * 60);
  vector3df hit;
  irr::core::triangle3df triangle;
  irr::scene::ISceneNode* which = nullptr;
  // The ray runs straight down from elevation 50 to -50, through the surface near elevation 0.5.
  // The point lies inside a triangle, a quarter and a half of the way across its cell, and so on
  // no shared edge where either neighbour could answer.
  const vector3df above = node->ToScene(kSiteNorth + 30.5, kSiteEast + 20.25, 50);
  ASSERT_TRUE(scene->getSceneCollisionManager()->getCollisionPoint({above, above - vector3df(0, 100, 0)},
                                                                   selector, hit, triangle, which));
  // On the tilted grid the height at this spot is 0.01 * (20.25 + 30.5) = 0.5075. This works with
  // offsets in place of cell numbers because the cells are one unit wide.
  const vector3df expected = node->ToScene(kSiteNorth + 30.5, kSiteEast + 20.25, 0.01 * (20.25 + 30.5));
  EXPECT_NEAR(hit.X, expected.X, 1e-3);
  EXPECT_NEAR(hit.Z, expected.Z, 1e-3);
  EXPECT_NEAR(hit.Y, expected.Y, 1e-3);
  EXPECT_EQ(which, node);
}

TEST_F(TerrainSceneNodeTest, KeepsTheSelectionForSmallTurnsAndWidensANewOneByThreeUnits)
{
  ASSERT_TRUE(Build(SurfaceOf(GridTin(200, 1.0), geosurf_TIN))); // 80,000 triangles over 200 x 200
  node->SurfaceVisible = true;
  // The eye is 12 above the target's level and looks down to the north. The far value of 40 keeps
  // the view on a small part of the 200 x 200 grid, without which leaving leaves out could not be
  // seen.
  camera = scene->addCameraSceneNode(nullptr, {-60, 12, -60}, {-60, 0, -50});
  camera->setFarValue(40);
  irr::video::IImage* frame = Frame();
  frame->drop();
  const TerrainTree::Rect first = node->VisibleRect();
  const std::vector<TerrainTree::Mesh*> selected = node->Tree().VisibleTriangleMeshes;
  std::size_t leaves = 0;
  node->Tree().ForEachLeaf([&](const TerrainTree::Node&) { ++leaves; });
  ASSERT_FALSE(selected.empty());
  EXPECT_LT(selected.size(), leaves) << "only the leaves under the view";

  // The ground under the view as the frustum's far corners reach it, the eye's foot included.
  auto viewRect = [&] {
    // Works out the rectangle apart from the node, for the checks to compare against. The ground
    // is a level plane at the target's height, not the terrain itself, so the result depends on
    // the camera alone.
    const irr::core::plane3df ground({0, camera->getTarget().Y, 0}, {0, 1, 0});
    const vector3df eye = camera->getAbsolutePosition();
    irr::core::aabbox3df box(vector3df(eye.X, camera->getTarget().Y, eye.Z));
    const auto* f = camera->getViewFrustum();
    for (const vector3df& corner :
         {f->getFarLeftUp(), f->getFarRightUp(), f->getFarLeftDown(), f->getFarRightDown()}) {
      vector3df hit;
      const float reach = eye.getDistanceFrom(corner);
      // The intersection is with an endless line, so a hit counts only if it lies between eye and
      // corner, less than the whole reach from both. With the eye 12 up and a corner at -20 the
      // hit is 12/32 of the way along and counts. With a corner at +20 the line meets the ground
      // 1.5 reaches behind the eye, so the corner itself is used.
      const bool meets = ground.getIntersectionWithLine(eye, corner - eye, hit) &&
                         hit.getDistanceFrom(eye) < reach && hit.getDistanceFrom(corner) < reach;
      box.addInternalPoint(meets ? hit : corner);
    }
    return TerrainTree::Rect{box.MaxEdge.Z, box.MinEdge.Z, box.MinEdge.X, box.MaxEdge.X};
  };
  const TerrainTree::Rect view = viewRect();
  // The stored rectangle is the view widened by 3 on all four sides. That margin is what later
  // camera movements may use up before a new selection is due.
  EXPECT_FLOAT_EQ(first.MaxZ, view.MaxZ + 3);
  EXPECT_FLOAT_EQ(first.MinZ, view.MinZ - 3);
  EXPECT_FLOAT_EQ(first.MinX, view.MinX - 3);
  EXPECT_FLOAT_EQ(first.MaxX, view.MaxX + 3);
  // Every selected leaf meets the rectangle; every leaf left out misses it.
  node->Tree().ForEachLeaf([&](const TerrainTree::Node& leaf) {
    // A leaf is recognised by its first triangle mesh, so each leaf must have at least one, as
    // holds for this full grid. Checking in both directions catches leaves wrongly chosen as well
    // as leaves wrongly left out.
    const bool chosen =
        std::find(selected.begin(), selected.end(), leaf.TriangleMeshes[0].get()) != selected.end();
    EXPECT_EQ(chosen, leaf.Bounds.Meets(first));
  });

  // A small turn stays inside: nothing is selected again.
  camera->setTarget({-60.2f, 0, -50});
  // The target moved 0.2 sideways at a horizontal distance of 10, a turn of about 0.02 radians. A
  // point 40 away shifts by about 0.8, well within the margin of 3.
  frame = Frame();
  frame->drop();
  EXPECT_EQ(node->VisibleRect(), first);
  EXPECT_EQ(node->Tree().VisibleTriangleMeshes, selected);

  // Sliding east: 2.5 units stays inside the margin, 3.5 leaves it by half a unit.
  camera->setTarget({-60, 0, -50});
  struct Slide {
    float east;
    bool reselects;
  };
  // Both slides are measured from the first camera position, not from each other. The order
  // matters: 2.5 must come first and leave the rectangle alone, so that 3.5 is still judged
  // against the first one. Taken the other way round, 3.5 would already have put a new rectangle
  // in its place.
  for (const Slide slide : {Slide{2.5f, false}, Slide{3.5f, true}}) {
    camera->setPosition({-60 + slide.east, 12, -60});
    camera->setTarget({-60 + slide.east, 0, -50});
    frame = Frame();
    frame->drop();
    if (!slide.reselects) {
      EXPECT_EQ(node->VisibleRect(), first) << slide.east;
      continue;
    }
    // The view has to be worked out again after the frame, since the new rectangle is built around
    // the camera's present position and not around the old rectangle.
    const TerrainTree::Rect slid = viewRect();
    EXPECT_FLOAT_EQ(node->VisibleRect().MaxX, slid.MaxX + 3) << slide.east;
    EXPECT_FLOAT_EQ(node->VisibleRect().MinX, slid.MinX - 3) << slide.east;
  }

  // Moving off far selects afresh around the new view.
  camera->setPosition({40, 12, 40});
  camera->setTarget({40, 0, 50});
  frame = Frame();
  frame->drop();
  const TerrainTree::Rect moved = viewRect();
  EXPECT_FLOAT_EQ(node->VisibleRect().MinX, moved.MinX - 3);
  EXPECT_FLOAT_EQ(node->VisibleRect().MaxZ, moved.MaxZ + 3);
  EXPECT_NE(node->Tree().VisibleTriangleMeshes, selected);
}

// ---- Frames under a fixed camera ----

// Whether the pixel centre lies more than `margin` pixels inside (sign +1) or outside (-1) the
// convex polygon (counter-clockwise or clockwise alike); 0 near its border.
int OutlineSide(const std::vector<vector2df>& hull, float x, float y, float margin)
{
  // Starts above any distance in the picture, so the first edge always replaces it. The smallest
  // signed distance over all edges decides, since a point is inside only if it is on the inner
  // side of every one.
  float inside = 1e9f;
  for (std::size_t i = 0; i < hull.size(); ++i) {
    const vector2df a = hull[i], b = hull[(i + 1) % hull.size()];
    const vector2df edge = b - a;
    // Signed distance in pixels from the edge's line, positive on the inner side for hulls in the
    // order ConvexHull returns. For the square (0, 0), (10, 0), (10, 10), (0, 10) the point (5, 5)
    // gets 5 from every edge, while (12, 5) gets -2 from the right-hand one and with a margin of 1
    // counts as outside.
    const float distance = (edge.X * (y - a.Y) - edge.Y * (x - a.X)) / edge.getLength();
    inside = std::min(inside, distance);
  }
  if (inside > margin)
    return 1;
  if (inside < -margin)
    return -1;
  return 0;
}

// The convex hull of points (monotone chain), counter-clockwise in a y-up sense.
std::vector<vector2df> ConvexHull(std::vector<vector2df> p)
{
  // The chain needs its points from left to right, with ties in X settled by Y, so that each of
  // the two passes below can build one side of the hull in a single sweep.
  std::sort(p.begin(), p.end(),
            [](const vector2df& a, const vector2df& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); });
  auto cross = [](const vector2df& o, const vector2df& a, const vector2df& b) {
    return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
  };
  std::vector<vector2df> h(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    // A point that makes no left turn is dropped again. The test includes zero, so repeated points
    // and points along a straight side go too, and no edge of zero length is left for OutlineSide
    // to divide by.
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
      --k;
    h[k++] = p[i];
  }
  // The second sweep runs back from right to left for the other side. The limit t keeps it from
  // removing points of the first side, which are final by now.
  for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0)
      --k;
    h[k++] = p[i - 1];
  }
  // The second sweep ends on the point the first one began with, so the last entry is cut off. For
  // a square with a point in its middle k reaches 5 and the four corners remain.
  h.resize(k - 1);
  return h;
}

TEST_F(TerrainSceneNodeTest, CoversTheProjectedOutlineOfAPlateauAndAPyramidWithTheThemesColour)
{
  struct Case {
    const char* what;
    CGeoTIN* (*make)();
  };
  for (const Case& c : {Case{"plateau", PlateauTin}, Case{"pyramid", PyramidTin}}) {
    // Each case starts from an empty scene. The pointers are nulled right after the release
    // because Build could fail before setting them again, and clear() takes out the previous
    // case's camera.
    TearDown();
    node = nullptr;
    surface = nullptr;
    scene->clear();
    ASSERT_TRUE(Build(SurfaceOf(c.make(), geosurf_TIN))) << c.what;
    node->SetTexture(FlatTexture(driver, c.what, 0xFF00FF00u, true));
    // The surface material culls back faces, so the outline is filled only if every face is turned
    // towards the eye. The sides rise 1 in 2, about 27 degrees, and the line of sight comes down
    // at more than 30 degrees even at the farthest corner.
    camera = scene->addCameraSceneNode(nullptr, {10, 45, -50}, {0, 0, 0});
    irr::video::IImage* frame = Frame();
    // The surface seen from above: its projection is the hull of its projected vertices.
    std::vector<vector2df> projected;
    auto* tin = static_cast<CGeoTIN*>(surface->Child());
    for (std::uint32_t i = 0; i < tin->NumberOfPoints(); ++i) {
      const geo_nee& p = tin->NthPoint(i)->nee;
      projected.push_back(At(node->ToScene(p.north, p.east, p.elev)));
    }
    const auto hull = ConvexHull(projected);
    int wrong = 0, inside = 0;
    for (unsigned y = 0; y < kHeight; ++y)
      for (unsigned x = 0; x < kWidth; ++x) {
        // Pixels are judged at their centres, and those within one pixel of the outline are left
        // out, as edge rounding may put them on either side.
        const int side = OutlineSide(hull, x + 0.5f, y + 0.5f, 1.0f);
        const irr::u32 rgb = render3dtest::Rgb(frame, x, y);
        if (side > 0) {
          ++inside;
          wrong += !render3dtest::SameColour(rgb, 0x00FF00u);
        } else if (side < 0) {
          wrong += rgb != kSky;
        }
      }
    // Guards against a check that passes on nothing: an outline off the screen or shrunk to a
    // sliver would leave few or no pixels to be wrong.
    EXPECT_GT(inside, 2000) << c.what;
    // The text after the macro is evaluated only on failure, so Keep runs just then. The frame
    // must therefore be dropped after this line.
    EXPECT_EQ(wrong, 0) << c.what << " " << device.Keep(frame, c.what);
    frame->drop();
  }
}

TEST_F(TerrainSceneNodeTest, DrawsNothingWithTheSurfaceAndBothLineKindsOff)
{
  CGeoTIN* tin = PyramidTin();
  tin->AllowContourBuilding(1);
  tin->BuildContours(2.0, 0.0);
  ASSERT_TRUE(Build(SurfaceOf(tin, geosurf_TIN)));
  // The contours exist and have a colour, so an empty frame can only come from the switches, all
  // of which are still off.
  node->SetLineColor(0x0000FFFFu);
  camera = scene->addCameraSceneNode(nullptr, {10, 45, -50}, {0, 0, 0});
  irr::video::IImage* frame = Frame();
  int drawn = 0;
  for (unsigned y = 0; y < kHeight; ++y)
    for (unsigned x = 0; x < kWidth; ++x)
      drawn += render3dtest::Rgb(frame, x, y) != kSky;
  EXPECT_EQ(drawn, 0) << device.Keep(frame, "nothing");
  frame->drop();
}

TEST_F(TerrainSceneNodeTest, DrawsTheWireframeAlongTheEdgesAndContoursAtTheirHeights)
{
  CGeoTIN* tin = PyramidTin();
  tin->AllowContourBuilding(1);
  tin->BuildContours(2.0, 0.0);
  ASSERT_TRUE(Build(SurfaceOf(tin, geosurf_TIN), 0xFFFF0000u));
  node->SetLineColor(0x0000FFFFu); // yellow
  camera = scene->addCameraSceneNode(nullptr, {10, 45, -50}, {0, 0, 0});
  // The lines are drawn raised by this much, so the points looked up in the frame have to be
  // raised too before they are projected.
  const vector3df lift(0, TerrainSceneNode::kLineLift, 0);

  // The software renderer draws wireframe triangles in a dark shade of its own, whatever their
  // texture and vertex colours: the frame shows where the wires run, and the wire colour is the
  // material's texture.
  node->WireframeVisible = true;
  ASSERT_NE(node->getMaterial(TerrainSceneNode::kWireframe).getTexture(0), nullptr);
  irr::video::IImage* frame = Frame();
  int edges = 0;
  for (const auto& t : DrawnTriangles(*node))
    for (int k = 0; k < 3; ++k)
      for (float f : {0.3f, 0.5f, 0.7f}) {
        // Samples at 30, 50 and 70 percent of each edge stay away from the corners, where other
        // edges meet and could stand in for a missing one. The search takes in the neighbouring
        // pixels because a line may be rasterised one pixel off its exact projection.
        const vector2df p = At(t[k] + (t[(k + 1) % 3] - t[k]) * f + lift);
        bool wire = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            wire |= !render3dtest::SameColour(
                render3dtest::Rgb(frame, static_cast<unsigned>(p.X + dx), static_cast<unsigned>(p.Y + dy)),
                kSky);
        EXPECT_TRUE(wire) << device.Keep(frame, "wireframe");
        ++edges;
      }
  EXPECT_GT(edges, 0);
  // Inside a face, away from its edges, the sky shows through.
  for (const auto& t : DrawnTriangles(*node)) {
    const vector2df p = At((t[0] + t[1] + t[2]) / 3.0f);
    EXPECT_TRUE(render3dtest::ColourNear(frame, p.X, p.Y, kSky, 0)) << device.Keep(frame, "wireframe");
  }
  frame->drop();

  // The wires go off before the contours come on, so the colours found below belong to the
  // contours alone.
  node->WireframeVisible = false;
  node->ContoursVisible = true;
  frame = Frame();
  const CGeoTIN::SegmentedSegments* segments = tin->GetContourSegments();
  int checked = 0;
  // Walks the segments by handle until Get finds none, taking each next handle from the container
  // instead of counting up. Each segment is checked at its middle, away from the ends it shares
  // with its neighbours.
  for (DWORD h = 0; segments->Get(h); h = segments->NextHandle(h)) {
    geo_nee a, b;
    ASSERT_TRUE(tin->ContourSegmentEnds(h, a, b));
    const vector3df mid =
        (node->ToScene(a.north, a.east, a.elev) + node->ToScene(b.north, b.east, b.elev)) * 0.5f;
    const vector2df p = At(mid + lift);
    EXPECT_TRUE(render3dtest::ColourNear(frame, p.X, p.Y, 0xFFFF00)) << device.Keep(frame, "contours");
    ++checked;
  }
  EXPECT_GT(checked, 0);
  frame->drop();
}

TEST_F(TerrainSceneNodeTest, APlanesGridShowsThroughABoxInFrontAndARoadsLinesDoNot)
{
  struct Case {
    const char* what;
    bool plane;
  };
  for (const Case& c : {Case{"plane", true}, Case{"road", false}}) {
    TearDown();
    node = nullptr;
    surface = nullptr;
    scene->clear();
    if (c.plane) {
      auto* plane = new CGeoPlane();
      plane->SetFlatPlane({kSiteNorth, kSiteEast, 100});
      plane->SetGridInterval(1000, 5); // lines along the fall only: north-south at every 5 m
      std::vector<geo_nee> square;
      // The pairs are east, north and are swapped into geo_nee order below. The square reaches 20
      // each way, so a line through its middle covers the whole stretch from -15 to 15 sampled
      // later.
      for (auto [e, n] : {std::pair{-20.0, -20.0}, {20.0, -20.0}, {20.0, 20.0}, {-20.0, 20.0}})
        square.push_back({kSiteNorth + n, kSiteEast + e, 100});
      plane->SetPerimeter(CGeoPolyLine(square, 1));
      ASSERT_TRUE(Build(SurfaceOf(plane, geosurf_Plane)));
    } else {
      auto* road = new CGeoRoad();
      roadtest::StraightRoad(*road, 40.0, 0.0, false);
      ASSERT_TRUE(Build(SurfaceOf(road, geosurf_Road)));
    }
    // With the surface and the contours off, this is the one switch set, and the plane's and the
    // road's own lines are expected to show with it.
    node->WireframeVisible = true;
    // Looking from the east down at the line due north through the origin, a blue box between.
    camera = scene->addCameraSceneNode(nullptr, {30, 20, 0}, {0, 0, 0});
    // The box is drawn first, by hand, so that its depths are in the buffer when the terrain
    // draws (the engine's own order among solid nodes goes by their first texture).
    irr::scene::IMeshSceneNode* box = scene->addCubeSceneNode(10, nullptr, -1, {10, 5, 0});
    // Without lighting the box keeps its plain blue vertex colour, which the pixel checks look
    // for.
    box->setMaterialFlag(irr::video::EMF_LIGHTING, false);
    scene->getMeshManipulator()->setVertexColors(box->getMesh(), irr::video::SColor(0xFF0000FFu));
    // Hidden from the scene, so that drawAll does not draw it a second time after the terrain's
    // lines. Its transformation is updated by hand because no drawAll has yet done so for this new
    // node.
    box->setVisible(false);
    box->updateAbsolutePosition();
    driver->beginScene(true, true, irr::video::SColor(0xFF000000u | kSky));
    // Sets the view and projection for the box drawn by hand, which comes ahead of drawAll, where
    // the camera would otherwise be rendered.
    camera->OnAnimate(0);
    camera->render();
    driver->setTransform(irr::video::ETS_WORLD, box->getAbsoluteTransformation());
    driver->setMaterial(box->getMaterial(0));
    driver->drawMeshBuffer(box->getMesh()->getMeshBuffer(0));
    scene->drawAll();
    driver->endScene();
    irr::video::IImage* frame = device.Grab();
    const TerrainTree::MeshList& lines =
        c.plane ? node->PlaneLines().AlongFall : node->RoadLineBuffer(TerrainSceneNode::kCentreline);
    const irr::u32 colour = 0xFFFF00; // the along-fall lines and the centreline are both yellow
    int behind = 0, open = 0;
    for (const auto& v : LineVertices(lines)) {
      // The first vertex on the middle line gives the line's height. Its whole length is then
      // sampled from that one vertex, and the break below ends the search.
      if (std::fabs(v.Pos.X) > 0.01f)
        continue; // the line through the origin only
      for (float z = -15; z <= 15; z += 1) {
        const vector3df p(0, v.Pos.Y, z);
        const vector2df s = At(p);
        // From the eye at (30, 20, 0) a ray to (0, 0, z) is within the box's X range, 15 down to
        // 5, from half to five sixths of its way, where its Z runs from z / 2 to 5z / 6. The box
        // is 5 deep each way, so rays beyond 10 miss it and those under 3 pass well inside.
        // Samples in between are too near the box's edge to judge.
        const bool covered = std::fabs(z) < 3; // the ray from the eye passes through the box
        const bool seen = render3dtest::ColourNear(frame, s.X, s.Y, colour);
        if (covered) {
          ++behind;
          EXPECT_EQ(seen, c.plane) << c.what << " z " << z << " " << device.Keep(frame, c.what);
          // Holds in both cases: a thin line drawn over the box still leaves blue beside it. It
          // shows that the box really stands in the way, without which a visible grid line would
          // say nothing.
          EXPECT_TRUE(render3dtest::ColourNear(frame, s.X, s.Y, 0x0000FF, 3)) << "the box is in front";
        } else if (std::fabs(z) > 10) {
          ++open;
          EXPECT_TRUE(seen) << c.what << " z " << z << " " << device.Keep(frame, c.what);
        }
      }
      break;
    }
    // Both counts must be above zero, or a missing middle line would pass unnoticed. One line
    // gives 5 samples behind the box, z from -2 to 2, and 10 in the open, 11 to 15 on each side.
    EXPECT_GT(behind, 0) << c.what;
    EXPECT_GT(open, 0) << c.what;
    frame->drop();
  }
}

} // namespace terrain_node_test
