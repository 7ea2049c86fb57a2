// The text-command radios' set-up dialog: the channel's life, the connect on the posted
// message, the keep-alive, the write sequence of "Set" and the close on Cancel and destruction.
#include "dovrel/radio/RadioCommandDlg.h"

#include "pemrin/ProgressCtrl.h"

// Drives one set-up session over a channel that CreateChannel supplies. OnInitDialog posts the
// connect message, OnRadioConnect connects, reads the settings and starts the keep-alive timer,
// and OnOK writes, saves and closes. OnOK, OnCancel, OnDestroy and the destructor call CommsClose
// on the same channel; repeats are harmless because the channel clears its own state.
BEGIN_MESSAGE_MAP(CRadioCommandDlg, CRadioDlgFrame)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(CRadioCommandDlg::kArwestConnectMessage, &CRadioCommandDlg::OnRadioConnect)
ON_MESSAGE(CRadioCommandDlg::kAlincoConnectMessage, &CRadioCommandDlg::OnRadioConnect)
ON_BN_CLICKED(CRadioCommandDlg::kSet, &CRadioCommandDlg::OnOK)
ON_BN_CLICKED(CRadioCommandDlg::kCancel, &CRadioCommandDlg::OnCancel)
END_MESSAGE_MAP()

CRadioCommandDlg::~CRadioCommandDlg()
{
  if (m_channel)
    m_channel->CommsClose();
}

void CRadioCommandDlg::SetChannelWaits(const RadioCommandWaits& waits)
{
  // Kept as well as applied, since the channel does not exist before OnInitDialog.
  m_waits = waits;
  m_hasWaits = true;
  if (m_channel)
    m_channel->SetWaits(waits);
}

void CRadioCommandDlg::Write(int progress, const std::function<int()>& write, const wchar_t* failure)
{
  if (progress >= 0)
    Progress(progress);
  // A failed write does not stop the sequence; a null `failure` keeps it silent, and a negative
  // `progress` leaves the bar alone.
  if (!write() && failure)
    Message(failure);
}

BOOL CRadioCommandDlg::OnInitDialog()
{
  CRadioDlgFrame::OnInitDialog();
  OpenFrame(MovesButtonsOnWideDisplay());
  m_channel = CreateChannel();
  if (m_channel && m_hasWaits)
    m_channel->SetWaits(m_waits);
  SetCaptions();
  if (CWnd* status = GetDlgItem(static_cast<int>(kStatus))) {
    status->SetWindowText(L"");
    status->ShowWindow(SW_HIDE);
  }
  CString title = DialogTitle();
  SetTitle(kTitle, title);
  FillCombos();
  if (!m_channel) {
    Message(ChannelFailureText());
    EndDialog(IDCANCEL);
    return TRUE;
  }
  if (OwnProgress().GetSafeHwnd()) {
    OwnProgress().ShowWindow(SW_HIDE);
    OwnProgress().SetRange(0, 100);
  }
  // Posted, so OnInitDialog returns before the blocking connect starts.
  PostMessage(ConnectMessage(), 0, 0);
  return TRUE;
}
LRESULT CRadioCommandDlg::OnRadioConnect(WPARAM, LPARAM)
{
  if (!m_channel)
    return 0;
  bool connected = false;
  {
    // The inner scope ends the wait cursor before a failure message appears.
    VU21WaitCursor wait;
    connected = m_channel->SoftConnect(OutsideProgress()) != 0;
    if (connected) {
      ReadSettings();
      m_timer = SetTimer(kKeepAliveTimer, m_keepAlivePeriod) != 0;
    }
  }
  if (!connected) {
    Message(L"Failed to connect to radio !");
    // Closes the port or pipes that a failed search leaves open.
    OnCancel();
  }
  return 0;
}

void CRadioCommandDlg::OnTimer(UINT_PTR id)
{
  if (id == kKeepAliveTimer && m_channel)
    m_channel->KeepAlive();
}

void CRadioCommandDlg::StopKeepAlive()
{
  if (m_timer && GetSafeHwnd())
    KillTimer(kKeepAliveTimer);
  m_timer = false;
}

void CRadioCommandDlg::OnOK()
{
  VU21WaitCursor wait;
  // Stopped first, so no keep-alive line end can fall among the setting commands or after the
  // return to data mode.
  StopKeepAlive();
  if (CWnd* status = GetDlgItem(static_cast<int>(kStatus))) {
    status->SetWindowText(L"Saving settings to radio. Please wait...");
    status->ShowWindow(SW_SHOW);
    status->RedrawWindow();
  }
  if (OwnProgress().GetSafeHwnd()) {
    OwnProgress().ShowWindow(SW_SHOW);
    OwnProgress().SetPos(0);
  }
  if (m_channel) {
    WriteSettings();
    Progress(80);
    m_channel->SaveSettings(); // its result is not shown
    Progress(100);
    m_channel->CommsClose();
  }
  if (CWnd* status = GetDlgItem(static_cast<int>(kStatus)))
    status->SetWindowText(L"");
  EndDialog(IDOK);
}

void CRadioCommandDlg::OnCancel()
{
  StopKeepAlive();
  {
    VU21WaitCursor wait;
    if (m_channel)
      m_channel->CommsClose();
  }
  EndDialog(IDCANCEL);
}

void CRadioCommandDlg::OnDestroy()
{
  if (m_channel) {
    // Returns the radio to data mode if the window goes without OK or Cancel; the reset makes
    // OnTimer and the destructor skip the channel.
    m_channel->CommsClose();
    m_channel.reset();
  }
  CloseFrame();
  StopKeepAlive();
  CRadioDlgFrame::OnDestroy();
}
