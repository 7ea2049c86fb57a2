// The framework's exception base class. Exceptions are thrown as pointers, caught as
// `CException*` (or a derived class) and released with `Delete()`, as the framework does.
#pragma once

#include "platform/base/WinTypes.h"

class CException {
public:
  CException() = default;
  explicit CException(BOOL autoDelete) : m_bAutoDelete(autoDelete) {}
  virtual ~CException() = default;

  // Frees an exception created on the heap (the normal case for a thrown pointer).
  void Delete()
  {
    if (m_bAutoDelete)
      delete this;
  }
  // Copies a message describing the error into `error` (at most `maxError` characters with
  // the terminator); FALSE when the exception has no message.
  virtual BOOL GetErrorMessage(LPWSTR error, UINT maxError, UINT* helpContext = nullptr) const;

  BOOL m_bAutoDelete = TRUE;

protected:
  // Copies `text` into a caller's buffer, cut to fit.
  static void CopyMessage(const wchar_t* text, LPWSTR error, UINT maxError);
};
