/*
 * Converts in two passes each way: the system call first reports the size needed, then fills a
 * buffer of exactly that size.
 */
#include "nimqext_plugins/common/TextConversion.h"

#include "platform/base/CodePage.h"

#include <vector>

namespace NIMQ_PLUGIN_NS {

std::string WideToUtf8(const wchar_t* text, int length)
{
  // The system call treats a zero length as an error, so it is settled here. Only a negative
  // length, meaning NUL-terminated text, lets text[0] be read.
  if (text == nullptr || length == 0 || (length < 0 && text[0] == L'\0'))
    return std::string();
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0)
    return std::string();
  std::string out(static_cast<std::size_t>(size), '\0');
  if (::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr) != size)
    return std::string();
  // A length of -1 converts the terminating NUL too.
  if (length < 0 && !out.empty() && out.back() == '\0')
    out.pop_back();
  return out;
}

CString Utf8ToWide(const char* text)
{
  if (text == nullptr || text[0] == '\0')
    return CString();
  // The flag makes malformed bytes fail instead of turning into replacement characters. With -1
  // the size includes the NUL that the CString constructor below relies on.
  const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
  if (size <= 0)
    return CString();
  std::vector<wchar_t> buffer(static_cast<std::size_t>(size));
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, buffer.data(), size) <= 0)
    return CString();
  return CString(buffer.data());
}

} // namespace NIMQ_PLUGIN_NS
