#include "dovrel/comms/HalvexRS485Comms.h"

CHalvexRS485Comms::CHalvexRS485Comms(const XMLComms& comms)
    : CCommsAbstractionLayer(comms), m_address(comms.RS485Address), m_interrupt(comms.RS485Interrupt)
{
}

CString CHalvexRS485Comms::StaticIdentifier()
{
  return L"HALVEX_485";
}

bool CHalvexRS485Comms::CommsOpen()
{
  return false;
}

bool CHalvexRS485Comms::CommsClose()
{
  return false;
}

bool CHalvexRS485Comms::CycleComms(bool&, bool)
{
  return false;
}

bool CHalvexRS485Comms::ReadBytes(unsigned char*, DWORD, DWORD*, int)
{
  return false;
}

bool CHalvexRS485Comms::WriteBytes(const unsigned char*, DWORD, DWORD*)
{
  return false;
}

CString CHalvexRS485Comms::Identifier() const
{
  return StaticIdentifier();
}

void CHalvexRS485Comms::PurgeTXRX() {}

void CHalvexRS485Comms::PurgeTX() {}

void CHalvexRS485Comms::PurgeRX() {}

DWORD CHalvexRS485Comms::CurrentSpeed()
{
  return 28800;
}

bool CHalvexRS485Comms::LoginRequired()
{
  return false;
}

void CHalvexRS485Comms::ChangeCommsParameters(const XMLComms&, bool&) {}
