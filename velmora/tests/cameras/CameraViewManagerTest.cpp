#include "velmora/cameras/CameraViewManager.h"
#include "velmora/tests/support/CameraTestServer.h"

#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using velmora::cameras::CameraConnection;
using velmora::cameras::CameraView;
using velmora::cameras::CameraViewManager;
using velmora::cameras::SiteCamera;
using velmora::testsupport::CameraTestServer;

namespace {

constexpr std::uint32_t kViewedCamera = 0x7F000001;

// A window that writes what it is told into the test's log.
class LoggedView : public CameraView {
public:
  LoggedView(std::uint32_t key, std::vector<std::string>& log, CameraViewManager& manager)
      : m_key(key), m_log(log), m_manager(manager)
  {
  }
  void SetCaption(const CString& name) override
  {
    Note("caption " + std::string(CStringA(name).GetString()));
  }
  void StopStream() override { Note("stop"); }
  void StartStream() override
  {
    const CameraConnection* camera = m_manager.FindCamera(m_key);
    Note("start " + std::string(CStringA(camera->AddressText()).GetString()) + ":" +
         std::to_string(camera->Port()));
  }
  void Show() override { Note("show"); }
  void BringToTop() override { Note("top"); }
  void DestroyWindow() override
  {
    Note(std::string("destroy") + (m_manager.FindCamera(m_key) ? " (record still there)" : " (record gone)"));
  }

private:
  void Note(const std::string& what) { m_log.push_back(std::to_string(m_key) + " " + what); }
  std::uint32_t m_key;
  std::vector<std::string>& m_log;
  CameraViewManager& m_manager;
};

// A manager of the test's own, its windows logged, its failures counted.
struct Views {
  Views()
  {
    platform::net::InternetLimits limits;
    limits.connectTimeoutMs = 500;
    limits.requestTimeoutMs = 2000;
    manager.SetLimits(limits);
    manager.SetViewFactory([this](std::uint32_t key, HWND) -> std::unique_ptr<CameraView> {
      ++made;
      if (refuseWindows)
        return nullptr;
      return std::make_unique<LoggedView>(key, log, manager);
    });
    manager.SetFailureSink([this](CameraViewManager::OpenFailure f, const CameraConnection& c) {
      failures.push_back(
          std::string(f == CameraViewManager::OpenFailure::Unreachable ? "unreachable " : "no window ") +
          CStringA(c.Name()).GetString());
    });
    manager.SetEnabled(true);
  }
  ~Views() { manager.Clear(); }
  CameraViewManager manager;
  std::vector<std::string> log;
  std::vector<std::string> failures;
  int made = 0;
  bool refuseWindows = false;
};

} // namespace

TEST(CameraViewManager, ARefreshBeforeTheFirstCameraListDoesNothing)
{
  CameraViewManager manager;
  EXPECT_FALSE(manager.Enabled());
  manager.RefreshCameras({{1, 2, L"Gate", kViewedCamera, 80}});
  EXPECT_TRUE(manager.IsEmpty());
  manager.SetEnabled(true);
  manager.RefreshCameras(
      {{1, 2, L"Gate", kViewedCamera, 80}, {2, 2, L"", kViewedCamera, 80}, {3, 2, L"Pit", 0, 80}});
  EXPECT_EQ(manager.Cameras().size(), 1u) << "only a named camera with an address";
  manager.Clear();
}

TEST(CameraViewManager, OpenWindowsFollowTheList)
{
  CameraTestServer server;
  Views v;
  const int port = server.Port();
  v.manager.RefreshCameras({{1, 7, L"Gate", kViewedCamera, port}, {2, 7, L"Pit", kViewedCamera, port}});
  ASSERT_TRUE(v.manager.ShowCameraView(1, nullptr));
  ASSERT_TRUE(v.manager.ShowCameraView(2, nullptr));
  v.log.clear();
  struct Step {
    const char* what;
    std::vector<SiteCamera> list;
    std::vector<std::string> log;
  };
  const Step steps[] = {
      {"the same list", {{1, 7, L"Gate", kViewedCamera, port}, {2, 7, L"Pit", kViewedCamera, port}}, {}},
      {"a new name",
       {{1, 7, L"Gate North", kViewedCamera, port}, {2, 7, L"Pit", kViewedCamera, port}},
       {"1 caption Gate North"}},
      {"case counts",
       {{1, 7, L"gate north", kViewedCamera, port}, {2, 7, L"Pit", kViewedCamera, port}},
       {"1 caption gate north"}},
      {"a new port",
       {{1, 7, L"gate north", kViewedCamera, port}, {2, 7, L"Pit", kViewedCamera, 8080}},
       {"2 stop", "2 start 127.0.0.1:8080"}},
      {"a new address and name",
       {{1, 7, L"Gate", 0x0A000001, port}, {2, 7, L"Pit", kViewedCamera, 8080}},
       {"1 caption Gate", "1 stop", "1 start 10.0.0.1:" + std::to_string(port)}},
      {"another client's camera under the key",
       {{1, 9, L"Other", kViewedCamera, 81}, {2, 7, L"Pit", kViewedCamera, 8080}},
       {}},
      {"a camera dropped", {{2, 7, L"Pit", kViewedCamera, 8080}}, {"1 destroy (record still there)"}},
      {"the list emptied", {}, {"2 destroy (record still there)"}},
  };
  for (const Step& s : steps) {
    v.log.clear();
    v.manager.RefreshCameras(s.list);
    EXPECT_EQ(v.log, s.log) << s.what;
    EXPECT_EQ(v.manager.Cameras().size(), s.list.size()) << s.what;
    for (const SiteCamera& c : s.list)
      EXPECT_NE(v.manager.FindCamera(c.key), nullptr) << s.what;
  }
  EXPECT_EQ(v.manager.ViewCount(), 0u);
  EXPECT_EQ(v.manager.FindCamera(1), nullptr);
}

TEST(CameraViewManager, OpeningAWindow)
{
  CameraTestServer server;
  int gonePort;
  {
    CameraTestServer gone;
    gonePort = gone.Port();
  }
  Views v;
  v.manager.RefreshCameras(
      {{1, 7, L"Gate", kViewedCamera, server.Port()}, {2, 7, L"Dark", kViewedCamera, gonePort}});
  EXPECT_FALSE(v.manager.ShowCameraView(42, nullptr)) << "no such camera";
  EXPECT_FALSE(v.manager.ShowCameraView(2, nullptr));
  EXPECT_EQ(v.failures, std::vector<std::string>{"unreachable Dark"});
  EXPECT_EQ(v.made, 0) << "no window for a camera that does not answer";

  ASSERT_TRUE(v.manager.ShowCameraView(1, nullptr));
  ASSERT_TRUE(v.manager.ShowCameraView(1, nullptr));
  EXPECT_EQ(v.made, 1) << "the open window comes to the top instead of a second one";
  EXPECT_EQ(v.log, (std::vector<std::string>{"1 show", "1 top"}));
  EXPECT_EQ(server.Paths(), std::vector<std::string>{"camera-cgi/com/ptz.cgi?info=1"})
      << "checked once, at the opening";

  v.manager.CloseCameraView(1);
  v.manager.CloseCameraView(1);
  EXPECT_EQ(v.log.back(), "1 destroy (record still there)");
  EXPECT_EQ(v.manager.ViewCount(), 0u);
  v.refuseWindows = true;
  v.failures.clear();
  EXPECT_FALSE(v.manager.ShowCameraView(1, nullptr));
  EXPECT_EQ(v.failures, std::vector<std::string>{"no window Gate"});
  EXPECT_EQ(v.manager.ViewCount(), 0u);
}

TEST(CameraViewManager, MenuListsNamesFromZToAWithoutRegardToCase)
{
  struct Case {
    std::vector<std::pair<std::uint32_t, const wchar_t*>> cameras;
    std::vector<std::uint32_t> order;
  };
  const Case cases[] = {
      {{{1, L"alpha"}, {2, L"Beta"}, {3, L"gamma"}}, {3, 2, 1}},
      {{{5, L"Yard"}, {1, L"yard"}, {2, L"Zulu"}, {3, L"a"}}, {2, 1, 5, 3}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    CameraViewManager manager;
    manager.SetEnabled(true);
    std::vector<SiteCamera> list;
    for (const auto& [key, name] : c.cameras)
      list.push_back({key, 1, name, 0x0A000001, 80});
    manager.RefreshCameras(list);
    EXPECT_EQ(manager.MenuOrder(), c.order);
    EXPECT_EQ(manager.UpdateMenuKeys(), c.order);
    for (std::size_t i = 0; i < c.order.size(); ++i)
      EXPECT_EQ(manager.MenuKey(CameraViewManager::kFirstCameraCommand + static_cast<UINT>(i)), c.order[i]);
    EXPECT_EQ(manager.MenuKey(CameraViewManager::kFirstCameraCommand + static_cast<UINT>(c.order.size())),
              CameraViewManager::kNoCamera);
    EXPECT_EQ(manager.MenuKey(CameraViewManager::kFirstCameraCommand - 1), CameraViewManager::kNoCamera);
    EXPECT_FALSE(manager.ShowCameraFromMenu(
        CameraViewManager::kFirstCameraCommand + static_cast<UINT>(c.order.size()), nullptr))
        << "the item past the list (or \"none available\") opens nothing";
    manager.Clear();
  }
}

TEST(CameraViewManager, ClearClosesTheWindowsBeforeTheRecordsGo)
{
  CameraTestServer server;
  Views v;
  v.manager.RefreshCameras(
      {{1, 7, L"Gate", kViewedCamera, server.Port()}, {4, 7, L"Pit", kViewedCamera, server.Port()}});
  ASSERT_TRUE(v.manager.ShowCameraView(1, nullptr));
  ASSERT_TRUE(v.manager.ShowCameraView(4, nullptr));
  v.log.clear();
  v.manager.Clear();
  EXPECT_EQ(v.log,
            (std::vector<std::string>{"1 destroy (record still there)", "4 destroy (record still there)"}));
  EXPECT_TRUE(v.manager.IsEmpty());
  EXPECT_EQ(v.manager.ViewCount(), 0u);
}

TEST(CameraViewManager, ACameraDroppedWhileItsWorkerIsBusy)
{
  CameraTestServer server;
  const std::string held = "camera-cgi/com/ptz.cgi?move=left";
  server.HoldReplies(held);
  Views v;
  v.manager.RefreshCameras({{1, 7, L"Gate", kViewedCamera, server.Port()}});
  ASSERT_TRUE(v.manager.ShowCameraView(1, nullptr));
  CameraConnection* camera = v.manager.FindCamera(1);
  // The window's steering: one command at a time in mode 1.
  for (const wchar_t* direction : {L"left", L"right", L"up"}) {
    camera->SetMode(1);
    ASSERT_TRUE(camera->Move(direction));
    camera->SetMode(0);
  }
  ASSERT_TRUE(testsupport::WaitFor([&] { return server.HeldCount() == 1; }, std::chrono::seconds(10)));
  v.manager.RefreshCameras({});
  EXPECT_EQ(v.manager.FindCamera(1), nullptr);
  EXPECT_EQ(v.log.back(), "1 destroy (record still there)");
  server.Stop();
  EXPECT_EQ(server.Paths(), (std::vector<std::string>{"camera-cgi/com/ptz.cgi?info=1", held}));
}
