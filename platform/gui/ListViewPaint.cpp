// The list view's geometry, scrolling and painting (report view; the other views show as a
// one-column list), with custom drawing through NM_CUSTOMDRAW.
#include "platform/gui/ListViewInternal.h"

#include <algorithm>

namespace platform::gui::ctl {

int ListView::RowHeight() const
{
  if (m_rowHeight > 0)
    return m_rowHeight;
  int h = FontLineHeight(Font()) + 4;
  int cx = 0;
  int cy = 0;
  if (m_images[LVSIL_SMALL] && ImageList_GetIconSize(m_images[LVSIL_SMALL], &cx, &cy))
    h = std::max(h, cy + 1);
  if (m_exStyle & LVS_EX_CHECKBOXES)
    h = std::max(h, 17);
  if (Style() & LVS_OWNERDRAWFIXED) {
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_LISTVIEW;
    mis.CtlID = static_cast<UINT>(Id());
    mis.itemHeight = static_cast<UINT>(h);
    SendMessageW(Parent(), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    h = static_cast<int>(mis.itemHeight);
  }
  const_cast<ListView*>(this)->m_rowHeight = h;
  return h;
}

int ListView::HeaderHeight() const
{
  if (!Report() || (Style() & LVS_NOCOLUMNHEADER))
    return 0;
  return FontLineHeight(Font()) + 8;
}

int ListView::ColumnLeft(int column) const
{
  int x = 0;
  for (int c = 0; c < column && c < static_cast<int>(m_columns.size()); ++c)
    x += m_columns[static_cast<size_t>(c)].width;
  return x;
}

int ListView::TotalWidth() const
{
  if (!Report() || m_columns.empty()) {
    RECT rc;
    GetClientRect(Hwnd(), &rc);
    return rc.right;
  }
  return ColumnLeft(static_cast<int>(m_columns.size()));
}

int ListView::PerPage() const
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  return std::max(1, static_cast<int>((rc.bottom - HeaderHeight()) / RowHeight()));
}

RECT ListView::SubItemRect(int item, int sub, int code) const
{
  int y = HeaderHeight() + (item - m_top) * RowHeight();
  RECT row{-m_scrollX, y, TotalWidth() - m_scrollX, y + RowHeight()};
  if (!Report() || m_columns.empty())
    return row;
  int left = ColumnLeft(sub) - m_scrollX;
  RECT cell{left, y, left + m_columns[static_cast<size_t>(sub)].width, y + RowHeight()};
  if (sub == 0 && code == LVIR_BOUNDS)
    return row;
  if (sub == 0) {
    int x = cell.left + 2;
    if (m_exStyle & LVS_EX_CHECKBOXES)
      x += 16;
    RECT icon{x, y, x, y + RowHeight()};
    if (m_images[LVSIL_SMALL]) {
      int cx = 16;
      int cy = 16;
      ImageList_GetIconSize(m_images[LVSIL_SMALL], &cx, &cy);
      icon.right = x + cx;
    }
    if (code == LVIR_ICON)
      return icon;
    RECT label{icon.right, y, cell.right, y + RowHeight()};
    if (code == LVIR_LABEL)
      return label;
    if (code == LVIR_SELECTBOUNDS)
      return (m_exStyle & LVS_EX_FULLROWSELECT) ? row : RECT{icon.left, y, cell.right, y + RowHeight()};
  }
  return cell;
}

RECT ListView::ItemRect(int item, int code) const
{
  return SubItemRect(item, 0, code);
}

void ListView::LayoutHeader()
{
  if (!m_header)
    return;
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  MoveWindow(m_header, -m_scrollX, 0, std::max<int>(rc.right + m_scrollX, TotalWidth()), HeaderHeight(),
             TRUE);
  InvalidateRect(m_header, nullptr, TRUE);
}

void ListView::UpdateScroll()
{
  if (Style() & LVS_NOSCROLL)
    return;
  int per = PerPage();
  bool need = Count() > per;
  LONG style = GetWindowLongW(Hwnd(), GWL_STYLE);
  if (need != ((style & WS_VSCROLL) != 0))
    ShowScrollBar(Hwnd(), SB_VERT, need);
  m_top = std::clamp(m_top, 0, std::max(0, Count() - PerPage()));
  if (need) {
    SCROLLINFO si{sizeof(si), SIF_ALL, 0, std::max(0, Count() - 1), static_cast<UINT>(PerPage()), m_top, 0};
    SetScrollInfo(Hwnd(), SB_VERT, &si, TRUE);
  }
}

void ListView::EnsureVisible(int item, bool partialOk)
{
  (void)partialOk;
  int per = PerPage();
  if (item < m_top)
    m_top = item;
  else if (item >= m_top + per)
    m_top = item - per + 1;
  UpdateScroll();
  Redraw();
}

int ListView::HitTest(POINT p, UINT& flags, int& sub) const
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  sub = 0;
  flags = 0;
  if (p.y < HeaderHeight()) {
    flags = LVHT_NOWHERE;
    return -1;
  }
  if (p.x < 0 || p.y < 0 || p.x >= rc.right || p.y >= rc.bottom) {
    flags = p.y >= rc.bottom  ? LVHT_BELOW
            : p.x < 0         ? LVHT_TOLEFT
            : p.x >= rc.right ? LVHT_TORIGHT
                              : LVHT_ABOVE;
    return -1;
  }
  int item = m_top + (p.y - HeaderHeight()) / RowHeight();
  if (!Valid(item) || p.x + m_scrollX >= TotalWidth()) {
    flags = LVHT_NOWHERE;
    if (Valid(item) && Report())
      sub = -1;
    return -1;
  }
  if (Report()) {
    for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
      RECT cell = SubItemRect(item, c, LVIR_BOUNDS);
      if (c > 0 && p.x >= cell.left && p.x < cell.right)
        sub = c;
    }
  }
  RECT label = ItemRect(item, LVIR_LABEL);
  RECT icon = ItemRect(item, LVIR_ICON);
  if ((m_exStyle & LVS_EX_CHECKBOXES) && p.x >= icon.left - 16 && p.x < icon.left)
    flags = LVHT_ONITEMSTATEICON;
  else if (p.x >= icon.left && p.x < icon.right)
    flags = LVHT_ONITEMICON;
  else if (p.x >= label.left && p.x < label.right)
    flags = LVHT_ONITEMLABEL;
  else if (sub > 0 || (m_exStyle & LVS_EX_FULLROWSELECT))
    flags = LVHT_ONITEMLABEL;
  else
    flags = LVHT_NOWHERE;
  return (flags & LVHT_ONITEM) ? item : (sub > 0 ? item : -1);
}

LRESULT ListView::CustomDraw(HDC dc, DWORD stage, int item, int sub, RECT rc, UINT state, NMLVCUSTOMDRAW* out)
{
  NMLVCUSTOMDRAW cd{};
  cd.nmcd.dwDrawStage = stage;
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = rc;
  cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item < 0 ? 0 : item);
  cd.nmcd.uItemState = state;
  cd.nmcd.lItemlParam = item >= 0 ? ParamOf(item) : 0;
  cd.iSubItem = sub;
  cd.clrText = out ? out->clrText : CLR_DEFAULT;
  cd.clrTextBk = out ? out->clrTextBk : CLR_DEFAULT;
  LRESULT r = Notify(cd.nmcd.hdr, NM_CUSTOMDRAW);
  if (out) {
    out->clrText = cd.clrText;
    out->clrTextBk = cd.clrTextBk;
  }
  return r;
}

void ListView::DrawCheck(HDC dc, const RECT& box, bool checked)
{
  int y = (box.top + box.bottom - 13) / 2;
  DrawCheckMark(dc, box.left + 1, y, checked ? BST_CHECKED : BST_UNCHECKED, false, false, false);
}

void ListView::DrawCell(HDC dc, int item, int sub, const RECT& cell, COLORREF text, COLORREF back,
                        bool selectedRow)
{
  RECT r = cell;
  if (sub == 0) {
    RECT label = ItemRect(item, LVIR_LABEL);
    RECT icon = ItemRect(item, LVIR_ICON);
    if (m_exStyle & LVS_EX_CHECKBOXES)
      DrawCheck(dc, RECT{icon.left - 16, cell.top, icon.left, cell.bottom},
                ((StateOf(item) & LVIS_STATEIMAGEMASK) >> 12) == 2);
    if (m_images[LVSIL_SMALL]) {
      int image = ImageOf(item);
      int cx = 16;
      int cy = 16;
      ImageList_GetIconSize(m_images[LVSIL_SMALL], &cx, &cy);
      if (image >= 0)
        ImageList_Draw(m_images[LVSIL_SMALL], image, dc, icon.left, (cell.top + cell.bottom - cy) / 2,
                       ILD_TRANSPARENT);
    }
    r.left = label.left;
  }
  std::wstring t = TextOf(item, sub);
  if (back != CLR_NONE && (selectedRow || sub == 0 || back != GetSysColor(COLOR_WINDOW))) {
    RECT fill = r;
    if (sub == 0 && selectedRow && !(m_exStyle & LVS_EX_FULLROWSELECT))
      fill.right = std::min<int>(r.right, r.left + TextWidth(Font(), t) + 6);
    FillSolid(dc, fill, back);
  }
  RECT tr{r.left + 3, r.top, r.right - 3, r.bottom};
  int fmt = m_columns.empty() ? LVCFMT_LEFT : m_columns[static_cast<size_t>(sub)].fmt & LVCFMT_JUSTIFYMASK;
  UINT align = fmt == LVCFMT_RIGHT ? DT_RIGHT : fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
  HGDIOBJ old = SelectObject(dc, m_cellFont ? m_cellFont : Font());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, text);
  DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &tr,
            align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(dc, old);
}

void ListView::DrawRow(HDC dc, int item, DWORD itemResult)
{
  UINT state = StateOf(item);
  bool selected = (state & LVIS_SELECTED) && (Focused() || (Style() & LVS_SHOWSELALWAYS));
  bool focusedList = Focused();
  COLORREF bk = m_textBk == CLR_DEFAULT ? (m_bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : m_bk) : m_textBk;
  COLORREF tx = m_text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : m_text;
  if (selected) {
    bk = focusedList ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE);
    tx = focusedList ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_BTNTEXT);
  }
  RECT row = ItemRect(item, LVIR_BOUNDS);
  UINT cdState = (selected ? CDIS_SELECTED : 0) | ((state & LVIS_FOCUSED) && focusedList ? CDIS_FOCUS : 0);
  NMLVCUSTOMDRAW colors{};
  colors.clrText = tx;
  colors.clrTextBk = bk;
  LRESULT itemDraw = CDRF_DODEFAULT;
  if (itemResult & CDRF_NOTIFYITEMDRAW)
    itemDraw = CustomDraw(dc, CDDS_ITEMPREPAINT, item, 0, row, cdState, &colors);
  if (itemDraw & CDRF_SKIPDEFAULT)
    return;
  int columns = Report() ? std::max<int>(1, static_cast<int>(m_columns.size())) : 1;
  for (int sub = 0; sub < columns; ++sub) {
    RECT cell = Report() && !m_columns.empty() ? SubItemRect(item, sub, LVIR_BOUNDS) : row;
    if (sub == 0 && Report() && !m_columns.empty())
      cell.right = cell.left + m_columns[0].width;
    NMLVCUSTOMDRAW sc = colors;
    // A parent answering CDRF_NEWFONT has selected the font to draw with into the DC.
    m_cellFont = (itemDraw & CDRF_NEWFONT) ? static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT)) : nullptr;
    if (itemDraw & CDRF_NOTIFYSUBITEMDRAW) {
      LRESULT r = CustomDraw(dc, CDDS_ITEMPREPAINT | CDDS_SUBITEM, item, sub, cell, cdState, &sc);
      if (r & CDRF_SKIPDEFAULT)
        continue;
      if (r & CDRF_NEWFONT)
        m_cellFont = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
    }
    bool rowSelected = selected && ((m_exStyle & LVS_EX_FULLROWSELECT) || sub == 0);
    COLORREF text = sc.clrText == CLR_DEFAULT ? tx : sc.clrText;
    COLORREF back = sc.clrTextBk == CLR_DEFAULT ? bk : sc.clrTextBk;
    if (selected && !rowSelected) {
      text = m_text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : m_text;
      back = (sc.clrTextBk == colors.clrTextBk || sc.clrTextBk == CLR_DEFAULT) ? GetSysColor(COLOR_WINDOW)
                                                                               : sc.clrTextBk;
    }
    DrawCell(dc, item, sub, cell, text, back, rowSelected);
  }
  m_cellFont = nullptr;
  if ((state & LVIS_FOCUSED) && focusedList) {
    RECT f = (m_exStyle & LVS_EX_FULLROWSELECT) ? row : ItemRect(item, LVIR_SELECTBOUNDS);
    DrawFocusRect(dc, &f);
  }
  if (itemDraw & CDRF_NOTIFYPOSTPAINT)
    CustomDraw(dc, CDDS_ITEMPOSTPAINT, item, 0, row, cdState, nullptr);
}

void ListView::Paint(HDC dc)
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  COLORREF bk = m_bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : m_bk;
  if (m_bk != CLR_NONE)
    FillSolid(dc, rc, bk);
  if (Style() & LVS_OWNERDRAWFIXED) {
    for (int i = m_top; i < Count() && i < m_top + PerPage() + 1; ++i) {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_LISTVIEW;
      dis.CtlID = static_cast<UINT>(Id());
      dis.itemID = static_cast<UINT>(i);
      dis.itemAction = ODA_DRAWENTIRE;
      UINT st = StateOf(i);
      dis.itemState =
          ((st & LVIS_SELECTED) ? ODS_SELECTED : 0) | ((st & LVIS_FOCUSED) && Focused() ? ODS_FOCUS : 0);
      dis.hwndItem = Hwnd();
      dis.hDC = dc;
      dis.rcItem = ItemRect(i, LVIR_BOUNDS);
      dis.itemData = static_cast<ULONG_PTR>(ParamOf(i));
      SelectObject(dc, Font());
      SendMessageW(Parent(), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    }
    return;
  }
  LRESULT pre = CustomDraw(dc, CDDS_PREPAINT, -1, 0, rc, 0, nullptr);
  if (pre & CDRF_SKIPDEFAULT)
    return;
  IntersectClipRect(dc, 0, HeaderHeight(), rc.right, rc.bottom);
  for (int i = m_top; i < Count(); ++i) {
    RECT row = ItemRect(i, LVIR_BOUNDS);
    if (row.top >= rc.bottom)
      break;
    DrawRow(dc, i, static_cast<DWORD>(pre));
  }
  if ((m_exStyle & LVS_EX_GRIDLINES) && Report()) {
    HPEN pen =
        CreatePen(PS_SOLID, 1,
                  GetSysColor(COLOR_3DLIGHT) == GetSysColor(COLOR_WINDOW) ? GetSysColor(COLOR_BTNFACE)
                                                                          : GetSysColor(COLOR_3DLIGHT));
    HGDIOBJ old = SelectObject(dc, pen);
    for (int y = HeaderHeight() + RowHeight() - 1; y < rc.bottom; y += RowHeight()) {
      MoveToEx(dc, 0, y, nullptr);
      LineTo(dc, std::min<int>(rc.right, TotalWidth() - m_scrollX), y);
    }
    for (int c = 1; c <= static_cast<int>(m_columns.size()); ++c) {
      int x = ColumnLeft(c) - m_scrollX - 1;
      MoveToEx(dc, x, HeaderHeight(), nullptr);
      LineTo(dc, x, rc.bottom);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  if (pre & CDRF_NOTIFYPOSTPAINT)
    CustomDraw(dc, CDDS_POSTPAINT, -1, 0, rc, 0, nullptr);
}

} // namespace platform::gui::ctl
