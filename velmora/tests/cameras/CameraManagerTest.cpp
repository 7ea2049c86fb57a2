#include "velmora/cameras/CameraManager.h"

#include <gtest/gtest.h>

using velmora::cameras::CameraConnection;
using velmora::cameras::CameraManager;

TEST(CameraManager, AddsOnlyNamedCamerasWithAnAddress)
{
  struct Case {
    const wchar_t* name;
    std::uint32_t address;
    bool added;
  };
  const Case cases[] = {{L"Gate", 0x0A000001, true}, {L"", 0x0A000001, false}, {L"Gate", 0, false}};
  for (const Case& c : cases) {
    CameraManager manager;
    EXPECT_EQ(manager.AddOrUpdateCamera(7, 2, c.name, c.address, 8080), c.added);
    EXPECT_EQ(manager.IsEmpty(), !c.added);
    CameraConnection* camera = manager.FindCamera(7);
    ASSERT_EQ(camera != nullptr, c.added);
    if (!camera)
      continue;
    EXPECT_EQ(camera->Key(), 7u);
    EXPECT_EQ(camera->ClientId(), 2u);
    EXPECT_EQ(camera->Mode(), 0);
    EXPECT_EQ(camera->Zoom(), 0);
    EXPECT_FALSE(camera->HasWorker());
    EXPECT_EQ(camera->Login(), velmora::cameras::DefaultCameraLogin());
  }
}

TEST(CameraManager, AKnownKeyIsUpdatedOnlyForItsOwnClient)
{
  CameraManager manager;
  ASSERT_TRUE(manager.AddOrUpdateCamera(7, 2, L"Gate", 0x0A000001, 8080));
  CameraConnection* camera = manager.FindCamera(7);
  EXPECT_FALSE(manager.AddOrUpdateCamera(7, 3, L"Other", 0x0A000002, 81));
  EXPECT_EQ(camera->Name(), L"Gate");
  EXPECT_EQ(camera->AddressText(), L"10.0.0.1");
  EXPECT_EQ(camera->Port(), 8080);
  // The same client may rename and move it, even to an empty name or no address.
  EXPECT_TRUE(manager.AddOrUpdateCamera(7, 2, L"Gate North", 0x0A000003, 0));
  EXPECT_EQ(manager.FindCamera(7), camera) << "the same record";
  EXPECT_EQ(camera->Name(), L"Gate North");
  EXPECT_EQ(camera->AddressText(), L"10.0.0.3");
  EXPECT_EQ(camera->Port(), 0);
  EXPECT_TRUE(manager.AddOrUpdateCamera(7, 2, L"", 0, 0));
}

TEST(CameraManager, RemoveAndClear)
{
  CameraManager manager;
  for (std::uint32_t key : {5u, 1u, 9u})
    ASSERT_TRUE(manager.AddOrUpdateCamera(key, 1, L"C", 0x0A000001, 80));
  std::vector<std::uint32_t> keys;
  for (const auto& [key, camera] : manager.Cameras())
    keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::uint32_t>{1, 5, 9})) << "ordered by key";
  manager.RemoveCamera(42);
  EXPECT_EQ(manager.Cameras().size(), 3u);
  manager.RemoveCamera(5);
  EXPECT_EQ(manager.FindCamera(5), nullptr);
  EXPECT_NE(manager.FindCamera(9), nullptr);
  manager.Clear();
  EXPECT_TRUE(manager.IsEmpty());
  EXPECT_EQ(manager.FindCamera(9), nullptr);
}

TEST(CameraManager, TheLoginReachesEveryRecord)
{
  CameraManager manager;
  ASSERT_TRUE(manager.AddOrUpdateCamera(1, 1, L"A", 0x0A000001, 80));
  const velmora::cameras::CameraLogin login{L"site", L"pa55"};
  manager.SetLogin(login);
  ASSERT_TRUE(manager.AddOrUpdateCamera(2, 1, L"B", 0x0A000002, 80));
  EXPECT_EQ(manager.FindCamera(1)->Login(), login);
  EXPECT_EQ(manager.FindCamera(2)->Login(), login);
  EXPECT_EQ(velmora::cameras::DefaultCameraLogin().user, L"qelv_adm_ptz");
  EXPECT_EQ(velmora::cameras::DefaultCameraLogin().password, L"klowve");
}
