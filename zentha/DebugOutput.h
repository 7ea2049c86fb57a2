// The library's single route to the debugger output, for the few lines it writes there
// (allocation failures, detection traces, launch lines).
#pragma once

#include "platform/base/String.h"

namespace qelv_util {

void DebugOutput(const wchar_t* text);
inline void DebugOutput(const CString& text)
{
  DebugOutput(text.GetString());
}
// "ERROR:", the system's text for the thread's last error, and a line end.
void DebugOutputLastError();

} // namespace qelv_util
