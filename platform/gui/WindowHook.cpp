// The computer-based-training hook of a thread: creation, destruction, activation and focus
// pass through the installed hooks, newest first, and a non-zero answer refuses them.
#include "platform/base/Thread.h"
#include "platform/gui/WindowInternal.h"

#include <algorithm>
#include <vector>

namespace {

struct HookEntry {
  HHOOK handle;
  HOOKPROC proc;
};

thread_local std::vector<HookEntry> t_hooks; // newest last
std::atomic<std::uintptr_t> g_nextHook{0x7000};

} // namespace

namespace platform::gui {

LRESULT CallCbtHooks(int code, WPARAM wParam, LPARAM lParam)
{
  if (t_hooks.empty())
    return 0;
  const HookEntry newest = t_hooks.back();
  return newest.proc(code, wParam, lParam);
}

} // namespace platform::gui

HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId)
{
  if (idHook != WH_CBT || !proc || (threadId && threadId != GetCurrentThreadId())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HHOOK h = reinterpret_cast<HHOOK>(g_nextHook.fetch_add(4) + 4);
  t_hooks.push_back(HookEntry{h, proc});
  return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
  auto it =
      std::find_if(t_hooks.begin(), t_hooks.end(), [&](const HookEntry& e) { return e.handle == hook; });
  if (it == t_hooks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t_hooks.erase(it);
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
  auto it =
      std::find_if(t_hooks.begin(), t_hooks.end(), [&](const HookEntry& e) { return e.handle == hook; });
  if (it == t_hooks.end() || it == t_hooks.begin())
    return 0;
  const HookEntry next = *(it - 1);
  return next.proc(code, wParam, lParam);
}
