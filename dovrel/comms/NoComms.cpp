#include "dovrel/comms/NoComms.h"

CNoComms::CNoComms(const XMLComms& comms) : CCommsAbstractionLayer(comms) {}

CString CNoComms::StaticIdentifier()
{
  return L"Undefined";
}

bool CNoComms::CommsOpen()
{
  return false;
}

bool CNoComms::CommsClose()
{
  return false;
}

bool CNoComms::CycleComms(bool&, bool)
{
  return true;
}

bool CNoComms::ReadBytes(unsigned char*, DWORD, DWORD*, int)
{
  return false;
}

bool CNoComms::WriteBytes(const unsigned char*, DWORD, DWORD*)
{
  return false;
}

CString CNoComms::Identifier() const
{
  return StaticIdentifier();
}

void CNoComms::PurgeTXRX()
{
  PurgeRX();
}

void CNoComms::PurgeTX() {}

void CNoComms::PurgeRX() {}

DWORD CNoComms::CurrentSpeed()
{
  return 0;
}

void CNoComms::ChangeCommsParameters(const XMLComms&, bool&) {}
