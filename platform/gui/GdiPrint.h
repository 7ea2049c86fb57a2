// Printing to PDF.
//
// A printer DC is a raster device of `dpi` dots per inch (300 by default) on a sheet of the
// given size; each page is drawn with the full GDI into a page image and becomes one page of
// the PDF file at EndPage. StartDoc creates the file, EndDoc completes it, AbortDoc removes it.
#pragma once

#include "platform/gui/GdiTypes.h"

namespace platform::gui {

// A DC printing to the PDF file `path` ('\' separators and drive letters accepted), on paper
// of widthMm x heightMm (A4 is 210 x 297), portrait unless width > height.
HDC CreatePdfDC(const wchar_t* path, double widthMm = 210.0, double heightMm = 297.0, int dpi = 300);

// Makes the memory DC `memory` describe a printed page `pixels` large at its dots per inch, as a
// print preview draws the page: its device sizes (HORZRES, HORZSIZE...) are the page's instead
// of the display's. FALSE when `memory` is no memory DC.
bool DescribePrintedPage(HDC memory, SIZE pixels);

} // namespace platform::gui

int StartDocW(HDC dc, const DOCINFOW* info);
inline int StartDoc(HDC dc, const DOCINFOW* info)
{
  return StartDocW(dc, info);
}
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
