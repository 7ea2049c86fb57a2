// The "SysTabControl32" class: a row of tabs over a display area; a click or an arrow key
// asks the parent (TCN_SELCHANGING, which may refuse) before changing (TCN_SELCHANGE).
#include "platform/gui/CommCtrl.h"
#include "platform/gui/ControlsInternal.h"

#include <algorithm>
#include <vector>

namespace platform::gui::ctl {
namespace {

// Keeps the tabs in a vector and works out their geometry afresh from font, padding and images
// whenever it is needed, so hit testing, painting and TCM_GETITEMRECT agree without a stored
// layout. Proc turns messages into calls of the helpers; clicks, keys and TCM_SETCURFOCUS go
// through Select, which notifies the parent, while TCM_SETCURSEL sets the selection silently.
// m_sel and m_focus are indices into m_tabs with -1 for none, so inserting or deleting a tab has
// to shift m_sel. Changes to tabs or sizes end in Redraw, and Paint then reads the new state.
class TabControl : public Control {
public:
  explicit TabControl(HWND hwnd) : Control(hwnd) {}

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc) override;

private:
  struct Tab {
    std::wstring text;
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
  };

  int Count() const { return static_cast<int>(m_tabs.size()); }
  bool Valid(int i) const { return i >= 0 && i < Count(); }
  // Without a height from TCM_SETITEMSIZE the font decides: a 14-pixel line gives 14 + 7 = 21.
  int TabHeight() const { return m_itemHeight > 0 ? m_itemHeight : FontLineHeight(Font()) + 7; }
  int TabWidth(int i) const;
  RECT TabRect(int i) const;
  int TabAt(POINT p) const;
  bool Select(int i, bool notify);
  void AdjustRect(bool larger, RECT& r) const;
  int Insert(int index, const TCITEMW& item);
  bool SetItem(int index, const TCITEMW& item);
  bool GetItem(int index, TCITEMW& item) const;

  std::vector<Tab> m_tabs;
  // Index of the selected tab, -1 when there is none.
  int m_sel = -1;
  int m_focus = -1;
  // Zero in either item size means "not set": the width then follows the text and the height the
  // font.
  int m_itemWidth = 0;
  int m_itemHeight = 0;
  int m_padding = 6;
  // A negative value selects the built-in minimum that TabWidth derives from the padding.
  int m_minWidth = -1;
  HIMAGELIST m_images = nullptr;
};

// The index must be valid, as m_tabs is read unchecked. A fixed width is returned as it is, while
// measured and owner-drawn widths are still raised to the minimum.
int TabControl::TabWidth(int i) const
{
  if ((Style() & TCS_FIXEDWIDTH) && m_itemWidth > 0)
    return m_itemWidth;
  // With the padding of 6, a 40-pixel text gives 40 + 12 = 52; a 16-pixel image adds 16 + 3, for
  // 71 in all. Paint advances by the same cx + 3, so the two must change together.
  int w = TextWidth(Font(), m_tabs[static_cast<size_t>(i)].text) + 2 * m_padding;
  int cx = 0;
  int cy = 0;
  if (m_images && m_tabs[static_cast<size_t>(i)].image >= 0 && ImageList_GetIconSize(m_images, &cx, &cy))
    w += cx + 3;
  if (m_itemWidth > 0 && (Style() & TCS_OWNERDRAWFIXED))
    w = m_itemWidth;
  // The built-in minimum with the padding of 6 is 2 * 6 + 8 = 20 pixels.
  return std::max(w, m_minWidth >= 0 ? m_minWidth : 2 * m_padding + 8);
}

// Sums the widths of all tabs before this one, starting 2 pixels in; that margin is the room into
// which the selected tab grows. Widths of 52 and 71 put tab 1 at x 54 to 125.
RECT TabControl::TabRect(int i) const
{
  int x = 2;
  for (int k = 0; k < i; ++k)
    x += TabWidth(k);
  return RECT{x, 2, x + TabWidth(i), 2 + TabHeight()};
}

int TabControl::TabAt(POINT p) const
{
  for (int i = 0; i < Count(); ++i) {
    RECT r = TabRect(i);
    // The selected tab is drawn larger than its TabRect, so its hit area grows as well. Where it
    // overlaps a neighbour, the lower index wins.
    if (i == m_sel)
      InflateRect(&r, 2, 2);
    if (Contains(r, p))
      return i;
  }
  return -1;
}

// A change the user asked for: the parent may refuse it by answering TRUE to TCN_SELCHANGING.
bool TabControl::Select(int i, bool notify)
{
  // Callers may pass an index one step outside the row; it is refused here, before the parent
  // hears anything.
  if (!Valid(i) || i == m_sel)
    return false;
  if (notify) {
    NMHDR h{};
    if (Notify(h, TCN_SELCHANGING))
      return false;
  }
  // The selection changes between the two notifications, so TCM_GETCURSEL answers the old tab
  // during TCN_SELCHANGING and the new one during TCN_SELCHANGE.
  m_sel = i;
  m_focus = i;
  Redraw();
  if (notify) {
    NMHDR h{};
    Notify(h, TCN_SELCHANGE);
  }
  return true;
}

// Converts between the control's outer rectangle and its display area; the two branches are exact
// inverses. With tabs 21 high, top is 23, so the area starts 25 pixels down and lies 4 pixels
// inside the other edges.
void TabControl::AdjustRect(bool larger, RECT& r) const
{
  int top = TabHeight() + 2;
  if (larger) {
    r.left -= 4;
    r.right += 4;
    r.top -= top + 2;
    r.bottom += 4;
  } else {
    r.left += 4;
    r.right -= 4;
    r.top += top + 2;
    r.bottom -= 4;
  }
}

// An index out of range is clamped, so a large one appends. Returns the index really used.
int TabControl::Insert(int index, const TCITEMW& item)
{
  index = std::clamp(index, 0, Count());
  Tab t;
  if ((item.mask & TCIF_TEXT) && item.pszText)
    t.text = item.pszText;
  if (item.mask & TCIF_IMAGE)
    t.image = item.iImage;
  if (item.mask & TCIF_PARAM)
    t.param = item.lParam;
  m_tabs.insert(m_tabs.begin() + index, t);
  // With nothing selected, tab 0 becomes the selection without a notification. Otherwise the
  // selection follows its tab: with tab 1 selected, an insertion at 0 makes m_sel 2.
  if (m_sel < 0)
    m_sel = 0;
  else if (m_sel >= index && Count() > 1)
    ++m_sel;
  Redraw();
  return index;
}

bool TabControl::SetItem(int index, const TCITEMW& item)
{
  if (!Valid(index))
    return false;
  Tab& t = m_tabs[static_cast<size_t>(index)];
  if ((item.mask & TCIF_TEXT) && item.pszText)
    t.text = item.pszText;
  if (item.mask & TCIF_IMAGE)
    t.image = item.iImage;
  if (item.mask & TCIF_PARAM)
    t.param = item.lParam;
  // Only bits in the mask change: state 0101 with mask 0011 and new bits 0010 becomes 0110.
  if (item.mask & TCIF_STATE)
    t.state = (t.state & ~item.dwStateMask) | (item.dwState & item.dwStateMask);
  Redraw();
  return true;
}

bool TabControl::GetItem(int index, TCITEMW& item) const
{
  if (!Valid(index))
    return false;
  const Tab& t = m_tabs[static_cast<size_t>(index)];
  if ((item.mask & TCIF_TEXT) && item.pszText && item.cchTextMax > 0) {
    // One place is kept for the terminator: a buffer of 5 receives "Sett" from "Settings".
    int n = std::min(item.cchTextMax - 1, static_cast<int>(t.text.size()));
    std::copy(t.text.begin(), t.text.begin() + n, item.pszText);
    item.pszText[n] = 0;
  }
  if (item.mask & TCIF_IMAGE)
    item.iImage = t.image;
  if (item.mask & TCIF_PARAM)
    item.lParam = t.param;
  if (item.mask & TCIF_STATE)
    item.dwState = t.state & item.dwStateMask;
  return true;
}

LRESULT TabControl::Proc(UINT msg, WPARAM wParam, LPARAM lParam)
{
  int index = static_cast<int>(wParam);
  switch (msg) {
  case TCM_INSERTITEMW:
    return lParam ? Insert(index, *reinterpret_cast<const TCITEMW*>(lParam)) : -1;
  case TCM_SETITEMW:
    return lParam && SetItem(index, *reinterpret_cast<const TCITEMW*>(lParam));
  case TCM_GETITEMW:
    return lParam && GetItem(index, *reinterpret_cast<TCITEMW*>(lParam));
  case TCM_DELETEITEM:
    if (!Valid(index))
      return FALSE;
    m_tabs.erase(m_tabs.begin() + index);
    // Deleting the selected tab leaves none selected and tells the parent nothing; deleting an
    // earlier one moves the index down so that the same tab stays selected.
    if (m_sel == index)
      m_sel = -1;
    else if (m_sel > index)
      --m_sel;
    Redraw();
    return TRUE;
  case TCM_DELETEALLITEMS:
    m_tabs.clear();
    m_sel = m_focus = -1;
    Redraw();
    return TRUE;
  case TCM_GETITEMCOUNT:
    return Count();
  case TCM_GETCURSEL:
    return m_sel;
  // Unlike TCM_SETCURFOCUS this asks and tells the parent nothing. It returns the earlier
  // selection, or -1 for an invalid index.
  case TCM_SETCURSEL: {
    int old = m_sel;
    if (!Valid(index))
      return -1;
    m_sel = m_focus = index;
    Redraw();
    return old;
  }
  case TCM_GETCURFOCUS:
    return m_focus >= 0 ? m_focus : m_sel;
  case TCM_SETCURFOCUS:
    Select(index, true);
    return 0;
  case TCM_GETITEMRECT:
    if (!Valid(index) || !lParam)
      return FALSE;
    *reinterpret_cast<RECT*>(lParam) = TabRect(index);
    return TRUE;
  case TCM_HITTEST: {
    auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
    if (!info)
      return -1;
    int i = TabAt(info->pt);
    info->flags = i >= 0 ? TCHT_ONITEMLABEL : TCHT_NOWHERE;
    return i;
  }
  case TCM_ADJUSTRECT:
    if (lParam)
      AdjustRect(wParam != 0, *reinterpret_cast<RECT*>(lParam));
    return 0;
  case TCM_SETITEMSIZE: {
    // The old height is the one in effect, taken from the font when none was set, and must be read
    // before the fields change.
    LRESULT old = MAKELONG(static_cast<WORD>(m_itemWidth), static_cast<WORD>(TabHeight()));
    m_itemWidth = LOWORD(lParam);
    m_itemHeight = HIWORD(lParam);
    Redraw();
    return old;
  }
  case TCM_SETPADDING:
    m_padding = LOWORD(lParam);
    Redraw();
    return 0;
  case TCM_SETMINTABWIDTH: {
    int old = m_minWidth;
    m_minWidth = static_cast<int>(lParam);
    Redraw();
    return old;
  }
  case TCM_GETROWCOUNT:
    // Tabs are laid out in a single row, however many there are.
    return Count() > 0 ? 1 : 0;
  case TCM_SETIMAGELIST: {
    HIMAGELIST old = m_images;
    m_images = reinterpret_cast<HIMAGELIST>(lParam);
    Redraw();
    return reinterpret_cast<LRESULT>(old);
  }
  case TCM_GETIMAGELIST:
    return reinterpret_cast<LRESULT>(m_images);
  case TCM_SETITEMEXTRA:
    return TRUE;
  case WM_GETDLGCODE:
    // Asks a dialog to leave the arrow keys to this control, where WM_KEYDOWN moves the selection.
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
  case WM_NCHITTEST: {
    // Only the tabs take the pointer: the panel below them passes it on to the windows under it,
    // the pages of a property sheet above all (they lie behind the tab control).
    POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    // The message carries screen coordinates as signed 16-bit halves, while TabAt works in client
    // coordinates.
    ScreenToClient(Hwnd(), &pt);
    if (TabAt(pt) < 0)
      return HTTRANSPARENT;
    return Control::Proc(msg, wParam, lParam);
  }
  case WM_LBUTTONDOWN: {
    int i = TabAt(PointOf(lParam));
    if ((Style() & TCS_FOCUSONBUTTONDOWN) && !(Style() & TCS_FOCUSNEVER))
      SetFocus(Hwnd());
    if (i >= 0)
      Select(i, true);
    NMHDR h{};
    Notify(h, NM_CLICK);
    return 0;
  }
  case WM_RBUTTONUP: {
    NMHDR h{};
    Notify(h, NM_RCLICK);
    return 0;
  }
  case WM_KEYDOWN: {
    NMTCKEYDOWN kd{};
    kd.wVKey = static_cast<WORD>(wParam);
    Notify(kd.hdr, TCN_KEYDOWN);
    // The ends don't wrap: Left on tab 0 asks for -1, which Select refuses. In an empty control
    // End asks for -1 too.
    if (wParam == VK_LEFT)
      Select(m_sel - 1, true);
    else if (wParam == VK_RIGHT)
      Select(m_sel + 1, true);
    else if (wParam == VK_HOME)
      Select(0, true);
    else if (wParam == VK_END)
      Select(Count() - 1, true);
    return 0;
  }
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
    Redraw();
    return 0;
  default:
    return Control::Proc(msg, wParam, lParam);
  }
}

void TabControl::Paint(HDC dc)
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  HBRUSH bg = ControlColor(dc, WM_CTLCOLORDLG);
  FillRect(dc, &rc, bg);
  // The panel starts where the unselected tabs end, and its edge is drawn before the tabs so that
  // the selected one can cover part of it.
  RECT panel{rc.left, rc.top + TabHeight() + 2, rc.right, rc.bottom};
  RECT e = panel;
  DrawEdge(dc, &e, EDGE_RAISED, BF_RECT);
  for (int i = 0; i < Count(); ++i) {
    RECT r = TabRect(i);
    bool selected = i == m_sel;
    if (selected) {
      r.left -= 2;
      r.right += 2;
      r.top -= 2;
      // One extra row covers the top line of the panel's edge; as no bottom edge is drawn either,
      // the selected tab looks joined to the panel.
      r.bottom += 1;
    }
    FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
    RECT edge = r;
    DrawEdge(dc, &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
    const Tab& t = m_tabs[static_cast<size_t>(i)];
    if (Style() & TCS_OWNERDRAWFIXED) {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_TAB;
      dis.CtlID = static_cast<UINT>(Id());
      dis.itemID = static_cast<UINT>(i);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = selected ? ODS_SELECTED : 0;
      dis.hwndItem = Hwnd();
      dis.hDC = dc;
      dis.rcItem = RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom};
      dis.itemData = static_cast<ULONG_PTR>(t.param);
      SelectObject(dc, Font());
      // The parent draws the content from dis, a local that lives only for this synchronous call.
      // The image, label and focus rectangle below are skipped.
      SendMessageW(Parent(), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      continue;
    }
    RECT tr{r.left + m_padding, r.top, r.right - m_padding / 2, r.bottom};
    int cx = 0;
    int cy = 0;
    if (m_images && t.image >= 0 && ImageList_GetIconSize(m_images, &cx, &cy)) {
      // Centred vertically: a tab from 2 to 23 with a 16-pixel image puts it at (25 - 16) / 2 = 4.
      ImageList_Draw(m_images, t.image, dc, tr.left, (r.top + r.bottom - cy) / 2, ILD_TRANSPARENT);
      tr.left += cx + 3;
    }
    DrawLabel(dc, Font(), t.text, tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT, !Enabled(),
              GetSysColor(COLOR_BTNTEXT));
    if (selected && Focused()) {
      RECT f{r.left + 3, r.top + 3, r.right - 3, r.bottom - 2};
      DrawFocusRect(dc, &f);
    }
  }
}

} // namespace

void RegisterTabClass()
{
  // The redraw styles repaint the whole control when its size changes, since the panel's edge
  // follows the client area.
  RegisterControlClass(WC_TABCONTROLW, &ControlProc<TabControl>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

} // namespace platform::gui::ctl
