#include "pemrin/StringEdit.h"

#include "pemrin/EnglishKeypad.h"
#include "platform/mfc/DataExchange.h"

#include <algorithm>

CStringEdit::CStringEdit() = default;

CStringEdit::~CStringEdit() = default;

void CStringEdit::SetMaxLen(int n)
{
  m_maxLen = std::max(n, 0);
  ReplaceTextBuffer(m_maxLen + 1);
}

void CStringEdit::SetValue(const CString& value)
{
  SetText(value.GetString(), m_maxLen);
}

void CStringEdit::SetValue(const wchar_t* value)
{
  SetText(value, m_maxLen);
}

void CStringEdit::AddDisabledKeys(bool enable, const wchar_t* label, UINT ch)
{
  m_disabledKeys.push_back(DisabledKey{enable, label ? label : L"", ch});
}

void CStringEdit::SetInvalidSetOfStrings(const CString& s)
{
  m_invalidStrings.push_back(s);
}

void CStringEdit::ShowText()
{
  if (m_hWnd)
    SetWindowText(m_pText);
  VU21Edit::Refresh();
}

void CStringEdit::OnKeypadClick(UINT nFlags, CPoint point)
{
  if (!OnVerifyLButtonDown(nFlags, point))
    return;
  CEnglishKeypad keypad(0, nullptr);
  for (const DisabledKey& key : m_disabledKeys)
    keypad.Enable_Disable_Key(key.enable, key.label, key.ch);
  keypad.m_invalidStrings = m_invalidStrings;
  // A masked edit (a password or PIN) keeps its text masked on the keypad too.
  keypad.m_password = (GetStyle() & ES_PASSWORD) ? 1 : 0;
  keypad.m_text = m_pText;
  if (keypad.DoModal() != IDOK)
    return;
  SetText(keypad.m_text.GetString(), m_maxLen);
  Refresh();
}

void CStringEdit::OnTextKillFocus(CWnd* pNewWnd)
{
  VU21Edit::OnKillFocus(pNewWnd);
  if (!PopUpsOn() && m_hWnd)
    ReadWindowText(m_maxLen + 1);
  m_disabledKeys.clear();
}

void CStringEdit::ExchangeText(CDataExchange* pDX, int nIDC)
{
  BindToDialog(pDX, nIDC, m_maxLen);
  if (!pDX->m_bSaveAndValidate) {
    Refresh();
    return;
  }
  ReadWindowText(m_maxLen + 1);
}

CDescriptionEdit::CDescriptionEdit()
{
  SetMaxLen(64);
}

CDescriptionEdit::~CDescriptionEdit() = default;

CNameEdit::CNameEdit()
{
  SetMaxLen(32);
}

CNameEdit::~CNameEdit() = default;

void DDX_DescriptionControl(CDataExchange* pDX, int nIDC, CDescriptionEdit& rControl)
{
  rControl.ExchangeText(pDX, nIDC);
}

void DDX_NameControl(CDataExchange* pDX, int nIDC, CNameEdit& rControl)
{
  rControl.ExchangeText(pDX, nIDC);
}
