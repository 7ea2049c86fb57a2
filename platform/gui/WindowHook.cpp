// The hooks of a thread: creation, destruction, activation and focus pass through the installed
// computer-based-training hooks, newest first, and a non-zero answer refuses them; the
// foreground-idle hooks are called as the thread is about to wait for messages. Each hook's
// CallNextHookEx reaches the next older one of its own kind.
#include "platform/base/Thread.h"
#include "platform/gui/WindowInternal.h"

#include <algorithm>
#include <vector>

namespace {

struct HookEntry {
  HHOOK handle;
  HOOKPROC proc;
  int kind;
};

thread_local std::vector<HookEntry> t_hooks; // newest last
std::atomic<std::uintptr_t> g_nextHook{0x7000};

} // namespace

namespace platform::gui {

namespace {

// The newest hook of `kind`, or none.
const HookEntry* Newest(int kind)
{
  const auto it =
      std::find_if(t_hooks.rbegin(), t_hooks.rend(), [kind](const HookEntry& e) { return e.kind == kind; });
  return it == t_hooks.rend() ? nullptr : &*it;
}

} // namespace

LRESULT CallCbtHooks(int code, WPARAM wParam, LPARAM lParam)
{
  const HookEntry* newest = Newest(WH_CBT);
  if (!newest)
    return 0;
  const HookEntry called = *newest;
  return called.proc(code, wParam, lParam);
}

bool CallForegroundIdleHooks()
{
  const HookEntry* newest = Newest(WH_FOREGROUNDIDLE);
  if (!newest)
    return false;
  const HookEntry called = *newest;
  called.proc(HC_ACTION, 0, 0);
  return true;
}

} // namespace platform::gui

HHOOK SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE, DWORD threadId)
{
  if ((idHook != WH_CBT && idHook != WH_FOREGROUNDIDLE) || !proc ||
      (threadId && threadId != GetCurrentThreadId())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HHOOK h = reinterpret_cast<HHOOK>(g_nextHook.fetch_add(4) + 4);
  t_hooks.push_back(HookEntry{h, proc, idHook});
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
  if (it == t_hooks.end())
    return 0;
  const int kind = it->kind;
  const auto older = std::find_if(std::make_reverse_iterator(it), t_hooks.rend(),
                                  [kind](const HookEntry& e) { return e.kind == kind; });
  if (older == t_hooks.rend())
    return 0;
  const HookEntry next = *older;
  return next.proc(code, wParam, lParam);
}
