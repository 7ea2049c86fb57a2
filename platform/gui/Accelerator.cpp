// Accelerator tables and TranslateAccelerator.
#include "platform/gui/Accelerator.h"

#include "platform/gui/Menu.h"
#include "platform/gui/ResourceAccelerator.h"

#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>

using platform::gui::AcceleratorEntry;

namespace {

constexpr BYTE kKnownFlags = FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT;
constexpr WORD kFirstSystemCommand = 0xF000;

// Every table; a handle is the address of its entry. Loaded tables are kept by module and
// name and are never destroyed.
class AcceleratorTables {
public:
  // The function-local static is built on first use, and the language makes that safe between
  // threads.
  static AcceleratorTables& Instance()
  {
    static AcceleratorTables tables;
    return tables;
  }

  HACCEL Add(std::vector<AcceleratorEntry> entries, bool shared)
  {
    auto table = std::make_unique<Table>(Table{std::move(entries), shared});
    // The table lives on the heap, so its address, and with it the handle, stays the same when the
    // map grows or the pointer is moved.
    HACCEL handle = reinterpret_cast<HACCEL>(table.get());
    std::lock_guard<std::mutex> lock(mutex_);
    tables_[handle] = std::move(table);
    return handle;
  }
  // Hands out a copy made under the lock. Callers can then send messages without holding it, and a
  // window procedure that destroys the table meanwhile does not disturb them.
  bool Entries(HACCEL handle, std::vector<AcceleratorEntry>& out)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = tables_.find(handle);
    if (it == tables_.end())
      return false;
    out = it->second->entries;
    return true;
  }
  bool Remove(HACCEL handle)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = tables_.find(handle);
    if (it == tables_.end())
      return false;
    // A shared table stays because loaded_ still gives out its handle; the caller is told of
    // success all the same.
    if (!it->second->shared)
      tables_.erase(it);
    return true;
  }
  // Returns the remembered handle, or loads the resource and remembers it. A failed load is not
  // recorded, so the next call tries again.
  HACCEL Loaded(HINSTANCE instance, LPCWSTR name)
  {
    const auto key = Key(instance, name);
    {
      // The lock is released before loading, as Add takes the same mutex, which is not recursive.
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = loaded_.find(key);
      if (it != loaded_.end())
        return it->second;
    }
    auto entries = platform::gui::LoadAcceleratorTable(instance, name);
    if (!entries)
      return nullptr;
    HACCEL handle = Add(std::move(*entries), true);
    std::lock_guard<std::mutex> lock(mutex_);
    // If another thread stored the same resource in the meantime, emplace keeps that entry and its
    // handle is returned, so both callers get the same one.
    return loaded_.emplace(key, handle).first->second;
  }

private:
  struct Table {
    std::vector<AcceleratorEntry> entries;
    bool shared;
  };
  // Resource 101 gets the key "#101", and names are put in upper case, so "Main" and "MAIN" share
  // one table.
  static std::pair<HINSTANCE, std::wstring> Key(HINSTANCE instance, LPCWSTR name)
  {
    std::wstring text;
    if (IS_INTRESOURCE(name))
      text = L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name));
    else
      for (const wchar_t* p = name; *p; ++p)
        text += static_cast<wchar_t>(std::towupper(static_cast<wint_t>(*p)));
    return {instance, text};
  }
  std::mutex mutex_;
  std::unordered_map<HACCEL, std::unique_ptr<Table>> tables_;
  std::map<std::pair<HINSTANCE, std::wstring>, HACCEL> loaded_;
};

bool KeyDown(int vk)
{
  // The high bit tells that the key is down; the low bit, the toggle state, is left out.
  return (GetKeyState(vk) & 0x8000) != 0;
}

// The pop-up of `menu` (searched in depth) that holds command `cmd`, with its position in
// its parent; null when the command is an item of `menu` itself or of none.
bool FindPopup(HMENU menu, UINT cmd, HMENU& popup, int& position)
{
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    HMENU sub = GetSubMenu(menu, i);
    if (!sub)
      continue;
    // The deeper search fills in both results, so the position counts within the nested pop-up's
    // own parent. For a command in File > Recent it is the place of Recent within File.
    if (FindPopup(sub, cmd, popup, position))
      return true;
    const int subCount = GetMenuItemCount(sub);
    for (int j = 0; j < subCount; ++j)
      if (!GetSubMenu(sub, j) && GetMenuItemID(sub, j) == cmd) {
        popup = sub;
        position = i;
        return true;
      }
  }
  return false;
}

// Lets the window update its menu as if it were opened; false when the command must not go
// (a disabled or greyed item, or a minimised window).
bool CommandAllowedByMenu(HWND hwnd, WORD cmd)
{
  HMENU menu = GetMenu(hwnd);
  // A window without a menu, or a command the menu does not hold, leaves nothing to forbid the
  // command.
  if (!menu || GetMenuState(menu, cmd, MF_BYCOMMAND) == static_cast<UINT>(-1))
    return true;
  if (IsWindowEnabled(hwnd) && !GetCapture()) {
    SendMessageW(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    HMENU popup = nullptr;
    int position = 0;
    if (FindPopup(menu, cmd, popup, position))
      SendMessageW(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, FALSE));
  }
  // Read again, since the handlers of the two messages may just have enabled, greyed or removed
  // the item.
  const UINT state = GetMenuState(menu, cmd, MF_BYCOMMAND);
  return !IsIconic(hwnd) && state != static_cast<UINT>(-1) && !(state & (MF_DISABLED | MF_GRAYED));
}

} // namespace

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name)
{
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return AcceleratorTables::Instance().Loaded(instance, name);
}

HACCEL CreateAcceleratorTableW(LPACCEL entries, int count)
{
  if (!entries || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<AcceleratorEntry> table;
  for (int i = 0; i < count; ++i) {
    // One bad entry refuses the whole call, and nothing is registered until the loop has passed
    // them all.
    if (entries[i].fVirt & ~kKnownFlags) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    table.push_back(AcceleratorEntry{entries[i].fVirt, entries[i].key, entries[i].cmd});
  }
  // Not shared, so DestroyAcceleratorTable really frees it.
  return AcceleratorTables::Instance().Add(std::move(table), false);
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
  if (!AcceleratorTables::Instance().Remove(table)) {
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return FALSE;
  }
  return TRUE;
}

int CopyAcceleratorTableW(HACCEL table, LPACCEL entries, int count)
{
  std::vector<AcceleratorEntry> source;
  if (!AcceleratorTables::Instance().Entries(table, source)) {
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return 0;
  }
  if (!entries)
    return static_cast<int>(source.size());
  // With 3 entries and a count of 10, 3 are copied; a negative count copies none and returns 0.
  const int n = std::min(count, static_cast<int>(source.size()));
  for (int i = 0; i < n; ++i)
    entries[i] = ACCEL{source[i].fVirt, source[i].key, source[i].cmd};
  return std::max(n, 0);
}

int TranslateAcceleratorW(HWND hwnd, HACCEL table, LPMSG msg)
{
  std::vector<AcceleratorEntry> entries;
  if (!msg || !IsWindow(hwnd) || !AcceleratorTables::Instance().Entries(table, entries)) {
    // Finds out which test failed, in the same order: message, window, then table.
    SetLastError(!msg             ? ERROR_INVALID_PARAMETER
                 : IsWindow(hwnd) ? ERROR_INVALID_ACCEL_HANDLE
                                  : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const bool system = msg->message == WM_SYSKEYDOWN || msg->message == WM_SYSCHAR;
  // Alt: the key state, or the context bit that a WM_SYS* message carries.
  const bool alt = KeyDown(VK_MENU) || (system && (msg->lParam & (LPARAM{1} << 29)) != 0);
  const auto cmd = platform::gui::MatchAccelerator(entries, msg->message, msg->wParam, KeyDown(VK_SHIFT),
                                                   KeyDown(VK_CONTROL), alt);
  // Zero tells the message loop to go on and dispatch the key message itself.
  if (!cmd)
    return 0;
  // System commands go straight to the window, without the menu check.
  if (*cmd >= kFirstSystemCommand) {
    SendMessageW(hwnd, WM_SYSCOMMAND, *cmd, 0);
    return 1;
  }
  // The 1 in the high word marks the command as coming from an accelerator.
  if (CommandAllowedByMenu(hwnd, *cmd))
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(*cmd, 1), 0);
  return 1;
}
