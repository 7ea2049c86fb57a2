/*
 * Converts the wide message to UTF-8 once, when the exception is built, so what() only hands out a
 * stored string; FormatString composes the messages.
 */
#include "platform/xmlbind/Exception.h"

#include "platform/base/String.h"
#include "platform/base/Utf8.h"

#include <cstdarg>

namespace xmlbind {

CLtException::CLtException(std::wstring message)
    : m_message(std::move(message)), m_utf8(platform::ToUtf8(m_message.data(), m_message.size()))
{
}

std::wstring CLtException::GetFullMessage() const
{
  return std::wstring(Kind()) + L": " + m_message;
}

std::wstring FormatString(const wchar_t* format, ...)
{
  va_list args;
  va_start(args, format);
  std::wstring text = platform::FormatVa(format, args);
  va_end(args);
  return text;
}

} // namespace xmlbind
