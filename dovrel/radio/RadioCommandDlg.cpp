// The text-command radios' set-up dialog: the channel's life, the connect on the posted
// message, the keep-alive, the write sequence of "Set" and the close on Cancel and destruction.
#include "dovrel/radio/RadioCommandDlg.h"

#include "dovrel/gnss/GPS.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/V21MessageBox.h"
#include "zentha/PlatformInfo.h"

namespace {
constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
} // namespace

BEGIN_MESSAGE_MAP(CRadioCommandDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(CRadioCommandDlg::kArwestConnectMessage, &CRadioCommandDlg::OnRadioConnect)
ON_MESSAGE(CRadioCommandDlg::kAlincoConnectMessage, &CRadioCommandDlg::OnRadioConnect)
ON_BN_CLICKED(CRadioCommandDlg::kSet, &CRadioCommandDlg::OnOK)
ON_BN_CLICKED(CRadioCommandDlg::kCancel, &CRadioCommandDlg::OnCancel)
END_MESSAGE_MAP()

CRadioCommandDlg::CRadioCommandDlg(UINT templateId, CWnd* parent, CGPS* receiver, CGNSSRadio* radio,
                                   CProgressCtrl* outsideProgress)
    : VU21GenericDlg(templateId, parent), m_receiver(receiver), m_radio(radio), m_parent(parent),
      m_outsideProgress(outsideProgress)
{
}

CRadioCommandDlg::CRadioCommandDlg(UINT templateId, CWnd* parent, const CString& portName, CGNSSRadio* radio,
                                   CProgressCtrl* outsideProgress)
    : VU21GenericDlg(templateId, parent), m_radio(radio), m_parent(parent),
      m_outsideProgress(outsideProgress), m_direct(true), m_portName(portName)
{
}

CRadioCommandDlg::~CRadioCommandDlg()
{
  // A dialog whose window never ran OnDestroy still owns these.
  delete m_setBtn;
  delete m_cancelBtn;
  if (m_channel)
    m_channel->CommsClose();
}

void CRadioCommandDlg::SetChannelWaits(const RadioCommandWaits& waits)
{
  m_waits = waits;
  m_hasWaits = true;
  if (m_channel)
    m_channel->SetWaits(waits);
}

void CRadioCommandDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kOwnProgress, m_ownProgress);
}

void CRadioCommandDlg::Caption(UINT id, const wchar_t* text)
{
  if (CWnd* label = GetDlgItem(static_cast<int>(id)))
    label->SetWindowText(text);
}

void CRadioCommandDlg::Message(const CString& text)
{
  if (m_messageSink)
    m_messageSink(text);
  else
    V21MessageBox(L"", text, MB_OK, this);
}

void CRadioCommandDlg::Add(VU21ComboBox& combo, const wchar_t* text, int value)
{
  combo.SetItemData(combo.AddString(text, 0, 0), static_cast<DWORD_PTR>(value));
}

bool CRadioCommandDlg::SelectValue(VU21ComboBox& combo, int value)
{
  for (int i = 0; i < combo.GetCount(); ++i)
    if (combo.GetItemData(i) == static_cast<DWORD_PTR>(value)) {
      combo.SetCurSel(i);
      return true;
    }
  return false;
}

int CRadioCommandDlg::SelectedValue(VU21ComboBox& combo, int fallback)
{
  const int item = combo.GetCurSel();
  return item == CB_ERR ? fallback : static_cast<int>(combo.GetItemData(item));
}

void CRadioCommandDlg::Progress(int position)
{
  if (m_ownProgress.GetSafeHwnd())
    m_ownProgress.SetPos(position);
}

void CRadioCommandDlg::Write(int progress, const std::function<int()>& write, const wchar_t* failure)
{
  if (progress >= 0)
    Progress(progress);
  if (!write() && failure)
    Message(failure);
}

void CRadioCommandDlg::MoveButtonsForWideDisplay()
{
  if (!m_setBtn->GetSafeHwnd() || !m_cancelBtn->GetSafeHwnd())
    return;
  CRect dialog, set;
  GetWindowRect(&dialog);
  m_setBtn->GetWindowRect(&set);
  const int down = dialog.bottom - set.bottom - 3;
  for (VU21BitmapButton* button : {m_setBtn, m_cancelBtn}) {
    CRect r;
    button->GetWindowRect(&r);
    ScreenToClient(&r);
    button->MoveWindow(r.left, r.top + down, r.Width(), r.Height());
  }
}

BOOL CRadioCommandDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  m_setBtn =
      new VU21BitmapButton(this, kSet, L"Set", kDefault, kDefault, kDefault, nullptr, kDefault, 0, false);
  m_cancelBtn = new VU21BitmapButton(this, kCancel, L"Cancel", kDefault, kDefault, kDefault, nullptr,
                                     kDefault, 0, false);
  if (MovesButtonsOnWideDisplay() && _isWVGADisplay())
    MoveButtonsForWideDisplay();
  if (!m_direct && m_receiver) {
    m_receiver->Attach(this);
    m_attached = true;
  }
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
  if (m_ownProgress.GetSafeHwnd()) {
    m_ownProgress.ShowWindow(SW_HIDE);
    m_ownProgress.SetRange(0, 100);
  }
  PostMessage(ConnectMessage(), 0, 0);
  return TRUE;
}

LRESULT CRadioCommandDlg::OnRadioConnect(WPARAM, LPARAM)
{
  if (!m_channel)
    return 0;
  bool connected = false;
  {
    VU21WaitCursor wait;
    connected = m_channel->SoftConnect(m_outsideProgress) != 0;
    if (connected) {
      ReadSettings();
      m_timer = SetTimer(kKeepAliveTimer, m_keepAlivePeriod) != 0;
    }
  }
  if (!connected) {
    Message(L"Failed to connect to radio !");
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
  StopKeepAlive();
  if (CWnd* status = GetDlgItem(static_cast<int>(kStatus))) {
    status->SetWindowText(L"Saving settings to radio. Please wait...");
    status->ShowWindow(SW_SHOW);
    status->RedrawWindow();
  }
  if (m_ownProgress.GetSafeHwnd()) {
    m_ownProgress.ShowWindow(SW_SHOW);
    m_ownProgress.SetPos(0);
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
  delete m_setBtn;
  m_setBtn = nullptr;
  delete m_cancelBtn;
  m_cancelBtn = nullptr;
  if (m_channel) {
    m_channel->CommsClose();
    m_channel.reset();
  }
  if (m_attached) {
    m_receiver->Detach(this);
    m_attached = false;
  }
  if (m_outsideProgress)
    m_outsideProgress->SetPos(0);
  StopKeepAlive();
  VU21GenericDlg::OnDestroy();
}
