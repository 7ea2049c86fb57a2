// Text between the ANSI code page and wide characters, and numbers to wide text, into a caller's
// buffer. Every function is bounded by its size argument and never writes past the capacity
// stated below; a null source counts as empty, a null destination or a negative size writes
// nothing.
#pragma once

#include "platform/base/WinTypes.h"

// Copies n = min(len, length of src) characters and terminates dst at n: dst holds len + 1
// characters.
void _wchar2tchar(const wchar_t* src, wchar_t* dst, int len);
// The same operation under its second name.
void _tchar2wchar(const wchar_t* src, wchar_t* dst, int len);
// Copies at most count characters of src and terminates: dst holds count + 1 characters.
void _tchar2tchar(const wchar_t* src, wchar_t* dst, int count);
// Converts the leading bytes of src from the ANSI code page into dst of cch characters: at most
// cch - 1 characters, so that the terminator stays inside the buffer.
void _char2tchar(const char* src, wchar_t* dst, int cch);
// Converts the whole of src to the ANSI code page into dst (cb bytes of text plus the
// terminator: dst holds cb + 1 bytes). A text that does not fit gives an empty dst.
void _tchar2char(const wchar_t* src, char* dst, int cb);
// The digits of value in the radix (2 to 36; a sign only in radix 10), terminated, in dst of size
// characters; dst becomes empty when they do not fit or the radix is invalid.
void _int2tchar(int value, wchar_t* dst, int size, int radix);
