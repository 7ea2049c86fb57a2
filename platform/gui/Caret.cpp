// Carets: one per thread's windows, drawn over the composed screen (inverted) while shown.
#include "platform/base/Thread.h"
#include "platform/gui/WindowInternal.h"

using namespace platform::gui;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The caret is a single record held by the window manager and guarded by the manager's lock, which
// is recursive, so a thread already holding it can call in here. Nothing is drawn here: a change
// is written to the record and the screen is marked dirty.
std::recursive_mutex& M()
{
  return Manager::Get().lock;
}

UINT g_blinkTime = 530;

} // namespace

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  auto& c = Manager::Get().caret;
  // Replaces whatever caret was there, along with its position and hide count.
  c = CaretState{};
  c.hwnd = hwnd;
  c.threadId = GetCurrentThreadId();
  c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
  c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
  // The bitmap value 1 is the Windows convention for a grey caret, not a real handle.
  c.grey = reinterpret_cast<ULONG_PTR>(bitmap) == 1;
  c.hideCount = 1; // a new caret is hidden until ShowCaret
  MarkScreenDirty();
  return TRUE;
}

BOOL DestroyCaret()
{
  Lock lock(M());
  auto& c = Manager::Get().caret;
  // Only the thread that created the caret can remove it.
  if (!c.hwnd || c.threadId != GetCurrentThreadId())
    return FALSE;
  c = CaretState{};
  MarkScreenDirty();
  return TRUE;
}

BOOL ShowCaret(HWND hwnd)
{
  Lock lock(M());
  auto& c = Manager::Get().caret;
  // A null window means whichever one has the caret. Refusing at zero keeps the count from going
  // below it. Hides add up: a new caret hidden once more stands at 2 and needs two ShowCaret
  // calls.
  if (!c.hwnd || (hwnd && hwnd != c.hwnd) || c.hideCount == 0)
    return FALSE;
  --c.hideCount;
  MarkScreenDirty();
  return TRUE;
}

BOOL HideCaret(HWND hwnd)
{
  Lock lock(M());
  auto& c = Manager::Get().caret;
  if (!c.hwnd || (hwnd && hwnd != c.hwnd))
    return FALSE;
  ++c.hideCount;
  MarkScreenDirty();
  return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
  Lock lock(M());
  auto& c = Manager::Get().caret;
  if (!c.hwnd)
    return FALSE;
  c.pos = POINT{x, y};
  MarkScreenDirty();
  return TRUE;
}

BOOL GetCaretPos(LPPOINT point)
{
  Lock lock(M());
  auto& c = Manager::Get().caret;
  if (!c.hwnd || !point)
    return FALSE;
  *point = c.pos;
  return TRUE;
}

UINT GetCaretBlinkTime()
{
  return g_blinkTime;
}

BOOL SetCaretBlinkTime(UINT ms)
{
  g_blinkTime = ms;
  return TRUE;
}
