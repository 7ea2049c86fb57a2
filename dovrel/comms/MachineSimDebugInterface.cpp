#include "dovrel/comms/MachineSimDebugInterface.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/comms/SocketErrorText.h"
#include "dovrel/sensor/PositionSensor.h"
#include "platform/net/Winsock.h"
#include "zentha/DebugOutput.h"

#include <cstring>

namespace {

// A send of the record is repeated until all of it went, at most this often (a datagram goes
// whole or not at all, so a second round is already unusual).
constexpr int kSendRounds = 4;

bool BeginsWith(const CString& text, const wchar_t* prefix)
{
  return std::wcsncmp(text.GetString(), prefix, std::wcslen(prefix)) == 0;
}

} // namespace

MachineSimDebugInterface::MachineSimDebugInterface(WORD port) : m_configuredPort(port) {}

MachineSimDebugInterface::~MachineSimDebugInterface()
{
  CloseComms();
}

MachineSimDebugInterface* MachineSimDebugInterface::CreateMachineSimDebugInterface(WORD port)
{
  auto* spy = new MachineSimDebugInterface(port);
  if (!spy->OpenComms())
    spy->Output(L"MachineSimDebugInterface::CreateMachineSimDebugInterface failed on spy->OpenComms()\r\n");
  return spy;
}

bool MachineSimDebugInterface::OpenComms()
{
  if (!Initialise()) {
    CloseComms();
    return false;
  }
  std::lock_guard hold(m_lock);
  m_open = true;
  return true;
}

bool MachineSimDebugInterface::CloseComms()
{
  {
    std::lock_guard hold(m_lock);
    m_open = false;
  }
  Close();
  return true;
}

bool MachineSimDebugInterface::Initialise()
{
  if (Init(m_configuredPort))
    return true;
  CloseComms();
  return false;
}

bool MachineSimDebugInterface::Init(WORD port)
{
  Output(L"MachineSimDebugInterface::Init\r\n");
  WSASetLastError(0);
  const SOCKET s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s == INVALID_SOCKET) {
    Error();
    return false;
  }
  const int on = 1;
  if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
    const int error = WSAGetLastError();
    closesocket(s);
    WSASetLastError(error);
    Error();
    return false;
  }
  std::lock_guard hold(m_lock);
  // A socket of an earlier open goes first.
  if (m_socket != INVALID_SOCKET)
    closesocket(m_socket);
  m_socket = s;
  m_port = port;
  return true;
}

int MachineSimDebugInterface::Close()
{
  Output(L"MachineSimDebugInterface::Close\r\n");
  std::lock_guard hold(m_lock);
  if (m_socket == INVALID_SOCKET)
    return -1;
  const int result = closesocket(m_socket);
  m_socket = INVALID_SOCKET;
  return result;
}

bool MachineSimDebugInterface::SendDebugData(const DebugData& data, DWORD ip)
{
  return Write(data, ip);
}

bool MachineSimDebugInterface::SendDebugData(const DebugData& data, const CPositionSensor* sensor)
{
  return Write(data, SensorAddress(sensor));
}

DWORD MachineSimDebugInterface::SensorAddress(const CPositionSensor* sensor)
{
  if (sensor == nullptr || sensor->Comms() == nullptr)
    return 0;
  const XMLComms settings = sensor->Comms()->GetParameters();
  if (BeginsWith(settings.ConnectionType, L"TCP"))
    return settings.IPAddress;
  if (BeginsWith(settings.ConnectionType, L"UDP"))
    return settings.DestinationIPAddress;
  return 0;
}

bool MachineSimDebugInterface::Write(const DebugData& data, DWORD ip)
{
  unsigned char buffer[sizeof data.Bytes];
  std::memcpy(buffer, data.Bytes, sizeof buffer);
  std::unique_lock hold(m_lock);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = ip != 0 ? ip : inet_addr("127.0.0.1");
  to.sin_port = htons(m_port);
  std::size_t total = 0;
  for (int round = 0; round < kSendRounds; ++round) {
    if (m_socket == INVALID_SOCKET) {
      hold.unlock();
      Output(L"MachineSimDebugInterface::Write m_socket == INVALID_SOCKET\r\n");
      Error();
      return false;
    }
    const ssize_t sent = sendto(m_socket, buffer, sizeof buffer, MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (sent < 0) {
      const int error = WSAGetLastError();
      hold.unlock();
      Output(L"MachineSimDebugInterface::Write sentsize < 0\r\n");
      WSASetLastError(error);
      Error();
      return false;
    }
    total += static_cast<std::size_t>(sent);
    if (total >= sizeof buffer)
      return true;
  }
  return false;
}

void MachineSimDebugInterface::Error()
{
  const CString text = SocketErrorText(platform::net::ToWindowsSocketError(WSAGetLastError()));
  Output(std::wstring(L"MachineSimDebugInterface::Error ") + text.GetString() + L"\r\n");
}

void MachineSimDebugInterface::Output(const std::wstring& line) const
{
  qelv_util::DebugOutput(line.c_str());
  std::lock_guard hold(m_outputLock);
  m_output.push_back(line);
  while (m_output.size() > kOutputLines)
    m_output.pop_front();
}

bool MachineSimDebugInterface::IsOpen() const
{
  std::lock_guard hold(m_lock);
  return m_open;
}

WORD MachineSimDebugInterface::Port() const
{
  std::lock_guard hold(m_lock);
  return m_port;
}

std::vector<std::wstring> MachineSimDebugInterface::DebugOutput() const
{
  std::lock_guard hold(m_outputLock);
  return {m_output.begin(), m_output.end()};
}
