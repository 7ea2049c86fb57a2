#include "zentha/DebugOutput.h"

#include "platform/base/WinError.h"

#include <iterator>

namespace qelv_util {

void DebugOutput(const wchar_t* text)
{
  // The debugger output has no reader on this platform yet; this is the one place to connect
  // it when the platform layer offers one.
  (void)text;
}

void DebugOutputLastError()
{
  const DWORD error = GetLastError();
  wchar_t message[512] = {};
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, message,
                 static_cast<DWORD>(std::size(message)), nullptr);
  CString text(L"ERROR:");
  text += message;
  text += L"\n";
  DebugOutput(text);
}

} // namespace qelv_util
