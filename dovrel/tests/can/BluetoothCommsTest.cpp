// The Bluetooth transports: the factory's choice by the operating-system code, the serial form
// on a pseudo-terminal standing for the RFCOMM terminal, and the socket form over socket pairs
// behind the Bluetooth socket seam: the device choice, the channel order, the address record,
// and the byte-wise reads.
#include "dovrel/comms/BluetoothComms.h"

#include "dovrel/tests/support/can/ManualClock.h"
#include "dovrel/tests/support/can/SocketPairBluetooth.h"
#include "platform/net/Bluetooth.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

// The device choice the user would make in the dialog (or a cancel).
class ScriptedChooser : public CBluetoothDeviceChooser {
public:
  ScriptedChooser(bool ok, std::uint64_t address, std::vector<int> channels)
      : m_ok(ok), m_address(address), m_channels(std::move(channels))
  {
  }
  bool Choose(std::uint64_t& address, std::vector<int>& channels) override
  {
    ++calls;
    if (!m_ok)
      return false;
    address = m_address;
    channels = m_channels;
    return true;
  }
  int calls = 0;

private:
  bool m_ok;
  std::uint64_t m_address;
  std::vector<int> m_channels;
};

XMLComms BluetoothRecord()
{
  XMLComms comms;
  comms.ConnectionType = L"Bluetooth";
  return comms;
}

TEST(BluetoothTransports, OperatingSystemCodeChoosesTheForm)
{
  const std::pair<int, bool> cases[] = {{7, false}, {9, false}, {10, true}, {12, true}};
  for (const auto& [os, socketForm] : cases) {
    std::unique_ptr<CCommsAbstractionLayer> transport(MakeBluetoothTransport(BluetoothRecord(), os));
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->Identifier(), CString(L"Bluetooth")) << os;
    EXPECT_EQ(dynamic_cast<CWindowsBluetoothComms*>(transport.get()) != nullptr, socketForm) << os;
    EXPECT_EQ(dynamic_cast<CBluetoothComms*>(transport.get()) != nullptr, !socketForm) << os;
    EXPECT_EQ(transport->GetCommsType(), BluetoothLink) << os;
    EXPECT_FALSE(transport->AllowAutoBaudRateCycling()) << os;
  }
  // This desktop reports the newest system: the factory gives the socket form.
  CCommsAbstractionLayer* made = nullptr;
  CCommsAbstractionLayer::CreateCommsObject(BluetoothRecord(), &made);
  std::unique_ptr<CCommsAbstractionLayer> owned(made);
  EXPECT_NE(dynamic_cast<CWindowsBluetoothComms*>(made), nullptr);
}

class SerialFormProbe : public CBluetoothCommsIntegrated {
public:
  using CBluetoothCommsIntegrated::CBluetoothCommsIntegrated;
  using CBluetoothCommsIntegrated::QueueSize;
};

TEST(BluetoothTransports, SerialFormIsTheSerialPortWithOneAttempt)
{
  constexpr BYTE kPort = 17;
  testsupport::PtyLine line;
  testsupport::ScopedComName name(kPort, line.SlavePath());
  XMLComms comms;
  comms.ConnectionType = L"Serial Cable";
  comms.ComPortNum = kPort;
  comms.BaudRate[0] = 115200;
  SerialFormProbe port(comms);
  EXPECT_EQ(port.NumberOfConnectionAttempts(), 1);
  EXPECT_FALSE(port.AllowAutoBaudRateCycling());
  EXPECT_EQ(port.QueueSize(), 32768u);
  EXPECT_EQ(port.GetCommsType(), SerialCable) << "a serial port text keeps its serial kind";
  ASSERT_TRUE(port.CommsOpen()) << port.GetLastError();
  EXPECT_FALSE(port.UserCancelled());
  EXPECT_EQ(port.GetComPortNumber(), kPort);
  EXPECT_EQ(line.Line().baudRate, 115200u);
  DWORD written = 0;
  ASSERT_TRUE(port.WriteBytes(reinterpret_cast<const unsigned char*>("$PB"), 3, &written));
  EXPECT_EQ(line.Read(3, std::chrono::seconds(10)), "$PB");
  port.CommsClose();

  // A port that is not there is a failed open, not a cancel.
  comms.ComPortNum = 78;
  CBluetoothComms missing(comms);
  EXPECT_FALSE(missing.CommsOpen());
  EXPECT_FALSE(missing.UserCancelled());
}

class SocketFormTest : public ::testing::Test {
protected:
  static constexpr std::uint64_t kDevice = 0x223344556677ULL;
  static constexpr std::chrono::milliseconds kPatience{30000};

  void Use(CBluetoothDeviceChooser& chooser)
  {
    transport_.SetSockets(sockets_);
    transport_.SetDeviceChooser(chooser);
    transport_.SetPollInterval(1);
  }

  dovreltest::SocketPairBluetooth sockets_;
  CWindowsBluetoothComms transport_{BluetoothRecord()};
};

TEST_F(SocketFormTest, CancelledChoiceFailsAsTheUsersCancel)
{
  ScriptedChooser cancel(false, 0, {});
  Use(cancel);
  EXPECT_FALSE(transport_.UserCancelled());
  EXPECT_FALSE(transport_.CommsOpen());
  EXPECT_TRUE(transport_.UserCancelled());
  EXPECT_EQ(sockets_.Created(), 0);
  EXPECT_EQ(transport_.GetCommsType(), BluetoothLink);
  EXPECT_EQ(transport_.GetComPortNumber(), 0);
  EXPECT_EQ(transport_.CurrentSpeed(), 10000000u);
}

TEST_F(SocketFormTest, ChannelsAreTriedLastFirstTwiceAtMost)
{
  struct Case {
    const char* what;
    std::vector<int> channels;
    std::set<int> accepting;
    bool opens;
    std::vector<int> tried;
    int sockets; // a failed connect leaves its socket behind: each attempt after one has a new one
  };
  const Case cases[] = {
      {"the last channel answers", {3, 7}, {7}, true, {7}, 1},
      {"the first channel answers", {3, 7}, {3}, true, {7, 7, 3}, 3},
      {"no channel answers", {3, 7}, {}, false, {7, 7, 3, 3}, 4},
      {"no channel offered", {}, {1}, false, {}, 0},
  };
  for (const Case& c : cases) {
    dovreltest::SocketPairBluetooth sockets;
    sockets.Accept(c.accepting);
    ScriptedChooser chooser(true, kDevice, c.channels);
    CWindowsBluetoothComms transport(BluetoothRecord());
    transport.SetSockets(sockets);
    transport.SetDeviceChooser(chooser);
    EXPECT_EQ(transport.CommsOpen(), c.opens) << c.what;
    EXPECT_EQ(transport.CommsIsOpen(), c.opens) << c.what;
    EXPECT_EQ(sockets.ConnectedChannels(), c.tried) << c.what;
    EXPECT_EQ(sockets.Created(), c.sockets) << c.what;
    EXPECT_TRUE(transport.UserCancelled()) << c.what << ": nothing clears the abort flag";
  }
}

TEST_F(SocketFormTest, ConnectGetsTheKernelsAddressRecord)
{
  sockets_.Accept({5});
  ScriptedChooser chooser(true, kDevice, {5});
  Use(chooser);
  ASSERT_TRUE(transport_.CommsOpen());
  const std::vector<platform::net::RfcommAddress> connects = sockets_.Connects();
  ASSERT_EQ(connects.size(), 1u);
  unsigned char bytes[sizeof(platform::net::RfcommAddress)];
  std::memcpy(bytes, &connects[0], sizeof bytes);
  const unsigned char expected[9] = {31, 0, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 5};
  EXPECT_EQ(std::memcmp(bytes, expected, sizeof expected), 0);
}

TEST_F(SocketFormTest, ReadsAndWritesOverTheStream)
{
  sockets_.Accept({1});
  ScriptedChooser chooser(true, kDevice, {1});
  Use(chooser);
  ASSERT_TRUE(transport_.CommsOpen());
  unsigned char buffer[16] = {};
  DWORD read = 99;

  // A time-out of 0 reads nothing and waits for nothing.
  sockets_.DeviceWrite("x");
  EXPECT_TRUE(transport_.ReadBytes(buffer, sizeof buffer, &read, 0));
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(transport_.PollsOfLastRead(), 0);

  // What waits is read byte by byte, up to the length asked for.
  sockets_.DeviceWrite("yz$GPGGA");
  EXPECT_TRUE(transport_.ReadBytes(buffer, 4, &read, 10000));
  EXPECT_EQ(read, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "xyz$");
  EXPECT_TRUE(transport_.ReadBytes(buffer, sizeof buffer, &read, 10000));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), read), "GPGGA");

  // A silent device: four empty polls in a row end the read, long before its time-out.
  EXPECT_TRUE(transport_.ReadBytes(buffer, sizeof buffer, &read, 100000));
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(transport_.PollsOfLastRead(), 4);

  DWORD written = 0;
  ASSERT_TRUE(transport_.WriteBytes(reinterpret_cast<const unsigned char*>("$JASC"), 5, &written));
  EXPECT_EQ(written, 5u);
  EXPECT_EQ(sockets_.DeviceRead(16, 10000), "$JASC");

  // The device hangs up: the read fails and the link is not reopened.
  sockets_.DeviceClose();
  EXPECT_FALSE(transport_.ReadBytes(buffer, sizeof buffer, &read, 10000));
  EXPECT_EQ(sockets_.Created(), 1);
  EXPECT_EQ(chooser.calls, 1);
  bool wrapped = false;
  EXPECT_FALSE(transport_.CycleComms(wrapped, true)) << "no reconnection either";

  transport_.CommsClose();
  EXPECT_FALSE(transport_.CommsIsOpen());
  EXPECT_FALSE(transport_.ReadBytes(buffer, sizeof buffer, &read, 10));
  EXPECT_FALSE(transport_.WriteBytes(buffer, 1, &written));
}

// A device that keeps sending: the read stops at the first poll begun once the time-out had
// passed (the clock moves 100 ms with each look at it).
TEST_F(SocketFormTest, ReadOfAStreamingDeviceEndsAtItsTimeOut)
{
  sockets_.Accept({1});
  ScriptedChooser chooser(true, kDevice, {1});
  Use(chooser);
  dovreltest::ManualClock clock;
  transport_.SetClock(clock);
  ASSERT_TRUE(transport_.CommsOpen());
  sockets_.DeviceWrite(std::string(64, 'n'));
  clock.SetStepPerReading(100);
  unsigned char buffer[64];
  DWORD read = 0;
  // Looks at 100 (start), 200, 300, 400: bytes after elapsed 100, 200 and 300 ms.
  EXPECT_TRUE(transport_.ReadBytes(buffer, sizeof buffer, &read, 250));
  EXPECT_EQ(read, 3u);
  EXPECT_EQ(transport_.PollsOfLastRead(), 3);
}

TEST_F(SocketFormTest, ABlockReadTakesWhatWaitsAtItsFirstPoll)
{
  sockets_.Accept({1});
  ScriptedChooser chooser(true, kDevice, {1});
  Use(chooser);
  ASSERT_TRUE(transport_.CommsOpen());
  unsigned char buffer[64];
  DWORD read = 0;
  sockets_.DeviceWrite("$GPGGA,1*00\r\n");
  ASSERT_TRUE(testsupport::WaitFor(
      [&] { return transport_.ReadAvailable(buffer, sizeof buffer, &read, 10000) && read > 0; }, kPatience));
  std::string got(reinterpret_cast<char*>(buffer), read);
  // The socket pair holds the whole write by the time its first byte is polled.
  EXPECT_EQ(got, "$GPGGA,1*00\r\n");
  EXPECT_EQ(transport_.PollsOfLastRead(), 1);
  // No more than was asked for; the rest waits for the next read.
  sockets_.DeviceWrite("abcdef");
  ASSERT_TRUE(
      testsupport::WaitFor([&] { return transport_.ReadAvailable(buffer, 4, &read, 10000) && read > 0; }, kPatience));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), read), "abcd");
  EXPECT_TRUE(transport_.ReadAvailable(buffer, sizeof buffer, &read, 10000));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), read), "ef");
  // A silent device: the read ends after its empty polls, as a plain read does.
  EXPECT_TRUE(transport_.ReadAvailable(buffer, sizeof buffer, &read, 100000));
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(transport_.PollsOfLastRead(), 4);
  // Bytes that came before the device hung up are handed out; the next read fails.
  sockets_.DeviceWrite("last");
  sockets_.DeviceClose();
  ASSERT_TRUE(transport_.ReadAvailable(buffer, sizeof buffer, &read, 10000));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), read), "last");
  EXPECT_FALSE(transport_.ReadAvailable(buffer, sizeof buffer, &read, 10000));
}

TEST_F(SocketFormTest, ACloseEndsAReadThatPollsASilentDevice)
{
  // The poll waits outside the read lock and the close shuts the socket down: a read whose poll
  // would last a minute ends at the close, and the close does not wait for it.
  sockets_.Accept({1});
  ScriptedChooser chooser(true, kDevice, {1});
  Use(chooser);
  transport_.SetPollInterval(60000);
  ASSERT_TRUE(transport_.CommsOpen());
  std::atomic<bool> ended{false};
  std::thread reader([&] {
    unsigned char buffer[16];
    DWORD read = 0;
    transport_.ReadBytes(buffer, sizeof buffer, &read, 600000);
    ended.store(true);
  });
  transport_.CommsClose();
  EXPECT_TRUE(testsupport::WaitFor([&] { return ended.load(); }, kPatience));
  reader.join();
}

TEST_F(SocketFormTest, WithoutAnAdapterTheSocketIsRefused)
{
  ScriptedChooser chooser(true, kDevice, {1});
  transport_.SetDeviceChooser(chooser); // the kernel's sockets
  EXPECT_FALSE(transport_.CommsOpen());
  EXPECT_FALSE(transport_.CommsIsOpen());

  sockets_.RefuseSockets(true);
  Use(chooser);
  EXPECT_FALSE(transport_.CommsOpen());
}

} // namespace
