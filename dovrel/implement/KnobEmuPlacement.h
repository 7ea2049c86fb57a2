// What the on-screen knobs (the button pair and the spinner) share: where a knob stands beside
// the control it dials, how it is shown there, and the announcing of its running count to its
// owner.
#pragma once

#include "platform/mfc/Wnd.h"
#include "zentha/DebugOutput.h"

#include <initializer_list>

// The knob's top-left corner beside `anchor` -- its right edge against the anchor's left edge,
// its middle 3 pixels below the anchor's (screen coordinates); false, with x and y untouched,
// for no anchor.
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

// Moves the knob to the screen point (keeping its size), shows it on top and brings its
// controls to the top of it.
inline void ShowKnobAt(CWnd& knob, int x, int y, std::initializer_list<CWnd*> controls)
{
  knob.SetWindowPos(&CWnd::wndTop, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  for (CWnd* control : controls)
    if (control && control->m_hWnd)
      control->BringWindowToTop();
}

// Shows the knob beside `anchor`; nothing for a null anchor.
inline void PlaceKnobBeside(CWnd& knob, CWnd* anchor, std::initializer_list<CWnd*> controls)
{
  int x = 0, y = 0;
  if (KnobPositionBeside(knob, anchor, x, y))
    ShowKnobAt(knob, x, y, controls);
}

// Announces a knob's count to its owner: posts `message`, wParam pointing to `count`, when the
// count differs from the one last announced or the knob (`announced`) announced nothing yet, so
// that a new knob's owner learns the count it starts from; `trace` goes to the debug output
// then. `lastAnnounced` is the knob's own (the spinner keeps one for its class).
inline void AnnounceKnobCount(CWnd* owner, UINT message, int& count, bool& announced, int& lastAnnounced,
                              const wchar_t* trace)
{
  if (owner && owner->m_hWnd && (count != lastAnnounced || !announced)) {
    qelv_util::DebugOutput(trace);
    owner->PostMessage(message, reinterpret_cast<WPARAM>(&count), 0);
    announced = true;
  }
  lastAnnounced = count;
}
