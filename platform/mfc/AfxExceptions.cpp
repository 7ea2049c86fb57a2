/*
 * Supplies the fixed English texts of the exception classes and the functions that throw them.
 * Each throw function allocates its exception with new, so ownership passes to whoever catches the
 * pointer.
 */
#include "platform/mfc/AfxExceptions.h"

#include "platform/base/CFile.h"

BOOL CMemoryException::GetErrorMessage(LPWSTR error, UINT maxError, UINT*) const
{
  CopyMessage(L"Out of memory.", error, maxError);
  return TRUE;
}

BOOL CNotSupportedException::GetErrorMessage(LPWSTR error, UINT maxError, UINT*) const
{
  CopyMessage(L"An unsupported operation was attempted.", error, maxError);
  return TRUE;
}

BOOL CInvalidArgException::GetErrorMessage(LPWSTR error, UINT maxError, UINT*) const
{
  CopyMessage(L"Encountered an improper argument.", error, maxError);
  return TRUE;
}

BOOL CResourceException::GetErrorMessage(LPWSTR error, UINT maxError, UINT*) const
{
  CopyMessage(L"A required resource was unavailable.", error, maxError);
  return TRUE;
}

void AfxThrowMemoryException()
{
  throw new CMemoryException;
}
void AfxThrowNotSupportedException()
{
  throw new CNotSupportedException;
}
void AfxThrowInvalidArgException()
{
  throw new CInvalidArgException;
}
void AfxThrowResourceException()
{
  throw new CResourceException;
}
void AfxThrowUserException()
{
  throw new CUserException;
}
void AfxThrowFileException(int cause, LONG osError, LPCWSTR fileName)
{
  throw new CFileException(cause, osError, fileName);
}

// Falls back in three cases: a null exception, a GetErrorMessage that returns FALSE, and a message
// that comes back empty.
CString AfxExceptionMessage(const CException* e, LPCWSTR fallback)
{
  // Zero-filled, so the test of text[0] reads a defined value even when the call writes nothing.
  wchar_t text[512] = {};
  if (e && e->GetErrorMessage(text, 512) && text[0])
    return CString(text);
  return CString(fallback);
}
