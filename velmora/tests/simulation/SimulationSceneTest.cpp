// The site machines of the 3D scene: full lists stamp the second they came in and drop the
// clients they no longer name, also when the dropped model was selected or carried the camera;
// position and configuration messages add unseen clients but never bring back removed ones; a
// client whose machine changes class gets a model of the new kind and keeps the selection and
// the camera; the focus on a client or on the first one.
#include "velmora/tests/render3d/HeadlessDevice.h"
#include "velmora/tests/simulation/ContentArchive.h"

#include "velmora/render3d/IrrCameraObject.h"
#include "velmora/render3d/IrrMachineObject.h"
#include "velmora/simulation/SimulationScene.h"

#include "rigvane/dozers/BullDozer.h"
#include "rigvane/excavators/Excavator.h"

#include <irrlicht/ICameraSceneNode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using namespace qelv_3d_render;

class TestDozer : public CBullDozer {
public:
  TestDozer() = default;
};
class TestExcavator : public CExcavator {
public:
  TestExcavator() = default;
};

class SimulationSceneTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(scene.Init(device.Device()));
    scene.SetClock([this] { return now; });
  }
  void TearDown() override { scene.Shutdown(); }

  // The client ids with a model, ascending.
  std::vector<irr::u32> Shown()
  {
    std::vector<irr::u32> ids;
    for (auto it = scene.SiteMachines().getIterator(); !it.atEnd(); it++)
      if (it->getValue().object)
        ids.push_back(it->getKey());
    return ids;
  }
  IrrMachineObject* ModelOf(irr::u32 id)
  {
    auto* node = scene.SiteMachines().find(id);
    return node ? node->getValue().object : nullptr;
  }
  std::vector<irr::u32> Removed()
  {
    std::vector<irr::u32> ids;
    for (irr::u32 i = 0; i < scene.RemovedClients().size(); ++i)
      ids.push_back(scene.RemovedClients()[i]);
    return ids;
  }

  simulation_test::ContentArchive archive;
  render3dtest::HeadlessDevice device{160, 120};
  SimulationScene scene;
  std::int64_t now = 1000;
  TestDozer dozerA, dozerB;
  TestExcavator excavator;
};

using Ids = std::vector<irr::u32>;

TEST_F(SimulationSceneTest, FullListsKeepTheClientsOfTheirSecondAndDropTheOthers)
{
  // Each step: the list's clients (id, machine or none), the clock, the models after.
  struct Step {
    const char* what;
    std::int64_t second;
    std::vector<std::pair<irr::u32, CMachine*>> list;
    Ids shown;
  };
  const std::vector<Step> steps = {
      {"two machines", 1000, {{7, &dozerA}, {3, &dozerB}}, {3, 7}},
      {"the same second without 7: both lists stamped it", 1000, {{3, &dozerB}}, {3, 7}},
      {"a later second without 7", 1001, {{3, &dozerB}}, {3}},
      {"a client without a machine is no model", 1002, {{3, &dozerB}, {9, nullptr}}, {3}},
      {"7 named again comes back", 1003, {{3, &dozerB}, {7, &dozerA}}, {3, 7}},
  };
  for (const Step& s : steps) {
    now = s.second;
    std::vector<SiteMachineNews> list;
    for (const auto& [id, machine] : s.list)
      list.push_back({id, L"Machine", machine});
    scene.SyncSiteMachines(list);
    EXPECT_EQ(Shown(), s.shown) << s.what;
    for (irr::u32 id : s.shown)
      EXPECT_EQ(scene.SiteMachines().find(id)->getValue().lastSeen, s.second) << s.what;
  }
  EXPECT_EQ(ModelOf(3)->GetObjectType(), kBullDozerType);
  EXPECT_EQ(ModelOf(3)->MachineName(), CString(L"Machine"));
  EXPECT_TRUE(ModelOf(3)->IsSiteMachine());
}

TEST_F(SimulationSceneTest, RemovedClientsComeBackOnlyWithAFullList)
{
  scene.SyncSiteMachines({{4, L"A", &dozerA}, {5, L"B", &dozerB}});
  scene.RemoveAllSiteMachines();
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(scene.SiteMachines().size(), 0u);
  EXPECT_EQ(Removed(), (Ids{4, 5}));

  // Positions and configurations of removed clients are ignored; an unseen client is added.
  scene.UpdateSiteMachinePosition({4, L"A", &dozerA});
  scene.UpdateSiteMachineConfiguration({5, L"B", &dozerB});
  scene.UpdateSiteMachinePosition({6, L"C", &excavator});
  EXPECT_EQ(Shown(), (Ids{6}));
  EXPECT_EQ(scene.SiteMachines().find(6)->getValue().lastSeen, 0);
  EXPECT_EQ(ModelOf(6)->GetObjectType(), kExcavatorType);

  // A full list that names 4 brings it back (and drops 6, which it does not name); 5 stays out.
  now = 1001;
  scene.SyncSiteMachines({{4, L"A", &dozerA}});
  EXPECT_EQ(Shown(), (Ids{4}));
  scene.UpdateSiteMachinePosition({5, L"B", &dozerB});
  EXPECT_EQ(Shown(), (Ids{4}));
  const Ids removed = Removed();
  EXPECT_EQ(std::count(removed.begin(), removed.end(), 4u), 0);
  EXPECT_EQ(std::count(removed.begin(), removed.end(), 5u), 1);
  EXPECT_EQ(std::count(removed.begin(), removed.end(), 6u), 1);
  // A listed client without a machine leaves the removed clients, without a model.
  scene.SyncSiteMachines({{4, L"A", &dozerA}, {5, L"B", nullptr}});
  scene.UpdateSiteMachinePosition({5, L"B", &dozerB});
  EXPECT_EQ(Shown(), (Ids{4, 5}));
}

TEST_F(SimulationSceneTest, ADroppedModelThatWasFollowedLeavesTheFreeCameraWhereItWas)
{
  scene.SyncSiteMachines({{2, L"A", &dozerA}, {8, L"B", &dozerB}});
  ASSERT_TRUE(scene.FocusSiteMachine(8));
  EXPECT_EQ(scene.Selected(), ModelOf(8));
  ASSERT_EQ(scene.Camera()->GetObjectType(), kFocusCameraType);
  EXPECT_EQ(scene.Camera()->GetSubject(), ModelOf(8));
  scene.Update();
  const irr::core::vector3df at = scene.Camera()->Node()->getPosition();

  now = 1001;
  scene.SyncSiteMachines({{2, L"A", &dozerA}});
  EXPECT_EQ(Shown(), (Ids{2}));
  EXPECT_EQ(scene.Selected(), nullptr);
  ASSERT_EQ(scene.Camera()->GetObjectType(), kFreeCameraType);
  EXPECT_EQ(scene.Camera()->Node()->getPosition(), at);
}

TEST_F(SimulationSceneTest, AMachineThatChangesClassGetsANewModelAndKeepsSelectionAndCamera)
{
  scene.SyncSiteMachines({{5, L"Site dozer", &dozerA}});
  ASSERT_TRUE(scene.FocusSiteMachine(5));
  // Each message kind renews the model of a client whose machine changed class.
  for (bool configuration : {false, true}) {
    CMachine* next = configuration ? static_cast<CMachine*>(&dozerA) : &excavator;
    const int type = configuration ? kBullDozerType : kExcavatorType;
    if (configuration)
      scene.UpdateSiteMachineConfiguration({5, L"ignored", next});
    else
      scene.UpdateSiteMachinePosition({5, L"ignored", next});
    IrrMachineObject* model = ModelOf(5);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetObjectType(), type);
    EXPECT_EQ(model->MachineName(), CString(L"Site dozer")) << "the old model's name is kept";
    EXPECT_EQ(scene.Selected(), model);
    EXPECT_EQ(scene.Camera()->GetObjectType(), kFocusCameraType);
    EXPECT_EQ(scene.Camera()->GetSubject(), model);
  }
}

TEST_F(SimulationSceneTest, FocusTakesTheClientOrTheLowestIdAndKeepsTheSelectionForAnUnknownOne)
{
  EXPECT_FALSE(scene.FocusSiteMachine(0)) << "no site machines";
  scene.SyncSiteMachines({{9, L"A", &dozerA}, {4, L"B", &excavator}});
  ASSERT_TRUE(scene.FocusSiteMachine(0));
  EXPECT_EQ(scene.Selected(), ModelOf(4));
  ASSERT_TRUE(scene.FocusSiteMachine(9));
  EXPECT_EQ(scene.Selected(), ModelOf(9));
  EXPECT_TRUE(scene.FocusSiteMachine(77)) << "an unknown client keeps the selection";
  EXPECT_EQ(scene.Selected(), ModelOf(9));
  EXPECT_EQ(scene.Camera()->GetSubject(), ModelOf(9));
}

} // namespace
