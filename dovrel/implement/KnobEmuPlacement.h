// Where an on-screen knob stands beside the control it dials: its right edge against the
// anchor's left edge, its middle 3 pixels below the anchor's (screen coordinates).
#pragma once

#include "platform/mfc/Wnd.h"

// The knob's top-left corner beside `anchor`; false, with x and y untouched, for no anchor.
inline bool KnobPositionBeside(CWnd& knob, CWnd* anchor, int& x, int& y)
{
  if (!anchor)
    return false;
  CRect a, own;
  anchor->GetWindowRect(&a);
  knob.GetWindowRect(&own);
  x = a.left - own.Width();
  y = (a.top + a.bottom - own.Height()) / 2 + 3;
  return true;
}
