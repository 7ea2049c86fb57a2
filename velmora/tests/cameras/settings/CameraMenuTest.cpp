/*
 * Checks that a camera menu is rebuilt from the manager's current cameras on every call, with
 * command ids running upward from 727 by position. The tests enable a manager, hand it a camera
 * list, build the menu and compare the items with the manager's own mapping from command to camera
 * key. That mapping is what a chosen command relies on, so the two must agree after each rebuild.
 */
#include "velmora/cameras/CameraViewManager.h"

#include "platform/gui/Menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velmora::cameras::CameraViewManager;
using velmora::cameras::SiteCamera;

namespace {

struct Item {
  UINT command;
  std::wstring text;
  bool operator==(const Item&) const = default;
};

std::vector<Item> Items(HMENU menu)
{
  std::vector<Item> items;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    wchar_t text[128] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
    items.push_back({::GetMenuItemID(menu, i), text});
  }
  return items;
}

} // namespace

TEST(CameraMenu, RefilledFromTheCamerasEachTime)
{
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuW(menu, MF_STRING, 9000, L"left over");
  ::AppendMenuW(menu, MF_STRING, 9001, L"left over too");
  CameraViewManager manager;
  // Needed before RefreshCameras: a disabled manager ignores the list.
  manager.SetEnabled(true);
  manager.BuildCameraMenu(menu, L"<None available>");
  EXPECT_EQ(Items(menu), (std::vector<Item>{{727, L"<None available>"}}));
  EXPECT_TRUE(manager.MenuKeys().empty());
  EXPECT_EQ(manager.MenuKey(727), CameraViewManager::kNoCamera) << "the lone item opens nothing";

  manager.RefreshCameras({{11, 1, L"alpha", 0x0A000001, 80},
                          {12, 1, L"Beta", 0x0A000002, 80},
                          {13, 1, L"gamma", 0x0A000003, 80}});
  manager.BuildCameraMenu(menu, L"<None available>");
  // Names run in descending order without regard to case. By character code "alpha" would come
  // before "Beta", since 'a' is 97 and 'B' is 66.
  EXPECT_EQ(Items(menu), (std::vector<Item>{{727, L"gamma"}, {728, L"Beta"}, {729, L"alpha"}}));
  EXPECT_EQ(manager.MenuKeys(), (std::vector<std::uint32_t>{13, 12, 11}));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED), 0u);

  manager.RefreshCameras({{12, 1, L"Beta", 0x0A000002, 80}});
  manager.BuildCameraMenu(menu, L"<None available>");
  // Beta had 728 and now has 727: an id belongs to a position, not to a camera.
  EXPECT_EQ(Items(menu), (std::vector<Item>{{727, L"Beta"}}));
  EXPECT_EQ(manager.MenuKey(727), 12u);
  manager.Clear();
  ::DestroyMenu(menu);
}

// A site with more cameras than the program has commands lists as many as it has commands: a
// camera past them would take another resource's id.
TEST(CameraMenu, ListsNoMoreCamerasThanThereAreCommands)
{
  HMENU menu = ::CreatePopupMenu();
  CameraViewManager manager;
  manager.SetEnabled(true);
  std::vector<SiteCamera> cameras;
  for (std::uint32_t i = 0; i < CameraViewManager::kCameraCommands + 5; ++i)
    cameras.push_back({100 + i, 1, L"camera " + std::to_wstring(1000 + i), 0x0A000001 + i, 80});
  manager.RefreshCameras(cameras);
  manager.BuildCameraMenu(menu, L"<None available>");
  const std::vector<Item> items = Items(menu);
  ASSERT_EQ(items.size(), CameraViewManager::kCameraCommands);
  // The ids run from 727, so a last id of 826 means 100 commands; 827 is the first one past them.
  EXPECT_EQ(items.back().command, 826u);
  EXPECT_EQ(manager.MenuKey(827), CameraViewManager::kNoCamera);
  manager.Clear();
  ::DestroyMenu(menu);
}
