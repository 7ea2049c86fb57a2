#include "dovrel/radio/RadioDlgFrame.h"

#include "dovrel/gnss/GPS.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/V21MessageBox.h"
#include "zentha/PlatformInfo.h"

namespace {
constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
} // namespace

CRadioDlgFrame::CRadioDlgFrame(UINT templateId, CWnd* parent, CGPS* receiver, CGNSSRadio* radio,
                               CProgressCtrl* outsideProgress)
    : VU21GenericDlg(templateId, parent), m_receiver(receiver), m_radio(radio), m_parent(parent),
      m_outsideProgress(outsideProgress)
{
}

CRadioDlgFrame::CRadioDlgFrame(UINT templateId, CWnd* parent, const CString& portName, CGNSSRadio* radio,
                               CProgressCtrl* outsideProgress)
    : VU21GenericDlg(templateId, parent), m_radio(radio), m_parent(parent), m_outsideProgress(outsideProgress),
      m_direct(true), m_portName(portName)
{
}

CRadioDlgFrame::~CRadioDlgFrame()
{
  // A dialog whose window never ran OnDestroy still owns these.
  delete m_setBtn;
  delete m_cancelBtn;
}

void CRadioDlgFrame::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kOwnProgress, m_ownProgress);
}

void CRadioDlgFrame::OpenFrame(bool moveOnWideDisplay)
{
  m_setBtn = new VU21BitmapButton(this, kSet, L"Set", kDefault, kDefault, kDefault, nullptr, kDefault, 0, false);
  m_cancelBtn =
      new VU21BitmapButton(this, kCancel, L"Cancel", kDefault, kDefault, kDefault, nullptr, kDefault, 0, false);
  if (moveOnWideDisplay && _isWVGADisplay())
    MoveButtonsForWideDisplay();
  if (!m_direct && m_receiver) {
    m_receiver->Attach(this);
    m_attached = true;
  }
}

void CRadioDlgFrame::CloseFrame()
{
  delete m_setBtn;
  m_setBtn = nullptr;
  delete m_cancelBtn;
  m_cancelBtn = nullptr;
  if (m_attached) {
    m_receiver->Detach(this);
    m_attached = false;
  }
  SetOutsideProgress(0);
}

void CRadioDlgFrame::Caption(UINT id, const wchar_t* text)
{
  if (CWnd* label = GetDlgItem(static_cast<int>(id)))
    label->SetWindowText(text);
}

void CRadioDlgFrame::Message(const CString& text)
{
  if (m_messageSink)
    m_messageSink(text);
  else
    V21MessageBox(L"", text, MB_OK, this);
}

void CRadioDlgFrame::Progress(int position)
{
  if (m_ownProgress.GetSafeHwnd())
    m_ownProgress.SetPos(position);
}

void CRadioDlgFrame::SetOutsideProgress(int position)
{
  if (m_outsideProgress)
    m_outsideProgress->SetPos(position);
}

void CRadioDlgFrame::Add(VU21ComboBox& combo, const wchar_t* text, int value)
{
  combo.SetItemData(combo.AddString(text, 0, 0), static_cast<DWORD_PTR>(value));
}

bool CRadioDlgFrame::SelectValue(VU21ComboBox& combo, int value)
{
  for (int i = 0; i < combo.GetCount(); ++i)
    if (combo.GetItemData(i) == static_cast<DWORD_PTR>(value)) {
      combo.SetCurSel(i);
      return true;
    }
  return false;
}

void CRadioDlgFrame::SelectFirstThenValue(VU21ComboBox& combo, int value)
{
  combo.SetCurSel(0);
  SelectValue(combo, value);
}

int CRadioDlgFrame::SelectedValue(VU21ComboBox& combo, int fallback)
{
  const int item = combo.GetCurSel();
  return item == CB_ERR ? fallback : static_cast<int>(combo.GetItemData(item));
}

void CRadioDlgFrame::SelectListed(VU21ComboBox& combo, int index)
{
  if (index >= 0 && index < combo.GetCount())
    combo.SetCurSel(index);
}

CString CRadioDlgFrame::LoadedText(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

void CRadioDlgFrame::MoveButtonsForWideDisplay()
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
