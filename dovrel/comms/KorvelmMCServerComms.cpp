#include "dovrel/comms/KorvelmMCServerComms.h"

#include "dovrel/comms/KorvelmMCServer.h"
#include "platform/base/WinTime.h"

namespace {

constexpr int kOpenLooks = 100;

} // namespace

CKorvelmMCServerComms::CKorvelmMCServerComms(const XMLComms& comms) : CCommsAbstractionLayer(comms) {}

CString CKorvelmMCServerComms::StaticIdentifier()
{
  return L"Zodivo Server";
}

CString CKorvelmMCServerComms::Identifier() const
{
  return StaticIdentifier();
}

void CKorvelmMCServerComms::SetServer(CKorvelmMCServer* server, int channel, bool flag)
{
  m_channel = channel;
  m_flag = flag;
  m_server = server;
}

bool CKorvelmMCServerComms::CommsOpen()
{
  CKorvelmMCServer* server = m_server;
  if (server == nullptr)
    return false;
  for (int look = 0; look < kOpenLooks; ++look) {
    if (look > 0)
      Sleep(m_waits.McOpenPollPause);
    if (server->IsOpen())
      return m_open = true;
  }
  return false;
}

bool CKorvelmMCServerComms::CommsClose()
{
  if (m_server.load() == nullptr)
    return false;
  m_open = false;
  m_loggingIn = false;
  m_cycling = false;
  return true;
}

bool CKorvelmMCServerComms::CycleComms(bool&, bool)
{
  return true;
}

bool CKorvelmMCServerComms::ReadBytes(unsigned char* buffer, DWORD count, DWORD* read, int timeOut)
{
  CKorvelmMCServer* server = m_server;
  if (server == nullptr)
    return false;
  *read = server->ReadChannel(m_channel, buffer, count, timeOut);
  return *read != 0;
}

bool CKorvelmMCServerComms::WriteBytes(const unsigned char* buffer, DWORD count, DWORD* written)
{
  CKorvelmMCServer* server = m_server;
  return server != nullptr && server->Write(buffer, count, written, 0);
}

void CKorvelmMCServerComms::PurgeTXRX()
{
  if (CKorvelmMCServer* server = m_server)
    server->PurgePort(PURGE_TXCLEAR | PURGE_RXCLEAR);
}

void CKorvelmMCServerComms::PurgeTX()
{
  if (CKorvelmMCServer* server = m_server)
    server->PurgePort(PURGE_TXCLEAR);
}

void CKorvelmMCServerComms::PurgeRX()
{
  if (CKorvelmMCServer* server = m_server)
    server->PurgeRX();
}

DWORD CKorvelmMCServerComms::CurrentSpeed()
{
  return 0;
}

void CKorvelmMCServerComms::ChangeCommsParameters(const XMLComms&, bool&) {}
