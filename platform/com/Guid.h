// Globally unique identifiers of component classes and interfaces.
//
// An interface or class declares its identifier with `VELMORA_DECLARE_UUID(Type, "xxxxxxxx-...")`
// in the namespace of the type; `__uuidof(Type)` then yields it as a constant `GUID`. The
// lookup goes through argument-dependent lookup of `VelmoraUuidOf(Type*)`, so declarations work
// in any namespace (`MSXML2::IXMLDOMNode` as well as `::IUnknown`).
#pragma once

#include "platform/base/WinTypes.h"

#include <cstring>
#include <string>
#include <type_traits>

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPGUID = GUID*;
using LPIID = IID*;
using LPCLSID = CLSID*;

constexpr bool operator==(const GUID& a, const GUID& b)
{
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
    return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i])
      return false;
  return true;
}
constexpr bool operator!=(const GUID& a, const GUID& b)
{
  return !(a == b);
}
inline bool IsEqualGUID(REFGUID a, REFGUID b)
{
  return a == b;
}
inline bool IsEqualIID(REFIID a, REFIID b)
{
  return a == b;
}
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b)
{
  return a == b;
}
inline bool InlineIsEqualGUID(REFGUID a, REFGUID b)
{
  return a == b;
}

constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr IID IID_NULL = GUID_NULL;
constexpr CLSID CLSID_NULL = GUID_NULL;

namespace platform::com {

constexpr int HexDigit(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

constexpr DWORD HexValue(const char* s, int digits)
{
  DWORD v = 0;
  for (int i = 0; i < digits; ++i)
    v = (v << 4) | static_cast<DWORD>(HexDigit(s[i]));
  return v;
}

// Parses "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (36 characters, no braces) at compile time.
constexpr GUID ParseGuid(const char (&s)[37])
{
  GUID g{};
  g.Data1 = HexValue(s, 8);
  g.Data2 = static_cast<WORD>(HexValue(s + 9, 4));
  g.Data3 = static_cast<WORD>(HexValue(s + 14, 4));
  g.Data4[0] = static_cast<BYTE>(HexValue(s + 19, 2));
  g.Data4[1] = static_cast<BYTE>(HexValue(s + 21, 2));
  for (int i = 0; i < 6; ++i)
    g.Data4[2 + i] = static_cast<BYTE>(HexValue(s + 24 + 2 * i, 2));
  return g;
}

// Braced text form, upper case: "{2933BF80-7B36-11D2-B20E-00C04F983E60}".
std::wstring GuidToString(REFGUID guid);
// Reads the braced (or unbraced) text form; false when the text is not a GUID.
bool GuidFromString(const wchar_t* text, GUID* guid);

} // namespace platform::com

#define VELMORA_DECLARE_UUID(Type, text)                                                                     \
  constexpr GUID VelmoraUuidOf(Type*)                                                                        \
  {                                                                                                          \
    return ::platform::com::ParseGuid(text);                                                                 \
  }

// The identifier of an interface or class type declared with VELMORA_DECLARE_UUID.
#define __uuidof(Type) (VelmoraUuidOf(static_cast<std::remove_cvref_t<Type>*>(nullptr)))

// Text conversions with the Windows signatures. Each returns the length written including the
// terminator (StringFromGUID2) or an HRESULT.
int StringFromGUID2(REFGUID guid, wchar_t* buffer, int capacity);
HRESULT CLSIDFromString(const wchar_t* text, CLSID* clsid);
HRESULT IIDFromString(const wchar_t* text, IID* iid);
