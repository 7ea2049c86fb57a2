// The small UHF radio's configuration dialog.
#include "dovrel/radio/DrelvinUHFRadioDlg.h"

#include "dovrel/radio/DrelvinUHFComms.h"
#include "pemrin/ProgressCtrl.h"

namespace {

constexpr UINT kConnectFailedText = 15222;
constexpr UINT kSavingText = 15756;

constexpr RadioChoice kPowers[] = {{L"1000 mW", 1}, {L"500 mW", 2}, {L"250 mW", 3}, {L"100 mW", 4},
                                   {L"50 mW", 5},   {L"20 mW", 6},  {L"10 mW", 7},  {L"Off", 8}};
constexpr RadioChoice kOffOn[] = {{L"Off", 0}, {L"On", 1}};
constexpr RadioChoice kFcsModes[] = {{L"Off", 0}, {L"Slave", 1}, {L"Master", 2}};
constexpr RadioChoice kModulations[] = {{L"Off", 0}, {L"4FSK", 1}, {L"GMSK", 2}, {L"DQPSK", 3}};
// "Satel FCS Tx" goes out as 16, the value of "Satel 3AS Tx": the radio knows no 19.
constexpr RadioChoice kProtocols[] = {
    {L"Qelv", 0},          {L"Qelv Rx", 5},           {L"Qelv Tx", 6},           {L"PDL", 1},
    {L"PDL Rx", 12},       {L"PDL Tx", 13},           {L"PDL Repeater", 14},     {L"TrimTalk", 4},
    {L"TrimTalk Rx", 7},   {L"TrimTalk Tx", 8},       {L"TrimTalk Repeater", 11}, {L"Satel 3AS", 2},
    {L"Satel 3AS Rx", 15}, {L"Satel 3AS Tx", 16},     {L"Satel 3AS Repeater", 17}, {L"Satel FCS Rx", 18},
    {L"Satel FCS Tx", 16}, {L"Satel FCS Repeater", 20}};
constexpr RadioChoice kDqpsk[] = {{L"DQPSK", 3}};
constexpr RadioChoice kGmsk4Fsk[] = {{L"GMSK", 2}, {L"4FSK", 1}};
constexpr RadioChoice k4Fsk[] = {{L"4FSK", 1}};
constexpr RadioChoice kGmsk[] = {{L"GMSK", 2}};

} // namespace

BEGIN_MESSAGE_MAP(CDrelvinUHFRadioDlg, CRadioSetupDlg)
ON_MESSAGE(CDrelvinUHFRadioDlg::kConnect, &CDrelvinUHFRadioDlg::OnDrelvinUHFConnect)
ON_CBN_SELCHANGE(CDrelvinUHFRadioDlg::kProtocol, &CDrelvinUHFRadioDlg::OnCbnSelchangeComboProtocol)
END_MESSAGE_MAP()

CDrelvinUHFRadioDlg::CDrelvinUHFRadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* progress,
                                         bool transmitRole)
    : CRadioSetupDlg(IDD, parent, receiver, radio, progress), m_transmitRole(transmitRole)
{
}

CDrelvinUHFRadioDlg::CDrelvinUHFRadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio,
                                         CProgressCtrl* progress, bool transmitRole)
    : CRadioSetupDlg(IDD, parent, portName, radio, progress), m_transmitRole(transmitRole)
{
}

CDrelvinUHFRadioDlg::~CDrelvinUHFRadioDlg() = default;

CDrelvinUHFComms& CDrelvinUHFRadioDlg::Link() const { return LinkAs<CDrelvinUHFComms>(); }

void CDrelvinUHFRadioDlg::DoDataExchange(CDataExchange* pDX)
{
  CRadioSetupDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kChannel, m_channel);
  DDX_Control(pDX, kProtocol, m_protocol);
  DDX_Control(pDX, kModulation, m_modulation);
  DDX_Control(pDX, kFec, m_fec);
  DDX_Control(pDX, kPower, m_power);
  DDX_Control(pDX, kScrambler, m_scrambler);
  DDX_Control(pDX, kFcs, m_fcs);
}

std::unique_ptr<CRadioSetupLink> CDrelvinUHFRadioDlg::CreateLink() { return MakeLink<CDrelvinUHFComms>(); }

void CDrelvinUHFRadioDlg::SetCaptions()
{
  Caption(16026, L"Channel");
  Caption(16228, L"Protocol");
  Caption(16189, L"Modulation");
  Caption(16067, L"FEC");
  Caption(16220, L"Power");
  Caption(16264, L"Scrambler");
  Caption(16063, L"FCS");
  Status(L"", false);
}

void CDrelvinUHFRadioDlg::FillCombos()
{
  Fill(m_power, kPowers);
  Fill(m_fec, kOffOn);
  Fill(m_fcs, kFcsModes);
  Fill(m_scrambler, kOffOn);
  Fill(m_protocol, kProtocols);
  Fill(m_modulation, kModulations);
}

void CDrelvinUHFRadioDlg::Status(const CString& text, bool show)
{
  if (CWnd* status = GetDlgItem(kStatus)) {
    status->SetWindowText(text);
    status->ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
}

LRESULT CDrelvinUHFRadioDlg::OnDrelvinUHFConnect(WPARAM wParam, LPARAM lParam)
{
  return OnRadioConnect(wParam, lParam);
}

void CDrelvinUHFRadioDlg::ConnectFailed()
{
  Message(LoadedText(kConnectFailedText));
  // Cancelling closes the link.
  OnCancel();
}

void CDrelvinUHFRadioDlg::ReadSettings()
{
  CDrelvinUHFComms& link = Link();
  for (VU21ComboBox* combo : {&m_power, &m_fec, &m_fcs, &m_scrambler, &m_protocol, &m_modulation})
    combo->SetCurSel(0);
  if (link.ReadChannelList())
    for (const drelvin_uhf::Channel& entry : link.Channels())
      if (entry.frequency != 0) {
        const CString text(drelvin_uhf::EntryText(entry).c_str());
        m_channel.SetItemData(m_channel.AddString(text, 0, 0), static_cast<DWORD_PTR>(entry.number));
      }
  // Each read has its tries; the first success selects the first item with the value read.
  auto readInto = [&](VU21ComboBox& combo, int (CDrelvinUHFComms::*get)(int&)) {
    int value = 0;
    if (Tried([&] { return (link.*get)(value); }))
      SelectValue(combo, value);
  };
  readInto(m_channel, m_transmitRole ? &CDrelvinUHFComms::GetTxChannel : &CDrelvinUHFComms::GetRxChannel);
  readInto(m_power, &CDrelvinUHFComms::GetPower);
  m_power.EnableWindow(m_transmitRole ? TRUE : FALSE);
  readInto(m_fec, &CDrelvinUHFComms::GetFec);
  readInto(m_fcs, &CDrelvinUHFComms::GetFcsMode);
  readInto(m_scrambler, &CDrelvinUHFComms::GetScrambler);
  readInto(m_protocol, &CDrelvinUHFComms::GetProtocol);
  readInto(m_modulation, &CDrelvinUHFComms::GetModulation);
  ApplyProtocolRule();
}

void CDrelvinUHFRadioDlg::OnCbnSelchangeComboProtocol() { ApplyProtocolRule(); }

void CDrelvinUHFRadioDlg::ApplyProtocolRule()
{
  using drelvin_uhf::Family;
  const int before = SelectedValue(m_modulation, -1);
  auto offer = [&](const RadioChoice* choices, std::size_t count, int selected) {
    m_modulation.ResetContent();
    for (std::size_t i = 0; i < count; ++i)
      m_modulation.SetItemData(m_modulation.AddString(choices[i].text, 0, 0),
                               static_cast<DWORD_PTR>(choices[i].value));
    SelectValue(m_modulation, selected);
  };
  auto lockScrambler = [&](int value) {
    SelectValue(m_scrambler, value);
    m_scrambler.EnableWindow(FALSE);
  };
  switch (drelvin_uhf::ProtocolFamily(SelectedValue(m_protocol, -1))) {
  case Family::Own:
    offer(kDqpsk, std::size(kDqpsk), 3);
    m_scrambler.EnableWindow(TRUE);
    break;
  case Family::Pdl:
    offer(kGmsk4Fsk, std::size(kGmsk4Fsk), before == 1 ? 1 : 2);
    m_scrambler.EnableWindow(TRUE);
    break;
  case Family::Satel:
    offer(k4Fsk, std::size(k4Fsk), 1);
    lockScrambler(0);
    break;
  case Family::TrimTalk:
    offer(kGmsk, std::size(kGmsk), 2);
    lockScrambler(1);
    break;
  case Family::Other:
    break;
  }
}

void CDrelvinUHFRadioDlg::WriteSettings()
{
  CDrelvinUHFComms& link = Link();
  // A list without a selection is not written: its -1 is no value.
  auto write = [&](VU21ComboBox& combo, int (CDrelvinUHFComms::*set)(int), const wchar_t* failure) {
    const int value = SelectedValue(combo, -1);
    if (value >= 0 && !(link.*set)(value) && failure)
      Message(failure);
  };
  Progress(20);
  write(m_fec, &CDrelvinUHFComms::SetFec, L"Cannot set FEC");
  Progress(30);
  write(m_fcs, &CDrelvinUHFComms::SetFcsMode, L"Cannot set FCS");
  Progress(40);
  write(m_scrambler, &CDrelvinUHFComms::SetScrambler, L"Cannot set Scram");
  Progress(50);
  write(m_modulation, &CDrelvinUHFComms::SetModulation, L"Cannot set ModType");
  Progress(60);
  const int protocol = SelectedValue(m_protocol, -1);
  write(m_protocol, &CDrelvinUHFComms::SetProtocol, L"Cannot set Protocol");
  if (protocol >= 0)
    link.SetSatelFec(drelvin_uhf::SatelFecValue(protocol));
  Progress(70);
  const int channel = SelectedValue(m_channel, -1);
  if (const drelvin_uhf::Channel* entry = channel >= 0 ? link.ChannelEntry(channel) : nullptr) {
    link.SetSpacing(entry->spacing);
    if (!link.SetRxChannel(channel))
      Message(L"cannot set channel RX");
    if (entry->transmit && !link.SetTxChannel(channel))
      Message(L"cannot set channel TX");
  }
  if (m_transmitRole)
    write(m_power, &CDrelvinUHFComms::SetPower, L"cannot set Power");
}

void CDrelvinUHFRadioDlg::OnOK()
{
  VU21WaitCursor wait;
  Status(LoadedText(kSavingText), true);
  OwnProgress().ShowWindow(SW_SHOW);
  if (SetupLink()) {
    WriteSettings();
    Progress(80);
    Progress(100);
    Status(L"", true);
    SetupLink()->CommsClose();
  }
  EndDialog(IDOK);
}
