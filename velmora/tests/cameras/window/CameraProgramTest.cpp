// The program's ties to the one camera manager: the "Site cameras" pop-up of a menu filled from
// the cameras (in menu order, "<None available>" without any), the camera commands opening
// their camera's window, a change of the site's connection closing the windows and emptying
// and disabling the manager, and the site's camera list enabling it again.
#include "velmora/cameras/CameraProgram.h"

#include "platform/mfc/Afx.h"
#include "velmora/cameras/CameraViewDlg.h"
#include "velmora/cameras/CameraViewManager.h"
#include "velmora/resources/CameraWindowResource.h"
#include "velmora/tests/support/CameraTestServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

using velmora::cameras::CameraViewManager;
using velmora::cameras::CCameraViewDlg;
using velmora::cameras::SiteCamera;
using velmora::testsupport::CameraTestServer;

std::vector<std::wstring> Items(HMENU menu, std::vector<UINT>* commands = nullptr)
{
  std::vector<std::wstring> out;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    wchar_t text[128] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
    out.emplace_back(text);
    if (commands)
      commands->push_back(::GetMenuItemID(menu, i));
  }
  return out;
}

class CameraProgram : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1024, 768);
    CCameraViewDlg::SetMessageSink([](const CString&) {});
    velmora::cameras::StartCameraViews(velmora::cameras::DefaultCameraLogin());
    manager().SetEnabled(true);
    // A menu bar's pop-up as the plan frame's: an item before the cameras' pop-up.
    site = ::CreatePopupMenu();
    cameras = ::CreatePopupMenu();
    ::AppendMenuW(site, MF_STRING, 33140, L"Connect");
    ::AppendMenuW(site, MF_POPUP, reinterpret_cast<UINT_PTR>(cameras), L"Site cameras");
    ::AppendMenuW(cameras, MF_STRING, 1, L"stale");
  }
  void TearDown() override
  {
    velmora::cameras::EndCameraViews();
    manager().SetEnabled(false);
    CCameraViewDlg::SetMessageSink({});
    ::DestroyMenu(site);
    peer.Stop();
  }
  static CameraViewManager& manager() { return CameraViewManager::Instance(); }
  SiteCamera Camera(std::uint32_t key, const wchar_t* name)
  {
    return {key, 0, name, 0x7F000001u, peer.Port()};
  }

  CameraTestServer peer;
  HMENU site = nullptr;
  HMENU cameras = nullptr;
};

TEST_F(CameraProgram, TheSiteCamerasPopUpListsTheCamerasInMenuOrder)
{
  EXPECT_TRUE(manager().IsEmpty());
  ASSERT_TRUE(velmora::cameras::FillSiteCamerasMenu(CMenu::FromHandle(site)));
  std::vector<UINT> commands;
  EXPECT_EQ(Items(cameras, &commands), std::vector<std::wstring>{L"<None available>"});
  EXPECT_EQ(commands, std::vector<UINT>{ID_CAMERA_COMMAND_FIRST});
  // The none item opens nothing.
  EXPECT_FALSE(velmora::cameras::ShowCameraCommand(ID_CAMERA_COMMAND_FIRST, nullptr));

  manager().RefreshCameras({Camera(1, L"alpha"), Camera(2, L"gamma"), Camera(3, L"Beta")});
  ASSERT_TRUE(velmora::cameras::FillSiteCamerasMenu(CMenu::FromHandle(site)));
  commands.clear();
  EXPECT_EQ(Items(cameras, &commands), (std::vector<std::wstring>{L"gamma", L"Beta", L"alpha"}));
  EXPECT_EQ(commands, (std::vector<UINT>{727, 728, 729}));
  // The site pop-up itself keeps its items; a menu without the cameras' pop-up is left alone.
  EXPECT_EQ(Items(site), (std::vector<std::wstring>{L"Connect", L"Site cameras"}));
  HMENU other = ::CreatePopupMenu();
  ::AppendMenuW(other, MF_STRING, 5, L"Site cameras"); // an item, not a pop-up
  EXPECT_FALSE(velmora::cameras::FillSiteCamerasMenu(CMenu::FromHandle(other)));
  EXPECT_EQ(Items(other), std::vector<std::wstring>{L"Site cameras"});
  ::DestroyMenu(other);
}

TEST_F(CameraProgram, ACameraCommandOpensItsCamerasWindowOnce)
{
  manager().RefreshCameras({Camera(1, L"alpha"), Camera(2, L"gamma")});
  ASSERT_TRUE(velmora::cameras::FillSiteCamerasMenu(CMenu::FromHandle(site)));
  // 728 is the second item: alpha.
  ASSERT_TRUE(velmora::cameras::ShowCameraCommand(728, nullptr));
  ASSERT_NE(manager().FindView(1), nullptr);
  EXPECT_EQ(manager().FindView(2), nullptr);
  EXPECT_TRUE(velmora::cameras::ShowCameraCommand(728, nullptr));
  EXPECT_EQ(manager().ViewCount(), 1u);
  // Past the list: nothing.
  EXPECT_FALSE(velmora::cameras::ShowCameraCommand(729, nullptr));
  EXPECT_EQ(manager().ViewCount(), 1u);
}

TEST_F(CameraProgram, AConnectionChangeClosesTheWindowsAndWaitsForTheNextCameraList)
{
  manager().RefreshCameras({Camera(1, L"alpha")});
  ASSERT_TRUE(manager().ShowCameraView(1, nullptr));
  auto* view = static_cast<velmora::cameras::CCameraViewWindow*>(manager().FindView(1));
  ASSERT_NE(view, nullptr);
  const HWND window = view->Dialog().m_hWnd;
  velmora::cameras::ResetCameraViews();
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(manager().ViewCount(), 0u);
  EXPECT_TRUE(manager().IsEmpty());
  EXPECT_FALSE(manager().Enabled());
  // Disabled: a list changes nothing until the site's next camera list.
  manager().RefreshCameras({Camera(1, L"alpha")});
  EXPECT_TRUE(manager().IsEmpty());
  velmora::cameras::OnSiteCameraList();
  EXPECT_TRUE(manager().Enabled());
}

} // namespace
