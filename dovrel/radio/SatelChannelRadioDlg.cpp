// The channel-table dialogs: the table read into the channel combo, the band-dependent
// enabling of the M3-TR49 and the writes of "Set".
#include "dovrel/radio/SatelChannelRadioDlg.h"

#include "dovrel/radio/SatelChannelComms.h"

namespace {

constexpr RadioChoice kProtocols[] = {{L"3AS", SatelProt_3AS},
                                      {L"PDL 4FSK", SatelProt_PDL4FSK},
                                      {L"PDL GMSK", SatelProt_PDLGMSK},
                                      {L"TrimTalk (P)", SatelProt_TrimTalkP},
                                      {L"TrimTalk (T)", SatelProt_TrimTalkT},
                                      {L"PDL FST", SatelProt_PDLFST}};
constexpr RadioChoice kFECs[] = {{L"Off", SatelFEC_Off}, {L"On", SatelFEC_On}};
constexpr RadioChoice kBands[] = {{L"UHF 410-475 MHz", SatelBand_UHF}, {L"SS 902-928 MHz", SatelBand_SS}};

// A table text as the label shows it: at most 32 characters.
CString LabelText(const char* text)
{
  CString shown;
  for (int i = 0; i < 32 && text[i]; ++i)
    shown += static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
  return shown;
}

} // namespace

BEGIN_MESSAGE_MAP(CSatelChannelRadioDlg, CRadioSetupDlg)
ON_CBN_SELCHANGE(CSatelChannelRadioDlg::kChannel, &CSatelChannelRadioDlg::OnCbnSelchangeComboChannel)
END_MESSAGE_MAP()

CSatelChannelRadioDlg::~CSatelChannelRadioDlg() = default;

CSatelChannelComms& CSatelChannelRadioDlg::Link() const
{
  return LinkAs<CSatelChannelComms>();
}

void CSatelChannelRadioDlg::DoDataExchange(CDataExchange* pDX)
{
  CRadioSetupDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kChannel, m_channel);
  DDX_Control(pDX, kProtocol, m_protocol);
  DDX_Control(pDX, kFEC, m_fec);
}

void CSatelChannelRadioDlg::SetCaptions()
{
  Caption(kChannelCaption, L"Channel");
  Caption(kFECCaption, L"FEC");
  Caption(kSpacingCaption, L"Spacing");
  Caption(kPowerCaption, L"Power");
  Caption(kProtocolCaption, L"Protocol");
}

void CSatelChannelRadioDlg::FillCombos()
{
  Fill(m_fec, kFECs);
  Fill(m_protocol, kProtocols);
}

void CSatelChannelRadioDlg::OnCbnSelchangeComboChannel()
{
  const int selected = m_channel.GetCurSel();
  const auto& table = Link().Channels();
  if (selected < 0 || static_cast<std::size_t>(selected) >= table.size())
    return;
  const SatelChannelEntry& entry = table[static_cast<std::size_t>(selected)];
  SetDlgItemText(static_cast<int>(kChannelValue), LabelText(entry.thirdText));
  SetDlgItemText(static_cast<int>(kChannelValue2), LabelText(entry.fourthText));
}

void CSatelChannelRadioDlg::ReadSettings()
{
  CSatelChannelComms& link = Link();
  ReadBand();

  int channel = -1;
  const bool channelRead = Tried([&] { return link.GetChannel(channel); });

  if (Tried([&] { return link.GetChannels(); }))
    for (const SatelChannelEntry& entry : link.Channels()) {
      CString text;
      text.Format(L"%i,%s,%s", entry.index, LabelText(entry.firstText).GetString(),
                  LabelText(entry.secondText).GetString());
      const int item = m_channel.AddString(text, 0, 0);
      m_channel.SetItemData(item, static_cast<DWORD_PTR>(entry.index));
    }
  if (channelRead) {
    m_channel.SetCurSel(channel);
    OnCbnSelchangeComboChannel();
  }

  SatelChannel_Prot protocol = SatelProt_3AS;
  if (Tried([&] { return link.GetProt(protocol); }))
    for (int i = 0; i < m_protocol.GetCount(); ++i)
      if (m_protocol.GetItemData(i) == static_cast<DWORD_PTR>(protocol))
        m_protocol.SetCurSel(protocol);

  SatelChannel_FEC fec = SatelFEC_Off;
  if (Tried([&] { return link.GetFEC(fec); }) && (fec == SatelFEC_Off || fec == SatelFEC_On))
    m_fec.SetCurSel(fec);
}

void CSatelChannelRadioDlg::WriteChannelSettings()
{
  CSatelChannelComms& link = Link();
  const int channel = m_channel.GetCurSel();
  if (channel != CB_ERR && !link.SetChannel(channel))
    Message(L"Cannot set channel");
  Progress(20);
  const int fec = m_fec.GetCurSel();
  if (fec != CB_ERR && !link.SetFEC(static_cast<SatelChannel_FEC>(m_fec.GetItemData(fec))))
    Message(L"Cannot set fec");
  Progress(40);
  const int protocol = m_protocol.GetCurSel();
  if (protocol != CB_ERR && !link.SetProt(static_cast<SatelChannel_Prot>(m_protocol.GetItemData(protocol))))
    Message(L"Cannot set protocol");
}

// The Kesmund radio.

CSatelTR4RadioDlg::CSatelTR4RadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio,
                                     CProgressCtrl* outsideProgress)
    : CSatelChannelRadioDlg(IDD, parent, receiver, radio, outsideProgress)
{
}

CSatelTR4RadioDlg::CSatelTR4RadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio,
                                     CProgressCtrl* outsideProgress)
    : CSatelChannelRadioDlg(IDD, parent, portName, radio, outsideProgress)
{
}

CSatelTR4RadioDlg::~CSatelTR4RadioDlg() = default;

std::unique_ptr<CRadioSetupLink> CSatelTR4RadioDlg::CreateLink()
{
  return MakeLink<CSatelTR4Comms>();
}

// The M3-TR49.

BEGIN_MESSAGE_MAP(CSatelM3TR49RadioDlg, CSatelChannelRadioDlg)
ON_CBN_SELCHANGE(CSatelChannelRadioDlg::kBand, &CSatelM3TR49RadioDlg::OnCbnSelchangeComboBand)
END_MESSAGE_MAP()

CSatelM3TR49RadioDlg::CSatelM3TR49RadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio,
                                           CProgressCtrl* outsideProgress)
    : CSatelChannelRadioDlg(IDD, parent, receiver, radio, outsideProgress)
{
}

CSatelM3TR49RadioDlg::CSatelM3TR49RadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio,
                                           CProgressCtrl* outsideProgress)
    : CSatelChannelRadioDlg(IDD, parent, portName, radio, outsideProgress)
{
}

CSatelM3TR49RadioDlg::~CSatelM3TR49RadioDlg() = default;

std::unique_ptr<CRadioSetupLink> CSatelM3TR49RadioDlg::CreateLink()
{
  return MakeLink<CSatelM3TR49Comms>();
}

void CSatelM3TR49RadioDlg::DoDataExchange(CDataExchange* pDX)
{
  CSatelChannelRadioDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kBand, m_band);
}

void CSatelM3TR49RadioDlg::SetCaptions()
{
  Caption(kBandCaption, L"UHF / SS");
  CSatelChannelRadioDlg::SetCaptions();
}

void CSatelM3TR49RadioDlg::FillCombos()
{
  Fill(m_band, kBands);
  CSatelChannelRadioDlg::FillCombos();
}

void CSatelM3TR49RadioDlg::UpdateUI()
{
  const BOOL enable = m_spreadSpectrum ? FALSE : TRUE;
  m_channel.EnableWindow(enable);
  m_protocol.EnableWindow(enable);
  m_fec.EnableWindow(enable);
  for (UINT id : {kChannelValue, kChannelValue2, kSpacingCaption, kPowerCaption, kChannelCaption, kFECCaption,
                  kProtocolCaption})
    if (CWnd* label = GetDlgItem(static_cast<int>(id)))
      label->EnableWindow(enable);
}

int CSatelM3TR49RadioDlg::SelectedBand() const
{
  const int selected = m_band.GetCurSel();
  return selected == CB_ERR ? -1 : static_cast<int>(m_band.GetItemData(selected));
}

void CSatelM3TR49RadioDlg::OnCbnSelchangeComboBand()
{
  m_spreadSpectrum = SelectedBand() == SatelBand_SS;
  UpdateUI();
}

void CSatelM3TR49RadioDlg::ReadBand()
{
  SatelM3TR49_Band band = SatelBand_UHF;
  auto& link = LinkAs<CSatelM3TR49Comms>();
  if (!Tried([&] { return link.GetBand(band); }))
    band = SatelBand_UHF;
  m_spreadSpectrum = band == SatelBand_SS;
  UpdateUI();
}

void CSatelM3TR49RadioDlg::WriteSettings()
{
  const int band = SelectedBand();
  if (band == SatelBand_UHF) {
    WriteChannelSettings();
    Progress(50);
  }
  if (!LinkAs<CSatelM3TR49Comms>().SetBand(band))
    Message(L"Cannot set freq. band");
}

void CSatelM3TR49RadioDlg::CloseAfterSet()
{
  LinkAs<CSatelM3TR49Comms>().CommsCloseSelectVantrelAntenna(SelectedBand());
}
