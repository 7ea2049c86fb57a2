// Shared fixture of the window-manager tests: a recording window class on a headless
// screen, with per-window handlers.
#pragma once

#include "platform/base/Thread.h"
#include "platform/gui/Display.h"
#include "platform/gui/GdiObjects.h"
#include "platform/gui/Input.h"
#include "platform/gui/WinUser.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <vector>

namespace wmtest {

// `lParam` is stored raw, so a pointer passed in it is good only while the message is being
// handled, not when the log is read later.
struct Rec {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

// What a test window carries: its handler (optional) and the shared log.
struct Behaviour {
  Handler handler;
};

// Being statics of inline functions, the mutex and the log are shared by all source files that
// include this header. Log() returns a bare reference, so hold this mutex while using it.
inline std::mutex& LogLock()
{
  static std::mutex m;
  return m;
}

inline std::vector<Rec>& Log()
{
  static std::vector<Rec> log;
  return log;
}

inline LRESULT TestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    // Messages that arrive before WM_NCCREATE find this slot still null and go straight to
    // DefWindowProcW.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  {
    // The lock ends before the handler runs, because a handler that sends a message re-enters this
    // procedure and the mutex is not recursive. Logging first also puts a message ahead of those
    // its handler causes.
    std::lock_guard<std::mutex> lock(LogLock());
    Log().push_back(Rec{hwnd, msg, wParam, lParam});
  }
  auto* b = reinterpret_cast<Behaviour*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (b && b->handler)
    if (auto r = b->handler(hwnd, msg, wParam, lParam))
      return *r;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

constexpr const wchar_t* kClass = L"VelmoraTestWindow";
constexpr const wchar_t* kPlainClass = L"VelmoraTestPlainWindow"; // no double clicks, no brush

inline void RegisterTestClasses()
{
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = TestProc;
  wc.cbWndExtra = 16;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour used as a class brush is its index plus one, so that index 0 differs from no
  // brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(COLOR_WINDOW + 1));
  wc.lpszClassName = kClass;
  RegisterClassExW(&wc);
  wc.style = 0;
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kPlainClass;
  RegisterClassExW(&wc);
}

class WindowFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::gui::ResetInputState();
    SetDoubleClickTime(500);
    RegisterTestClasses();
    // Messages left from earlier are dispatched first and then dropped from the log, so the test
    // body starts with an empty one.
    Pump();
    ClearLog();
  }

  void TearDown() override
  {
    ReleaseCapture();
    // Newest first, so a child made after its parent goes before it; IsWindow skips windows
    // already destroyed. Handlers can still run here, after the test body has returned, so
    // whatever they capture must still be alive.
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
      if (IsWindow(*it))
        DestroyWindow(*it);
    Pump();
    SetFocus(nullptr);
    SetActiveWindow(nullptr);
    platform::gui::ResetInputState();
  }

  // A window of the test class; `handler` may answer messages before DefWindowProc.
  HWND Make(DWORD style, RECT r, HWND parent = nullptr, DWORD exStyle = 0, Handler handler = {},
            const wchar_t* cls = kClass, int id = 0)
  {
    // Stored before the window exists because WM_NCCREATE arrives inside CreateWindowExW. The
    // window keeps the raw address, which survives growth of the vector since each Behaviour is
    // allocated separately.
    m_behaviours.push_back(std::make_unique<Behaviour>(Behaviour{std::move(handler)}));
    HMENU menu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)) : nullptr;
    // `r` gives edges, not a size: {10, 20, 110, 70} makes a 100 by 50 window at (10, 20).
    HWND h = CreateWindowExW(exStyle, cls, L"test", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             parent, menu, nullptr, m_behaviours.back().get());
    if (h)
      m_windows.push_back(h);
    return h;
  }

  // Dispatches everything waiting (paint and due timers included).
  static void Pump()
  {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }

  static void ClearLog()
  {
    std::lock_guard<std::mutex> lock(LogLock());
    Log().clear();
  }

  // The logged messages of `hwnd` (any window when null) that are among `interest`.
  static std::vector<UINT> Seq(HWND hwnd, std::initializer_list<UINT> interest)
  {
    std::vector<UINT> out;
    std::lock_guard<std::mutex> lock(LogLock());
    // Repeats are kept, and the result follows the log's order, not that of `interest`.
    for (const Rec& r : Log())
      if ((!hwnd || r.hwnd == hwnd) && std::find(interest.begin(), interest.end(), r.msg) != interest.end())
        out.push_back(r.msg);
    return out;
  }

  // (window, message) pairs among `interest`, in order.
  static std::vector<std::pair<HWND, UINT>> Trace(std::initializer_list<UINT> interest)
  {
    std::vector<std::pair<HWND, UINT>> out;
    std::lock_guard<std::mutex> lock(LogLock());
    for (const Rec& r : Log())
      if (std::find(interest.begin(), interest.end(), r.msg) != interest.end())
        out.emplace_back(r.hwnd, r.msg);
    return out;
  }

  static std::optional<Rec> Last(HWND hwnd, UINT msg)
  {
    std::lock_guard<std::mutex> lock(LogLock());
    // Searches from the newest entry back and returns a copy, which stays valid after ClearLog.
    for (auto it = Log().rbegin(); it != Log().rend(); ++it)
      if (it->hwnd == hwnd && it->msg == msg)
        return *it;
    return std::nullopt;
  }

  std::vector<HWND> m_windows;
  std::vector<std::unique_ptr<Behaviour>> m_behaviours;
};

} // namespace wmtest
