// Driving a report list view the way a user and the in-place editors do: clicks on a cell,
// keys, and the end-of-edit notification the editors send.
#pragma once

#include "platform/mfc/CommonControls.h"
#include "platform/mfc/ListView.h"
#include "velmora/tests/FrameTestSupport.h"

namespace velmora::test {

// A point `inset` pixels into the cell, half-way down its row.
inline CPoint ListCellPoint(CListView* view, int row, int column, int inset)
{
  CListCtrl& list = view->GetListCtrl();
  int x = 0;
  for (int c = 0; c < column; ++c)
    x += list.GetColumnWidth(c);
  CRect r;
  list.GetItemRect(row, &r, LVIR_BOUNDS);
  return CPoint(r.left + x + inset, r.CenterPoint().y);
}

inline void ClickListCell(CListView* view, int row, int column, int inset)
{
  const CPoint p = ListCellPoint(view, row, column, inset);
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  PumpMessages();
}

inline void PressListKey(CListView* view, UINT key)
{
  view->SendMessage(WM_KEYDOWN, key, 1);
  view->SendMessage(WM_KEYUP, key, 1);
  PumpMessages();
}

// The end of an edit as the editors report it: to `receiver` (the top-level window), from the
// list, with the editor's control id.
inline void SendEndOfCellEdit(CWnd* receiver, CListView* view, int editorId, int row, int column,
                              const wchar_t* text, UINT state)
{
  CString value(text);
  NMLVDISPINFOW info{};
  info.hdr.hwndFrom = view->m_hWnd;
  info.hdr.idFrom = static_cast<UINT_PTR>(editorId);
  info.hdr.code = LVN_ENDLABELEDITW;
  info.item.iItem = row;
  info.item.iSubItem = column;
  info.item.mask = LVIF_TEXT;
  info.item.pszText = const_cast<LPWSTR>(value.GetString());
  info.item.cchTextMax = value.GetLength();
  info.item.state = state;
  receiver->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
  PumpMessages();
}

} // namespace velmora::test
