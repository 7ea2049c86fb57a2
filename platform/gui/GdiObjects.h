// GDI drawing objects: pens, brushes, palettes, stock objects and system colours.
//
// DeleteObject on an object still selected into a DC answers TRUE and deletes it when the
// last DC lets it go; deleting a stock object does nothing and answers TRUE.
#pragma once

#include "platform/gui/GdiTypes.h"

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* logPen);
// Cosmetic pens ignore the width (one pixel); geometric pens take PS_ENDCAP_* and PS_JOIN_*.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// The brush copies the top-left 8 x 8 pixels (or fewer) of the bitmap.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* logBrush);
HPALETTE CreatePalette(const LOGPALETTE* palette);

HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ object);
DWORD GetObjectType(HGDIOBJ object);
// Fills LOGPEN/EXTLOGPEN, LOGBRUSH, LOGFONT, BITMAP/DIBSECTION, or a palette's entry count
// (WORD). With a null buffer, answers the size needed.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
inline int GetObject(HGDIOBJ object, int size, LPVOID buffer)
{
  return GetObjectW(object, size, buffer);
}

// The system colours of the plain classic theme.
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
