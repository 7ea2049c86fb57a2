// The receiver's correction radio: attaching, replacing and stopping it, the values other parts
// read from it, and the corrections port the rover set-up chose.
#include "dovrel/gnss/GPS.h"

#include "dovrel/radio/GNSSRadio.h"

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
