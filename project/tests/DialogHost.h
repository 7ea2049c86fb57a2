// A fixture that opens test dialogs of the project's resources on the headless screen, runs the
// test's hook in their OnInitDialog, shows and activates them, and closes them after the test.
#pragma once

#include "pemrin/tests/DialogTestSupport.h"
#include "testsupport/HostedDialogs.h"

#include <functional>
#include <string>

namespace dlgtest {

// The window that is up now (a modal dialog while its loop runs).
inline HWND Active()
{
  return ::GetActiveWindow();
}

inline std::wstring WindowText(HWND hwnd)
{
  wchar_t text[256] = {};
  ::GetWindowTextW(hwnd, text, 256);
  return text;
}

// Every text shown on the window that is up: its own and its children's, joined by '|'.
inline std::wstring AllTexts()
{
  std::wstring all = WindowText(Active());
  for (HWND child = ::GetWindow(Active(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    all += L"|" + WindowText(child);
  return all;
}

// Queues a click at the centre of a window.
inline void Press(HWND hwnd)
{
  RECT r{};
  ::GetClientRect(hwnd, &r);
  const POINT p = Screen(hwnd, r.right / 2, r.bottom / 2);
  platform::gui::InjectClick(p.x, p.y);
}

// The visible control with the id on a window (an image button stands over its hidden template
// control under the same id).
inline HWND VisibleItem(HWND dialog, int id)
{
  HWND found = nullptr;
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    if (::GetDlgCtrlID(child) == id && ::IsWindowVisible(child))
      found = child;
  return found ? found : ::GetDlgItem(dialog, id);
}

// Queues the keys that type the text into the focused window (capitals with shift).
inline void Type(const std::wstring& text)
{
  for (wchar_t c : text) {
    if (c >= L'A' && c <= L'Z') {
      platform::gui::InjectKey(VK_SHIFT, true);
      platform::gui::InjectKeyPress(c);
      platform::gui::InjectKey(VK_SHIFT, false);
    } else if (c >= L'a' && c <= L'z') {
      platform::gui::InjectKeyPress(c - L'a' + L'A');
    } else {
      platform::gui::InjectKeyPress(c == L'.' ? VK_OEM_PERIOD : c == L'-' ? VK_OEM_MINUS : static_cast<int>(c));
    }
  }
}

template <class Dlg> class DialogHostFixture : public DialogFixture {
protected:
  void TearDown() override
  {
    m_hosted.CloseAll();
    DialogFixture::TearDown();
  }

  // A modeless dialog, shown and active; its window is null when it could not be made.
  Dlg* Open(const std::function<void(Dlg&)>& onInit) { return m_hosted.Open(onInit); }

  testsupport::HostedDialogs<Dlg> m_hosted{&Pump};
};

} // namespace dlgtest
