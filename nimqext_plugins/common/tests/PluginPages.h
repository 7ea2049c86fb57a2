// Windows made from a plug-in's page templates for its tests, on the window layer's headless
// screen. A page template is a child window's, as a wizard page is: each dialog sits in a
// top-level window of its own, destroyed with it.
#pragma once

#include "platform/gui/WinUser.h"
#include "platform/mfc/Dialog.h"

#include <functional>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
}

namespace plugintest {

// Hosted by testsupport::HostedDialogs: Create() makes the frame, then the dialog inside it.
template <UINT TemplateId> class CPageInFrame : public CDialog {
public:
  CPageInFrame() : CDialog(TemplateId) {}
  ~CPageInFrame() override
  {
    if (m_frame.m_hWnd)
      m_frame.DestroyWindow();
  }
  BOOL Create()
  {
    if (!m_frame.CreateEx(0, L"STATIC", L"Page", WS_POPUP | WS_VISIBLE, 0, 0, 700, 560, nullptr, 0))
      return FALSE;
    return CDialog::Create(TemplateId, &m_frame);
  }
  std::function<void(CPageInFrame&)> onInit;

protected:
  void OnOK() override {}
  void OnCancel() override {}

private:
  CWnd m_frame;
};

// What showing and destroying the test's windows queued.
inline void PumpPageMessages()
{
  MSG m;
  for (int n = 0; n < 200 && ::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
}

inline std::wstring ItemTextOf(CWnd& page, int id)
{
  CString text;
  page.GetDlgItemText(id, text);
  return std::wstring(text.GetString());
}

} // namespace plugintest
