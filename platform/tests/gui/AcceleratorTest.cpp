// Accelerator tables: loading, creating and copying them, and TranslateAccelerator turning
// key messages into commands with the current key state.
#include "platform/gui/Accelerator.h"

#include "data/resource.h"
#include "platform/gui/Display.h"
#include "platform/gui/Input.h"
#include "platform/gui/Menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// One message as RecordingProc received it, copied so that a test can check it after the call that
// sent it has returned.
struct Seen {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// The one list shared by the window procedure and the tests. SetUp clears it as its last act, so
// messages caused by creating the window never count.
std::vector<Seen>& Log()
{
  static std::vector<Seen> log;
  return log;
}

// An optional hook that runs after a message has been logged. It may capture values local to one
// test, such as a menu handle, so TearDown empties it before the next test.
std::function<void(HWND, UINT, WPARAM)>& OnMessage()
{
  static std::function<void(HWND, UINT, WPARAM)> hook;
  return hook;
}

LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  // These four messages are logged and answered with 0, and the rest go to the default procedure,
  // so the log's size counts command and menu traffic alone. Stopping WM_SYSCOMMAND here also
  // keeps SC_CLOSE from closing the test window.
  if (msg == WM_COMMAND || msg == WM_SYSCOMMAND || msg == WM_INITMENU || msg == WM_INITMENUPOPUP) {
    Log().push_back(Seen{msg, wParam, lParam});
    if (OnMessage())
      OnMessage()(hwnd, msg, wParam);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The ids must be nonzero, because the case table uses 0 for a key that is not translated.
constexpr WORD kSave = 101, kRefresh = 102, kExit = 103, kLower = 104, kUpper = 105, kPlainF5 = 106;

class Accelerators : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(640, 480);
    platform::gui::ResetInputState();
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = L"VelmoraAcceleratorTest";
    // The class is not unregistered, so a later test in the same process finds the name taken. The
    // result goes unchecked because the class registered first has the same procedure.
    RegisterClassW(&wc);
    hwnd = CreateWindowExW(0, L"VelmoraAcceleratorTest", L"Keys", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                           nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    // The entries overlap on purpose: F5 with and without Shift, and 'a' beside 'A'. A first field
    // of 0 means that the key is a character code, not a virtual key.
    ACCEL entries[] = {
        {FVIRTKEY | FCONTROL, 'S', kSave},
        {FVIRTKEY | FSHIFT, VK_F5, kRefresh},
        {FVIRTKEY | FALT, 'X', kExit},
        {0, 'a', kLower},
        {0, 'A', kUpper},
        {FVIRTKEY, VK_F5, kPlainF5},
    };
    table = CreateAcceleratorTableW(entries, 6);
    ASSERT_TRUE(table);
    Log().clear();
  }
  void TearDown() override
  {
    OnMessage() = nullptr;
    DestroyAcceleratorTable(table);
    DestroyWindow(hwnd);
    platform::gui::ResetInputState();
    Log().clear();
  }

  // Replaces the state of all 256 keys, so a key not named here counts as up. The high bit, 0x80,
  // marks a key as down.
  static void SetModifiers(bool shift, bool control, bool alt)
  {
    BYTE state[256] = {};
    state[VK_SHIFT] = shift ? 0x80 : 0;
    state[VK_CONTROL] = control ? 0x80 : 0;
    state[VK_MENU] = alt ? 0x80 : 0;
    SetKeyboardState(state);
  }
  // Calls the translator directly, with no queue or message loop. A nonzero result means that the
  // key was taken, not that a command was sent: a disabled menu item takes its key silently.
  int Translate(UINT message, WPARAM key, LPARAM lParam = 0)
  {
    MSG m{hwnd, message, key, lParam, 0, {0, 0}};
    return TranslateAcceleratorW(hwnd, table, &m);
  }

  HWND hwnd = nullptr;
  HACCEL table = nullptr;
};

// Modifiers must equal a virtual-key entry's flags, so Ctrl+Shift+S misses the Ctrl+S entry. The
// character entry for 'A' matches with Shift down, since the character already carries its case.
TEST_F(Accelerators, KeyMessagesMatchWithExactModifiers)
{
  struct Case {
    const char* what;
    UINT message;
    WPARAM key;
    bool shift, control, alt;
    WORD expected; // 0: not translated
  } cases[] = {
      {"Ctrl+S", WM_KEYDOWN, 'S', false, true, false, kSave},
      {"S alone", WM_KEYDOWN, 'S', false, false, false, 0},
      {"Ctrl+Shift+S is another chord", WM_KEYDOWN, 'S', true, true, false, 0},
      {"Shift+F5", WM_KEYDOWN, VK_F5, true, false, false, kRefresh},
      {"F5 alone", WM_KEYDOWN, VK_F5, false, false, false, kPlainF5},
      {"Ctrl+F5 matches nothing", WM_KEYDOWN, VK_F5, false, true, false, 0},
      {"Alt+X", WM_SYSKEYDOWN, 'X', false, false, true, kExit},
      {"X without Alt", WM_KEYDOWN, 'X', false, false, false, 0},
      {"a typed", WM_CHAR, 'a', false, false, false, kLower},
      {"A typed", WM_CHAR, 'A', true, false, false, kUpper},
      {"Alt+a is not the plain entry", WM_SYSCHAR, 'a', false, false, true, 0},
      {"key up", WM_KEYUP, 'S', false, true, false, 0},
      {"a virtual key is no character", WM_CHAR, VK_F5, true, false, false, 0},
      {"a character is no virtual key", WM_KEYDOWN, 'a', false, false, false, 0},
  };
  for (const Case& c : cases) {
    Log().clear();
    SetModifiers(c.shift, c.control, c.alt);
    // Bit 29 of a key message's lParam is the context code, set while Alt is held. Here it goes
    // along with VK_MENU.
    const int translated = Translate(c.message, c.key, c.alt ? (LPARAM{1} << 29) : 0);
    EXPECT_EQ(translated != 0, c.expected != 0) << c.what;
    if (c.expected) {
      ASSERT_EQ(Log().size(), 1u) << c.what;
      EXPECT_EQ(Log()[0].msg, static_cast<UINT>(WM_COMMAND)) << c.what;
      // The high word 1 marks an accelerator, where a menu choice has 0. For kSave, 101, the value
      // is 65536 + 101 = 65637.
      EXPECT_EQ(Log()[0].wParam, MAKEWPARAM(c.expected, 1)) << c.what;
      EXPECT_EQ(Log()[0].lParam, 0) << c.what;
    } else {
      EXPECT_TRUE(Log().empty()) << c.what;
    }
  }
}

// No modifier is down in the key state, so bit 29 alone has to supply Alt. One log entry after
// both calls shows that the second sent nothing.
TEST_F(Accelerators, AltComesFromTheSystemKeyContextToo)
{
  SetModifiers(false, false, false);
  EXPECT_TRUE(Translate(WM_SYSKEYDOWN, 'X', LPARAM{1} << 29));
  EXPECT_FALSE(Translate(WM_SYSKEYDOWN, 'X', 0)) << "F10-style system key without Alt";
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(LOWORD(Log()[0].wParam), kExit);
}

TEST_F(Accelerators, SystemCommandsGoAsSysCommand)
{
  ACCEL entry{FVIRTKEY | FALT, VK_F4, SC_CLOSE};
  HACCEL sys = CreateAcceleratorTableW(&entry, 1);
  SetModifiers(false, false, true);
  MSG m{hwnd, WM_SYSKEYDOWN, VK_F4, LPARAM{1} << 29, 0, {0, 0}};
  EXPECT_TRUE(TranslateAcceleratorW(hwnd, sys, &m));
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].msg, static_cast<UINT>(WM_SYSCOMMAND));
  // The bare command is expected, without the accelerator mark that WM_COMMAND carries in its high
  // word.
  EXPECT_EQ(Log()[0].wParam, WPARAM{SC_CLOSE});
  DestroyAcceleratorTable(sys);
}

// The window may update its menu before the item's state is judged: the bar is announced first,
// then the pop-up holding the item, and a command follows only if the item is enabled by then.
TEST_F(Accelerators, MenuItemsAreUpdatedFirstAndDisabledOnesGetNoCommand)
{
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING | MF_GRAYED, kSave, L"&Save");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  SetMenu(hwnd, bar);
  SetModifiers(false, true, false);
  EXPECT_TRUE(Translate(WM_KEYDOWN, 'S')) << "translated even though nothing is sent";
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0].msg, static_cast<UINT>(WM_INITMENU));
  EXPECT_EQ(Log()[0].wParam, reinterpret_cast<WPARAM>(bar));
  EXPECT_EQ(Log()[1].msg, static_cast<UINT>(WM_INITMENUPOPUP));
  EXPECT_EQ(Log()[1].wParam, reinterpret_cast<WPARAM>(file));
  // The low word is the pop-up's position in the bar, and FALSE says that it is not the window
  // menu.
  EXPECT_EQ(Log()[1].lParam, MAKELPARAM(0, FALSE));

  // A window that enables the item while its pop-up is prepared gets the command.
  OnMessage() = [file](HWND, UINT msg, WPARAM) {
    if (msg == WM_INITMENUPOPUP)
      EnableMenuItem(file, kSave, MF_BYCOMMAND | MF_ENABLED);
  };
  Log().clear();
  EXPECT_TRUE(Translate(WM_KEYDOWN, 'S'));
  ASSERT_EQ(Log().size(), 3u);
  EXPECT_EQ(Log()[2].msg, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(Log()[2].wParam, MAKEWPARAM(kSave, 1));

  // A command that is not in the menu goes without menu messages.
  Log().clear();
  SetModifiers(true, false, false);
  EXPECT_TRUE(Translate(WM_KEYDOWN, VK_F5));
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].msg, static_cast<UINT>(WM_COMMAND));
  // The menu is detached first because destroying a window destroys its menu as well. DestroyMenu
  // on the bar also takes the pop-up with it.
  SetMenu(hwnd, nullptr);
  DestroyMenu(bar);
}

TEST_F(Accelerators, LoadedTablesAreSharedAndCopyOut)
{
  HACCEL loaded = LoadAcceleratorsW(nullptr, MAKEINTRESOURCE(IDR_KEYS));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(LoadAcceleratorsW(nullptr, MAKEINTRESOURCE(IDR_KEYS)), loaded);
  // A null buffer asks for the number of entries.
  ASSERT_EQ(CopyAcceleratorTableW(loaded, nullptr, 0), 5);
  ACCEL copy[5] = {};
  EXPECT_EQ(CopyAcceleratorTableW(loaded, copy, 5), 5);
  EXPECT_EQ(copy[0].fVirt, FVIRTKEY | FCONTROL | FNOINVERT);
  EXPECT_EQ(copy[0].key, 'O');
  EXPECT_EQ(copy[0].cmd, ID_FILE_OPEN);
  EXPECT_EQ(copy[4].fVirt, FALT) << "the end-of-table mark is not handed out";
  EXPECT_EQ(CopyAcceleratorTableW(loaded, copy, 2), 2);
  EXPECT_TRUE(DestroyAcceleratorTable(loaded));
  EXPECT_EQ(CopyAcceleratorTableW(loaded, nullptr, 0), 5) << "a loaded table lives on";
  SetLastError(0);
  EXPECT_FALSE(LoadAcceleratorsW(nullptr, MAKEINTRESOURCE(4242)));
}

TEST_F(Accelerators, CreatedTablesCheckTheirEntriesAndDie)
{
  ACCEL bad{0x40, 'Q', 1};
  SetLastError(0);
  EXPECT_FALSE(CreateAcceleratorTableW(&bad, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(CreateAcceleratorTableW(&bad, 0));
  ACCEL good{FVIRTKEY, 'Q', 7};
  HACCEL made = CreateAcceleratorTableW(&good, 1);
  ASSERT_TRUE(made);
  EXPECT_TRUE(DestroyAcceleratorTable(made));
  // The handle is dead after the first call, so destroying it again must report failure.
  EXPECT_FALSE(DestroyAcceleratorTable(made));
  SetModifiers(false, false, false);
  MSG m{hwnd, WM_KEYDOWN, 'Q', 0, 0, {0, 0}};
  EXPECT_FALSE(TranslateAcceleratorW(hwnd, made, &m)) << "a destroyed table translates nothing";
  EXPECT_FALSE(TranslateAcceleratorW(nullptr, table, &m));
  EXPECT_TRUE(Log().empty());
}

} // namespace
