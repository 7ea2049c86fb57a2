// Showing menus: the menu bar in a frame's non-client area, pop-up windows and the modal
// tracking loop that reads the mouse and keyboard while a menu is open.
#include "platform/gui/Menu.h"

#include "platform/gui/Controls.h"
#include "platform/gui/MenuInternal.h"
#include "platform/gui/WindowHooks.h"

#include <algorithm>
#include <cwctype>
#include <functional>

namespace platform::gui::menu {

namespace {

constexpr wchar_t kPopupClass[] = L"#32768";
// This is the least width of the check column. A 16-pixel item bitmap needs 16 + 2 * 3 = 22 and
// just fits; a 24-pixel one widens the column to 30 through CheckColumn.
constexpr int kCheckColumn = 22;
constexpr int kSeparatorHeight = 8;
constexpr int kBitmapMargin = 3; // around an item bitmap

// One open pop-up. `rects` runs parallel to the menu's item list, so an index found by hit testing
// serves both; `selected` is an index into the same list, or -1 for no selection.
struct Level {
  HMENU menu = nullptr;
  HWND wnd = nullptr;
  int selected = -1;
  std::vector<RECT> rects; // client coordinates of the pop-up window
};

// State of one menu session. It lives on the stack of TrackBar or TrackPopupMenuEx, and the mouse
// and key handlers change it while RunLoop spins. `levels` goes from the outermost pop-up to the
// deepest; setting `done` ends the loop, and a `result` of 0 means no command was chosen.
struct Tracker {
  HWND owner = nullptr;
  HWND barWnd = nullptr; // frame whose menu bar is being tracked (null for a pop-up menu)
  int barSel = -1;
  // When false, OpenPopup skips WM_INITMENUPOPUP.
  bool notify = true;
  bool done = false;
  UINT result = 0;
  std::vector<Level> levels;
};

// Points to the session running on this thread, or null. PopupProc and the menu bar paint hook get
// no Tracker argument and reach the state through it; the entry points also test it to refuse a
// second menu inside the first.
thread_local Tracker* t_tracker = nullptr;
thread_local HMENU t_measuring = nullptr; // the menu whose items are being measured

SIZE TextSize(HDC dc, const std::wstring& text)
{
  SIZE s{0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
  return s;
}

bool Enabled(const Item& it)
{
  return !(it.state & (MF_GRAYED | MF_DISABLED)) && !(it.type & MFT_SEPARATOR);
}

// The caller owns the returned DC and must call DeleteDC. The font in it is a stock object, so it
// needs no cleanup of its own.
HDC MeasureDC()
{
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, MenuFont());
  return dc;
}

} // namespace

HFONT MenuFont()
{
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// ----- Menu bar ---------------------------------------------------------------------------------------

std::vector<RECT> BarLayout(HWND hwnd)
{
  // The rectangles are relative to the window's top-left corner, not to the client area. Callers
  // add or subtract the window rectangle's origin to convert to and from screen coordinates.
  const RECT area = MenuBarRect(hwnd);
  std::vector<RECT> rects;
  HDC dc = MeasureDC();
  int x = area.left;
  for (const Item& it : Items(GetMenu(hwnd))) {
    // The 16 extra pixels become 8 on each side of the text, because PaintBar centres it.
    const int w = TextSize(dc, StripMnemonic(it.text, nullptr)).cx + 16;
    rects.push_back(RECT{x, area.top, x + w, area.bottom});
    x += w;
  }
  DeleteDC(dc);
  return rects;
}

void PaintBar(HWND hwnd, HDC dc, const RECT& area, int selected)
{
  FillRect(dc, &area, GetSysColorBrush(COLOR_MENU));
  const std::vector<Item> items = Items(GetMenu(hwnd));
  const std::vector<RECT> rects = BarLayout(hwnd);
  HGDIOBJ oldFont = SelectObject(dc, MenuFont());
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < items.size() && i < rects.size(); ++i) {
    RECT r = rects[i];
    const bool sel = static_cast<int>(i) == selected;
    if (sel)
      FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    // The disabled test comes first, so a disabled item keeps its grey text even when it is
    // selected.
    SetTextColor(dc, GetSysColor(!Enabled(items[i]) ? COLOR_GRAYTEXT
                                 : sel              ? COLOR_HIGHLIGHTTEXT
                                                    : COLOR_MENUTEXT));
    DrawTextW(dc, items[i].text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  SelectObject(dc, oldFont);
}

// ----- Pop-up windows ----------------------------------------------------------------------------------

namespace {

// The size of an item's bitmap, {0, 0} when it has none or holds one of the system's stand-in
// values (the HBMMENU_ handles, which are small numbers, not bitmaps).
SIZE BitmapSize(HBITMAP bitmap)
{
  BITMAP bm{};
  // GetObjectW returns the number of bytes it filled in, so anything other than the full structure
  // size means the handle is not a usable bitmap.
  if (!bitmap || GetObjectW(bitmap, sizeof bm, &bm) != static_cast<int>(sizeof bm) || bm.bmWidth <= 0 ||
      bm.bmHeight <= 0)
    return SIZE{0, 0};
  return SIZE{bm.bmWidth, bm.bmHeight};
}

// The column left of the items' texts, where check marks and item bitmaps go: wide enough for the
// widest item bitmap of the menu.
int CheckColumn(const std::vector<Item>& items)
{
  int column = kCheckColumn;
  for (const Item& it : items)
    if (!(it.type & (MFT_OWNERDRAW | MFT_SEPARATOR | MF_BITMAP)))
      column = std::max<int>(column, BitmapSize(it.bitmap).cx + 2 * kBitmapMargin);
  return column;
}

// Copies an item bitmap into `dc` with its top-left corner at (x, y).
void DrawItemBitmap(HDC dc, HBITMAP bitmap, int x, int y)
{
  const SIZE size = BitmapSize(bitmap);
  if (size.cx == 0)
    return;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  BitBlt(dc, x, y, size.cx, size.cy, source, 0, 0, SRCCOPY);
  // A bitmap can be selected into only one DC at a time, so it is taken out again before the DC
  // goes and can then be drawn elsewhere.
  SelectObject(source, old);
  DeleteDC(source);
}

// Stacks the items from top to bottom and returns their client rectangles; `total` receives the
// outer window size. The final width is known only after the last item, so the right edges are
// filled in afterwards.
std::vector<RECT> LayoutPopup(HWND owner, HMENU menu, SIZE& total)
{
  std::vector<RECT> rects;
  HDC dc = MeasureDC();
  int y = 0, width = 80;
  const std::vector<Item> items = Items(menu);
  const int column = CheckColumn(items);
  for (const Item& it : items) {
    int h = 0, w = 0;
    const SIZE bitmap = BitmapSize(it.bitmap);
    if (it.type & MFT_SEPARATOR) {
      h = kSeparatorHeight;
    } else if (it.type & MFT_OWNERDRAW) {
      MEASUREITEMSTRUCT mis{ODT_MENU, 0, it.id, 0, 0, it.data};
      // WM_MEASUREITEM carries no menu handle. The owner can ask MenuBeingMeasured for it, but
      // only while this send is running.
      t_measuring = menu;
      SendMessageW(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
      t_measuring = nullptr;
      h = static_cast<int>(mis.itemHeight);
      w = static_cast<int>(mis.itemWidth) + kCheckColumn;
    } else if (it.type & MF_BITMAP) {
      // A bitmap in place of the text.
      h = static_cast<int>(bitmap.cy) + 2 * kBitmapMargin;
      w = column + static_cast<int>(bitmap.cx) + 28;
    } else {
      const std::wstring text = StripMnemonic(it.text, nullptr);
      // A tab separates the label from its shortcut text. With a 22-pixel column, a 40-pixel label
      // and a 50-pixel shortcut, the width is 22 + 40 + (50 + 24) + 28 = 164. Without a tab,
      // substr(0, npos) yields the whole text and the shortcut adds nothing.
      const size_t tab = text.find(L'\t');
      const SIZE s = TextSize(dc, text.substr(0, tab));
      const int accel = tab == std::wstring::npos ? 0 : TextSize(dc, text.substr(tab + 1)).cx + 24;
      // The tallest need wins: text 13 pixels high gives 21, and a 16-pixel bitmap beside it
      // raises the row to 22. An item without a bitmap contributes just the margins, 6.
      h = std::max<int>({s.cy + 8, 20, static_cast<int>(bitmap.cy) + 2 * kBitmapMargin});
      w = column + s.cx + accel + 28;
    }
    rects.push_back(RECT{0, y, 0, y + h});
    width = std::max(width, w);
    y += h;
  }
  DeleteDC(dc);
  for (RECT& r : rects)
    r.right = width;
  // The window is created with WS_BORDER at this outer size, so 2 pixels each way leave room for a
  // one-pixel border around the items.
  total = SIZE{width + 2, y + 2};
  return rects;
}

// The sub-menu arrow, and the check mark unless `markCheck` is false (a framed bitmap shows it).
void DrawArrowOrCheck(HDC dc, const Item& it, const RECT& r, COLORREF color, bool markCheck = true)
{
  HBRUSH brush = CreateSolidBrush(color);
  HPEN pen = CreatePen(PS_SOLID, 2, color);
  HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
  const int cy = (r.top + r.bottom) / 2;
  if (markCheck && (it.state & MF_CHECKED)) {
    if (it.type & MFT_RADIOCHECK) {
      Ellipse(dc, 8, cy - 3, 15, cy + 4);
    } else {
      MoveToEx(dc, 6, cy, nullptr);
      LineTo(dc, 9, cy + 3);
      LineTo(dc, 15, cy - 4);
    }
  }
  if (it.sub) {
    const POINT tri[3] = {{r.right - 12, cy - 4}, {r.right - 12, cy + 4}, {r.right - 8, cy}};
    // The null pen leaves the triangle without an outline. `oldPen` still holds the DC's original
    // pen, so the restore below also takes `pen` out of use before it is deleted.
    SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, tri, 3);
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

void PaintItem(HDC dc, HWND owner, HMENU menu, const Item& it, const RECT& r, bool sel)
{
  // An owner-drawn item is left wholly to the owner: the function returns before it fills a
  // background or draws a check mark or arrow.
  if (it.type & MFT_OWNERDRAW) {
    UINT state = (sel ? ODS_SELECTED : 0) | ((it.state & MF_GRAYED) ? ODS_GRAYED : 0) |
                 ((it.state & MF_DISABLED) ? ODS_DISABLED : 0) | ((it.state & MF_CHECKED) ? ODS_CHECKED : 0);
    // As the window system does, the menu handle stands in the item window field.
    DRAWITEMSTRUCT dis{ODT_MENU, 0, it.id,  ODA_DRAWENTIRE, state, reinterpret_cast<HWND>(menu),
                       dc,       r, it.data};
    SendMessageW(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  // A disabled item under the pointer gets no highlight, which matches its grey text.
  FillRect(dc, &r, GetSysColorBrush(sel && Enabled(it) ? COLOR_HIGHLIGHT : COLOR_MENU));
  if (it.type & MFT_SEPARATOR) {
    RECT line{r.left + 4, (r.top + r.bottom) / 2, r.right - 4, (r.top + r.bottom) / 2 + 1};
    FillRect(dc, &line, GetSysColorBrush(COLOR_GRAYTEXT));
    return;
  }
  const COLORREF color = GetSysColor(!Enabled(it) ? COLOR_GRAYTEXT
                                     : sel        ? COLOR_HIGHLIGHTTEXT
                                                  : COLOR_MENUTEXT);
  SetTextColor(dc, color);
  // The column is computed over the whole menu, not just this item, so that all texts line up and
  // the widths agree with those LayoutPopup reserved.
  const int column = CheckColumn(Items(menu));
  const SIZE bitmap = BitmapSize(it.bitmap);
  if (it.type & MF_BITMAP) {
    DrawItemBitmap(dc, it.bitmap, r.left + column, (r.top + r.bottom - bitmap.cy) / 2);
    DrawArrowOrCheck(dc, it, r, color);
    return;
  }
  if (bitmap.cx > 0) {
    // The item's bitmap stands in the check column; a checked item frames it.
    const int x = r.left + (column - bitmap.cx) / 2, y = (r.top + r.bottom - bitmap.cy) / 2;
    DrawItemBitmap(dc, it.bitmap, x, y);
    if (it.state & MF_CHECKED) {
      RECT frame{x - 2, y - 2, x + bitmap.cx + 2, y + bitmap.cy + 2};
      FrameRect(dc, &frame, GetSysColorBrush(sel ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    }
  }
  const size_t tab = it.text.find(L'\t');
  // Label and shortcut share this rectangle, one aligned left and the other right. It stops 16
  // pixels short of the edge, clear of the sub-menu arrow, which starts 12 pixels from it.
  RECT text{r.left + column, r.top, r.right - 16, r.bottom};
  DrawTextW(dc, it.text.substr(0, tab).c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (tab != std::wstring::npos)
    DrawTextW(dc, it.text.substr(tab + 1).c_str(), -1, &text,
              DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  DrawArrowOrCheck(dc, it, r, color, bitmap.cx == 0);
}

// The pointer refers into `levels` and is good only until a pop-up is opened or closed.
Level* LevelOf(HWND wnd)
{
  if (!t_tracker)
    return nullptr;
  for (Level& l : t_tracker->levels)
    if (l.wnd == wnd)
      return &l;
  return nullptr;
}

LRESULT CALLBACK PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  switch (msg) {
  // Pop-ups must not take activation, so a click in one leaves the active window as it was.
  case WM_MOUSEACTIVATE:
    return MA_NOACTIVATE;
  // WM_PAINT fills the whole client area itself; claiming the erase is done avoids painting the
  // background twice.
  case WM_ERASEBKGND:
    return 1;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even when no level is found, because the update region must be
    // validated or WM_PAINT would keep coming.
    HDC dc = BeginPaint(hwnd, &ps);
    if (Level* l = LevelOf(hwnd)) {
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
      HGDIOBJ oldFont = SelectObject(dc, MenuFont());
      SetBkMode(dc, TRANSPARENT);
      const std::vector<Item> items = Items(l->menu);
      for (size_t i = 0; i < items.size() && i < l->rects.size(); ++i)
        PaintItem(dc, t_tracker->owner, l->menu, items[i], l->rects[i], static_cast<int>(i) == l->selected);
      SelectObject(dc, oldFont);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  default:
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

void RegisterPopupClass()
{
  static bool done = [] {
    WNDCLASSW wc{};
    wc.style = CS_SAVEBITS | CS_DROPSHADOW;
    wc.lpfnWndProc = PopupProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kPopupClass;
    return RegisterClassW(&wc) != 0;
  }();
  (void)done;
}

// ----- Tracking ----------------------------------------------------------------------------------------

void RedrawBar(Tracker& t)
{
  if (t.barWnd)
    RedrawFrame(t.barWnd);
}

// Destroys the deepest pop-ups first until `depth` of them remain: 0 closes everything, 1 keeps
// the outermost.
void CloseFrom(Tracker& t, size_t depth)
{
  while (t.levels.size() > depth) {
    DestroyWindow(t.levels.back().wnd);
    t.levels.pop_back();
  }
}

// `at` is a screen position, and `align` says which point of the pop-up lies there. `flipX` is the
// parent pop-up's left edge for a sub-menu, or 0 when there is no parent.
void OpenPopup(Tracker& t, HMENU menu, int index, POINT at, int flipX, UINT align = 0)
{
  if (!IsMenu(menu))
    return;
  // Sent before the items are read and measured, so that changes the owner makes to the menu in
  // its handler show up in the layout.
  if (t.notify)
    SendMessageW(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(index, 0));
  Level l;
  l.menu = menu;
  SIZE size{};
  l.rects = LayoutPopup(t.owner, menu, size);
  if (align & TPM_RIGHTALIGN)
    at.x -= size.cx;
  else if (align & TPM_CENTERALIGN)
    at.x -= size.cx / 2;
  if (align & TPM_BOTTOMALIGN)
    at.y -= size.cy;
  else if (align & TPM_VCENTERALIGN)
    at.y -= size.cy / 2;
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // A sub-menu that would cross the right edge opens to the left of its parent. On a 1920-pixel
  // screen, with the parent's left edge at 1700 and a width of 150, it lands at 1550. Without a
  // parent it is pushed back to 1920 - 150 = 1770.
  if (at.x + size.cx > sw)
    at.x = std::max(0, (flipX ? flipX : sw) - size.cx);
  if (at.y + size.cy > sh)
    at.y = std::max(0, sh - size.cy);
  RegisterPopupClass();
  l.wnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupClass, L"", WS_POPUP | WS_BORDER, at.x,
                          at.y, size.cx, size.cy, t.owner, nullptr, nullptr, nullptr);
  // The level must be in the list before the window is shown, since PopupProc looks it up there to
  // paint.
  t.levels.push_back(l);
  ShowWindow(l.wnd, SW_SHOWNOACTIVATE);
  UpdateWindow(l.wnd);
}

void OpenBarItem(Tracker& t, int index)
{
  CloseFrom(t, 0);
  // The bar selection is set before the sub-menu is checked, so an item without a sub-menu is
  // still highlighted although no pop-up opens.
  t.barSel = index;
  RedrawBar(t);
  const std::vector<RECT> rects = BarLayout(t.barWnd);
  HMENU sub = GetSubMenu(GetMenu(t.barWnd), index);
  if (index < 0 || static_cast<size_t>(index) >= rects.size() || !sub)
    return;
  RECT wr;
  GetWindowRect(t.barWnd, &wr);
  OpenPopup(t, sub, index, POINT{wr.left + rects[index].left, wr.top + rects[index].bottom}, 0);
}

void Select(Tracker& t, size_t depth, int index)
{
  Level& l = t.levels[depth];
  if (l.selected == index)
    return;
  l.selected = index;
  // UpdateWindow after the invalidation paints at once, so the highlight follows the pointer
  // without waiting for a WM_PAINT from the queue.
  InvalidateRect(l.wnd, nullptr, FALSE);
  UpdateWindow(l.wnd);
}

// Opens the pop-up of the selected item of `depth`, or chooses its command.
void Activate(Tracker& t, size_t depth, bool choose)
{
  Level& l = t.levels[depth];
  const std::vector<Item> items = Items(l.menu);
  if (l.selected < 0 || static_cast<size_t>(l.selected) >= items.size())
    return;
  const Item& it = items[l.selected];
  if (!Enabled(it))
    return;
  if (it.sub) {
    // The sub-menu is already open. Leaving it alone keeps each further pointer move over its
    // parent item from closing and reopening it.
    if (t.levels.size() > depth + 1 && t.levels[depth + 1].menu == it.sub)
      return;
    CloseFrom(t, depth + 1);
    RECT wr;
    GetWindowRect(l.wnd, &wr);
    const RECT& r = l.rects[l.selected];
    // `l` and `r` refer into `levels`, which OpenPopup may reallocate when it appends. The
    // arguments are computed before the call, and neither reference may be used after it.
    OpenPopup(t, it.sub, l.selected, POINT{wr.right - 2, wr.top + r.top}, wr.left);
    return;
  }
  // Reaching an enabled item without a sub-menu closes any deeper pop-up, even when `choose` is
  // false and no command is taken.
  CloseFrom(t, depth + 1);
  if (choose) {
    t.result = it.id;
    t.done = true;
  }
}

int ItemAt(const Level& l, POINT screen)
{
  POINT p = screen;
  ScreenToClient(l.wnd, &p);
  for (size_t i = 0; i < l.rects.size(); ++i)
    if (PtInRect(&l.rects[i], p))
      return static_cast<int>(i);
  return -1;
}

int BarItemAt(Tracker& t, POINT screen)
{
  if (!t.barWnd)
    return -1;
  RECT wr;
  GetWindowRect(t.barWnd, &wr);
  POINT p{screen.x - wr.left, screen.y - wr.top};
  const std::vector<RECT> rects = BarLayout(t.barWnd);
  for (size_t i = 0; i < rects.size(); ++i)
    if (PtInRect(&rects[i], p))
      return static_cast<int>(i);
  return -1;
}

void OnMouse(Tracker& t, UINT msg, POINT pt)
{
  const bool down =
      msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_NCLBUTTONDOWN || msg == WM_NCRBUTTONDOWN;
  const bool up =
      msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_NCLBUTTONUP || msg == WM_NCRBUTTONUP;
  // Goes from the deepest pop-up outwards, because a sub-menu overlaps its parent by 2 pixels and
  // lies on top of it.
  for (size_t d = t.levels.size(); d-- > 0;) {
    RECT wr;
    GetWindowRect(t.levels[d].wnd, &wr);
    if (!PtInRect(&wr, pt))
      continue;
    const int index = ItemAt(t.levels[d], pt);
    Select(t, d, index);
    // A command is chosen on release, not on press, so one can press on the bar, drag into the
    // pop-up and let go over an item. Sub-menus open on a mere move.
    if (index >= 0)
      Activate(t, d, up);
    return;
  }
  const int bar = BarItemAt(t, pt);
  if (bar >= 0) {
    if (bar != t.barSel)
      OpenBarItem(t, bar);
    else if (down && !t.levels.empty())
      t.done = true; // a second press on the open item closes the menu
    return;
  }
  // Only a press outside ends the menu; a release or move there is ignored.
  if (down)
    t.done = true;
}

int NextItem(const Level& l, int from, int step)
{
  const std::vector<Item> items = Items(l.menu);
  const int n = static_cast<int>(items.size());
  for (int k = 1; k <= n; ++k) {
    // Adding n * 2 keeps the sum positive before the last modulo. With three items, stepping down
    // from 2 gives (2 + 1 + 6) % 3 = 0. With nothing selected (-1), down starts at item 0, and up
    // counts from 0 to reach the last item, 2.
    const int i = ((from < 0 && step < 0 ? 0 : from) + step * k % n + n * 2) % n;
    if (!(items[i].type & MFT_SEPARATOR))
      return i;
  }
  return -1;
}

void StepBar(Tracker& t, int step)
{
  const int n = GetMenuItemCount(GetMenu(t.barWnd));
  if (n > 0)
    OpenBarItem(t, ((t.barSel < 0 ? 0 : t.barSel) + step + n) % n);
}

void OnKey(Tracker& t, UINT vk)
{
  // With no pop-up open only the bar is being tracked: left and right move along it, and Down or
  // Enter opens the selected item.
  if (t.levels.empty()) {
    if (vk == VK_ESCAPE || vk == VK_MENU || vk == VK_F10)
      t.done = true;
    else if (vk == VK_LEFT || vk == VK_RIGHT)
      StepBar(t, vk == VK_LEFT ? -1 : 1);
    else if (vk == VK_DOWN || vk == VK_RETURN)
      OpenBarItem(t, t.barSel < 0 ? 0 : t.barSel);
    return;
  }
  const size_t d = t.levels.size() - 1;
  Level& l = t.levels[d];
  switch (vk) {
  case VK_ESCAPE:
    // Escape closes one level at a time. After the last pop-up a menu bar stays in tracking, while
    // a stand-alone pop-up menu ends.
    CloseFrom(t, d);
    if (t.levels.empty() && !t.barWnd)
      t.done = true;
    break;
  case VK_UP:
  case VK_DOWN:
    Select(t, d, NextItem(l, l.selected, vk == VK_UP ? -1 : 1));
    break;
  case VK_RIGHT:
    if (l.selected >= 0 && GetSubMenu(l.menu, l.selected))
      Activate(t, d, false);
    else if (t.barWnd)
      StepBar(t, 1);
    break;
  case VK_LEFT:
    if (d > 0)
      CloseFrom(t, d);
    else if (t.barWnd)
      StepBar(t, -1);
    break;
  case VK_RETURN:
    Activate(t, d, true);
    break;
  case VK_MENU:
  case VK_F10:
    t.done = true;
    break;
  default:
    break;
  }
}

void OnChar(Tracker& t, wchar_t ch)
{
  ch = static_cast<wchar_t>(std::towlower(ch));
  if (t.levels.empty())
    return;
  const size_t d = t.levels.size() - 1;
  const std::vector<Item> items = Items(t.levels[d].menu);
  // The first enabled item with a matching mnemonic wins; its command is chosen, or its sub-menu
  // opened.
  for (size_t i = 0; i < items.size(); ++i) {
    wchar_t m = 0;
    StripMnemonic(items[i].text, &m);
    if (m == ch && Enabled(items[i])) {
      Select(t, d, static_cast<int>(i));
      Activate(t, d, true);
      return;
    }
  }
}

bool IsMouse(UINT msg)
{
  return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) ||
         (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK);
}

POINT ScreenPoint(const MSG& msg)
{
  // Client-area mouse messages carry coordinates relative to their window, but non-client ones
  // already carry screen coordinates, so only the former are converted. The macros keep the sign,
  // which matters for positions left of or above the origin.
  POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST && msg.hwnd)
    ClientToScreen(msg.hwnd, &p);
  return p;
}

// Runs the menu: `open` shows what opens first once the tracker is current, so that the first
// pop-up paints its items as it appears rather than at the first pointer move.
UINT RunLoop(Tracker& t, const std::function<void()>& open)
{
  Tracker* outer = t_tracker;
  t_tracker = &t;
  SendMessageW(t.owner, WM_ENTERMENULOOP, t.barWnd ? FALSE : TRUE, 0);
  open();
  // Capture goes to the outermost pop-up, or to the bar's frame or the owner when none opened, so
  // the choice has to wait until `open` has run.
  HWND capture = t.levels.empty() ? (t.barWnd ? t.barWnd : t.owner) : t.levels.front().wnd;
  SetCapture(capture);
  MSG msg;
  while (!t.done) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      PostQuitMessage(static_cast<int>(msg.wParam)); // the quit belongs to the loop outside
      break;
    }
    if (IsMouse(msg.message))
      OnMouse(t, msg.message, ScreenPoint(msg));
    else if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
      // Turns the key into a WM_CHAR, which reaches OnChar on a later pass; mnemonics depend on
      // it.
      TranslateMessage(&msg);
      OnKey(t, static_cast<UINT>(msg.wParam));
    } else if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR)
      OnChar(t, static_cast<wchar_t>(msg.wParam));
    else if (msg.message != WM_KEYUP && msg.message != WM_SYSKEYUP)
      DispatchMessageW(&msg);
    // A handler run by the dispatch may have destroyed the frame.
    if (t.barWnd && !IsWindow(t.barWnd))
      t.done = true;
  }
  CloseFrom(t, 0);
  if (GetCapture() == capture)
    ReleaseCapture();
  t.barSel = -1;
  RedrawBar(t);
  // Restored before WM_EXITMENULOOP is sent, so the owner's handler no longer sees this menu as
  // active.
  t_tracker = outer;
  if (IsWindow(t.owner))
    SendMessageW(t.owner, WM_EXITMENULOOP, t.barWnd ? FALSE : TRUE, 0);
  return t.result;
}

void TrackBar(HWND hwnd, int index, bool open)
{
  if (t_tracker)
    return;
  Tracker t;
  t.owner = hwnd;
  t.barWnd = hwnd;
  const UINT id = RunLoop(t, [&] {
    SendMessageW(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(hwnd)), 0);
    if (open)
      OpenBarItem(t, index);
    else {
      // Opened without a pop-up, the bar just highlights the item and waits for a key or the
      // mouse.
      t.barSel = index;
      RedrawBar(t);
    }
  });
  // The command is posted, not sent, so it runs after the tracking has been torn down. The window
  // is checked again because it may have gone while the menu was open.
  if (id && IsWindow(hwnd))
    PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

} // namespace

void InstallHooks()
{
  static std::once_flag once;
  std::call_once(once, [] {
    // Starts from the hooks already set and replaces two of them, so the others stay in place.
    NonClientHooks hooks = GetNonClientHooks();
    hooks.paintMenuBar = [](HWND hwnd, HDC dc, const RECT& area) {
      PaintBar(hwnd, dc, area, t_tracker && t_tracker->barWnd == hwnd ? t_tracker->barSel : -1);
    };
    hooks.menuBarPressed = [](HWND hwnd, POINT screen) {
      // BarItemAt reads nothing but `barWnd`, so a throwaway tracker is enough for the hit test.
      Tracker probe;
      probe.barWnd = hwnd;
      const int index = BarItemAt(probe, screen);
      if (index >= 0)
        TrackBar(hwnd, index, true);
    };
    SetNonClientHooks(hooks);
  });
}

} // namespace platform::gui::menu

using namespace platform::gui::menu;

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS)
{
  if (!IsMenu(menu) || !IsWindow(owner) || t_tracker)
    return FALSE;
  Tracker t;
  t.owner = owner;
  t.notify = !(flags & TPM_NONOTIFY);
  const UINT id = RunLoop(t, [&] { OpenPopup(t, menu, 0, POINT{x, y}, 0, flags); });
  // With TPM_RETURNCMD the caller gets the command id, 0 when the menu was dismissed, and nothing
  // is posted. Otherwise the result is TRUE even if no item was chosen.
  if (flags & TPM_RETURNCMD)
    return static_cast<BOOL>(id);
  if (id)
    PostMessageW(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

BOOL EndMenu()
{
  if (!t_tracker)
    return FALSE;
  t_tracker->done = true;
  // RunLoop tests `done` only after GetMessageW returns, so without a message the menu would stay
  // open until the next input. Only a menu of the calling thread can be ended, as the tracker is
  // per thread.
  PostMessageW(t_tracker->owner, WM_NULL, 0, 0); // wakes the loop
  return TRUE;
}

namespace platform::gui {

HMENU MenuBeingMeasured()
{
  return t_measuring;
}

bool IsMenuActive()
{
  return t_tracker != nullptr;
}

// Returns true only after the menu has closed again, since TrackBar runs the modal loop. A zero
// `mnemonic` highlights the first item without opening it.
bool OpenMenuBarByKey(HWND hwnd, wchar_t mnemonic)
{
  HMENU bar = GetMenu(hwnd);
  const std::vector<Item> items = Items(bar);
  if (items.empty() || t_tracker)
    return false;
  if (!mnemonic) {
    TrackBar(hwnd, 0, false);
    return true;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    wchar_t m = 0;
    StripMnemonic(items[i].text, &m);
    if (m == static_cast<wchar_t>(std::towlower(mnemonic))) {
      TrackBar(hwnd, static_cast<int>(i), true);
      return true;
    }
  }
  return false;
}

// The result is in screen coordinates; a position outside the bar yields an empty rectangle.
RECT MenuBarItemRect(HWND hwnd, int pos)
{
  const std::vector<RECT> rects = BarLayout(hwnd);
  if (pos < 0 || static_cast<size_t>(pos) >= rects.size())
    return RECT{0, 0, 0, 0};
  RECT wr;
  GetWindowRect(hwnd, &wr);
  RECT r = rects[pos];
  OffsetRect(&r, wr.left, wr.top);
  return r;
}

} // namespace platform::gui
