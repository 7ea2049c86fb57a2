// Wide text to UTF-8 and back with the system's UTF-8 code page, as the plug-ins write their
// files and saved parameters: a text that is empty or fails to convert becomes an empty string.
#pragma once

#include "nimqext_plugins/common/PluginNamespace.h"
#include "platform/base/String.h"

#include <string>

namespace NIMQ_PLUGIN_NS {

std::string WideToUtf8(const wchar_t* text, int length = -1);
inline std::string WideToUtf8(const CString& text)
{
  return WideToUtf8(text.GetString(), text.GetLength());
}
// Null or invalid UTF-8 gives an empty text.
CString Utf8ToWide(const char* text);

} // namespace NIMQ_PLUGIN_NS
