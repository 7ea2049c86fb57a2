// A window standing for the dialog that owns an on-screen knob: it keeps every knob count
// posted to it and the message that carried the last one.
#pragma once

#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "platform/mfc/Wnd.h"

#include <vector>

namespace implementtest {

class KnobOwner : public CWnd {
public:
  KnobOwner() { CreateEx(0, L"Static", L"owner", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr); }
  std::vector<int> counts;
  UINT lastMessage = 0;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
  {
    if (message == CKnobEmuButtonDlg::kKnobMessage || message == CKnobEmuButtonDlg::kSecondKnobMessage) {
      counts.push_back(*reinterpret_cast<int*>(wParam));
      lastMessage = message;
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

} // namespace implementtest
