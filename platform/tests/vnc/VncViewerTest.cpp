// The VNC viewer control against a libvncserver frame buffer of 320 x 200 on loopback: connect by
// host, port and password, the size report to the parent, the remote pixels, the failures with
// the library's description, and a disconnect that does not wait for the reader's poll period.
#include "platform/vnc/VncViewer.h"

#include "testsupport/ServeQueue.h"
#include "testsupport/VncPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

class Host : public CFrameWnd {
public:
  std::vector<std::pair<WPARAM, LPARAM>> sizeReports;

protected:
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
  {
    if (message == platform::vnc::VncScreenSizeMessage())
      sizeReports.emplace_back(w, l);
    return CFrameWnd::WindowProc(message, w, l);
  }
};

using testsupport::ServeUntil;

constexpr UINT kControlId = 685;

class VncViewer : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(800, 600);
    host = new Host;
    ASSERT_TRUE(host->Create(nullptr, L"vnc host"));
    ASSERT_TRUE(peer.Started());
  }
  void TearDown() override
  {
    viewer.reset();
    host->DestroyWindow();
  }
  void Make(const platform::vnc::VncViewerSettings& settings = FastSettings())
  {
    viewer = std::make_unique<CSmartCodeVNCViewer>(settings);
    ASSERT_TRUE(viewer->Create(L"", WS_VISIBLE, CRect(0, 0, 100, 100), host, kControlId));
  }
  static platform::vnc::VncViewerSettings FastSettings()
  {
    platform::vnc::VncViewerSettings settings;
    settings.connectTimeoutSeconds = 5;
    settings.readTimeoutSeconds = 5;
    settings.pollMicroseconds = 2000;
    return settings;
  }

  testsupport::VncPeer peer{320, 200, "zqv"};
  Host* host = nullptr;
  std::unique_ptr<CSmartCodeVNCViewer> viewer;
};

TEST_F(VncViewer, ConnectsWithThePasswordReportsTheSizeAndShowsTheRemotePixels)
{
  Make();
  CString error;
  ASSERT_TRUE(viewer->Connect(L"127.0.0.1", peer.Port(), L"zqv", error)) << CStringA(error).GetString();
  EXPECT_TRUE(viewer->IsConnected());
  EXPECT_EQ(viewer->GetWidth(), 320);
  EXPECT_EQ(viewer->GetHeight(), 200);
  ASSERT_TRUE(ServeUntil([&] { return !host->sizeReports.empty(); }));
  EXPECT_EQ(host->sizeReports[0].first, kControlId);
  EXPECT_EQ(reinterpret_cast<HWND>(host->sizeReports[0].second), viewer->m_hWnd);

  peer.Fill(200, 40, 10);
  const COLORREF want = RGB(200, 40, 10);
  ASSERT_TRUE(ServeUntil([&] {
    return viewer->RemotePixel(0, 0) == want && viewer->RemotePixel(319, 0) == want &&
           viewer->RemotePixel(0, 199) == want && viewer->RemotePixel(319, 199) == want;
  }));
  EXPECT_EQ(viewer->RemotePixel(320, 0), 0u) << "outside the remote screen";

  viewer->Disconnect();
  EXPECT_FALSE(viewer->IsConnected());
  EXPECT_EQ(peer.Accepted(), 1);
}

TEST_F(VncViewer, FailuresComeBackWithTheLibrarysDescription)
{
  struct Case {
    const char* name;
    bool closedPort;
    const wchar_t* password;
    int maxSide;
  } cases[] = {
      {"wrong password", false, L"abc", 8192},
      {"nobody listening", true, L"zqv", 8192},
      {"screen over the size limit", false, L"zqv", 100},
  };
  for (const Case& c : cases) {
    platform::vnc::VncViewerSettings settings = FastSettings();
    settings.maxSide = c.maxSide;
    Make(settings);
    std::uint16_t port = peer.Port();
    if (c.closedPort) {
      testsupport::VncPeer gone(10, 10, "x");
      port = gone.Port();
    }
    CString error;
    EXPECT_FALSE(viewer->Connect(L"127.0.0.1", port, c.password, error)) << c.name;
    EXPECT_FALSE(error.IsEmpty()) << c.name;
    EXPECT_FALSE(viewer->IsConnected()) << c.name;
    EXPECT_EQ(viewer->GetWidth() > c.maxSide, false) << c.name;
  }
}

TEST_F(VncViewer, DisconnectWakesTheReaderWithoutWaitingForItsPollPeriod)
{
  platform::vnc::VncViewerSettings settings = FastSettings();
  settings.pollMicroseconds = 60u * 1000u * 1000u;
  Make(settings);
  CString error;
  ASSERT_TRUE(viewer->Connect(L"127.0.0.1", peer.Port(), L"zqv", error));
  const auto start = std::chrono::steady_clock::now();
  viewer.reset(); // the control's end disconnects
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

} // namespace
