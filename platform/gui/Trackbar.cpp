// The "msctls_trackbar32" class: a thumb moved along a channel by the mouse or the keys,
// reported to the parent as WM_HSCROLL (WM_VSCROLL for TBS_VERT) with TB_* codes.
#include "platform/gui/CommCtrl.h"
#include "platform/gui/ControlsInternal.h"

#include <algorithm>
#include <set>

namespace platform::gui::ctl {
namespace {

class Trackbar : public Control {
public:
  explicit Trackbar(HWND hwnd) : Control(hwnd) {}

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc) override;

private:
  bool Vertical() const { return (Style() & TBS_VERT) != 0; }
  int Clamp(int pos) const { return std::clamp(pos, m_min, std::max(m_min, m_max)); }
  RECT Channel() const;
  RECT Thumb() const;
  int PosAt(int along) const;
  int Along(int pos) const;
  void Send(int code, int pos);
  void MoveBy(int code, int delta);

  int m_min = 0;
  int m_max = 100;
  int m_pos = 0;
  int m_page = 20;
  int m_line = 1;
  int m_freq = 1;
  int m_thumbLength = 20;
  int m_selStart = -1;
  int m_selEnd = -1;
  std::set<int> m_tics;
  bool m_dragging = false;
  int m_grab = 0;
  bool m_keyMoved = false;
};

RECT Trackbar::Channel() const
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  int half = 6;
  if (Vertical()) {
    int x = rc.left + 8 + m_thumbLength / 2 - 2;
    return RECT{x, rc.top + half + 2, x + 4, rc.bottom - half - 2};
  }
  int y = rc.top + 8 + m_thumbLength / 2 - 2;
  return RECT{rc.left + half + 2, y, rc.right - half - 2, y + 4};
}

int Trackbar::Along(int pos) const
{
  RECT c = Channel();
  int length = Vertical() ? c.bottom - c.top : c.right - c.left;
  int range = std::max(1, m_max - m_min);
  int offset = static_cast<int>(static_cast<long long>(length) * (pos - m_min) / range);
  return (Vertical() ? c.top : c.left) + offset;
}

int Trackbar::PosAt(int along) const
{
  RECT c = Channel();
  int start = Vertical() ? c.top : c.left;
  int length = std::max(1, static_cast<int>(Vertical() ? c.bottom - c.top : c.right - c.left));
  int range = m_max - m_min;
  long long v = static_cast<long long>(along - start) * range;
  int pos = m_min + static_cast<int>((v + (v >= 0 ? length / 2 : -length / 2)) / length);
  return Clamp(pos);
}

RECT Trackbar::Thumb() const
{
  int at = Along(m_pos);
  RECT c = Channel();
  if (Vertical()) {
    int mid = (c.left + c.right) / 2;
    return RECT{mid - m_thumbLength / 2, at - 5, mid + m_thumbLength / 2, at + 6};
  }
  int mid = (c.top + c.bottom) / 2;
  return RECT{at - 5, mid - m_thumbLength / 2, at + 6, mid + m_thumbLength / 2};
}

void Trackbar::Send(int code, int pos)
{
  SendMessageW(Parent(), Vertical() ? WM_VSCROLL : WM_HSCROLL,
               MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(Hwnd()));
}

void Trackbar::MoveBy(int code, int delta)
{
  int next = Clamp(m_pos + delta);
  if (code == TB_TOP)
    next = m_min;
  else if (code == TB_BOTTOM)
    next = m_max;
  if (next == m_pos)
    return;
  m_pos = next;
  Redraw();
  Send(code, 0);
}

LRESULT Trackbar::Proc(UINT msg, WPARAM wParam, LPARAM lParam)
{
  switch (msg) {
  case TBM_GETPOS:
    return m_pos;
  case TBM_SETPOS:
  case TBM_SETPOSNOTIFY:
    m_pos = Clamp(static_cast<int>(lParam));
    if (wParam || msg == TBM_SETPOSNOTIFY)
      Redraw();
    if (msg == TBM_SETPOSNOTIFY)
      Send(TB_THUMBPOSITION, m_pos);
    return 0;
  case TBM_SETRANGE:
    m_min = static_cast<short>(LOWORD(lParam));
    m_max = static_cast<short>(HIWORD(lParam));
    m_pos = Clamp(m_pos);
    m_page = std::max(1, (m_max - m_min) / 5);
    if (wParam)
      Redraw();
    return 0;
  case TBM_SETRANGEMIN:
    m_min = static_cast<int>(lParam);
    m_pos = Clamp(m_pos);
    if (wParam)
      Redraw();
    return 0;
  case TBM_SETRANGEMAX:
    m_max = static_cast<int>(lParam);
    m_pos = Clamp(m_pos);
    if (wParam)
      Redraw();
    return 0;
  case TBM_GETRANGEMIN:
    return m_min;
  case TBM_GETRANGEMAX:
    return m_max;
  case TBM_SETPAGESIZE: {
    int old = m_page;
    m_page = static_cast<int>(lParam);
    return old;
  }
  case TBM_GETPAGESIZE:
    return m_page;
  case TBM_SETLINESIZE: {
    int old = m_line;
    m_line = static_cast<int>(lParam);
    return old;
  }
  case TBM_GETLINESIZE:
    return m_line;
  case TBM_SETTICFREQ:
    m_freq = std::max(1, static_cast<int>(wParam));
    Redraw();
    return 0;
  case TBM_SETTIC:
    if (lParam < m_min || lParam > m_max)
      return FALSE;
    m_tics.insert(static_cast<int>(lParam));
    Redraw();
    return TRUE;
  case TBM_CLEARTICS:
    m_tics.clear();
    if (wParam)
      Redraw();
    return 0;
  case TBM_GETNUMTICS:
    if (Style() & TBS_NOTICKS)
      return 0;
    if (Style() & TBS_AUTOTICKS)
      return (m_max - m_min) / m_freq + 1 + (((m_max - m_min) % m_freq) ? 1 : 0);
    return static_cast<LRESULT>(m_tics.size()) + 2;
  case TBM_SETSEL:
    m_selStart = static_cast<short>(LOWORD(lParam));
    m_selEnd = static_cast<short>(HIWORD(lParam));
    if (wParam)
      Redraw();
    return 0;
  case TBM_SETSELSTART:
    m_selStart = static_cast<int>(lParam);
    if (wParam)
      Redraw();
    return 0;
  case TBM_SETSELEND:
    m_selEnd = static_cast<int>(lParam);
    if (wParam)
      Redraw();
    return 0;
  case TBM_GETSELSTART:
    return m_selStart;
  case TBM_GETSELEND:
    return m_selEnd;
  case TBM_CLEARSEL:
    m_selStart = m_selEnd = -1;
    if (wParam)
      Redraw();
    return 0;
  case TBM_GETTHUMBRECT:
    if (lParam)
      *reinterpret_cast<RECT*>(lParam) = Thumb();
    return 0;
  case TBM_GETCHANNELRECT:
    if (lParam)
      *reinterpret_cast<RECT*>(lParam) = Channel();
    return 0;
  case TBM_SETTHUMBLENGTH:
    m_thumbLength = static_cast<int>(wParam);
    Redraw();
    return 0;
  case TBM_GETTHUMBLENGTH:
    return m_thumbLength;
  case WM_GETDLGCODE:
    return DLGC_WANTARROWS;
  case WM_LBUTTONDOWN: {
    SetFocus(Hwnd());
    POINT p = PointOf(lParam);
    RECT thumb = Thumb();
    int along = Vertical() ? p.y : p.x;
    if (Contains(thumb, p)) {
      m_dragging = true;
      m_grab = along - Along(m_pos);
      SetCapture(Hwnd());
      return 0;
    }
    bool before = along < (Vertical() ? thumb.top : thumb.left);
    MoveBy(before ? TB_PAGEUP : TB_PAGEDOWN, before ? -m_page : m_page);
    SetCapture(Hwnd());
    return 0;
  }
  case WM_MOUSEMOVE:
    if (m_dragging) {
      POINT p = PointOf(lParam);
      int pos = PosAt((Vertical() ? p.y : p.x) - m_grab);
      if (pos != m_pos) {
        m_pos = pos;
        Redraw();
        Send(TB_THUMBTRACK, m_pos);
      }
    }
    return 0;
  case WM_LBUTTONUP:
    if (GetCapture() == Hwnd()) {
      bool dragged = m_dragging;
      m_dragging = false;
      ReleaseCapture();
      if (dragged)
        Send(TB_THUMBPOSITION, m_pos);
      Send(TB_ENDTRACK, 0);
    }
    return 0;
  case WM_CAPTURECHANGED:
    m_dragging = false;
    return 0;
  case WM_KEYDOWN: {
    bool reversed = Vertical() && (Style() & TBS_DOWNISLEFT);
    switch (wParam) {
    case VK_LEFT:
    case VK_UP:
      MoveBy(TB_LINEUP, reversed ? m_line : -m_line);
      break;
    case VK_RIGHT:
    case VK_DOWN:
      MoveBy(TB_LINEDOWN, reversed ? -m_line : m_line);
      break;
    case VK_PRIOR:
      MoveBy(TB_PAGEUP, -m_page);
      break;
    case VK_NEXT:
      MoveBy(TB_PAGEDOWN, m_page);
      break;
    case VK_HOME:
      MoveBy(TB_TOP, 0);
      break;
    case VK_END:
      MoveBy(TB_BOTTOM, 0);
      break;
    default:
      return 0;
    }
    m_keyMoved = true;
    return 0;
  }
  case WM_KEYUP:
    if (m_keyMoved) {
      m_keyMoved = false;
      Send(TB_ENDTRACK, 0);
    }
    return 0;
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
    Redraw();
    return 0;
  default:
    break;
  }
  return Control::Proc(msg, wParam, lParam);
}

void Trackbar::Paint(HDC dc)
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  HBRUSH bg = ControlColor(dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &rc, bg);
  RECT c = Channel();
  RECT ce = c;
  DrawEdge(dc, &ce, EDGE_SUNKEN, BF_RECT);
  if ((Style() & TBS_ENABLESELRANGE) && m_selStart >= 0 && m_selEnd > m_selStart) {
    RECT s = Vertical() ? RECT{c.left + 1, Along(m_selStart), c.right - 1, Along(m_selEnd)}
                        : RECT{Along(m_selStart), c.top + 1, Along(m_selEnd), c.bottom - 1};
    FillSolid(dc, s, GetSysColor(COLOR_HIGHLIGHT));
  }
  if (!(Style() & TBS_NOTICKS)) {
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    auto tic = [&](int pos, int len) {
      int at = Along(pos);
      if (Vertical()) {
        MoveToEx(dc, c.right + m_thumbLength / 2 + 2, at, nullptr);
        LineTo(dc, c.right + m_thumbLength / 2 + 2 + len, at);
      } else {
        MoveToEx(dc, at, c.bottom + m_thumbLength / 2 + 2, nullptr);
        LineTo(dc, at, c.bottom + m_thumbLength / 2 + 2 + len);
      }
    };
    tic(m_min, 4);
    tic(m_max, 4);
    if (Style() & TBS_AUTOTICKS)
      for (int p = m_min + m_freq; p < m_max; p += m_freq)
        tic(p, 3);
    for (int p : m_tics)
      tic(p, 3);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  if (!(Style() & TBS_NOTHUMB)) {
    RECT t = Thumb();
    FillSolid(dc, t, GetSysColor(COLOR_BTNFACE));
    DrawEdge(dc, &t, EDGE_RAISED, BF_RECT);
  }
  if (Focused()) {
    RECT f = rc;
    DrawFocusRect(dc, &f);
  }
}

} // namespace

void RegisterTrackbarClass()
{
  RegisterControlClass(TRACKBAR_CLASSW, &ControlProc<Trackbar>, CS_HREDRAW | CS_VREDRAW);
}

} // namespace platform::gui::ctl
