/*
 * Measures how long a host takes to answer an ICMP echo, and keeps a connected state that involves
 * no network traffic: connecting takes a number from a counter shared by all objects, and -1
 * stands for not connected. Ping does not consult that state; it resolves the host, sends one
 * request and waits for the matching reply, returning 0xFFFFFFFF on failure.
 */
#include "dovrel/comms/ConnectionToInternet.h"

#include "platform/base/String.h"
#include "platform/net/IcmpSocket.h"
#include "platform/net/Winsock.h"

#include <array>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <unistd.h>

std::atomic<WORD> CConnectionToInternet::m_nextConnection{0};

namespace {

constexpr DWORD kNoReply = 0xFFFFFFFF;
constexpr size_t kMaxHostBytes = 259;
constexpr size_t kIpHeader = 20;
constexpr std::uint8_t kEchoRequest = 8;
constexpr std::uint8_t kEchoReply = 0;

// Ones' complement sum of big-endian 16-bit words, an odd last byte counting as the high half. A
// request with identifier 0 and sequence 1 sums to 0x0800 + 0x0001 = 0x0801, giving 0xF7FE.
std::uint16_t Checksum(const std::uint8_t* bytes, size_t length)
{
  std::uint32_t sum = 0;
  for (size_t i = 0; i + 1 < length; i += 2)
    sum += static_cast<std::uint32_t>(bytes[i] << 8 | bytes[i + 1]);
  if (length % 2 != 0)
    sum += static_cast<std::uint32_t>(bytes[length - 1] << 8);
  while (sum >> 16)
    sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

} // namespace

CConnectionToInternet::CConnectionToInternet() = default;

bool CConnectionToInternet::ResolveHost(const std::string& host, DWORD& address)
{
  in_addr found{};
  if (host.empty())
    return false;
  // A dotted address needs no name look-up. Either way the result is in network byte order, so
  // Ping converts it before sending.
  if (inet_pton(AF_INET, host.c_str(), &found) != 1) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || list == nullptr)
      return false;
    found = reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr;
    freeaddrinfo(list);
  }
  address = found.s_addr;
  return true;
}

CConnectionToInternet::~CConnectionToInternet()
{
  Disconnect();
}

bool CConnectionToInternet::Connect(bool, DWORD, bool)
{
  if (m_connection.load() == -1)
    m_connection = m_nextConnection.fetch_add(1);
  return true;
}

void CConnectionToInternet::Disconnect()
{
  m_connection = -1;
}

netconnect_Status CConnectionToInternet::GetStatus() const
{
  return m_connection.load() == -1 ? netconnect_NotConnected : netconnect_Connected;
}

DWORD CConnectionToInternet::Ping(const wchar_t* host, DWORD timeOut)
{
  const std::string name = CStringA(host).GetString();
  DWORD address = 0;
  if (name.size() > kMaxHostBytes || !ResolveHost(name, address))
    return kNoReply;

  static std::atomic<std::uint16_t> pings{0};
  // The shift binds before the XOR, so the ping count changes the high byte: process 0x1234 gives
  // 0x1234, then 0x1334, then 0x1034.
  const std::uint16_t identifier = static_cast<std::uint16_t>(getpid() ^ pings.fetch_add(1) << 8);
  std::unique_ptr<platform::net::IcmpSocket> icmp = platform::net::OpenIcmpSocket(identifier);
  if (!icmp || !icmp->SetReceiveTimeout(static_cast<int>(timeOut)))
    return kNoReply;

  // An echo request without payload: type, code, checksum, identifier, sequence.
  std::array<std::uint8_t, 8> request{kEchoRequest, 0, 0, 0, 0, 0, 0, 1};
  std::memcpy(&request[4], &identifier, sizeof identifier);
  const std::uint16_t sum = htons(Checksum(request.data(), request.size()));
  std::memcpy(&request[2], &sum, sizeof sum);

  const auto sent = std::chrono::steady_clock::now();
  if (icmp->SendTo(request.data(), static_cast<int>(request.size()), ntohl(address)) < 0)
    return kNoReply;
  std::array<std::uint8_t, 128> reply{};
  for (;;) {
    std::uint32_t source = 0;
    const int got = icmp->ReceiveFrom(reply.data(), static_cast<int>(reply.size()), source);
    if (got < 0)
      return kNoReply;
    const auto elapsed = std::chrono::steady_clock::now() - sent;
    // A match needs at least 28 bytes, a 20-byte IP header and the 8 of the echo, with the
    // identifier and sequence as sent; other packets are dropped and the loop reads on.
    if (static_cast<size_t>(got) >= kIpHeader + request.size() && reply[kIpHeader] == kEchoReply &&
        std::memcmp(&reply[kIpHeader + 4], &request[4], 4) == 0)
      return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    // Without this limit a stream of unrelated packets could keep the loop going, since each one
    // ends a receive before its time-out.
    if (elapsed >= std::chrono::milliseconds(timeOut))
      return kNoReply;
  }
}
