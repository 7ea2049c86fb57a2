// The pivot and transform scene nodes: the pivot node's fixed turning order about its pivot, the
// transform node's engine transformation, and what both draw (a tripod only with the bounding-box
// debug display; their children always, unless the node is hidden).
#include "velmora/render3d/PivotSceneNode.h"

#include "HeadlessDevice.h"
#include "TerrainTestProjection.h"

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/IMeshSceneNode.h>
#include <irrlicht/ISceneManager.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

// Named for this file alone: the test program compiles its sources in batches.
namespace pivot_node_test {

using irr::core::vector3df;
using qelv_3d_render::PivotSceneNode;
using qelv_3d_render::TransformSceneNode;
using render3dtest::HeadlessDevice;

using Matrix3 = std::array<std::array<double, 3>, 3>;

// Right-handed turns about one axis by degrees, written out from the trigonometry alone.
Matrix3 TurnX(double deg)
{
  const double c = std::cos(deg * M_PI / 180), s = std::sin(deg * M_PI / 180);
  // Points are column vectors here, so TurnX(90) takes (0, 0, 1) to (0, -1, 0), the same result
  // the pitch case below expects of the node.
  return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}
// The minus sign sits in the bottom row, unlike in the X and Z turns: TurnY(90) takes (1, 0, 0) to
// (0, 0, -1).
Matrix3 TurnY(double deg)
{
  const double c = std::cos(deg * M_PI / 180), s = std::sin(deg * M_PI / 180);
  return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}
Matrix3 TurnZ(double deg)
{
  const double c = std::cos(deg * M_PI / 180), s = std::sin(deg * M_PI / 180);
  return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}
// The right-hand factor reaches the point first: Times(a, b) applied to p turns p by b, then by a.
Matrix3 Times(const Matrix3& a, const Matrix3& b)
{
  // The braces zero the matrix, which the loop needs because it adds into each element.
  Matrix3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        r[i][j] += a[i][k] * b[k][j];
  return r;
}
vector3df Apply(const Matrix3& m, const vector3df& p)
{
  const double v[3] = {p.X, p.Y, p.Z};
  double r[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      r[i] += m[i][k] * v[k];
  return {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2])};
}

// The point is taken by value because transformVect overwrites its argument; the caller's point
// stays as it was.
vector3df Transformed(const irr::core::matrix4& m, vector3df p)
{
  m.transformVect(p);
  return p;
}

void ExpectNear(const vector3df& got, const vector3df& want, const char* what)
{
  EXPECT_NEAR(got.X, want.X, 1e-4) << what;
  EXPECT_NEAR(got.Y, want.Y, 1e-4) << what;
  EXPECT_NEAR(got.Z, want.Z, 1e-4) << what;
}

class PivotSceneNodeTest : public ::testing::Test {
protected:
  // Must stay declared before the scene pointer, whose initialiser already uses the device.
  HeadlessDevice device{160, 120};
  // Borrowed from the device, so it is never dropped here.
  irr::scene::ISceneManager* scene = device.Device()->getSceneManager();
};

TEST_F(PivotSceneNodeTest, StartsAsTheEngineNodeWithATinyBoxAndOneUnlitMaterial)
{
  auto* pivot = new PivotSceneNode(scene->getRootSceneNode(), scene);
  auto* transform = new TransformSceneNode(scene->getRootSceneNode(), scene);
  for (irr::scene::ISceneNode* node :
       {static_cast<irr::scene::ISceneNode*>(pivot), static_cast<irr::scene::ISceneNode*>(transform)}) {
    EXPECT_EQ(node->getID(), -1);
    EXPECT_EQ(node->getPosition(), vector3df(0, 0, 0));
    EXPECT_EQ(node->getRotation(), vector3df(0, 0, 0));
    EXPECT_EQ(node->getScale(), vector3df(1, 1, 1));
    EXPECT_EQ(node->getBoundingBox().MinEdge, vector3df(-0.01f, -0.01f, -0.01f));
    EXPECT_EQ(node->getBoundingBox().MaxEdge, vector3df(0.01f, 0.01f, 0.01f));
    EXPECT_EQ(node->getMaterialCount(), 1u);
    EXPECT_EQ(&node->getMaterial(0), &node->getMaterial(5)) << "one material whatever the index";
    EXPECT_FALSE(node->getMaterial(0).Lighting);
    // The box is just 0.02 across, while the drawing test below finds the tripod 0.5 local units
    // out, so culling by the box could lose axes that are in view.
    EXPECT_EQ(node->getAutomaticCulling(), irr::scene::EAC_OFF);
    EXPECT_EQ(node->getReferenceCount(), 2) << "ours and the parent's";
    node->drop();
  }
  // Reading the node after the drop is valid because the root still holds its own reference.
  EXPECT_EQ(pivot->Pivot, vector3df(0, 0, 0));
}

// With unit scale, the expected point is turn(point - pivot) + pivot + position. For the third
// case, (0, 0, 3) lies (0, 0, 1) from the pivot, turns to (0, 0, -1), and adding (0, 0, 2) and (1,
// 2, 3) gives (1, 2, 4).
TEST_F(PivotSceneNodeTest, TurnsAboutItsPivotInItsOwnOrderAndScalesAlongTheParentsAxes)
{
  struct Case {
    const char* what;
    vector3df position, rotation, scale, pivot, point, expected;
  };
  // Each case turns about at most one axis, so the order of the turns does not show here. Scaling
  // before turning would make the fifth case (0, 0, -2) instead of (0, 0, -1).
  const Case cases[] = {
      {"heading 90: the engine's turn of (1,0,0) about Y",
       {5, 6, 7},
       {0, 90, 0},
       {1, 1, 1},
       {0, 0, 0},
       {1, 0, 0},
       {5, 6, 6}},
      {"the pivot stays put when turned about it",
       {1, 2, 3},
       {0, 180, 0},
       {1, 1, 1},
       {0, 0, 2},
       {0, 0, 2},
       {1, 2, 5}},
      {"a point beside the pivot swings round it",
       {1, 2, 3},
       {0, 180, 0},
       {1, 1, 1},
       {0, 0, 2},
       {0, 0, 3},
       {1, 2, 4}},
      {"no turn: scaled then moved", {1, 2, 3}, {0, 0, 0}, {2, 3, 4}, {0, 0, 0}, {1, 1, 1}, {3, 5, 7}},
      // Turned first, then stretched along the parent's X, which the turned point no longer has.
      {"scale along the parent's axes", {0, 0, 0}, {0, 90, 0}, {2, 1, 1}, {0, 0, 0}, {1, 0, 0}, {0, 0, -1}},
      {"pitch 90 lifts the node's Z onto the parent's -Y",
       {0, 0, 0},
       {90, 0, 0},
       {1, 1, 1},
       {0, 0, 0},
       {0, 0, 1},
       {0, -1, 0}},
  };
  auto* node = new PivotSceneNode(scene->getRootSceneNode(), scene);
  // One node serves all the cases, so each must set all four values or it would inherit those of
  // the case before.
  for (const Case& c : cases) {
    node->setPosition(c.position);
    node->setRotation(c.rotation);
    node->setScale(c.scale);
    // Pivot is a plain member with no setter call, so the matrix requested next has to reflect the
    // new value by itself.
    node->Pivot = c.pivot;
    ExpectNear(Transformed(node->getRelativeTransformation(), c.point), c.expected, c.what);
  }
  node->drop();
}

TEST_F(PivotSceneNodeTest, ComposesHeadingAfterPitchAfterRoll)
{
  auto* pivot = new PivotSceneNode(scene->getRootSceneNode(), scene);
  auto* engine = new TransformSceneNode(scene->getRootSceneNode(), scene);
  // Three different non-zero angles make the turning order visible; scale is left at one to keep
  // it out of the result.
  const vector3df position(10, -4, 2), rotation(10, 20, 30), pivotPoint(0.5f, 1, -2);
  pivot->setPosition(position);
  pivot->setRotation(rotation);
  pivot->Pivot = pivotPoint;
  engine->setPosition(position);
  engine->setRotation(rotation);
  // Read from the right: roll 30 about Z, then pitch 10 about X, then heading 20 about Y.
  const Matrix3 turn = Times(Times(TurnY(20), TurnX(10)), TurnZ(30));
  bool differsFromEngine = false;
  // These four points do not lie in one plane, so agreement on them fixes the whole
  // transformation, translation included.
  for (const vector3df& p :
       {vector3df(1, 0, 0), vector3df(0, 1, 0), vector3df(0, 0, 1), vector3df(3, -2, 5)}) {
    // For (1, 0, 0) the turn acts on (0.5, -1, 2), and (10.5, -3, 0) is added afterwards.
    const vector3df expected = Apply(turn, p - pivotPoint) + position + pivotPoint;
    ExpectNear(Transformed(pivot->getRelativeTransformation(), p), expected,
               "Ry(20) Rx(10) Rz(30) about the pivot");
    // The transform node has no pivot, so the pivot is left out here and a difference comes from
    // the turning order alone. The 1e-3 threshold is ten times the tolerance used for equality,
    // and one differing point is enough.
    const vector3df plain = Apply(turn, p) + position;
    differsFromEngine |= Transformed(engine->getRelativeTransformation(), p).getDistanceFrom(plain) > 1e-3f;
  }
  EXPECT_TRUE(differsFromEngine) << "the engine's own order is another composition";
  // The transform node keeps the engine's transformation as it is.
  irr::core::matrix4 own;
  own.setRotationDegrees(rotation);
  own.setTranslation(position);
  ExpectNear(Transformed(engine->getRelativeTransformation(), {3, -2, 5}), Transformed(own, {3, -2, 5}),
             "engine transformation");
  pivot->drop();
  engine->drop();
}

// A frame of a scene of the two nodes side by side, each over a child cube, with a camera on
// them; returns the screenshot (one reference).
class PivotSceneNodeDrawing : public PivotSceneNodeTest {
protected:
  static constexpr irr::u32 kBackground = 0x102030;

  void SetUp() override
  {
    // The view runs along +Z but is offset from both nodes, so their Z axes are seen at an angle
    // instead of end on.
    camera = scene->addCameraSceneNode(nullptr, {5, 5, -30}, {5, 5, 0});
    nodes[0] = new PivotSceneNode(scene->getRootSceneNode(), scene);
    nodes[1] = new TransformSceneNode(scene->getRootSceneNode(), scene);
    for (int i = 0; i < 2; ++i) {
      // The scale carries over to the child: a 0.2 cube at local (0.5, 0.5, 0) becomes 2 across,
      // centred at (5, 5, 0) from its node.
      nodes[i]->setScale({10, 10, 10});
      nodes[i]->setPosition({i == 0 ? 0.0f : -12.0f, 0, 0});
      cubes[i] = scene->addCubeSceneNode(0.2f, nodes[i], -1, {0.5f, 0.5f, 0});
      cubes[i]->setMaterialFlag(irr::video::EMF_LIGHTING, false);
    }
  }
  // Drops just the references taken by new in SetUp; the camera and cubes came from add calls and
  // belong to the scene.
  void TearDown() override
  {
    for (auto* node : nodes)
      node->drop();
  }
  irr::video::IImage* Frame()
  {
    // Clearing both colour and depth keeps an earlier frame in the same test from showing through.
    device.Driver()->beginScene(true, true, irr::video::SColor(0xFF000000u | kBackground));
    scene->drawAll();
    device.Driver()->endScene();
    return device.Grab();
  }
  // The size must match the one given to the device, or the projected points miss the pixels they
  // stand for.
  irr::core::vector2df At(const vector3df& p) { return render3dtest::Project(*camera, p, 160, 120); }

  irr::scene::ICameraSceneNode* camera = nullptr;
  irr::scene::ISceneNode* nodes[2] = {};
  irr::scene::IMeshSceneNode* cubes[2] = {};
};

TEST_F(PivotSceneNodeDrawing, DrawsATripodOnlyWithTheBoundingBoxDebugDisplay)
{
  struct Axis {
    vector3df halfway;
    irr::u32 rgb;
  };
  // Halfway points in world units from the node: local 0.5 times the scale of 10.
  const Axis axes[] = {{{5, 0, 0}, 0xFF0000}, {{0, 5, 0}, 0xFFFF00}, {{0, 0, 5}, 0x0000FF}};
  for (bool debug : {false, true}) {
    for (auto* node : nodes)
      node->setDebugDataVisible(debug ? irr::scene::EDS_BBOX : irr::scene::EDS_OFF);
    irr::video::IImage* frame = Frame();
    for (int n = 0; n < 2; ++n) {
      const vector3df offset = nodes[n]->getPosition();
      for (const Axis& axis : axes) {
        const auto p = At(axis.halfway + offset);
        // Comparing with debug checks both ways: the colour must be absent in the first pass and
        // present in the second.
        EXPECT_EQ(render3dtest::ColourNear(frame, p.X, p.Y, axis.rgb), debug)
            << "node " << n << " axis colour " << std::hex << axis.rgb << " " << device.Keep(frame, "tripod");
      }
      // The child cube is drawn either way (an unlit cube is white).
      const auto c = At(offset + vector3df(5, 5, 0));
      EXPECT_TRUE(render3dtest::ColourNear(frame, c.X, c.Y, 0xFFFFFF, 0))
          << "child of node " << n << " " << device.Keep(frame, "child");
    }
    frame->drop();
  }
}

TEST_F(PivotSceneNodeDrawing, AHiddenNodeHidesItsWholeSubtree)
{
  // The debug display is switched on so that a tripod would be drawn if hiding failed to stop it.
  for (auto* node : nodes)
    node->setDebugDataVisible(irr::scene::EDS_BBOX);
  nodes[0]->setVisible(false);
  nodes[1]->setVisible(false);
  irr::video::IImage* frame = Frame();
  for (int n = 0; n < 2; ++n) {
    const vector3df offset = nodes[n]->getPosition();
    // The cube itself is never hidden, so background here shows that its parent's flag covers it.
    const auto c = At(offset + vector3df(5, 5, 0));
    EXPECT_TRUE(render3dtest::ColourNear(frame, c.X, c.Y, kBackground, 0)) << device.Keep(frame, "hidden");
    // The spot where the tripod test finds the X axis when the node is visible.
    const auto x = At(offset + vector3df(5, 0, 0));
    EXPECT_TRUE(render3dtest::ColourNear(frame, x.X, x.Y, kBackground, 0)) << device.Keep(frame, "hidden");
  }
  frame->drop();
}

} // namespace pivot_node_test
