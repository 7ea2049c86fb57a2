// What the CAN machine controllers share in their cab menus and diagnostics: the "OK pz Loss
// Time" entry, the numeric keypad that edits the pzGPS loss time-out in whole seconds, and the
// ending of a diagnostics page a controller owns and the refresh of a page's controls.
#pragma once

#include "dovrel/sensor/MenuTree.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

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
