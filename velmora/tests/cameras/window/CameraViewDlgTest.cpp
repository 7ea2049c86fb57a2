// The camera window on the window layer's off-screen display against the camera on loopback,
// opened by the camera manager as the program opens it: the live video shows the camera's frame
// colour, the caption is the camera's name, a click and the wheel on the video and the PTZ
// panel's buttons steer the camera,
// a drag sends at most one centre command per drag period (test clock), the control's error is
// told, a snapshot and a recording of the Stream page are written to the user's folders, Enter
// and Escape close nothing and both the close button and the close box take the
// window away cleanly.
#include "velmora/cameras/CameraViewDlg.h"

#include "platform/base/Path.h"
#include "platform/gui/Input.h"
#include "platform/media/MediaControl.h"
#include "platform/mfc/WinApp.h"
#include "testsupport/ModalScript.h"
#include "testsupport/WaitFor.h"
#include "velmora/cameras/CameraReply.h"
#include "velmora/cameras/FolderDlg.h"
#include "velmora/resources/CameraWindowResource.h"
#include "velmora/tests/support/CameraTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <unistd.h>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

using velmora::cameras::CameraConnection;
using velmora::cameras::CaptureFolders;
using velmora::cameras::CCameraViewStreamSettingsDlg;
using velmora::cameras::CameraViewManager;
using velmora::cameras::CCameraViewDlg;
using velmora::cameras::CCameraViewPresetsDlg;
using velmora::cameras::CCameraViewWindow;
using velmora::testsupport::CameraTestServer;

constexpr std::uint32_t kKey = 41;
constexpr int kScreenWidth = 1024, kScreenHeight = 768;
// The selector's pages, in its order.
constexpr int kPresetsPage = 0, kControlPanelPage = 1, kStreamPage = 2;

// Serves the window thread's messages as the program's loop does (the windows' own translation
// first: the video's mouse goes to its window that way) until `done` holds or the time is up.
template <class F> bool ServeUntil(F done, DWORD timeoutMs = 10000)
{
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > timeoutMs)
      return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (AfxPreTranslateMessage(&msg))
        continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  return true;
}
// The queue served once: what the test injected has been handled.
void Serve()
{
  ServeUntil([] { return false; }, 30);
}

// The drag timer's counter: the test moves it.
LONGLONG g_counter = 0;
LONGLONG TestCounter()
{
  return g_counter;
}

bool Near(COLORREF c, int r, int g, int b)
{
  return std::abs(GetRValue(c) - r) <= 8 && std::abs(GetGValue(c) - g) <= 8 &&
         std::abs(GetBValue(c) - b) <= 8;
}

class CameraWindow : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(kScreenWidth, kScreenHeight);
    platform::gui::ResetInputState();
    CCameraViewDlg::SetMessageSink([this](const CString& text) { told.push_back(text); });
    peer.SetFrameColour(200, 40, 30, 64, 48);
    platform::net::InternetLimits limits;
    limits.connectTimeoutMs = 2000;
    limits.requestTimeoutMs = 5000;
    manager.SetLimits(limits);
    manager.SetViewFactory(velmora::cameras::CameraWindowFactory(manager));
    manager.SetEnabled(true);
    manager.RefreshCameras({{kKey, 0, CString(L"Gate north"), 0x7F000001u, peer.Port()}});
  }
  void TearDown() override
  {
    manager.Clear();
    Serve(); // the last posted messages go to no window
    CCameraViewDlg::SetMessageSink({});
    CCameraViewPresetsDlg::SetNameAsker({});
    CCameraViewStreamSettingsDlg::SetFolderAsker({});
    platform::mfc::SetMessageBoxHook({});
    platform::gui::ResetInputState();
    peer.Stop();
  }

  CCameraViewDlg* Open()
  {
    if (!manager.ShowCameraView(kKey, nullptr))
      return nullptr;
    auto* view = static_cast<CCameraViewWindow*>(manager.FindView(kKey));
    return view ? &view->Dialog() : nullptr;
  }
  HWND Video(CCameraViewDlg* window) { return ::GetDlgItem(window->m_hWnd, IDC_CAMERA_VIDEO); }
  COLORREF Pixel(HWND window, int x, int y)
  {
    ::UpdateWindow(window);
    HDC dc = ::GetDC(window);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(window, dc);
    return c;
  }
  POINT OnScreen(HWND window, int x, int y)
  {
    POINT p{x, y};
    ::ClientToScreen(window, &p);
    return p;
  }
  // The steering requests the camera took, in order (not the connection check and the queries).
  std::vector<std::string> PtzPaths() const
  {
    std::vector<std::string> out;
    for (const std::string& path : peer.Paths())
      if (path.rfind("camera-cgi/com/ptz.cgi?", 0) == 0 && path.find("query=") == std::string::npos &&
          path.find("info=") == std::string::npos)
        out.push_back(path.substr(std::string("camera-cgi/com/ptz.cgi?").size()));
    return out;
  }
  bool PtzPathsAre(const std::vector<std::string>& expected)
  {
    const bool ok = ServeUntil([&] { return PtzPaths().size() >= expected.size(); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(PtzPaths(), expected);
    return ok && PtzPaths() == expected;
  }

  // The selector shows its page at `index` as a user's choice in its list does.
  void ShowPage(CCameraViewDlg* window, int index)
  {
    CComboBox& combo = window->Pages().Combo();
    combo.SetCurSel(index);
    ::SendMessageW(window->Pages().m_hWnd, WM_COMMAND, MAKEWPARAM(CComboSelDlgCtrl::kComboId, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(combo.m_hWnd));
    Serve();
  }
  CameraTestServer peer;
  CameraViewManager manager;
  std::vector<CString> told;
};

TEST_F(CameraWindow, ShowsTheCamerasVideoUnderItsNameCentredOnTheScreen)
{
  CCameraViewDlg* window = Open();
  ASSERT_NE(window, nullptr);
  CString caption;
  window->GetWindowText(caption);
  EXPECT_EQ(caption, CString(L"Gate north"));
  EXPECT_TRUE(window->IsWindowVisible());
  CRect r;
  window->GetWindowRect(&r);
  EXPECT_EQ(r.left, kScreenWidth / 2 - r.Width() / 2);
  EXPECT_EQ(r.top, kScreenHeight / 2 - r.Height() / 2);
  // The peer's 64 x 48 frames give the aspect 4/3 from its resolution as well.
  HWND video = Video(window);
  RECT v{};
  ::GetClientRect(video, &v);
  ASSERT_GT(v.right, 20);
  ASSERT_GT(v.bottom, 20);
  EXPECT_TRUE(ServeUntil([&] {
    return Near(Pixel(video, 2, 2), 200, 40, 30) &&
           Near(Pixel(video, v.right / 2, v.bottom / 2), 200, 40, 30) &&
           Near(Pixel(video, v.right - 3, v.bottom - 3), 200, 40, 30);
  })) << std::hex
      << Pixel(video, v.right / 2, v.bottom / 2);
  // The stream was asked at the camera's CGI, after the login's challenge.
  const std::vector<std::string> paths = peer.Paths();
  EXPECT_NE(std::find(paths.begin(), paths.end(), "camera-cgi/mjpg/video.cgi"), paths.end());
  EXPECT_TRUE(told.empty()) << CStringA(told.front()).GetString();
  // Opening it again brings the same window up.
  EXPECT_TRUE(manager.ShowCameraView(kKey, nullptr));
  EXPECT_EQ(manager.ViewCount(), 1u);
}

TEST_F(CameraWindow, AClickAndTheWheelOnTheVideoSteerTheCamera)
{
  CCameraViewDlg* window = Open();
  ASSERT_NE(window, nullptr);
  HWND video = Video(window);
  RECT v{};
  ::GetClientRect(video, &v);
  Serve();
  const POINT click = OnScreen(video, 30, 20);
  platform::gui::InjectClick(click.x, click.y);
  const std::string centre =
      "center=30,20&imagewidth=" + std::to_string(v.right) + "&imageheight=" + std::to_string(v.bottom);
  ASSERT_TRUE(PtzPathsAre({centre}));

  CameraConnection* camera = manager.FindCamera(kKey);
  struct Turn {
    int delta;
    int direction;
  };
  std::vector<std::string> expected{centre};
  for (const Turn turn : {Turn{120, 1}, Turn{-120, -1}, Turn{0, -1}}) {
    const int level = velmora::cameras::SteppedZoomLevel(camera->Zoom(), turn.direction);
    platform::gui::InjectWheel(click.x, click.y, turn.delta);
    expected.push_back("zoom=" + std::to_string(velmora::cameras::ZoomValueForLevel(level)));
    ASSERT_TRUE(PtzPathsAre(expected)) << turn.delta;
  }
  // The control never saw the mouse: the camera's mode is back to its own after each command.
  EXPECT_EQ(camera->Mode(), 0);
}

TEST_F(CameraWindow, ThePtzButtonsMoveAndZoomTheCameraOneStep)
{
  CCameraViewDlg* window = Open();
  ASSERT_NE(window, nullptr);
  HWND panel = window->Ptz().m_hWnd;
  ASSERT_NE(panel, nullptr);
  // The panel lies beside the video, inside the window.
  RECT video{}, ptz{}, client{};
  ::GetWindowRect(Video(window), &video);
  ::GetWindowRect(panel, &ptz);
  window->GetWindowRect(&client);
  EXPECT_GE(ptz.left, video.right);
  EXPECT_LE(ptz.right, client.right);
  EXPECT_LE(ptz.bottom, client.bottom);
  CameraConnection* camera = manager.FindCamera(kKey);
  struct Press {
    int button;
    int zoomDirection; // 0: a move
    const char* move;
  };
  const Press presses[] = {{IDC_CAMERA_PTZ_LEFT, 0, "left"}, {IDC_CAMERA_PTZ_RIGHT, 0, "right"},
                           {IDC_CAMERA_PTZ_UP, 0, "up"},     {IDC_CAMERA_PTZ_DOWN, 0, "down"},
                           {IDC_CAMERA_PTZ_IN, 1, nullptr},  {IDC_CAMERA_PTZ_OUT, -1, nullptr}};
  std::vector<std::string> expected;
  for (const Press& press : presses) {
    if (press.move)
      expected.push_back(std::string("move=") + press.move);
    else
      expected.push_back("zoom=" +
                         std::to_string(velmora::cameras::ZoomValueForLevel(
                             velmora::cameras::SteppedZoomLevel(camera->Zoom(), press.zoomDirection))));
    RECT r{};
    ::GetWindowRect(::GetDlgItem(panel, press.button), &r);
    platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_TRUE(PtzPathsAre(expected)) << press.button;
  }
}

TEST_F(CameraWindow, TheControlPanelShowsTheCamerasSettingsAndSendsAClickAtOnce)
{
  peer.SetPosition("autofocus", "off");
  peer.SetPosition("autoiris", "on");
  peer.SetParameter("PTZ.Various.V1.BackLight", "true");
  CCameraViewDlg* window = Open();
  ASSERT_NE(window, nullptr);
  ShowPage(window, kControlPanelPage);
  HWND page = window->ControlPanel().m_hWnd;
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(::IsWindowVisible(page));
  EXPECT_FALSE(::IsWindowVisible(window->Stream().m_hWnd));
  auto checked = [&](int id) {
    return ::SendMessageW(::GetDlgItem(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
  };
  struct Pair {
    int on, off;
    bool shown; // as the camera reported it
  };
  for (const Pair pair : {Pair{IDC_CAMERA_FOCUS_ON, IDC_CAMERA_FOCUS_OFF, false},
                          Pair{IDC_CAMERA_IRIS_ON, IDC_CAMERA_IRIS_OFF, true},
                          Pair{IDC_CAMERA_BACKLIGHT_ON, IDC_CAMERA_BACKLIGHT_OFF, true}}) {
    EXPECT_EQ(checked(pair.on), pair.shown) << pair.on;
    EXPECT_EQ(checked(pair.off), !pair.shown) << pair.off;
  }
  struct Click {
    int button;
    const char* path;
  };
  const Click clicks[] = {{IDC_CAMERA_FOCUS_ON, "camera-cgi/com/ptz.cgi?autofocus=on"},
                          {IDC_CAMERA_IRIS_OFF, "camera-cgi/com/ptz.cgi?autoiris=off"},
                          {IDC_CAMERA_BACKLIGHT_OFF,
                           "camera-cgi/operator/param.cgi?action=update&PTZ.Various.V1.BackLight=false"}};
  for (const Click& click : clicks) {
    RECT r{};
    ::GetWindowRect(::GetDlgItem(page, click.button), &r);
    platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Serve();
    // The last request but the video's.
    std::vector<std::string> paths = peer.Paths();
    std::erase(paths, std::string("camera-cgi/mjpg/video.cgi"));
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.back(), click.path);
    EXPECT_TRUE(checked(click.button)) << click.button;
  }
  EXPECT_EQ(peer.Position("autofocus"), "on");
  EXPECT_EQ(peer.Position("autoiris"), "off");
  EXPECT_EQ(peer.Parameter("PTZ.Various.V1.BackLight"), "false");
}

TEST_F(CameraWindow, ThePresetsPageListsAddsDeletesAndGoesHomeOnTheCamera)
{
  peer.SetPresets({{1, "Gate"}, {2, "Pit"}}, 2);
  std::vector<std::wstring> asked;
  int answer = IDYES;
  platform::mfc::SetMessageBoxHook([&](HWND, LPCWSTR text, LPCWSTR, UINT) {
    asked.emplace_back(text);
    return answer;
  });
  // The name the user types in the preset dialog.
  CCameraViewPresetsDlg::SetNameAsker([](bool add, CString& name, bool& home, CWnd*) {
    EXPECT_TRUE(add);
    name = L"gate";
    home = false;
    return true;
  });
  CCameraViewDlg* window = Open();
  ASSERT_NE(window, nullptr);
  ShowPage(window, kPresetsPage);
  HWND page = window->Presets().m_hWnd;
  ASSERT_TRUE(::IsWindowVisible(page));
  HWND list = ::GetDlgItem(page, IDC_CAMERA_PRESET_LIST);
  auto entries = [&] {
    std::vector<std::wstring> out;
    for (int i = 0; i < ::SendMessageW(list, CB_GETCOUNT, 0, 0); ++i) {
      wchar_t text[64] = {};
      ::SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      out.emplace_back(text);
    }
    return out;
  };
  auto enabled = [&](int id) { return ::IsWindowEnabled(::GetDlgItem(page, id)) != FALSE; };
  auto press = [&](int id) {
    RECT r{};
    ::GetWindowRect(::GetDlgItem(page, id), &r);
    platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Serve();
  };
  EXPECT_EQ(entries(), (std::vector<std::wstring>{L"Gate", L"Pit (H)"}));
  EXPECT_FALSE(enabled(IDC_CAMERA_PRESET_MODIFY));
  EXPECT_FALSE(enabled(IDC_CAMERA_PRESET_DELETE));
  EXPECT_TRUE(enabled(IDC_CAMERA_PRESET_HOME));

  // Adding a listed name in another case overwrites the listed preset in its own case.
  press(IDC_CAMERA_PRESET_ADD);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], L"A preset with this name already exists.  Overwrite?");
  EXPECT_EQ(entries(), (std::vector<std::wstring>{L"Gate", L"Pit (H)"}));
  auto sent = [&](const std::string& path) {
    const std::vector<std::string> paths = peer.Paths();
    return std::find(paths.begin(), paths.end(), path) != paths.end();
  };
  EXPECT_TRUE(sent("camera-cgi/com/ptz.cgi?setserverpresetname=Gate"));
  EXPECT_FALSE(sent("camera-cgi/com/ptz.cgi?setserverpresetname=gate"));
  EXPECT_TRUE(enabled(IDC_CAMERA_PRESET_MODIFY));
  EXPECT_TRUE(enabled(IDC_CAMERA_PRESET_DELETE));

  // Deleting: the camera goes to the preset first, even when the user then says No.
  answer = IDNO;
  press(IDC_CAMERA_PRESET_DELETE);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1], L"Please confirm deletion of preset:  'Gate'");
  EXPECT_TRUE(sent("camera-cgi/com/ptz.cgi?gotoserverpresetname=Gate"));
  EXPECT_EQ(peer.Presets().size(), 2u);
  answer = IDYES;
  press(IDC_CAMERA_PRESET_DELETE);
  EXPECT_EQ(entries(), std::vector<std::wstring>{L"Pit (H)"});
  ASSERT_EQ(peer.Presets().size(), 1u);
  EXPECT_EQ(peer.Presets()[0].name, "Pit");

  // Go Home selects the home entry.
  press(IDC_CAMERA_PRESET_HOME);
  EXPECT_EQ(::SendMessageW(list, CB_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(sent("camera-cgi/com/ptz.cgi?move=home"));
}

// The site's camera list that no longer names the camera closes its window and forgets the
// camera; it may come while the Presets page waits for the user in its name dialog (which goes
// with the window) or in a question, and the page then goes with its window: nothing more is sent
// to the camera and the page touches nothing of itself once the answer comes. The list comes from
// inside the dialog or the question, as the site's notice comes through their message loops.
TEST_F(CameraWindow, ACameraListWithoutTheCameraWhileThePresetsPageAsksTakesThePageAwayCleanly)
{
  struct Case {
    const char* name;
    int button;
    bool selectFirst; // Modify and Delete work on the chosen entry
    bool inQuestion; // the list comes in the question (Add asks it for a listed name), not in the name dialog
  };
  for (const Case c : {Case{"the name dialog of Add", IDC_CAMERA_PRESET_ADD, false, false},
                       Case{"the name dialog of Modify", IDC_CAMERA_PRESET_MODIFY, true, false},
                       Case{"the overwrite question of Add", IDC_CAMERA_PRESET_ADD, false, true},
                       Case{"the question of Delete", IDC_CAMERA_PRESET_DELETE, true, true}}) {
    manager.RefreshCameras({{kKey, 0, CString(L"Gate north"), 0x7F000001u, peer.Port()}});
    peer.SetPresets({{1, "Gate"}, {2, "Pit"}}, 2);
    // The site's next camera list, without this camera.
    const auto cameraListWithoutIt = [&] { manager.RefreshCameras({}); };
    CCameraViewPresetsDlg::SetNameAsker([&](bool, CString& name, bool& home, CWnd*) {
      if (!c.inQuestion) {
        cameraListWithoutIt();
        return false;
      }
      name = L"gate";
      home = false;
      return true;
    });
    int questions = 0;
    platform::mfc::SetMessageBoxHook([&](HWND, LPCWSTR, LPCWSTR, UINT) {
      ++questions;
      cameraListWithoutIt();
      return IDYES;
    });
    CCameraViewDlg* window = Open();
    ASSERT_NE(window, nullptr) << c.name;
    const HWND hwnd = window->m_hWnd;
    ShowPage(window, kPresetsPage);
    const HWND page = window->Presets().m_hWnd;
    const HWND list = ::GetDlgItem(page, IDC_CAMERA_PRESET_LIST);
    if (c.selectFirst) {
      ::SendMessageW(list, CB_SETCURSEL, 0, 0);
      ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_CAMERA_PRESET_LIST, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(list));
      Serve();
    }
    const HWND button = ::GetDlgItem(page, c.button);
    ASSERT_TRUE(::IsWindowEnabled(button)) << c.name;
    const std::size_t sentBefore = peer.Paths().size();
    RECT r{};
    ::GetWindowRect(button, &r);
    platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_TRUE(ServeUntil([&] { return manager.ViewCount() == 0 && !::IsWindow(hwnd); })) << c.name;
    EXPECT_EQ(questions, c.inQuestion ? 1 : 0) << c.name;
    EXPECT_EQ(manager.FindCamera(kKey), nullptr) << c.name;
    const std::vector<std::string> paths = peer.Paths();
    for (std::size_t i = sentBefore; i < paths.size(); ++i) {
      EXPECT_EQ(paths[i].find("setserverpresetname"), std::string::npos) << c.name << ": " << paths[i];
      EXPECT_EQ(paths[i].find("removeserverpresetname"), std::string::npos) << c.name << ": " << paths[i];
    }
  }
}

TEST_F(CameraWindow, ADragSendsOneCentreCommandPerDragPeriod)
{
  CCameraViewDlg* window = Open();
  ASSERT_NE(window, nullptr);
  g_counter = 1'000'000;
  window->Steering().SetCounter(&TestCounter);
  HWND video = Video(window);
  RECT v{};
  ::GetClientRect(video, &v);
  const POINT from = OnScreen(video, 40, 40);
  platform::gui::InjectMouse(from.x, from.y, platform::gui::MouseEvent::Move);
  platform::gui::InjectMouse(from.x, from.y, platform::gui::MouseEvent::LeftDown);
  Serve();
  // Within the period: nothing; past it: the picture follows the mouse from the drag point.
  platform::gui::InjectMouse(from.x + 6, from.y + 4, platform::gui::MouseEvent::Move);
  Serve();
  EXPECT_TRUE(PtzPaths().empty());
  LARGE_INTEGER frequency{};
  ::QueryPerformanceFrequency(&frequency);
  g_counter += frequency.QuadPart / 4; // 0.25 s
  platform::gui::InjectMouse(from.x + 10, from.y + 5, platform::gui::MouseEvent::Move);
  const std::string first =
      "center=" + std::to_string(v.right / 2 + 40 - 50) + "," + std::to_string(v.bottom / 2 + 40 - 45) +
      "&imagewidth=" + std::to_string(v.right) + "&imageheight=" + std::to_string(v.bottom);
  ASSERT_TRUE(PtzPathsAre({first}));
  platform::gui::InjectMouse(from.x + 10, from.y + 5, platform::gui::MouseEvent::LeftUp);
  Serve();
  EXPECT_EQ(PtzPaths(), std::vector<std::string>{first});
}

TEST_F(CameraWindow, EnterAndEscapeCloseNothingTheCloseButtonAndTheCloseBoxDo)
{
  struct Way {
    const char* name;
    bool button;
  };
  for (const Way way : {Way{"button", true}, Way{"close box", false}}) {
    CCameraViewDlg* window = Open();
    ASSERT_NE(window, nullptr) << way.name;
    const HWND hwnd = window->m_hWnd;
    ASSERT_TRUE(ServeUntil([&] { return platform::media::MediaControlShowsVideo(Video(window)); }))
        << way.name;
    window->SetForegroundWindow();
    platform::gui::InjectKeyPress(VK_RETURN);
    platform::gui::InjectKeyPress(VK_ESCAPE);
    Serve();
    ASSERT_TRUE(::IsWindow(hwnd)) << way.name;
    ASSERT_EQ(manager.ViewCount(), 1u);
    if (way.button) {
      RECT r{};
      ::GetWindowRect(::GetDlgItem(hwnd, IDOK), &r);
      platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    } else {
      ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
    }
    EXPECT_TRUE(ServeUntil([&] { return manager.ViewCount() == 0 && !::IsWindow(hwnd); })) << way.name;
    EXPECT_NE(manager.FindCamera(kKey), nullptr) << way.name;
  }
  EXPECT_TRUE(told.empty());
}

TEST_F(CameraWindow, TheVideosLossIsToldWithTheControlsError)
{
  peer.SetFrameLimit(2);
  CCameraViewDlg* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ServeUntil([&] { return !told.empty(); }));
  EXPECT_EQ(CStringA(told.front()).Left(12), CStringA("Amc Error: 1")) << CStringA(told.front()).GetString();
  EXPECT_TRUE(::IsWindow(window->m_hWnd));
}

TEST_F(CameraWindow, ACameraThatDoesNotAnswerOpensNoWindow)
{
  peer.Stop();
  EXPECT_FALSE(manager.ShowCameraView(kKey, nullptr));
  EXPECT_EQ(manager.ViewCount(), 0u);
}

// The user's folders in a home of the test's own.
class CameraWindowCaptures : public CameraWindow {
protected:
  void SetUp() override
  {
    home = std::filesystem::temp_directory_path() /
           ("camera_window_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "VELMORA_SHELL_OPENER"})
      if (const char* value = std::getenv(name))
        saved.emplace_back(name, value);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    // Every variable a test changes is in the environment before the window's threads start (an
    // empty opener stands for the default one): adding a variable moves the environment's table
    // and frees the old one, which the control's worker may be reading at that moment (its JPEG
    // decoder looks up its memory limit there at every frame). Changing a value keeps the table.
    ::setenv("VELMORA_SHELL_OPENER", "", 0);
    CameraWindow::SetUp();
    table = environ;
  }
  void TearDown() override
  {
    EXPECT_EQ(environ, table) << "a variable was added to the environment while the window's threads ran";
    CameraWindow::TearDown();
    ::unsetenv("HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("VELMORA_SHELL_OPENER");
    for (const auto& [name, value] : saved)
      ::setenv(name.c_str(), value.c_str(), 1);
    std::filesystem::remove_all(home);
  }
  // The files of a folder below the home.
  std::vector<std::filesystem::path> Files(const char* folder) const
  {
    std::vector<std::filesystem::path> out;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(home / folder, error))
      out.push_back(entry.path());
    return out;
  }
  static std::string Slurp(const std::filesystem::path& path)
  {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Press(HWND page, int button)
  {
    RECT r{};
    ::GetWindowRect(::GetDlgItem(page, button), &r);
    platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Serve();
  }
  bool Enabled(HWND page, int button) { return ::IsWindowEnabled(::GetDlgItem(page, button)) != FALSE; }
  // A link of a page or dialog clicked, as its notifying static tells its parent.
  static void ClickLink(HWND parent, int link)
  {
    ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(link, STN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(parent, link)));
  }
  static CString Text(HWND window, int id)
  {
    wchar_t text[1024] = {};
    ::GetDlgItemTextW(window, id, text, 1024);
    return text;
  }
  CString Below(const std::string& folder) const { return CString((home / folder).wstring().c_str()); }
  // Runs the Stream page's settings dialog with `steps` while it is up (the script cancels it
  // when the steps leave it open).
  void RunSettings(CCameraViewDlg* window, const std::vector<std::function<void()>>& steps)
  {
    ShowPage(window, kStreamPage);
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    ::SendMessageW(window->Stream().m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_CAMERA_STREAM_SETTINGS, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(window->Stream().m_hWnd, IDC_CAMERA_STREAM_SETTINGS)));
    EXPECT_FALSE(script.GaveUp()) << "the steps close the dialog";
  }
  // An opener that writes what it was asked to open.
  std::filesystem::path RecordingOpener()
  {
    const std::filesystem::path opener = home / "opener";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << (home / "opened.txt").string() << "'\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    ::setenv("VELMORA_SHELL_OPENER", opener.c_str(), 1);
    return home / "opened.txt";
  }

  std::filesystem::path home;
  std::vector<std::pair<std::string, std::string>> saved;
  char** table = nullptr;
};

TEST_F(CameraWindowCaptures, ASnapshotHoldsTheFramesBytesUnderTheCamerasName)
{
  CCameraViewDlg* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ServeUntil([&] { return platform::media::MediaControlShowsVideo(Video(window)); }));
  ShowPage(window, kStreamPage);
  HWND page = window->Stream().m_hWnd;
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(::IsWindowVisible(page));
  Press(page, IDC_CAMERA_SAVE_IMAGE);
  const auto files = Files("Pictures/Halvex");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename().string().rfind("Gate north--", 0), 0u) << files[0];
  EXPECT_EQ(files[0].extension(), ".jpg");
  EXPECT_EQ(Slurp(files[0]), peer.FrameJpeg());
  EXPECT_TRUE(told.empty()) << CStringA(told.front()).GetString();
}

// A site may name a camera in CJK, three bytes a character in a file name: a name too long for a
// whole file name still gives the snapshot its file, under as much of the name as fits.
TEST_F(CameraWindowCaptures, ASnapshotOfACameraWithALongCjkNameIsWritten)
{
  const CString name(L'\u6E2F', 90);
  manager.RefreshCameras({{kKey, 0, name, 0x7F000001u, peer.Port()}});
  CCameraViewDlg* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ServeUntil([&] { return platform::media::MediaControlShowsVideo(Video(window)); }));
  ShowPage(window, kStreamPage);
  Press(window->Stream().m_hWnd, IDC_CAMERA_SAVE_IMAGE);
  EXPECT_TRUE(told.empty()) << CStringA(told.front()).GetString();
  const auto files = Files("Pictures/Halvex");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(
      platform::PathFromUtf8(files[0].filename().string()).rfind(std::wstring(66, L'\u6E2F') + L"--", 0), 0u);
  EXPECT_EQ(Slurp(files[0]), peer.FrameJpeg());
}

TEST_F(CameraWindowCaptures, StartAndStopFollowTheRecordingWrittenToTheVideoFolder)
{
  CCameraViewDlg* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ServeUntil([&] { return platform::media::MediaControlShowsVideo(Video(window)); }));
  ShowPage(window, kStreamPage);
  HWND page = window->Stream().m_hWnd;
  EXPECT_TRUE(Enabled(page, IDC_CAMERA_RECORD_START));
  EXPECT_FALSE(Enabled(page, IDC_CAMERA_RECORD_STOP));
  Press(page, IDC_CAMERA_RECORD_START);
  ASSERT_TRUE(ServeUntil([&] { return Enabled(page, IDC_CAMERA_RECORD_STOP); }));
  EXPECT_FALSE(Enabled(page, IDC_CAMERA_RECORD_START));
  Press(page, IDC_CAMERA_RECORD_STOP);
  ASSERT_TRUE(ServeUntil([&] { return Enabled(page, IDC_CAMERA_RECORD_START); }));
  EXPECT_FALSE(Enabled(page, IDC_CAMERA_RECORD_STOP));
  const auto files = Files("Videos/Halvex");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".mjpg");
  EXPECT_NE(Slurp(files[0]).find("velmora-recording"), std::string::npos) << "a stream file";
  EXPECT_EQ(files[0].filename().string().rfind("Gate north--", 0), 0u) << files[0];
  EXPECT_TRUE(told.empty()) << CStringA(told.front()).GetString();
}

TEST_F(CameraWindowCaptures, ASnapshotBeforeTheFirstFrameIsToldAndWritesNothing)
{
  peer.HoldReplies("camera-cgi/mjpg/video.cgi");
  CCameraViewDlg* window = Open();
  ASSERT_NE(window, nullptr);
  ShowPage(window, kStreamPage);
  Press(window->Stream().m_hWnd, IDC_CAMERA_SAVE_IMAGE);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], CString(L"AMC Exception: Unspecified failure!"));
  EXPECT_TRUE(Files("Pictures/Halvex").empty());
  EXPECT_TRUE(::IsWindow(window->m_hWnd));
}

TEST_F(CameraWindowCaptures, NoFolderForTheCaptureIsToldAndNothingIsAskedOfTheControl)
{
  CCameraViewDlg* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ServeUntil([&] { return platform::media::MediaControlShowsVideo(Video(window)); }));
  // A home below a plain file: no picture folder can be made.
  std::ofstream(home / "plain").put('x');
  ::setenv("HOME", (home / "plain" / "user").c_str(), 1);
  ShowPage(window, kStreamPage);
  Press(window->Stream().m_hWnd, IDC_CAMERA_SAVE_IMAGE);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0],
            CString(L"Error: Could not locate target directory!  Please ensure\r\ntarget directories are "
                    L"configured properly in settings."));
  Press(window->Stream().m_hWnd, IDC_CAMERA_RECORD_START);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[1], told[0]);
  Serve();
  EXPECT_TRUE(Enabled(window->Stream().m_hWnd, IDC_CAMERA_RECORD_START)) << "no recording began";
}

TEST_F(CameraWindowCaptures, TheSettingsShowTheFoldersChangeOrResetThemAndStoreThemOnOk)
{
  CCameraViewDlg* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ServeUntil([&] { return platform::media::MediaControlShowsVideo(Video(window)); }));
  const CString clips = Below("chosen/clips"), stills = Below("chosen/stills");
  struct Asked {
    CString title, initial;
  };
  std::vector<Asked> asked;
  bool choose = true;
  CCameraViewStreamSettingsDlg::SetFolderAsker([&](const CString& title, const CString& initial, CString& folder) {
    asked.push_back({title, initial});
    folder = asked.size() == 1 ? clips : stills;
    return choose;
  });
  CString caption, shownRecording, shownSnapshot, afterChange, afterCancel, afterReset;
  RunSettings(window, {[&] {
                         HWND dialog = ::GetActiveWindow();
                         wchar_t text[64] = {};
                         ::GetWindowTextW(dialog, text, 64);
                         caption = text;
                         shownRecording = Text(dialog, IDC_CAMERA_RECORDING_FOLDER);
                         shownSnapshot = Text(dialog, IDC_CAMERA_SNAPSHOT_FOLDER);
                         ClickLink(dialog, IDC_CAMERA_RECORDING_CHANGE);
                         afterChange = Text(dialog, IDC_CAMERA_RECORDING_FOLDER);
                         ClickLink(dialog, IDC_CAMERA_SNAPSHOT_CHANGE);
                         ClickLink(dialog, IDC_CAMERA_SNAPSHOT_DEFAULT);
                         afterReset = Text(dialog, IDC_CAMERA_SNAPSHOT_FOLDER);
                         choose = false;
                         ClickLink(dialog, IDC_CAMERA_RECORDING_CHANGE);
                         afterCancel = Text(dialog, IDC_CAMERA_RECORDING_FOLDER);
                         ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
                       }});
  EXPECT_EQ(caption, CString(L"Video Stream Settings"));
  EXPECT_EQ(shownRecording, CaptureFolders::DefaultRecordingFolder());
  EXPECT_EQ(shownSnapshot, CaptureFolders::DefaultSnapshotFolder());
  EXPECT_EQ(afterChange, clips);
  EXPECT_EQ(afterReset, CaptureFolders::DefaultSnapshotFolder()) << "the chosen snapshot folder put back";
  EXPECT_EQ(afterCancel, clips) << "no folder chosen keeps the shown one";
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].title, CString(L"Please select or create the folder that will receive newly recorded video "
                                    L"stream files."));
  EXPECT_EQ(asked[0].initial, shownRecording) << "opened on the shown folder";
  EXPECT_EQ(asked[1].title,
            CString(L"Please select or create the folder that will receive newly saved snapshot files."));
  EXPECT_EQ(asked[2].initial, clips);
  EXPECT_TRUE(told.empty()) << CStringA(told.front()).GetString();

  // Stored: every page sees it, and the next recording goes there.
  EXPECT_EQ(CaptureFolders().RecordingFolder(), clips);
  EXPECT_EQ(CaptureFolders().SnapshotFolder(), CaptureFolders::DefaultSnapshotFolder());
  HWND page = window->Stream().m_hWnd;
  Press(page, IDC_CAMERA_RECORD_START);
  ASSERT_TRUE(ServeUntil([&] { return Enabled(page, IDC_CAMERA_RECORD_STOP); }));
  Press(page, IDC_CAMERA_RECORD_STOP);
  ASSERT_TRUE(ServeUntil([&] { return Enabled(page, IDC_CAMERA_RECORD_START); }));
  EXPECT_EQ(Files("chosen/clips").size(), 1u);
  EXPECT_TRUE(Files("Videos/Halvex").empty());
}

TEST_F(CameraWindowCaptures, TheSettingsCancelKeepTheFoldersAndOkTellsAFolderThatCannotBeMade)
{
  CCameraViewDlg* window = Open();
  ASSERT_NE(window, nullptr);
  std::ofstream(home / "plain").put('x');
  CCameraViewStreamSettingsDlg::SetFolderAsker([&](const CString&, const CString&, CString& folder) {
    folder = Below("plain/inner");
    return true;
  });
  bool stillUp = false;
  for (const int end : {IDCANCEL, IDOK}) {
    told.clear();
    RunSettings(window, {[&] {
                           HWND dialog = ::GetActiveWindow();
                           ClickLink(dialog, IDC_CAMERA_SNAPSHOT_CHANGE);
                           ::SendMessageW(dialog, WM_COMMAND, end, 0);
                           stillUp = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
                         }});
    EXPECT_FALSE(stillUp) << end;
    EXPECT_EQ(CaptureFolders().SnapshotFolder(), CaptureFolders::DefaultSnapshotFolder()) << end;
  }
  // OK stored the recording folder as shown and told the snapshot folder's failure once.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], CString(L"Error: Could not create target path!"));
}

TEST_F(CameraWindowCaptures, TheBrowseLinksOpenTheCaptureFoldersInTheFileManager)
{
  CCameraViewDlg* window = Open();
  ASSERT_NE(window, nullptr);
  ShowPage(window, kStreamPage);
  HWND page = window->Stream().m_hWnd;
  const std::filesystem::path opened = RecordingOpener();
  ASSERT_EQ(CaptureFolders().SetSnapshotFolder(Below("stills")), CaptureFolders::Change::Ok);
  ClickLink(page, IDC_CAMERA_BROWSE_RECORDINGS);
  ClickLink(page, IDC_CAMERA_BROWSE_SNAPSHOTS);
  // Each link starts the opener on its own, so the two may write in either order.
  const std::set<std::string> expected{(home / "Videos" / "Halvex").string(), (home / "stills").string()};
  auto lines = [&] {
    std::istringstream in(Slurp(opened));
    std::multiset<std::string> got;
    for (std::string line; std::getline(in, line);)
      got.insert(line);
    return got;
  };
  EXPECT_TRUE(testsupport::WaitFor(
      [&] {
        const std::multiset<std::string> got = lines();
        return got.size() == 2 && std::set<std::string>(got.begin(), got.end()) == expected;
      },
      std::chrono::seconds(10)))
      << Slurp(opened);
  EXPECT_TRUE(told.empty()) << CStringA(told.front()).GetString();

  ::setenv("VELMORA_SHELL_OPENER", (home / "no-such-opener").c_str(), 1);
  ClickLink(page, IDC_CAMERA_BROWSE_SNAPSHOTS);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], CString(L"Error: Failed to spawn explorer at target path!"));

  // A home below a plain file: the default folder cannot be made.
  told.clear();
  std::ofstream(home / "plain").put('x');
  ::setenv("HOME", (home / "plain" / "user").c_str(), 1);
  ClickLink(page, IDC_CAMERA_BROWSE_RECORDINGS);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], CString(L"Error: Could not locate target directory!  Please ensure\r\ntarget directories are "
                             L"configured properly in settings."));
}

// A browse link whose folder cannot be made tells so and then that there is no folder; the
// site's camera list that no longer names the camera may close the window while the first of the
// two is up, and the second is then still told, with nothing of the gone page used for it.
TEST_F(CameraWindowCaptures, ACameraListWithoutTheCameraWhileABrowseLinkTellsLeavesTheSecondToldCleanly)
{
  CCameraViewDlg* window = Open();
  ASSERT_NE(window, nullptr);
  ShowPage(window, kStreamPage);
  const HWND hwnd = window->m_hWnd;
  const HWND page = window->Stream().m_hWnd;
  // A stored folder whose parent has since become a plain file.
  ASSERT_EQ(CaptureFolders().SetRecordingFolder(Below("clips/here")), CaptureFolders::Change::Ok);
  std::filesystem::remove_all(home / "clips");
  std::ofstream(home / "clips").put('x');
  CCameraViewDlg::SetMessageSink([this](const CString& text) {
    told.push_back(text);
    if (told.size() == 1)
      manager.RefreshCameras({}); // the site's next camera list, without this camera
  });
  ClickLink(page, IDC_CAMERA_BROWSE_RECORDINGS);
  EXPECT_EQ(manager.ViewCount(), 0u);
  EXPECT_FALSE(::IsWindow(hwnd));
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[1],
            CString(L"Error: Could not locate target directory!  Please ensure\r\ntarget directories are "
                    L"configured properly in settings."));
}

// The folder chooser on the off-screen display: it comes up on the initial folder under its
// title, Enter takes the selected folder and Escape none.
TEST_F(CameraWindowCaptures, TheFolderChooserStartsOnTheInitialFolderAndGivesTheChosenOne)
{
  std::filesystem::create_directories(home / "pick" / "here");
  const CString initial = Below("pick/here");
  struct Case {
    int key;
    int result;
  };
  for (const Case c : {Case{VK_RETURN, CFolderDlg::kChosen}, Case{VK_ESCAPE, CFolderDlg::kCancelled}}) {
    CFolderDlg chooser(L"Pick the folder", initial, nullptr);
    std::wstring title;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      wchar_t text[128] = {};
      ::GetDlgItemTextW(::GetActiveWindow(), platform::gui::kFolderTitleId, text, 128);
      title = text;
      platform::gui::InjectKeyPress(c.key);
    }});
    EXPECT_EQ(chooser.Browse(), c.result) << c.key;
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(title, L"Pick the folder");
    EXPECT_EQ(chooser.Chosen(), c.result == CFolderDlg::kChosen ? initial : CString()) << c.key;
  }
}

} // namespace
