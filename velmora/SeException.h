// CSeException: a processor fault described as the framework's exception, and the text the
// program reports it with: "Exception <name> (0x<code>) at address 0x<address>." with the
// exception code's name, or "Unknown exception." for a code without one.
#pragma once

#include "platform/base/CrashReport.h"
#include "platform/base/Exception.h"
#include "platform/base/String.h"

#include <cstddef>

// The name of a fault code ("ACCESS_VIOLATION" ...), or null.
const char* SeExceptionCodeName(DWORD code);
// Writes the message into a fixed buffer; true for a code with a name. Allocates nothing,
// so the fault handler may call it.
bool FormatSeExceptionMessage(char* buffer, std::size_t size, DWORD code, const void* address);

class CSeException : public CException {
public:
  CSeException(UINT code, EXCEPTION_POINTERS* pointers) : m_code(code), m_pointers(pointers) {}

  UINT GetSeCode() const { return m_code; }
  EXCEPTION_POINTERS* GetSePointers() const { return m_pointers; }
  PVOID GetExceptionAddress() const
  {
    return m_pointers && m_pointers->ExceptionRecord ? m_pointers->ExceptionRecord->ExceptionAddress : nullptr;
  }

  // The message; false (with "Unknown exception.") for a code without a name.
  bool FormatErrorMessage(CString& text) const;
  // Copies the message when it is shorter than `maxError` characters; otherwise the buffer
  // is emptied and FALSE returned. The help context becomes 0.
  BOOL GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext = nullptr) const override;
  // Shows the message in a message box of that type (the id as help id); the box's answer.
  int ReportError(UINT type = 0, UINT messageId = 0) const;

private:
  UINT m_code;
  EXCEPTION_POINTERS* m_pointers;
};
