// What the CAN machine controllers share in their cab menus and diagnostics: the "OK pz Loss
// Time" entry, the numeric keypad that edits the pzGPS loss time-out in whole seconds, and the
// ending of a diagnostics page a controller owns and the refresh of a page's controls.
#pragma once

#include "dovrel/sensor/MenuTree.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <atomic>
#include <vector>

class CNumericKeypad;
class CWnd;

namespace controller_menus {

// The menu entry of the pzGPS loss time-out with `id`.
MenuTree PzLossTimeEntry(UINT id);
// Replaces `keypad` by a new keypad preset with the time-out in whole seconds.
CNumericKeypad* OpenTimeoutKeypad(CNumericKeypad*& keypad, CWnd* parent, DWORD timeoutMs);
// Ends the keypad: with OK and a whole number of seconds typed, `timeoutMs` takes it and the
// result is true; any other text leaves the time-out as it was. The keypad is deleted.
bool CloseTimeoutKeypad(CNumericKeypad*& keypad, int result, DWORD& timeoutMs);

// Writes `text` into the page's control `id` only when it differs from what the control shows,
// so a page's refresh redraws only what changed.
void ShowChanged(CWnd& page, UINT id, const CString& text);

// Destroys a page's window (when it has one) and deletes it.
template <class Page> void DestroyPage(Page*& page)
{
  if (!page)
    return;
  if (page->GetSafeHwnd())
    page->DestroyWindow();
  delete page;
  page = nullptr;
}

// The whole number or the finite real the page's control `id` holds; false, with `value`
// untouched, for a text that is no such number (a page then keeps the controller's value).
bool ReadInt(CWnd& page, UINT id, int& value);
bool ReadReal(CWnd& page, UINT id, double& value);

// Replaces `keypad` by a new keypad (minus and point keys) preset with "%d" of `value`.
CNumericKeypad* OpenIntegerKeypad(CNumericKeypad*& keypad, CWnd* parent, int value);
// Ends the keypad: with OK, `value` takes the whole number the text starts with, clamped to
// lo..hi (a text that starts with no number gives 0) and the result is true; any other result
// leaves `value` as it was. The keypad is deleted.
bool CloseIntegerKeypad(CNumericKeypad*& keypad, int result, int lo, int hi, int& value);

} // namespace controller_menus

namespace controller_menus {

// The one cab-menu entry of a controller that edits its pzGPS loss time-out: offered only while
// the controller says so, id = the first id given; its keypad shows whole seconds and OK with a
// whole number of seconds stores the milliseconds.
class PzLossTimeMenu {
public:
  PzLossTimeMenu() = default;
  PzLossTimeMenu(const PzLossTimeMenu&) = delete;
  PzLossTimeMenu& operator=(const PzLossTimeMenu&) = delete;
  ~PzLossTimeMenu();

  // Appends the entry when `offered`; returns the first id + 1.
  int GetIDs(int firstId, bool offered, std::vector<MenuTree>& menus);
  // False for another id; else opens the keypad preset with `timeoutMs`.
  bool Request(UINT id, CWnd** dialog, CWnd* parent, DWORD timeoutMs);
  // False for another id; else ends the keypad, and `changed` and `timeoutMs` take what was
  // typed when it was OK and whole seconds.
  bool End(UINT id, int result, DWORD& timeoutMs, bool& changed);

private:
  std::atomic<int> m_id{0};
  CNumericKeypad* m_keypad = nullptr;
};

} // namespace controller_menus
