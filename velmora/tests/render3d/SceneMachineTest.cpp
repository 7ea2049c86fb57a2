// The scene with machine models: the local machine's model kept for the same kind and replaced
// for another, with the selection and the focus camera on it; picking on part boxes, where a
// tie with the ground or between machines goes to the later candidate and the machine that
// carries the fixed camera is seen through; the nodes the models held given back.
#include "HeadlessDevice.h"
#include "SceneTestSupport.h"

#include "velmora/render3d/IrrCameraObject.h"
#include "velmora/render3d/IrrMachineObject.h"
#include "velmora/render3d/IrrScene.h"
#include "velmora/render3d/IrrTerrainObject.h"

#include "rigvane/dozers/BullDozer.h"
#include "rigvane/excavators/Excavator.h"

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/ITimer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace qelv_3d_render;
using irr::core::vector3df;

// Empty machines of two kinds (no sensors, no implement).
class TestDozer : public CBullDozer {
public:
  TestDozer() = default;
};
class TestExcavator : public CExcavator {
public:
  TestExcavator() = default;
};

using render3dtest::BoxNode;

// A machine model of one part: a box under the root pivot (at the scene origin unless placed),
// which is also its camera mount. The root pivot's own small box takes part in picking too.
class BoxMachine : public IrrMachineObject {
public:
  BoxMachine(IrrScene* owner, const irr::core::aabbox3df& box, const vector3df& at = {})
      : IrrMachineObject(owner, L"Box", false, L"none")
  {
    auto* part = new BoxNode(nullptr, owner->SceneManager(), box);
    MakeRoot(part);
    m_root->setPosition(at);
    part->drop();
    m_cameraMount = part;
    pickable = new IPickable(this);
    MakeCameraPoints();
    subject = new ICameraSubject(this, new MachineFixable(this), new MachineFocusable(this));
  }
  int GetObjectType() const override { return kBullDozerType; }
  void Animate(float seconds) override
  {
    if (log)
      log->push_back({this, seconds});
  }
  CString GetMachineIdentifier() const override { return L"Box"; }
  void FitToMachine(CMachine*) override {}
  void UpdateFromMachine(CMachine*) override {}
  float GetHeight() const override { return 2.0f; }

  struct Call {
    BoxMachine* object;
    float seconds;
  };
  std::vector<Call>* log = nullptr;

protected:
  void MakeCameraPoints() override
  {
    m_fixedPoint = new MachineFixedPoint(this);
    m_focalPoint = new MachineFocalPoint(this);
  }
};

// Where the tests' camera looks down from.
const vector3df kEye(0, 9, 0);

// A scene whose local and site machines a test can set directly.
class TestScene : public IrrScene {
public:
  void PutLocalMachine(IrrMachineObject* object) { m_localMachine = object; }
  void PutSiteMachine(irr::u32 client, IrrMachineObject* object)
  {
    m_siteMachines[client] = SiteMachineEntry{object, 0};
  }
};

class SceneMachineTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(scene.Init(dev.Device())); }
  void TearDown() override { scene.Shutdown(); }

  // A box from y0 to top, 8 wide and deep about the origin.
  BoxMachine* Box(float y0, float top)
  {
    return new BoxMachine(&scene, irr::core::aabbox3df(-4, y0, -4, 4, top, 4));
  }

  // The ground 20 m square about the origin at scene height 0, the camera at (0, 9, 0) looking
  // straight down; the frame drawn so the nodes' transformations and the camera's view are
  // current. Picking the screen centre then meets the ground about 9 below the eye; the boxes
  // of 8 x 8 about the ray have their nearest corners (4, top, 4) from the eye.
  void LookDown(int cameraType, IrrObject* cameraSubject)
  {
    if (!surface) {
      surface = render3dtest::FlatSquare(4990, 1990, 5010, 2010, 10.37);
      ASSERT_TRUE(scene.SetTerrainSurface(surface.get()));
    }
    ASSERT_TRUE(scene.SetCamera(cameraType, cameraSubject));
    irr::scene::ICameraSceneNode* node = scene.Camera()->Node();
    node->setPosition(kEye);
    node->setUpVector({0, 0, 1});
    node->setTarget({0, 0, 0});
    dev.Driver()->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
    scene.Render();
    dev.Driver()->endScene();
  }

  // Picks the screen centre; the ground is hit there.
  void PickCentre()
  {
    scene.Pick({160, 120});
    ASSERT_TRUE(scene.Terrain()->pickable->picked);
  }

  // The squared distance from the eye of the last ground hit, as the scene measures it.
  float GroundDistance() const
  {
    return static_cast<TerrainPickable*>(scene.Terrain()->pickable)->hitPoint.getDistanceFromSQ(kEye);
  }

  render3dtest::HeadlessDevice dev{320, 240};
  render3dtest::ProgramFolder folder{render3dtest::ArchiveFolder()};
  std::unique_ptr<CGeoSurface> surface;
  TestScene scene;
};

TEST_F(SceneMachineTest, LocalMachineIsKeptForItsKindAndReplacedForAnother)
{
  TestDozer dozer, otherDozer;
  TestExcavator excavator;
  ASSERT_TRUE(scene.SetLocalMachine(&dozer));
  IrrMachineObject* first = scene.LocalMachine();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetObjectType(), kBullDozerType);
  EXPECT_FALSE(first->IsSiteMachine());
  EXPECT_EQ(scene.Selected(), first);
  ASSERT_NE(scene.Camera(), nullptr);
  EXPECT_EQ(scene.Camera()->GetObjectType(), kFocusCameraType);
  EXPECT_EQ(scene.Camera()->GetSubject(), first);
  EXPECT_EQ(scene.CameraChoices().to_string(), "101"); // free and fixed (bits 2..0)

  IrrCameraObject* camera = scene.Camera();
  ASSERT_TRUE(scene.SetLocalMachine(&otherDozer));
  EXPECT_EQ(scene.LocalMachine(), first);
  EXPECT_EQ(scene.Camera(), camera);

  // Another kind: the old model leaves the scene, the fixed camera on it gives way to the focus
  // camera on the new one.
  ASSERT_TRUE(scene.SetCamera(kFixedCameraType, first));
  irr::scene::ISceneNode* oldRoot = first->GetRootNode();
  oldRoot->grab();
  ASSERT_TRUE(scene.SetLocalMachine(&excavator));
  IrrMachineObject* second = scene.LocalMachine();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetObjectType(), kExcavatorType);
  EXPECT_EQ(scene.Selected(), second);
  EXPECT_EQ(scene.Camera()->GetObjectType(), kFocusCameraType);
  EXPECT_EQ(scene.Camera()->GetSubject(), second);
  EXPECT_EQ(oldRoot->getParent(), nullptr);
  EXPECT_EQ(oldRoot->getReferenceCount(), 1);
  oldRoot->drop();

  // None: no model, no selection, the camera stays without a subject.
  irr::scene::ISceneNode* secondRoot = second->GetRootNode();
  secondRoot->grab();
  EXPECT_FALSE(scene.SetLocalMachine(nullptr));
  EXPECT_EQ(scene.LocalMachine(), nullptr);
  EXPECT_EQ(scene.Selected(), nullptr);
  ASSERT_NE(scene.Camera(), nullptr);
  EXPECT_EQ(scene.Camera()->GetSubject(), nullptr);
  EXPECT_EQ(secondRoot->getParent(), nullptr);
  EXPECT_EQ(secondRoot->getReferenceCount(), 1);
  secondRoot->drop();
}

// The cameras on a loaded model: the fixed camera sits on its camera mount, the focus camera
// circles it at 7.5 model heights; their views run from 2 atan2(5 h, d) down to 2 atan2(h / 4, d).
TEST_F(SceneMachineTest, CamerasFollowALoadedModelByItsHeight)
{
  TestDozer dozer;
  ASSERT_TRUE(scene.SetLocalMachine(&dozer));
  IrrMachineObject* model = scene.LocalMachine();
  const float h = model->GetHeight();
  ASSERT_GT(h, 0.0f);
  const struct {
    int type;
    float reach;
  } cases[] = {{kFixedCameraType, 30}, {kFocusCameraType, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_TRUE(scene.SetCamera(c.type, model));
    scene.Update();
    irr::scene::ICameraSceneNode* node = scene.Camera()->Node();
    const vector3df mount = model->GetFixedPoint()->GetPosition();
    if (c.type == kFixedCameraType)
      EXPECT_LT(node->getPosition().getDistanceFrom(mount), 1e-4f);
    else
      EXPECT_NEAR(node->getPosition().getDistanceFrom(mount), 7.5f * h, 1e-3f * h);
    const float widest = 2 * std::atan2(5 * h, c.reach), narrowest = 2 * std::atan2(h / 4, c.reach);
    EXPECT_NEAR(node->getFOV(), widest - (widest - narrowest) / 10, 1e-5f);
    scene.Camera()->Zoom(100);
    scene.Update();
    EXPECT_NEAR(node->getFOV(), narrowest, 1e-5f);
  }
}

TEST_F(SceneMachineTest, ShutdownGivesBackEveryModelsNodes)
{
  TestDozer dozer;
  ASSERT_TRUE(scene.SetLocalMachine(&dozer));
  BoxMachine* site = Box(-1, 2);
  scene.PutSiteMachine(5, site);
  irr::scene::ISceneNode* roots[2] = {scene.LocalMachine()->GetRootNode(), site->GetRootNode()};
  irr::scene::ISceneNode* cameraNode = scene.Camera()->Node();
  for (auto* node : roots)
    node->grab();
  cameraNode->grab();
  scene.Shutdown();
  for (auto* node : roots) {
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getReferenceCount(), 1);
    node->drop();
  }
  EXPECT_EQ(cameraNode->getParent(), nullptr);
  EXPECT_EQ(cameraNode->getReferenceCount(), 1);
  cameraNode->drop();
  EXPECT_EQ(dev.Device()->getSceneManager()->getActiveCamera(), nullptr);
}

// A part box whose nearest corner lies exactly as far from the eye as the ground hit takes the
// click; one a step farther does not; one nearer does; a buried one is met by the ray but loses.
TEST_F(SceneMachineTest, PickTakesAMachineNoFartherThanTheGround)
{
  LookDown(kFreeCameraType, nullptr);
  PickCentre();
  const float ground = GroundDistance();
  // The box top whose corner distance, computed as the scene computes it, equals the ground's.
  float tie = 2.0f;
  auto cornerDistance = [](float top) { return irr::core::vector3df(4, top, 4).getDistanceFromSQ(kEye); };
  for (int i = 0; i < 1000000 && cornerDistance(tie) != ground; ++i)
    tie = std::nextafter(tie, cornerDistance(tie) > ground ? 10.0f : -10.0f);
  ASSERT_EQ(cornerDistance(tie), ground);
  float farther = tie;
  while (cornerDistance(farther) == ground)
    farther = std::nextafter(farther, -10.0f);

  const struct {
    const char* what;
    float y0, top;
    bool selected;
  } cases[] = {{"tie", -1, tie, true},
               {"a step farther", -1, farther, false},
               {"nearer", -1, 5, true},
               {"buried", -3, -2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scene.SetLocalMachine(nullptr); // deletes the previous case's model
    BoxMachine* machine = Box(c.y0, c.top);
    scene.PutLocalMachine(machine);
    LookDown(kFreeCameraType, nullptr);
    PickCentre();
    ASSERT_EQ(GroundDistance(), ground);
    EXPECT_EQ(scene.Selected(), c.selected ? machine : nullptr);
    EXPECT_TRUE(machine->pickable->picked); // the ray meets every one of the boxes
  }
}

// Between machines at one distance the later candidate wins: the site machines after the local
// one, in ascending client id.
TEST_F(SceneMachineTest, PickTieBetweenMachinesGoesToTheLaterOne)
{
  BoxMachine* local = Box(-1, 5);
  BoxMachine* seven = Box(-1, 5);
  BoxMachine* three = Box(-1, 5);
  scene.PutLocalMachine(local);
  scene.PutSiteMachine(7, seven);
  scene.PutSiteMachine(3, three);
  LookDown(kFreeCameraType, nullptr);
  PickCentre();
  EXPECT_EQ(scene.Selected(), seven);
  EXPECT_TRUE(local->pickable->picked);
  EXPECT_TRUE(three->pickable->picked);
}

// The fixed camera sits inside its machine's model: clicks pass through that model to what lies
// behind it; with the focus camera on the same machine the model takes the click.
TEST_F(SceneMachineTest, FixedCameraSeesThroughItsOwnMachine)
{
  BoxMachine* carrier = Box(-1, 6);
  BoxMachine* behind = Box(-1, 5);
  scene.PutLocalMachine(carrier);
  scene.PutSiteMachine(1, behind);

  LookDown(kFocusCameraType, carrier);
  PickCentre();
  EXPECT_EQ(scene.Selected(), carrier);

  LookDown(kFixedCameraType, carrier);
  carrier->pickable->picked = true;
  PickCentre();
  EXPECT_EQ(scene.Selected(), behind);
  EXPECT_FALSE(carrier->pickable->picked);
}

// A click that hits no machine selects the machine the camera follows; with the free camera it
// selects nothing.
TEST_F(SceneMachineTest, ClickOnTheGroundSelectsTheFollowedMachine)
{
  BoxMachine* followed = new BoxMachine(&scene, irr::core::aabbox3df(-1, 0, -1, 1, 2, 1), {31, 0, 31});
  scene.PutLocalMachine(followed);
  LookDown(kFocusCameraType, followed);
  PickCentre();
  EXPECT_FALSE(followed->pickable->picked);
  EXPECT_EQ(scene.Selected(), followed);
  EXPECT_EQ(scene.CameraChoices().to_string(), "101");

  LookDown(kFreeCameraType, nullptr);
  PickCentre();
  EXPECT_EQ(scene.Selected(), nullptr);
}

// Every frame animates the local machine, then the site machines by ascending client id, with
// the seconds since the previous frame; the first frame measures from 0.
TEST_F(SceneMachineTest, UpdateAnimatesTheMachinesInOrderByTheElapsedTime)
{
  std::vector<BoxMachine::Call> log;
  BoxMachine* local = Box(-1, 2);
  BoxMachine* nine = Box(-1, 2);
  BoxMachine* two = Box(-1, 2);
  for (BoxMachine* m : {local, nine, two})
    m->log = &log;
  scene.PutLocalMachine(local);
  scene.PutSiteMachine(9, nine);
  scene.PutSiteMachine(2, two);

  const irr::u32 before = dev.Device()->getTimer()->getRealTime();
  scene.Update();
  const irr::u32 first = scene.LastTime();
  EXPECT_GE(first, before);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].object, local);
  EXPECT_EQ(log[1].object, two);
  EXPECT_EQ(log[2].object, nine);
  for (const auto& call : log)
    EXPECT_FLOAT_EQ(call.seconds, static_cast<float>(first) / 1000.0f);

  log.clear();
  scene.Update();
  ASSERT_EQ(log.size(), 3u);
  for (const auto& call : log)
    EXPECT_FLOAT_EQ(call.seconds, static_cast<float>(scene.LastTime() - first) / 1000.0f);
}

} // namespace
