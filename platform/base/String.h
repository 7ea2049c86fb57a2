// The framework's strings: `CString` (wide, `wchar_t`) and `CStringA` (narrow, `char`),
// with the framework's semantics for slicing, searching, trimming, tokenising, buffers and
// formatting.
//
// Formatting follows Windows argument sizes, not Linux ones: `%d %i %u %x %o %c` and the
// `l` forms (`%ld`, `%lu`...) take 32-bit values, `%lld`/`%I64d` 64-bit ones, `%Id`/`%zd`
// pointer-sized ones, `%hd` shorts. In a wide format `%s` is a `wchar_t*` and `%S`/`%hs` a
// `char*`; in a narrow one `%s` is a `char*` and `%S`/`%ls`/`%ws` a `wchar_t*`. A null
// string prints "(null)". Numbers always use '.' as decimal point, whatever the locale.
// `%n` is refused (it consumes its argument and writes nothing). Floating output is that of
// the current Windows run-time: correctly rounded, two-digit exponents ("1e+06"), "inf" and
// "nan"; a '0' flag pads strings and characters with zeros too, as there.
//
// `Format`, `AppendFormat` and `FormatMessage` are variadic templates: each argument is
// placed in a 64-bit slot, as Windows passes variadic arguments on 64-bit machines, and a
// `CString`/`CStringA` argument passes its text pointer. Anything else that is not a number
// or pointer does not compile. `FormatV` reads a `va_list` with the sizes above; a string
// object passed by value through `...` is recognised and printed as its text.
//
// Case mapping (`MakeUpper`, `CompareNoCase`) is the "C" locale's: ASCII letters only.
#pragma once

#include "platform/base/WinError.h"
#include "platform/base/WinTypes.h"

#include <bit>
#include <compare>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

// The framework's names for these members are the wide ones.
#ifndef LoadString
#define LoadString LoadStringW
#endif

// Generic-text literals (TCHAR is wchar_t).
#ifndef _T
#define _T(x) L##x
#endif
#ifndef _TEXT
#define _TEXT(x) L##x
#endif
#ifndef TEXT
#define TEXT(x) L##x
#endif

template <class XCHAR> class CStringT;

namespace platform {

// One variadic argument as it sits in a 64-bit argument slot.
using FormatSlot = std::uint64_t;

template <class T> struct IsStringObject : std::false_type {
};
template <class C> struct IsStringObject<CStringT<C>> : std::true_type {
};

// Converts one argument of Format/FormatMessage to its slot. Integers are widened with their
// own signedness, floating values keep their bits as a double, pointers their address and
// string objects the address of their text.
template <class T> FormatSlot ToFormatSlot(const T& value)
{
  using U = std::remove_cvref_t<T>;
  if constexpr (IsStringObject<U>::value) {
    return reinterpret_cast<std::uintptr_t>(value.GetString());
  } else if constexpr (std::is_enum_v<U>) {
    return static_cast<FormatSlot>(static_cast<std::int64_t>(static_cast<std::underlying_type_t<U>>(value)));
  } else if constexpr (std::is_same_v<U, bool>) {
    return value ? 1u : 0u;
  } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
    return static_cast<FormatSlot>(static_cast<std::int64_t>(value));
  } else if constexpr (std::is_integral_v<U>) {
    return static_cast<FormatSlot>(value);
  } else if constexpr (std::is_floating_point_v<U>) {
    return std::bit_cast<FormatSlot>(static_cast<double>(value));
  } else if constexpr (std::is_null_pointer_v<U>) {
    return 0;
  } else if constexpr (std::is_pointer_v<U>) {
    return reinterpret_cast<std::uintptr_t>(value);
  } else if constexpr (std::is_array_v<U>) {
    return reinterpret_cast<std::uintptr_t>(&value[0]);
  } else {
    static_assert(std::is_pointer_v<U>, "only numbers, pointers and CString/CStringA can be formatted");
    return 0;
  }
}

// The printf engine with Windows sizes. `slots` may be shorter than the format needs: a
// missing argument reads as 0 (a null string prints "(null)").
std::wstring FormatSlots(const wchar_t* format, const FormatSlot* slots, std::size_t count);
std::string FormatSlots(const char* format, const FormatSlot* slots, std::size_t count);
std::wstring FormatVa(const wchar_t* format, va_list args);
std::string FormatVa(const char* format, va_list args);

// FormatMessage-style inserts (%1..%99 with !printf! types, default !s!) and escapes (%0 %n
// %r %t %space %. %! %%) over argument slots. `ignoreLineBreaks` turns the format's own line
// breaks into spaces; `ignoreInserts` copies inserts unchanged. False for a malformed insert
// or, unless inserts are ignored, for inserts without arguments (`slots` null).
struct MessageOptions {
  bool ignoreLineBreaks = false;
  bool ignoreInserts = false;
};
bool FormatMessageSlots(const wchar_t* format, const FormatSlot* slots, std::size_t count, std::wstring& out,
                        MessageOptions options = {});
bool FormatMessageSlots(const char* format, const FormatSlot* slots, std::size_t count, std::string& out,
                        MessageOptions options = {});
// The same reading the inserts from a va_list in the order of their numbers (the types come
// from the inserts themselves; an unused number is read as a pointer-sized value).
bool FormatMessageVa(const wchar_t* format, va_list* args, std::wstring& out, MessageOptions options = {});
bool FormatMessageVa(const char* format, va_list* args, std::string& out, MessageOptions options = {});

template <class... Args> struct FormatSlotArray {
  FormatSlot slots[sizeof...(Args) == 0 ? 1 : sizeof...(Args)];
  explicit FormatSlotArray(const Args&... args) : slots{ToFormatSlot(args)...} {}
};

// Loads string resource `id` (from the framework's resource handle); false when missing.
bool LoadStringResource(UINT id, std::wstring& out);

} // namespace platform

// The framework's string class template; use the `CString`/`CStringA` names.
template <class XCHAR> class CStringT {
public:
  using YCHAR = std::conditional_t<std::is_same_v<XCHAR, wchar_t>, char, wchar_t>;
  using PXSTR = XCHAR*;
  using PCXSTR = const XCHAR*;
  using PYSTR = YCHAR*;
  using PCYSTR = const YCHAR*;
  using StdString = std::basic_string<XCHAR>;

  CStringT() noexcept;
  CStringT(const CStringT& other);
  CStringT(CStringT&& other) noexcept;
  // A null pointer is an empty string; MAKEINTRESOURCE(id) loads string resource id.
  CStringT(PCXSTR text);
  CStringT(PCYSTR text);
  CStringT(std::nullptr_t) noexcept : CStringT() {}
  CStringT(const unsigned char* text) : CStringT(reinterpret_cast<const char*>(text)) {}
  CStringT(PCXSTR text, int length);
  CStringT(PCYSTR text, int length);
  explicit CStringT(char ch, int repeat = 1);
  explicit CStringT(wchar_t ch, int repeat = 1);
  // Conversion from the other width through the ANSI code page (narrow side).
  CStringT(const CStringT<YCHAR>& other);
  CStringT(const StdString& text);
  CStringT(std::basic_string_view<XCHAR> text);
  explicit CStringT(const std::basic_string<YCHAR>& text);
  ~CStringT();

  CStringT& operator=(const CStringT& other);
  CStringT& operator=(CStringT&& other) noexcept;
  CStringT& operator=(PCXSTR text);
  CStringT& operator=(PCYSTR text);
  CStringT& operator=(const unsigned char* text) { return *this = reinterpret_cast<const char*>(text); }
  CStringT& operator=(std::nullptr_t)
  {
    Empty();
    return *this;
  }
  CStringT& operator=(char ch);
  CStringT& operator=(wchar_t ch);
  CStringT& operator=(const CStringT<YCHAR>& other);
  CStringT& operator=(const StdString& text);

  CStringT& operator+=(const CStringT& text);
  CStringT& operator+=(PCXSTR text);
  CStringT& operator+=(PCYSTR text);
  CStringT& operator+=(const CStringT<YCHAR>& text);
  CStringT& operator+=(char ch);
  CStringT& operator+=(wchar_t ch);
  CStringT& operator+=(const StdString& text) { return *this += CStringT(text); }

  // Size and elements. An index outside 0..GetLength() (GetAt, operator[]) or 0..GetLength()-1
  // (SetAt) ends the process with a message rather than touching memory outside the string.
  int GetLength() const noexcept { return Header()->length; }
  bool IsEmpty() const noexcept { return GetLength() == 0; }
  void Empty();
  XCHAR GetAt(int index) const;
  XCHAR operator[](int index) const { return GetAt(index); }
  void SetAt(int index, XCHAR ch);
  PCXSTR GetString() const noexcept { return m_data; }
  operator PCXSTR() const noexcept { return m_data; }
  StdString ToStdString() const { return StdString(m_data, static_cast<std::size_t>(GetLength())); }

  void SetString(PCXSTR text);
  void SetString(PCXSTR text, int length);
  void Append(PCXSTR text);
  void Append(PCXSTR text, int length);
  void Append(const CStringT& text);
  void AppendChar(XCHAR ch);

  // Buffers.
  PXSTR GetBuffer();
  PXSTR GetBuffer(int minBufferLength);
  PXSTR GetBufferSetLength(int length);
  // -1: the length up to the first terminator within the buffer.
  void ReleaseBuffer(int newLength = -1);
  void ReleaseBufferSetLength(int newLength);
  PXSTR LockBuffer();
  void UnlockBuffer();
  void Preallocate(int length);
  void FreeExtra();
  int GetAllocLength() const noexcept { return Header()->capacity; }
  // Cuts the string to `length` characters; a longer length leaves it as it is.
  void Truncate(int length);

  // Slices, clamped as the framework clamps them.
  CStringT Left(int count) const;
  CStringT Right(int count) const;
  CStringT Mid(int first) const;
  CStringT Mid(int first, int count) const;
  CStringT SpanIncluding(PCXSTR charSet) const;
  CStringT SpanExcluding(PCXSTR charSet) const;

  // Searching; -1 when not found.
  int Find(XCHAR ch, int start = 0) const;
  int Find(PCXSTR sub, int start = 0) const;
  int ReverseFind(XCHAR ch) const;
  int FindOneOf(PCXSTR charSet) const;

  // Editing; each returns what its namesake returns.
  int Replace(XCHAR oldCh, XCHAR newCh);
  int Replace(PCXSTR oldText, PCXSTR newText);
  int Remove(XCHAR ch);
  int Insert(int index, XCHAR ch);
  int Insert(int index, PCXSTR text);
  int Delete(int index, int count = 1);
  CStringT& Trim();
  CStringT& Trim(XCHAR target);
  CStringT& Trim(PCXSTR targets);
  CStringT& TrimLeft();
  CStringT& TrimLeft(XCHAR target);
  CStringT& TrimLeft(PCXSTR targets);
  CStringT& TrimRight();
  CStringT& TrimRight(XCHAR target);
  CStringT& TrimRight(PCXSTR targets);
  CStringT& MakeUpper();
  CStringT& MakeLower();
  CStringT& MakeReverse();

  // Comparison: <0, 0 or >0 (as -1, 0, 1). Collation is ordinal, as in the "C" locale.
  int Compare(PCXSTR text) const;
  int CompareNoCase(PCXSTR text) const;
  int Collate(PCXSTR text) const { return Compare(text); }
  int CollateNoCase(PCXSTR text) const { return CompareNoCase(text); }

  // The next token after `start` (leading delimiters skipped); at the end an empty string
  // and start = -1. With no delimiters the rest of the string is the one token.
  CStringT Tokenize(PCXSTR tokens, int& start) const;

  // Formatting (see the top of this file).
  template <class... Args> void Format(PCXSTR format, const Args&... args)
  {
    platform::FormatSlotArray<Args...> a(args...);
    FormatSlotsInto(false, format, a.slots, sizeof...(Args));
  }
  template <class... Args> void Format(UINT formatId, const Args&... args)
  {
    CStringT format;
    format.LoadString(formatId);
    Format(format.GetString(), args...);
  }
  template <class... Args> void AppendFormat(PCXSTR format, const Args&... args)
  {
    platform::FormatSlotArray<Args...> a(args...);
    FormatSlotsInto(true, format, a.slots, sizeof...(Args));
  }
  template <class... Args> void AppendFormat(UINT formatId, const Args&... args)
  {
    CStringT format;
    format.LoadString(formatId);
    AppendFormat(format.GetString(), args...);
  }
  void FormatV(PCXSTR format, va_list args);
  void AppendFormatV(PCXSTR format, va_list args);
  // FormatMessage-style inserts: "%1!s! has %2!d! items".
  template <class... Args> void FormatMessage(PCXSTR format, const Args&... args)
  {
    platform::FormatSlotArray<Args...> a(args...);
    FormatMessageSlotsInto(format, a.slots, sizeof...(Args));
  }
  template <class... Args> void FormatMessage(UINT formatId, const Args&... args)
  {
    CStringT format;
    format.LoadString(formatId);
    FormatMessage(format.GetString(), args...);
  }
  void FormatMessageV(PCXSTR format, va_list* args);

  // String resources; false (string unchanged) when the id has no string.
  BOOL LoadString(UINT id);
  BOOL LoadString(HINSTANCE instance, UINT id);

  // Hidden friends: comparison and concatenation.
  friend bool operator==(const CStringT& a, const CStringT& b) { return a.Compare(b.m_data) == 0; }
  friend bool operator==(const CStringT& a, PCXSTR b) { return a.Compare(b) == 0; }
  friend bool operator==(const CStringT& a, PCYSTR b) { return a.Compare(CStringT(b).m_data) == 0; }
  friend bool operator==(const CStringT& a, XCHAR b) { return a.GetLength() == 1 && a.m_data[0] == b; }
  friend std::strong_ordering operator<=>(const CStringT& a, const CStringT& b)
  {
    return a.Compare(b.m_data) <=> 0;
  }
  friend std::strong_ordering operator<=>(const CStringT& a, PCXSTR b) { return a.Compare(b) <=> 0; }
  friend std::strong_ordering operator<=>(const CStringT& a, PCYSTR b)
  {
    return a.Compare(CStringT(b).m_data) <=> 0;
  }

  friend CStringT operator+(const CStringT& a, const CStringT& b)
  {
    return Concat(a, b.m_data, b.GetLength());
  }
  friend CStringT operator+(const CStringT& a, PCXSTR b) { return Concat(a, b, -1); }
  friend CStringT operator+(PCXSTR a, const CStringT& b) { return CStringT(a) += b; }
  friend CStringT operator+(const CStringT& a, PCYSTR b) { return CStringT(a) += b; }
  friend CStringT operator+(PCYSTR a, const CStringT& b) { return CStringT(a) += b; }
  friend CStringT operator+(const CStringT& a, char b) { return CStringT(a) += b; }
  friend CStringT operator+(const CStringT& a, wchar_t b) { return CStringT(a) += b; }
  friend CStringT operator+(char a, const CStringT& b) { return CStringT(a) += b; }
  friend CStringT operator+(wchar_t a, const CStringT& b) { return CStringT(a) += b; }

  // The value a string object passed by value through `...` is recognised by (see FormatV).
  static constexpr std::uint64_t kObjectTag = 0xC57A1E6D9B3F0E42ull;

private:
  struct Data {
    int length;
    int capacity; // characters, terminator excluded
    int locked;
  };
  static constexpr std::size_t kHeader = (sizeof(Data) + 15) / 16 * 16;

  static Data* HeaderOf(PXSTR text) noexcept
  {
    return reinterpret_cast<Data*>(reinterpret_cast<char*>(text) - kHeader);
  }
  Data* Header() const noexcept { return HeaderOf(m_data); }
  static PXSTR NilText() noexcept;
  static PXSTR Allocate(int capacity);
  static void Release(PXSTR text) noexcept;
  bool IsNil() const noexcept { return m_data == NilText(); }
  bool PointsInside(PCXSTR text) const noexcept;
  void Reserve(int capacity);
  void SetLength(int length);
  void AssignConverted(PCYSTR text, int length);
  void FormatSlotsInto(bool append, PCXSTR format, const platform::FormatSlot* slots, std::size_t count);
  void FormatMessageSlotsInto(PCXSTR format, const platform::FormatSlot* slots, std::size_t count);
  static CStringT Concat(const CStringT& a, PCXSTR b, int bLength);

  // The text pointer must be the first member and the tag the second (see FormatV).
  PXSTR m_data;
  std::uint64_t m_tag = kObjectTag;
};

using CString = CStringT<wchar_t>;
using CStringW = CStringT<wchar_t>;
using CStringA = CStringT<char>;

extern template class CStringT<wchar_t>;
extern template class CStringT<char>;

// Writes the text to a narrow stream (wide text as UTF-8): for logs and test output.
std::ostream& operator<<(std::ostream& out, const CString& text);
std::ostream& operator<<(std::ostream& out, const CStringA& text);

template <class XCHAR> struct std::hash<CStringT<XCHAR>> {
  std::size_t operator()(const CStringT<XCHAR>& s) const noexcept
  {
    return std::hash<std::basic_string_view<XCHAR>>()(
        std::basic_string_view<XCHAR>(s.GetString(), static_cast<std::size_t>(s.GetLength())));
  }
};

// ---------------------------------------------------------------------------------------------
// Text conversion helpers (the framework's CW2A family). Each converts on construction and
// holds the result; the optional code page defaults to CP_ACP (0). Between two wide types
// (CW2T, CT2W) the text passes through unchanged.
// ---------------------------------------------------------------------------------------------
class CW2A {
public:
  explicit CW2A(const wchar_t* text, UINT codePage = 0);
  operator const char*() const noexcept { return m_null ? nullptr : m_text.c_str(); }
  operator char*() noexcept { return m_null ? nullptr : m_text.data(); }
  const char* c_str() const noexcept { return m_text.c_str(); }

private:
  std::string m_text;
  bool m_null;
};

class CA2W {
public:
  explicit CA2W(const char* text, UINT codePage = 0);
  operator const wchar_t*() const noexcept { return m_null ? nullptr : m_text.c_str(); }
  operator wchar_t*() noexcept { return m_null ? nullptr : m_text.data(); }
  const wchar_t* c_str() const noexcept { return m_text.c_str(); }

private:
  std::wstring m_text;
  bool m_null;
};

// Wide to wide: keeps the pointer (code page ignored).
class CW2W {
public:
  explicit CW2W(const wchar_t* text, UINT codePage = 0) : m_text(text) { (void)codePage; }
  operator const wchar_t*() const noexcept { return m_text; }

private:
  const wchar_t* m_text;
};

using CW2T = CW2W;
using CT2W = CW2W;
using CW2CT = CW2W;
using CT2CW = CW2W;
using CA2T = CA2W;
using CA2CT = CA2W;
using CT2A = CW2A;
using CT2CA = CW2A;
using CW2CA = CW2A;
using CA2CW = CA2W;
