// Thin wrappers of the common controls (list view, tab, tree view, tool tips, rich edit,
// date-time picker), the image list and the bitmap button.
#pragma once

#include "platform/base/Collections.h"
#include "platform/base/WinTime.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/GdiObject.h"

// An image list owned by the object (destroyed with it unless detached).
class CImageList : public CObject {
public:
  CImageList() = default;
  ~CImageList() override;
  // Copying is deleted because two objects holding one handle would both destroy it.
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  // Null while the object holds no list. The conversion and GetSafeHandle lend the handle without
  // giving up ownership, so their callers must not destroy it.
  HIMAGELIST m_hImageList = nullptr;
  operator HIMAGELIST() const { return m_hImageList; }
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }
  BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
  BOOL Attach(HIMAGELIST hImageList);
  // The caller owns the returned handle and has to destroy it or attach it elsewhere.
  HIMAGELIST Detach();
  BOOL DeleteImageList();
  int GetImageCount() const;
  // Returns the index of the first new image, or -1 on failure. The bitmap is cut into images of
  // the list's width: with cx = 16, a strip 64 pixels wide adds four.
  int Add(CBitmap* pbmImage, CBitmap* pbmMask);
  int Add(CBitmap* pbmImage, COLORREF crMask);
  int Add(HICON hIcon);
  // Images after nImage move down by one, so indexes stored in items have to be adjusted. An index
  // of -1 removes every image.
  BOOL Remove(int nImage);
  COLORREF SetBkColor(COLORREF cr);
  BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
};

// The header of a report list: its items are the list's columns.
class CHeaderCtrl : public CWnd {
  DECLARE_DYNAMIC(CHeaderCtrl)
public:
  int GetItemCount() const;
  // The caller sets the mask in pHeaderItem first; it selects the fields that are read.
  BOOL GetItem(int nPos, HDITEM* pHeaderItem) const;
  BOOL SetItem(int nPos, HDITEM* pHeaderItem);
  BOOL GetItemRect(int nIndex, LPRECT lpRect) const;
  CImageList* SetImageList(CImageList* pImageList);
  CImageList* GetImageList() const;
};

// Rows and columns are addressed by zero-based position, and column 0 is the item's own label.
// InsertItem makes the row, then SetItemText fills its other columns. Inserting, deleting or
// sorting shifts positions, so a kept index can come to mean another row.
class CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)
public:
  // The header of a report list (null without one).
  CHeaderCtrl* GetHeaderCtrl() const;
  // The row count of a list whose rows the owner supplies (LVS_OWNERDATA).
  BOOL SetItemCountEx(int iCount, DWORD dwFlags = LVSICF_NOINVALIDATEALL);
  void SetItemCount(int nItems);
  BOOL GetColumn(int nCol, LVCOLUMN* pColumn) const;
  BOOL SetColumn(int nCol, const LVCOLUMN* pColumn);
  CEdit* GetEditControl() const;
  CImageList* GetImageList(int nImageListType) const;
  // With subitem 0 and LVIR_BOUNDS the rectangle covers the whole row, not just the first column;
  // LVIR_LABEL gives the label alone.
  BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const;
  BOOL Scroll(CSize size);
  int GetTopIndex() const;
  int GetCountPerPage() const;
  // Both ends are included. The rows are only marked for repainting, which happens with the next
  // WM_PAINT.
  BOOL RedrawItems(int nFirst, int nLast);
  // An owner-drawn list (LVS_OWNERDRAWFIXED) draws its rows here when its message map takes the
  // reflected WM_DRAWITEM (ON_WM_DRAWITEM_REFLECT).
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // A width or subitem of -1 means that the value is not given.
  int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                   int nSubItem = -1);
  int InsertColumn(int nCol, const LVCOLUMN* pColumn);
  BOOL DeleteColumn(int nCol);
  int GetColumnWidth(int nCol) const;
  BOOL SetColumnWidth(int nCol, int cx);
  // Use the returned index for later calls on the row: a sorted list may place it somewhere other
  // than nItem. It is -1 on failure.
  int InsertItem(int nItem, LPCTSTR lpszItem);
  int InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
  int InsertItem(const LVITEM* pItem);
  BOOL DeleteItem(int nItem);
  BOOL DeleteAllItems();
  int GetItemCount() const;
  BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
  CString GetItemText(int nItem, int nSubItem) const;
  BOOL GetItem(LVITEM* pItem) const;
  BOOL SetItem(const LVITEM* pItem);
  BOOL SetItemData(int nItem, DWORD_PTR dwData);
  DWORD_PTR GetItemData(int nItem) const;
  // Only the bits in nMask change: state 0 with mask LVIS_SELECTED deselects the row and leaves
  // its focus alone.
  BOOL SetItemState(int nItem, UINT nState, UINT nMask);
  UINT GetItemState(int nItem, UINT nMask) const;
  // The search starts after nItem, so -1 includes row 0, and the result is -1 when nothing more
  // matches. Feeding each result back in walks all matches.
  int GetNextItem(int nItem, int nFlags) const;
  UINT GetSelectedCount() const;
  int GetSelectionMark() const;
  int SetSelectionMark(int iIndex);
  // Null when nothing is selected. GetNextSelectedItem returns the current row and advances pos,
  // which becomes null after the last one.
  POSITION GetFirstSelectedItemPosition() const;
  int GetNextSelectedItem(POSITION& pos) const;
  BOOL EnsureVisible(int nItem, BOOL bPartialOK);
  DWORD SetExtendedStyle(DWORD dwNewStyle);
  DWORD GetExtendedStyle() const;
  CImageList* SetImageList(CImageList* pImageList, int nImageListType);
  int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
  int HitTest(LVHITTESTINFO* pHitTestInfo) const;
  int SubItemHitTest(LVHITTESTINFO* pInfo);
  BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
  CEdit* EditLabel(int nItem);
  BOOL SetBkColor(COLORREF cr);
  BOOL SetTextColor(COLORREF cr);
  BOOL SetTextBkColor(COLORREF cr);
  // The callback compares the two rows' item data, not their indexes, so SetItemData has to come
  // first. dwData reaches it as the third argument.
  BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);
};

class CTabCtrl : public CWnd {
  DECLARE_DYNAMIC(CTabCtrl)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  LONG InsertItem(int nItem, LPCTSTR lpszItem);
  LONG InsertItem(int nItem, TCITEM* pTabCtrlItem);
  BOOL DeleteItem(int nItem);
  BOOL DeleteAllItems();
  int GetItemCount() const;
  BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const;
  BOOL SetItem(int nItem, TCITEM* pTabCtrlItem);
  int GetCurSel() const;
  // Selecting a tab from code sends no TCN_SELCHANGE, so the caller has to switch the visible page
  // itself.
  int SetCurSel(int nItem);
  BOOL GetItemRect(int nItem, LPRECT lpRect) const;
  // Converts in place: FALSE turns the control's rectangle into the page area inside it, TRUE
  // turns a page area into the control size it needs.
  void AdjustRect(BOOL bLarger, LPRECT lpRect);
  CImageList* SetImageList(CImageList* pImageList);
  // An owner-drawn tab control (TCS_OWNERDRAWFIXED) draws each item here: the parent's
  // WM_DRAWITEM comes back to the control object. The default draws nothing.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// Items are known by handle instead of position. A handle stays valid while other items come and
// go, and ends when its item or an ancestor is deleted.
class CTreeCtrl : public CWnd {
  DECLARE_DYNAMIC(CTreeCtrl)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
  HTREEITEM InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                       HTREEITEM hInsertAfter = TVI_LAST);
  HTREEITEM InsertItem(TVINSERTSTRUCT* lpInsertStruct);
  BOOL DeleteItem(HTREEITEM hItem);
  BOOL DeleteAllItems();
  UINT GetCount() const;
  BOOL Expand(HTREEITEM hItem, UINT nCode);
  HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
  HTREEITEM GetChildItem(HTREEITEM hItem) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const;
  HTREEITEM GetParentItem(HTREEITEM hItem) const;
  HTREEITEM GetRootItem() const;
  HTREEITEM GetSelectedItem() const;
  BOOL SelectItem(HTREEITEM hItem);
  BOOL ItemHasChildren(HTREEITEM hItem) const;
  CString GetItemText(HTREEITEM hItem) const;
  BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem);
  DWORD_PTR GetItemData(HTREEITEM hItem) const;
  BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
  BOOL GetItem(TVITEM* pItem) const;
  BOOL SetItem(TVITEM* pItem);
  BOOL EnsureVisible(HTREEITEM hItem);
  CImageList* SetImageList(CImageList* pImageList, int nImageListType);
};

class CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)
public:
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
  // pWnd and nIDTool together identify a tool, so DelTool and UpdateTipText need the same pair
  // that was given here.
  BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText = nullptr, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
  void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  void Activate(BOOL bActivate);
  // The tip sees the mouse only through messages passed on here, usually from the parent's
  // PreTranslateMessage.
  void RelayEvent(LPMSG lpMsg);
  void SetDelayTime(UINT nDelay);
  int SetMaxTipWidth(int iWidth);
  int GetToolCount() const;
  void Pop();
  void Update();

private:
  void FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const;
};

class CRichEditCtrl : public CWnd {
  DECLARE_DYNAMIC(CRichEditCtrl)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // The range 0 to -1 selects the whole text.
  void SetSel(long nStartChar, long nEndChar);
  void SetSel(CHARRANGE& cr);
  void GetSel(long& nStartChar, long& nEndChar) const;
  void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
  // A rich edit control sends notifications such as EN_CHANGE only after the mask asks for them.
  DWORD SetEventMask(DWORD dwEventMask);
  DWORD GetEventMask() const;
  BOOL SetDefaultCharFormat(CHARFORMAT& cf);
  BOOL SetSelectionCharFormat(CHARFORMAT& cf);
  COLORREF SetBackgroundColor(BOOL bSysColor, COLORREF cr);
  // The callback in es is called repeatedly until it supplies no more bytes; its failure is
  // reported in es.dwError.
  long StreamIn(int nFormat, EDITSTREAM& es);
  long StreamOut(int nFormat, EDITSTREAM& es);
  void LimitText(long nChars = 0);
  BOOL SetReadOnly(BOOL bReadOnly = TRUE);
  int GetLineCount() const;
  void LineScroll(int nLines, int nChars = 0);
  long GetTextLength() const;
  void HideSelection(BOOL bHide, BOOL bPerm);
};

class CDateTimeCtrl : public CWnd {
  DECLARE_DYNAMIC(CDateTimeCtrl)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL SetTime(const CTime* pTimeNew);
  BOOL SetTime(const CTime& timeNew) { return SetTime(&timeNew); }
  // Calling SetTime with no argument picks this overload and passes null, which means "no date" on
  // a control with DTS_SHOWNONE. A literal nullptr would be ambiguous with the CTime pointer
  // overload.
  BOOL SetTime(LPSYSTEMTIME pTimeNew = nullptr);
  // Check for GDT_VALID before using timeDest; a control with its box unchecked reports GDT_NONE.
  DWORD GetTime(CTime& timeDest) const;
  DWORD GetTime(LPSYSTEMTIME pTimeDest) const;
  BOOL SetFormat(LPCTSTR pstrFormat);
};

// A button drawn from up to four bitmaps (up, down, focused, disabled).
class CBitmapButton : public CButton {
  DECLARE_DYNAMIC(CBitmapButton)
public:
  BOOL LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel = 0, UINT nIDBitmapResourceFocus = 0,
                   UINT nIDBitmapResourceDisabled = 0);
  BOOL LoadBitmaps(LPCTSTR lpszBitmapResource, LPCTSTR lpszBitmapResourceSel = nullptr,
                   LPCTSTR lpszBitmapResourceFocus = nullptr, LPCTSTR lpszBitmapResourceDisabled = nullptr);
  BOOL AutoLoad(UINT nID, CWnd* pParent);
  // Takes its size from the loaded bitmap, so LoadBitmaps has to come first.
  void SizeToContent();
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

  CBitmap m_bitmap;
  CBitmap m_bitmapSel;
  CBitmap m_bitmapFocus;
  CBitmap m_bitmapDisabled;
};
