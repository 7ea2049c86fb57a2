// Text conversions of the site-connectivity library and the office-client test.
//
// The site protocol carries UTF-8; the library's interface takes wide strings; a few callers
// want the ANSI code page. Every conversion treats its input as NUL-terminated text (a string
// with an inner NUL is converted up to it); a null pointer or an empty input gives an empty
// result, and so does a conversion the system refuses.
#pragma once

#include "vesk/data/VeskGuid.h"

#include <string>

namespace qelv_vesk {

// Into the caller's string: copies, or conversions between UTF-8 and wide text.
void Convert(const std::wstring& in, std::wstring& out);
void Convert(const std::string& in, std::string& out);
void Convert(const std::string& utf8, std::wstring& out);
void Convert(const std::wstring& in, std::string& utf8);

// A narrow text is taken as it is; a wide text goes to the ANSI code page.
std::string StringToAnsi(const char* text);
std::string StringToAnsi(const wchar_t* text);
// A narrow text counts as UTF-8 already; a wide text is converted.
std::string StringToUtf8(const char* text);
std::string StringToUtf8(const wchar_t* text);
std::string ToUtf8(const std::wstring& text);
std::wstring Utf8ToStringW(const char* utf8);
std::wstring Utf8ToString(const char* utf8);
std::wstring Utf8ToString(const std::string& utf8);
// UTF-8 to the ANSI code page, through a wide string.
std::string Utf8ToStringA(const char* utf8);

// True for the client kinds of office programs: the kind, with ASCII letters lowered, equals
// "velmora" or contains "office", "kuvandel" or "obrenza".
bool IsAnOfficeClient(const std::wstring& clientKind);

// 32 lower-case hexadecimal digits without separators: Data1 as 8 digits, Data2 and Data3 as
// 4 each, then the eight bytes of Data4 in order. Names per-site folders and files.
std::string GuidToString(const VeskGuid_t& guid);

} // namespace qelv_vesk
