#include "dovrel/comms/UDPComms.h"

#include "dovrel/comms/UDPCommsServer.h"
#include "platform/base/WinTime.h"

std::map<WORD, CUDPCommsServer*> CUDPComms::m_servers;
std::mutex CUDPComms::m_serversLock;

namespace {

constexpr int kOpenAttempts = 10;
constexpr int kCycleLength = 5;
constexpr DWORD kNominalSpeed = 10000000;

} // namespace

CUDPComms::CUDPComms(const XMLComms& comms)
    : CCommsAbstractionLayer(comms), m_peerAddress(comms.DestinationIPAddress),
      m_peerPort(comms.DestinationPort), m_localPort(comms.ListenPort)
{
  std::lock_guard lock(m_serversLock);
  CUDPCommsServer*& server = m_servers[m_localPort];
  if (server == nullptr)
    server = new CUDPCommsServer(comms.ListenIPAddress, comms.ListenPort);
  server->AddUser();
  m_server = server;
}

CUDPComms::~CUDPComms()
{
  std::lock_guard lock(m_serversLock);
  if (m_hearsAnySender)
    m_server->HearAnySender(false);
  if (m_server->RemoveUser()) {
    m_servers.erase(m_localPort);
    delete m_server;
  }
}

CString CUDPComms::StaticIdentifier()
{
  return L"UDP";
}

CString CUDPComms::Identifier() const
{
  return StaticIdentifier();
}

bool CUDPComms::CommsOpen()
{
  m_closed.store(false);
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    if (attempt > 0)
      Sleep(m_waits.UdpOpenRetryPause);
    m_open = m_server->CommsOpen();
    if (m_open)
      break;
  }
  return m_open;
}

bool CUDPComms::CommsClose()
{
  // A read of this transport under way ends now rather than at its time-out, and later ones do
  // not wait until the transport is opened again.
  m_closed.store(true);
  m_server->WakeReaders();
  return true;
}

bool CUDPComms::CycleComms(bool& wrapped, bool restart)
{
  m_cycleCounter = restart ? 0 : m_cycleCounter + 1;
  wrapped = m_cycleCounter >= kCycleLength;
  if (wrapped)
    m_cycleCounter = 0;
  return m_server->ReEstablishConnection();
}

bool CUDPComms::ReadBytes(unsigned char* buffer, DWORD count, DWORD* read, int timeOut)
{
  *read = 0;
  if (buffer == nullptr)
    return false;
  *read = m_server->ReadBytesFrom(m_peerAddress, buffer, count, timeOut, &m_closed);
  return true;
}

DWORD CUDPComms::ReadAnyBytes(unsigned char* buffer, DWORD count, DWORD* read, int timeOut)
{
  *read = 0;
  if (buffer == nullptr)
    return 0;
  DWORD sender = 0;
  *read = m_server->ReadAnyBytes(buffer, count, &sender, timeOut, &m_closed);
  return *read > 0 ? sender : 0;
}

bool CUDPComms::WriteBytes(const unsigned char* buffer, DWORD count, DWORD* written)
{
  *written = 0;
  if ((!m_open && !m_loggingIn) || count == 0 || buffer == nullptr)
    return false;
  return m_server->WriteBytesTo(m_peerAddress, m_peerPort, buffer, count, written);
}

bool CUDPComms::WriteBytesTo(DWORD address, WORD port, const unsigned char* buffer, DWORD count,
                             DWORD* written)
{
  return m_server->WriteBytesTo(address, port, buffer, count, written);
}

void CUDPComms::HearAnySender()
{
  if (m_hearsAnySender)
    return;
  m_hearsAnySender = true;
  m_server->HearAnySender(true);
}

void CUDPComms::PurgeTXRX()
{
  PurgeRX();
}

void CUDPComms::PurgeTX() {}

void CUDPComms::PurgeRX()
{
  m_server->PurgeFrom(m_peerAddress);
}

DWORD CUDPComms::GetLastError()
{
  return m_server->GetLastError();
}

UINT CUDPComms::LastErrorStringID()
{
  return m_server->LastErrorStringID();
}

DWORD CUDPComms::CurrentSpeed()
{
  return kNominalSpeed;
}

CommsType CUDPComms::GetCommsType()
{
  return UDPLink;
}

bool CUDPComms::AllowAutoBaudRateCycling()
{
  return false;
}

void CUDPComms::ChangeCommsParameters(const XMLComms& comms, bool& reopenNeeded)
{
  reopenNeeded = comms.DestinationIPAddress != m_comms.DestinationIPAddress ||
                 comms.DestinationPort != m_comms.DestinationPort ||
                 comms.ListenIPAddress != m_comms.ListenIPAddress || comms.ListenPort != m_comms.ListenPort;
  m_comms = comms;
}
