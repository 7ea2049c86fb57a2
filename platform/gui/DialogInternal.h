// The dialog manager's state per dialog window (internal to the layer).
#pragma once

#include "platform/gui/Dialog.h"

#include <map>
#include <memory>
#include <mutex>

namespace platform::gui {

class ModalLoop;

struct DialogState {
  HFONT font = nullptr;
  bool ownFont = false;
  DialogBaseUnits units;
  int defId = 0;             // the default push button's id (0: none)
  HWND savedFocus = nullptr; // the control that had the focus when the dialog was deactivated
  bool ended = false;
  INT_PTR result = 0;
  ModalLoop* loop = nullptr; // the modal loop running the dialog, if any
};

// Holds the state of every dialog window; entries go when the window is destroyed.
class DialogManager {
public:
  static DialogManager& Get();
  DialogState* Find(HWND dialog);
  DialogState& Ensure(HWND dialog);
  void Remove(HWND dialog);

private:
  DialogManager() = default;
  std::mutex m_lock;
  std::map<HWND, std::unique_ptr<DialogState>> m_states;
};

// Moves the focus to a control as the dialog keys do: an edit's text is selected, and a push
// button taking the focus shows as the default one.
void SetDialogFocus(HWND dialog, HWND control);

} // namespace platform::gui
