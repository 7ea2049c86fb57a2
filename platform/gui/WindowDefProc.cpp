// DefWindowProc: the default behaviour of every window.
#include "platform/gui/Dc.h"
#include "platform/gui/Display.h"
#include "platform/gui/GdiObjects.h"
#include "platform/gui/Region.h"
#include "platform/gui/WindowHooks.h"
#include "platform/gui/WindowInternal.h"

#include <algorithm>

using namespace platform::gui;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

std::recursive_mutex& M()
{
  return Manager::Get().lock;
}

int HitTest(HWND hwnd, POINT pt)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  if (!w)
    return HTNOWHERE;
  const POINT o = WindowOriginScreen(w);
  const int x = pt.x - o.x, y = pt.y - o.y, W = w->Width(), H = w->Height();
  if (x < 0 || y < 0 || x >= W || y >= H)
    return HTNOWHERE;
  if (w->shape && !cairo_region_contains_point(w->shape, x, y))
    return HTNOWHERE;
  const POINT p{x, y};
  if (PtInRect(&w->client, p))
    return HTCLIENT;
  if (w->style & WS_MINIMIZE)
    return HTCAPTION;
  const NcMetrics m = NcMetricsOf(w->style, w->exStyle, w->menu != nullptr, w->IsChildStyle());
  const bool left = x < m.border, right = x >= W - m.border, top = y < m.border, bottom = y >= H - m.border;
  if (left || right || top || bottom) {
    if (!(w->style & WS_THICKFRAME))
      return HTBORDER;
    const int corner = m.border + m.caption;
    const bool nearTop = y < corner, nearBottom = y >= H - corner;
    const bool nearLeft = x < corner, nearRight = x >= W - corner;
    if ((left && nearTop) || (top && nearLeft))
      return HTTOPLEFT;
    if ((right && nearTop) || (top && nearRight))
      return HTTOPRIGHT;
    if ((left && nearBottom) || (bottom && nearLeft))
      return HTBOTTOMLEFT;
    if ((right && nearBottom) || (bottom && nearRight))
      return HTBOTTOMRIGHT;
    return left ? HTLEFT : right ? HTRIGHT : top ? HTTOP : HTBOTTOM;
  }
  const RECT close = CloseBoxRect(w);
  if (PtInRect(&close, p))
    return HTCLOSE;
  const RECT cap = CaptionRect(w);
  if (y >= cap.top && y < m.border + m.caption && x >= cap.left && x < cap.right)
    return HTCAPTION;
  if (m.menu && y >= m.border + m.caption && y < m.border + m.caption + m.menu)
    return HTMENU;
  const RECT& c = w->client;
  if (m.vscroll && x >= c.right && x < c.right + m.vscroll && y >= c.top && y < c.bottom)
    return HTVSCROLL;
  if (m.hscroll && y >= c.bottom && y < c.bottom + m.hscroll && x >= c.left && x < c.right)
    return HTHSCROLL;
  return HTBORDER;
}

HWND ParentOf(HWND hwnd)
{
  Lock lock(M());
  Window* w = Win(hwnd);
  return w && w->IsChildStyle() ? w->parent : nullptr;
}

LRESULT OnSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
  if (HWND parent = ParentOf(hwnd))
    if (SendMessageW(parent, WM_SETCURSOR, wParam, lParam))
      return TRUE;
  const int hit = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
  const UINT mouse = HIWORD(static_cast<DWORD_PTR>(lParam));
  if (hit == HTERROR && mouse != WM_MOUSEMOVE) {
    MessageBeep(MB_OK);
    return FALSE;
  }
  if (hit == HTCLIENT) {
    HCURSOR c = reinterpret_cast<HCURSOR>(GetClassLongPtrW(hwnd, GCLP_HCURSOR));
    if (c)
      SetCursor(c);
    return c ? TRUE : FALSE;
  }
  LPCWSTR shape = IDC_ARROW;
  switch (hit) {
  case HTLEFT:
  case HTRIGHT:
    shape = IDC_SIZEWE;
    break;
  case HTTOP:
  case HTBOTTOM:
    shape = IDC_SIZENS;
    break;
  case HTTOPLEFT:
  case HTBOTTOMRIGHT:
    shape = IDC_SIZENWSE;
    break;
  case HTTOPRIGHT:
  case HTBOTTOMLEFT:
    shape = IDC_SIZENESW;
    break;
  default:
    break;
  }
  SetCursor(LoadCursorW(nullptr, shape));
  return TRUE;
}

LRESULT OnNcLButtonDown(HWND hwnd, WPARAM hit, LPARAM lParam)
{
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  switch (static_cast<int>(hit)) {
  case HTCAPTION:
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
    break;
  case HTCLOSE:
    StartNcTrack(hwnd, HTCLOSE);
    break;
  case HTMENU:
    if (auto hooks = GetNonClientHooks(); hooks.menuBarPressed)
      hooks.menuBarPressed(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    break;
  case HTHSCROLL:
  case HTVSCROLL:
    if (auto hooks = GetNonClientHooks(); hooks.scrollBarPressed)
      hooks.scrollBarPressed(hwnd, hit == HTVSCROLL ? SB_VERT : SB_HORZ,
                             POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    break;
  case HTLEFT:
  case HTRIGHT:
  case HTTOP:
  case HTTOPLEFT:
  case HTTOPRIGHT:
  case HTBOTTOM:
  case HTBOTTOMLEFT:
  case HTBOTTOMRIGHT:
    if (style & WS_THICKFRAME)
      SendMessageW(hwnd, WM_SYSCOMMAND, SC_SIZE + (hit - HTLEFT + 1), lParam);
    break;
  default:
    break;
  }
  return 0;
}

LRESULT OnSysCommand(HWND hwnd, WPARAM wParam, LPARAM)
{
  switch (wParam & 0xFFF0) {
  case SC_CLOSE:
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    break;
  case SC_MOVE:
    StartNcTrack(hwnd, HTCAPTION);
    break;
  case SC_SIZE: {
    const int edge = static_cast<int>(wParam & 0xF);
    if (edge)
      StartNcTrack(hwnd, HTLEFT + edge - 1);
    break;
  }
  case SC_MINIMIZE:
    ShowWindow(hwnd, SW_MINIMIZE);
    break;
  case SC_MAXIMIZE:
    ShowWindow(hwnd, SW_MAXIMIZE);
    break;
  case SC_RESTORE:
    ShowWindow(hwnd, SW_RESTORE);
    break;
  default:
    break;
  }
  return 0;
}

LRESULT OnCtlColor(UINT msg, WPARAM wParam)
{
  HDC dc = reinterpret_cast<HDC>(wParam);
  const int back = (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) ? COLOR_WINDOW
                   : msg == WM_CTLCOLORSCROLLBAR                         ? COLOR_SCROLLBAR
                                                                         : COLOR_BTNFACE;
  if (dc) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(back == COLOR_SCROLLBAR ? COLOR_WINDOW : back));
  }
  return reinterpret_cast<LRESULT>(GetSysColorBrush(back));
}

LRESULT OnEraseBackground(HWND hwnd, HDC dc)
{
  HBRUSH brush = nullptr;
  {
    Lock lock(M());
    Window* w = Win(hwnd);
    if (!w)
      return 0;
    brush = ClassBackground(*w->cls);
  }
  if (!brush || !dc)
    return 0;
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, brush);
  return 1;
}

LRESULT OnWindowPosChanged(HWND hwnd, const WINDOWPOS* wp)
{
  if (!wp)
    return 0;
  if (!(wp->flags & SWP_NOMOVE)) {
    POINT origin{0, 0};
    MapWindowPoints(hwnd, ParentOf(hwnd), &origin, 1);
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
  }
  if (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED)) {
    RECT c;
    GetClientRect(hwnd, &c);
    const WPARAM kind = IsZoomed(hwnd) ? SIZE_MAXIMIZED : IsIconic(hwnd) ? SIZE_MINIMIZED : SIZE_RESTORED;
    SendMessageW(hwnd, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
  }
  return 0;
}

LRESULT TextMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  bool top = false;
  {
    Lock lock(M());
    Window* w = Win(hwnd);
    if (!w)
      return 0;
    if (msg == WM_GETTEXTLENGTH)
      return static_cast<LRESULT>(w->text.size());
    if (msg == WM_GETTEXT) {
      auto* buffer = reinterpret_cast<LPWSTR>(lParam);
      const int count = static_cast<int>(wParam);
      if (!buffer || count <= 0)
        return 0;
      const int n = std::min<int>(static_cast<int>(w->text.size()), count - 1);
      w->text.copy(buffer, static_cast<std::size_t>(n));
      buffer[n] = 0;
      return n;
    }
    auto* text = reinterpret_cast<LPCWSTR>(lParam);
    w->text = text ? text : L"";
    w->ncDirty = true;
    top = IsTopLevel(w);
  }
  if (top)
    MarkScreenDirty();
  // A new caption of the active window reaches the desktop as well.
  if (top && GetActiveWindow() == hwnd)
    AnnounceActiveCaption();
  return TRUE;
}

// A window's big and small icons are kept as window properties; WM_SETICON returns the
// icon it replaced, WM_GETICON the one set (ICON_SMALL2 falls back to the small, then big).
LRESULT IconMessage(HWND hwnd, UINT msg, WPARAM which, LPARAM icon)
{
  static const wchar_t* const kNames[] = {L"Velmora.IconSmall", L"Velmora.IconBig"};
  if (msg == WM_SETICON) {
    const wchar_t* name = kNames[which == ICON_BIG ? 1 : 0];
    HANDLE previous = GetPropW(hwnd, name);
    if (icon)
      SetPropW(hwnd, name, reinterpret_cast<HANDLE>(icon));
    else
      RemovePropW(hwnd, name);
    return reinterpret_cast<LRESULT>(previous);
  }
  if (which == ICON_BIG)
    return reinterpret_cast<LRESULT>(GetPropW(hwnd, kNames[1]));
  HANDLE small = GetPropW(hwnd, kNames[0]);
  if (!small && which == ICON_SMALL2)
    small = GetPropW(hwnd, kNames[1]);
  return reinterpret_cast<LRESULT>(small);
}

} // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  switch (msg) {
  case WM_NCCREATE:
    return TRUE;
  case WM_NCHITTEST:
    return HitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  case WM_SETTEXT:
  case WM_GETTEXT:
  case WM_GETTEXTLENGTH:
    return TextMessage(hwnd, msg, wParam, lParam);
  case WM_CLOSE:
    DestroyWindow(hwnd);
    return 0;
  case WM_SETICON:
  case WM_GETICON:
    return IconMessage(hwnd, msg, wParam, lParam);
  case WM_ERASEBKGND:
    return OnEraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
  case WM_SETCURSOR:
    return OnSetCursor(hwnd, wParam, lParam);
  case WM_NCLBUTTONDOWN:
    return OnNcLButtonDown(hwnd, wParam, lParam);
  case WM_NCLBUTTONDBLCLK:
    if (wParam == HTCAPTION && (GetWindowLongW(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX))
      SendMessageW(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
    return 0;
  case WM_SYSCOMMAND:
    return OnSysCommand(hwnd, wParam, lParam);
  case WM_MOUSEACTIVATE: {
    if (HWND parent = ParentOf(hwnd))
      if (LRESULT r = SendMessageW(parent, WM_MOUSEACTIVATE, wParam, lParam))
        return r;
    return (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE) ? MA_NOACTIVATE : MA_ACTIVATE;
  }
  case WM_ACTIVATE:
    if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd))
      SetFocus(hwnd);
    return 0;
  case WM_NCACTIVATE:
    RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_NOCHILDREN);
    return TRUE;
  case WM_NCPAINT:
    RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_NOCHILDREN);
    return 0;
  case WM_CTLCOLORMSGBOX:
  case WM_CTLCOLOREDIT:
  case WM_CTLCOLORLISTBOX:
  case WM_CTLCOLORBTN:
  case WM_CTLCOLORDLG:
  case WM_CTLCOLORSCROLLBAR:
  case WM_CTLCOLORSTATIC:
    return OnCtlColor(msg, wParam);
  case WM_PAINT: {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
  }
  case WM_PRINT:
    if (lParam & PRF_ERASEBKGND)
      SendMessageW(hwnd, WM_ERASEBKGND, wParam, 0);
    if (lParam & PRF_CLIENT)
      SendMessageW(hwnd, WM_PRINTCLIENT, wParam, lParam);
    return 0;
  case WM_WINDOWPOSCHANGED:
    return OnWindowPosChanged(hwnd, reinterpret_cast<const WINDOWPOS*>(lParam));
  case WM_MOUSEWHEEL:
  case WM_MOUSEHWHEEL:
  case WM_CONTEXTMENU:
  case WM_APPCOMMAND:
    if (HWND parent = ParentOf(hwnd))
      return SendMessageW(parent, msg, msg == WM_CONTEXTMENU ? wParam : wParam, lParam);
    return 0;
  case WM_RBUTTONUP: {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(hwnd, &p);
    SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                 MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    return 0;
  }
  case WM_NCRBUTTONUP:
    SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam);
    return 0;
  case WM_SYSKEYDOWN:
    if (wParam == VK_F4 && (lParam & (1 << 29)) && !ParentOf(hwnd))
      SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
  case WM_SETREDRAW: {
    Lock lock(M());
    if (Window* w = Win(hwnd))
      w->redrawOff = wParam == FALSE;
    return 0;
  }
  case WM_CANCELMODE:
    if (GetCapture() == hwnd)
      ReleaseCapture();
    return 0;
  case WM_QUERYENDSESSION:
    return TRUE;
  default:
    return 0;
  }
}
