/*
 * Turns HRESULTs into message text and into thrown `_com_error` exceptions, and keeps one pending
 * error description per thread. A failing call stores its text with SetErrorDescription;
 * `_com_issue_error` then moves that text into the exception it throws, which leaves the slot
 * empty for the next failure. Setting and throwing must therefore happen on the same thread.
 */
#include "platform/com/ComError.h"

#include "platform/com/Bstr.h"

#include <cstdio>

namespace platform::com {
namespace {

thread_local std::wstring t_description;

struct KnownCode {
  HRESULT hr;
  const wchar_t* text;
};

// Message texts of the codes the layer produces, as the system's message table words them.
constexpr KnownCode kMessages[] = {
    {S_OK, L"The operation completed successfully."},
    {S_FALSE, L"Incorrect function."},
    {E_NOTIMPL, L"Not implemented"},
    {E_NOINTERFACE, L"No such interface supported"},
    {E_POINTER, L"Invalid pointer"},
    {E_ABORT, L"Operation aborted"},
    {E_FAIL, L"Unspecified error"},
    {E_UNEXPECTED, L"Catastrophic failure"},
    {E_ACCESSDENIED, L"Access is denied."},
    {E_HANDLE, L"The handle is invalid."},
    {E_OUTOFMEMORY, L"Not enough memory resources are available to complete this operation."},
    {E_INVALIDARG, L"The parameter is incorrect."},
    {CLASS_E_NOAGGREGATION, L"Class does not support aggregation (or class object is remote)"},
    {CLASS_E_CLASSNOTAVAILABLE, L"ClassFactory cannot supply requested class"},
    {REGDB_E_CLASSNOTREG, L"Class not registered"},
    {CO_E_CLASSSTRING, L"Invalid class string"},
    {CO_E_NOTINITIALIZED, L"CoInitialize has not been called."},
    {RPC_E_CHANGED_MODE, L"Cannot change thread mode after it is set."},
    {DISP_E_TYPEMISMATCH, L"Type mismatch."},
    {DISP_E_OVERFLOW, L"Out of present range."},
    {DISP_E_BADVARTYPE, L"Bad variable type."},
    {DISP_E_MEMBERNOTFOUND, L"Member not found."},
    {STG_E_FILENOTFOUND, L"%1 could not be found."},
    {STG_E_ACCESSDENIED, L"Access Denied."},
    {STG_E_WRITEFAULT, L"A disk error occurred during a write operation."},
};

} // namespace

// Searches the table from the top and falls back to the code in hexadecimal, so the result is
// never empty.
std::wstring HResultMessage(HRESULT hr)
{
  for (const KnownCode& k : kMessages)
    if (k.hr == hr)
      return k.text;
  // The text takes 16 characters, the digits 8 and the terminator 1, so 25 of the 48 are used.
  wchar_t buf[48];
  std::swprintf(buf, 48, L"Unknown error 0x%08X", static_cast<unsigned>(hr));
  return buf;
}

void SetErrorDescription(const std::wstring& description)
{
  t_description = description;
}
void ClearErrorDescription()
{
  t_description.clear();
}

// Swapping empties the slot, so a second call returns an empty string until a new description is
// set.
std::wstring TakeErrorDescription()
{
  std::wstring d;
  d.swap(t_description);
  return d;
}

} // namespace platform::com

_com_error::_com_error(HRESULT hr, std::wstring description) : hr_(hr), description_(std::move(description))
{
}

// Maps 0x80040200..0x8004FFFF onto 0..0xFDFF, so 0x80040205 gives 5. Codes outside the range also
// give 0.
WORD _com_error::WCode() const
{
  auto code = static_cast<std::uint32_t>(hr_);
  if (code >= 0x80040200u && code <= 0x8004FFFFu)
    return static_cast<WORD>(code - 0x80040200u);
  return 0;
}

// Builds the text on the first call and keeps it in the exception, because the returned pointer
// refers to that string.
const wchar_t* _com_error::ErrorMessage() const
{
  if (message_.empty())
    message_ = platform::com::HResultMessage(hr_);
  return message_.c_str();
}

_bstr_t _com_error::Description() const
{
  return description_.empty() ? _bstr_t() : _bstr_t(std::wstring_view(description_));
}

_bstr_t _com_error::Source() const
{
  return _bstr_t();
}

void _com_issue_error(HRESULT hr)
{
  throw _com_error(hr, platform::com::TakeErrorDescription());
}

// The object and interface are ignored; the description comes from the thread's slot.
void _com_issue_errorex(HRESULT hr, void*, const GUID&)
{
  _com_issue_error(hr);
}
