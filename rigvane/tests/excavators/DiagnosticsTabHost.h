// The window a diagnostics tab is created in by the tab tests (the diagnostics dialog's place),
// on the headless screen, gone with the object.
#pragma once

#include "platform/gui/WinUser.h"
#include "platform/mfc/Afx.h"

namespace excavatortest {

class DiagnosticsTabHost {
public:
  DiagnosticsTabHost()
      : m_window(::CreateWindowExW(0, L"#32770", L"Diagnostics", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10,
                                   900, 560, nullptr, nullptr, nullptr, nullptr))
  {
  }
  ~DiagnosticsTabHost()
  {
    if (m_window)
      ::DestroyWindow(m_window);
  }
  DiagnosticsTabHost(const DiagnosticsTabHost&) = delete;
  DiagnosticsTabHost& operator=(const DiagnosticsTabHost&) = delete;

  HWND Window() const { return m_window; }
  CWnd* Parent() const { return CWnd::FromHandle(m_window); }

private:
  HWND m_window;
};

} // namespace excavatortest
