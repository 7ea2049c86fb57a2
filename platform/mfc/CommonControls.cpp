/*
 * Turns method calls on list, header, tab, tree, tooltip, rich edit and date-time controls into
 * window messages, so the items and settings live in the control and not in the C++ object. The
 * simpler overloads fill a structure and pass it to the overload that sends it. Image lists and
 * child windows reported by a control come back as wrapper objects around its handles. CImageList
 * differs in that it owns its handle, and CBitmapButton in that it holds up to four bitmaps and
 * picks one by item state when it draws.
 */
#include "platform/mfc/CommonControls.h"

#include "platform/base/Module.h"
#include "platform/gui/CommCtrl.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/WndAs.h"

#include <map>
#include <memory>

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CBitmapButton, CButton)

namespace {

// Sends to the wrapped window and narrows the reply to R. Replies that carry a handle keep the
// default LRESULT, since a cast to int would cut a 64-bit pointer.
template <class R = LRESULT> R Send(const CWnd* w, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
  return static_cast<R>(::SendMessageW(w->m_hWnd, message, wParam, lParam));
}

// Serves handles as well as structures, because HTREEITEM and HIMAGELIST are pointer types.
template <class T> LPARAM Ptr(T* p)
{
  return reinterpret_cast<LPARAM>(p);
}

// The image lists that controls hand back are wrapped once per handle for the caller. A wrapper
// is only a view of a list its owner keeps: it lets go of the handle when the thread ends rather
// than destroy a list that is not its own.
struct ImageListView {
  CImageList list;
  ~ImageListView() { list.Detach(); }
};

// The same handle gives the same wrapper on one thread, so a returned pointer stays usable until
// that thread ends and the caller must not delete it. A null handle gives null.
CImageList* WrapImageList(HIMAGELIST h)
{
  if (!h)
    return nullptr;
  thread_local std::map<HIMAGELIST, std::unique_ptr<ImageListView>> wrappers;
  // Creates an empty slot for a handle not seen before; the test below fills it once.
  auto& w = wrappers[h];
  if (!w) {
    w = std::make_unique<ImageListView>();
    w->list.m_hImageList = h;
  }
  return &w->list;
}

} // namespace

// ----- CImageList -------------------------------------------------------------------------------------
CImageList::~CImageList()
{
  DeleteImageList();
}
BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
  return Attach(::ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}
// Takes ownership only while this object holds no list, so a held handle is not overwritten. A
// null handle is refused too, which is how Create reports that the list could not be made.
BOOL CImageList::Attach(HIMAGELIST h)
{
  if (!h || m_hImageList)
    return FALSE;
  m_hImageList = h;
  return TRUE;
}
HIMAGELIST CImageList::Detach()
{
  HIMAGELIST h = m_hImageList;
  m_hImageList = nullptr;
  return h;
}
BOOL CImageList::DeleteImageList()
{
  // Detach clears the member before the list is destroyed, so a second call returns FALSE and the
  // destructor does not destroy the same handle again.
  return m_hImageList ? ::ImageList_Destroy(Detach()) : FALSE;
}
int CImageList::GetImageCount() const
{
  return ::ImageList_GetImageCount(m_hImageList);
}
int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask)
{
  return ::ImageList_Add(m_hImageList,
                       pbmImage ? static_cast<HBITMAP>(*pbmImage) : nullptr,
                       pbmMask ? static_cast<HBITMAP>(*pbmMask) : nullptr);
}
// Pixels of colour crMask become the transparent part, in place of a separate mask bitmap.
int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
  return ::ImageList_AddMasked(m_hImageList,
                       pbmImage ? static_cast<HBITMAP>(*pbmImage) : nullptr, crMask);
}
int CImageList::Add(HICON hIcon)
{
  // Index -1 appends the icon; an existing index would replace that image.
  return ::ImageList_ReplaceIcon(m_hImageList, -1, hIcon);
}
BOOL CImageList::Remove(int nImage)
{
  return ::ImageList_Remove(m_hImageList, nImage);
}
COLORREF CImageList::SetBkColor(COLORREF cr)
{
  return ::ImageList_SetBkColor(m_hImageList, cr);
}
BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
  return ::ImageList_Draw(m_hImageList, nImage, pDC->m_hDC,
                       static_cast<int>(pt.x), static_cast<int>(pt.y), nStyle);
}

// ----- CListCtrl --------------------------------------------------------------------------------------
BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  // WS_CHILD is added here, so callers pass just the styles specific to the control.
  return CreateEx(0, WC_LISTVIEWW, L"", dwStyle | WS_CHILD, rect, pParentWnd, nID);
}
int CListCtrl::InsertColumn(int nCol, LPCTSTR heading, int nFormat, int nWidth, int nSubItem)
{
  LVCOLUMN column{};
  column.mask = LVCF_TEXT | LVCF_FMT;
  column.fmt = nFormat;
  column.pszText = const_cast<LPTSTR>(heading);
  // A width or subitem of -1 means "not given": its mask bit stays clear, and the control then
  // ignores the field instead of taking -1 as a value.
  if (nWidth != -1) {
    column.mask |= LVCF_WIDTH;
    column.cx = nWidth;
  }
  if (nSubItem != -1) {
    column.mask |= LVCF_SUBITEM;
    column.iSubItem = nSubItem;
  }
  return InsertColumn(nCol, &column);
}
int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn)
{
  return Send<int>(this, LVM_INSERTCOLUMNW, static_cast<WPARAM>(nCol), Ptr(pColumn));
}
BOOL CListCtrl::DeleteColumn(int nCol)
{
  return Send<BOOL>(this, LVM_DELETECOLUMN, static_cast<WPARAM>(nCol));
}
int CListCtrl::GetColumnWidth(int nCol) const
{
  return Send<int>(this, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nCol));
}
BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
  // The width travels in the low 16 bits, so the special width -1 (LVSCW_AUTOSIZE) is sent as
  // 0xFFFF.
  return Send<BOOL>(this, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nCol),
                    MAKELPARAM(static_cast<WORD>(cx), 0));
}
int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
  LVITEM item{};
  item.mask = LVIF_TEXT;
  item.iItem = nItem;
  // The structure's text pointer is non-const because reading calls share it; an insert just reads
  // from it, which is why the cast is acceptable.
  item.pszText = const_cast<LPTSTR>(lpszItem);
  return InsertItem(&item);
}
int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
  LVITEM item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = nItem;
  item.pszText = const_cast<LPTSTR>(lpszItem);
  item.iImage = nImage;
  return InsertItem(&item);
}
int CListCtrl::InsertItem(const LVITEM* pItem)
{
  // The row comes from pItem->iItem, so wParam stays 0. The result is the index actually given,
  // which can differ from the requested one in a sorted list, or -1 on failure.
  return Send<int>(this, LVM_INSERTITEMW, 0, Ptr(pItem));
}
BOOL CListCtrl::DeleteItem(int nItem)
{
  return Send<BOOL>(this, LVM_DELETEITEM, static_cast<WPARAM>(nItem));
}
BOOL CListCtrl::DeleteAllItems()
{
  return Send<BOOL>(this, LVM_DELETEALLITEMS);
}
int CListCtrl::GetItemCount() const
{
  return Send<int>(this, LVM_GETITEMCOUNT);
}
BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
  // The row goes in wParam and the column in iSubItem; this message needs no mask.
  LVITEM item{};
  item.iSubItem = nSubItem;
  item.pszText = const_cast<LPTSTR>(lpszText);
  return Send<BOOL>(this, LVM_SETITEMTEXTW, static_cast<WPARAM>(nItem), Ptr(&item));
}
CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
  // Grows the buffer until the text fits.
  for (int size = 256;; size *= 2) {
    CString text;
    LVITEM item{};
    item.iSubItem = nSubItem;
    item.cchTextMax = size;
    item.pszText = text.GetBufferSetLength(size);
    // The reply is the number of characters copied, without the terminator, so it cannot by itself
    // tell a full buffer from cut text.
    const int length = Send<int>(this, LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem), Ptr(&item));
    // Keeps the new length inside the buffer, leaving room for the terminator.
    text.ReleaseBuffer(length < size ? length : size - 1);
    // A buffer filled to its last place may hold cut text, so that counts as too small. With 300
    // characters the first round copies 255, which is not below 255; the second has room for 511
    // and returns all 300.
    if (length < size - 1)
      return text;
  }
}
BOOL CListCtrl::GetItem(LVITEM* pItem) const
{
  return Send<BOOL>(this, LVM_GETITEMW, 0, Ptr(pItem));
}
BOOL CListCtrl::SetItem(const LVITEM* pItem)
{
  return Send<BOOL>(this, LVM_SETITEMW, 0, Ptr(pItem));
}
BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
  LVITEM item{};
  item.mask = LVIF_PARAM;
  item.iItem = nItem;
  item.lParam = static_cast<LPARAM>(dwData);
  return SetItem(&item);
}
DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
  LVITEM item{};
  item.mask = LVIF_PARAM;
  item.iItem = nItem;
  // A result of 0 can mean a failed look-up as well as a stored 0.
  return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}
// Changes just the state bits named in nMask; the others keep their value. An index of -1 applies
// the change to all items.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
  LVITEM item{};
  item.state = nState;
  item.stateMask = nMask;
  return Send<BOOL>(this, LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), Ptr(&item));
}
UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
  return Send<UINT>(this, LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), nMask);
}
// The search starts after nItem, so -1 includes row 0. A result of -1 means nothing matched.
int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
  return Send<int>(this, LVM_GETNEXTITEM, static_cast<WPARAM>(nItem),
                   MAKELPARAM(static_cast<WORD>(nFlags), 0));
}
UINT CListCtrl::GetSelectedCount() const
{
  return Send<UINT>(this, LVM_GETSELECTEDCOUNT);
}
int CListCtrl::GetSelectionMark() const
{
  return Send<int>(this, LVM_GETSELECTIONMARK);
}
int CListCtrl::SetSelectionMark(int iIndex)
{
  return Send<int>(this, LVM_SETSELECTIONMARK, 0, iIndex);
}
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
  // A position is the selected index plus one (null: none).
  const int first = GetNextItem(-1, LVNI_SELECTED);
  // The shift by one keeps row 0 apart from "none": row 0 becomes position 1, and the -1 of an
  // empty selection becomes null.
  return reinterpret_cast<POSITION>(static_cast<INT_PTR>(first + 1));
}
// Returns the row that pos stands for and moves pos to the next selected one. With rows 2 and 5
// selected, pos 3 returns 2 and becomes 6; the next call returns 5 and leaves pos null. Call it
// only while pos is not null, since null decodes to row -1.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
  const int current = static_cast<int>(reinterpret_cast<INT_PTR>(pos)) - 1;
  const int next = GetNextItem(current, LVNI_SELECTED);
  pos = reinterpret_cast<POSITION>(static_cast<INT_PTR>(next + 1));
  return current;
}
BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK)
{
  return Send<BOOL>(this, LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem), bPartialOK);
}
DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
  return Send<DWORD>(this, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(dwNewStyle));
}
DWORD CListCtrl::GetExtendedStyle() const
{
  return Send<DWORD>(this, LVM_GETEXTENDEDLISTVIEWSTYLE);
}
// Returns the list that was replaced, or null if there was none. Passing null takes the current
// list away from the control.
CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
  return WrapImageList(
      reinterpret_cast<HIMAGELIST>(Send(this, LVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType),
                                        Ptr(pImageList ? pImageList->m_hImageList : nullptr))));
}
int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
  LVHITTESTINFO info{};
  info.pt = pt;
  const int item = HitTest(&info);
  // The control writes the flags into the structure; callers who need just the row may pass null.
  if (pFlags)
    *pFlags = info.flags;
  return item;
}
int CListCtrl::HitTest(LVHITTESTINFO* pHitTestInfo) const
{
  return Send<int>(this, LVM_HITTEST, 0, Ptr(pHitTestInfo));
}
// Besides returning the row, the control fills iItem and iSubItem in pInfo, which is how the
// caller learns the column.
int CListCtrl::SubItemHitTest(LVHITTESTINFO* pInfo)
{
  return Send<int>(this, LVM_SUBITEMHITTEST, 0, Ptr(pInfo));
}
BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
  // The rectangle is input as well as output: the control reads the wanted part from `left` before
  // it overwrites all four sides.
  lpRect->left = static_cast<LONG>(nCode);
  return Send<BOOL>(this, LVM_GETITEMRECT, static_cast<WPARAM>(nItem), Ptr(lpRect));
}
CEdit* CListCtrl::EditLabel(int nItem)
{
  return platform::mfc::WndAs<CEdit>(reinterpret_cast<HWND>(Send(this, LVM_EDITLABELW, static_cast<WPARAM>(nItem))));
}
BOOL CListCtrl::SetBkColor(COLORREF cr)
{
  return Send<BOOL>(this, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(cr));
}
BOOL CListCtrl::SetTextColor(COLORREF cr)
{
  return Send<BOOL>(this, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(cr));
}
BOOL CListCtrl::SetTextBkColor(COLORREF cr)
{
  return Send<BOOL>(this, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(cr));
}
// The comparison function receives the items' lParam values and not their rows, so each item needs
// meaningful data from SetItemData before sorting. dwData reaches it as the third argument.
BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData)
{
  return Send<BOOL>(this, LVM_SORTITEMS, static_cast<WPARAM>(dwData), reinterpret_cast<LPARAM>(pfnCompare));
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
  HWND header = reinterpret_cast<HWND>(Send(this, LVM_GETHEADER));
  return platform::mfc::WndAs<CHeaderCtrl>(header);
}
// In a list with the LVS_OWNERDATA style this sets how many rows exist, and dwFlags governs
// repainting and scrolling. In an ordinary list the count is just a hint for reserving memory, and
// no rows appear.
BOOL CListCtrl::SetItemCountEx(int iCount, DWORD dwFlags)
{
  return Send<BOOL>(this, LVM_SETITEMCOUNT, static_cast<WPARAM>(iCount), static_cast<LPARAM>(dwFlags));
}
void CListCtrl::SetItemCount(int nItems)
{
  Send(this, LVM_SETITEMCOUNT, static_cast<WPARAM>(nItems));
}
BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* pColumn) const
{
  return Send<BOOL>(this, LVM_GETCOLUMNW, static_cast<WPARAM>(nCol), Ptr(pColumn));
}
BOOL CListCtrl::SetColumn(int nCol, const LVCOLUMN* pColumn)
{
  return Send<BOOL>(this, LVM_SETCOLUMNW, static_cast<WPARAM>(nCol), Ptr(pColumn));
}
CEdit* CListCtrl::GetEditControl() const
{
  HWND edit = reinterpret_cast<HWND>(Send(this, LVM_GETEDITCONTROL));
  return platform::mfc::WndAs<CEdit>(edit);
}
CImageList* CListCtrl::GetImageList(int nImageListType) const
{
  return WrapImageList(reinterpret_cast<HIMAGELIST>(Send(this, LVM_GETIMAGELIST, static_cast<WPARAM>(nImageListType))));
}
BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const
{
  // As in GetItemRect, the request travels in the result: `left` names the area and `top` the
  // column, and both are replaced by coordinates.
  ref.left = nArea;
  ref.top = iSubItem;
  return Send<BOOL>(this, LVM_GETSUBITEMRECT, static_cast<WPARAM>(iItem), Ptr(static_cast<RECT*>(&ref)));
}
BOOL CListCtrl::Scroll(CSize size)
{
  return Send<BOOL>(this, LVM_SCROLL, static_cast<WPARAM>(size.cx), static_cast<LPARAM>(size.cy));
}
int CListCtrl::GetTopIndex() const
{
  return Send<int>(this, LVM_GETTOPINDEX);
}
int CListCtrl::GetCountPerPage() const
{
  return Send<int>(this, LVM_GETCOUNTPERPAGE);
}
// Both ends of the range are included, so one row is redrawn with nFirst equal to nLast.
BOOL CListCtrl::RedrawItems(int nFirst, int nLast)
{
  return Send<BOOL>(this, LVM_REDRAWITEMS, static_cast<WPARAM>(nFirst), static_cast<LPARAM>(nLast));
}
// Draws nothing by itself; an owner-drawn list needs a class that supplies its own drawing.
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

// ----- CHeaderCtrl ------------------------------------------------------------------------------------
int CHeaderCtrl::GetItemCount() const
{
  return Send<int>(this, HDM_GETITEMCOUNT);
}
BOOL CHeaderCtrl::GetItem(int nPos, HDITEM* pHeaderItem) const
{
  return Send<BOOL>(this, HDM_GETITEMW, static_cast<WPARAM>(nPos), Ptr(pHeaderItem));
}
BOOL CHeaderCtrl::SetItem(int nPos, HDITEM* pHeaderItem)
{
  return Send<BOOL>(this, HDM_SETITEMW, static_cast<WPARAM>(nPos), Ptr(pHeaderItem));
}
BOOL CHeaderCtrl::GetItemRect(int nIndex, LPRECT lpRect) const
{
  return Send<BOOL>(this, HDM_GETITEMRECT, static_cast<WPARAM>(nIndex), Ptr(lpRect));
}
// Hands back the header's previous list in a wrapper, like the list control's method.
CImageList* CHeaderCtrl::SetImageList(CImageList* pImageList)
{
  return WrapImageList(reinterpret_cast<HIMAGELIST>(
      Send(this, HDM_SETIMAGELIST, 0, Ptr(pImageList ? pImageList->m_hImageList : nullptr))));
}
CImageList* CHeaderCtrl::GetImageList() const
{
  return WrapImageList(reinterpret_cast<HIMAGELIST>(Send(this, HDM_GETIMAGELIST)));
}

// ----- CTabCtrl ---------------------------------------------------------------------------------------
void CTabCtrl::DrawItem(LPDRAWITEMSTRUCT) {}
// Takes over WM_DRAWITEM and leaves other messages to CWnd. Returning TRUE marks the message as
// handled, and the drawing result is stored only if the caller gave a place for it.
BOOL CTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  if (message != WM_DRAWITEM)
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  if (pResult)
    *pResult = TRUE;
  return TRUE;
}
BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  return CreateEx(0, WC_TABCONTROLW, L"", dwStyle | WS_CHILD, rect, pParentWnd, nID);
}
LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
  TCITEM item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<LPTSTR>(lpszItem);
  return InsertItem(nItem, &item);
}
// Returns the new tab's index, or -1 on failure.
LONG CTabCtrl::InsertItem(int nItem, TCITEM* pItem)
{
  return Send<LONG>(this, TCM_INSERTITEMW, static_cast<WPARAM>(nItem), Ptr(pItem));
}
BOOL CTabCtrl::DeleteItem(int nItem)
{
  return Send<BOOL>(this, TCM_DELETEITEM, static_cast<WPARAM>(nItem));
}
BOOL CTabCtrl::DeleteAllItems()
{
  return Send<BOOL>(this, TCM_DELETEALLITEMS);
}
int CTabCtrl::GetItemCount() const
{
  return Send<int>(this, TCM_GETITEMCOUNT);
}
BOOL CTabCtrl::GetItem(int nItem, TCITEM* pItem) const
{
  return Send<BOOL>(this, TCM_GETITEMW, static_cast<WPARAM>(nItem), Ptr(pItem));
}
BOOL CTabCtrl::SetItem(int nItem, TCITEM* pItem)
{
  return Send<BOOL>(this, TCM_SETITEMW, static_cast<WPARAM>(nItem), Ptr(pItem));
}
int CTabCtrl::GetCurSel() const
{
  return Send<int>(this, TCM_GETCURSEL);
}
// Returns the index selected before. The control sends no TCN_SELCHANGE for a change made this
// way, so code that shows a page per tab has to switch the page itself.
int CTabCtrl::SetCurSel(int nItem)
{
  return Send<int>(this, TCM_SETCURSEL, static_cast<WPARAM>(nItem));
}
BOOL CTabCtrl::GetItemRect(int nItem, LPRECT lpRect) const
{
  return Send<BOOL>(this, TCM_GETITEMRECT, static_cast<WPARAM>(nItem), Ptr(lpRect));
}
// Converts in place: with bLarger TRUE from a display area to the window rectangle that surrounds
// it, with FALSE from the window rectangle to the area left for pages.
void CTabCtrl::AdjustRect(BOOL bLarger, LPRECT lpRect)
{
  Send(this, TCM_ADJUSTRECT, static_cast<WPARAM>(bLarger), Ptr(lpRect));
}
CImageList* CTabCtrl::SetImageList(CImageList* pImageList)
{
  return WrapImageList(reinterpret_cast<HIMAGELIST>(
      Send(this, TCM_SETIMAGELIST, 0, Ptr(pImageList ? pImageList->m_hImageList : nullptr))));
}

// ----- CTreeCtrl --------------------------------------------------------------------------------------
BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  return CreateEx(0, WC_TREEVIEWW, L"", dwStyle | WS_CHILD, rect, pParentWnd, nID);
}
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
  TVINSERTSTRUCT insert{};
  insert.hParent = hParent;
  insert.hInsertAfter = hInsertAfter;
  insert.item.mask = TVIF_TEXT;
  insert.item.pszText = const_cast<LPTSTR>(lpszItem);
  return InsertItem(&insert);
}
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter)
{
  TVINSERTSTRUCT insert{};
  insert.hParent = hParent;
  insert.hInsertAfter = hInsertAfter;
  // Both image bits are set because the tree shows iSelectedImage while the item is selected and
  // iImage otherwise; pass the same index twice for a picture that does not change.
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<LPTSTR>(lpszItem);
  insert.item.iImage = nImage;
  insert.item.iSelectedImage = nSelectedImage;
  return InsertItem(&insert);
}
HTREEITEM CTreeCtrl::InsertItem(TVINSERTSTRUCT* lpInsertStruct)
{
  return reinterpret_cast<HTREEITEM>(Send(this, TVM_INSERTITEMW, 0, Ptr(lpInsertStruct)));
}
BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem)
{
  return Send<BOOL>(this, TVM_DELETEITEM, 0, Ptr(hItem));
}
BOOL CTreeCtrl::DeleteAllItems()
{
  // Deleting TVI_ROOT removes the whole tree, so no separate message is needed.
  return DeleteItem(TVI_ROOT);
}
UINT CTreeCtrl::GetCount() const
{
  return Send<UINT>(this, TVM_GETCOUNT);
}
BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
  return Send<BOOL>(this, TVM_EXPAND, nCode, Ptr(hItem));
}
// The child, sibling, parent, root and selection look-ups all come through here, differing in
// nCode. Null means there is no such item, which ends a walk over siblings.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
  return reinterpret_cast<HTREEITEM>(Send(this, TVM_GETNEXTITEM, nCode, Ptr(hItem)));
}
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const
{
  return GetNextItem(hItem, TVGN_CHILD);
}
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const
{
  return GetNextItem(hItem, TVGN_NEXT);
}
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const
{
  return GetNextItem(hItem, TVGN_PARENT);
}
HTREEITEM CTreeCtrl::GetRootItem() const
{
  // The root is looked up from the control and not from an item, hence the null handle; the same
  // holds for the selection below.
  return GetNextItem(nullptr, TVGN_ROOT);
}
HTREEITEM CTreeCtrl::GetSelectedItem() const
{
  return GetNextItem(nullptr, TVGN_CARET);
}
BOOL CTreeCtrl::SelectItem(HTREEITEM hItem)
{
  return Send<BOOL>(this, TVM_SELECTITEM, TVGN_CARET, Ptr(hItem));
}
// Looks for a real first child. An item that merely claims children through cChildren, before any
// are inserted, gives FALSE.
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
  return GetChildItem(hItem) != nullptr;
}
CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
  // The buffer is fixed, unlike the growing one for list items: text beyond 1023 characters is
  // cut. An item that cannot be read gives an empty string.
  wchar_t buffer[1024] = {};
  TVITEM item{};
  // TVIF_HANDLE marks hItem as valid, which is how the control knows which item is meant.
  item.mask = TVIF_TEXT | TVIF_HANDLE;
  item.hItem = hItem;
  item.pszText = buffer;
  item.cchTextMax = 1024;
  return GetItem(&item) ? CString(buffer) : CString();
}
BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem)
{
  TVITEM item{};
  item.mask = TVIF_TEXT | TVIF_HANDLE;
  item.hItem = hItem;
  item.pszText = const_cast<LPTSTR>(lpszItem);
  return SetItem(&item);
}
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
  TVITEM item{};
  item.mask = TVIF_PARAM | TVIF_HANDLE;
  item.hItem = hItem;
  // As with list items, 0 stands for a failed look-up as well as for stored zero data.
  return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}
BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
  TVITEM item{};
  item.mask = TVIF_PARAM | TVIF_HANDLE;
  item.hItem = hItem;
  item.lParam = static_cast<LPARAM>(dwData);
  return SetItem(&item);
}
BOOL CTreeCtrl::GetItem(TVITEM* pItem) const
{
  return Send<BOOL>(this, TVM_GETITEMW, 0, Ptr(pItem));
}
BOOL CTreeCtrl::SetItem(TVITEM* pItem)
{
  return Send<BOOL>(this, TVM_SETITEMW, 0, Ptr(pItem));
}
BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
  return Send<BOOL>(this, TVM_ENSUREVISIBLE, 0, Ptr(hItem));
}
CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
  return WrapImageList(
      reinterpret_cast<HIMAGELIST>(Send(this, TVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType),
                                        Ptr(pImageList ? pImageList->m_hImageList : nullptr))));
}

// ----- CToolTipCtrl -----------------------------------------------------------------------------------
BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
  // A tip is a popup window and not a child, so pParentWnd becomes its owner and may be null.
  return CreateEx(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr);
}
// Builds the identity of a tool, the pair of hwnd and uId. Adding, deleting and changing text all
// use it, so a tool is found again only with the same pWnd and nIDTool it was added with.
void CToolTipCtrl::FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const
{
  ti = TOOLINFO{};
  ti.cbSize = sizeof(TOOLINFO);
  if (nIDTool == 0) {
    // The window itself is the tool, identified by its handle.
    ti.hwnd = ::GetParent(pWnd->m_hWnd);
    // TTF_IDISHWND tells the control that uId is a window handle and not a number.
    ti.uFlags = TTF_IDISHWND;
    ti.uId = reinterpret_cast<UINT_PTR>(pWnd->m_hWnd);
  } else {
    // Here the tool is an area inside pWnd, and nIDTool tells several areas of one window apart.
    ti.hwnd = pWnd->m_hWnd;
    ti.uId = nIDTool;
  }
}
BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  // The rectangle, in client coordinates of ti.hwnd, matters for a tool with an id; for a
  // whole-window tool the control ignores it.
  if (lpRectTool)
    ti.rect = *lpRectTool;
  ti.lpszText = const_cast<LPTSTR>(lpszText ? lpszText : L"");
  return Send<BOOL>(this, TTM_ADDTOOLW, 0, Ptr(&ti));
}
BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
  CString text;
  text.LoadString(nIDText);
  // Converting to the text overload keeps one place where tools are registered; `text` lives until
  // that call has returned.
  return AddTool(pWnd, text, lpRectTool, nIDTool);
}
void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
  TOOLINFO ti;
  // The identity is enough to delete a tool; neither text nor rectangle is needed.
  FillInToolInfo(ti, pWnd, nIDTool);
  Send(this, TTM_DELTOOLW, 0, Ptr(&ti));
}
void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.lpszText = const_cast<LPTSTR>(lpszText ? lpszText : L"");
  Send(this, TTM_UPDATETIPTEXTW, 0, Ptr(&ti));
}
void CToolTipCtrl::Activate(BOOL bActivate)
{
  Send(this, TTM_ACTIVATE, static_cast<WPARAM>(bActivate));
}
// FillInToolInfo does not set TTF_SUBCLASS, so the control does not watch the tools' mouse
// messages itself. The owner has to pass them on here, typically before dispatching them, or no
// tip appears.
void CToolTipCtrl::RelayEvent(LPMSG lpMsg)
{
  Send(this, TTM_RELAYEVENT, 0, Ptr(lpMsg));
}
void CToolTipCtrl::SetDelayTime(UINT nDelay)
{
  // The automatic setting derives all three times from one value: 500 gives 500 ms before the tip
  // shows, 5000 ms on display and 100 ms when moving to the next tool.
  Send(this, TTM_SETDELAYTIME, 0 /* TTDT_AUTOMATIC */, static_cast<LPARAM>(nDelay));
}
// Setting a width also lets tips break into several lines; -1 removes the limit. The previous
// width is returned.
int CToolTipCtrl::SetMaxTipWidth(int iWidth)
{
  return Send<int>(this, TTM_SETMAXTIPWIDTH, 0, iWidth);
}
int CToolTipCtrl::GetToolCount() const
{
  return Send<int>(this, TTM_GETTOOLCOUNT);
}
void CToolTipCtrl::Pop()
{
  Send(this, TTM_POP);
}
void CToolTipCtrl::Update()
{
  Send(this, TTM_UPDATE);
}

// ----- CRichEditCtrl ----------------------------------------------------------------------------------
BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  return CreateEx(0, RICHEDIT_CLASSW, L"", dwStyle | WS_CHILD, rect, pParentWnd, nID);
}
// Positions count characters, with the end not included; 0 and -1 select the whole text.
void CRichEditCtrl::SetSel(long nStartChar, long nEndChar)
{
  CHARRANGE cr{static_cast<LONG>(nStartChar), static_cast<LONG>(nEndChar)};
  SetSel(cr);
}
void CRichEditCtrl::SetSel(CHARRANGE& cr)
{
  Send(this, EM_EXSETSEL, 0, Ptr(&cr));
}
// With no selection both values are the caret position, so nStartChar equal to nEndChar means
// empty.
void CRichEditCtrl::GetSel(long& nStartChar, long& nEndChar) const
{
  CHARRANGE cr{};
  Send(this, EM_EXGETSEL, 0, Ptr(&cr));
  nStartChar = cr.cpMin;
  nEndChar = cr.cpMax;
}
void CRichEditCtrl::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo)
{
  // bCanUndo decides whether the user can undo the replacement. With an empty selection the text
  // is inserted at the caret.
  Send(this, EM_REPLACESEL, static_cast<WPARAM>(bCanUndo), Ptr(lpszNewText));
}
// A rich edit control sends most notifications, EN_CHANGE among them, only when their bits are set
// here. The old mask is returned, so a caller can silence events during a change and restore them
// afterwards.
DWORD CRichEditCtrl::SetEventMask(DWORD dwEventMask)
{
  return Send<DWORD>(this, EM_SETEVENTMASK, 0, static_cast<LPARAM>(dwEventMask));
}
DWORD CRichEditCtrl::GetEventMask() const
{
  return Send<DWORD>(this, EM_GETEVENTMASK);
}
BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& cf)
{
  // The control recognises the structure by its size, so this is filled in for the caller. The
  // caller still sets dwMask, which names the fields to apply.
  cf.cbSize = sizeof(CHARFORMAT);
  return Send<BOOL>(this, EM_SETCHARFORMAT, SCF_DEFAULT, Ptr(&cf));
}
BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& cf)
{
  cf.cbSize = sizeof(CHARFORMAT);
  return Send<BOOL>(this, EM_SETCHARFORMAT, SCF_SELECTION, Ptr(&cf));
}
// With bSysColor nonzero the system's window colour is used and cr is ignored. The previous colour
// is returned.
COLORREF CRichEditCtrl::SetBackgroundColor(BOOL bSysColor, COLORREF cr)
{
  return Send<COLORREF>(this, EM_SETBKGNDCOLOR, static_cast<WPARAM>(bSysColor), static_cast<LPARAM>(cr));
}
// The control calls the callback in `es` repeatedly for data until it reports none left. The
// result is a character count; an error from the callback is left in es.dwError, so check that
// after the call.
long CRichEditCtrl::StreamIn(int nFormat, EDITSTREAM& es)
{
  return Send<long>(this, EM_STREAMIN, static_cast<WPARAM>(nFormat), Ptr(&es));
}
long CRichEditCtrl::StreamOut(int nFormat, EDITSTREAM& es)
{
  return Send<long>(this, EM_STREAMOUT, static_cast<WPARAM>(nFormat), Ptr(&es));
}
void CRichEditCtrl::LimitText(long nChars)
{
  Send(this, EM_EXLIMITTEXT, 0, static_cast<LPARAM>(nChars));
}
BOOL CRichEditCtrl::SetReadOnly(BOOL bReadOnly)
{
  return Send<BOOL>(this, EM_SETREADONLY, static_cast<WPARAM>(bReadOnly));
}
int CRichEditCtrl::GetLineCount() const
{
  return Send<int>(this, EM_GETLINECOUNT);
}
void CRichEditCtrl::LineScroll(int nLines, int nChars)
{
  // The message takes its arguments the other way round from this method: characters in wParam,
  // lines in lParam.
  Send(this, EM_LINESCROLL, static_cast<WPARAM>(nChars), nLines);
}
long CRichEditCtrl::GetTextLength() const
{
  return Send<long>(this, WM_GETTEXTLENGTH);
}
void CRichEditCtrl::HideSelection(BOOL bHide, BOOL bPerm)
{
  Send(this, EM_HIDESELECTION, static_cast<WPARAM>(bHide), bPerm);
}

// ----- CDateTimeCtrl ----------------------------------------------------------------------------------
BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  return CreateEx(0, DATETIMEPICK_CLASSW, L"", dwStyle | WS_CHILD, rect, pParentWnd, nID);
}
BOOL CDateTimeCtrl::SetTime(const CTime* pTimeNew)
{
  SYSTEMTIME st{};
  // A null time means "no date", which the control accepts only with the DTS_SHOWNONE style.
  if (!pTimeNew)
    return Send<BOOL>(this, DTM_SETSYSTEMTIME, GDT_NONE, 0);
  // A time that cannot be converted is refused before anything is sent, so the control keeps its
  // date.
  if (!pTimeNew->GetAsSystemTime(st))
    return FALSE;
  return Send<BOOL>(this, DTM_SETSYSTEMTIME, GDT_VALID, Ptr(&st));
}
BOOL CDateTimeCtrl::SetTime(LPSYSTEMTIME pTimeNew)
{
  return Send<BOOL>(this, DTM_SETSYSTEMTIME, pTimeNew ? GDT_VALID : GDT_NONE, Ptr(pTimeNew));
}
DWORD CDateTimeCtrl::GetTime(CTime& timeDest) const
{
  SYSTEMTIME st{};
  const DWORD result = GetTime(&st);
  // timeDest is written only for a valid date. When the user has chosen no date it keeps its old
  // value, so callers must look at the result first.
  if (result == GDT_VALID)
    timeDest = CTime(st);
  return result;
}
DWORD CDateTimeCtrl::GetTime(LPSYSTEMTIME pTimeDest) const
{
  return Send<DWORD>(this, DTM_GETSYSTEMTIME, 0, Ptr(pTimeDest));
}
// A null format brings back the control's default display.
BOOL CDateTimeCtrl::SetFormat(LPCTSTR pstrFormat)
{
  return Send<BOOL>(this, DTM_SETFORMATW, 0, Ptr(pstrFormat));
}

// ----- CBitmapButton ----------------------------------------------------------------------------------
BOOL CBitmapButton::LoadBitmaps(UINT up, UINT sel, UINT focus, UINT disabled)
{
  // An id of 0 means the picture is not wanted and is passed as null. `up` gets no such test
  // because it is required.
  return LoadBitmaps(MAKEINTRESOURCE(up), sel ? MAKEINTRESOURCE(sel) : nullptr,
                     focus ? MAKEINTRESOURCE(focus) : nullptr,
                     disabled ? MAKEINTRESOURCE(disabled) : nullptr);
}
BOOL CBitmapButton::LoadBitmaps(LPCTSTR up, LPCTSTR sel, LPCTSTR focus, LPCTSTR disabled)
{
  // All four are released first, so pictures from an earlier call cannot mix with the new set, and
  // a failure of `up` leaves the button with none.
  m_bitmap.DeleteObject();
  m_bitmapSel.DeleteObject();
  m_bitmapFocus.DeleteObject();
  m_bitmapDisabled.DeleteObject();
  if (!m_bitmap.LoadBitmap(up))
    return FALSE;
  // A missing optional picture turns the result to FALSE but does not stop the others from
  // loading.
  BOOL all = TRUE;
  if (sel)
    all &= m_bitmapSel.LoadBitmap(sel);
  if (focus)
    all &= m_bitmapFocus.LoadBitmap(focus);
  if (disabled)
    all &= m_bitmapDisabled.LoadBitmap(disabled);
  return all;
}
BOOL CBitmapButton::AutoLoad(UINT nID, CWnd* pParent)
{
  // The bitmaps are named after the button's caption with "U", "D", "F" and "X" appended.
  if (!SubclassDlgItem(nID, pParent))
    return FALSE;
  CString name;
  GetWindowText(name);
  // Must come before the two loads below, since LoadBitmaps clears all four bitmaps. For the
  // caption "OK" it asks for OKU and OKD, and both must load for success.
  const BOOL loaded = LoadBitmaps(name + L"U", name + L"D", nullptr, nullptr);
  // The focus and disabled pictures are optional: their results are not counted, and DrawItem
  // shows the normal picture in their place.
  m_bitmapFocus.LoadBitmap(name + L"F");
  m_bitmapDisabled.LoadBitmap(name + L"X");
  // On failure the size is left alone, but the window stays subclassed.
  if (loaded)
    SizeToContent();
  return loaded;
}
void CBitmapButton::SizeToContent()
{
  // Resizes to the normal picture alone, so the other pictures should have the same size. The zero
  // position is ignored because of SWP_NOMOVE.
  BITMAP bm{};
  if (m_bitmap.GetBitmap(&bm))
    SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
  CBitmap* bitmap = &m_bitmap;
  // The first state that applies and has a picture wins, in the order pressed, focused, disabled.
  // A pressed button with focus but no pressed picture shows the focus picture; with neither it
  // shows the normal one.
  if ((lpDIS->itemState & ODS_SELECTED) && m_bitmapSel.m_hObject)
    bitmap = &m_bitmapSel;
  else if ((lpDIS->itemState & ODS_FOCUS) && m_bitmapFocus.m_hObject)
    bitmap = &m_bitmapFocus;
  else if ((lpDIS->itemState & ODS_DISABLED) && m_bitmapDisabled.m_hObject)
    bitmap = &m_bitmapDisabled;
  if (!bitmap->m_hObject)
    return;
  // A bitmap can be copied to the screen only from a DC it is selected into, hence the memory DC.
  CDC memDC;
  CDC* dc = CDC::FromHandle(lpDIS->hDC);
  memDC.CreateCompatibleDC(dc);
  CBitmap* old = memDC.SelectObject(bitmap);
  const CRect r(lpDIS->rcItem);
  // Copies without scaling from the picture's top left corner, so a button smaller than its
  // picture shows just part of it.
  dc->BitBlt(r.left, r.top, r.Width(), r.Height(), &memDC, 0, 0, SRCCOPY);
  // Puts the former bitmap back before memDC goes away; a bitmap still selected into a DC cannot
  // be deleted or selected into another.
  memDC.SelectObject(old);
}
