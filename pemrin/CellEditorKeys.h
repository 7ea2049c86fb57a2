// What the controls that edit a list cell in place share about keys (internal to the library).
#pragma once

#include "platform/mfc/Wnd.h"

namespace cell_editor {

// Sends a message straight to its window, past the dialog's own key handling; always true.
inline bool DispatchDirectly(MSG* pMsg)
{
  ::TranslateMessage(pMsg);
  ::DispatchMessageW(pMsg);
  return true;
}

// Enter or Escape typed into a cell editor give the focus back to the list, which ends the
// edit (Escape also marks it cancelled); whether `nChar` was one of them.
template <class Flag> bool EndOnEnterOrEscape(CWnd& editor, UINT nChar, Flag& cancelled)
{
  if (nChar != VK_ESCAPE && nChar != VK_RETURN)
    return false;
  if (nChar == VK_ESCAPE)
    cancelled = true;
  if (CWnd* parent = editor.GetParent())
    parent->SetFocus();
  return true;
}

} // namespace cell_editor
