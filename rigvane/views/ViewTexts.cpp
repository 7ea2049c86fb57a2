#include "rigvane/views/ViewTexts.h"

CRect PlaceViewText(int x, int y, UINT format, bool placeVertically)
{
  CRect rect;
  rect.left = (format & (DT_RIGHT | DT_CENTER)) ? x - 100 : x;
  rect.right = (format & DT_RIGHT) ? x : x + 100;
  if (placeVertically) {
    rect.top = (format & (DT_BOTTOM | DT_VCENTER)) ? y - 20 : y;
    rect.bottom = (format & DT_BOTTOM) ? y : y + 20;
  } else {
    rect.top = y;
    rect.bottom = y + 20;
  }
  return rect;
}

void DrawViewTexts(CDC& dc, const view_text* texts, size_t count, COLORREF colour)
{
  HDC hdc = dc.GetSafeHdc();
  HGDIOBJ oldFont = ::GetCurrentObject(hdc, OBJ_FONT);
  const COLORREF oldColour = dc.SetTextColor(colour);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  for (size_t i = 0; i < count; ++i) {
    const view_text& t = texts[i];
    if (!t.text)
      continue;
    if (t.font)
      ::SelectObject(hdc, t.font);
    dc.SetTextColor(colour);
    CRect rect = t.rect;
    dc.DrawText(*t.text, &rect, t.format);
  }
  ::SelectObject(hdc, oldFont);
  dc.SetTextColor(oldColour);
  dc.SetBkMode(oldMode);
}
