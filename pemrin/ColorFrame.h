// The selection frame of the colour dialogs: a focus rectangle on `area`, then `blackRings`
// black rectangles, each one pixel further in.
#pragma once

#include "platform/mfc/Afx.h"

inline void DrawSelectionFrame(CDC& dc, CRect area, int blackRings = 2)
{
  dc.DrawFocusRect(&area);
  for (int i = 0; i < blackRings; ++i) {
    area.DeflateRect(1, 1);
    dc.Draw3dRect(&area, RGB(0, 0, 0), RGB(0, 0, 0));
  }
}
