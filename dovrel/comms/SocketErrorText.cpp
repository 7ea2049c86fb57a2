#include "dovrel/comms/SocketErrorText.h"

CString SocketErrorText(int windowsError)
{
  CString text;
  switch (windowsError) {
  case 10049:
    text = L"IP Address is not available";
    break;
  case 10053:
  case 10054:
  case 10057:
  case 10058:
    text = L"Socket Comms Terminated";
    break;
  case 10093:
    text = L"Either the application has not called WSAStartup, or WSAStartup failed.";
    break;
  default:
    text.Format(L"Socket Error #%d!", windowsError);
    break;
  }
  return text;
}
