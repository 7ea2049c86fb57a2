// The set-up dialog frame: the link's life, the connect on the posted message, the write
// sequence of "Set" and the close on Cancel and on destruction.
#include "dovrel/radio/RadioSetupDlg.h"

#include "dovrel/gnss/GPS.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/V21MessageBox.h"
#include "zentha/PlatformInfo.h"

namespace {
constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
constexpr int kSavePosition = 70;
} // namespace

BEGIN_MESSAGE_MAP(CRadioSetupDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_MESSAGE(CRadioSetupDlg::kConnectMessage, &CRadioSetupDlg::OnRadioConnect)
ON_BN_CLICKED(CRadioSetupDlg::kSet, &CRadioSetupDlg::OnOK)
ON_BN_CLICKED(CRadioSetupDlg::kCancel, &CRadioSetupDlg::OnCancel)
END_MESSAGE_MAP()

CRadioSetupDlg::CRadioSetupDlg(UINT templateId, CWnd* parent, CGPS* receiver, CGNSSRadio* radio,
                               CProgressCtrl* outsideProgress)
    : VU21GenericDlg(templateId, parent), m_receiver(receiver), m_radio(radio), m_parent(parent),
      m_outsideProgress(outsideProgress)
{
}

CRadioSetupDlg::CRadioSetupDlg(UINT templateId, CWnd* parent, const CString& portName, CGNSSRadio* radio,
                               CProgressCtrl* outsideProgress)
    : VU21GenericDlg(templateId, parent), m_radio(radio), m_parent(parent),
      m_outsideProgress(outsideProgress), m_direct(true), m_portName(portName)
{
}

CRadioSetupDlg::~CRadioSetupDlg()
{
  // A dialog whose window never ran OnDestroy still owns these.
  delete m_setBtn;
  delete m_cancelBtn;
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

void CRadioSetupDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kOwnProgress, m_ownProgress);
}

void CRadioSetupDlg::Caption(UINT id, const wchar_t* text)
{
  if (CWnd* label = GetDlgItem(static_cast<int>(id)))
    label->SetWindowText(text);
}

void CRadioSetupDlg::Message(const CString& text)
{
  if (m_messageSink)
    m_messageSink(text);
  else
    V21MessageBox(L"", text, MB_OK, this);
}

void CRadioSetupDlg::SelectFirstThenValue(VU21ComboBox& combo, int value)
{
  combo.SetCurSel(0);
  for (int i = 0; i < combo.GetCount(); ++i)
    if (combo.GetItemData(i) == static_cast<DWORD_PTR>(value))
      combo.SetCurSel(i);
}

int CRadioSetupDlg::ItemValue(VU21ComboBox& combo)
{
  const int item = combo.GetCurSel();
  return item == CB_ERR ? -1 : static_cast<int>(combo.GetItemData(item));
}

bool CRadioSetupDlg::SelectItemValue(VU21ComboBox& combo, int value)
{
  for (int i = 0; i < combo.GetCount(); ++i)
    if (combo.GetItemData(i) == static_cast<DWORD_PTR>(value)) {
      combo.SetCurSel(i);
      return true;
    }
  return false;
}

void CRadioSetupDlg::SelectListed(VU21ComboBox& combo, int index)
{
  if (index >= 0 && index < combo.GetCount())
    combo.SetCurSel(index);
}

CString CRadioSetupDlg::LoadedText(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

void CRadioSetupDlg::Progress(int position)
{
  if (m_ownProgress.GetSafeHwnd())
    m_ownProgress.SetPos(position);
}

void CRadioSetupDlg::SetOutsideProgress(int position)
{
  if (m_outsideProgress)
    m_outsideProgress->SetPos(position);
}

void CRadioSetupDlg::MoveButtonsForWideDisplay()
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

BOOL CRadioSetupDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetCaptions();
  m_setBtn =
      new VU21BitmapButton(this, kSet, L"Set", kDefault, kDefault, kDefault, nullptr, kDefault, 0, false);
  m_cancelBtn = new VU21BitmapButton(this, kCancel, L"Cancel", kDefault, kDefault, kDefault, nullptr,
                                     kDefault, 0, false);
  if (_isWVGADisplay())
    MoveButtonsForWideDisplay();
  CString title = DialogTitle();
  SetTitle(kTitle, title);

  if (!m_direct && m_receiver) {
    m_receiver->Attach(this);
    m_attached = true;
  }
  m_link = CreateLink();
  if (!m_link) {
    Message(LinkFailureText());
    EndDialog(IDCANCEL);
    return TRUE;
  }
  if (m_hasLinkWaits)
    m_link->SetWaits(m_linkWaits);
  FillCombos();

  if (m_ownProgress.GetSafeHwnd()) {
    if (HidesOwnProgress())
      m_ownProgress.ShowWindow(SW_HIDE);
    m_ownProgress.SetRange(0, 100);
  }
  PostMessage(ConnectMessage(), 0, 0);
  return TRUE;
}

LRESULT CRadioSetupDlg::OnRadioConnect(WPARAM, LPARAM)
{
  VU21WaitCursor wait;
  if (m_link && m_link->SoftConnect(m_outsideProgress))
    ReadSettings();
  else if (m_link)
    ConnectFailed();
  return 0;
}

void CRadioSetupDlg::OnOK()
{
  VU21WaitCursor wait;
  if (m_ownProgress.GetSafeHwnd()) {
    m_ownProgress.ShowWindow(SW_SHOW);
    m_ownProgress.SetPos(0);
  }
  if (m_link) {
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
  delete m_setBtn;
  m_setBtn = nullptr;
  delete m_cancelBtn;
  m_cancelBtn = nullptr;
  if (m_link) {
    m_link->CommsClose();
    m_link.reset();
  }
  if (m_attached) {
    m_receiver->Detach(this);
    m_attached = false;
  }
  SetOutsideProgress(0);
  VU21GenericDlg::OnDestroy();
}
