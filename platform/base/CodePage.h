// Code pages and the C-runtime text helpers the system's code calls.
//
// Code pages: UTF-8 (65001), Windows-1252 (1252) and ISO-8859-1 (28591). The ANSI code page
// (CP_ACP, CP_THREAD_ACP) is fixed to 1252; the OEM code page (CP_OEMCP) is treated as 1252
// as well (no DOS box text exists in this system). `wchar_t` is 32-bit here, so a wide
// string holds one code point per element: a character beyond the BMP counts one, not two,
// and a surrogate pair met in wide input is joined. Files and wire formats hold UTF-16LE:
// convert with ToUtf16/FromUtf16.
//
// WideCharToMultiByte to 1252 replaces a character that has no byte with the default
// character ('?' or lpDefaultChar) and sets *lpUsedDefaultChar; no best-fit mapping is done.
//
// The *_s functions never write past the destination: when the text does not fit, the
// destination becomes empty and the function returns an error (Windows would end the process
// through its invalid-parameter handler).
#pragma once

#include "platform/base/String.h"
#include "platform/base/Utf8.h"
#include "platform/base/WinError.h"
#include "platform/base/WinTypes.h"

#include <cstdarg>
#include <cstddef>
#include <cwchar>
#include <cwctype>
#include <string>
#include <string_view>

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_SYMBOL 42
#define CP_UTF7 65000
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_COMPOSITECHECK 0x00000200
#define WC_NO_BEST_FIT_CHARS 0x00000400

// Windows contract: a length of -1 means "up to and including the terminator"; an output
// size of 0 asks for the size needed; the result counts output units (0 on failure with
// ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER, ERROR_INVALID_FLAGS or, with
// MB_ERR_INVALID_CHARS/WC_ERR_INVALID_CHARS, ERROR_NO_UNICODE_TRANSLATION). Invalid UTF-8
// becomes U+FFFD; an unpaired surrogate becomes U+FFFD in UTF-8 output.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength, LPWSTR wide,
                        int wideLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR multiByte,
                        int multiByteLength, LPCSTR defaultChar, LPBOOL usedDefaultChar);
UINT GetACP();
UINT GetOEMCP();
BOOL IsValidCodePage(UINT codePage);

namespace platform {

// UTF-16 as files and wire formats hold it. Surrogate pairs are joined/split; an unpaired
// surrogate becomes U+FFFD, as does a wide value beyond U+10FFFF.
std::u16string ToUtf16(const wchar_t* text, std::size_t length);
std::u16string ToUtf16(const CString& text);
CString FromUtf16(const char16_t* text, std::size_t length);
CString FromUtf16(const std::u16string& text);
// Little-endian byte order, as stored in files.
std::string ToUtf16LeBytes(const CString& text);
CString FromUtf16LeBytes(const void* bytes, std::size_t byteCount);

// UTF-8; invalid input becomes U+FFFD (the encoder itself is in Utf8.h).
std::string ToUtf8(const CString& text);
CString FromUtf8(std::string_view text);

// The ANSI code page (1252) both ways; unmappable characters become '?'.
std::string ToAnsi(const wchar_t* text, std::size_t length);
std::wstring FromAnsi(const char* text, std::size_t length);

} // namespace platform

using errno_t = int;
#ifndef _TRUNCATE
#define _TRUNCATE (static_cast<std::size_t>(-1))
#endif
#ifndef STRUNCATE
#define STRUNCATE 80
#endif

// ---------------------------------------------------------------------------------------------
// Kernel string functions (lstr*)
// ---------------------------------------------------------------------------------------------
// A null pointer counts as empty. lstrcpyn copies at most maxLength-1 characters and always
// terminates. lstrcmp/lstrcmpi order letters case-blind first with lower case before upper
// case on a tie (as the Windows word sort does for ASCII); other characters are ordinal.
int lstrlenW(LPCWSTR text);
int lstrlenA(LPCSTR text);
LPWSTR lstrcpyW(LPWSTR dest, LPCWSTR src);
LPSTR lstrcpyA(LPSTR dest, LPCSTR src);
LPWSTR lstrcpynW(LPWSTR dest, LPCWSTR src, int maxLength);
LPSTR lstrcpynA(LPSTR dest, LPCSTR src, int maxLength);
LPWSTR lstrcatW(LPWSTR dest, LPCWSTR src);
LPSTR lstrcatA(LPSTR dest, LPCSTR src);
int lstrcmpW(LPCWSTR a, LPCWSTR b);
int lstrcmpA(LPCSTR a, LPCSTR b);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
int lstrcmpiA(LPCSTR a, LPCSTR b);
#define lstrlen lstrlenW
#define lstrcpy lstrcpyW
#define lstrcpyn lstrcpynW
#define lstrcat lstrcatW
#define lstrcmp lstrcmpW
#define lstrcmpi lstrcmpiW

// ---------------------------------------------------------------------------------------------
// C-runtime helpers with their Windows behaviour
// ---------------------------------------------------------------------------------------------
// Case-blind comparisons fold ASCII letters to lower case (the "C" locale).
int _wcsicmp(const wchar_t* a, const wchar_t* b);
int _wcsnicmp(const wchar_t* a, const wchar_t* b, std::size_t count);
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, std::size_t count);
#define _tcsicmp _wcsicmp
#define _tcsnicmp _wcsnicmp
#define _tcscmp wcscmp
#define _tcsncmp wcsncmp
#define _tcslen wcslen
#define _tcscpy wcscpy
#define _tcsncpy wcsncpy
#define _tcscat wcscat
#define _tcschr wcschr
#define _tcsrchr wcsrchr
#define _tcsstr wcsstr
#define _tcsspn wcsspn
#define _tcscspn wcscspn
#define _tcspbrk wcspbrk
#define _tcsdup wcsdup

// Number parsing; the text is read in the "C" locale whatever the process locale is.
// _wtoi/_atoi clamp to the int range on overflow; the 64-bit forms to the int64 range.
int _wtoi(const wchar_t* text);
long long _wtoi64(const wchar_t* text);
double _wtof(const wchar_t* text);
LONG _wtol(const wchar_t* text);
long long _atoi64(const char* text);
LONG _tcstol(const wchar_t* text, wchar_t** end, int base);
DWORD _tcstoul(const wchar_t* text, wchar_t** end, int base);
double _tcstod(const wchar_t* text, wchar_t** end);
#define _ttoi _wtoi
#define _tstoi _wtoi
#define _ttol _wtol
#define _tstol _wtol
#define _ttoi64 _wtoi64
#define _tstoi64 _wtoi64
#define _ttof _wtof
#define _tstof _wtof

// Number to text in radix 2..36, lower-case digits. A negative value is written with '-' in
// radix 10 only; other radixes write its 32-bit (or 64-bit) two's complement. The unbounded
// forms need a buffer of 33 (65) characters, as on Windows.
wchar_t* _itow(int value, wchar_t* buffer, int radix);
wchar_t* _ltow(LONG value, wchar_t* buffer, int radix);
wchar_t* _ultow(DWORD value, wchar_t* buffer, int radix);
wchar_t* _i64tow(long long value, wchar_t* buffer, int radix);
wchar_t* _ui64tow(unsigned long long value, wchar_t* buffer, int radix);
char* _itoa(int value, char* buffer, int radix);
char* _ltoa(LONG value, char* buffer, int radix);
char* _ultoa(DWORD value, char* buffer, int radix);
char* _i64toa(long long value, char* buffer, int radix);
char* _ui64toa(unsigned long long value, char* buffer, int radix);
// Bounded forms: EINVAL for a bad buffer/radix, ERANGE (buffer emptied) when too small.
errno_t _itow_s(int value, wchar_t* buffer, std::size_t size, int radix);
errno_t _i64tow_s(long long value, wchar_t* buffer, std::size_t size, int radix);
errno_t _itoa_s(int value, char* buffer, std::size_t size, int radix);
#define _itot _itow
#define _ltot _ltow
#define _ultot _ultow
#define _i64tot _i64tow
#define _ui64tot _ui64tow
#define _itot_s _itow_s

// Character classes and case of the "C" locale.
#define _istdigit iswdigit
#define _istxdigit iswxdigit
#define _istspace iswspace
#define _istalpha iswalpha
#define _istalnum iswalnum
#define _istupper iswupper
#define _istlower iswlower
#define _istprint iswprint
#define _istpunct iswpunct
#define _totupper towupper
#define _totlower towlower

// Bounded copies. EINVAL for a null or zero-sized destination (or a null source, which
// empties the destination), ERANGE when the text does not fit (destination emptied), and
// with count == _TRUNCATE the text is cut to fit and STRUNCATE returned.
errno_t wcscpy_s(wchar_t* dest, std::size_t size, const wchar_t* src);
errno_t wcsncpy_s(wchar_t* dest, std::size_t size, const wchar_t* src, std::size_t count);
errno_t wcscat_s(wchar_t* dest, std::size_t size, const wchar_t* src);
errno_t wcsncat_s(wchar_t* dest, std::size_t size, const wchar_t* src, std::size_t count);
errno_t strcpy_s(char* dest, std::size_t size, const char* src);
errno_t strncpy_s(char* dest, std::size_t size, const char* src, std::size_t count);
errno_t strcat_s(char* dest, std::size_t size, const char* src);
errno_t strncat_s(char* dest, std::size_t size, const char* src, std::size_t count);
errno_t memcpy_s(void* dest, std::size_t destSize, const void* src, std::size_t count);
errno_t memmove_s(void* dest, std::size_t destSize, const void* src, std::size_t count);
errno_t _wcsupr_s(wchar_t* text, std::size_t size);
errno_t _wcslwr_s(wchar_t* text, std::size_t size);
wchar_t* _wcsupr(wchar_t* text);
wchar_t* _wcslwr(wchar_t* text);
char* _strupr(char* text);
char* _strlwr(char* text);

template <std::size_t N> errno_t wcscpy_s(wchar_t (&dest)[N], const wchar_t* src)
{
  return wcscpy_s(dest, N, src);
}
template <std::size_t N> errno_t wcsncpy_s(wchar_t (&dest)[N], const wchar_t* src, std::size_t count)
{
  return wcsncpy_s(dest, N, src, count);
}
template <std::size_t N> errno_t wcscat_s(wchar_t (&dest)[N], const wchar_t* src)
{
  return wcscat_s(dest, N, src);
}
template <std::size_t N> errno_t strcpy_s(char (&dest)[N], const char* src)
{
  return strcpy_s(dest, N, src);
}
template <std::size_t N> errno_t strncpy_s(char (&dest)[N], const char* src, std::size_t count)
{
  return strncpy_s(dest, N, src, count);
}
template <std::size_t N> errno_t strcat_s(char (&dest)[N], const char* src)
{
  return strcat_s(dest, N, src);
}
#define _tcscpy_s wcscpy_s
#define _tcsncpy_s wcsncpy_s
#define _tcscat_s wcscat_s
#define _tcsncat_s wcsncat_s
#define _tcsupr_s _wcsupr_s
#define _tcslwr_s _wcslwr_s
#define _tcsupr _wcsupr
#define _tcslwr _wcslwr

// ---------------------------------------------------------------------------------------------
// printf into a buffer, with Windows argument sizes (see String.h)
// ---------------------------------------------------------------------------------------------
namespace platform {
// Stores `text` in `buffer` of `size` characters. With `count` == _TRUNCATE a text that does
// not fit is cut (result -1); otherwise at most `count` characters are stored, and a text
// that still does not fit leaves an empty buffer (result -1). Returns the characters stored.
int StoreFormatted(wchar_t* buffer, std::size_t size, std::size_t count, const std::wstring& text);
int StoreFormatted(char* buffer, std::size_t size, std::size_t count, const std::string& text);
} // namespace platform

template <class... Args>
int swprintf_s(wchar_t* buffer, std::size_t size, const wchar_t* format, const Args&... args)
{
  platform::FormatSlotArray<Args...> a(args...);
  return platform::StoreFormatted(buffer, size, size,
                                  platform::FormatSlots(format, a.slots, sizeof...(Args)));
}
template <std::size_t N, class... Args>
int swprintf_s(wchar_t (&buffer)[N], const wchar_t* format, const Args&... args)
{
  return swprintf_s(&buffer[0], N, format, args...);
}
template <class... Args>
int _snwprintf_s(wchar_t* buffer, std::size_t size, std::size_t count, const wchar_t* format,
                 const Args&... args)
{
  platform::FormatSlotArray<Args...> a(args...);
  return platform::StoreFormatted(buffer, size, count,
                                  platform::FormatSlots(format, a.slots, sizeof...(Args)));
}
template <std::size_t N, class... Args>
int _snwprintf_s(wchar_t (&buffer)[N], std::size_t count, const wchar_t* format, const Args&... args)
{
  return _snwprintf_s(&buffer[0], N, count, format, args...);
}
template <class... Args>
int sprintf_s(char* buffer, std::size_t size, const char* format, const Args&... args)
{
  platform::FormatSlotArray<Args...> a(args...);
  return platform::StoreFormatted(buffer, size, size,
                                  platform::FormatSlots(format, a.slots, sizeof...(Args)));
}
template <std::size_t N, class... Args>
int sprintf_s(char (&buffer)[N], const char* format, const Args&... args)
{
  return sprintf_s(&buffer[0], N, format, args...);
}
template <class... Args>
int _snprintf_s(char* buffer, std::size_t size, std::size_t count, const char* format, const Args&... args)
{
  platform::FormatSlotArray<Args...> a(args...);
  return platform::StoreFormatted(buffer, size, count,
                                  platform::FormatSlots(format, a.slots, sizeof...(Args)));
}
template <std::size_t N, class... Args>
int _snprintf_s(char (&buffer)[N], std::size_t count, const char* format, const Args&... args)
{
  return _snprintf_s(&buffer[0], N, count, format, args...);
}
int vswprintf_s(wchar_t* buffer, std::size_t size, const wchar_t* format, va_list args);
int _vsnwprintf_s(wchar_t* buffer, std::size_t size, std::size_t count, const wchar_t* format, va_list args);
int vsprintf_s(char* buffer, std::size_t size, const char* format, va_list args);
int _vsnprintf_s(char* buffer, std::size_t size, std::size_t count, const char* format, va_list args);
#define _stprintf_s swprintf_s
#define _sntprintf_s _snwprintf_s
#define _vstprintf_s vswprintf_s
#define _vsntprintf_s _vsnwprintf_s
