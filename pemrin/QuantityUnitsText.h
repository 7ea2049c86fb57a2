// Helpers shared by the text operations of the unit system: the 65-character work area and the
// copy of a text into a caller's buffer.
#pragma once

#include "platform/base/String.h"

namespace quantity_text {

// Characters of the work area, the terminator included.
inline constexpr int kWorkArea = 65;

// The text cut to what the work area holds (64 characters).
CString Cut(const CString& text);

// Copies text into buffer: whole (at most 64 characters) for length -1; otherwise, with a length
// above 65 counted as 65, at most length - 1 characters, zeros up to length - 1 and the
// terminator there. A null buffer or a length of 0 or below -1 writes nothing.
wchar_t* CopyOut(const CString& text, wchar_t* buffer, int length);

// As CopyOut but with the plain count rule of the feet-and-inches writers: at most count
// characters, the terminator included (count -1: the whole text).
wchar_t* CopyCount(const CString& text, wchar_t* buffer, int count);

// printf-style formatting into a work-area text ('.' as decimal point in every locale).
template <class... Args> CString Format(const wchar_t* format, const Args&... args)
{
  CString s;
  s.Format(format, args...);
  return Cut(s);
}

} // namespace quantity_text
