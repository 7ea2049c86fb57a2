/*
 * Shows live numbers, texts and integers in edit controls. Each constructor seeds the edit with
 * the value of that moment, so there is something to show before the first refresh. UpdateValue
 * then goes through Read, which also remembers the value; with a null source the remembered one is
 * simply shown again.
 */
#include "dovrel/gnss/EditBox.h"

#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Wnd.h"

void CEditBox::HideWithoutLabel(CDataExchange* pDX)
{
  if (!m_strLabel.empty() || !pDX || !pDX->m_pDlgWnd)
    return;
  // A page without a control of this id gives null here, and nothing is hidden.
  if (CWnd* edit = pDX->m_pDlgWnd->GetDlgItem(m_nControlId))
    edit->ShowWindow(SW_HIDE);
}

CRealEditBox::CRealEditBox(int controlId, int labelId, std::wstring label, const double* value)
    : CDoubleEditBase(controlId, labelId, std::move(label), value)
{
  SetValue(m_lastValue);
}

void CRealEditBox::Exchange(CDataExchange* pDX)
{
  DDX_RealControl(pDX, m_nControlId, *this);
  HideWithoutLabel(pDX);
}

void CRealEditBox::UpdateValue()
{
  SetValue(Read());
  Refresh();
}

CStringEditBox::CStringEditBox(int controlId, int labelId, std::wstring label, const std::wstring* value)
    : CStringEditBase(controlId, labelId, std::move(label), value)
{
  // The limit is in place before the first text is set.
  SetMaxLen(kTextLength);
  SetValue(m_lastValue.c_str());
}

void CStringEditBox::Exchange(CDataExchange* pDX)
{
  DDX_DescriptionControl(pDX, m_nControlId, *this);
  HideWithoutLabel(pDX);
}

void CStringEditBox::UpdateValue()
{
  SetValue(Read().c_str());
  Refresh();
}

CIntegerEditBox::CIntegerEditBox(int controlId, int labelId, std::wstring label, const std::int32_t* value)
    : CIntegerEditBase(controlId, labelId, std::move(label), value)
{
  SetValue(m_lastValue);
}

void CIntegerEditBox::Exchange(CDataExchange* pDX)
{
  DDX_IntegerControl(pDX, m_nControlId, *this);
  HideWithoutLabel(pDX);
}

void CIntegerEditBox::UpdateValue()
{
  SetValue(static_cast<int>(Read()));
  Refresh();
}
