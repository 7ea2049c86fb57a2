// Fonts and text output.
//
// Faces are found through fontconfig. Names the system's code uses map to installed
// metric-compatible families:
//   Arial, Helvetica, MS Sans Serif, MS Shell Dlg, MS Shell Dlg 2, System  -> Liberation Sans
//   Tahoma, Verdana, Segoe UI                                             -> DejaVu Sans
//   Times New Roman, Times                                                -> Liberation Serif
//   Courier New, Courier, Consolas, Lucida Console, Fixedsys, Terminal     -> Liberation Mono
// Any other name goes to fontconfig as given (its own substitutions apply).
// LOGFONT heights follow GDI: negative = character (em) height in pixels, positive = cell
// height (ascent + descent), zero = a default of 16 pixels cell height. Text is drawn
// greyscale-antialiased at integer positions; escapement rotates it (tenths of a degree,
// counter-clockwise).
#pragma once

#include "platform/gui/GdiTypes.h"

HFONT CreateFontIndirectW(const LOGFONTW* logFont);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName);
inline HFONT CreateFontIndirect(const LOGFONTW* logFont)
{
  return CreateFontIndirectW(logFont);
}
inline HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                        DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                        DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName)
{
  return CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                     outPrecision, clipPrecision, quality, pitchAndFamily, faceName);
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const INT* dx);
// count -1: the text is null-terminated. Returns the height of the text drawn (DT_CALCRECT:
// the rectangle is adjusted to the text instead).
int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
BOOL GetTextMetricsW(HDC dc, LPTEXTMETRIC metrics);
BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, LPINT widths);
int GetTextFaceW(HDC dc, int count, LPWSTR face);

inline BOOL TextOut(HDC dc, int x, int y, LPCWSTR text, int count)
{
  return TextOutW(dc, x, y, text, count);
}
inline BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                       const INT* dx)
{
  return ExtTextOutW(dc, x, y, options, rect, text, count, dx);
}
inline int DrawText(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format)
{
  return DrawTextW(dc, text, count, rect, format);
}
inline BOOL GetTextExtentPoint32(HDC dc, LPCWSTR text, int count, LPSIZE size)
{
  return GetTextExtentPoint32W(dc, text, count, size);
}
inline BOOL GetTextMetrics(HDC dc, LPTEXTMETRIC metrics)
{
  return GetTextMetricsW(dc, metrics);
}
inline BOOL GetCharWidth32(HDC dc, UINT first, UINT last, LPINT widths)
{
  return GetCharWidth32W(dc, first, last, widths);
}
inline int GetTextFace(HDC dc, int count, LPWSTR face)
{
  return GetTextFaceW(dc, count, face);
}

namespace platform::gui {
// The fontconfig family a LOGFONT face name is drawn with (see the table above).
const char* MappedFontFamily(const wchar_t* faceName);
// Windows' font mapper also takes a full face name, a family followed by style words ("ARIAL BOLD",
// "Times New Roman Bold Italic"): the number of leading characters that name the family, with the
// style words' bold and italic raised in *bold and *italic (left as they are otherwise).
unsigned FaceFamilyLength(const wchar_t* faceName, bool* bold, bool* italic);
} // namespace platform::gui
