// What the radio dialogs' tests share: a press on a button of the dialog that is up, and the
// texts of the active window (a message box) with those of its children.
#pragma once

#include "pemrin/tests/EditTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace radiotest {

inline void Press(CWnd* window)
{
  ASSERT_TRUE(window && window->GetSafeHwnd());
  edittest::Press(window->m_hWnd);
}

inline std::wstring ActiveTexts()
{
  std::wstring texts;
  const HWND active = ::GetActiveWindow();
  for (HWND child = ::GetWindow(active, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    texts += edittest::Text(child) + L"|";
  return texts;
}

} // namespace radiotest
