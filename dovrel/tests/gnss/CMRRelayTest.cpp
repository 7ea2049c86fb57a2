// The relay of correction frames from the site network: the checks each datagram passes (a table
// of datagrams against a relay writing to a pseudo-terminal), datagrams sent over loopback UDP
// out to the pseudo-terminal and into the receiver simulator's tunnel, and the reader against
// Close.
#include "GPSTestSupport.h"

#include "dovrel/gnss/CMRClientSocket.h"
#include "platform/base/File.h"
#include "platform/base/Handle.h"
#include "platform/net/Serial.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace cmr_relay_test {

using gnsstest::kPatience;

// One datagram as the site network sends it: sequence, frame length, 20 unread bytes and the
// frame. `lengthField` < 0 gives the frame's own length.
struct Datagram {
  std::uint64_t Sequence = 1;
  std::uint8_t Status = 0x00;
  std::uint8_t Type = 0x93;
  std::string Data;
  int ChecksumDelta = 0;
  std::uint8_t Start = 0x02;
  std::uint8_t End = 0x03;
  long long LengthField = -1;
  int Cut = 0; // bytes left off the end

  std::string Frame() const
  {
    std::string f;
    f += static_cast<char>(Start);
    f += static_cast<char>(Status);
    f += static_cast<char>(Type);
    f += static_cast<char>(Data.size());
    f += Data;
    unsigned sum = Status + Type + static_cast<unsigned>(Data.size());
    for (unsigned char c : Data)
      sum += c;
    f += static_cast<char>((sum + static_cast<unsigned>(ChecksumDelta)) & 0xFF);
    f += static_cast<char>(End);
    return f;
  }
  std::string Bytes() const
  {
    const std::string frame = Frame();
    std::string d(32, '\0');
    for (int i = 0; i < 8; ++i)
      d[static_cast<std::size_t>(i)] = static_cast<char>((Sequence >> (8 * i)) & 0xFF);
    const std::uint32_t length = LengthField < 0 ? static_cast<std::uint32_t>(frame.size())
                                                 : static_cast<std::uint32_t>(LengthField);
    for (int i = 0; i < 4; ++i)
      d[static_cast<std::size_t>(8 + i)] = static_cast<char>((length >> (8 * i)) & 0xFF);
    d += frame;
    d.resize(d.size() - static_cast<std::size_t>(Cut));
    return d;
  }
};

// Counts the relayed frames.
class CountingRelay : public CCMRClientSocket {
public:
  std::atomic<int> Relayed{0};

protected:
  void OnProcessCMR() override { Relayed.fetch_add(1); }
};

void SendTo(std::uint16_t port, const std::string& bytes)
{
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(port);
  ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  ::close(fd);
}

CMRRelayWaits FastRelayWaits()
{
  CMRRelayWaits waits;
  waits.Readable = 50;
  return waits;
}

class RelayToSerial : public ::testing::Test {
protected:
  void SetUp() override
  {
    relay.SetWaits(FastRelayWaits());
    ASSERT_EQ(relay.Open(0, CString(L"COM31"), 38400, NOPARITY, 8, ONESTOPBIT), cmrsock_OK);
    ASSERT_TRUE(relay.IsOpen());
    ASSERT_NE(relay.BoundPort(), 0);
  }
  // What the serial port was given, waiting for `count` bytes.
  std::string Output(std::size_t count) { return line.Read(count, std::chrono::milliseconds(2000)); }
  int Process(const Datagram& d)
  {
    const std::string bytes = d.Bytes();
    static int seeds = 0;
    testsupport::LeaveFuzzSeed("cmrrelay", "datagram" + std::to_string(seeds++), bytes);
    return relay.ProcessCMR(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }

  testsupport::PtyLine line;
  testsupport::ScopedComName com{31, line.SlavePath()};
  CountingRelay relay;
};

TEST_F(RelayToSerial, EachCheckOfADatagram)
{
  struct Case {
    const char* what;
    Datagram datagram;
    int result;
  };
  Datagram empty;           // N = 0: 38 bytes
  Datagram withData;        // a frame with data
  withData.Data = std::string("\x01\x02\x03\x7F\xFE", 5);
  Datagram badSum = withData;
  badSum.ChecksumDelta = 1;
  Datagram badStart = withData;
  badStart.Start = 0x01;
  Datagram badType = withData;
  badType.Type = 0x94;
  Datagram badEnd = withData;
  badEnd.End = 0x04;
  Datagram cut = withData; // N counts more data than arrived
  cut.Cut = 1;
  Datagram tooShort = empty; // 37 bytes
  tooShort.Cut = 1;
  Datagram lengthPastEnd = withData; // the header's length reaches past the datagram
  lengthPastEnd.LengthField = 200;
  Datagram noLength = withData;
  noLength.LengthField = 0;
  std::uint64_t sequence = 10;
  Case cases[] = {
      {"N = 0, 38 bytes", empty, 0},           {"with data", withData, 0},
      {"checksum off by one", badSum, 1},      {"no STX", badStart, 1},
      {"not type 0x93", badType, 1},           {"no ETX", badEnd, 1},
      {"data cut short", cut, 1},              {"37 bytes", tooShort, 1},
      {"length past the end", lengthPastEnd, 1}, {"length 0", noLength, 1},
  };
  int relayed = 0;
  std::string expected;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.datagram.Sequence = ++sequence;
    EXPECT_EQ(Process(c.datagram), c.result);
    if (c.result == 0) {
      ++relayed;
      expected += c.datagram.Frame();
    }
  }
  EXPECT_EQ(relay.Relayed.load(), relayed);
  // A last good frame marks the end: the port holds the relayed frames and nothing between them.
  Datagram marker;
  marker.Sequence = ++sequence;
  marker.Data = "END";
  ASSERT_EQ(Process(marker), 0);
  expected += marker.Frame();
  EXPECT_EQ(Output(expected.size()), expected);
}

TEST_F(RelayToSerial, OnlyANewerSequenceNumberIsRelayed)
{
  Datagram d;
  d.Data = "abc";
  d.Sequence = 5;
  EXPECT_EQ(Process(d), 0);
  EXPECT_EQ(Process(d), 1); // equal: dropped
  d.Sequence = 4;
  EXPECT_EQ(Process(d), 1); // older: dropped
  EXPECT_EQ(relay.LastSequence(), 5u);
  // A newer one that fails the frame checks still moves the last sequence on.
  Datagram broken = d;
  broken.Sequence = 9;
  broken.ChecksumDelta = 3;
  EXPECT_EQ(Process(broken), 1);
  EXPECT_EQ(relay.LastSequence(), 9u);
  d.Sequence = 8;
  EXPECT_EQ(Process(d), 1);
  d.Sequence = 10;
  EXPECT_EQ(Process(d), 0);
  EXPECT_EQ(relay.Relayed.load(), 2);
}

TEST_F(RelayToSerial, DatagramsOnLoopbackUdpReachTheSerialPort)
{
  std::string expected;
  for (std::uint64_t s = 1; s <= 5; ++s) {
    Datagram d;
    d.Sequence = s;
    d.Data = std::string(static_cast<std::size_t>(s * 20), static_cast<char>('A' + s));
    SendTo(relay.BoundPort(), d.Bytes());
    expected += d.Frame();
    // One at a time, so that the order on the wire is the order sent.
    ASSERT_TRUE(
        testsupport::WaitForQuickly([&] { return relay.Relayed.load() == static_cast<int>(s); }, kPatience));
  }
  EXPECT_EQ(Output(expected.size()), expected);
  relay.Close();
  EXPECT_FALSE(relay.IsOpen());
  relay.Close(); // twice is harmless
}

TEST(CMRRelayOpen, SerialPortThatCannotBeOpenedIsReported)
{
  CCMRClientSocket relay;
  EXPECT_EQ(relay.Open(0, CString(L"COM63"), 9600, NOPARITY, 8, ONESTOPBIT), cmrsock_PortFailed);
  EXPECT_FALSE(relay.IsOpen());
}

TEST(CMRRelayOpen, SerialPortHeldByAnotherIsInUse)
{
  testsupport::PtyLine line;
  testsupport::ScopedComName com(32, line.SlavePath());
  HANDLE held = ::CreateFileW(L"COM32", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  CCMRClientSocket relay;
  EXPECT_EQ(relay.Open(0, CString(L"COM32"), 9600, NOPARITY, 8, ONESTOPBIT), cmrsock_PortInUse);
  ::CloseHandle(held);
}

TEST(CMRRelayOpen, ReceiverWithoutCommunicationsCannotTakeTheRelay)
{
  auto file = gnsstest::MachineFileWith(XMLGPS{});
  gnsstest::TestGPS gps(L"Body", *file, nullptr);
  CCMRClientSocket relay;
  EXPECT_EQ(relay.Open(0, &gps, 2), cmrsock_ReceiverFailed);
  EXPECT_EQ(relay.Open(0, nullptr, 2), cmrsock_ReceiverFailed);
  EXPECT_FALSE(relay.IsOpen());
}

class RelayToReceiver : public gnsstest::ReceiverOnTcp {
protected:
  void SetUp() override { Connect(); }
};

TEST_F(RelayToReceiver, FramesGoIntoTheReceiversTunnel)
{
  CountingRelay relay;
  relay.SetWaits(FastRelayWaits());
  ASSERT_EQ(relay.Open(0, gps.get(), 2), cmrsock_OK);
  // The tunnel carries CMR into virtual port c.
  EXPECT_EQ(sim->CountOf("set,/par/cur/term/nelq/1,{cmr,-1,y,/dev/ser/c}"), 1u);
  EXPECT_EQ(sim->CountOf("set,/par/dev/ser/c/imode,cmr"), 1u);
  Datagram d;
  d.Sequence = 77;
  d.Data = std::string(150, '\x55'); // more than one tunnel message
  SendTo(relay.BoundPort(), d.Bytes());
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return sim->Tunnelled().size() >= 2; }, kPatience));
  std::string joined;
  for (const std::string& frame : sim->Tunnelled()) {
    ASSERT_GE(frame.size(), 9u);
    EXPECT_EQ(frame[5], 'c');
    joined += frame.substr(6, frame.size() - 9);
  }
  EXPECT_EQ(joined, d.Frame());
  // The relay counts a datagram once it has passed it on, which may be after the receiver has it.
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return relay.Relayed.load() == 1; }, kPatience));
  relay.Close();
  EXPECT_EQ(relay.Relayed.load(), 1);
}

TEST_F(RelayToReceiver, ReceiverRefusingTheTunnelFailsTheOpen)
{
  sim->FailText("imode,cmr");
  CCMRClientSocket relay;
  EXPECT_EQ(relay.Open(0, gps.get(), 2), cmrsock_ReceiverFailed);
  EXPECT_FALSE(relay.IsOpen());
}

TEST(CMRRelayThreads, CloseEndsTheReaderWhileDatagramsArrive)
{
  testsupport::PtyLine line;
  testsupport::ScopedComName com(33, line.SlavePath());
  std::atomic<bool> stop{false};
  std::atomic<std::uint16_t> port{0};
  std::thread sender([&] {
    std::uint64_t sequence = 0;
    while (!stop.load()) {
      Datagram d;
      d.Sequence = ++sequence;
      d.Data = "xyz";
      if (const std::uint16_t p = port.load())
        SendTo(p, d.Bytes());
      std::this_thread::yield();
    }
  });
  // Drains the serial line so that its writes never block.
  std::thread drain([&] {
    while (!stop.load())
      line.Read(4096, std::chrono::milliseconds(5));
  });
  for (int round = 0; round < 20; ++round) {
    CountingRelay relay;
    // A reader waiting its whole default time must still end at once.
    ASSERT_EQ(relay.Open(0, CString(L"COM33"), 115200, NOPARITY, 8, ONESTOPBIT), cmrsock_OK);
    port.store(relay.BoundPort());
    if (round % 2 == 0)
      testsupport::WaitForQuickly([&] { return relay.Relayed.load() > 0; }, kPatience);
    port.store(0);
    relay.Close();
    EXPECT_FALSE(relay.IsOpen());
  }
  stop.store(true);
  sender.join();
  drain.join();
}

} // namespace cmr_relay_test
