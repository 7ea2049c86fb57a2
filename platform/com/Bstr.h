// BSTR strings and their two wrappers, `_bstr_t` (shared, reference-counted) and `CComBSTR`
// (sole owner).
//
// A BSTR is a wide string allocated by SysAllocString*: the character count is stored in front
// of the first character, the text is terminated by a null character, and it may hold embedded
// nulls. A null BSTR is the empty string. `wchar_t` is 32-bit here, so a BSTR holds UTF-32 text;
// files and wire formats convert explicitly.
//
// Narrow text (`const char*`) converts as UTF-8, the code page of this platform.
//
// Conversion to a string class: both wrappers convert implicitly to any class constructible from
// `const wchar_t*` (CString, std::wstring), so `CString s = bstr;` and passing a wrapper to a
// `const CString&` parameter work. `CString s(bstr)` is ambiguous for `_bstr_t` (it also converts
// to `const char*`); write `CString s = bstr;` or `CString s(static_cast<const wchar_t*>(bstr))`.
#pragma once

#include "platform/com/ComError.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

using OLECHAR = wchar_t;
using LPOLESTR = wchar_t*;
using LPCOLESTR = const wchar_t*;
using BSTR = wchar_t*;
using LPBSTR = BSTR*;

BSTR SysAllocString(const wchar_t* text);
// `length` characters copied from `text` (or zero-filled when text is null), then a terminator.
BSTR SysAllocStringLen(const wchar_t* text, UINT length);
// A BSTR whose storage holds `bytes` bytes copied from `text` (raw bytes, not converted).
BSTR SysAllocStringByteLen(const char* text, UINT bytes);
void SysFreeString(BSTR text);
// Replaces *target by a copy of text (the old string is freed). TRUE on success.
INT SysReAllocString(BSTR* target, const wchar_t* text);
INT SysReAllocStringLen(BSTR* target, const wchar_t* text, UINT length);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

namespace platform::com {

// UTF-8 <-> wide conversion used by the narrow BSTR interfaces. Invalid UTF-8 bytes become
// U+FFFD; wide characters outside Unicode become U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
// A new BSTR holding the given text.
BSTR AllocBstr(std::wstring_view text);
// True when the texts are equal but for the case of letters (each character by towlower).
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
inline std::wstring_view BstrView(BSTR b)
{
  return b ? std::wstring_view(b, SysStringLen(b)) : std::wstring_view();
}

// String classes the wrappers convert to implicitly (CString, std::wstring); the COM wrappers
// themselves are left out so that their own constructors stay unambiguous.
template <class S>
concept WideStringClass = std::is_class_v<S> && std::is_constructible_v<S, const wchar_t*> && !requires(S & s)
{
  s.vt;
}
&&!requires(S & s)
{
  s.m_str;
}
&&!requires(S & s)
{
  s.GetBSTR();
};

// Classes that convert implicitly to wide text (CString) but are not the wrappers themselves.
template <class S>
concept WideTextSource =
    std::is_class_v<S> && std::is_convertible_v<const S&, const wchar_t*> && !requires(S & s)
{
  s.GetBSTR();
}
&&!requires(S & s)
{
  s.vt;
};

} // namespace platform::com

class _bstr_t {
public:
  _bstr_t() noexcept = default;
  _bstr_t(const _bstr_t& other) noexcept = default;
  _bstr_t(_bstr_t&& other) noexcept = default;
  _bstr_t(const char* text);
  _bstr_t(const wchar_t* text);
  _bstr_t(std::wstring_view text);
  _bstr_t(const std::wstring& text) : _bstr_t(std::wstring_view(text)) {}
  // A string class that converts to `const wchar_t*` (CString), so that it can be passed where a
  // `_bstr_t` is expected: `doc->createElement(name)`.
  template <platform::com::WideTextSource S>
  _bstr_t(const S& text) : _bstr_t(static_cast<const wchar_t*>(text))
  {
  }
  // Takes over `text` (copy false) or copies it (copy true).
  _bstr_t(BSTR text, bool copy);
  ~_bstr_t() = default;

  _bstr_t& operator=(const _bstr_t& other) noexcept = default;
  _bstr_t& operator=(_bstr_t&& other) noexcept = default;
  _bstr_t& operator=(const char* text);
  _bstr_t& operator=(const wchar_t* text);

  _bstr_t& operator+=(const _bstr_t& other);
  _bstr_t operator+(const _bstr_t& other) const;
  friend _bstr_t operator+(const wchar_t* a, const _bstr_t& b);
  friend _bstr_t operator+(const char* a, const _bstr_t& b);

  operator const wchar_t*() const noexcept { return data_ ? data_->wide : nullptr; }
  operator wchar_t*() const noexcept { return data_ ? data_->wide : nullptr; }
  operator const char*() const;
  operator char*() const;
  template <platform::com::WideStringClass S> operator S() const
  {
    const wchar_t* w = *this;
    return S(w ? w : L"");
  }

  bool operator!() const noexcept { return !data_ || !data_->wide; }
  bool operator==(const _bstr_t& other) const noexcept { return Compare(other) == 0; }
  bool operator==(const wchar_t* other) const { return Compare(_bstr_t(other)) == 0; }
  bool operator==(const char* other) const { return Compare(_bstr_t(other)) == 0; }
  bool operator==(std::nullptr_t) const noexcept { return length() == 0; }
  bool operator<(const _bstr_t& other) const noexcept { return Compare(other) < 0; }
  bool operator>(const _bstr_t& other) const noexcept { return Compare(other) > 0; }
  bool operator<=(const _bstr_t& other) const noexcept { return Compare(other) <= 0; }
  bool operator>=(const _bstr_t& other) const noexcept { return Compare(other) >= 0; }

  UINT length() const noexcept;
  // copy true: a new BSTR the caller frees; copy false: the wrapped BSTR itself, still owned by
  // the wrapper.
  BSTR copy(bool copy = true) const;
  void Assign(BSTR text);
  void Attach(BSTR text);
  BSTR Detach();
  // The wrapped BSTR (created empty when there is none); stays owned by the wrapper.
  BSTR& GetBSTR();
  // Frees the wrapped string and gives the address for an out parameter.
  BSTR* GetAddress();

  std::wstring_view view() const noexcept;

private:
  struct Data {
    BSTR wide = nullptr;
    mutable std::unique_ptr<std::string> narrow;
    ~Data();
  };
  int Compare(const _bstr_t& other) const noexcept;
  Data& Unique();

  std::shared_ptr<Data> data_;
};

class CComBSTR {
public:
  BSTR m_str = nullptr;

  CComBSTR() noexcept = default;
  explicit CComBSTR(int length);
  CComBSTR(int length, const wchar_t* text);
  CComBSTR(int length, const char* text);
  CComBSTR(const wchar_t* text);
  CComBSTR(const char* text);
  CComBSTR(std::wstring_view text);
  CComBSTR(const std::wstring& text) : CComBSTR(std::wstring_view(text)) {}
  CComBSTR(REFGUID guid);
  CComBSTR(const CComBSTR& other);
  CComBSTR(CComBSTR&& other) noexcept;
  ~CComBSTR();

  CComBSTR& operator=(const CComBSTR& other);
  CComBSTR& operator=(CComBSTR&& other) noexcept;
  CComBSTR& operator=(const wchar_t* text);
  CComBSTR& operator=(const char* text);

  operator BSTR() const noexcept { return m_str; }
  template <platform::com::WideStringClass S> operator S() const { return S(m_str ? m_str : L""); }
  // Address for an out parameter; the string must be empty.
  BSTR* operator&() noexcept { return &m_str; }
  bool operator!() const noexcept { return m_str == nullptr; }

  unsigned int Length() const noexcept { return SysStringLen(m_str); }
  unsigned int ByteLength() const noexcept { return SysStringByteLen(m_str); }
  BSTR Copy() const;
  HRESULT CopyTo(BSTR* target) const;
  void Attach(BSTR text) noexcept;
  BSTR Detach() noexcept;
  void Empty() noexcept;

  HRESULT Append(const CComBSTR& other);
  HRESULT Append(const wchar_t* text);
  HRESULT Append(const wchar_t* text, int length);
  HRESULT Append(wchar_t ch);
  HRESULT Append(const char* text);
  HRESULT AppendBSTR(BSTR text);
  HRESULT AppendBytes(const char* bytes, int length);
  HRESULT ToLower();
  HRESULT ToUpper();
  CComBSTR& operator+=(const CComBSTR& other);
  CComBSTR& operator+=(const wchar_t* text);

  bool operator==(const CComBSTR& other) const noexcept;
  bool operator==(const wchar_t* text) const noexcept;
  bool operator==(std::nullptr_t) const noexcept { return m_str == nullptr; }
  bool operator<(const CComBSTR& other) const noexcept;
};
