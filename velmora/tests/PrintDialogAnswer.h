// Answering the print dialog the program shows before it prints, from a modal script's step.
#pragma once

#include "platform/gui/CommDlg.h"
#include "platform/gui/WinUser.h"

#include <functional>

namespace velmora::test {

// A step that presses `button` (IDOK or IDCANCEL) in the print dialog when it is the active
// window; `asked` tells whether it was.
inline std::function<void()> AnswerPrintDialog(int button, bool* asked = nullptr)
{
  return [button, asked] {
    HWND dialog = ::GetActiveWindow();
    const bool isPrintDialog = dialog && ::GetDlgItem(dialog, platform::gui::kPrintWhereId) != nullptr;
    if (asked)
      *asked = isPrintDialog;
    if (isPrintDialog)
      ::SendMessageW(dialog, WM_COMMAND, static_cast<WPARAM>(button), 0);
  };
}

} // namespace velmora::test
