// DDE parameter packing and the per-user channel that carries a second copy's command to the
// running copy's window.
#include "platform/gui/Dde.h"

#include "platform/base/Heap.h"
#include "platform/base/WinTime.h"
#include "platform/gui/WinUser.h"
#include "platform/tests/base/SessionGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::gui {
// Declared by hand here, so this line has to match the function's definition.
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

// Filled by TargetProc, which as a plain window procedure has no way to reach the fixture.
std::vector<std::wstring> g_commands;
HWND g_sender = nullptr;

// Plays the running copy's window: it takes the command's memory out of lParam, copies the text
// and then posts an acknowledgement that hands the same memory back to the sender.
LRESULT CALLBACK TargetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_DDE_EXECUTE) {
    UINT_PTR unused = 0, memory = 0;
    ::UnpackDDElParam(WM_DDE_EXECUTE, lParam, &unused, &memory);
    const auto* text = static_cast<const wchar_t*>(::GlobalLock(reinterpret_cast<HGLOBAL>(memory)));
    // Copied while the memory is locked, since the pointer is not to be used after the unlock.
    // Memory that cannot be locked counts as an empty command.
    g_commands.emplace_back(text ? text : L"");
    ::GlobalUnlock(reinterpret_cast<HGLOBAL>(memory));
    g_sender = reinterpret_cast<HWND>(wParam);
    ::PostMessageW(g_sender, WM_DDE_ACK, reinterpret_cast<WPARAM>(hwnd),
                   ::ReuseDDElParam(lParam, WM_DDE_EXECUTE, WM_DDE_ACK, 0x8000, memory));
    return 0;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// Gives each test a runtime folder and a target window of its own, so its channels do not meet
// those of another test or of a running program.
class DdeChannel : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(320, 240);
    // A local socket's path holds at most 107 bytes, so the channels' folder is made right under
    // /tmp, whatever the length of the temporary folder (mkdtemp makes it this run's own).
    char folder[] = "/tmp/velmora-dde-XXXXXX";
    // The folder name is filled in within the array itself. If that fails SetUp stops here and
    // runtime stays empty, which TearDown checks before removing anything.
    ASSERT_NE(::mkdtemp(folder), nullptr);
    runtime = folder;
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // Static, so the class is registered once per process; registering the same name again for the
    // next test would fail.
    static bool registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = &TargetProc;
      wc.lpszClassName = L"DdeTestTarget";
      return ::RegisterClassW(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    target = ::CreateWindowExW(0, L"DdeTestTarget", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    g_commands.clear();
  }
  void TearDown() override
  {
    ::DestroyWindow(target);
    ::unsetenv("XDG_RUNTIME_DIR");
    if (!runtime.empty())
      std::filesystem::remove_all(runtime);
  }
  // Serves the queue until `count` commands have arrived (a long guard time fails the test).
  void WaitForCommands(size_t count)
  {
    const DWORD start = ::GetTickCount();
    while (g_commands.size() < count) {
      // The subtraction is unsigned and so survives a wrap of the tick count. Waiting at most 50
      // ms a turn lets the limit be checked even when no message comes. A failure leaves only this
      // helper, and the test goes on to its own checks.
      ASSERT_LT(::GetTickCount() - start, 10000u);
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&msg);
    }
  }

  std::filesystem::path runtime;
  HWND target = nullptr;
  // The tests run in no session unless they choose one.
  platformtest::SessionGuard session;
};

} // namespace

TEST(DdeParameters, ExecuteCarriesItsHandleAndAcknowledgementsArePacked)
{
  // Both start with values other than the expected ones, so the unpacking has to write each of
  // them.
  UINT_PTR low = 1, high = 0;
  // An execute message carries a single value, so lParam is the handle itself and nothing is
  // allocated.
  const LPARAM execute = ::PackDDElParam(WM_DDE_EXECUTE, 0, 0x1234);
  EXPECT_EQ(execute, 0x1234);
  ASSERT_TRUE(::UnpackDDElParam(WM_DDE_EXECUTE, execute, &low, &high));
  EXPECT_EQ(low, 0u);
  EXPECT_EQ(high, 0x1234u);

  // An acknowledgement carries two values, so lParam now names an allocated pair that has to be
  // freed.
  const LPARAM ack = ::ReuseDDElParam(execute, WM_DDE_EXECUTE, WM_DDE_ACK, 0x8000, 0x1234);
  ASSERT_TRUE(::UnpackDDElParam(WM_DDE_ACK, ack, &low, &high));
  EXPECT_EQ(low, 0x8000u);
  EXPECT_EQ(high, 0x1234u);
  EXPECT_TRUE(::FreeDDElParam(WM_DDE_ACK, ack));
  EXPECT_FALSE(::FreeDDElParam(WM_DDE_ACK, ack)) << "a pair is freed once";
  EXPECT_FALSE(::UnpackDDElParam(WM_DDE_ACK, ack, &low, &high));
}

TEST_F(DdeChannel, SecondCopyCommandsReachTheWindowInOrder)
{
  platform::dde::DdeExecuteServer server;
  ASSERT_TRUE(server.Start(L"TestApp", target));
  // The accented letters show that text beyond ASCII comes through the channel unchanged.
  const std::wstring path = L"[open(\"/home/u/Site \u00e9t\u00e9.QJ3\")]";
  ASSERT_TRUE(platform::dde::SendDdeExecute(L"TestApp", path));
  // TargetProc records a command only when its message is dispatched, so the queue must be served
  // before the result is read.
  WaitForCommands(1);
  ASSERT_TRUE(platform::dde::SendDdeExecute(L"TestApp", L"[open(\"/b.QJ3\")]"));
  WaitForCommands(2);
  EXPECT_EQ(g_commands, (std::vector<std::wstring>{path, L"[open(\"/b.QJ3\")]"}));
  EXPECT_NE(g_sender, nullptr);
  EXPECT_FALSE(platform::dde::SendDdeExecute(L"OtherApp", L"[open(\"/c.QJ3\")]")) << "no copy listens";

  struct stat info {};
  ASSERT_EQ(::stat(platform::dde::ChannelPath(L"TestApp").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0077, 0u) << "only the user may reach the channel";
  server.Stop();
  EXPECT_FALSE(std::filesystem::exists(platform::dde::ChannelPath(L"TestApp")));
  EXPECT_FALSE(platform::dde::SendDdeExecute(L"TestApp", L"[open(\"/d.QJ3\")]"));
}

TEST_F(DdeChannel, AFolderOthersMayEnterIsNotUsed)
{
  // The folder is made beforehand, and its mode is then set explicitly because the umask could
  // have narrowed it. With 0755 others may enter, so no path is given and the server does not
  // start.
  std::filesystem::create_directories(runtime / "velmora");
  ::chmod((runtime / "velmora").c_str(), 0755);
  EXPECT_TRUE(platform::dde::ChannelPath(L"TestApp").empty());
  platform::dde::DdeExecuteServer server;
  EXPECT_FALSE(server.Start(L"TestApp", target));
}

TEST_F(DdeChannel, ASecondCopyHandsItsFileOverOnlyInsideItsSession)
{
  using platformtest::SessionGuard;
  // A null session means none and uses the plain folder; a named one adds its name, as in
  // velmora-alpha.
  const struct {
    const char* session;
    std::filesystem::path folder;
  } cases[] = {{nullptr, runtime / "velmora"},
               {"alpha", runtime / "velmora-alpha"},
               {"beta", runtime / "velmora-beta"}};
  for (const auto& c : cases) {
    SessionGuard::Use(c.session);
    EXPECT_EQ(platform::dde::ChannelPath(L"TestApp"), (c.folder / "TestApp.dde").string());
  }

  SessionGuard::Use("alpha");
  platform::dde::DdeExecuteServer server;
  // Started while the session is alpha and left running, so below only the sender's session
  // changes.
  ASSERT_TRUE(server.Start(L"TestApp", target));
  SessionGuard::Use("beta");
  EXPECT_FALSE(platform::dde::SendDdeExecute(L"TestApp", L"[open(\"/beta.QJ3\")]"))
      << "another session's copy";
  SessionGuard::Use(nullptr);
  EXPECT_FALSE(platform::dde::SendDdeExecute(L"TestApp", L"[open(\"/none.QJ3\")]")) << "a copy of no session";
  SessionGuard::Use("alpha");
  ASSERT_TRUE(platform::dde::SendDdeExecute(L"TestApp", L"[open(\"/alpha.QJ3\")]"));
  WaitForCommands(1);
  // The whole list is compared, so a refused command that arrived after all would show here.
  EXPECT_EQ(g_commands, (std::vector<std::wstring>{L"[open(\"/alpha.QJ3\")]"}));
}
