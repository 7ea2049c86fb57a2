// Scroll bars: the window's own bars (WS_HSCROLL / WS_VSCROLL, in the non-client area that the
// window manager reserves and lets this code paint and handle) and the "ScrollBar" control.
#include "platform/gui/ControlsInternal.h"
#include "platform/gui/WindowHooks.h"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>

namespace platform::gui::ctl {

namespace {

struct BarState {
  SCROLLINFO info{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
  UINT disabled = 0; // ESB_ bits
};

// The scroll state of windows' own bars, by window and bar.
class ScrollStates {
public:
  static ScrollStates& Get()
  {
    static ScrollStates states;
    return states;
  }
  BarState Read(HWND hwnd, int bar)
  {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_bars.find({hwnd, bar});
    return it == m_bars.end() ? BarState{} : it->second;
  }
  void Write(HWND hwnd, int bar, const BarState& s)
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_bars[{hwnd, bar}] = s;
  }

private:
  std::mutex m_lock;
  std::map<std::pair<HWND, int>, BarState> m_bars;
};

int MaxPos(const SCROLLINFO& si)
{
  int page = static_cast<int>(si.nPage);
  return std::max(si.nMin, si.nMax - std::max(page - 1, 0));
}

// Applies the fields of `in` selected by its mask; the position stays within the range.
void Apply(SCROLLINFO& si, const SCROLLINFO& in)
{
  if (in.fMask & SIF_RANGE) {
    si.nMin = in.nMin;
    si.nMax = std::max(in.nMin, in.nMax);
  }
  if (in.fMask & SIF_PAGE)
    si.nPage = std::min<UINT>(in.nPage, static_cast<UINT>(si.nMax - si.nMin + 1));
  if (in.fMask & SIF_POS)
    si.nPos = in.nPos;
  si.nPos = std::clamp(si.nPos, si.nMin, MaxPos(si));
}

void Copy(const SCROLLINFO& si, SCROLLINFO& out)
{
  if (out.fMask & SIF_RANGE) {
    out.nMin = si.nMin;
    out.nMax = si.nMax;
  }
  if (out.fMask & SIF_PAGE)
    out.nPage = si.nPage;
  if (out.fMask & SIF_POS)
    out.nPos = si.nPos;
  if (out.fMask & SIF_TRACKPOS)
    out.nTrackPos = si.nTrackPos;
}

// Parts of a bar: the arrows, the track before and after the thumb, the thumb.
enum class Part { None, ArrowLow, PageLow, Thumb, PageHigh, ArrowHigh };

struct Geometry {
  bool vertical;
  int start;  // first pixel along the bar
  int length; // bar length
  int arrow;  // arrow button size
  int thumbStart;
  int thumbLength;
};

Geometry Measure(const RECT& area, bool vertical, const SCROLLINFO& si)
{
  Geometry g{};
  g.vertical = vertical;
  g.start = vertical ? area.top : area.left;
  g.length = vertical ? area.bottom - area.top : area.right - area.left;
  int thickness = vertical ? area.right - area.left : area.bottom - area.top;
  g.arrow = std::min(thickness, g.length / 2);
  int track = g.length - 2 * g.arrow;
  int range = si.nMax - si.nMin + 1;
  if (track < 8 || range <= 0 || (si.nPage && static_cast<int>(si.nPage) >= range)) {
    g.thumbLength = 0;
    g.thumbStart = g.start + g.arrow;
    return g;
  }
  g.thumbLength =
      si.nPage ? std::max(8, track * static_cast<int>(si.nPage) / range) : std::min(thickness, track);
  int span = MaxPos(si) - si.nMin;
  int free = track - g.thumbLength;
  g.thumbStart = g.start + g.arrow + (span > 0 ? free * (si.nPos - si.nMin) / span : 0);
  return g;
}

Part PartAt(const Geometry& g, int along)
{
  if (along < g.start || along >= g.start + g.length)
    return Part::None;
  if (along < g.start + g.arrow)
    return Part::ArrowLow;
  if (along >= g.start + g.length - g.arrow)
    return Part::ArrowHigh;
  if (g.thumbLength == 0)
    return Part::None;
  if (along < g.thumbStart)
    return Part::PageLow;
  if (along < g.thumbStart + g.thumbLength)
    return Part::Thumb;
  return Part::PageHigh;
}

void PaintBar(HDC dc, const RECT& area, bool vertical, const SCROLLINFO& si, UINT disabled, bool enabled)
{
  Geometry g = Measure(area, vertical, si);
  HBRUSH track = GetSysColorBrush(COLOR_SCROLLBAR);
  FillRect(dc, &area, track);
  auto span = [&](int from, int len) {
    return vertical ? RECT{area.left, from, area.right, from + len}
                    : RECT{from, area.top, from + len, area.bottom};
  };
  bool lowOff = !enabled || (disabled & ESB_DISABLE_LEFT) || g.thumbLength == 0;
  bool highOff = !enabled || (disabled & ESB_DISABLE_RIGHT) || g.thumbLength == 0;
  DrawArrowButton(dc, span(g.start, g.arrow), vertical ? 0 : 2, false, lowOff);
  DrawArrowButton(dc, span(g.start + g.length - g.arrow, g.arrow), vertical ? 1 : 3, false, highOff);
  if (g.thumbLength > 0 && enabled) {
    RECT thumb = span(g.thumbStart, g.thumbLength);
    FillSolid(dc, thumb, GetSysColor(COLOR_BTNFACE));
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
  }
}

int StepFor(Part part, const SCROLLINFO& si, bool vertical)
{
  (void)si;
  (void)vertical;
  switch (part) {
  case Part::ArrowLow:
    return SB_LINEUP;
  case Part::ArrowHigh:
    return SB_LINEDOWN;
  case Part::PageLow:
    return SB_PAGEUP;
  case Part::PageHigh:
    return SB_PAGEDOWN;
  default:
    return -1;
  }
}

// Follows a thumb drag until the button is released: SB_THUMBTRACK while moving, then
// SB_THUMBPOSITION and SB_ENDSCROLL. `area` is in `captureWindow` client coordinates.
void TrackThumb(HWND captureWindow, HWND notify, UINT msg, LPARAM ctl, const RECT& area, bool vertical,
                SCROLLINFO si, int grab, const std::function<void(int)>& setTrack)
{
  Geometry g = Measure(area, vertical, si);
  int track = g.length - 2 * g.arrow - g.thumbLength;
  int span = MaxPos(si) - si.nMin;
  int pos = si.nPos;
  SetCapture(captureWindow);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (m.message == WM_MOUSEMOVE && m.hwnd == captureWindow) {
      POINT p = PointOf(m.lParam);
      int along = (vertical ? p.y : p.x) - grab - (g.start + g.arrow);
      pos = si.nMin + (track > 0 ? std::clamp(along, 0, track) * span / track : 0);
      setTrack(pos);
      SendMessageW(notify, msg, MAKEWPARAM(SB_THUMBTRACK, static_cast<WORD>(pos)), ctl);
      continue;
    }
    if (m.message == WM_LBUTTONUP)
      break;
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)
      continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
    if (GetCapture() != captureWindow)
      break;
  }
  if (GetCapture() == captureWindow)
    ReleaseCapture();
  SendMessageW(notify, msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(pos)), ctl);
  SendMessageW(notify, msg, MAKEWPARAM(SB_ENDSCROLL, 0), ctl);
}

// ---------------------------------------------------------------------------------------------
// The window's own bars through the non-client hooks
// ---------------------------------------------------------------------------------------------
void PaintOwnBar(HWND hwnd, HDC dc, int bar, const RECT& area)
{
  BarState s = ScrollStates::Get().Read(hwnd, bar);
  PaintBar(dc, area, bar == SB_VERT, s.info, s.disabled, IsWindowEnabled(hwnd) != FALSE);
}

void PressOwnBar(HWND hwnd, int bar, POINT screen)
{
  RECT area = ScrollBarRect(hwnd, bar);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  POINT p{screen.x - wr.left, screen.y - wr.top};
  bool vertical = bar == SB_VERT;
  BarState s = ScrollStates::Get().Read(hwnd, bar);
  if (s.disabled == ESB_DISABLE_BOTH)
    return;
  Geometry g = Measure(area, vertical, s.info);
  Part part = PartAt(g, vertical ? p.y : p.x);
  UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
  if (part == Part::Thumb) {
    // The drag follows the pointer in client coordinates of the window.
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    RECT clientArea{area.left + wr.left - origin.x, area.top + wr.top - origin.y,
                    area.right + wr.left - origin.x, area.bottom + wr.top - origin.y};
    int grab = (vertical ? p.y : p.x) - g.thumbStart;
    TrackThumb(hwnd, hwnd, msg, 0, clientArea, vertical, s.info, grab, [hwnd, bar](int pos) {
      BarState st = ScrollStates::Get().Read(hwnd, bar);
      st.info.nTrackPos = pos;
      ScrollStates::Get().Write(hwnd, bar, st);
    });
    return;
  }
  int code = StepFor(part, s.info, vertical);
  if (code < 0)
    return;
  SendMessageW(hwnd, msg, MAKEWPARAM(static_cast<WORD>(code), 0), 0);
  SendMessageW(hwnd, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The "ScrollBar" control
// ---------------------------------------------------------------------------------------------
namespace {
class ScrollBarControl : public Control {
public:
  explicit ScrollBarControl(HWND hwnd) : Control(hwnd) {}

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override
  {
    switch (msg) {
    case SBM_SETSCROLLINFO: {
      if (!lParam)
        return m_info.nPos;
      Apply(m_info, *reinterpret_cast<const SCROLLINFO*>(lParam));
      if (wParam)
        Redraw();
      return m_info.nPos;
    }
    case SBM_GETSCROLLINFO:
      if (lParam)
        Copy(m_info, *reinterpret_cast<SCROLLINFO*>(lParam));
      return TRUE;
    case SBM_SETPOS: {
      int old = m_info.nPos;
      SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0};
      Apply(m_info, si);
      if (lParam)
        Redraw();
      return old;
    }
    case SBM_GETPOS:
      return m_info.nPos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      SCROLLINFO si{sizeof(si), SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
      Apply(m_info, si);
      if (msg == SBM_SETRANGEREDRAW)
        Redraw();
      return m_info.nPos;
    }
    case SBM_GETRANGE:
      if (wParam)
        *reinterpret_cast<INT*>(wParam) = m_info.nMin;
      if (lParam)
        *reinterpret_cast<INT*>(lParam) = m_info.nMax;
      return 0;
    case SBM_ENABLE_ARROWS:
      m_disabled = static_cast<UINT>(wParam);
      Redraw();
      return TRUE;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
      OnPress(PointOf(lParam));
      return 0;
    case WM_KEYDOWN: {
      int code = -1;
      switch (wParam) {
      case VK_UP:
      case VK_LEFT:
        code = SB_LINEUP;
        break;
      case VK_DOWN:
      case VK_RIGHT:
        code = SB_LINEDOWN;
        break;
      case VK_PRIOR:
        code = SB_PAGEUP;
        break;
      case VK_NEXT:
        code = SB_PAGEDOWN;
        break;
      case VK_HOME:
        code = SB_TOP;
        break;
      case VK_END:
        code = SB_BOTTOM;
        break;
      default:
        break;
      }
      if (code >= 0) {
        Send(code, 0);
        Send(SB_ENDSCROLL, 0);
      }
      return 0;
    }
    default:
      return Control::Proc(msg, wParam, lParam);
    }
  }

  void Paint(HDC dc) override
  {
    RECT rc;
    GetClientRect(Hwnd(), &rc);
    ControlColor(dc, WM_CTLCOLORSCROLLBAR);
    PaintBar(dc, rc, Vertical(), m_info, m_disabled, Enabled());
  }

private:
  bool Vertical() const { return (Style() & SBS_VERT) != 0; }
  void Send(int code, int pos)
  {
    SendMessageW(Parent(), Vertical() ? WM_VSCROLL : WM_HSCROLL,
                 MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
                 reinterpret_cast<LPARAM>(Hwnd()));
  }
  void OnPress(POINT p)
  {
    RECT rc;
    GetClientRect(Hwnd(), &rc);
    Geometry g = Measure(rc, Vertical(), m_info);
    Part part = PartAt(g, Vertical() ? p.y : p.x);
    if (part == Part::Thumb) {
      int grab = (Vertical() ? p.y : p.x) - g.thumbStart;
      TrackThumb(Hwnd(), Parent(), Vertical() ? WM_VSCROLL : WM_HSCROLL, reinterpret_cast<LPARAM>(Hwnd()), rc,
                 Vertical(), m_info, grab, [this](int pos) { m_info.nTrackPos = pos; });
      return;
    }
    int code = StepFor(part, m_info, Vertical());
    if (code >= 0) {
      Send(code, 0);
      Send(SB_ENDSCROLL, 0);
    }
  }

  SCROLLINFO m_info{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
  UINT m_disabled = 0;
};
} // namespace

void RegisterScrollBarClass()
{
  RegisterControlClass(WC_SCROLLBARW, &ControlProc<ScrollBarControl>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
  NonClientHooks hooks = GetNonClientHooks();
  hooks.paintScrollBar = &PaintOwnBar;
  hooks.scrollBarPressed = &PressOwnBar;
  SetNonClientHooks(hooks);
}

} // namespace platform::gui::ctl

using namespace platform::gui::ctl;

namespace {
bool ValidBar(HWND hwnd, int bar)
{
  return IsWindow(hwnd) && (bar == SB_HORZ || bar == SB_VERT || bar == SB_CTL);
}

DWORD BarStyle(int bar)
{
  return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
}

// A window's own bar shows when its range has room to scroll and hides when it has none.
void ShowOwnBarFor(HWND hwnd, int bar, const SCROLLINFO& si, UINT mask)
{
  if (mask & SIF_DISABLENOSCROLL)
    return;
  int range = si.nMax - si.nMin;
  bool needed = range > 0 && (si.nPage == 0 || static_cast<int>(si.nPage) <= range);
  bool shown = (GetWindowLongW(hwnd, GWL_STYLE) & BarStyle(bar)) != 0;
  if (needed != shown)
    ShowScrollBar(hwnd, bar, needed);
}
} // namespace

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw)
{
  if (!info || !ValidBar(hwnd, bar))
    return 0;
  if (bar == SB_CTL)
    return static_cast<int>(SendMessageW(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  auto& states = ScrollStates::Get();
  BarState s = states.Read(hwnd, bar);
  Apply(s.info, *info);
  states.Write(hwnd, bar, s);
  if (info->fMask & (SIF_RANGE | SIF_PAGE))
    ShowOwnBarFor(hwnd, bar, s.info, info->fMask);
  if (redraw)
    platform::gui::RedrawFrame(hwnd);
  return s.info.nPos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info)
{
  if (!info || !ValidBar(hwnd, bar))
    return FALSE;
  if (bar == SB_CTL)
    return static_cast<BOOL>(SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  BarState s = ScrollStates::Get().Read(hwnd, bar);
  Copy(s.info, *info);
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
  SCROLLINFO old{sizeof(old), SIF_POS, 0, 0, 0, 0, 0};
  GetScrollInfo(hwnd, bar, &old);
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old.nPos;
}

int GetScrollPos(HWND hwnd, int bar)
{
  SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw)
{
  SCROLLINFO si{sizeof(si), SIF_RANGE, minPos, maxPos, 0, 0, 0};
  return ValidBar(hwnd, bar) ? (SetScrollInfo(hwnd, bar, &si, redraw), TRUE) : FALSE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos)
{
  SCROLLINFO si{sizeof(si), SIF_RANGE, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hwnd, bar, &si))
    return FALSE;
  if (minPos)
    *minPos = si.nMin;
  if (maxPos)
    *maxPos = si.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
  if (!IsWindow(hwnd))
    return FALSE;
  if (bar == SB_CTL)
    return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
  DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : BarStyle(bar);
  LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  LONG want = show ? (style | static_cast<LONG>(bits)) : (style & ~static_cast<LONG>(bits));
  if (want != style) {
    SetWindowLongW(hwnd, GWL_STYLE, want);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows)
{
  if (!ValidBar(hwnd, static_cast<int>(bar)) && bar != SB_BOTH)
    return FALSE;
  if (bar == SB_CTL)
    return static_cast<BOOL>(SendMessageW(hwnd, SBM_ENABLE_ARROWS, arrows, 0));
  for (int b : {SB_HORZ, SB_VERT}) {
    if (bar != SB_BOTH && static_cast<int>(bar) != b)
      continue;
    BarState s = ScrollStates::Get().Read(hwnd, b);
    s.disabled = arrows;
    ScrollStates::Get().Write(hwnd, b, s);
  }
  platform::gui::RedrawFrame(hwnd);
  return TRUE;
}
