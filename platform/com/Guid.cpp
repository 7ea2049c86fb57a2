/*
 * Converts GUIDs to and from text and puts the Windows-named functions on top of the two
 * conversions in platform::com. Reading takes 36 characters, with or without braces, and checks
 * each of them before ParseGuid runs, since ParseGuid itself rejects nothing.
 */
#include "platform/com/Guid.h"

#include "platform/com/ComError.h"

#include <cstdio>
#include <cwchar>

namespace platform::com {

std::wstring GuidToString(REFGUID g)
{
  wchar_t buf[40];
  std::swprintf(buf, 40, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                g.Data4[7]);
  return buf;
}

bool GuidFromString(const wchar_t* text, GUID* guid)
{
  if (!text || !guid)
    return false;
  std::wstring s(text);
  if (s.size() == 38 && s.front() == L'{' && s.back() == L'}')
    s = s.substr(1, 36);
  if (s.size() != 36)
    return false;
  char narrow[37];
  for (int i = 0; i < 36; ++i) {
    wchar_t c = s[static_cast<std::size_t>(i)];
    // The groups of 8, 4, 4, 4 and 12 digits put the dashes at 8, 13, 18 and 23.
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // The range test comes before the narrowing cast, which could turn a wide character into a
    // digit.
    if (dash ? c != L'-' : (c > 0x7F || HexDigit(static_cast<char>(c)) < 0))
      return false;
    narrow[i] = static_cast<char>(c);
  }
  narrow[36] = 0;
  *guid = ParseGuid(narrow);
  return true;
}

} // namespace platform::com

int StringFromGUID2(REFGUID guid, wchar_t* buffer, int capacity)
{
  std::wstring s = platform::com::GuidToString(guid);
  // The braced form needs 39 characters with its terminator; a smaller buffer is left untouched.
  if (!buffer || capacity < static_cast<int>(s.size()) + 1)
    return 0;
  std::wmemcpy(buffer, s.c_str(), s.size() + 1);
  return static_cast<int>(s.size()) + 1;
}

HRESULT CLSIDFromString(const wchar_t* text, CLSID* clsid)
{
  if (!clsid)
    return E_INVALIDARG;
  // Null or empty text succeeds here as CLSID_NULL, whereas IIDFromString refuses both.
  if (!text || !*text) {
    *clsid = CLSID_NULL;
    return S_OK;
  }
  return platform::com::GuidFromString(text, clsid) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT IIDFromString(const wchar_t* text, IID* iid)
{
  if (!iid)
    return E_INVALIDARG;
  return platform::com::GuidFromString(text, iid) ? S_OK : E_INVALIDARG;
}
