// COM result codes, the error exception `_com_error` that smart-pointer wrappers throw, and the
// per-thread error description that a failing object leaves for its caller (the role of
// SetErrorInfo/GetErrorInfo).
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/com/Guid.h"
#if __has_include("platform/base/WinError.h")
#include "platform/base/WinError.h"
#endif

#include <string>

// Result codes the COM layer produces. Each is defined here unless the base layer's error
// header already provides it as a macro.
#ifndef S_OK
#define S_OK (static_cast<HRESULT>(0))
#endif
#ifndef S_FALSE
#define S_FALSE (static_cast<HRESULT>(1))
#endif
#ifndef E_NOTIMPL
#define E_NOTIMPL (static_cast<HRESULT>(0x80004001u))
#endif
#ifndef E_NOINTERFACE
#define E_NOINTERFACE (static_cast<HRESULT>(0x80004002u))
#endif
#ifndef E_POINTER
#define E_POINTER (static_cast<HRESULT>(0x80004003u))
#endif
#ifndef E_ABORT
#define E_ABORT (static_cast<HRESULT>(0x80004004u))
#endif
#ifndef E_FAIL
#define E_FAIL (static_cast<HRESULT>(0x80004005u))
#endif
#ifndef E_UNEXPECTED
#define E_UNEXPECTED (static_cast<HRESULT>(0x8000FFFFu))
#endif
#ifndef E_ACCESSDENIED
#define E_ACCESSDENIED (static_cast<HRESULT>(0x80070005u))
#endif
#ifndef E_HANDLE
#define E_HANDLE (static_cast<HRESULT>(0x80070006u))
#endif
#ifndef E_OUTOFMEMORY
#define E_OUTOFMEMORY (static_cast<HRESULT>(0x8007000Eu))
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057u))
#endif
#ifndef CLASS_E_NOAGGREGATION
#define CLASS_E_NOAGGREGATION (static_cast<HRESULT>(0x80040110u))
#endif
#ifndef CLASS_E_CLASSNOTAVAILABLE
#define CLASS_E_CLASSNOTAVAILABLE (static_cast<HRESULT>(0x80040111u))
#endif
#ifndef REGDB_E_CLASSNOTREG
#define REGDB_E_CLASSNOTREG (static_cast<HRESULT>(0x80040154u))
#endif
#ifndef CO_E_CLASSSTRING
#define CO_E_CLASSSTRING (static_cast<HRESULT>(0x800401F3u))
#endif
#ifndef CO_E_NOTINITIALIZED
#define CO_E_NOTINITIALIZED (static_cast<HRESULT>(0x800401F0u))
#endif
#ifndef RPC_E_CHANGED_MODE
#define RPC_E_CHANGED_MODE (static_cast<HRESULT>(0x80010106u))
#endif
#ifndef DISP_E_TYPEMISMATCH
#define DISP_E_TYPEMISMATCH (static_cast<HRESULT>(0x80020005u))
#endif
#ifndef DISP_E_OVERFLOW
#define DISP_E_OVERFLOW (static_cast<HRESULT>(0x8002000Au))
#endif
#ifndef DISP_E_BADVARTYPE
#define DISP_E_BADVARTYPE (static_cast<HRESULT>(0x80020008u))
#endif
#ifndef DISP_E_BADINDEX
#define DISP_E_BADINDEX (static_cast<HRESULT>(0x8002000Bu))
#endif
#ifndef DISP_E_ARRAYISLOCKED
#define DISP_E_ARRAYISLOCKED (static_cast<HRESULT>(0x8002000Du))
#endif
#ifndef DISP_E_MEMBERNOTFOUND
#define DISP_E_MEMBERNOTFOUND (static_cast<HRESULT>(0x80020003u))
#endif
#ifndef STG_E_FILENOTFOUND
#define STG_E_FILENOTFOUND (static_cast<HRESULT>(0x80030002u))
#endif
#ifndef STG_E_ACCESSDENIED
#define STG_E_ACCESSDENIED (static_cast<HRESULT>(0x80030005u))
#endif
#ifndef STG_E_WRITEFAULT
#define STG_E_WRITEFAULT (static_cast<HRESULT>(0x8003001Du))
#endif
#ifndef SUCCEEDED
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#endif
#ifndef FAILED
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#endif
#ifndef HRESULT_CODE
#define HRESULT_CODE(hr) ((hr)&0xFFFF)
#endif

namespace platform::com {

// The system message text for an HRESULT ("Unspecified error", ...), as FormatMessage gives it,
// or "Unknown error 0x%08X" for a code without one.
std::wstring HResultMessage(HRESULT hr);

// Error description left by the last failing call on this thread (the COM error object). A
// failing method sets it; `_com_error` takes it when it is thrown.
void SetErrorDescription(const std::wstring& description);
void ClearErrorDescription();
std::wstring TakeErrorDescription();

} // namespace platform::com

class _bstr_t;

// The exception that the smart-pointer wrappers throw for a failed HRESULT.
class _com_error {
public:
  explicit _com_error(HRESULT hr, std::wstring description = {});
  _com_error(const _com_error&) = default;
  _com_error& operator=(const _com_error&) = default;
  virtual ~_com_error() = default;

  HRESULT Error() const { return hr_; }
  WORD WCode() const;
  // The system's message for the code; stays valid as long as the exception.
  const wchar_t* ErrorMessage() const;
  // The description the failing object gave (may be empty).
  _bstr_t Description() const;
  _bstr_t Source() const;
  static HRESULT WCodeToHRESULT(WORD code)
  {
    return code >= 0xFE00 ? 0x80040000 + code - 0x200 : 0x80040200 + code;
  }

private:
  HRESULT hr_;
  std::wstring description_;
  mutable std::wstring message_;
};

// Throws `_com_error` for a failed HRESULT; the wrappers call it after every failed raw call.
[[noreturn]] void _com_issue_error(HRESULT hr);
[[noreturn]] void _com_issue_errorex(HRESULT hr, void* object, const GUID& iid);
inline void _com_util_check(HRESULT hr)
{
  if (FAILED(hr))
    _com_issue_error(hr);
}
