// The "msctls_progress32" class: a bar filled in blocks (or smoothly) from the low end of
// its range to the position.
#include "platform/gui/CommCtrl.h"
#include "platform/gui/ControlsInternal.h"

#include <algorithm>

namespace platform::gui::ctl {
namespace {

// Messages change the range, position, step and colours; Paint derives the whole picture from
// these fields.
class Progress : public Control {
public:
  explicit Progress(HWND hwnd) : Control(hwnd) {}

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override
  {
    switch (msg) {
    case PBM_SETRANGE: {
      // The old range comes back as two 16-bit words, low end in the low word, so bounds set by
      // PBM_SETRANGE32 lose their upper bits here.
      LRESULT old = MAKELONG(static_cast<WORD>(m_low), static_cast<WORD>(m_high));
      // The casts to short keep the sign: a word of 0xFFF6 means -10, not 65526.
      SetRange(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      return old;
    }
    case PBM_SETRANGE32: {
      LRESULT old = MAKELONG(static_cast<WORD>(m_low), static_cast<WORD>(m_high));
      SetRange(static_cast<int>(wParam), static_cast<int>(lParam));
      return old;
    }
    case PBM_GETRANGE:
      if (auto* r = reinterpret_cast<PBRANGE*>(lParam)) {
        r->iLow = m_low;
        r->iHigh = m_high;
      }
      return wParam ? m_low : m_high;
    case PBM_SETPOS:
      return Move(static_cast<int>(wParam));
    case PBM_DELTAPOS:
      return Move(m_pos + static_cast<int>(wParam));
    case PBM_GETPOS:
      return m_pos;
    case PBM_SETSTEP: {
      int old = m_step;
      m_step = static_cast<int>(wParam);
      return old;
    }
    case PBM_GETSTEP:
      return m_step;
    case PBM_STEPIT: {
      // Past the end the bar starts over from the low end.
      int old = m_pos;
      int next = m_pos + m_step;
      // The overshoot carries over: in 0 to 100, position 95 plus step 10 gives 105 and becomes 5.
      // Going down, 5 minus 10 gives -5 and becomes 95.
      if (next > m_high)
        next = m_low + (next - m_high);
      else if (next < m_low)
        next = m_high - (m_low - next);
      // One wrap isn't enough for a step longer than the range: 50 + 250 = 300 wraps to 200, and
      // the clamp makes it 100.
      m_pos = std::clamp(next, m_low, m_high);
      Redraw();
      return old;
    }
    case PBM_SETBARCOLOR: {
      COLORREF old = m_bar;
      m_bar = static_cast<COLORREF>(lParam);
      Redraw();
      return old;
    }
    case PBM_GETBARCOLOR:
      return m_bar;
    case PBM_SETBKCOLOR: {
      COLORREF old = m_back;
      m_back = static_cast<COLORREF>(lParam);
      Redraw();
      return old;
    }
    case PBM_GETBKCOLOR:
      return m_back;
    case PBM_SETMARQUEE:
      return TRUE;
    case PBM_SETSTATE:
      return 1;
    case PBM_GETSTATE:
      return 1;
    default:
      return Control::Proc(msg, wParam, lParam);
    }
  }

  void Paint(HDC dc) override
  {
    RECT rc;
    GetClientRect(Hwnd(), &rc);
    FillSolid(dc, rc, m_back == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : m_back);
    RECT e = rc;
    DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT);
    RECT in{rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
    int range = m_high - m_low;
    // An empty or reversed range shows only the trough, which also keeps zero out of the division
    // below.
    if (range <= 0 || m_pos <= m_low)
      return;
    bool vertical = Style() & PBS_VERTICAL;
    int length = vertical ? in.bottom - in.top : in.right - in.left;
    // The product is taken in 64 bits because length times position can exceed an int. 200 pixels
    // at position 30 of 0 to 100 give 60.
    int filled = static_cast<int>(static_cast<long long>(length) * (m_pos - m_low) / range);
    COLORREF bar = m_bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : m_bar;
    if (Style() & PBS_SMOOTH) {
      RECT f = vertical ? RECT{in.left, in.bottom - filled, in.right, in.bottom}
                        : RECT{in.left, in.top, in.left + filled, in.bottom};
      FillSolid(dc, f, bar);
      return;
    }
    // Blocks two thirds as wide as the bar is thick, with a gap of two pixels.
    int thick = vertical ? in.right - in.left : in.bottom - in.top;
    int block = std::max(2, thick * 2 / 3);
    // A thickness of 15 gives blocks of 10 every 12 pixels, so 60 filled pixels start five blocks,
    // the last at 48. A block once begun is drawn whole, cut only at the end of the bar.
    for (int at = 0; at < filled; at += block + 2) {
      int len = std::min(block, length - at);
      RECT b = vertical ? RECT{in.left, in.bottom - at - len, in.right, in.bottom - at}
                        : RECT{in.left + at, in.top, in.left + at + len, in.bottom};
      FillSolid(dc, b, bar);
    }
  }

private:
  void SetRange(int low, int high)
  {
    m_low = low;
    m_high = high;
    // std::clamp needs its bounds in order, and a caller may give the range reversed.
    m_pos = std::clamp(m_pos, std::min(m_low, m_high), std::max(m_low, m_high));
    Redraw();
  }
  LRESULT Move(int pos)
  {
    int old = m_pos;
    m_pos = std::clamp(pos, std::min(m_low, m_high), std::max(m_low, m_high));
    if (m_pos != old)
      Redraw();
    return old;
  }

  int m_low = 0;
  int m_high = 100;
  int m_pos = 0;
  int m_step = 10;
  // CLR_DEFAULT is resolved at each paint, so the bar follows the current system colour.
  COLORREF m_bar = CLR_DEFAULT;
  COLORREF m_back = CLR_DEFAULT;
};

} // namespace

void RegisterProgressClass()
{
  RegisterControlClass(PROGRESS_CLASSW, &ControlProc<Progress>, CS_HREDRAW | CS_VREDRAW);
}

} // namespace platform::gui::ctl
