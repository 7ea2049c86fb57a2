// A device context of the application's main window (the screen's while there is none): the
// control set measures menu texts on it.
#pragma once

#include "platform/mfc/WinThread.h"

class CMainWindowDC {
public:
  CMainWindowDC()
  {
    CWnd* main = AfxGetMainWnd();
    m_wnd = main ? main->GetSafeHwnd() : nullptr;
    m_dc = ::GetDC(m_wnd);
  }
  ~CMainWindowDC() { ::ReleaseDC(m_wnd, m_dc); }
  CMainWindowDC(const CMainWindowDC&) = delete;
  CMainWindowDC& operator=(const CMainWindowDC&) = delete;
  operator HDC() const { return m_dc; }

private:
  HWND m_wnd;
  HDC m_dc;
};
