// SetSysColors: the colour table changes, then the top-level windows are told and redrawn.
#include "platform/gui/SysColors.h"

#include "platform/gui/GdiObjects.h"
#include "platform/gui/WinUser.h"

#include <vector>

namespace {

constexpr int kSysColorCount = COLOR_MENUBAR + 1;

BOOL CollectWindow(HWND hwnd, LPARAM windows)
{
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(hwnd);
  return TRUE;
}

} // namespace

BOOL SetSysColors(int count, const INT* elements, const COLORREF* values)
{
  if (count < 0 || (count > 0 && (!elements || !values))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (int i = 0; i < count; ++i)
    if (elements[i] < 0 || elements[i] >= kSysColorCount) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  for (int i = 0; i < count; ++i)
    platform::gui::SetSysColorValue(elements[i], values[i]);
  std::vector<HWND> windows;
  EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&windows));
  // Windows of other threads hear of it without this thread waiting for them.
  for (HWND hwnd : windows) {
    SendNotifyMessageW(hwnd, WM_SYSCOLORCHANGE, 0, 0);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
  return TRUE;
}
