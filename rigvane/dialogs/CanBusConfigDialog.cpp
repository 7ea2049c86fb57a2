#include "rigvane/dialogs/CanBusConfigDialog.h"

#include "platform/mfc/MessageMap.h"
#include "platform/mfc/WaitCursor.h"

IMPLEMENT_DYNAMIC(CCanBusConfigDialog, VU21GenericDlg)

BEGIN_MESSAGE_MAP(CCanBusConfigDialog, VU21GenericDlg)
ON_BN_CLICKED(CCanBusConfigDialog::kOk, &CCanBusConfigDialog::OnOK)
ON_BN_CLICKED(CCanBusConfigDialog::kCancel, &CCanBusConfigDialog::OnCancel)
END_MESSAGE_MAP()

CCanBusConfigDialog::CCanBusConfigDialog(CWnd* parent) : VU21GenericDlg(IDD, parent, 0) {}

CCanBusConfigDialog::~CCanBusConfigDialog()
{
  if (GetSafeHwnd())
    DestroyWindow();
}

BOOL CCanBusConfigDialog::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  CString text;
  text.LoadString(IDS_FIND_ALL);
  SetDlgItemText(kFindAll, text);
  SetOKCancelButtons(kOk, kCancel);
  SendDlgItemMessage(kFindAll, BM_SETCHECK, BST_CHECKED, 0);
  return TRUE;
}

void CCanBusConfigDialog::OnOK()
{
  CWaitCursor wait;
  if (m_onFindAllRead)
    m_onFindAllRead(SendDlgItemMessage(kFindAll, BM_GETCHECK, 0, 0) == BST_CHECKED);
  CDialog::OnOK();
}

void CCanBusConfigDialog::OnCancel()
{
  EndDialog(IDCANCEL);
}
