#include "rigvane/setup/SorvikReceiverDlg.h"

#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/gnss/SorvikReceiverParams.h"
#include "dovrel/laser/SorvikReceiverDlgs.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/setup/SitePageTexts.h"

using site_pages::SetLabel;
using site_pages::Text;

namespace {

struct Item {
  UINT textId;
  DWORD data;
};

constexpr Item kChannelItems[] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {13944, 0xFFFF}};
constexpr UINT kPortTexts[] = {13935, 13936, 13937, 13939};
constexpr Item kSensitivityItems[] = {{13947, 0}, {13948, 1}, {13946, 2}, {13949, 3}, {13945, 9}};
constexpr UINT kPortText = 13482;
constexpr UINT kSensitivityText = 13903;
constexpr UINT kChannelsText = 13249;
constexpr UINT kAdvancedText = 13200;
constexpr UINT kAidedInitText = 13747;
constexpr UINT kWeightedText = 13744;
constexpr UINT kRadioPortClashText = 13831;
// The radio port assumed when the receiver has no record: it matches no laser port index.
constexpr int kNoRadioPort = 5;
constexpr WORD kAidedInitBit = 0x1;
constexpr WORD kWeightedBit = 0x2;

void Fill(VU21ComboBox& combo, const Item* items, size_t count)
{
  for (size_t i = 0; i < count; ++i) {
    CString text;
    if (items[i].textId)
      text = Text(items[i].textId);
    else
      text.Format(L"%lu", static_cast<unsigned long>(items[i].data));
    combo.AddString(text, 0, items[i].data);
  }
}

// The index of the first item whose data is `data`, else 0.
int IndexOf(VU21ComboBox& combo, DWORD data)
{
  for (int i = 0; i < combo.GetCount(); ++i)
    if (static_cast<DWORD>(combo.GetItemData(i)) == data)
      return i;
  return 0;
}

WORD WithBit(WORD flags, WORD bit, bool on)
{
  return static_cast<WORD>(on ? flags | bit : flags & ~bit);
}

} // namespace

BEGIN_MESSAGE_MAP(CSorvikReceiverDlg, CRigvanePage)
ON_BN_CLICKED(CSorvikReceiverDlg::kAdvanced, &CSorvikReceiverDlg::OnAdvanced)
END_MESSAGE_MAP()

CSorvikReceiverDlg::CSorvikReceiverDlg() : CRigvanePage(IDD) {}

CSorvikReceiverDlg::~CSorvikReceiverDlg() = default;

void CSorvikReceiverDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_Control(dx, kChannels, m_channels);
  DDX_Control(dx, kPort, m_port);
  DDX_Control(dx, kSensitivity, m_sensitivity);
  DDX_Control(dx, kAidedInit, m_aidedInit);
  DDX_Control(dx, kWeightedElevations, m_weightedElevations);
}

BOOL CSorvikReceiverDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  SetLabel(*this, kPortLabel, kPortText);
  SetLabel(*this, kSensitivityLabel, kSensitivityText);
  SetLabel(*this, kChannelsLabel, kChannelsText);
  SetLabel(*this, kAdvancedLabel, kAdvancedText);
  SetLabel(*this, kAdvanced, kAdvancedText);
  SetLabel(*this, kAidedInit, kAidedInitText);
  SetLabel(*this, kWeightedElevations, kWeightedText);
  Fill(m_channels, kChannelItems, std::size(kChannelItems));
  for (UINT id : kPortTexts)
    m_port.AddString(Text(id), 0, 0);
  Fill(m_sensitivity, kSensitivityItems, std::size(kSensitivityItems));
  return TRUE;
}

XMLSorvik CSorvikReceiverDlg::ReadRecord()
{
  XMLSorvik record;
  if (m_xml && !m_xml->ExtractRecord(m_name, record, 0) && !m_xml->ExtractRecord(CString(), record, 0))
    m_xml->ExtractRecord(CString(), record, 1);
  return record;
}

BOOL CSorvikReceiverDlg::OnSetActive()
{
  XMLGPS receiver;
  receiver.Name = m_name;
  receiver.Type = m_receiverType;
  const bool laserAntenna =
      m_xml && m_xml->ExtractRecord(receiver, 0) && receiver.Antenna.Type == kLaserAntenna;
  m_port.ShowWindow(laserAntenna ? SW_HIDE : SW_SHOW);
  SetDlgItemText(static_cast<int>(kPortLabel), laserAntenna ? CString() : Text(kPortText));

  const XMLSorvik record = ReadRecord();
  m_port.SetCurSel(record.Port);
  m_channels.SetCurSel(IndexOf(m_channels, record.TXCompatibility));
  const int items = m_sensitivity.GetCount();
  m_sensitivity.SetCurSel(record.Gain >= items ? items - 1 : IndexOf(m_sensitivity, record.Gain));
  m_aidedInit.SetCheck((record.Flags & kAidedInitBit) ? BST_CHECKED : BST_UNCHECKED);
  m_weightedElevations.SetCheck((record.Flags & kWeightedBit) ? BST_CHECKED : BST_UNCHECKED);
  if (m_wizardSheet && m_titleId > 0)
    m_wizardSheet->SetTitle(Text(static_cast<UINT>(m_titleId)));
  return CRigvanePage::OnSetActive();
}

BOOL CSorvikReceiverDlg::OnKillActive()
{
  XMLMachine header;
  if (m_xml)
    m_xml->ExtractMachineParameters(header);
  XMLSorvik record = ReadRecord();
  record.Port = static_cast<BYTE>(std::max(m_port.GetCurSel(), 0));
  record.Gain = static_cast<BYTE>(m_sensitivity.GetCurSelItemData());
  record.TXCompatibility = static_cast<WORD>(m_channels.GetCurSelItemData());
  record.Flags = WithBit(record.Flags, kAidedInitBit, m_aidedInit.GetCheck() == BST_CHECKED);
  record.Flags = WithBit(record.Flags, kWeightedBit, m_weightedElevations.GetCheck() == BST_CHECKED);
  if (m_newMachine &&
      (header.CurrentPositionInput == L"Dostrel-SLR4" || header.CurrentMountPoint == L"Dual Curber" ||
       header.CurrentMountPoint == L"Dual Sensors"))
    record.SynchronizeGPSClock = false;
  if (m_xml)
    m_xml->ModifyRecord(m_name, record, 0);
  return CRigvanePage::OnKillActive();
}

LRESULT CSorvikReceiverDlg::OnWizardNext()
{
  XMLGPS receiver;
  receiver.Name = m_name;
  receiver.Type = CpzGPS::StaticIdentifier();
  receiver.Radio.ComPortNum = kNoRadioPort;
  if (m_xml)
    m_xml->ExtractRecord(receiver, 0);
  if (m_port.GetCurSel() == receiver.Radio.ComPortNum)
    return site_pages::Stop(kRadioPortClashText);
  return CRigvanePage::OnWizardNext();
}

void CSorvikReceiverDlg::OnAdvanced()
{
  if (!m_xml)
    return;
  CSorvikReceiverParams params(m_name, *m_xml);
  CSorvikHandoffDlg dialog(&params, this);
  if (dialog.DoModal() == IDOK)
    params.BuildXML(m_name, *m_xml);
}
