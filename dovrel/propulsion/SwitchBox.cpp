/*
 * Carries a switch word from the thread that sets it to those that read it, with one lock over
 * both the word and the controller pointer. A writer stores first and signals afterwards, so a
 * thread woken by the event finds the new word in place.
 */
#include "dovrel/propulsion/SwitchBox.h"

#include "dovrel/implement/SwitchControlInterface.h"

CSwitchBox::CSwitchBox(CXMLMachineFile&) : m_changeEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

CSwitchBox::~CSwitchBox()
{
  if (m_changeEvent)
    ::CloseHandle(m_changeEvent);
}

void CSwitchBox::SetSwitches(ULONG switches)
{
  ULONG before = 0;
  {
    CSingleLock lock(&m_lock, TRUE);
    before = m_switches;
    m_switches = switches;
  }
  if (switches != before)
    ::SetEvent(m_changeEvent);
}

bool CSwitchBox::GetSwitches(ULONG& switches)
{
  CSingleLock lock(&m_lock, TRUE);
  // The lock stays held during the query, so SetControlInterface cannot swap the pointer
  // meanwhile.
  if (!m_controller || m_controller->ControlCommsState() != COMMS_CONNECTED)
    return false;
  switches = m_switches;
  return true;
}

void CSwitchBox::SetControlInterface(CSwitchControlInterface* controller)
{
  CSingleLock lock(&m_lock, TRUE);
  m_controller = controller;
}

CommsState CSwitchBox::GetCommsState()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_controller ? m_controller->ControlCommsState() : COMMS_DISCONNECTED;
}

void CSwitchBox::BuildXML(CXMLMachineFile&) {}

void CSwitchBox::UpdateParametersFromXML(CXMLMachineFile&) {}
