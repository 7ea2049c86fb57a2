// What the valve and switch tuning dialogs share: integer rows that show a controller's 16-bit
// value (0xFFFF: none, shown empty), typed values clamped to a row's range, the knob's running
// count turned into steps, and the pacing of knob sends with its clock seam.
#pragma once

#include "dovrel/dialogs/DialogParts.h"
#include "pemrin/NumberEdits.h"
#include "platform/base/WinTime.h"

#include <algorithm>
#include <cwchar>
#include <functional>
#include <optional>

namespace valvedlg {

// An empty integer edit.
inline constexpr int kEmpty = 2147483647;
// A 16-bit value the controller does not supply.
inline constexpr WORD kNoValue = 0xFFFF;
// Knob steps closer together than this send only with a later step (or when the row is left).
inline constexpr DWORD kKnobSendIntervalMs = 500;

// Fills a dialog's controls from its members while `writing` tells its change handlers that the
// texts are the dialog's own, so that filling sends nothing to the controller.
template <class Dlg> void FillControls(Dlg& dialog, bool& writing)
{
  const bool was = writing;
  writing = true;
  dialog.UpdateData(FALSE);
  writing = was;
}

// Shows a controller's value, or nothing for 0xFFFF.
inline void Show(CIntegerEdit& edit, WORD value, bool& writing)
{
  edit.m_value = value == kNoValue ? kEmpty : value;
  sensordlg::Redisplay(edit, writing);
}

// Reads what the operator typed into the edit and limits it to [low, high]; the edit shows the
// limited value when it differs. Empty text, or a sign still waiting for its digits, gives
// nothing.
inline std::optional<int> ReadTyped(CIntegerEdit& edit, int low, int high, bool& writing)
{
  CString text;
  edit.GetWindowText(text);
  if (text.IsEmpty()) {
    edit.m_value = kEmpty;
    return std::nullopt;
  }
  // A sign alone is a number still being typed.
  if (text == L"-" || text == L"+")
    return std::nullopt;
  const long typed = std::wcstol(text.GetString(), nullptr, 10);
  const int value = static_cast<int>(std::clamp<long>(typed, low, high));
  edit.m_value = value;
  CString shown;
  shown.Format(L"%d", value);
  if (shown != text)
    sensordlg::Redisplay(edit, writing);
  return value;
}

// Moves a non-empty edit by `delta` within [low, high] and shows it; nothing for an empty edit.
inline std::optional<int> Dial(CIntegerEdit& edit, int delta, int low, int high, bool& writing)
{
  if (edit.m_value == kEmpty)
    return std::nullopt;
  edit.m_value = std::clamp(edit.m_value + delta, low, high);
  sensordlg::Redisplay(edit, writing);
  return edit.m_value;
}

// The knob's running count as steps: the first count only sets the reference.
class KnobSteps {
public:
  void Reset() { m_last = sensordlg::kNoKnobCount; }
  // The difference to the count seen last; nothing for the first count or an unchanged one.
  std::optional<int> Step(int count)
  {
    if (m_last == sensordlg::kNoKnobCount) {
      m_last = count;
      return std::nullopt;
    }
    if (count == m_last)
      return std::nullopt;
    const int delta = count - m_last;
    m_last = count;
    return delta;
  }

private:
  int m_last = sensordlg::kNoKnobCount;
};

// When a knob step may send: more than the interval after the moment given to Mark.
class KnobPace {
public:
  void SetTickSource(std::function<DWORD()> ticks) { m_ticks = std::move(ticks); }
  void SetInterval(DWORD ms) { m_interval = ms; }
  DWORD Now() const { return m_ticks ? m_ticks() : ::GetTickCount(); }
  // True when nothing was marked yet or the interval has passed since the last mark.
  bool Due() const { return !m_marked || Now() - m_mark > m_interval; }
  void Mark()
  {
    m_mark = Now();
    m_marked = true;
  }

private:
  std::function<DWORD()> m_ticks;
  DWORD m_interval = kKnobSendIntervalMs;
  DWORD m_mark = 0;
  bool m_marked = false;
};

} // namespace valvedlg
