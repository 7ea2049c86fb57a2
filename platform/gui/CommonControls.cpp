// Common-control start-up: the classes are registered when the layer loads, so these calls
// only confirm them.
#include "platform/gui/CommCtrl.h"

void InitCommonControls() {}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
  return init && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}
