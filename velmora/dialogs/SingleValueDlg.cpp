/*
 * Runs a one-value dialog around an edit that the derived class supplies, copying m_value in at
 * the start and back out on OK.
 */
#include "velmora/dialogs/SingleValueDlg.h"

#include "pemrin/Edit.h"
#include "pemrin/QuantityUnits.h"
#include "velmora/dialogs/NullValueRefusal.h"

CSingleValueDlg::CSingleValueDlg(UINT templateId, double initialValue, bool negativeAllowed)
    : CDialog(templateId), m_value(initialValue), m_pUnits(CQuantityUnits::Instance()),
      m_negativeAllowed(negativeAllowed)
{
}

void CSingleValueDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  ExchangeValue(pDX);
}

BOOL CSingleValueDlg::OnInitDialog()
{
  // Units and value must be set before the base call, whose data exchange puts them on screen.
  ValueEdit().SetUnits(m_pUnits);
  EditValue() = m_value;
  CDialog::OnInitDialog();
  return TRUE;
}

void CSingleValueDlg::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  const double value = EditValue();
  if (velmora::dialogs::IsRefusedValue(value, m_negativeAllowed)) {
    velmora::dialogs::RefuseNullValue();
    return;
  }
  // Reached only by an accepted value; a refusal leaves m_value untouched.
  m_value = value;
  EndDialog(IDOK);
}
