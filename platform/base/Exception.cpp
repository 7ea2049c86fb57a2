#include "platform/base/Exception.h"

#include <algorithm>
#include <cwchar>

BOOL CException::GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext) const
{
  if (helpContext)
    *helpContext = 0;
  if (error && maxError > 0)
    error[0] = 0;
  return FALSE;
}

void CException::CopyMessage(const wchar_t* text, LPWSTR error, UINT maxError)
{
  if (!error || maxError == 0)
    return;
  const size_t n = std::min<size_t>(std::wcslen(text), maxError - 1);
  std::wmemcpy(error, text, n);
  error[n] = 0;
}
