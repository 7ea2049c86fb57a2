/*
 * Builds the cab-menu entry for a loss time-out and runs the numeric keypads and text controls
 * through which numbers are edited. Each open function fills a keypad pointer owned by the caller,
 * and the matching close function reads the text, deletes the keypad and nulls the pointer.
 * PzLossTimeMenu ties these together: GetIDs fixes the command id, Request opens the keypad for
 * that id, and End closes it and reports the change.
 */
#include "dovrel/can/ControllerMenus.h"

#include "dovrel/can/ControllerValues.h"
#include "pemrin/NumericKeypad.h"

#include <climits>
#include <cmath>
#include <cwchar>

namespace controller_menus {

namespace {

constexpr UINT IDS_PZ_LOSS_TIME = 15533;
constexpr UINT IDS_PZGPS = 15535;
constexpr UINT kPzImage = 15072;

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

} // namespace

MenuTree PzLossTimeEntry(UINT id)
{
  MenuTree entry;
  entry.commandId = id;
  entry.text = Text(IDS_PZ_LOSS_TIME);
  entry.groupText = Text(IDS_PZGPS);
  entry.bitmapId = kPzImage;
  return entry;
}

CNumericKeypad* OpenTimeoutKeypad(CNumericKeypad*& keypad, CWnd* parent, DWORD timeoutMs)
{
  // Deleting first means a second request without a close leaks no keypad; on the first call the
  // pointer is null and this does nothing.
  delete keypad;
  keypad = new CNumericKeypad(parent, 0.0, 0, false, false, true);
  // Integer division drops the part of a second: 12500 ms shows as 12.
  keypad->m_text.Format(L"%d", static_cast<int>(timeoutMs / 1000));
  return keypad;
}

bool CloseTimeoutKeypad(CNumericKeypad*& keypad, int result, DWORD& timeoutMs)
{
  DWORD ms = 0;
  const bool taken = keypad && result == IDOK && controller_values::KeypadSecondsToMs(keypad->m_text, ms);
  if (taken)
    timeoutMs = ms;
  delete keypad;
  keypad = nullptr;
  return taken;
}

void ShowChanged(CWnd& page, UINT id, const CString& text)
{
  CString shown;
  page.GetDlgItemText(id, shown);
  if (shown != text)
    page.SetDlgItemText(id, text);
}

bool ReadInt(CWnd& page, UINT id, int& value)
{
  CString text;
  page.GetDlgItemText(id, text);
  const wchar_t* begin = text.GetString();
  wchar_t* end = nullptr;
  const long long v = std::wcstoll(begin, &end, 10);
  // Trailing text such as "12a" is refused. A number too long for 64 bits comes back as the limit
  // of long long, so the int range check refuses it too.
  if (end == begin || *end != 0 || v < INT_MIN || v > INT_MAX)
    return false;
  value = static_cast<int>(v);
  return true;
}

bool ReadReal(CWnd& page, UINT id, double& value)
{
  CString text;
  page.GetDlgItemText(id, text);
  const wchar_t* begin = text.GetString();
  wchar_t* end = nullptr;
  const double v = std::wcstod(begin, &end);
  // wcstod also accepts "inf" and "nan" and turns "1e999" into infinity, hence the finite check.
  if (end == begin || *end != 0 || !std::isfinite(v))
    return false;
  value = v;
  return true;
}

CNumericKeypad* OpenIntegerKeypad(CNumericKeypad*& keypad, CWnd* parent, int value)
{
  delete keypad;
  keypad = new CNumericKeypad(parent, 0.0, 0, true, true, false);
  keypad->m_text.Format(L"%d", value);
  return keypad;
}

bool CloseIntegerKeypad(CNumericKeypad*& keypad, int result, int lo, int hi, int& value)
{
  const bool taken = keypad && result == IDOK;
  if (taken) {
    // Read as a double so a huge number clamps instead of overflowing the parse.
    const wchar_t* text = keypad->m_text.GetString();
    wchar_t* end = nullptr;
    const double typed = std::wcstod(text, &end);
    // With limits 0..10, "12.9" is cut to 12 and stored as 10, while "abc" stores 0.
    value = end == text ? 0 : controller_values::ClampedInt(std::trunc(typed), lo, hi);
  }
  delete keypad;
  keypad = nullptr;
  return taken;
}

} // namespace controller_menus

namespace controller_menus {

PzLossTimeMenu::~PzLossTimeMenu()
{
  delete m_keypad;
}

int PzLossTimeMenu::GetIDs(int firstId, bool offered, std::vector<MenuTree>& menus)
{
  // The id is stored and used up even when the entry isn't offered, so the ids that follow don't
  // shift.
  m_id = firstId;
  if (offered)
    menus.push_back(PzLossTimeEntry(static_cast<UINT>(firstId)));
  return firstId + 1;
}

bool PzLossTimeMenu::Request(UINT id, CWnd** dialog, CWnd* parent, DWORD timeoutMs)
{
  if (id != static_cast<UINT>(m_id.load()))
    return false;
  CNumericKeypad* keypad = OpenTimeoutKeypad(m_keypad, parent, timeoutMs);
  if (dialog)
    *dialog = keypad;
  return true;
}

bool PzLossTimeMenu::End(UINT id, int result, DWORD& timeoutMs, bool& changed)
{
  if (id != static_cast<UINT>(m_id.load()))
    return false;
  // `changed` is only ever set, so one flag can collect the result of several menus.
  if (CloseTimeoutKeypad(m_keypad, result, timeoutMs))
    changed = true;
  return true;
}

} // namespace controller_menus
