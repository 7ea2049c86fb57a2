// Thin wrappers of the standard and common controls: each member sends the control its
// message. Create makes the control as a child with the control's window class.
#pragma once

#include "platform/mfc/Wnd.h"

// The control's style decides what it shows, so SetBitmap needs an SS_BITMAP control and SetIcon
// an SS_ICON one. Both return the image shown before, which the caller may then have to free.
class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)
public:
  // Labels made without an ID all share the default, so pass a distinct ID for a control that is
  // to be found by ID later.
  BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);
  HBITMAP SetBitmap(HBITMAP hBitmap);
  HBITMAP GetBitmap() const;
  HICON SetIcon(HICON hIcon);
  HICON GetIcon() const;
};

class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)
public:
  BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // 0 is unchecked, 1 checked and 2 the indeterminate state of a three-state button.
  int GetCheck() const;
  void SetCheck(int nCheck);
  UINT GetState() const;
  // Changes the pushed look alone; the check state is left as it is and the parent gets no click.
  void SetState(BOOL bHighlight);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
  HBITMAP SetBitmap(HBITMAP hBitmap);
  HBITMAP GetBitmap() const;
  HICON SetIcon(HICON hIcon);
  HICON GetIcon() const;
  // Acts as a press and release by the user, so the parent receives BN_CLICKED.
  void Click();
  // Owner-drawn buttons draw themselves here (reflected WM_DRAWITEM).
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// Positions are zero-based character indexes. A selection runs from its start up to, but not
// including, its end, so 2 and 5 cover three characters.
class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // Packs the start into the low word and the end into the high word, so positions above 65535 do
  // not fit. Use the two-int form for long texts.
  DWORD GetSel() const;
  void GetSel(int& nStartChar, int& nEndChar) const;
  void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE);
  // 0 and -1 select the whole text; a start of -1 removes the selection. Unless bNoScroll is set,
  // the caret is scrolled into view.
  void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
  // With nothing selected the text goes in at the caret. By default the change cannot be undone.
  void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
  void Clear();
  void Copy();
  void Cut();
  void Paste();
  BOOL Undo();
  BOOL CanUndo() const;
  void EmptyUndoBuffer();
  BOOL SetReadOnly(BOOL bReadOnly = TRUE);
  // Tab stops in dialog units: the default (every 32), one stop repeated, or a list.
  void SetTabStops();
  BOOL SetTabStops(const int& cxEachStop);
  BOOL SetTabStops(int nTabStops, LPINT rgTabStops);
  void SetLimitText(UINT nMax);
  void LimitText(int nChars = 0);
  UINT GetLimitText() const;
  BOOL GetModify() const;
  void SetModify(BOOL bModified = TRUE);
  int GetLineCount() const;
  // The copied line has no terminating null, so use the returned count to find its end.
  int GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const;
  // -1 stands for the line that holds the caret.
  int LineIndex(int nLine = -1) const;
  int LineLength(int nLine = -1) const;
  int LineFromChar(int nIndex = -1) const;
  void LineScroll(int nLines, int nChars = 0);
  int GetFirstVisibleLine() const;
  // A character of 0 turns masking off and shows the text as typed.
  void SetPasswordChar(TCHAR ch);
  TCHAR GetPasswordChar() const;
  void GetRect(LPRECT lpRect) const;
};

class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetCount() const;
  int GetCurSel() const;
  // -1 clears the selection. The parent gets no CBN_SELCHANGE for a selection made by code.
  int SetCurSel(int nSelect);
  // Places the string in order when the box has CBS_SORT, so use the returned index. InsertString
  // ignores the sort style, and index -1 there appends.
  int AddString(LPCTSTR lpszString);
  int InsertString(int nIndex, LPCTSTR lpszString);
  int DeleteString(UINT nIndex);
  void ResetContent();
  // Matches the start of an item, ignoring case, and begins after nStartAfter, wrapping at the
  // end; -1 searches from the first item.
  int FindString(int nStartAfter, LPCTSTR lpszString) const;
  int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const;
  int SelectString(int nStartAfter, LPCTSTR lpszString);
  // The buffer must hold GetLBTextLen characters plus the terminating null.
  int GetLBText(int nIndex, LPTSTR lpszText) const;
  void GetLBText(int nIndex, CString& rString) const;
  int GetLBTextLen(int nIndex) const;
  DWORD_PTR GetItemData(int nIndex) const;
  int SetItemData(int nIndex, DWORD_PTR dwItemData);
  void* GetItemDataPtr(int nIndex) const;
  int SetItemDataPtr(int nIndex, void* pData);
  // Index -1 means the selection field instead of a list item.
  int GetItemHeight(int nIndex) const;
  int SetItemHeight(int nIndex, UINT cyItemHeight);
  void ShowDropDown(BOOL bShowIt = TRUE);
  BOOL GetDroppedState() const;
  void GetDroppedControlRect(LPRECT lprect) const;
  int SetDroppedWidth(UINT nWidth);
  BOOL LimitText(int nMaxChars);
  DWORD GetEditSel() const;
  BOOL SetEditSel(int nStartChar, int nEndChar);
};

// GetCurSel and SetCurSel serve single-selection lists. SetSel, GetSelCount and GetSelItems serve
// lists with a multiple-selection style and fail on the others.
class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int nSelect);
  int GetSel(int nIndex) const;
  // Index -1 applies bSelect to every item.
  int SetSel(int nIndex, BOOL bSelect = TRUE);
  int GetSelCount() const;
  int GetSelItems(int nMaxItems, LPINT rgIndex) const;
  int AddString(LPCTSTR lpszItem);
  int InsertString(int nIndex, LPCTSTR lpszItem);
  int DeleteString(UINT nIndex);
  void ResetContent();
  int FindString(int nStartAfter, LPCTSTR lpszItem) const;
  int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const;
  int SelectString(int nStartAfter, LPCTSTR lpszItem);
  int GetText(int nIndex, LPTSTR lpszBuffer) const;
  void GetText(int nIndex, CString& rString) const;
  int GetTextLen(int nIndex) const;
  DWORD_PTR GetItemData(int nIndex) const;
  int SetItemData(int nIndex, DWORD_PTR dwItemData);
  void* GetItemDataPtr(int nIndex) const;
  int SetItemDataPtr(int nIndex, void* pData);
  int GetTopIndex() const;
  int SetTopIndex(int nIndex);
  int GetCaretIndex() const;
  int SetCaretIndex(int nIndex, BOOL bScroll = TRUE);
  int GetItemHeight(int nIndex) const;
  int SetItemHeight(int nIndex, UINT cyItemHeight);

  // Owner-drawn lists draw and measure their items here (the parent's WM_DRAWITEM and
  // WM_MEASUREITEM come back to the list); both do nothing by default.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  // An override stores the item's height in itemHeight of the structure.
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetScrollPos() const;
  int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
  void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const;
  void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
  BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
  // nMask names the fields to fill in.
  BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
};

class CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // The limits are 16-bit; a range beyond 32767 needs SetRange32.
  void SetRange(short nLower, short nUpper);
  void SetRange32(int nLower, int nUpper);
  void GetRange(int& nLower, int& nUpper) const;
  int GetPos() const;
  int SetPos(int nPos);
  int OffsetPos(int nPos);
  int SetStep(int nStep);
  // Advances by the amount given to SetStep and starts over from the lower limit once the upper
  // one is passed.
  int StepIt();
  COLORREF SetBarColor(COLORREF clrBar);
  COLORREF SetBkColor(COLORREF clrNew);
};

class CSpinButtonCtrl : public CWnd {
  DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // The buddy is the window, often an edit control, whose text can follow the position. The
  // previous buddy is returned.
  CWnd* SetBuddy(CWnd* pWndBuddy);
  CWnd* GetBuddy() const;
  int SetPos(int nPos);
  int GetPos() const;
  int SetPos32(int nPos);
  int GetPos32(LPBOOL lpbError = nullptr) const;
  void SetRange(short nLower, short nUpper);
  // The lower limit may be the larger number; the up arrow still moves towards nUpper.
  void SetRange32(int nLower, int nUpper);
  void GetRange(int& lower, int& upper) const;
  void GetRange32(int& lower, int& upper) const;
  int SetBase(int nBase);
  UINT GetBase() const;
};

class CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetPos() const;
  void SetPos(int nPos);
  // Without bRedraw the new range takes effect at once but is not drawn until the next repaint.
  void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
  void GetRange(int& nMin, int& nMax) const;
  int GetRangeMin() const;
  int GetRangeMax() const;
  void SetRangeMin(int nMin, BOOL bRedraw = FALSE);
  void SetRangeMax(int nMax, BOOL bRedraw = FALSE);
  int SetPageSize(int nSize);
  int GetPageSize() const;
  int SetLineSize(int nSize);
  int GetLineSize() const;
  // Has an effect only on a slider with the TBS_AUTOTICKS style.
  void SetTicFreq(int nFreq);
  void ClearTics(BOOL bRedraw = FALSE);
  BOOL SetTic(int nTic);
};
