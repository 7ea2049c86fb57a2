// The framework's exception classes beyond CException and CFileException, and the AfxThrow
// functions that throw them as pointers (caught as `CException*` and freed with Delete()).
#pragma once

#include "platform/base/Exception.h"
#include "platform/base/String.h"

// Out of memory.
class CMemoryException : public CException {
public:
  BOOL GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext = nullptr) const override;
};

// A request the object does not support.
class CNotSupportedException : public CException {
public:
  BOOL GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext = nullptr) const override;
};

// An invalid argument.
class CInvalidArgException : public CException {
public:
  BOOL GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext = nullptr) const override;
};

// A resource that cannot be found or allocated.
class CResourceException : public CException {
public:
  BOOL GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext = nullptr) const override;
};

// The user has been told already (a failed data exchange); it carries no message.
class CUserException : public CException {};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowResourceException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, LPCWSTR fileName = nullptr);

// The exception's message (or `fallback` when it has none).
CString AfxExceptionMessage(const CException* e, LPCWSTR fallback = L"");
