// Text between the ANSI code page and wide characters into bounded caller buffers.
#include "zentha/TextConversions.h"

#include "platform/base/CodePage.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {

// Length of src, but never more than limit (so an unterminated source is not over-read).
int boundedLength(const wchar_t* src, int limit)
{
  int n = 0;
  while (n < limit && src[n] != L'\0')
    ++n;
  return n;
}

int boundedLength(const char* src, int limit)
{
  int n = 0;
  while (n < limit && src[n] != '\0')
    ++n;
  return n;
}

// Copies at most count characters and terminates after them; dst holds count + 1 characters.
void copyWide(const wchar_t* src, wchar_t* dst, int count)
{
  if (dst == nullptr || count < 0)
    return;
  const int n = src == nullptr ? 0 : boundedLength(src, count);
  if (n > 0)
    std::wmemmove(dst, src, static_cast<std::size_t>(n));
  dst[n] = L'\0';
}

} // namespace

void _wchar2tchar(const wchar_t* src, wchar_t* dst, int len)
{
  copyWide(src, dst, len);
}

void _tchar2wchar(const wchar_t* src, wchar_t* dst, int len)
{
  copyWide(src, dst, len);
}

void _tchar2tchar(const wchar_t* src, wchar_t* dst, int count)
{
  copyWide(src, dst, count);
}

void _char2tchar(const char* src, wchar_t* dst, int cch)
{
  if (dst == nullptr || cch <= 0)
    return;
  const int n = src == nullptr ? 0 : boundedLength(src, cch - 1);
  int converted = 0;
  if (n > 0)
    converted = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, src, n, dst, cch - 1);
  dst[std::clamp(converted, 0, cch - 1)] = L'\0';
}

void _tchar2char(const wchar_t* src, char* dst, int cb)
{
  if (dst == nullptr || cb < 0)
    return;
  int converted = 0;
  if (src != nullptr && src[0] != L'\0' && cb > 0)
    converted =
        WideCharToMultiByte(CP_ACP, 0, src, static_cast<int>(std::wcslen(src)), dst, cb, nullptr, nullptr);
  dst[std::clamp(converted, 0, cb)] = '\0';
}

void _int2tchar(int value, wchar_t* dst, int size, int radix)
{
  if (dst == nullptr || size <= 0)
    return;
  if (_itow_s(value, dst, static_cast<std::size_t>(size), radix) != 0)
    dst[0] = L'\0';
}
