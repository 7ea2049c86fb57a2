// The Arwest UHF set-up dialog: its combos, the protocol's dependencies, the reads after the
// connect and the writes of "Set".
#include "dovrel/radio/ArwestUHFRadioDlg.h"

#include "dovrel/radio/ArwestUHFComms.h"
#include "dovrel/radio/GNSSRadio.h"

namespace {

bool Simplex(int protocol)
{
  return protocol == CArwestUHFRadioDlg::kSimplexRover || protocol == CArwestUHFRadioDlg::kSimplexBase;
}

} // namespace

BEGIN_MESSAGE_MAP(CArwestUHFRadioDlg, CRadioCommandDlg)
ON_CBN_SELCHANGE(CArwestUHFRadioDlg::kProtocol, &CArwestUHFRadioDlg::OnCbnSelchangeComboProtocol)
ON_CBN_SELCHANGE(CArwestUHFRadioDlg::kModulation, &CArwestUHFRadioDlg::OnCbnSelchangeComboModulation)
END_MESSAGE_MAP()

CArwestUHFRadioDlg::CArwestUHFRadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio,
                                       CProgressCtrl* outsideProgress)
    : CRadioCommandDlg(IDD, parent, receiver, radio, outsideProgress)
{
}

CArwestUHFRadioDlg::CArwestUHFRadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio,
                                       CProgressCtrl* outsideProgress)
    : CRadioCommandDlg(IDD, parent, portName, radio, outsideProgress)
{
}

double CArwestUHFRadioDlg::ChannelFrequency(int channel)
{
  return 410.0 + (channel - 1) * 0.00625;
}

CArwestUHFComms& CArwestUHFRadioDlg::Comms() const
{
  return ChannelAs<CArwestUHFComms>();
}

void CArwestUHFRadioDlg::DoDataExchange(CDataExchange* pDX)
{
  CRadioCommandDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kChannel, m_channel);
  DDX_Control(pDX, kProtocol, m_protocol);
  DDX_Control(pDX, kModulation, m_modulation);
  DDX_Control(pDX, kFEC, m_fec);
  DDX_Control(pDX, kPower, m_power);
  DDX_Control(pDX, kScrambling, m_scrambling);
  DDX_Control(pDX, kLinkRate, m_linkRate);
  DDX_Control(pDX, kRepeater, m_repeater);
}

std::unique_ptr<CRadioCommandChannel> CArwestUHFRadioDlg::CreateChannel()
{
  return MakeChannel<CArwestUHFComms>();
}

void CArwestUHFRadioDlg::SetCaptions()
{
  Caption(kChannelLabel, L"Channel");
  Caption(kProtocolLabel, L"Protocol");
  Caption(kModulationLabel, L"Modulation");
  Caption(kFECLabel, L"FEC");
  Caption(kPowerLabel, L"Power");
  Caption(kScramblingLabel, L"Scrambling");
  Caption(kLinkRateLabel, L"Link Rate");
  Caption(kRepeater, L"Network has repeater");
}

void CArwestUHFRadioDlg::FillCombos()
{
  m_repeater.ShowWindow(SW_HIDE);
  // The base protocols only where the receiver can be a base.
  const bool bases = Radio() && Radio()->GNSSType() != GNSSRAD_MACHINE_CONTROL_BOX;
  static const struct {
    RadioChoice choice;
    bool base;
  } kProtocols[] = {{{L"Simplex Rover", 1}, false},  {{L"Simplex Base", 2}, true},
                    {{L"TrimMark Rover", 7}, false}, {{L"TrimMark Base", 8}, true},
                    {{L"PDL Rover", 12}, false},     {{L"PDL Base", 13}, true}};
  for (const auto& protocol : kProtocols)
    if (bases || !protocol.base)
      Add(m_protocol, protocol.choice.text, protocol.choice.value);
  static const RadioChoice kPowers[] = {
      {L"10 mW", 10}, {L"100 mW", 20}, {L"250 mW", 24}, {L"500 mW", 27}, {L"1 W", 30}};
  Fill(m_power, kPowers);
  static const RadioChoice kFECs[] = {{L"Disabled", 0}, {L"Enabled", 1}};
  Fill(m_fec, kFECs);
  static const RadioChoice kModulations[] = {{L"DBPSK", 1}, {L"DQPSK", 2}, {L"GMSK", 5}, {L"4FSK", 6}};
  Fill(m_modulation, kModulations);
  Add(m_scrambling, L"None", 0);
  for (int value = 1; value <= 255; ++value) {
    CString text;
    text.Format(L"%i", value);
    Add(m_scrambling, text, value);
  }
}

void CArwestUHFRadioDlg::FillChannelsFromMap()
{
  const auto& numbers = Comms().ChannelNumbers();
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    CString text;
    text.Format(L"%i %.5fMhz", static_cast<int>(i), ChannelFrequency(numbers[i]));
    Add(m_channel, text, numbers[i]);
  }
  const auto& values = Comms().ChannelValues();
  if (values.empty())
    return;
  // The powers above 1 W that the radio's highest power code allows.
  const int highest = values.front();
  static const struct {
    RadioChoice choice;
    int above;
  } kExtraPowers[] = {
      {{L"2 W", 33}, 32}, {{L"5 W", 37}, 36}, {{L"10 W", 40}, 39}, {{L"25 W", 44}, 43}, {{L"35 W", 45}, 44}};
  for (const auto& extra : kExtraPowers)
    if (highest > extra.above)
      Add(m_power, extra.choice.text, extra.choice.value);
}

int CArwestUHFRadioDlg::SelectedProtocol()
{
  return SelectedValue(m_protocol, kSimplexRover);
}

void CArwestUHFRadioDlg::FillModulation(bool simplex, bool dbpsk)
{
  m_modulation.ResetContent();
  if (simplex) {
    Add(m_modulation, L"DBPSK", 1);
    Add(m_modulation, L"DQPSK", 2);
    m_modulation.SetCurSel(dbpsk ? 0 : 1);
  } else {
    Add(m_modulation, L"GMSK", 5);
    m_modulation.SetCurSel(0);
  }
}

void CArwestUHFRadioDlg::OnCbnSelchangeComboProtocol()
{
  const int protocol = SelectedProtocol();
  const bool simplex = Simplex(protocol);
  FillModulation(simplex, SelectedValue(m_modulation, 0) == kModulationDBPSK);
  if (simplex) {
    m_scrambling.SetCurSel(0);
    m_scrambling.EnableWindow(FALSE);
    SelectValue(m_fec, 1);
    m_fec.EnableWindow(FALSE);
  } else {
    m_scrambling.EnableWindow(TRUE);
    m_fec.EnableWindow(TRUE);
  }
  m_repeater.ShowWindow(protocol == kSimplexBase ? SW_SHOW : SW_HIDE);
  RebuildLinkRates();
}

void CArwestUHFRadioDlg::OnCbnSelchangeComboModulation()
{
  RebuildLinkRates();
}

void CArwestUHFRadioDlg::RebuildLinkRates()
{
  const int position = m_linkRate.GetCurSel();
  m_linkRate.ResetContent();
  const bool dqpsk = Simplex(SelectedProtocol()) && SelectedValue(m_modulation, 0) != kModulationDBPSK;
  Add(m_linkRate, dqpsk ? L"9600" : L"4800", 1);
  Add(m_linkRate, dqpsk ? L"19200" : L"9600", 0);
  if (position != CB_ERR)
    m_linkRate.SetCurSel(position);
}

void CArwestUHFRadioDlg::ReadSettings()
{
  for (VU21ComboBox* combo : {&m_protocol, &m_power, &m_modulation, &m_fec})
    combo->SetCurSel(0);
  FillChannelsFromMap();
  int power = 0;
  if (Tried([&] { return Comms().GetTxPower(power); }))
    SelectValue(m_power, power);
  unsigned value = 0;
  if (Tried([&] { return Comms().GetLinkProtocol(value); })) {
    if (value == 0)
      Message(L"cannot retrieve correct protocol");
    SelectValue(m_protocol, static_cast<int>(value));
  } else {
    Message(L"cannot retrieve protocol");
  }
  int index = 0;
  if (Tried([&] { return Comms().GetChannel(index); }))
    m_channel.SetCurSel(index);
  if (Tried([&] { return Comms().GetModulation(value); }))
    SelectValue(m_modulation, static_cast<int>(value));
  if (Tried([&] { return Comms().GetFec(value); }))
    SelectValue(m_fec, static_cast<int>(value));
  if (Comms().GetLinkRtr(value) && value <= 1)
    m_repeater.SetCheck(static_cast<int>(value));
  std::uint8_t byte = 0;
  if (Comms().GetScrambling(byte))
    m_scrambling.SetCurSel(byte);
  Add(m_linkRate, L"4800", 1);
  Add(m_linkRate, L"9600", 0);
  if (Comms().GetChannelSpacing(byte) && byte <= 1)
    m_linkRate.SetCurSel(byte == 1 ? 0 : 1);
  OnCbnSelchangeComboProtocol();
}

void CArwestUHFRadioDlg::WriteSettings()
{
  m_repeater.ShowWindow(SW_HIDE);
  const int protocol = SelectedProtocol();
  Write(
      10, [&] { return Comms().SetLinkProtocol(protocol); }, L"cannot set Protocol");
  Write(
      20, [&] { return Comms().SetTxPower(SelectedValue(m_power, 10)); }, L"cannot set Power");
  Write(
      30, [&] { return Comms().SetModulation(SelectedValue(m_modulation, 1)); },
      L"Cannot set modulation type");
  Write(
      40, [&] { return Comms().SetFec(SelectedValue(m_fec)); }, L"Cannot set FEC");
  Write(
      50, [&] { return Comms().SetChannel(m_channel.GetCurSel()); }, L"Cannot set Channel");
  Write(
      60, [&] { return Comms().SetScrambling(static_cast<std::uint8_t>(SelectedValue(m_scrambling))); },
      L"Cannot set Scrambling");
  const bool repeats = protocol == kSimplexBase && m_repeater.GetCheck() == BST_CHECKED;
  Comms().SetLinkRtr(repeats ? 1 : 0); // its result is not looked at
  Write(
      65, [&] { return Comms().SetChannelSpacing(static_cast<std::uint8_t>(SelectedValue(m_linkRate))); },
      L"Cannot set Link Rate");
  Write(
      75, [&] { return Comms().SetBaudRate(); }, L"cannot set baud rate");
}
