// Shared fixture of the control and dialog tests: a parent window on a headless screen that
// records the notifications its controls send, with real input injected through the manager.
#pragma once

#include "platform/gui/CommCtrl.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/Display.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/Input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ctltest {

// One WM_COMMAND or WM_NOTIFY seen by the parent.
struct Note {
  // Scroll messages are recorded as well, with WM_HSCROLL or WM_VSCROLL here, an id of 0 and the
  // scroll code as the notification code.
  UINT msg; // WM_COMMAND or WM_NOTIFY
  int id;   // control id
  int code; // notification code
  HWND from;
  int item = -1; // list items: the item of the notification
  UINT oldState = 0;
  UINT newState = 0;
  int value = 0; // a value the notification carries (selection, position, delta ...)
};

using ParentHook = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

// What the parent has seen since the test began, and the hook that may answer in its place.
struct ParentState {
  std::vector<Note> notes;
  ParentHook hook;
  std::vector<DRAWITEMSTRUCT> drawn;
};

// A window procedure is a plain function without access to the fixture, so both meet in this one
// object. SetUp and TearDown replace it, which keeps tests apart.
inline ParentState& State()
{
  static ParentState state;
  return state;
}

inline void RecordNotify(const NMHDR* h)
{
  // Common notification codes are negative values kept in an unsigned field; as int they compare
  // equal to constants cast the same way.
  Note n{WM_NOTIFY, static_cast<int>(h->idFrom), static_cast<int>(h->code), h->hwndFrom};
  // The code decides which structure follows the header, so the pointer is cast only after the
  // code is known.
  if (h->code == LVN_ITEMCHANGED || h->code == LVN_COLUMNCLICK || h->code == LVN_ITEMCHANGING) {
    auto* lv = reinterpret_cast<const NMLISTVIEW*>(h);
    n.item = lv->iItem;
    n.oldState = lv->uOldState;
    n.newState = lv->uNewState;
    n.value = lv->iSubItem;
  } else if (h->code == NM_CLICK || h->code == NM_DBLCLK || h->code == NM_RCLICK) {
    auto* ia = reinterpret_cast<const NMITEMACTIVATE*>(h);
    if (ia->hdr.hwndFrom && GetWindowLongPtrW(ia->hdr.hwndFrom, GWL_STYLE) >= 0) {
      // Several kinds of control send NM_CLICK with different structures. Item and subitem are
      // read only if the sender's class is the list view.
      wchar_t cls[32] = {};
      GetClassNameW(ia->hdr.hwndFrom, cls, 32);
      if (std::wstring(cls) == WC_LISTVIEWW) {
        n.item = ia->iItem;
        n.value = ia->iSubItem;
      }
    }
  } else if (h->code == UDN_DELTAPOS) {
    auto* ud = reinterpret_cast<const NMUPDOWN*>(h);
    n.item = ud->iPos;
    n.value = ud->iDelta;
  }
  State().notes.push_back(n);
}

// The hook comes first, and a value it returns ends the handling, so such a message is not
// recorded. Everything else is noted, drawn or passed on to DefWindowProcW.
inline LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (State().hook)
    if (auto r = State().hook(hwnd, msg, wParam, lParam))
      return *r;
  switch (msg) {
  case WM_COMMAND:
    // A zero lParam means a menu or an accelerator, not a control, and is not recorded.
    if (lParam)
      State().notes.push_back(
          Note{WM_COMMAND, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
    return 0;
  case WM_NOTIFY:
    RecordNotify(reinterpret_cast<const NMHDR*>(lParam));
    return 0;
  case WM_HSCROLL:
  case WM_VSCROLL:
    // The high word, stored as the value, is the thumb position for the thumb codes. For a bar
    // that belongs to a window the sender is null.
    State().notes.push_back(
        Note{msg, 0, LOWORD(wParam), reinterpret_cast<HWND>(lParam), -1, 0, 0, HIWORD(wParam)});
    return 0;
  case WM_MEASUREITEM:
    reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 20;
    return TRUE;
  case WM_DRAWITEM: {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    // A copy is kept because the structure belongs to the sender; its device context must not be
    // used after the message.
    State().drawn.push_back(*dis);
    FillRect(dis->hDC, &dis->rcItem,
             GetSysColorBrush((dis->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    return TRUE;
  }
  default:
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

inline std::wstring WindowText(HWND h)
{
  // Room for 511 characters and the terminator; longer text is cut.
  wchar_t buffer[512] = {};
  GetWindowTextW(h, buffer, 512);
  return buffer;
}

constexpr const wchar_t* kParentClass = L"VelmoraControlTestParent";

class ControlFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The display and a fresh state must be there before the parent is created, because ParentProc
    // already runs during CreateWindowExW.
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::gui::ResetInputState();
    State() = ParentState{};
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ParentProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kParentClass;
    // The result is not checked: the class stays registered after the first test of the process,
    // and later calls fail while the existing class goes on serving.
    RegisterClassExW(&wc);
    parent = CreateWindowExW(0, kParentClass, L"Controls",
                             WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20, 700, 520,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent);
    SetActiveWindow(parent);
    Pump();
  }

  void TearDown() override
  {
    // Taken first, while the windows are still on the screen.
    Screenshot(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ReleaseCapture();
    // A test may have destroyed the parent itself.
    if (IsWindow(parent))
      DestroyWindow(parent);
    Pump();
    State() = ParentState{};
    platform::gui::ResetInputState();
  }

  // Saves the screen when the test failed (into the test's temporary folder) or when
  // VELMORA_SAVE_SCREENSHOTS names a folder.
  void Screenshot(const std::string& name)
  {
    const char* dir = std::getenv("VELMORA_SAVE_SCREENSHOTS");
    std::string folder;
    if (dir && *dir)
      folder = dir;
    else if (HasFailure())
      folder = ::testing::TempDir();
    else
      return;
    std::filesystem::create_directories(folder);
    Pump();
    platform::gui::SaveScreenPng((std::filesystem::path(folder) / (name + ".png")).string().c_str());
  }

  // The rectangle gives edges, not a size: {10, 10, 410, 210} makes a control of 400 by 200. For a
  // child window the menu argument carries the control id, which comes back in its notifications.
  // Returns null if the creation fails.
  HWND Make(LPCWSTR cls, LPCWSTR text, DWORD style, RECT r, int id, DWORD exStyle = 0, HWND owner = nullptr)
  {
    HWND h = CreateWindowExW(exStyle, cls, text, style | WS_CHILD | WS_VISIBLE, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, owner ? owner : parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (h) {
      SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
      Pump();
    }
    return h;
  }

  static void Pump(HWND dialog = nullptr)
  {
    MSG m;
    // PeekMessageW does not wait, so further rounds pick up messages that arrive after the queue
    // was found empty.
    for (int round = 0; round < 3; ++round) {
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        // The dialog is tested for each message, since the one before may have closed it.
        if (dialog && IsWindow(dialog) && IsDialogMessageW(dialog, &m))
          continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
    }
  }

  // Client point of a window in screen coordinates.
  static POINT Screen(HWND hwnd, int x, int y)
  {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
  }

  static void Click(HWND hwnd, int x, int y, HWND dialog = nullptr)
  {
    POINT p = Screen(hwnd, x, y);
    platform::gui::InjectClick(p.x, p.y);
    Pump(dialog);
  }

  static void Key(int vk, HWND dialog = nullptr)
  {
    platform::gui::InjectKeyPress(vk);
    Pump(dialog);
  }

  static void Chord(int modifier, int vk, HWND dialog = nullptr)
  {
    // The modifier is pressed before the key and released after it, and the queue is run only once
    // all of it has been injected.
    platform::gui::InjectKey(modifier, true);
    platform::gui::InjectKeyPress(vk);
    platform::gui::InjectKey(modifier, false);
    Pump(dialog);
  }

  static void Type(const std::wstring& text, HWND dialog = nullptr)
  {
    for (wchar_t c : text)
      platform::gui::InjectChar(c);
    Pump(dialog);
  }

  // Codes of the notifications one control sent, in order.
  static std::vector<int> Codes(int id, UINT msg = WM_COMMAND)
  {
    std::vector<int> out;
    for (const Note& n : State().notes)
      if (n.id == id && n.msg == msg)
        out.push_back(n.code);
    return out;
  }

  // Matches the code alone, whichever message carried it, unlike Codes, which also compares the
  // message.
  static std::vector<Note> Notes(int id, int code)
  {
    std::vector<Note> out;
    for (const Note& n : State().notes)
      if (n.id == id && n.code == code)
        out.push_back(n);
    return out;
  }

  static void ClearNotes() { State().notes.clear(); }

  static std::wstring TextOf(HWND h) { return WindowText(h); }

  HWND parent = nullptr;
};

} // namespace ctltest
