/*
 * Binds one check box to m_advanced through data exchange, so one DoDataExchange serves both
 * loading and reading back.
 */
#include "rigvane/setup/DialogCheckBox.h"

#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

BEGIN_MESSAGE_MAP(CDialogCheckBox, VU21GenericDlg)
END_MESSAGE_MAP()

CDialogCheckBox::CDialogCheckBox(CWnd* parent) : VU21GenericDlg(IDD, parent) {}

CDialogCheckBox::~CDialogCheckBox() = default;

void CDialogCheckBox::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  DDX_Check(dx, kAdvanced, m_advanced);
}

BOOL CDialogCheckBox::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  // FALSE copies m_advanced into the box, showing the owner's value.
  UpdateData(FALSE);
  return FALSE; // the dialog sets no focus itself
}
