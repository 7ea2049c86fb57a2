/*
 * Finds out by experiment whether the framework delivers window messages to message maps and
 * owner-draw requests to the button, using real windows on the current display. Each answer is
 * worked out on the first call and kept in a function-local static. The owner-draw probe asks the
 * message probe first and gives false if that one fails.
 */
#include "pemrin/tests/DialogTestSupport.h"

namespace dlgtest {

namespace {

class CProbeWnd : public CWnd {
public:
  bool handled = false;
  LRESULT OnProbe(WPARAM, LPARAM)
  {
    handled = true;
    return 0;
  }

protected:
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
ON_MESSAGE(WM_APP + 77, &CProbeWnd::OnProbe)
END_MESSAGE_MAP()

} // namespace

bool FrameworkDispatchesWindowMessages()
{
  static const bool works = [] {
    CProbeWnd probe;
    if (!probe.CreateEx(0, AfxRegisterWndClass(0), L"probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr))
      return false;
    probe.SendMessage(WM_APP + 77);
    const bool handled = probe.handled;
    probe.DestroyWindow();
    return handled;
  }();
  return works;
}

bool FrameworkReflectsOwnerDrawToTheButton()
{
  static const bool works = [] {
    if (!FrameworkDispatchesWindowMessages())
      return false;
    CSampleDlg dialog;
    if (!dialog.Create())
      return false;
    dialog.ShowWindow(SW_SHOW);
    bool drawn = false;
    {
      VU21BitmapButton button(&dialog, IDC_ACTION, L"", RGB(1, 2, 3), RGB(1, 2, 3), V21_TRANSPARENT_COLOR,
                              nullptr, 0, 0, false);
      Pump();
      // Read inside the block, while the button still exists; the block's end destroys it before
      // its parent.
      drawn = ClientPixel(button.m_hWnd, 4, 4) == RGB(1, 2, 3);
    }
    dialog.DestroyWindow();
    Pump();
    return drawn;
  }();
  return works;
}

} // namespace dlgtest
