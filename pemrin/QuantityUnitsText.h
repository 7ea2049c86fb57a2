// Helpers shared by the text operations of the unit system and the edits: the 65-character work
// area, the copy of a text into a caller's buffer, and the readers of typed numbers.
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

// The leading number of a text as the C library's wcstod reads it (leading blanks skipped, the
// longest numeric prefix), with '.' as decimal point; 0 when there is none. `end`, when given,
// receives where the number ends (the text itself when there is none).
double LeadingNumber(const wchar_t* text, const wchar_t** end = nullptr);

// The angle in radians of a D.MMSS... number a >= 0: whole degrees, two digits of minutes, then
// the seconds with any further digits as their decimals. Minutes or seconds of 60 and more add
// up (45.7599 is 46 degrees 16 minutes 39 seconds).
double DmsNumberToRadians(double a);

// A D.MMSS number with its sign (the sign belongs to the whole value: -0.3 is minus half a
// degree) in radians, brought into [0, 2 pi).
double DmsReadIntoOneTurn(double v);

// An angle split into unsigned whole degrees, whole minutes and seconds, and its sign.
struct Dms {
  int degrees;
  int minutes;
  double seconds;
  bool positive;
};
Dms SplitDms(double radians);
// Seconds rounded half up to a whole number, without carrying into the minutes.
int RoundedSeconds(double seconds);
// The integer part of v, held at the ends of the int range; 0 for NaN.
int TruncToInt(double v);
// An angle as the one number D.MMSS ("-%i.%02i%02i" when negative). The seconds are rounded; with
// carry a rounded 60 seconds becomes a minute, 60 minutes a degree and a full turn 0, without it
// they are written as they come (45.3060).
CString DmsWritten(double radians, bool carry);

bool IsEmptyText(const wchar_t* text);

} // namespace quantity_text
