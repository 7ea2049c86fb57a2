#include "velmora/SeException.h"

#include "platform/base/CodePage.h"
#include "platform/mfc/WinApp.h"

namespace {

struct CodeName {
  DWORD code;
  const char* name;
};

constexpr CodeName kNames[] = {
    {EXCEPTION_GUARD_PAGE, "GUARD_PAGE"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "DATATYPE_MISALIGNMENT"},
    {EXCEPTION_BREAKPOINT, "BREAKPOINT"},
    {EXCEPTION_SINGLE_STEP, "SINGLE_STEP"},
    {EXCEPTION_ACCESS_VIOLATION, "ACCESS_VIOLATION"},
    {EXCEPTION_IN_PAGE_ERROR, "IN_PAGE_ERROR"},
    {EXCEPTION_INVALID_HANDLE, "INVALID_HANDLE"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "ILLEGAL_INSTRUCTION"},
    {EXCEPTION_NONCONTINUABLE_EXCEPTION, "NONCONTINUABLE_EXCEPTION"},
    {EXCEPTION_INVALID_DISPOSITION, "INVALID_DISPOSITION"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "ARRAY_BOUNDS_EXCEEDED"},
    {EXCEPTION_FLT_DENORMAL_OPERAND, "FLT_DENORMAL_OPERAND"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "FLT_DIVIDE_BY_ZERO"},
    {EXCEPTION_FLT_INEXACT_RESULT, "FLT_INEXACT_RESULT"},
    {EXCEPTION_FLT_INVALID_OPERATION, "FLT_INVALID_OPERATION"},
    {EXCEPTION_FLT_OVERFLOW, "FLT_OVERFLOW"},
    {EXCEPTION_FLT_STACK_CHECK, "FLT_STACK_CHECK"},
    {EXCEPTION_FLT_UNDERFLOW, "FLT_UNDERFLOW"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "INT_DIVIDE_BY_ZERO"},
    {EXCEPTION_INT_OVERFLOW, "INT_OVERFLOW"},
    {EXCEPTION_PRIV_INSTRUCTION, "PRIV_INSTRUCTION"},
    {EXCEPTION_STACK_OVERFLOW, "STACK_OVERFLOW"},
};

} // namespace

const char* SeExceptionCodeName(DWORD code)
{
  for (const CodeName& entry : kNames)
    if (entry.code == code)
      return entry.name;
  return nullptr;
}

bool FormatSeExceptionMessage(char* buffer, std::size_t size, DWORD code, const void* address)
{
  if (!buffer || size == 0)
    return false;
  buffer[0] = '\0';
  const char* name = SeExceptionCodeName(code);
  if (!name) {
    platform::AppendText(buffer, size, "Unknown exception.");
    return false;
  }
  // The code in eight hexadecimal digits; the address in at least eight (sixteen on this
  // 64-bit system when it needs them).
  platform::AppendText(buffer, size, "Exception ");
  platform::AppendText(buffer, size, name);
  platform::AppendText(buffer, size, " (0x");
  platform::AppendHex(buffer, size, code, 8);
  platform::AppendText(buffer, size, ") at address 0x");
  platform::AppendHex(buffer, size, reinterpret_cast<std::uintptr_t>(address), 8);
  platform::AppendText(buffer, size, ".");
  return true;
}

bool CSeException::FormatErrorMessage(CString& text) const
{
  char buffer[160];
  const bool known = FormatSeExceptionMessage(buffer, sizeof buffer, m_code, GetExceptionAddress());
  text = CString(buffer);
  return known;
}

BOOL CSeException::GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext) const
{
  if (helpContext)
    *helpContext = 0;
  CString text;
  FormatErrorMessage(text);
  if (static_cast<UINT>(text.GetLength()) < maxError) {
    ::lstrcpynW(error, text, static_cast<int>(maxError));
    return TRUE;
  }
  if (error && maxError > 0)
    error[0] = L'\0';
  return FALSE;
}

int CSeException::ReportError(UINT type, UINT messageId) const
{
  CString text;
  FormatErrorMessage(text);
  return ::AfxMessageBox(text, type, messageId);
}
