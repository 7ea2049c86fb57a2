#include "pemrin/QuantityEdit.h"

#include "pemrin/NumericKeypad.h"
#include "pemrin/QuantityUnitsText.h"
#include "platform/mfc/DataExchange.h"

CQuantityEdit::CQuantityEdit() = default;

CQuantityEdit::~CQuantityEdit() = default;

void CQuantityEdit::Refresh()
{
  if (!FormatDisplay()) {
    VU21Edit::Refresh();
    return;
  }
  if (m_hWnd)
    SetWindowText(m_pText);
  if (RefreshesControlState())
    VU21Edit::Refresh();
}

void CQuantityEdit::CutTextAfterLeadingNumber()
{
  const wchar_t* end = nullptr;
  quantity_text::LeadingNumber(m_pText, &end);
  m_pText[end ? end - m_pText : 0] = L'\0';
}

// Keypad mode: a tap the click rule lets through opens the numeric keypad on the keypad text;
// OK reads its text back (at most 65 characters), anything else leaves value and text alone.
void CQuantityEdit::OnLButtonDown(UINT nFlags, CPoint point)
{
  if (!OnVerifyLButtonDown(nFlags, point))
    return;
  const KeypadKeys keys = Keys();
  CNumericKeypad keypad(nullptr, 0.0, keys.divide ? SW_SHOWNORMAL : SW_HIDE, keys.minus, keys.point, false);
  keypad.m_text = KeypadText();
  if (keypad.DoModal() != IDOK)
    return;
  SetText(keypad.m_text, kTextLimit);
  ReadBack(m_pText);
  Refresh();
}

// Typing mode: the user edits the typing form, fully selected.
void CQuantityEdit::OnSetFocus(CWnd* pOldWnd)
{
  if (!PopUpsOn()) {
    CString form;
    if (TypingForm(form)) {
      SetWindowText(form);
      SendMessage(EM_SETSEL, 0, -1);
      SendMessage(EM_SCROLLCARET);
    }
    if (TracksEditing())
      m_editing = true;
  }
  VU21Edit::OnSetFocus(pOldWnd);
}

// Typing mode: the text is read back and the display form comes back.
void CQuantityEdit::OnKillFocus(CWnd* pNewWnd)
{
  VU21Edit::OnKillFocus(pNewWnd);
  if (TracksEditing()) {
    if (!m_editing)
      return;
    m_editing = false;
  }
  if (PopUpsOn() || !m_hWnd)
    return;
  ReadWindowText(kTextLimit);
  if (ReadBack(m_pText))
    Refresh();
}

void CQuantityEdit::Exchange(CDataExchange* pDX, int nIDC, SaveRule rule)
{
  BindToDialog(pDX, nIDC, kTextLimit);
  if (!pDX->m_bSaveAndValidate) {
    Refresh();
    return;
  }
  bool read = false;
  switch (rule) {
  case SaveRule::WhileEditing:
    read = m_editing && !PopUpsOn();
    break;
  case SaveRule::WhileFocused:
    read = ::GetFocus() == m_hWnd && !PopUpsOn();
    break;
  case SaveRule::Always:
    read = true;
    break;
  }
  if (!read)
    return;
  ReadWindowText(kTextLimit);
  ReadBack(m_pText);
}
