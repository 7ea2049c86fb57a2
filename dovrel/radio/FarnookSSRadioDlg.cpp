// The control box's frequency-hopping radio dialog: the fixed lists, the read through the
// driver, the per-protocol link rates, the country and the write.
#include "dovrel/radio/FarnookSSRadioDlg.h"

#include "dovrel/radio/HalvexSSRadioDlg.h"
#include "dovrel/radio/McRadio.h"
#include "dovrel/radio/McRadioDlgParts.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/V21MessageBox.h"

namespace {

constexpr int kChannels = 10;
const wchar_t* const kLinkRates[] = {L"9600", L"12000", L"17000", L"24000", L"51000"};
const wchar_t* const kPlusLinkRates[] = {L"3600", L"4800", L"6600", L"9600", L"19200"};

using namespace mc_radio_dlg;

// String ids of the texts.
constexpr UINT kAdvancedText = 15035;
constexpr UINT kLinkRateText = 15476;
constexpr UINT kTitleText = 15914;

template <std::size_t N> void FillTexts(VU21ComboBox& combo, const wchar_t* const (&texts)[N])
{
  for (const wchar_t* text : texts)
    combo.AddString(text, 0, 0);
}

void AddProtocol(VU21ComboBox& combo, const wchar_t* name, int number)
{
  combo.SetItemData(combo.AddString(name, 0, 0), static_cast<DWORD_PTR>(number));
}

} // namespace

BEGIN_MESSAGE_MAP(CFarnookSSRadioDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_MESSAGE(CFarnookSSRadioDlg::kConnectMessage, &CFarnookSSRadioDlg::OnConnect)
ON_BN_CLICKED(CFarnookSSRadioDlg::kSet, &CFarnookSSRadioDlg::OnOK)
ON_BN_CLICKED(CFarnookSSRadioDlg::kCancel, &CFarnookSSRadioDlg::OnCancel)
ON_BN_CLICKED(CFarnookSSRadioDlg::kAdvanced, &CFarnookSSRadioDlg::OnBnClickedButtonAdvanced)
ON_CBN_SELENDOK(CFarnookSSRadioDlg::kProtocol, &CFarnookSSRadioDlg::OnCbnSelendokCombo915prot)
ON_CBN_SELENDOK(CFarnookSSRadioDlg::kLinkRate, &CFarnookSSRadioDlg::OnCbnSelendokComboLinkrate)
END_MESSAGE_MAP()

CFarnookSSRadioDlg::CFarnookSSRadioDlg(CWnd* parent, CGNSSRadio* radio, CProgressCtrl* progress)
    : VU21GenericDlg(IDD, parent), m_owner(parent), m_driver(dynamic_cast<mc::CFH915*>(radio)),
      m_progress(progress)
{
}

CFarnookSSRadioDlg::~CFarnookSSRadioDlg() = default;

void CFarnookSSRadioDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kChannel, m_channel);
  DDX_Control(pDX, kLinkRate, m_linkRate);
  DDX_Control(pDX, kProtocol, m_protocol);
}

BOOL CFarnookSSRadioDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  m_setBtn = TextButton(this, kSet, kSetText);
  m_cancelBtn = TextButton(this, kCancel, kCancelText);
  SetLabel(*this, kLinkRateLabel, kLinkRateText);
  SetLabel(*this, kProtocolLabel, kProtocolText);
  SetLabel(*this, kChannelLabel, kChannelText);
  m_advancedBtn = TextButton(this, kAdvanced, kAdvancedText);
  CString title = Text(kTitleText);
  SetTitle(kTitle, title);
  FillTexts(m_linkRate, kLinkRates);
  for (int channel = 1; channel <= kChannels; ++channel) {
    CString text;
    text.Format(L"%d", channel);
    m_channel.AddString(text.GetString(), 0, 0);
  }
  // Without a driver nothing can be asked: that radio is read as one without the FH915 protocol
  // (and the read that follows fails).
  if (m_driver && m_driver->IsFH915ProtocolSupported())
    AddProtocol(m_protocol, L"FH915", kFH915);
  AddProtocol(m_protocol, L"FH915 Plus", kFH915Plus);
  m_protocol.EnableWindow(TRUE);
  PostMessage(kConnectMessage, 0, 0);
  return TRUE;
}

LRESULT CFarnookSSRadioDlg::OnConnect(WPARAM, LPARAM)
{
  VU21WaitCursor wait;
  NotifyConnecting(m_owner, kConnectingMessage);
  if (!m_driver || !m_driver->Connect() || !RefreshConfigurations()) {
    V21MessageBoxB(0, kConnectFailedText, MB_OK | MB_ICONEXCLAMATION, this);
    OnCancel();
  }
  return 0;
}

bool CFarnookSSRadioDlg::RefreshConfigurations()
{
  int protocol = 0, base = 0, rlink = 0, extrlink = 0, location = 0;
  if (!m_driver || !m_driver->GetConfigurations(protocol, base, rlink, extrlink, location))
    return false;
  m_country = location;
  m_base = base;
  m_channel.SetCurSel(base >= 1 && base <= kChannels ? base - 1 : -1);
  // A protocol the list does not offer (the FH915 one on a radio without it) leaves the first
  // entry selected: what "Set" writes is then that entry's number.
  m_protocol.SetCurSel(0);
  m_protocol.SetCurSelByItemData(static_cast<DWORD>(protocol));
  m_plusRate = extrlink;
  m_rate = rlink;
  RefreshLinkRateCombo();
  return true;
}

int CFarnookSSRadioDlg::SelectedProtocol()
{
  const int item = m_protocol.GetCurSel();
  return item == CB_ERR ? -1 : static_cast<int>(m_protocol.GetItemData(item));
}

void CFarnookSSRadioDlg::RefreshLinkRateCombo()
{
  m_linkRate.ResetContent();
  if (SelectedProtocol() != kFH915) {
    FillTexts(m_linkRate, kPlusLinkRates);
    m_linkRate.SetCurSel(m_plusRate);
  } else {
    FillTexts(m_linkRate, kLinkRates);
    m_linkRate.SetCurSel(m_rate);
  }
}

void CFarnookSSRadioDlg::OnCbnSelendokCombo915prot()
{
  RefreshLinkRateCombo();
}

void CFarnookSSRadioDlg::OnCbnSelendokComboLinkrate()
{
  const int selected = m_linkRate.GetCurSel();
  if (selected == CB_ERR)
    return;
  (SelectedProtocol() != kFH915 ? m_plusRate : m_rate) = selected;
}

void CFarnookSSRadioDlg::OnBnClickedButtonAdvanced()
{
  CHalvexSS_AdvDlg advanced(this);
  advanced.m_country = m_country;
  if (advanced.DoModal() == IDOK) {
    m_country = advanced.m_country;
    m_countryChanged = true;
  }
}

void CFarnookSSRadioDlg::OnOK()
{
  if (m_advancedBtn && m_advancedBtn->GetSafeHwnd())
    m_advancedBtn->ShowWindow(SW_HIDE);
  const int channel = m_channel.GetCurSel();
  const int base = channel == CB_ERR ? m_base : channel + 1;
  const int protocol = SelectedProtocol();
  const bool saved = m_driver && protocol >= 0 &&
                     m_driver->SetConfigurations(protocol, base, m_rate, m_plusRate, m_country) &&
                     m_driver->SaveConfigurations();
  if (saved) {
    EndDialog(IDOK);
    return;
  }
  V21MessageBoxB(0, kSaveFailedText, MB_OK | MB_ICONSTOP, this);
}

void CFarnookSSRadioDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

void CFarnookSSRadioDlg::OnDestroy()
{
  m_setBtn.reset();
  m_cancelBtn.reset();
  m_advancedBtn.reset();
  VU21GenericDlg::OnDestroy();
}
