// Helpers the host's sources share: its logger and the UTF-8 conversions of its wide texts.
#pragma once

#include "platform/base/CodePage.h"
#include "platform/base/String.h"

#include <Poco/Logger.h>

#include <string>

namespace nimq_ext {

// The host's logger.
inline Poco::Logger& HostLog()
{
  return Poco::Logger::get("NimqExt");
}

inline std::string ToUtf8(const std::wstring& text)
{
  return platform::ToUtf8(CString(text.c_str()));
}

// UTF-8 to wide text; null is the empty text, invalid bytes become U+FFFD.
inline std::wstring FromUtf8(const char* utf8)
{
  if (utf8 == nullptr)
    return std::wstring();
  const CString text = platform::FromUtf8(utf8);
  return std::wstring(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

} // namespace nimq_ext
