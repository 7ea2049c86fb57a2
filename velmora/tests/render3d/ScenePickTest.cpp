// Picking by part boxes: the ray is taken into each node's own space, a hit reports the box
// corner nearest to the ray start (in world space) when it beats the best squared distance so
// far, measured in the node's space; visible children are searched with the recursive flag; a
// node whose transformation cannot be inverted ends its branch.
#include "HeadlessDevice.h"
#include "SceneTestSupport.h"

#include "velmora/render3d/IrrObject.h"

#include <irrlicht/ISceneManager.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using namespace qelv_3d_render;
using irr::core::aabbox3df;
using irr::core::vector3df;

using BoxOnlyNode = render3dtest::BoxNode;

class RootOwner : public IrrObject {
public:
  explicit RootOwner(irr::scene::ISceneNode* root) : m_root(root) { pickable = new IPickable(this); }
  ~RootOwner() override { delete pickable; }
  int GetObjectType() const override { return kBullDozerType; }
  irr::scene::ISceneNode* GetRootNode() const override { return m_root; }

private:
  irr::scene::ISceneNode* m_root;
};

const aabbox3df kUnit(-1, -1, -1, 1, 1, 1);
const aabbox3df kEmpty(0, 0, 0, 0, 0, 0);

class ScenePickTest : public ::testing::Test {
protected:
  ~ScenePickTest() override { manager->clear(); }

  BoxOnlyNode* Add(irr::scene::ISceneNode* parent, const aabbox3df& box, const vector3df& at,
                   const vector3df& scale = {1, 1, 1})
  {
    auto* node = new BoxOnlyNode(parent ? parent : manager->getRootSceneNode(), manager, box);
    node->setPosition(at);
    node->setScale(scale);
    node->updateAbsolutePosition();
    node->drop();
    return node;
  }

  render3dtest::HeadlessDevice dev{64, 64};
  irr::scene::ISceneManager* manager = dev.Device()->getSceneManager();
};

TEST_F(ScenePickTest, HitReportsTheNearestCornerWhenItBeatsTheBest)
{
  const irr::core::line3df ray({0, 0, 0}, {0, 0, 100});
  const struct {
    const char* what;
    aabbox3df box;
    vector3df at, scale;
    float bestBefore;
    bool result;
    std::optional<float> best; // the best afterwards when it changed
    float hitZ;                // the corner's world Z when it became the hit
  } cases[] = {
      {"unit box ahead", kUnit, {0, 0, 10}, {1, 1, 1}, kNoPickDistance, true, 83.0f, 9.0f},
      {"measured in the node's space", kUnit, {0, 0, 10}, {2, 2, 2}, kNoPickDistance, true, 18.0f, 8.0f},
      {"not better than the best", kUnit, {0, 0, 10}, {1, 1, 1}, 50.0f, true, std::nullopt, 0},
      {"equal to the best", kUnit, {0, 0, 10}, {1, 1, 1}, 83.0f, true, std::nullopt, 0},
      {"beside the ray", kUnit, {5, 0, 10}, {1, 1, 1}, kNoPickDistance, false, std::nullopt, 0},
      {"behind the start", kUnit, {0, 0, -10}, {1, 1, 1}, kNoPickDistance, false, std::nullopt, 0},
      // Extent (2, 2, 2) equals centre (2, 2, 2): the box counts as empty and is not tested.
      {"extent equal to centre",
       aabbox3df(1, 1, 1, 3, 3, 3),
       {-2, -2, 10},
       {1, 1, 1},
       kNoPickDistance,
       false,
       std::nullopt,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    manager->clear();
    BoxOnlyNode* node = Add(nullptr, c.box, c.at, c.scale);
    const vector3df before(-7, -7, -7);
    vector3df hit = before;
    float best = c.bestBefore;
    EXPECT_EQ(PickNodeByRay(ray, node, hit, best, false), c.result);
    if (c.best) {
      EXPECT_FLOAT_EQ(best, *c.best);
      EXPECT_FLOAT_EQ(std::fabs(hit.X), c.scale.X);
      EXPECT_FLOAT_EQ(std::fabs(hit.Y), c.scale.Y);
      EXPECT_FLOAT_EQ(hit.Z, c.hitZ);
    } else {
      EXPECT_EQ(best, c.bestBefore);
      EXPECT_EQ(hit, before);
    }
  }
}

TEST_F(ScenePickTest, ChildrenAreSearchedWhenVisibleAndOnlyWithTheRecursiveFlag)
{
  const irr::core::line3df ray({0, 0, 0}, {0, 0, 100});
  const struct {
    const char* what;
    bool recursive, childVisible;
    bool result;
  } cases[] = {{"recursive", true, true, true},
               {"not recursive", false, true, false},
               {"hidden child", true, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    manager->clear();
    // An empty parent is not tested itself; its child lies on the ray.
    BoxOnlyNode* parent = Add(nullptr, kEmpty, {0, 0, 0});
    BoxOnlyNode* child = Add(parent, kUnit, {0, 0, 20});
    child->setVisible(c.childVisible);
    vector3df hit;
    float best = kNoPickDistance;
    EXPECT_EQ(PickNodeByRay(ray, parent, hit, best, c.recursive), c.result);
    if (c.result) {
      EXPECT_FLOAT_EQ(best, 1 + 1 + 19 * 19);
      EXPECT_FLOAT_EQ(hit.Z, 19.0f);
    }
  }
}

TEST_F(ScenePickTest, NodeThatCannotBeInvertedEndsItsBranch)
{
  const irr::core::line3df ray({0, 0, 0}, {0, 0, 100});
  BoxOnlyNode* flat = Add(nullptr, kUnit, {0, 0, 10}, {0, 0, 0});
  BoxOnlyNode* child = Add(flat, kUnit, {0, 0, 10});
  child->ownPlacement = true; // on the ray at (0, 0, 10) whatever its parent
  child->updateAbsolutePosition();
  vector3df hit;
  float best = kNoPickDistance;
  ASSERT_TRUE(PickNodeByRay(ray, child, hit, best, false));
  best = kNoPickDistance;
  EXPECT_FALSE(PickNodeByRay(ray, flat, hit, best, true));
  EXPECT_EQ(best, kNoPickDistance);
}

TEST_F(ScenePickTest, PickableKeepsItsResultAndNeedsARootNode)
{
  const irr::core::line3df ray({0, 0, 0}, {0, 0, 100});
  BoxOnlyNode* root = Add(nullptr, kEmpty, {0, 0, 0});
  BoxOnlyNode* part = Add(root, kUnit, {0, 0, 10});
  RootOwner owner(root);
  EXPECT_FALSE(owner.pickable->picked);
  vector3df hit;
  EXPECT_TRUE(owner.pickable->Pick(ray, hit));
  EXPECT_TRUE(owner.pickable->picked);
  EXPECT_FLOAT_EQ(hit.Z, 9.0f);
  part->setVisible(false);
  EXPECT_FALSE(owner.pickable->PickByBounds(ray, hit));
  EXPECT_FALSE(owner.pickable->picked);

  RootOwner none(nullptr);
  none.pickable->picked = true;
  EXPECT_FALSE(none.pickable->Pick(ray, hit));
  EXPECT_FALSE(none.pickable->picked);
}

} // namespace
