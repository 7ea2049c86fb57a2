// The text the socket users write to the debugger output for a socket error (a Windows socket
// error number, as platform::net::ToWindowsSocketError gives it).
#pragma once

#include "platform/base/String.h"

CString SocketErrorText(int windowsError);
