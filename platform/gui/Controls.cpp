// The control base and the drawing helpers of the plain classic theme.
#include "platform/gui/ControlsInternal.h"
#include "platform/gui/Dc.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace platform::gui {
namespace {
// Control is the shared base of the window controls: it keeps the window handle, the font and the
// redraw switch, answers the messages they have in common, and calls Paint with a saved DC.
// ControlOf finds the object again through the slot RegisterControlClass reserves in the window.
// The drawing helpers paint the edges, labels, ticks and arrows of the classic look and put back
// the pens, brushes and fonts they select. A static object near the end registers the control
// classes while the program loads. The counter here follows the number of living Control objects.
std::atomic<size_t> g_liveControls{0};
}

size_t LiveControlStates()
{
  return g_liveControls.load();
}
} // namespace platform::gui

namespace platform::gui::ctl {

// Counted here and in the destructor, so LiveControlStates returns to its earlier value once the
// controls in between are gone.
Control::Control(HWND hwnd) : m_hwnd(hwnd)
{
  ++g_liveControls;
}

Control::~Control()
{
  --g_liveControls;
}

// Reads the object pointer from offset 0 of the window's extra bytes. Null means that the handle
// is no window or that no object is stored, so callers have to test it.
Control* ControlOf(HWND hwnd)
{
  if (!IsWindow(hwnd))
    return nullptr;
  return reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, 0));
}

DWORD Control::Style() const
{
  return static_cast<DWORD>(GetWindowLongW(m_hwnd, GWL_STYLE));
}
int Control::Id() const
{
  return GetDlgCtrlID(m_hwnd);
}
HWND Control::Parent() const
{
  return GetParent(m_hwnd);
}
bool Control::Enabled() const
{
  return IsWindowEnabled(m_hwnd) != FALSE;
}
bool Control::Focused() const
{
  return GetFocus() == m_hwnd;
}

// Falls back to the default GUI font for drawing and measuring, while WM_GETFONT goes on answering
// null until a font is set. The font is not deleted here.
HFONT Control::Font() const
{
  return m_font ? m_font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

std::wstring Control::Text() const
{
  int n = GetWindowTextLengthW(m_hwnd);
  // One character more than the length, because GetWindowTextW writes a terminator; the text is
  // then cut to what was really copied.
  std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
  n = GetWindowTextW(m_hwnd, s.data(), n + 1);
  s.resize(static_cast<std::size_t>(std::max(n, 0)));
  return s;
}

// The id shares wParam with the code and keeps only its low 16 bits, so an id of -1 arrives as
// 0xFFFF. SendMessageW runs the parent's handler before it returns, and that handler may change or
// destroy this control.
void Control::NotifyCommand(UINT code) const
{
  HWND parent = Parent();
  if (parent)
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(Id() & 0xFFFF, code), reinterpret_cast<LPARAM>(m_hwnd));
}

// Fills in the header and passes its address, so a larger notification structure must have the
// header as its first member. Returns the parent's answer, or 0 without a parent.
LRESULT Control::Notify(NMHDR& header, UINT code) const
{
  header.hwndFrom = m_hwnd;
  header.idFrom = static_cast<UINT_PTR>(Id());
  header.code = code;
  HWND parent = Parent();
  if (!parent)
    return 0;
  return SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// Sets default colours, then lets the parent change them on the DC and supply a brush. The brush
// belongs to the parent or the system, so callers must not delete it.
HBRUSH Control::ControlColor(HDC dc, UINT msg) const
{
  bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
  HWND parent = Parent();
  HBRUSH brush = nullptr;
  if (parent)
    brush = reinterpret_cast<HBRUSH>(
        SendMessageW(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(m_hwnd)));
  // An answer that is no brush counts as none. The colours are set again because the parent may
  // have changed them on the DC before it answered.
  if (!brush || GetObjectType(brush) != OBJ_BRUSH) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
    brush = GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE);
  }
  return brush;
}

// Does nothing while WM_SETREDRAW has drawing switched off; switching it on again invalidates the
// whole window, so changes made meanwhile still show.
void Control::Redraw() const
{
  if (m_redraw)
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

LRESULT Control::Proc(UINT msg, WPARAM wParam, LPARAM lParam)
{
  switch (msg) {
  case WM_SETFONT:
    m_font = reinterpret_cast<HFONT>(wParam);
    if (LOWORD(lParam))
      Redraw();
    return 0;
  case WM_GETFONT:
    return reinterpret_cast<LRESULT>(m_font);
  case WM_ENABLE:
    Redraw();
    return 0;
  case WM_SETREDRAW:
    m_redraw = wParam != 0;
    if (m_redraw)
      InvalidateRect(m_hwnd, nullptr, TRUE);
    return 0;
  case WM_ERASEBKGND:
    // Claims the background is erased, which avoids flicker but means Paint has to cover the whole
    // client area itself.
    return 1;
  case WM_PAINT:
  case WM_PRINTCLIENT: {
    PAINTSTRUCT ps{};
    // A DC in wParam is drawn on directly. BeginPaint and EndPaint belong to the case without one,
    // so both tests have to stay the same.
    HDC dc = msg == WM_PAINT && !wParam ? BeginPaint(m_hwnd, &ps) : reinterpret_cast<HDC>(wParam);
    if (dc) {
      // Whatever Paint selects or sets on the DC is undone afterwards, which matters most when the
      // DC is the caller's.
      int saved = SaveDC(dc);
      Paint(dc);
      RestoreDC(dc, saved);
    }
    if (msg == WM_PAINT && !wParam)
      EndPaint(m_hwnd, &ps);
    return 0;
  }
  default:
    return DefWindowProcW(m_hwnd, msg, wParam, lParam);
  }
}

// The extra bytes hold the one pointer ControlOf reads. The class is global, so windows can be
// created by name from other modules.
void RegisterControlClass(LPCWSTR name, WNDPROC proc, UINT classStyle, LPCWSTR cursor, int background)
{
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = classStyle | CS_GLOBALCLASS | CS_PARENTDC;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = static_cast<int>(sizeof(void*));
  wc.hCursor = LoadCursorW(nullptr, cursor);
  // A system colour is passed as its index plus one, so that index 0 differs from no brush; a
  // negative background gives no brush.
  wc.hbrBackground =
      background >= 0 ? reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(background + 1)) : nullptr;
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------
void FillSolid(HDC dc, const RECT& r, COLORREF color)
{
  HBRUSH b = CreateSolidBrush(color);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void DrawFrame3d(HDC dc, RECT r, bool sunken, bool thick)
{
  UINT edge = thick ? (sunken ? EDGE_SUNKEN : EDGE_RAISED) : (sunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER);
  DrawEdge(dc, &r, edge, BF_RECT);
}

// Disabled text is drawn twice, a highlight copy one pixel right and down with the grey text over
// it, which looks engraved. The font and background mode are put back; the text colour is not.
void DrawLabel(HDC dc, HFONT font, const std::wstring& text, RECT r, UINT format, bool disabled,
               COLORREF color)
{
  HGDIOBJ old = SelectObject(dc, font);
  int mode = SetBkMode(dc, TRANSPARENT);
  if (disabled) {
    RECT shifted{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &shifted, format);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  } else {
    SetTextColor(dc, color);
  }
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
  SetBkMode(dc, mode);
  SelectObject(dc, old);
}

// LineTo leaves out the end point, so callers that want the last pixel pass an end one further on.
static void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF c)
{
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

void DrawCheckMark(HDC dc, int x, int y, int state, bool radio, bool disabled, bool pushed)
{
  COLORREF face = (disabled || pushed) ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW);
  COLORREF mark = disabled ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_WINDOWTEXT);
  if (!radio) {
    RECT box{x, y, x + 13, y + 13};
    DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT);
    RECT in{x + 2, y + 2, x + 11, y + 11};
    FillSolid(dc, in, state == BST_INDETERMINATE ? GetSysColor(COLOR_3DLIGHT) : face);
    if (state != BST_UNCHECKED) {
      COLORREF c = state == BST_INDETERMINATE ? GetSysColor(COLOR_GRAYTEXT) : mark;
      // Three copies of the tick, each a pixel lower, make it three pixels thick. The first runs
      // from (3,5) down to (5,7) and up to (9,3), the third ends at (9,5), all inside the box's
      // inner area from 2 to 10.
      for (int i = 0; i < 3; ++i) {
        Line(dc, x + 3, y + 5 + i, x + 5, y + 7 + i, c);
        Line(dc, x + 5, y + 7 + i, x + 10, y + 2 + i, c);
      }
    }
    return;
  }
  // Radio: a 12-pixel circle in shadow/highlight halves with a dot when checked.
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HBRUSH brush = CreateSolidBrush(face);
  HGDIOBJ op = SelectObject(dc, pen);
  HGDIOBJ ob = SelectObject(dc, brush);
  Ellipse(dc, x, y, x + 12, y + 12);
  // The old objects go back first, since a pen or brush should not be deleted while selected into
  // a DC.
  SelectObject(dc, op);
  SelectObject(dc, ob);
  DeleteObject(pen);
  DeleteObject(brush);
  if (state == BST_CHECKED) {
    HBRUSH dot = CreateSolidBrush(mark);
    HPEN none = CreatePen(PS_SOLID, 1, mark);
    op = SelectObject(dc, none);
    ob = SelectObject(dc, dot);
    Ellipse(dc, x + 4, y + 4, x + 8, y + 8);
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(none);
    DeleteObject(dot);
  }
}

// Draws a triangle line by line: direction 0 points up, 1 down, 2 left and the rest right. A 16 by
// 16 rectangle at the origin gives size 4, and the up arrow goes from one pixel at y 6 to seven
// pixels, x 5 to 11, at y 9.
void DrawArrowGlyph(HDC dc, const RECT& r, int direction, COLORREF color)
{
  int cx = (r.left + r.right) / 2;
  int cy = (r.top + r.bottom) / 2;
  int size = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
  for (int i = 0; i < size; ++i) {
    int half = i;
    switch (direction) {
    case 0:
      Line(dc, cx - half, cy - size / 2 + i, cx + half + 1, cy - size / 2 + i, color);
      break;
    case 1:
      Line(dc, cx - (size - 1 - i), cy - size / 2 + i, cx + (size - 1 - i) + 1, cy - size / 2 + i, color);
      break;
    case 2:
      Line(dc, cx - size / 2 + i, cy - half, cx - size / 2 + i, cy + half + 1, color);
      break;
    default:
      Line(dc, cx - size / 2 + i, cy - (size - 1 - i), cx - size / 2 + i, cy + (size - 1 - i) + 1, color);
      break;
    }
  }
}

void DrawArrowButton(HDC dc, const RECT& r, int direction, bool pushed, bool disabled)
{
  FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
  RECT e = r;
  DrawEdge(dc, &e, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  RECT g = r;
  if (pushed)
    OffsetRect(&g, 1, 1);
  DrawArrowGlyph(dc, g, direction, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
}

// Measures on a memory DC, so no window is needed. The result is at least 1 even if the metrics
// can't be read, so it can be used as a divisor.
int FontLineHeight(HFONT font)
{
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return std::max<int>(1, tm.tmHeight);
}

int TextWidth(HFONT font, const std::wstring& text)
{
  if (text.empty())
    return 0;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE s{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
  SelectObject(dc, old);
  DeleteDC(dc);
  return s.cx;
}

// The casts keep the sign: a low word of 0xFFFB becomes -5. Captured mouse messages bring such
// values when the pointer is left of or above the window.
POINT PointOf(LPARAM lParam)
{
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

bool KeyDown(int vk)
{
  // The high bit says the key is down; the low bit, the toggle state of keys such as Caps Lock, is
  // masked out.
  return (GetKeyState(vk) & 0x8000) != 0;
}

// The right and bottom edges are outside, so a point on the border of two adjoining rectangles
// belongs to just one.
bool Contains(const RECT& r, POINT p)
{
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void RegisterStandardControls()
{
  RegisterButtonClass();
  RegisterStaticClass();
  RegisterEditClass();
  RegisterListBoxClass();
  RegisterComboBoxClass();
  RegisterScrollBarClass();
  RegisterDialogClass();
}

void RegisterCommonControls()
{
  RegisterListViewClass();
  RegisterHeaderClass();
  RegisterTabClass();
  RegisterProgressClass();
  RegisterUpDownClass();
  RegisterTrackbarClass();
  RegisterTreeViewClass();
  RegisterDateTimeClass();
  RegisterTooltipClass();
  RegisterRichEditClass();
}

namespace {
// Registers every control class when the layer loads, so that CreateWindowEx finds them by
// name without a call from the program.
struct ClassesAtLoad {
  ClassesAtLoad()
  {
    RegisterStandardControls();
    RegisterCommonControls();
  }
};
// Built during static initialisation, before main. The register functions therefore can't count on
// globals of other source files that need a constructor to have run.
const ClassesAtLoad g_classesAtLoad;
} // namespace

} // namespace platform::gui::ctl

// Draws scroll arrows only; another type or kind returns FALSE with nothing drawn.
BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state)
{
  if (!dc || !rect || type != DFC_SCROLL)
    return FALSE;
  // The arrow kind is in the low byte; pushed and inactive are flags above it and are tested
  // separately below.
  const UINT kind = state & 0xFF;
  int direction = 0;
  switch (kind) {
  case DFCS_SCROLLUP:
    direction = 0;
    break;
  case DFCS_SCROLLDOWN:
  case DFCS_SCROLLCOMBOBOX:
    direction = 1;
    break;
  case DFCS_SCROLLLEFT:
    direction = 2;
    break;
  case DFCS_SCROLLRIGHT:
    direction = 3;
    break;
  default:
    return FALSE;
  }
  platform::gui::ctl::DrawArrowButton(dc, *rect, direction, (state & DFCS_PUSHED) != 0, (state & DFCS_INACTIVE) != 0);
  return TRUE;
}
