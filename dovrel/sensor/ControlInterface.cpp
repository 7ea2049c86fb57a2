/*
 * Supplies neutral defaults for a device channel, so a derived controller overrides just what its
 * device offers. The menu functions give back the first id, which tells the caller that no numbers
 * were used up, and the request handlers answer false with their output arguments untouched. The
 * state is three separate atomics that a device and its readers share without a lock.
 */
#include "dovrel/sensor/ControlInterface.h"

CControlInterface::CControlInterface(const CControlInterface& other)
    : m_commsState(other.m_commsState.load()), m_sensorDataEvent(other.m_sensorDataEvent.load()),
      m_cancelOpen(other.m_cancelOpen.load())
{
}

CControlInterface& CControlInterface::operator=(const CControlInterface& other)
{
  // Atomics have no copy of their own, so the values go over one by one and do not form a single
  // snapshot.
  m_commsState.store(other.m_commsState.load());
  m_sensorDataEvent.store(other.m_sensorDataEvent.load());
  m_cancelOpen.store(other.m_cancelOpen.load());
  return *this;
}

bool CControlInterface::CommsDisconnected()
{
  return m_commsState.load() == COMMS_DISCONNECTED;
}

bool CControlInterface::CommsIsConnected()
{
  return m_commsState.load() == COMMS_CONNECTED;
}

bool CControlInterface::ShouldRetryCommsOpen()
{
  return true;
}

void CControlInterface::CancelCommsOpenAttempt()
{
  m_cancelOpen.store(true);
}

int CControlInterface::GetControlMenuIDs(int firstId, std::vector<MenuTree>&)
{
  return firstId;
}

int CControlInterface::GetToolMenuIDs(int firstId, std::vector<MenuTree>&)
{
  return firstId;
}

bool CControlInterface::MenuRequest(UINT, CWnd**, CWnd*, UINT, UINT&)
{
  return false;
}

bool CControlInterface::EndMenuRequest(UINT, int, bool&)
{
  return false;
}

void CControlInterface::SetSensorDataEvent(HANDLE event)
{
  m_sensorDataEvent.store(event);
}

void CControlInterface::GetDiagnosticPages(std::vector<VU21TabDialog*>&, VU21GenericDlg*) {}

void CControlInterface::EndDiagnostics() {}

CString CControlInterface::FirmwareVersion()
{
  return CString();
}

CString CControlInterface::SystemError()
{
  return CString();
}
