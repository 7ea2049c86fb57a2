#include "pemrin/enrolment/EnrolmentText.h"

#include "platform/base/CodePage.h"
#include "platform/base/Utf8.h"

namespace enrolment {

namespace {

std::wstring ToWide(UINT codePage, const std::string& text)
{
  if (text.empty())
    return {};
  const int n = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0)
    return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

} // namespace

std::wstring AnsiToWide(const std::string& text)
{
  return ToWide(CP_ACP, text);
}

std::wstring Utf8ToWide(const std::string& text)
{
  return ToWide(CP_UTF8, text);
}

std::string WideToAnsi(const std::wstring& text)
{
  if (text.empty())
    return {};
  const int n =
      ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0)
    return {};
  std::string narrow(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n, nullptr, nullptr);
  return narrow;
}

std::string WideToUtf8(const std::wstring& text)
{
  return platform::ToUtf8(text.data(), text.size());
}

} // namespace enrolment
