#include "pemrin/QuantityUnitsText.h"

#include <algorithm>

namespace quantity_text {

CString Cut(const CString& text)
{
  return text.GetLength() < kWorkArea ? text : text.Left(kWorkArea - 1);
}

wchar_t* CopyOut(const CString& text, wchar_t* buffer, int length)
{
  if (buffer == nullptr || length == 0 || length < -1)
    return buffer;
  const CString cut = Cut(text);
  if (length == -1) {
    std::copy_n(cut.GetString(), cut.GetLength(), buffer);
    buffer[cut.GetLength()] = L'\0';
    return buffer;
  }
  length = std::min(length, kWorkArea);
  const int n = std::min(cut.GetLength(), length - 1);
  std::copy_n(cut.GetString(), n, buffer);
  std::fill(buffer + n, buffer + length, L'\0');
  return buffer;
}

wchar_t* CopyCount(const CString& text, wchar_t* buffer, int count)
{
  if (buffer == nullptr || count == 0 || count < -1)
    return buffer;
  const int n = count == -1 ? text.GetLength() : std::min(text.GetLength(), count - 1);
  std::copy_n(text.GetString(), n, buffer);
  buffer[n] = L'\0';
  return buffer;
}

} // namespace quantity_text
