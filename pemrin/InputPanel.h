// Operations around the soft input panel and the task bar of the field controllers, used while
// the operating system's Bluetooth pairing windows are open. The panel operations do nothing
// on this platform; the window look-ups work on any desktop.
#pragma once

#include "platform/mfc/Afx.h"

#include <vector>

class CSIP {
public:
  // The timer id a dialog uses while it watches the pairing windows.
  static const unsigned long PopupTimerID;

  CSIP() = default;
  CSIP& operator=(const CSIP&) { return *this; }

  static void Activate(int, int, CWnd* pWnd);
  static void Deactivate();
  // Shows or hides the top-level window of class "HHTaskBar"; false when there is none.
  static bool ShowTaskbar(bool bShow);
  static bool IsBluetoothDeviceWindowVisible();
  static bool IsPasskeyWindowVisible();

protected:
  // True when the first top-level window found with one of the titles (in order) is visible.
  static bool IsWindowVisible(std::vector<CString>& titles);
};
