// The VNC viewer control against a libvncserver frame buffer of 320 x 200 on loopback: connect by
// host, port and password, the size report to the parent, the remote pixels, the failures with
// the library's description, and a disconnect that does not wait for the reader's poll period;
// and against a hand-scripted server, updates that reach the viewer in one read.
#include "platform/vnc/VncViewer.h"

#include "testsupport/ServeQueue.h"
#include "testsupport/VncPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

class Host : public CFrameWnd {
public:
  std::vector<std::pair<WPARAM, LPARAM>> sizeReports;
  std::vector<std::pair<WPARAM, LPARAM>> lostReports;

protected:
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
  {
    if (message == platform::vnc::VncScreenSizeMessage())
      sizeReports.emplace_back(w, l);
    if (message == platform::vnc::VncLinkLostMessage())
      lostReports.emplace_back(w, l);
    return CFrameWnd::WindowProc(message, w, l);
  }
};

using testsupport::ServeUntil;

// Handles what the test thread's queue holds now (a reader joined has posted all it will).
void DrainQueue()
{
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    ::DispatchMessageW(&msg);
}

// A server speaking the protocol by hand, for what the library's server does only by chance of
// timing: it runs the handshake without a password for a screen of 4 x 2 pixels, takes the
// viewer's first requests, and then sends its two frame buffer updates (raw rectangles) the way
// the test says: all bytes in one send, or the first update with part of the second, the rest
// only after the viewer has asked for its next update (so it has read the first send for sure).
class ScriptedRfbServer {
public:
  static constexpr int kWidth = 4, kHeight = 2;

  explicit ScriptedRfbServer(size_t splitAt) : m_splitAt(splitAt)
  {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listen, 1) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { m_scriptDone = Run(); });
  }
  ~ScriptedRfbServer()
  {
    m_stop = true;
    if (m_thread.joinable())
      m_thread.join();
    if (m_peer >= 0)
      ::close(m_peer);
    if (m_listen >= 0)
      ::close(m_listen);
  }
  std::uint16_t Port() const { return m_port; }
  bool ScriptDone() const { return m_scriptDone.load(); }

  // The two updates: the left half red, then the right half blue.
  static std::vector<std::uint8_t> Updates()
  {
    std::vector<std::uint8_t> out;
    const auto update = [&](int x, std::uint8_t red, std::uint8_t blue) {
      const std::uint8_t head[] = {0, 0, 0, 1, 0, static_cast<std::uint8_t>(x), 0, 0, 0, 2, 0, 2, 0, 0, 0, 0};
      out.insert(out.end(), std::begin(head), std::end(head));
      for (int i = 0; i < 2 * 2; ++i) // blue, green, red, unused: the viewer's pixel format
        out.insert(out.end(), {blue, 0, red, 0});
    };
    update(0, 255, 0);
    update(2, 0, 255);
    return out;
  }

private:
  // Waits for the socket at most 10 s, in steps that look at the stop flag.
  bool Ready(int fd, short events)
  {
    for (int step = 0; step < 500 && !m_stop; ++step) {
      pollfd p{fd, events, 0};
      if (::poll(&p, 1, 20) > 0)
        return true;
    }
    return false;
  }
  bool TakeInto(std::uint8_t* out, size_t count)
  {
    for (size_t at = 0; at < count;) {
      if (!Ready(m_peer, POLLIN))
        return false;
      const ssize_t got = ::recv(m_peer, out + at, count - at, 0);
      if (got <= 0)
        return false;
      at += static_cast<size_t>(got);
    }
    return true;
  }
  bool Take(size_t count)
  {
    std::vector<std::uint8_t> ignored(count);
    return TakeInto(ignored.data(), count);
  }
  bool Send(const std::uint8_t* data, size_t count)
  {
    return ::send(m_peer, data, count, MSG_NOSIGNAL) == static_cast<ssize_t>(count);
  }
  bool Run()
  {
    if (!Ready(m_listen, POLLIN) || (m_peer = ::accept(m_listen, nullptr, nullptr)) < 0)
      return false;
    const char version[] = "RFB 003.008\n";
    const std::uint8_t securityNone[] = {1, 1}, securityOk[] = {0, 0, 0, 0};
    // The size, 32 bits a pixel in true colour (maxima 255, shifts 16, 8, 0, three bytes of
    // padding) and a name of one letter.
    const std::uint8_t serverInit[] = {0, kWidth, 0, kHeight, 32, 24, 0, 1, 0,   255, 0, 255, 0,
                                       255, 16,   8, 0,       0,  0,  0, 0, 0, 0,   1, 'p'};
    static_assert(sizeof serverInit == 25);
    std::uint8_t encodings[4];
    if (!Send(reinterpret_cast<const std::uint8_t*>(version), 12) || !Take(12) || !Send(securityNone, 2) ||
        !Take(1) || !Send(securityOk, 4) || !Take(1) || !Send(serverInit, sizeof serverInit))
      return false;
    // The pixel format, the encodings (their count in the header) and the first update request.
    if (!Take(20) || !TakeInto(encodings, 4) || !Take(4u * ((encodings[2] << 8) | encodings[3])) || !Take(10))
      return false;
    const std::vector<std::uint8_t> updates = Updates();
    const size_t first = std::min(m_splitAt, updates.size());
    if (!Send(updates.data(), first))
      return false;
    if (first < updates.size() && (!Take(10) || !Send(updates.data() + first, updates.size() - first)))
      return false;
    return true;
  }

  size_t m_splitAt;
  int m_listen = -1, m_peer = -1;
  std::uint16_t m_port = 0;
  std::atomic<bool> m_stop{false}, m_scriptDone{false};
  std::thread m_thread;
};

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
  DrainQueue();
  EXPECT_TRUE(host->lostReports.empty()) << "a disconnect is no lost link";
}

// A server that goes while the view shows its screen: the parent hears of it once, the control
// is no longer connected and keeps the last picture.
TEST_F(VncViewer, ALinkThatEndsByItselfIsToldToTheParentAndTheLastPictureStays)
{
  auto server = std::make_unique<ScriptedRfbServer>(ScriptedRfbServer::Updates().size());
  Make();
  CString error;
  ASSERT_TRUE(viewer->Connect(L"127.0.0.1", server->Port(), L"", error)) << CStringA(error).GetString();
  ASSERT_TRUE(ServeUntil([&] { return server->ScriptDone() && viewer->RemotePixel(3, 1) == RGB(0, 0, 255); }));
  EXPECT_TRUE(viewer->IsConnected());
  EXPECT_TRUE(host->lostReports.empty());
  server.reset();
  ASSERT_TRUE(ServeUntil([&] { return !host->lostReports.empty(); }));
  EXPECT_FALSE(viewer->IsConnected());
  EXPECT_EQ(host->lostReports[0].first, kControlId);
  EXPECT_EQ(reinterpret_cast<HWND>(host->lostReports[0].second), viewer->m_hWnd);
  EXPECT_EQ(viewer->RemotePixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(viewer->RemotePixel(3, 1), RGB(0, 0, 255));
  viewer->Disconnect();
  DrainQueue();
  EXPECT_EQ(host->lostReports.size(), 1u);
}

// The server's updates may reach the viewer together in one read (a loaded machine, or a server
// that sends a desktop-size update and the pixels back to back): the second one is handled at
// once, not only when the server next sends something; a second one that came only in part is
// read to its end when the rest arrives.
TEST_F(VncViewer, ShowsAnUpdateThatArrivedTogetherWithTheOneBefore)
{
  const size_t total = ScriptedRfbServer::Updates().size();
  struct Case {
    const char* name;
    size_t splitAt;
  } cases[] = {
      {"both updates in one send", total},
      {"the first with the head of the second", total / 2 + 3},
  };
  for (const Case& c : cases) {
    ScriptedRfbServer server(c.splitAt);
    Make();
    CString error;
    ASSERT_TRUE(viewer->Connect(L"127.0.0.1", server.Port(), L"", error)) << c.name << ": " << CStringA(error).GetString();
    ASSERT_EQ(viewer->GetWidth(), ScriptedRfbServer::kWidth) << c.name;
    EXPECT_TRUE(ServeUntil([&] {
      return server.ScriptDone() && viewer->RemotePixel(0, 0) == RGB(255, 0, 0) &&
             viewer->RemotePixel(1, 1) == RGB(255, 0, 0) && viewer->RemotePixel(2, 0) == RGB(0, 0, 255) &&
             viewer->RemotePixel(3, 1) == RGB(0, 0, 255);
    })) << c.name << ": left " << std::hex << viewer->RemotePixel(0, 0) << ", right " << viewer->RemotePixel(3, 1);
    viewer.reset();
  }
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
