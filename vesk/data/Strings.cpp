#include "vesk/data/Strings.h"

#include "platform/base/CodePage.h"

#include <cstdio>
#include <vector>

namespace qelv_vesk {

namespace {

// The system conversions on a NUL-terminated text.
std::wstring MultiToWide(unsigned codePage, const char* text)
{
  if (!text || !*text)
    return {};
  int n = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
  if (n <= 1)
    return {};
  std::vector<wchar_t> buffer(static_cast<std::size_t>(n));
  if (MultiByteToWideChar(codePage, 0, text, -1, buffer.data(), n) != n)
    return {};
  return std::wstring(buffer.data(), static_cast<std::size_t>(n - 1));
}

std::string WideToMulti(unsigned codePage, const wchar_t* text)
{
  if (!text || !*text)
    return {};
  int n = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1)
    return {};
  std::vector<char> buffer(static_cast<std::size_t>(n));
  if (WideCharToMultiByte(codePage, 0, text, -1, buffer.data(), n, nullptr, nullptr) != n)
    return {};
  return std::string(buffer.data(), static_cast<std::size_t>(n - 1));
}

} // namespace

void Convert(const std::wstring& in, std::wstring& out)
{
  out = in;
}

void Convert(const std::string& in, std::string& out)
{
  out = in;
}

void Convert(const std::string& utf8, std::wstring& out)
{
  out = MultiToWide(CP_UTF8, utf8.c_str());
}

void Convert(const std::wstring& in, std::string& utf8)
{
  utf8 = WideToMulti(CP_UTF8, in.c_str());
}

std::string StringToAnsi(const char* text)
{
  return text ? std::string(text) : std::string();
}

std::string StringToAnsi(const wchar_t* text)
{
  return WideToMulti(CP_ACP, text);
}

std::string StringToUtf8(const char* text)
{
  return text ? std::string(text) : std::string();
}

std::string StringToUtf8(const wchar_t* text)
{
  return WideToMulti(CP_UTF8, text);
}

std::string ToUtf8(const std::wstring& text)
{
  return WideToMulti(CP_UTF8, text.c_str());
}

std::wstring Utf8ToStringW(const char* utf8)
{
  return MultiToWide(CP_UTF8, utf8);
}

std::wstring Utf8ToString(const char* utf8)
{
  return MultiToWide(CP_UTF8, utf8);
}

std::wstring Utf8ToString(const std::string& utf8)
{
  return MultiToWide(CP_UTF8, utf8.c_str());
}

std::string Utf8ToStringA(const char* utf8)
{
  std::wstring wide = MultiToWide(CP_UTF8, utf8);
  return WideToMulti(CP_ACP, wide.c_str());
}

bool IsAnOfficeClient(const std::wstring& clientKind)
{
  std::wstring lowered = clientKind;
  for (wchar_t& c : lowered)
    if (c >= L'A' && c <= L'Z')
      c = static_cast<wchar_t>(c - L'A' + L'a');
  return lowered == L"velmora" || lowered.find(L"office") != std::wstring::npos ||
         lowered.find(L"kuvandel") != std::wstring::npos || lowered.find(L"obrenza") != std::wstring::npos;
}

std::string GuidToString(const VeskGuid_t& guid)
{
  char text[33];
  std::snprintf(text, sizeof(text), "%08x%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x", guid.Data1, guid.Data2,
                guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
                guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return text;
}

} // namespace qelv_vesk
