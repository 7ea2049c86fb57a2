// The machine simulation debug output: records go whole to the loopback address for ip 0, to a
// sensor's own network address for its TCP and UDP links and to the loopback address otherwise,
// on the port it was given; a closed interface refuses and says why on the debugger output.
#include "dovrel/comms/MachineSimDebugInterface.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "dovrel/tests/support/UdpPeer.h"
#include "platform/net/Winsock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace sim_debug_tests {
namespace {

using namespace std::chrono_literals;
using dovreltest::UdpPeer;

// The limit for datagrams that must arrive. Checks that nothing came use 0ms instead, so a passing
// run never waits this long.
constexpr auto kPatience = 10s;

// Fills the record with consecutive byte values, wrapping after 255: Record(0x10) holds 0x10,
// 0x11, 0x12 and so on. A cut, shifted or reordered record therefore differs from the one sent.
MachineSimDebugInterface::DebugData Record(unsigned char first)
{
  MachineSimDebugInterface::DebugData data;
  for (std::size_t i = 0; i < sizeof data.Bytes; ++i)
    data.Bytes[i] = static_cast<unsigned char>(first + i);
  return data;
}

// The explicit length keeps zero bytes, so comparing with a datagram checks its size as well as
// its content.
std::string Bytes(const MachineSimDebugInterface::DebugData& data)
{
  return std::string(reinterpret_cast<const char*>(data.Bytes), sizeof data.Bytes);
}

// Looks for one entry equal to the whole line, so callers must include the closing CR LF.
bool Wrote(const MachineSimDebugInterface& spy, const std::wstring& line)
{
  const std::vector<std::wstring> lines = spy.DebugOutput();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A sensor whose link has the given kind and addresses (the transport is made, never opened).
std::unique_ptr<sensortest::TestSensor> SensorOn(const wchar_t* kind, const char* tcpAddress,
                                                 const char* udpAddress)
{
  XMLComms comms;
  comms.ConnectionType = kind;
  // Both addresses are set whatever the kind, so that only the kind of link can decide which of
  // them is used. inet_addr gives them in network byte order.
  comms.IPAddress = inet_addr(tcpAddress);
  comms.DestinationIPAddress = inet_addr(udpAddress);
  comms.ListenPort = 0;
  auto sensor = std::make_unique<sensortest::TestSensor>();
  CCommsAbstractionLayer* transport = nullptr;
  CCommsAbstractionLayer::CreateCommsObject(comms, &transport);
  sensor->SetComms(transport);
  return sensor;
}

TEST(MachineSimDebugInterface, IpZeroSendsTheRecordWholeToTheLoopbackAddress)
{
  UdpPeer peer;
  ASSERT_NE(peer.Port(), 0);
  std::unique_ptr<MachineSimDebugInterface> spy(
      MachineSimDebugInterface::CreateMachineSimDebugInterface(peer.Port()));
  ASSERT_TRUE(spy->IsOpen());
  EXPECT_EQ(spy->Port(), peer.Port());
  const MachineSimDebugInterface::DebugData data = Record(0x10);
  // The typed zero selects the overload that takes an ip. A plain 0 would convert equally well to
  // a null sensor pointer, and the call would be ambiguous.
  EXPECT_TRUE(spy->SendDebugData(data, DWORD{0}));
  const std::optional<std::string> datagram = peer.Receive(kPatience);
  ASSERT_TRUE(datagram.has_value());
  EXPECT_EQ(*datagram, Bytes(data));
  EXPECT_TRUE(Wrote(*spy, L"MachineSimDebugInterface::Init\r\n"));
  EXPECT_EQ(MachineSimDebugInterface().Port(), 0) << "no port before the open";
  EXPECT_EQ(MachineSimDebugInterface::kDebugPort, 1010);
}

TEST(MachineSimDebugInterface, ASensorsLinkChoosesTheDestination)
{
  // One port on three loopback addresses: which listener hears the record tells the address.
  UdpPeer loopback;
  // The other listeners reuse the port the first one got. The interface sends to a single port, so
  // the asserts below must hold before the address alone can tell the listeners apart.
  UdpPeer udpHost("127.0.0.2", loopback.Port());
  UdpPeer tcpHost("127.0.0.3", loopback.Port());
  ASSERT_NE(loopback.Port(), 0);
  ASSERT_EQ(udpHost.Port(), loopback.Port());
  ASSERT_EQ(tcpHost.Port(), loopback.Port());
  std::unique_ptr<MachineSimDebugInterface> spy(
      MachineSimDebugInterface::CreateMachineSimDebugInterface(loopback.Port()));
  ASSERT_TRUE(spy->IsOpen());

  const auto serial = SensorOn(L"Serial", "127.0.0.3", "127.0.0.2"); // its port is COM1
  const auto udp = SensorOn(L"UDP", "127.0.0.3", "127.0.0.2");
  const auto tcp = SensorOn(L"TCP/IP", "127.0.0.3", "127.0.0.2");
  const auto bare = std::make_unique<sensortest::TestSensor>();
  struct Case {
    const char* name;
    const CPositionSensor* sensor;
    UdpPeer* hears;
  } cases[] = {
      {"a serial link", serial.get(), &loopback}, {"a UDP link", udp.get(), &udpHost},
      {"a TCP link", tcp.get(), &tcpHost},        {"a sensor without transport", bare.get(), &loopback},
      {"no sensor", nullptr, &loopback},
  };
  unsigned char first = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts its record at another value (7, 14, 21, 28, 35), so a datagram left over
    // from an earlier case cannot pass for this one.
    const MachineSimDebugInterface::DebugData data = Record(first += 7);
    ASSERT_TRUE(spy->SendDebugData(data, c.sensor));
    const std::optional<std::string> datagram = c.hears->Receive(kPatience);
    ASSERT_TRUE(datagram.has_value());
    EXPECT_EQ(*datagram, Bytes(data));
    for (UdpPeer* other : {&loopback, &udpHost, &tcpHost}) {
      if (other != c.hears) {
        // Looked at only once the right listener has its record, so the send is already over and
        // no wait is added.
        EXPECT_FALSE(other->Receive(0ms).has_value());
      }
    }
  }
}

TEST(MachineSimDebugInterface, AClosedInterfaceRefusesAndSaysWhy)
{
  UdpPeer peer;
  std::unique_ptr<MachineSimDebugInterface> spy(
      MachineSimDebugInterface::CreateMachineSimDebugInterface(peer.Port()));
  // The factory returns an interface that is already open, so it has to be closed first.
  ASSERT_TRUE(spy->CloseComms());
  EXPECT_FALSE(spy->IsOpen());
  EXPECT_TRUE(Wrote(*spy, L"MachineSimDebugInterface::Close\r\n"));
  EXPECT_FALSE(spy->SendDebugData(Record(1), DWORD{0}));
  EXPECT_FALSE(spy->SendDebugData(Record(1), static_cast<const CPositionSensor*>(nullptr)));
  EXPECT_TRUE(Wrote(*spy, L"MachineSimDebugInterface::Write m_socket == INVALID_SOCKET\r\n"));
  const std::vector<std::wstring> lines = spy->DebugOutput();
  // The text between prefix and line end is left open: rfind from position 0 matches only at the
  // start of the line, and the last two characters must be CR LF.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::wstring& line) {
    return line.rfind(L"MachineSimDebugInterface::Error ", 0) == 0 && line.size() > 2 &&
           line.substr(line.size() - 2) == L"\r\n";
  }));
  // Neither refused send reached the peer. This also leaves its queue empty, so the datagram
  // received after reopening can only be the new one.
  EXPECT_FALSE(peer.Receive(0ms).has_value());

  // Opened again, it sends again.
  ASSERT_TRUE(spy->OpenComms());
  // OpenComms is given no port, so the arrival at the same peer also shows that the port from
  // creation outlives a close.
  EXPECT_TRUE(spy->SendDebugData(Record(2), DWORD{0}));
  EXPECT_TRUE(peer.Receive(kPatience).has_value());
}

} // namespace
} // namespace sim_debug_tests
