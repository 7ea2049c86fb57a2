// The receiver's correction radio: attaching, replacing and stopping it, the values other parts
// read from it, and the corrections port the rover set-up chose.
#include "dovrel/gnss/GPS.h"

#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/radio/RadioTypeDlg.h"

namespace {

// The most characters a Bluetooth PIN holds.
constexpr std::size_t kBluetoothPinLimit = 16;

} // namespace

void CGPS::SetRadio(CGNSSRadio* radio)
{
  CGNSSRadio* old = nullptr;
  {
    std::lock_guard lock(m_csRadio);
    old = m_pRadio;
    m_pRadio = radio;
  }
  if (old && old != radio) {
    old->ShutdownRTKRover(this);
    delete old;
  }
}

bool CGPS::StartRadio(CGNSSRadio* radio, CGNSSRadio* second, const XMLGNSSRadio& record)
{
  StopRadio();
  SetRadio(radio);
  m_radioRecord = record;
  m_bRadioRecordTaken = true;
  bool ok = false;
  if (radio) {
    const int type = radio->CorrectionType();
    ok = SetRTKRover(radio->GNSSPort(), static_cast<int>(radio->GNSSBaudRate()), type,
                     radio->BaseStationIndex(), 0);
  }
  if (m_pAuxiliaryGPS && m_bSharesCorrections && second)
    m_pAuxiliaryGPS->StartRadio(second, nullptr, record);
  else
    delete second;
  return ok;
}

void CGPS::StopRadio()
{
  SetRadio(nullptr);
  if (m_pAuxiliaryGPS && m_bSharesCorrections)
    m_pAuxiliaryGPS->StopRadio();
}

CRadioTypeDlg* CGPS::GetRadioSetupDlg(CWnd* parent, UINT controlId)
{
  EndRadioSetup();
  m_pRadioSetupDlg = new CRadioTypeDlg(this, parent, controlId);
  return m_pRadioSetupDlg;
}

void CGPS::EndRadioSetup()
{
  if (!m_pRadioSetupDlg)
    return;
  if (m_pRadioSetupDlg->GetSafeHwnd())
    m_pRadioSetupDlg->DestroyWindow();
  delete m_pRadioSetupDlg;
  m_pRadioSetupDlg = nullptr;
}

bool CGPS::RadioIsConfigurable()
{
  return m_pRadio && m_pRadio->IsConfigurable();
}

CDialog* CGPS::GetRadioConfigurationDialog(CGPS* receiver, CWnd* parent, CProgressCtrl* progress, bool flag)
{
  return m_pRadio ? m_pRadio->GetConfigurationDlg(receiver, parent, progress, flag) : nullptr;
}

bool CGPS::SetRadioGNSSType(const CString& text)
{
  return m_pRadio && m_pRadio->SetGNSSType(CGNSSRadio::GetGNSSType(text));
}

int CGPS::CorrectionType()
{
  std::lock_guard lock(m_csRadio);
  return m_pRadio ? static_cast<int>(m_pRadio->CorrectionType()) : GPS_CORRECTION_NONE;
}

int CGPS::GNSSPort()
{
  std::lock_guard lock(m_csRadio);
  return m_pRadio ? m_pRadio->GNSSPort() : -1;
}

int CGPS::GNSSBaudRate()
{
  std::lock_guard lock(m_csRadio);
  return m_pRadio ? static_cast<int>(m_pRadio->GNSSBaudRate()) : -1;
}

std::string CGPS::CorrectionsPort() const
{
  std::lock_guard lock(m_csCorrectionsPort);
  return m_strCorrectionsPort;
}

void CGPS::SetCorrectionsPort(const std::string& port)
{
  std::lock_guard lock(m_csCorrectionsPort);
  m_strCorrectionsPort = port;
}

// --- The long-range Bluetooth link's discovery and rover connection ---

int CGPS::BTTervascStartDeviceDiscovery()
{
  {
    std::lock_guard lock(m_csPosition);
    m_discovery.clear();
  }
  const std::string command = Port();
  SendOn(0x1B8, {command});
  SendJCommand(0x1B6);
  auto answers = [this] {
    std::lock_guard lock(m_answerValueLock);
    return m_answers;
  };
  if (answers().BTState == 0)
    SendJCommand(0x1AE);
  SendJCommand(0x1C6);
  if (answers().BTServiceType == 1)
    SendJCommand(0x1C8);
  SendJCommand(0x1A6);
  if (!answers().BTModeBcsp)
    SendJCommand(0x1A7);
  SendOn(0x1B2, {16LL});
  SendOn(0x1B0, {10LL});
  SendJCommand(0x1B4);
  SendOn(0x1B7, {command});
  Clock().Wait(m_hPauseEvent, m_waits.BluetoothInquiryPause);
  return RetryJCommand(0x1AD, 5) ? 1 : 0;
}

int CGPS::BTTervascStartConnection(const CString& address)
{
  // A Bluetooth PIN holds at most 16 characters: a longer one is no base's PIN, and its first 16
  // would pair with a PIN the user never gave. Refused before the link there is goes.
  const std::string pin(CStringA(GetBTTervascClientPincode()).GetString());
  if (pin.size() > kBluetoothPinLimit)
    return 0;
  BTTervascStopConnection();
  const std::string port = "/dev/btc/a";
  RetryJCommand(0x1B9, 5);
  SendJCommand(0x1BF);
  SendJCommand(0x1C1);
  std::string base(CStringA(address).GetString());
  {
    std::lock_guard lock(m_csPosition);
    if (base.empty() && !m_discovery.empty())
      base = m_discovery.front().Address;
  }
  SendOn(0x1BC, {base.substr(0, 32)});
  SendOn(0x1C3, {pin});
  const bool on = SendJCommand(0x1C4);
  jgps_CommandType mode = 0;
  switch (CorrectionType()) {
  case GPS_CORRECTION_CMR:
  case GPS_CORRECTION_CMR_PLUS:
    mode = 0x01F;
    break;
  case GPS_CORRECTION_RTCM21:
  case GPS_CORRECTION_RTCM_VRS:
    mode = 0x01D;
    break;
  case GPS_CORRECTION_RTCM30:
  case GPS_CORRECTION_RTCM32_MSM3:
  case GPS_CORRECTION_RTCM32_MSM4:
  case GPS_CORRECTION_RTCM32_MSM5:
    mode = 0x01E;
    break;
  case GPS_CORRECTION_NONE:
    mode = 0x015;
    break;
  default:
    return 0;
  }
  if (!on || !RetryOn(mode, 5, {port}))
    return 0;
  std::lock_guard lock(m_csPosition);
  m_strBTConnectedAddress = base;
  return 1;
}

int CGPS::BTTervascStopConnection()
{
  if (!RetryJCommand(0x1C5, 5))
    return 0;
  std::lock_guard lock(m_csPosition);
  m_strBTConnectedAddress.clear();
  return 1;
}

bool CGPS::IsBTDiscoveryInProgress()
{
  SendJCommand(0x1B6);
  std::lock_guard lock(m_answerValueLock);
  return m_answers.BTState == 0;
}

int CGPS::BTTervascSetupRover()
{
  const std::string port = "/dev/btc/a";
  const bool taken = RetryOn(0x00A, 5, {port});
  SendOn(0x01A, {port});
  SendOn(0x012, {port});
  // The device's state, read without checking: the answers keep what they bring.
  for (jgps_CommandType read : {0x1A6, 0x1A9, 0x1C8, 0x1A4, 0x1AF})
    SendJCommand(read);
  Clock().Wait(m_hPauseEvent, m_waits.BluetoothRoverSetupPause);
  SendJCommand(0x1AB);
  SetBTTervascClientPincode(m_strTervascBasePin);
  return taken ? 1 : 0;
}

int CGPS::BTTervascStartBaseService(const CString&, int service)
{
  m_nBTBaseService.store(service);
  SendJCommand(0x1C5);
  auto answers = [this] {
    std::lock_guard lock(m_answerValueLock);
    return m_answers;
  };
  SendJCommand(0x1B6);
  if (answers().BTState == 0)
    SendJCommand(0x1AE);
  SendJCommand(0x1C9);
  SendJCommand(0x1CB);
  SendJCommand(0x1C6);
  if (answers().BTServiceType != 1)
    SendJCommand(0x1C7);
  return 1;
}

bool CGPS::SetBTTervascBaseComment(const CString& comment)
{
  {
    std::lock_guard lock(m_answerValueLock);
    m_strBTTervascBaseComment = comment;
  }
  const std::string text(CStringA(comment).GetString());
  return SendOn(0x1CC, {text.substr(0, 32)});
}

CString CGPS::BTTervascBaseComment() const
{
  std::lock_guard lock(m_answerValueLock);
  return m_strBTTervascBaseComment;
}
