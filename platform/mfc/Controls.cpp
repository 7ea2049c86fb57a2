/*
 * Wraps the standard Windows controls as thin classes over window messages. Each Create passes its
 * window class name to CreateControl, and nearly all other methods pack their arguments into
 * WPARAM and LPARAM and go through Send to the window in m_hWnd. The state lives in the control
 * and not in these objects, so the calls work only while the window exists. Owner-draw requests
 * travel the other way: OnChildNotify hands them to DrawItem or MeasureItem. Error results such as
 * CB_ERR and LB_ERR mostly reach the caller unchanged.
 */
#include "platform/mfc/Controls.h"

#include "platform/mfc/Dc.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

namespace {

// SendMessageW returns only after the control has answered, so pointers to a caller's locals stay
// valid for the whole call. R narrows the result; keep the default LRESULT for handles, since an
// int would drop the upper half of a 64-bit value.
template <class R = LRESULT> R Send(const CWnd* w, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
  return static_cast<R>(::SendMessageW(w->m_hWnd, message, wParam, lParam));
}

LPARAM Text(LPCTSTR text)
{
  return reinterpret_cast<LPARAM>(text);
}

// WS_CHILD is added here, so callers can leave it out. WS_VISIBLE is not, and a control made
// without it stays hidden until it is shown.
BOOL CreateControl(CWnd* w, LPCTSTR className, LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent,
                   UINT id)
{
  return w->CreateEx(0, className, text, style | WS_CHILD, rect, parent, id);
}

} // namespace

// ----- CStatic ----------------------------------------------------------------------------------------
BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  return CreateControl(this, L"Static", lpszText, dwStyle, rect, pParentWnd, nID);
}
// The image type goes in WPARAM and the handle in LPARAM. The result is the image that was set
// before, or null.
HBITMAP CStatic::SetBitmap(HBITMAP h)
{
  return reinterpret_cast<HBITMAP>(Send(this, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(h)));
}
HBITMAP CStatic::GetBitmap() const
{
  return reinterpret_cast<HBITMAP>(Send(this, STM_GETIMAGE, IMAGE_BITMAP));
}
// STM_SETICON carries no image type, so the icon itself goes in WPARAM, unlike the handle in
// SetBitmap.
HICON CStatic::SetIcon(HICON h)
{
  return reinterpret_cast<HICON>(Send(this, STM_SETICON, reinterpret_cast<WPARAM>(h)));
}
HICON CStatic::GetIcon() const
{
  return reinterpret_cast<HICON>(Send(this, STM_GETICON));
}

// ----- CButton ----------------------------------------------------------------------------------------
BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  return CreateControl(this, L"Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
}
int CButton::GetCheck() const
{
  return Send<int>(this, BM_GETCHECK);
}
void CButton::SetCheck(int nCheck)
{
  Send(this, BM_SETCHECK, static_cast<WPARAM>(nCheck));
}
UINT CButton::GetState() const
{
  return Send<UINT>(this, BM_GETSTATE);
}
// Changes only the pressed look, as if the mouse were held down on the button. The check mark
// belongs to SetCheck, and no BN_CLICKED is sent.
void CButton::SetState(BOOL bHighlight)
{
  Send(this, BM_SETSTATE, static_cast<WPARAM>(bHighlight));
}
// The low word of a window style belongs to the window class, here the BS_ bits; the mask drops
// the WS_ bits above it. A style of 0x50010003 gives 0x0003, which is BS_AUTOCHECKBOX.
UINT CButton::GetButtonStyle() const
{
  return GetStyle() & 0xFFFF;
}
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw)
{
  Send(this, BM_SETSTYLE, nStyle, bRedraw);
}
HBITMAP CButton::SetBitmap(HBITMAP h)
{
  return reinterpret_cast<HBITMAP>(Send(this, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(h)));
}
HBITMAP CButton::GetBitmap() const
{
  return reinterpret_cast<HBITMAP>(Send(this, BM_GETIMAGE, IMAGE_BITMAP));
}
HICON CButton::SetIcon(HICON h)
{
  return reinterpret_cast<HICON>(Send(this, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(h)));
}
HICON CButton::GetIcon() const
{
  return reinterpret_cast<HICON>(Send(this, BM_GETIMAGE, IMAGE_ICON));
}
// Simulates a press and release, so the parent's BN_CLICKED handling has run by the time this
// returns.
void CButton::Click()
{
  Send(this, BM_CLICK);
}
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}
// Takes the button's own WM_DRAWITEM and gives everything else to the base class. LPARAM points to
// a structure that is valid only during the message, so DrawItem must not keep the pointer.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  if (message != WM_DRAWITEM)
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  // pResult may be null; when it is not, it receives the message's result, while the return value
  // says that the message was handled.
  if (pResult)
    *pResult = TRUE;
  return TRUE;
}

// ----- CEdit ------------------------------------------------------------------------------------------
BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  return CreateControl(this, L"Edit", L"", dwStyle, rect, pParentWnd, nID);
}
// The start is in the low word and the end, one past the last selected character, in the high
// word: with characters 2 to 4 selected the result is 0x00050002. Positions above 65535 do not
// fit; the overload with two ints gets 32-bit values.
DWORD CEdit::GetSel() const
{
  return Send<DWORD>(this, EM_GETSEL);
}
void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
  DWORD start = 0, end = 0;
  Send(this, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  nStartChar = static_cast<int>(start);
  nEndChar = static_cast<int>(end);
}
void CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll)
{
  // The high word is sign-extended so that 0xFFFF arrives as -1, which means the end of the text.
  // 0xFFFF0000 thus becomes start 0 and end -1 and selects everything; without the cast the end
  // would be position 65535.
  Send(this, EM_SETSEL, LOWORD(dwSelection), static_cast<SHORT>(HIWORD(dwSelection)));
  // EM_SETSEL does not scroll, so the caret can lie outside the view until EM_SCROLLCARET is sent.
  if (!bNoScroll)
    Send(this, EM_SCROLLCARET);
}
// A start of -1 removes the selection, and 0 with -1 selects all the text. Both values widen with
// their sign, so -1 keeps its meaning in 64-bit builds.
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll)
{
  Send(this, EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
  if (!bNoScroll)
    Send(this, EM_SCROLLCARET);
}
void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo)
{
  Send(this, EM_REPLACESEL, static_cast<WPARAM>(bCanUndo), Text(lpszNewText));
}
void CEdit::Clear()
{
  Send(this, WM_CLEAR);
}
void CEdit::Copy()
{
  Send(this, WM_COPY);
}
void CEdit::Cut()
{
  Send(this, WM_CUT);
}
void CEdit::Paste()
{
  Send(this, WM_PASTE);
}
BOOL CEdit::Undo()
{
  return Send<BOOL>(this, EM_UNDO);
}
BOOL CEdit::CanUndo() const
{
  return Send<BOOL>(this, EM_CANUNDO);
}
void CEdit::EmptyUndoBuffer()
{
  Send(this, EM_EMPTYUNDOBUFFER);
}
BOOL CEdit::SetReadOnly(BOOL bReadOnly)
{
  return Send<BOOL>(this, EM_SETREADONLY, static_cast<WPARAM>(bReadOnly));
}
// Sending no stops puts the control's default spacing back.
void CEdit::SetTabStops()
{
  Send<BOOL>(this, EM_SETTABSTOPS, 0, 0);
}
// A count of 1 makes the control repeat this one distance across the line. Distances are in dialog
// units, not pixels or characters.
BOOL CEdit::SetTabStops(const int& cxEachStop)
{
  return Send<BOOL>(this, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&cxEachStop));
}
// rgTabStops must hold at least nTabStops entries. The control does not repaint for new stops, so
// text already on screen needs an Invalidate to show them.
BOOL CEdit::SetTabStops(int nTabStops, LPINT rgTabStops)
{
  return Send<BOOL>(this, EM_SETTABSTOPS, static_cast<WPARAM>(nTabStops),
                    reinterpret_cast<LPARAM>(rgTabStops));
}
// Sends the same message as LimitText. The limit applies to what the user enters; text that is
// already there or is set by the program is not cut. A value of 0 selects the control's own
// maximum.
void CEdit::SetLimitText(UINT nMax)
{
  Send(this, EM_LIMITTEXT, nMax);
}
void CEdit::LimitText(int nChars)
{
  Send(this, EM_LIMITTEXT, static_cast<WPARAM>(nChars));
}
UINT CEdit::GetLimitText() const
{
  return Send<UINT>(this, EM_GETLIMITTEXT);
}
BOOL CEdit::GetModify() const
{
  return Send<BOOL>(this, EM_GETMODIFY);
}
void CEdit::SetModify(BOOL bModified)
{
  Send(this, EM_SETMODIFY, static_cast<WPARAM>(bModified));
}
int CEdit::GetLineCount() const
{
  return Send<int>(this, EM_GETLINECOUNT);
}
// Returns the number of characters copied, or 0 for a line that does not exist. The control adds
// no terminator: for a line "abc" and a buffer of 10 the result is 3, and the caller has to end
// the string at index 3.
int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const
{
  // A buffer without a single element has no room even for the size written below.
  if (nMaxLength <= 0)
    return 0;
  // The first WORD of the buffer carries its size, as the edit control reads it.
  lpszBuffer[0] = static_cast<TCHAR>(nMaxLength);
  return Send<int>(this, EM_GETLINE, static_cast<WPARAM>(nIndex), Text(lpszBuffer));
}
// Gives the index of the line's first character, or -1 for a line past the end. Passing -1 asks
// for the line with the caret.
int CEdit::LineIndex(int nLine) const
{
  return Send<int>(this, EM_LINEINDEX, static_cast<WPARAM>(nLine));
}
// EM_LINELENGTH takes a character index, whatever the parameter's name suggests, and measures the
// line that holds it. With the lines "abc" and "de", the second starts at index 5 because CR and
// LF count; passing LineIndex(1), which is 5, gives 2, while passing 1 gives 3.
int CEdit::LineLength(int nLine) const
{
  return Send<int>(this, EM_LINELENGTH, static_cast<WPARAM>(nLine));
}
int CEdit::LineFromChar(int nIndex) const
{
  return Send<int>(this, EM_LINEFROMCHAR, static_cast<WPARAM>(nIndex));
}
void CEdit::LineScroll(int nLines, int nChars)
{
  // The message wants the horizontal distance in WPARAM and the vertical one in LPARAM, the
  // reverse of the parameter order.
  Send(this, EM_LINESCROLL, static_cast<WPARAM>(nChars), nLines);
}
int CEdit::GetFirstVisibleLine() const
{
  return Send<int>(this, EM_GETFIRSTVISIBLELINE);
}
// A zero character removes the mask, and the text shows as typed.
void CEdit::SetPasswordChar(TCHAR ch)
{
  Send(this, EM_SETPASSWORDCHAR, static_cast<WPARAM>(ch));
}
TCHAR CEdit::GetPasswordChar() const
{
  return Send<TCHAR>(this, EM_GETPASSWORDCHAR);
}
// This is the rectangle the text is formatted in, which can be smaller or larger than the client
// area.
void CEdit::GetRect(LPRECT lpRect) const
{
  Send(this, EM_GETRECT, 0, reinterpret_cast<LPARAM>(lpRect));
}

// ----- CComboBox --------------------------------------------------------------------------------------
BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  return CreateControl(this, L"ComboBox", L"", dwStyle, rect, pParentWnd, nID);
}
int CComboBox::GetCount() const
{
  return Send<int>(this, CB_GETCOUNT);
}
int CComboBox::GetCurSel() const
{
  return Send<int>(this, CB_GETCURSEL);
}
// An index of -1 clears the selection and still returns CB_ERR, so that result alone does not mean
// failure. Setting the selection this way sends no CBN_SELCHANGE to the parent.
int CComboBox::SetCurSel(int nSelect)
{
  return Send<int>(this, CB_SETCURSEL, static_cast<WPARAM>(nSelect));
}
// With CBS_SORT the string lands at its sorted place, so use the returned index for SetItemData
// and not the last one. InsertString does not sort, and takes -1 for the end of the list.
int CComboBox::AddString(LPCTSTR s)
{
  return Send<int>(this, CB_ADDSTRING, 0, Text(s));
}
int CComboBox::InsertString(int nIndex, LPCTSTR s)
{
  return Send<int>(this, CB_INSERTSTRING, static_cast<WPARAM>(nIndex), Text(s));
}
// Returns how many items are left, not the deleted index; the items after it move down by one.
int CComboBox::DeleteString(UINT nIndex)
{
  return Send<int>(this, CB_DELETESTRING, nIndex);
}
void CComboBox::ResetContent()
{
  Send(this, CB_RESETCONTENT);
}
// Matches the start of an item without regard to case. The search begins after nStartAfter and
// wraps round to the top; -1 searches from the first item. FindStringExact wants the whole text to
// match, also without regard to case.
int CComboBox::FindString(int nStartAfter, LPCTSTR s) const
{
  return Send<int>(this, CB_FINDSTRING, static_cast<WPARAM>(nStartAfter), Text(s));
}
int CComboBox::FindStringExact(int nIndexStart, LPCTSTR s) const
{
  return Send<int>(this, CB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), Text(s));
}
int CComboBox::SelectString(int nStartAfter, LPCTSTR s)
{
  return Send<int>(this, CB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), Text(s));
}
// lpszText must have room for GetLBTextLen(nIndex) + 1 characters, as the message carries no
// buffer size.
int CComboBox::GetLBText(int nIndex, LPTSTR lpszText) const
{
  return Send<int>(this, CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszText));
}
void CComboBox::GetLBText(int nIndex, CString& rString) const
{
  const int length = GetLBTextLen(nIndex);
  // A bad index has to stop here: CB_ERR is -1 and would otherwise be used as a buffer length.
  if (length == CB_ERR) {
    rString.Empty();
    return;
  }
  // GetBufferSetLength leaves room for the terminator that the control writes after the text.
  // ReleaseBuffer then takes the length from that terminator, and has to run before the string is
  // used again.
  GetLBText(nIndex, rString.GetBufferSetLength(length));
  rString.ReleaseBuffer();
}
int CComboBox::GetLBTextLen(int nIndex) const
{
  return Send<int>(this, CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex));
}
// For a bad index CB_ERR widens to a value with all bits set, the same as a stored -1.
// GetItemDataPtr passes it on, so its error result is not a null pointer.
DWORD_PTR CComboBox::GetItemData(int nIndex) const
{
  return Send<DWORD_PTR>(this, CB_GETITEMDATA, static_cast<WPARAM>(nIndex));
}
int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
  return Send<int>(this, CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData));
}
void* CComboBox::GetItemDataPtr(int nIndex) const
{
  return reinterpret_cast<void*>(GetItemData(nIndex));
}
int CComboBox::SetItemDataPtr(int nIndex, void* pData)
{
  return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData));
}
int CComboBox::GetItemHeight(int nIndex) const
{
  return Send<int>(this, CB_GETITEMHEIGHT, static_cast<WPARAM>(nIndex));
}
// An index of -1 sets the height of the selection field instead of that of the list items.
int CComboBox::SetItemHeight(int nIndex, UINT cy)
{
  return Send<int>(this, CB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex), cy);
}
void CComboBox::ShowDropDown(BOOL bShowIt)
{
  Send(this, CB_SHOWDROPDOWN, static_cast<WPARAM>(bShowIt));
}
BOOL CComboBox::GetDroppedState() const
{
  return Send<BOOL>(this, CB_GETDROPPEDSTATE);
}
// The rectangle is in screen coordinates and describes the combo box with its list dropped down.
void CComboBox::GetDroppedControlRect(LPRECT r) const
{
  Send(this, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(r));
}
int CComboBox::SetDroppedWidth(UINT nWidth)
{
  return Send<int>(this, CB_SETDROPPEDWIDTH, nWidth);
}
BOOL CComboBox::LimitText(int nMaxChars)
{
  return Send<BOOL>(this, CB_LIMITTEXT, static_cast<WPARAM>(nMaxChars));
}
DWORD CComboBox::GetEditSel() const
{
  return Send<DWORD>(this, CB_GETEDITSEL);
}
// Start and end share one LPARAM with 16 bits each, start in the low word. SetEditSel(2, 5) sends
// 0x00050002, and SetEditSel(0, -1) sends 0xFFFF0000, where the end 0xFFFF stands for the end of
// the text.
BOOL CComboBox::SetEditSel(int nStartChar, int nEndChar)
{
  return Send<BOOL>(
      this, CB_SETEDITSEL, 0,
      static_cast<LPARAM>(MAKELONG(static_cast<WORD>(nStartChar), static_cast<WORD>(nEndChar))));
}

// ----- CListBox ---------------------------------------------------------------------------------------
void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// Works as in CButton, with WM_MEASUREITEM as a second request. The MeasureItem above writes
// nothing, so the item height stays as it came in the structure.
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  if (message == WM_DRAWITEM)
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  else if (message == WM_MEASUREITEM)
    MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
  else
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  if (pResult)
    *pResult = TRUE;
  return TRUE;
}
BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  return CreateControl(this, L"ListBox", L"", dwStyle, rect, pParentWnd, nID);
}
int CListBox::GetCount() const
{
  return Send<int>(this, LB_GETCOUNT);
}
int CListBox::GetCurSel() const
{
  return Send<int>(this, LB_GETCURSEL);
}
// Meant for single-selection lists; a multiple-selection list answers LB_ERR and needs SetSel. As
// in the combo box, -1 clears the selection and also returns LB_ERR.
int CListBox::SetCurSel(int nSelect)
{
  return Send<int>(this, LB_SETCURSEL, static_cast<WPARAM>(nSelect));
}
int CListBox::GetSel(int nIndex) const
{
  return Send<int>(this, LB_GETSEL, static_cast<WPARAM>(nIndex));
}
// The flag travels in WPARAM and the index in LPARAM, the reverse of the parameter order. An index
// of -1 selects or clears all items of a multiple-selection list.
int CListBox::SetSel(int nIndex, BOOL bSelect)
{
  return Send<int>(this, LB_SETSEL, static_cast<WPARAM>(bSelect), nIndex);
}
int CListBox::GetSelCount() const
{
  return Send<int>(this, LB_GETSELCOUNT);
}
// rgIndex needs room for nMaxItems ints. The result is the number stored, or LB_ERR for a
// single-selection list.
int CListBox::GetSelItems(int nMaxItems, LPINT rgIndex) const
{
  return Send<int>(this, LB_GETSELITEMS, static_cast<WPARAM>(nMaxItems), reinterpret_cast<LPARAM>(rgIndex));
}
int CListBox::AddString(LPCTSTR s)
{
  return Send<int>(this, LB_ADDSTRING, 0, Text(s));
}
int CListBox::InsertString(int nIndex, LPCTSTR s)
{
  return Send<int>(this, LB_INSERTSTRING, static_cast<WPARAM>(nIndex), Text(s));
}
int CListBox::DeleteString(UINT nIndex)
{
  return Send<int>(this, LB_DELETESTRING, nIndex);
}
void CListBox::ResetContent()
{
  Send(this, LB_RESETCONTENT);
}
int CListBox::FindString(int nStartAfter, LPCTSTR s) const
{
  return Send<int>(this, LB_FINDSTRING, static_cast<WPARAM>(nStartAfter), Text(s));
}
int CListBox::FindStringExact(int nIndexStart, LPCTSTR s) const
{
  return Send<int>(this, LB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), Text(s));
}
int CListBox::SelectString(int nStartAfter, LPCTSTR s)
{
  return Send<int>(this, LB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), Text(s));
}
int CListBox::GetText(int nIndex, LPTSTR lpszBuffer) const
{
  return Send<int>(this, LB_GETTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer));
}
// Measures first, because the raw overload has no size limit, and empties rString for a bad index
// so that no old text is left in it.
void CListBox::GetText(int nIndex, CString& rString) const
{
  const int length = GetTextLen(nIndex);
  if (length == LB_ERR) {
    rString.Empty();
    return;
  }
  GetText(nIndex, rString.GetBufferSetLength(length));
  rString.ReleaseBuffer();
}
int CListBox::GetTextLen(int nIndex) const
{
  return Send<int>(this, LB_GETTEXTLEN, static_cast<WPARAM>(nIndex));
}
DWORD_PTR CListBox::GetItemData(int nIndex) const
{
  return Send<DWORD_PTR>(this, LB_GETITEMDATA, static_cast<WPARAM>(nIndex));
}
int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
  return Send<int>(this, LB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData));
}
void* CListBox::GetItemDataPtr(int nIndex) const
{
  return reinterpret_cast<void*>(GetItemData(nIndex));
}
int CListBox::SetItemDataPtr(int nIndex, void* pData)
{
  return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData));
}
int CListBox::GetTopIndex() const
{
  return Send<int>(this, LB_GETTOPINDEX);
}
int CListBox::SetTopIndex(int nIndex)
{
  return Send<int>(this, LB_SETTOPINDEX, static_cast<WPARAM>(nIndex));
}
int CListBox::GetCaretIndex() const
{
  return Send<int>(this, LB_GETCARETINDEX);
}
// With bScroll FALSE the list scrolls until the item is fully visible; with TRUE a partly visible
// item is enough.
int CListBox::SetCaretIndex(int nIndex, BOOL bScroll)
{
  return Send<int>(this, LB_SETCARETINDEX, static_cast<WPARAM>(nIndex), bScroll);
}
int CListBox::GetItemHeight(int nIndex) const
{
  return Send<int>(this, LB_GETITEMHEIGHT, static_cast<WPARAM>(nIndex));
}
int CListBox::SetItemHeight(int nIndex, UINT cy)
{
  return Send<int>(this, LB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex), cy);
}

// ----- CScrollBar -------------------------------------------------------------------------------------
BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  return CreateControl(this, L"ScrollBar", L"", dwStyle, rect, pParentWnd, nID);
}
int CScrollBar::GetScrollPos() const
{
  return Send<int>(this, SBM_GETPOS);
}
// Returns the position from before the call.
int CScrollBar::SetScrollPos(int nPos, BOOL bRedraw)
{
  return Send<int>(this, SBM_SETPOS, static_cast<WPARAM>(nPos), bRedraw);
}
void CScrollBar::GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const
{
  Send(this, SBM_GETRANGE, reinterpret_cast<WPARAM>(lpMinPos), reinterpret_cast<LPARAM>(lpMaxPos));
}
void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw)
{
  // SBM_SETRANGE leaves the old picture on screen, so a repaint needs the other message; neither
  // has a spare parameter for the flag.
  Send(this, bRedraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(nMinPos), nMaxPos);
}
BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO info, BOOL bRedraw)
{
  // Windows checks cbSize before it reads the rest, so it is filled in here, in the caller's own
  // structure. The caller still has to set fMask.
  info->cbSize = sizeof(SCROLLINFO);
  Send(this, SBM_SETSCROLLINFO, static_cast<WPARAM>(bRedraw), reinterpret_cast<LPARAM>(info));
  // SBM_SETSCROLLINFO answers with the scroll box position, which can be 0, so its result cannot
  // serve as a success flag.
  return TRUE;
}
BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT nMask)
{
  info->cbSize = sizeof(SCROLLINFO);
  // Only the fields named by nMask are filled in; the others keep what the caller had in them.
  info->fMask = nMask;
  return Send<BOOL>(this, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info));
}

// ----- CProgressCtrl ----------------------------------------------------------------------------------
BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  return CreateControl(this, PROGRESS_CLASS, L"", dwStyle, rect, pParentWnd, nID);
}
// The lower limit goes in the low word and the upper in the high word, so (0, 100) sends
// 0x00640000. The casts to WORD keep the sign bits of a negative lower limit out of the upper one.
// SetRange32 takes limits beyond 16 bits.
void CProgressCtrl::SetRange(short nLower, short nUpper)
{
  Send(this, PBM_SETRANGE, 0,
       static_cast<LPARAM>(MAKELONG(static_cast<WORD>(nLower), static_cast<WORD>(nUpper))));
}
void CProgressCtrl::SetRange32(int nLower, int nUpper)
{
  Send(this, PBM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper);
}
// TRUE asks for the low limit and FALSE for the high one. LPARAM stays null, so each answer comes
// back only as the message result.
void CProgressCtrl::GetRange(int& nLower, int& nUpper) const
{
  nLower = Send<int>(this, PBM_GETRANGE, TRUE);
  nUpper = Send<int>(this, PBM_GETRANGE, FALSE);
}
int CProgressCtrl::GetPos() const
{
  return Send<int>(this, PBM_GETPOS);
}
// Returns the previous position, as OffsetPos and StepIt do.
int CProgressCtrl::SetPos(int nPos)
{
  return Send<int>(this, PBM_SETPOS, static_cast<WPARAM>(nPos));
}
int CProgressCtrl::OffsetPos(int nPos)
{
  return Send<int>(this, PBM_DELTAPOS, static_cast<WPARAM>(nPos));
}
int CProgressCtrl::SetStep(int nStep)
{
  return Send<int>(this, PBM_SETSTEP, static_cast<WPARAM>(nStep));
}
// Moves by the amount from SetStep. Beyond the upper limit the position starts again from the
// lower one instead of stopping.
int CProgressCtrl::StepIt()
{
  return Send<int>(this, PBM_STEPIT);
}
COLORREF CProgressCtrl::SetBarColor(COLORREF clr)
{
  return Send<COLORREF>(this, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(clr));
}
COLORREF CProgressCtrl::SetBkColor(COLORREF clr)
{
  return Send<COLORREF>(this, PBM_SETBKCOLOR, 0, static_cast<LPARAM>(clr));
}

// ----- CSpinButtonCtrl --------------------------------------------------------------------------------
BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  return CreateControl(this, UPDOWN_CLASS, L"", dwStyle, rect, pParentWnd, nID);
}
// A null pWndBuddy is sent as a null handle. The result is the previous buddy.
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy)
{
  return CWnd::FromHandle(reinterpret_cast<HWND>(
      Send(this, UDM_SETBUDDY, reinterpret_cast<WPARAM>(pWndBuddy ? pWndBuddy->m_hWnd : nullptr))));
}
CWnd* CSpinButtonCtrl::GetBuddy() const
{
  return CWnd::FromHandle(reinterpret_cast<HWND>(Send(this, UDM_GETBUDDY)));
}
int CSpinButtonCtrl::SetPos(int nPos)
{
  // The old position comes back in 16 bits and has to be sign-extended: -5 arrives as 0xFFFB,
  // which would read as 65531 without the cast to short. nPos is cut to 16 bits as well, so use
  // SetPos32 for larger values.
  return static_cast<short>(
      LOWORD(Send<DWORD>(this, UDM_SETPOS, 0, static_cast<LPARAM>(static_cast<short>(nPos)))));
}
int CSpinButtonCtrl::GetPos() const
{
  return Send<int>(this, UDM_GETPOS);
}
int CSpinButtonCtrl::SetPos32(int nPos)
{
  return Send<int>(this, UDM_SETPOS32, 0, nPos);
}
// The control sets *lpbError to zero on success and to nonzero on failure; lpbError may be null
// when the caller does not care.
int CSpinButtonCtrl::GetPos32(LPBOOL lpbError) const
{
  return Send<int>(this, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(lpbError));
}
void CSpinButtonCtrl::SetRange(short nLower, short nUpper)
{
  // Here the upper limit is in the low word, the opposite of the progress bar: (0, 100) sends
  // 0x00000064. An upper limit below the lower one is allowed and reverses the direction of the
  // arrows.
  Send(this, UDM_SETRANGE, 0,
       static_cast<LPARAM>(MAKELONG(static_cast<WORD>(nUpper), static_cast<WORD>(nLower))));
}
void CSpinButtonCtrl::SetRange32(int nLower, int nUpper)
{
  Send(this, UDM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper);
}
void CSpinButtonCtrl::GetRange(int& lower, int& upper) const
{
  // Unpacks in the same order as SetRange packs. The casts to short bring back negative limits: a
  // high word of 0xFFF6 gives a lower limit of -10.
  const DWORD range = Send<DWORD>(this, UDM_GETRANGE);
  lower = static_cast<short>(HIWORD(range));
  upper = static_cast<short>(LOWORD(range));
}
void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const
{
  Send(this, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
}
// The control accepts 10 or 16. The result is the previous base, or 0 if nBase was refused.
int CSpinButtonCtrl::SetBase(int nBase)
{
  return Send<int>(this, UDM_SETBASE, static_cast<WPARAM>(nBase));
}
UINT CSpinButtonCtrl::GetBase() const
{
  return Send<UINT>(this, UDM_GETBASE);
}

// ----- CSliderCtrl ------------------------------------------------------------------------------------
BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  return CreateControl(this, TRACKBAR_CLASS, L"", dwStyle, rect, pParentWnd, nID);
}
int CSliderCtrl::GetPos() const
{
  return Send<int>(this, TBM_GETPOS);
}
// TRUE makes the control redraw the slider at its new place.
void CSliderCtrl::SetPos(int nPos)
{
  Send(this, TBM_SETPOS, TRUE, nPos);
}
// Two messages carry full ints, where TBM_SETRANGE would pack both limits into 16 bits each. The
// first one does not redraw, so the control repaints at most once, with both limits set.
void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw)
{
  Send(this, TBM_SETRANGEMIN, FALSE, nMin);
  Send(this, TBM_SETRANGEMAX, static_cast<WPARAM>(bRedraw), nMax);
}
void CSliderCtrl::GetRange(int& nMin, int& nMax) const
{
  nMin = GetRangeMin();
  nMax = GetRangeMax();
}
int CSliderCtrl::GetRangeMin() const
{
  return Send<int>(this, TBM_GETRANGEMIN);
}
int CSliderCtrl::GetRangeMax() const
{
  return Send<int>(this, TBM_GETRANGEMAX);
}
void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw)
{
  Send(this, TBM_SETRANGEMIN, static_cast<WPARAM>(bRedraw), nMin);
}
void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw)
{
  Send(this, TBM_SETRANGEMAX, static_cast<WPARAM>(bRedraw), nMax);
}
// The page size is the step for Page Up, Page Down and clicks on the channel, and the line size
// the one for the arrow keys. Both setters return the previous value.
int CSliderCtrl::SetPageSize(int nSize)
{
  return Send<int>(this, TBM_SETPAGESIZE, 0, nSize);
}
int CSliderCtrl::GetPageSize() const
{
  return Send<int>(this, TBM_GETPAGESIZE);
}
int CSliderCtrl::SetLineSize(int nSize)
{
  return Send<int>(this, TBM_SETLINESIZE, 0, nSize);
}
int CSliderCtrl::GetLineSize() const
{
  return Send<int>(this, TBM_GETLINESIZE);
}
// Takes effect only on a slider with the TBS_AUTOTICKS style: a frequency of 10 draws a tick at
// every tenth position.
void CSliderCtrl::SetTicFreq(int nFreq)
{
  Send(this, TBM_SETTICFREQ, static_cast<WPARAM>(nFreq));
}
void CSliderCtrl::ClearTics(BOOL bRedraw)
{
  Send(this, TBM_CLEARTICS, static_cast<WPARAM>(bRedraw));
}
// Adds one tick at a position within the range; the result is FALSE if the control refuses it.
BOOL CSliderCtrl::SetTic(int nTic)
{
  return Send<BOOL>(this, TBM_SETTIC, 0, nTic);
}
