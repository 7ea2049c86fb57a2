// The Alinco set-up dialogs: their combos, the reads after the connect and the writes of "Set".
#include "dovrel/radio/AlincoRadioDlg.h"

#include "dovrel/radio/AlincoComms.h"
#include "dovrel/radio/GNSSRadio.h"

#include <cstdio>

namespace {

// Null gives false, so a dialog without a radio gets the choices of the other models.
bool IsRadio2(const CGNSSRadio* radio)
{
  return radio && radio->StringID() == CAlincoComms::kRadio2StringID;
}

CString Number(const wchar_t* format, int value)
{
  CString text;
  text.Format(format, value);
  return text;
}

} // namespace

// --- Shared ---

int CAlincoRadioDlg::AirProtocol() const
{
  // 13 needs a radio whose type is not GNSSRAD_MACHINE_CONTROL_BOX; a control box and a missing
  // radio both give 12.
  return Radio() && Radio()->GNSSType() != GNSSRAD_MACHINE_CONTROL_BOX ? 13 : 12;
}

CAlincoComms& CAlincoRadioDlg::Comms() const
{
  // CreateChannel makes the channel as a CAlincoComms, the type asked for here, so the two must
  // change together.
  return ChannelAs<CAlincoComms>();
}

void CAlincoRadioDlg::DoDataExchange(CDataExchange* pDX)
{
  // Attaches the two combos that both dialogs share; filling and selecting entries relies on this
  // having happened.
  CRadioCommandDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kChannel, m_channel);
  DDX_Control(pDX, kPower, m_power);
}

std::unique_ptr<CRadioCommandChannel> CAlincoRadioDlg::CreateChannel()
{
  return MakeChannel<CAlincoComms>();
}

void CAlincoRadioDlg::SetCaptions()
{
  Caption(kChannelLabel, L"Channel");
  Caption(kPowerLabel, L"Power");
}

void CAlincoRadioDlg::FillChannels(int channels)
{
  // The channel number is both the text and the value of its entry, counted from 1:
  // FillChannels(20) offers 1 to 20.
  for (int channel = 1; channel <= channels; ++channel)
    Add(m_channel, Number(L"%i", channel), channel);
}

// Common last step of both WriteSettings methods. With portRate false the rate is not written and
// rateProgress goes unused.
void CAlincoRadioDlg::WriteProtocolAndRate(int protocolProgress, int rateProgress, bool portRate)
{
  Write(
      protocolProgress, [this] { return Comms().SetLinkProtocol(AirProtocol()); }, L"cannot set Protocol");
  if (portRate)
    Write(
        rateProgress, [this] { return Comms().SetPortRateCode(7); }, L"cannot set baud rate");
}

// --- Analog ---

CAlincoAnalogRadioDlg::CAlincoAnalogRadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio,
                                             CProgressCtrl* outsideProgress)
    : CAlincoRadioDlg(IDD, parent, receiver, radio, outsideProgress)
{
}

CAlincoAnalogRadioDlg::CAlincoAnalogRadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio,
                                             CProgressCtrl* outsideProgress)
    : CAlincoRadioDlg(IDD, parent, portName, radio, outsideProgress)
{
}

void CAlincoAnalogRadioDlg::FillCombos()
{
  FillChannels(20);
  // The second number is the code sent with "LINK PWRB", not milliwatts: "500 mW" sends 27. The
  // four codes are those PowerAccepted lets through, so each power that GetTxPower can report has
  // an entry.
  static const RadioChoice kPowers[] = {{L"10 mW", 10}, {L"100 mW", 20}, {L"500 mW", 27}, {L"1 W", 30}};
  Fill(m_power, kPowers);
}

void CAlincoAnalogRadioDlg::ReadSettings()
{
  // Both combos start at their first entry, which stays selected when the query for it fails.
  m_channel.SetCurSel(0);
  m_power.SetCurSel(0);
  // One variable can serve both queries because it is used only after the query that fills it has
  // succeeded.
  int value = 0;
  if (Tried([&] { return Comms().GetChannel(value); }))
    SelectValue(m_channel, value);
  if (Tried([&] { return Comms().GetTxPower(value); }))
    SelectValue(m_power, value);
}

void CAlincoAnalogRadioDlg::WriteSettings()
{
  // Channel and power come from the combos, while the protocol and the port rate code are fixed by
  // the code.
  Write(
      10, [this] { return Comms().SetChannel(SelectedValue(m_channel, 1)); }, L"cannot set channel");
  Write(
      25, [this] { return Comms().SetTxPower(SelectedValue(m_power, 10)); }, L"cannot set Power");
  WriteProtocolAndRate(50, 75, true);
}

// --- Digital ---

CAlincoDigitalRadioDlg::CAlincoDigitalRadioDlg(CWnd* parent, CGPS* receiver, CGNSSRadio* radio,
                                               CProgressCtrl* outsideProgress)
    : CAlincoRadioDlg(IDD, parent, receiver, radio, outsideProgress), m_radio2(IsRadio2(radio))
{
}

// The model is settled at construction, so FillCombos, ReadSettings and WriteSettings all branch
// the same way.
CAlincoDigitalRadioDlg::CAlincoDigitalRadioDlg(CWnd* parent, const CString& portName, CGNSSRadio* radio,
                                               CProgressCtrl* outsideProgress)
    : CAlincoRadioDlg(IDD, parent, portName, radio, outsideProgress), m_radio2(IsRadio2(radio))
{
}

void CAlincoDigitalRadioDlg::DoDataExchange(CDataExchange* pDX)
{
  // The base call attaches the channel and power combos; without it, they would have no control
  // behind them.
  CAlincoRadioDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kSearch, m_search);
  DDX_Control(pDX, kUserCode, m_userCode);
  DDX_Control(pDX, kBuffer, m_buffer);
}

void CAlincoDigitalRadioDlg::SetCaptions()
{
  CAlincoRadioDlg::SetCaptions();
  Caption(kUserCodeLabel, L"User code");
  Caption(kSearchLabel, L"Auto scan");
  Caption(kBufferLabel, L"Buffer");
}

void CAlincoDigitalRadioDlg::FillCombos()
{
  FillChannels(30);
  // The Radio 2 has its own power codes: "500 mW" is 3 here and 27 in the other table. Each table
  // must stay paired with its commands, GetPower and SetPower for this one, GetTxPower and
  // SetTxPower for the other.
  if (m_radio2) {
    static const RadioChoice kPowers[] = {{L"100 mW", 1}, {L"200 mW", 2}, {L"500 mW", 3}};
    Fill(m_power, kPowers);
  } else {
    static const RadioChoice kPowers[] = {{L"100 mW", 20}, {L"500 mW", 27}, {L"1 W", 30}};
    Fill(m_power, kPowers);
  }
  static const RadioChoice kSearches[] = {{L"Disabled", 0}, {L"Enabled", 1}};
  Fill(m_search, kSearches);
  // Codes 0 to 511 make 512 entries, padded to three digits as SetFormat sends them: 7 reads
  // "007".
  for (int code = 0; code <= 511; ++code)
    Add(m_userCode, Number(L"%03i", code), code);
  static const RadioChoice kBuffers[] = {{L"512", 512}, {L"1024", 1024}};
  Fill(m_buffer, kBuffers);
  // The buffer size is read and written only for a Radio 2, so its combo and label are hidden for
  // other models, though the combo is filled either way.
  const int show = m_radio2 ? SW_SHOW : SW_HIDE;
  m_buffer.ShowWindow(show);
  // GetDlgItem returns null if the dialog has no such control.
  if (CWnd* label = GetDlgItem(static_cast<int>(kBufferLabel)))
    label->ShowWindow(show);
}

void CAlincoDigitalRadioDlg::ReadSettings()
{
  // Every combo but the buffer size starts at its first entry; that one waits for its answer.
  for (VU21ComboBox* combo : {&m_channel, &m_power, &m_search, &m_userCode})
    combo->SetCurSel(0);
  int value = 0;
  if (Tried([&] { return Comms().GetChannel(value); }))
    SelectValue(m_channel, value);
  // The model picks the power query, so that the answer is a code from the table FillCombos
  // loaded.
  if (m_radio2) {
    if (Tried([&] { return Comms().GetPower(value); }))
      SelectValue(m_power, value);
    if (Tried([&] { return Comms().GetBufferSize(value); }))
      SelectValue(m_buffer, value);
  } else if (Tried([&] { return Comms().GetTxPower(value); })) {
    SelectValue(m_power, value);
  }
  if (Tried([&] { return Comms().GetUserCode(value); }))
    SelectValue(m_userCode, value);
  if (Tried([&] { return Comms().GetChannelSearch(value); }))
    SelectValue(m_search, value);
}

void CAlincoDigitalRadioDlg::WriteSettings()
{
  Write(
      10, [this] { return Comms().SetChannel(SelectedValue(m_channel, 1)); }, L"cannot set channel");
  // The power and buffer writes pass -1 instead of a progress value, so the step to 20 is reported
  // once here for both branches.
  Progress(20);
  if (m_radio2) {
    Write(
        -1, [this] { return Comms().SetPower(SelectedValue(m_power, 1)); }, L"cannot set Power");
    // A buffer size the radio never reported and the user did not choose is left as it is.
    if (m_buffer.GetCurSel() != CB_ERR)
      Write(
          -1, [this] { return Comms().SetBufferSize(SelectedValue(m_buffer)); }, L"cannot set Buffer Size");
  } else {
    Write(
        -1, [this] { return Comms().SetTxPower(SelectedValue(m_power, 20)); }, L"cannot set Power");
  }
  Write(
      30, [this] { return Comms().SetChannelSearch(SelectedValue(m_search)); }, L"Cannot set channel search");
  Write(
      40, [this] { return Comms().SetUserCode(SelectedValue(m_userCode)); }, L"Cannot set usercode");
  // Flow has no combo and is set to 1 each time, formatted as "LINK FLOW 01".
  Write(
      50, [this] { return Comms().SetFlow(1); }, L"cannot set flow");
  // A Radio 2 gets no port rate write, so its last write is the protocol at 60; other models go on
  // to 70.
  WriteProtocolAndRate(60, 70, !m_radio2);
}
