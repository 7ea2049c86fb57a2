// The set-up dialog frame: the link's life, the connect on the posted message, the write
// sequence of "Set" and the close on Cancel and on destruction.
#include "dovrel/radio/RadioSetupDlg.h"

#include "pemrin/ProgressCtrl.h"

namespace {
constexpr int kSavePosition = 70;
} // namespace

BEGIN_MESSAGE_MAP(CRadioSetupDlg, CRadioDlgFrame)
ON_WM_DESTROY()
ON_MESSAGE(CRadioSetupDlg::kConnectMessage, &CRadioSetupDlg::OnRadioConnect)
ON_BN_CLICKED(CRadioSetupDlg::kSet, &CRadioSetupDlg::OnOK)
ON_BN_CLICKED(CRadioSetupDlg::kCancel, &CRadioSetupDlg::OnCancel)
END_MESSAGE_MAP()

CRadioSetupDlg::~CRadioSetupDlg()
{
  // Acts only when OnDestroy has not already closed and reset the link.
  if (m_link)
    m_link->CommsClose();
}

void CRadioSetupDlg::SetLinkWaits(const RadioSetupLinkWaits& waits)
{
  m_linkWaits = waits;
  m_hasLinkWaits = true;
  if (m_link)
    m_link->SetWaits(waits);
}

BOOL CRadioSetupDlg::OnInitDialog()
{
  CRadioDlgFrame::OnInitDialog();
  SetCaptions();
  OpenFrame(true);
  CString title = DialogTitle();
  SetTitle(kTitle, title);

  m_link = CreateLink();
  if (!m_link) {
    Message(LinkFailureText());
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // The waits go in before the connect message is posted, so the first probe already runs with
  // them.
  if (m_hasLinkWaits)
    m_link->SetWaits(m_linkWaits);
  FillCombos();

  if (OwnProgress().GetSafeHwnd()) {
    if (HidesOwnProgress())
      OwnProgress().ShowWindow(SW_HIDE);
    OwnProgress().SetRange(0, 100);
  }
  // The message map binds only kConnectMessage, so a dialect whose ConnectMessage returns another
  // number needs its own map entry for OnRadioConnect.
  PostMessage(ConnectMessage(), 0, 0);
  return TRUE;
}

LRESULT CRadioSetupDlg::OnRadioConnect(WPARAM, LPARAM)
{
  VU21WaitCursor wait;
  if (m_link && m_link->SoftConnect(OutsideProgress()))
    ReadSettings();
  else if (m_link)
    ConnectFailed();
  return 0;
}

void CRadioSetupDlg::OnOK()
{
  VU21WaitCursor wait;
  if (OwnProgress().GetSafeHwnd()) {
    OwnProgress().ShowWindow(SW_SHOW);
    OwnProgress().SetPos(0);
  }
  if (m_link) {
    // SaveSettings needs the line still open, so CloseAfterSet comes after it. Neither a failed
    // write nor a failed save keeps the dialog open: it ends with IDOK all the same.
    WriteSettings();
    Progress(kSavePosition);
    if (!m_link->SaveSettings())
      Message(L"Cannot save settings");
    CloseAfterSet();
  }
  EndDialog(IDOK);
}

void CRadioSetupDlg::OnCancel()
{
  VU21WaitCursor wait;
  if (m_link)
    m_link->CommsClose();
  EndDialog(IDCANCEL);
}

void CRadioSetupDlg::OnDestroy()
{
  // After Cancel this CommsClose finds nothing open and does nothing. The reset then leaves the
  // destructor no link to close.
  if (m_link) {
    m_link->CommsClose();
    m_link.reset();
  }
  CloseFrame();
  CRadioDlgFrame::OnDestroy();
}
