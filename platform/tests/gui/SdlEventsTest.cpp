// The SDL2 display on a real X server (a private Xvfb): what the server sends reaches the manager
// however the X library came to read it, and the termination signals keep their meaning.
#include "platform/base/Thread.h"
#include "platform/gui/Display.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/Input.h"
#include "platform/gui/WinUser.h"
#include "platform/gui/backend/SdlDisplay.h"
#include "testsupport/XScreenGrab.h"
#include "testsupport/WaitFor.h"
#include "testsupport/XServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <dlfcn.h>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

// SDL opens the X extension and OpenGL libraries at start-up and closes them when video ends:
// the memory they keep for the process, held by their own data, looks leaked to the leak checker
// once they are unloaded. Opened here once and never unloaded, they keep it reachable.
void KeepXLibrariesLoaded()
{
  static const bool kept = [] {
    for (const char* library : {"libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXfixes.so.3",
                                "libXrandr.so.2", "libXss.so.1", "libXinerama.so.1", "libxkbcommon.so.0",
                                "libX11-xcb.so.1", "libXrender.so.1", "libGL.so.1", "libGLX.so.0",
                                "libGLX_mesa.so.0", "libGLdispatch.so.0", "libglapi.so.0", "libgbm.so.1",
                                "libdrm.so.2", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
      dlopen(library, RTLD_LAZY | RTLD_NODELETE);
    return true;
  }();
  (void)kept;
}

class SdlOnXServer : public ::testing::Test {
protected:
  void SetUp() override { Start(true); }
  void TearDown() override
  {
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::gui::ResetInputState();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
  }
  // The SDL2 display on a new private X server, current, with nothing left to pump; `watch` as for
  // CreateSdlDisplay.
  void Start(bool watch)
  {
    KeepXLibrariesLoaded();
    platform::gui::UseHeadlessDisplay(800, 600);
    ASSERT_TRUE(testsupport::XServer::Installed()) << "Xvfb is missing (scripts/packages.txt)";
    ASSERT_TRUE(xgrab::Available()) << "built without the X library";
    m_server = std::make_unique<testsupport::XServer>("640x480x24");
    ASSERT_TRUE(m_server->Running()) << "Xvfb did not start";
    setenv("DISPLAY", m_server->Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    auto sdl = platform::gui::CreateSdlDisplay(320, 240, watch);
    ASSERT_NE(sdl, nullptr) << "SDL did not open the X display";
    ASSERT_EQ(sdl->SignalsEvents(), watch);
    platform::gui::UseDisplay(std::move(sdl));
    // What showing the window brought (mapping, exposure) is pumped away.
    platform::gui::ServiceDisplay();
    platform::gui::ResetInputState();
  }
  bool Key(const char* keysym, bool press)
  {
    return xgrab::SendKey(m_server->Display(), "Velmora", keysym, press);
  }

  std::unique_ptr<testsupport::XServer> m_server;
};

// The display thread sleeps until the watcher sees the X connection readable. A call of the
// display outside its pump (a cursor change, a look at the clipboard, from any thread) that waits
// for the server's answer reads what the server sent before it, a key say, into the X library's
// queue: the connection is empty again and the watcher never sees that key. The call itself then
// tells the display thread, whose next pump delivers the key. (Without the watcher nothing else
// signals, so the test sees exactly what the call reported.)
TEST_F(SdlOnXServer, KeyReadWhileAskingTheServerWakesTheDisplayThread)
{
  Start(false);
  ASSERT_FALSE(platform::gui::DisplayEventsWaiting());
  const struct {
    const char* what;
    bool press;
    std::function<void()> call;
  } cases[] = {
      {"a look at the clipboard", true, [] { platform::gui::Display().HasClipboardText(); }},
      {"a copy to the clipboard", false, [] { platform::gui::Display().SetClipboardText(L"copied"); }},
      {"a read of the clipboard", true,
       [] {
         std::wstring text;
         platform::gui::Display().GetClipboardText(text);
       }},
  };
  for (const auto& c : cases) {
    // The server has handled the key once the sender's round trip is answered; the display's call
    // comes after it, so the server sends the key before its answer.
    ASSERT_TRUE(Key("h", c.press)) << c.what;
    c.call();
    EXPECT_TRUE(platform::gui::DisplayEventsWaiting())
        << "the key read during " << c.what << " was not signalled";
    platform::gui::ServiceDisplay();
    EXPECT_EQ((GetAsyncKeyState('H') & 0x8000) != 0, c.press)
        << "the key read during " << c.what << " was lost";
    EXPECT_FALSE(platform::gui::DisplayEventsWaiting());
  }
}

// The desktop display leaves SIGTERM and SIGINT as they were: a program asked to end ends at once,
// idle or not, as it does without a display.
TEST_F(SdlOnXServer, LeavesTheTerminationSignalsAlone)
{
  for (int signal : {SIGTERM, SIGINT}) {
    struct sigaction now = {};
    ASSERT_EQ(sigaction(signal, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << "signal " << signal << " was caught by the display";
  }
}

// Which of the program's windows is in front shows on the desktop: the SDL window keeps its title
// and carries the active window's caption in a property of its X window, following activation,
// a new caption and the active window's end.
TEST_F(SdlOnXServer, TheActiveWindowsCaptionIsAPropertyOfTheDesktopWindow)
{
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"VelmoraCaptionTest";
  RegisterClassW(&wc);
  const auto caption = [this] {
    return xgrab::TextProperty(m_server->Display(), "Velmora", "_VELMORA_ACTIVE_CAPTION");
  };
  const auto shows = [&](const std::string& text) {
    return testsupport::WaitFor([&] { return caption() == text; }, std::chrono::seconds(20),
                                std::chrono::milliseconds(5));
  };
  HWND first = CreateWindowExW(0, L"VelmoraCaptionTest", L"First window", WS_OVERLAPPEDWINDOW, 10, 10, 200,
                               100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  ShowWindow(first, SW_SHOW);
  SetActiveWindow(first);
  EXPECT_TRUE(shows("First window")) << caption();
  SetWindowTextW(first, L"Caf\u00e9 report");
  EXPECT_TRUE(shows("Caf\xc3\xa9 report")) << caption();
  HWND second = CreateWindowExW(0, L"VelmoraCaptionTest", L"Second window", WS_OVERLAPPEDWINDOW, 30, 30, 200,
                                100, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(second, SW_SHOW);
  SetActiveWindow(second);
  EXPECT_TRUE(shows("Second window")) << caption();
  // A caption given to a window behind changes nothing.
  SetWindowTextW(first, L"Behind");
  EXPECT_EQ(caption(), "Second window");
  DestroyWindow(second);
  EXPECT_TRUE(shows("Behind")) << caption();
  DestroyWindow(first);
  EXPECT_TRUE(shows("")) << caption();
}

// A test that drives the program from the desktop asks whether the program is quiet and waits for
// the answer: it comes once the program has handled every event sent before the question (here a
// key whose handling goes on in a message of its own) and shown what that drew.
TEST_F(SdlOnXServer, AQuietQuestionIsAnsweredOnceTheKeysBeforeItAreHandledAndShown)
{
  static std::atomic<bool> handled{false};
  static std::atomic<COLORREF> colour{RGB(0, 0, 255)};
  handled = false;
  colour = RGB(0, 0, 255);
  WNDCLASSW wc{};
  wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    switch (msg) {
    case WM_KEYDOWN:
      if (wParam == 'H')
        PostMessageW(hwnd, WM_APP, 0, 0);
      return 0;
    case WM_APP:
      colour = RGB(255, 0, 0);
      InvalidateRect(hwnd, nullptr, FALSE);
      handled = true;
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      HBRUSH brush = CreateSolidBrush(colour.load());
      FillRect(dc, &r, brush);
      DeleteObject(brush);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
  };
  wc.lpszClassName = L"VelmoraQuietTest";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, L"VelmoraQuietTest", L"Quiet", WS_POPUP | WS_VISIBLE, 20, 20, 100, 60, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  SetActiveWindow(window);
  SetFocus(window);
  const DWORD ui = GetCurrentThreadId();
  bool sent = false, quiet = false, handledWhenQuiet = false;
  std::uint32_t shown = 0;
  std::thread asker([&] {
    sent = Key("h", true) && Key("h", false);
    quiet = xgrab::WaitQuiet(m_server->Display(), "Velmora", 30000);
    handledWhenQuiet = handled.load();
    const xgrab::Picture screen = xgrab::GrabNamedWindow(m_server->Display(), "Velmora");
    if (screen.width > 70 && screen.height > 50)
      shown = screen.At(70, 50);
    PostThreadMessageW(ui, WM_QUIT, 0, 0);
  });
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0)
    DispatchMessageW(&msg);
  asker.join();
  DestroyWindow(window);
  ASSERT_TRUE(sent) << "the key did not reach the server";
  EXPECT_TRUE(quiet) << "the question was never answered";
  EXPECT_TRUE(handledWhenQuiet) << "answered before the key's message was handled";
  EXPECT_EQ(shown, 0xFF0000u) << "answered before the key's drawing was shown";
}

} // namespace
