// What the radio set-up link and dialog tests share: link waits cut short for a radio on a
// pseudo-terminal, and real input on a set-up dialog on the headless screen (a click in the
// middle of a button, keys into a focused control) with the combo reads the checks need.
#pragma once

#include "dovrel/radio/RadioSetupLink.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <initializer_list>
#include <string>

namespace dovreltest {

// No pause after a write; a reply ends 5 ms after its last byte, silence at `readTotal` ms.
inline RadioSetupLinkWaits QuickLinkWaits(DWORD readTotal = 150)
{
  RadioSetupLinkWaits waits;
  waits.Pause = [](DWORD) {};
  waits.ReadInterval = 5;
  waits.ReadPerByte = 0;
  waits.ReadPerCall = readTotal;
  return waits;
}

inline CComboBox& DialogCombo(CWnd& dlg, UINT id)
{
  return *static_cast<CComboBox*>(dlg.GetDlgItem(static_cast<int>(id)));
}

// The selected item's text, "(none)" without a selection.
inline std::wstring SelectedText(CWnd& dlg, UINT id)
{
  CComboBox& combo = DialogCombo(dlg, id);
  const int item = combo.GetCurSel();
  if (item == CB_ERR)
    return L"(none)";
  CString text;
  combo.GetLBText(item, text);
  return text.GetString();
}

inline bool ControlEnabled(CWnd& dlg, UINT id)
{
  return dlg.GetDlgItem(static_cast<int>(id))->IsWindowEnabled() != FALSE;
}

// A click in the middle of a window (a button).
inline void PressWindow(CWnd* button)
{
  if (!button || !button->m_hWnd)
    return;
  RECT r{};
  ::GetClientRect(button->m_hWnd, &r);
  const POINT p = dlgtest::Screen(button->m_hWnd, r.right / 2, r.bottom / 2);
  platform::gui::InjectClick(p.x, p.y);
}

// Keys typed into a control of the dialog after giving it the focus.
inline void TypeInto(CWnd& dlg, UINT id, std::initializer_list<int> keys)
{
  dlg.GetDlgItem(static_cast<int>(id))->SetFocus();
  dlgtest::Pump();
  for (int vk : keys)
    dlgtest::Key(vk);
}

} // namespace dovreltest
