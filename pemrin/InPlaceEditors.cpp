/*
 * Runs the life of a cell editor from creation to self-deletion. OnCreate fills the control and
 * takes the focus, and from then on losing the focus is what ends the edit: keys and a closing
 * drop-down list move the focus to the parent, and OnKillFocus sends the result. The handlers
 * before it only record how the edit ended, in the cancel flag and the exit key. Destroying the
 * window then leads to OnNcDestroy, which deletes the object, so an editor must be created with
 * new.
 */
#include "pemrin/InPlaceEditors.h"

#include "pemrin/CellEditorKeys.h"
#include "platform/gui/CommCtrl.h"
#include "platform/mfc/Dc.h"

#include <cerrno>
#include <cmath>
#include <cwchar>
#include <cwctype>

namespace {

// Whether the number functions read the whole text (an empty text reads as nothing to refuse).
bool ReadsToTheEnd(const wchar_t* text, const wchar_t* end)
{
  // An end equal to the start means that no number was found at all, as with "abc".
  return end != text && *end == L'\0';
}

// Whether Ctrl is held down (its toggle state alone does not count).
bool Control()
{
  return (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

// Asks for the key's present state, not the one at the current message as Control does, and also
// counts the low bit, which reports a press since an earlier query.
bool Shift()
{
  return (::GetAsyncKeyState(VK_SHIFT) & 0x8001) != 0;
}

// Sends the end-of-label-edit notification of a cell editor.
void Notify(CWnd* receiver, WPARAM wParam, CWnd* list, CWnd* editor, NMLVDISPINFOW& info, const CString& text)
{
  // The structure only borrows the text buffer. SendMessage returns after the receiver is done, so
  // the caller's string outlives the call, but a receiver must copy the text to keep it.
  info.hdr.hwndFrom = list ? list->m_hWnd : nullptr;
  info.hdr.idFrom = static_cast<UINT_PTR>(editor->GetDlgCtrlID());
  info.hdr.code = LVN_ENDLABELEDITW;
  info.item.mask = LVIF_TEXT;
  info.item.pszText = const_cast<LPWSTR>(text.GetString());
  info.item.cchTextMax = text.GetLength();
  if (receiver)
    receiver->SendMessage(WM_NOTIFY, wParam, reinterpret_cast<LPARAM>(&info));
}

} // namespace

// For example, "12.5" passes as Real but not as Integer, because wcstol stops at the point; "-3"
// passes as Integer but not as PositiveInteger. A trailing space is refused by the number checks,
// as it leaves text unread.
bool InPlaceTextAccepted(const CString& text, inplaceEdit_validation validation)
{
  const wchar_t* s = text.GetString();
  if (!*s)
    return true;
  wchar_t* end = nullptr;
  switch (validation) {
  case inplaceEdit_Real:
  case inplaceEdit_PositiveReal: {
    // "nan", "inf" and a number beyond a double read to their end, but they are no real number.
    const double v = std::wcstod(s, &end);
    return ReadsToTheEnd(s, end) && std::isfinite(v) && (validation == inplaceEdit_Real || v >= 0);
  }
  case inplaceEdit_Integer:
  case inplaceEdit_PositiveInteger: {
    const long v = std::wcstol(s, &end, 10);
    return ReadsToTheEnd(s, end) && (validation == inplaceEdit_Integer || v >= 0);
  }
  case inplaceEdit_Alpha:
  case inplaceEdit_AlphaNumeric:
    for (; *s; ++s)
      if (validation == inplaceEdit_Alpha ? !std::iswalpha(*s) : !std::iswalnum(*s))
        return false;
    return true;
  default:
    return true;
  }
}

// ----- CInPlaceEdit ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CInPlaceEdit, CEdit)
ON_WM_KILLFOCUS()
ON_WM_NCDESTROY()
ON_WM_CHAR()
ON_WM_CREATE()
END_MESSAGE_MAP()

CInPlaceEdit::CInPlaceEdit(int nItem, int nSubItem, CString sInitText)
    : CInPlaceEdit(nItem, nSubItem, std::move(sInitText), inplaceEdit_None)
{
}

CInPlaceEdit::CInPlaceEdit(int nItem, int nSubItem, CString sInitText, inplaceEdit_validation validation)
    : m_iItem(nItem), m_iSubItem(nSubItem), m_sInitText(std::move(sInitText)), m_validation(validation)
{
}

CInPlaceEdit::CInPlaceEdit() = default;

CInPlaceEdit::~CInPlaceEdit() = default;

BOOL CInPlaceEdit::PreTranslateMessage(MSG* pMsg)
{
  if (pMsg->message == WM_KEYDOWN) {
    const WPARAM key = pMsg->wParam;
    if (key == VK_TAB || key == VK_UP || key == VK_DOWN) {
      // The exit key must be stored before the focus moves, because SetFocus runs OnKillFocus
      // before it returns and that reads the key. The same call destroys the window and deletes
      // this object, so no member may be used after it.
      m_exitKey = key == VK_UP ? inplaceExit_Up : key == VK_DOWN ? inplaceExit_Down
                  : Shift()    ? inplaceExit_ShiftTab
                               : inplaceExit_Tab;
      if (CWnd* parent = GetParent())
        parent->SetFocus();
      return cell_editor::DispatchDirectly(pMsg);
    }
    if (key == VK_RETURN || key == VK_ESCAPE || key == VK_DELETE || Control())
      return cell_editor::DispatchDirectly(pMsg);
  }
  return CEdit::PreTranslateMessage(pMsg);
}

int CInPlaceEdit::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  if (CEdit::OnCreate(lpCreateStruct) == -1)
    return -1;
  if (CWnd* parent = GetParent())
    SetFont(parent->GetFont(), TRUE);
  // The text has to be in place before the selection is set, since replacing the text would reset
  // it.
  SetWindowText(m_sInitText);
  SetFocus();
  if (m_bSelectAll)
    SetSel(0, -1);
  else
    SetSel(-1, 0);
  SendMessage(EM_SCROLLCARET, 0, 0);
  return 0;
}

void CInPlaceEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  // Leave without touching any member once the key has ended the edit, because losing the focus
  // deletes this object.
  if (cell_editor::EndOnEnterOrEscape(*this, nChar, m_bCancelled))
    return;
  // The base class inserts the character first, so the text measured below already contains it.
  CEdit::OnChar(nChar, nRepCnt, nFlags);

  // The edit grows with its text, up to the right edge of the list's client area.
  CWnd* parent = GetParent();
  if (!parent)
    return;
  CString text;
  GetWindowText(text);
  CWindowDC dc(this);
  CFont* old = dc.SelectObject(parent->GetFont());
  const CSize extent = dc.GetTextExtent(text);
  dc.SelectObject(old);
  // With text 80 pixels wide, 85 are wanted. An edit 60 wide starting at 150 would then end at
  // 235, and in a list 200 wide it is cut to 200. Text that still fits leaves the width alone.
  const int wanted = extent.cx + 5;
  CRect client;
  GetClientRect(&client);
  if (wanted <= client.Width())
    return;
  CRect parentClient;
  parent->GetClientRect(&parentClient);
  CRect rect;
  GetWindowRect(&rect);
  parent->ScreenToClient(&rect);
  rect.right = rect.left + wanted;
  if (rect.right > parentClient.right)
    rect.right = parentClient.right;
  MoveWindow(&rect);
}

void CInPlaceEdit::OnKillFocus(CWnd* pNewWnd)
{
  CEdit::OnKillFocus(pNewWnd);
  if (m_bReported)
    return;
  // Set before anything is sent, because the receiver may move the focus and destroying the window
  // can do so too; a second pass must not report again.
  m_bReported = true;
  CString text;
  GetWindowText(text);
  NMLVDISPINFOW info{};
  info.item.iItem = m_iItem;
  info.item.iSubItem = m_iSubItem;
  info.item.lParam = m_exitKey;
  // The cancel is tested first, so an abandoned text that would also fail validation is reported
  // as cancelled. An accepted text keeps the zero state from the initialisation.
  if (m_bCancelled) {
    text.Empty();
    info.item.state = inplaceEnd_Cancelled;
  } else if (!InPlaceTextAccepted(text, m_validation)) {
    text.Empty();
    info.item.state = inplaceEnd_Refused;
  }
  CWnd* list = GetParent();
  CWnd* sender = m_bSenderIsParent || !list ? list : list->GetParent();
  Notify(GetTopLevelParent(), 0, sender, this, info, text);
  // This must stay the last statement: it reaches OnNcDestroy, which deletes the object.
  DestroyWindow();
}

void CInPlaceEdit::OnNcDestroy()
{
  // The base class detaches the window handle first and still needs the object for that.
  CEdit::OnNcDestroy();
  delete this;
}

// ----- CInPlaceComboBox -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CInPlaceComboBox, VU21ComboBox)
ON_WM_CREATE()
ON_WM_KILLFOCUS()
ON_WM_CHAR()
ON_WM_NCDESTROY()
ON_CONTROL_REFLECT(CBN_CLOSEUP, &CInPlaceComboBox::OnCloseup)
END_MESSAGE_MAP()

CInPlaceComboBox::CInPlaceComboBox(int nItem, int nSubItem, CStringList* pChoices, int nSel)
    : m_iItem(nItem), m_iSubItem(nSubItem), m_lstItems(10), m_nSel(nSel)
{
  // OnCreate fills the combo from this copy, so the caller's list need not last until the window
  // is created.
  if (pChoices)
    m_lstItems.AddTail(pChoices);
}

CInPlaceComboBox::~CInPlaceComboBox() = default;

int CInPlaceComboBox::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  if (VU21ComboBox::OnCreate(lpCreateStruct) == -1)
    return -1;
  if (CWnd* parent = GetParent())
    SetFont(parent->GetFont());
  for (POSITION pos = m_lstItems.GetHeadPosition(); pos;)
    VU21ComboBox::AddString(m_lstItems.GetNext(pos), 0, 0);
  // The index refers to the strings just added, so the selection must follow the loop.
  VU21ComboBox::SetCurSel(m_nSel);
  SetFocus();
  return 0;
}

BOOL CInPlaceComboBox::PreTranslateMessage(MSG* pMsg)
{
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
    return cell_editor::DispatchDirectly(pMsg);
  return VU21ComboBox::PreTranslateMessage(pMsg);
}

void CInPlaceComboBox::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  if (!cell_editor::EndOnEnterOrEscape(*this, nChar, m_bCancelled))
    VU21ComboBox::OnChar(nChar, nRepCnt, nFlags);
}

// Closing the drop-down list ends the edit, whether or not the choice changed: moving the focus to
// the list control triggers OnKillFocus.
void CInPlaceComboBox::OnCloseup()
{
  if (CWnd* parent = GetParent())
    parent->SetFocus();
}

void CInPlaceComboBox::OnKillFocus(CWnd* pNewWnd)
{
  VU21ComboBox::OnKillFocus(pNewWnd);
  if (m_bReported)
    return;
  m_bReported = true;
  CString text;
  // A cancelled edit leaves the text empty; any other text is reported as accepted, without
  // validation.
  if (!m_bCancelled)
    GetWindowText(text);
  CWnd* list = GetParent();
  NMLVDISPINFOW info{};
  info.item.iItem = m_iItem;
  info.item.iSubItem = m_iSubItem;
  info.item.state = m_bCancelled ? inplaceEnd_Cancelled : inplaceEnd_Accepted;
  Notify(list ? list->GetParent() : nullptr, list ? static_cast<WPARAM>(list->GetDlgCtrlID()) : 0, list, this, info,
         text);
  // Posted, not destroyed at once as in CInPlaceEdit: the focus can be lost inside OnCloseup, and
  // the combo must outlive the handlers still running on it.
  PostMessage(WM_CLOSE);
}

void CInPlaceComboBox::OnNcDestroy()
{
  VU21ComboBox::OnNcDestroy();
  delete this;
}
