/*
 * Looks up operating system windows by class or title and reports or changes their visibility;
 * nothing is kept between calls, so an answer describes only the moment of the call.
 */
#include "pemrin/InputPanel.h"

const unsigned long CSIP::PopupTimerID = 19;

void CSIP::Activate(int, int, CWnd*)
{
  // No soft input panel on this platform.
}

void CSIP::Deactivate() {}

bool CSIP::ShowTaskbar(bool bShow)
{
  HWND bar = ::FindWindowW(L"HHTaskBar", nullptr);
  if (!bar)
    return false;
  ::ShowWindow(bar, bShow ? SW_SHOW : SW_HIDE);
  return true;
}

bool CSIP::IsBluetoothDeviceWindowVisible()
{
  std::vector<CString> titles{L"New Bluetooth Devices", L"Bluetooth Devices"};
  return IsWindowVisible(titles);
}

bool CSIP::IsPasskeyWindowVisible()
{
  std::vector<CString> titles{L"Passkey Required", L"Authentication Request"};
  return IsWindowVisible(titles);
}

bool CSIP::IsWindowVisible(std::vector<CString>& titles)
{
  for (const CString& title : titles) {
    HWND found = ::FindWindowW(nullptr, title);
    // A hidden window does not end the search, so a later title can still give true.
    if (found && ::IsWindowVisible(found))
      return true;
  }
  return false;
}
