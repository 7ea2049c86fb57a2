#include "velmora/site/CustomDrawListCtrlBase.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CustomDrawListCtrlBase, CListCtrl)

BEGIN_MESSAGE_MAP(CustomDrawListCtrlBase, CListCtrl)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CustomDrawListCtrlBase::OnCustomDraw)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &CustomDrawListCtrlBase::OnColumnClickNotify)
ON_NOTIFY_REFLECT(LVN_GETDISPINFOW, &CustomDrawListCtrlBase::OnGetDispInfo)
ON_NOTIFY_REFLECT(LVN_KEYDOWN, &CustomDrawListCtrlBase::OnKeyDownNotify)
ON_NOTIFY_REFLECT(NM_RCLICK, &CustomDrawListCtrlBase::OnRightClick)
ON_NOTIFY_REFLECT(LVN_BEGINDRAG, &CustomDrawListCtrlBase::OnNothing)
ON_WM_KEYUP()
ON_NOTIFY(HDN_DIVIDERDBLCLICKW, 0, &CustomDrawListCtrlBase::OnNothing)
ON_NOTIFY(HDN_DIVIDERDBLCLICKA, 0, &CustomDrawListCtrlBase::OnNothing)
ON_NOTIFY(HDN_ENDDRAG, 0, &CustomDrawListCtrlBase::OnHeaderEndDrag)
ON_NOTIFY(HDN_ENDTRACKW, 0, &CustomDrawListCtrlBase::OnHeaderEndTrack)
ON_NOTIFY(HDN_ENDTRACKA, 0, &CustomDrawListCtrlBase::OnHeaderEndTrack)
ON_NOTIFY(NM_RCLICK, 0, &CustomDrawListCtrlBase::OnHeaderRightClickNotify)
END_MESSAGE_MAP()

LRESULT CustomDrawListCtrlBase::DispatchCustomDraw(NMLVCUSTOMDRAW* cd)
{
  switch (cd->nmcd.dwDrawStage) {
  case CDDS_PREPAINT:
    return OnPrePaint(cd);
  case CDDS_POSTPAINT:
    return OnPostPaint(cd);
  case CDDS_PREERASE:
    return OnPreErase(cd);
  case CDDS_POSTERASE:
    return OnPostErase(cd);
  case CDDS_ITEM:
    return OnItemStage(cd);
  case CDDS_ITEMPREPAINT:
    return OnItemPrePaint(cd);
  case CDDS_ITEMPOSTPAINT:
    return OnItemPostPaint(cd);
  case CDDS_ITEMPREERASE:
    return OnItemPreErase(cd);
  case CDDS_ITEMPOSTERASE:
    return OnItemPostErase(cd);
  case CDDS_SUBITEM | CDDS_ITEMPREPAINT:
    return OnSubItemPrePaint(cd);
  case CDDS_SUBITEM | CDDS_ITEMPOSTPAINT:
    return OnSubItemPostPaint(cd);
  default:
    return 0;
  }
}

void CustomDrawListCtrlBase::CopyCellText(const CString& text, wchar_t* buffer, int capacity)
{
  if (!buffer || capacity <= 0)
    return;
  const int length = text.GetLength();
  if (length < capacity) {
    std::copy_n(text.GetString(), length + 1, buffer);
    return;
  }
  std::copy_n(text.GetString(), capacity - 1, buffer);
  buffer[capacity - 1] = L'\0';
}

void CustomDrawListCtrlBase::OnCustomDraw(NMHDR* nm, LRESULT* result)
{
  *result = DispatchCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(nm));
}

void CustomDrawListCtrlBase::OnColumnClickNotify(NMHDR* nm, LRESULT* result)
{
  *result = OnColumnClick(reinterpret_cast<NMLISTVIEW*>(nm)->iSubItem);
}

void CustomDrawListCtrlBase::OnGetDispInfo(NMHDR* nm, LRESULT* result)
{
  LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(nm)->item;
  if (item.mask & LVIF_TEXT)
    CopyCellText(GetCellText(item.iItem, item.iSubItem), item.pszText, item.cchTextMax);
  *result = 0;
}

void CustomDrawListCtrlBase::OnKeyDownNotify(NMHDR* nm, LRESULT* result)
{
  m_heldKey = reinterpret_cast<NMLVKEYDOWN*>(nm)->wVKey;
  *result = 0;
}

void CustomDrawListCtrlBase::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  m_heldKey = 0;
  CListCtrl::OnKeyUp(nChar, nRepCnt, nFlags);
}

void CustomDrawListCtrlBase::OnRightClick(NMHDR*, LRESULT* result)
{
  const DWORD pos = ::GetMessagePos();
  CPoint point(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)));
  ScreenToClient(&point);
  *result = OnListRightClick(point) ? 1 : 0;
}

void CustomDrawListCtrlBase::OnNothing(NMHDR*, LRESULT* result)
{
  *result = 0;
}

void CustomDrawListCtrlBase::OnHeaderEndDrag(NMHDR* nm, LRESULT* result)
{
  const auto* header = reinterpret_cast<CustomDrawHeaderNotify*>(nm);
  if (header->pitem && (header->pitem->mask & HDI_ORDER)) {
    OnColumnMoved(header->iItem, header->pitem->iOrder);
    Invalidate();
  }
  *result = 0;
}

void CustomDrawListCtrlBase::OnHeaderEndTrack(NMHDR* nm, LRESULT* result)
{
  const auto* header = reinterpret_cast<CustomDrawHeaderNotify*>(nm);
  OnColumnWidthChanged(header->iItem, header->pitem ? header->pitem->cxy : GetColumnWidth(header->iItem));
  Invalidate();
  *result = 0;
}

void CustomDrawListCtrlBase::OnHeaderRightClickNotify(NMHDR* nm, LRESULT* result)
{
  *result = 0;
  CPoint screen;
  ::GetCursorPos(&screen);
  CPoint point = screen;
  ::ScreenToClient(nm->hwndFrom, &point);
  m_headerColumn = -1;
  RECT r{};
  for (int column = 0; ::SendMessageW(nm->hwndFrom, HDM_GETITEMRECT, static_cast<WPARAM>(column),
                                      reinterpret_cast<LPARAM>(&r)) != FALSE;
       ++column) {
    if (::PtInRect(&r, point)) {
      m_headerColumn = column;
      break;
    }
  }
  if (m_headerColumn > 0)
    OnHeaderRightClick(screen);
}
