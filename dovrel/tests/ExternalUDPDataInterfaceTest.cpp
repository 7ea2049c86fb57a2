// The external UDP data interface against a requester on loopback: identify, start and stop
// requests, the two stream modes (the periodic one paced by a stepped clock), the packets'
// encodings, the surface miner's depth of cut, the bounds on requests, queue and datagram, the
// request parser's handling of malformed datagrams, and the threads' stop and bounded join.
#include "dovrel/comms/ExternalSurfaceMinerData.h"

#include "dovrel/comms/UDPComms.h"

#include "dovrel/tests/support/SteppedClock.h"
#include "dovrel/tests/support/UdpPeer.h"
#include "platform/net/Winsock.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace external_udp_tests {
namespace {

using namespace std::chrono_literals;
using dovreltest::SteppedClock;
using dovreltest::UdpPeer;

// Longest time a wait may take before it counts as failed; a condition that comes true ends the
// wait at once.
constexpr auto kPatience = 10s;
constexpr double kPi = 3.14159265358979323846;

// Appends a 16-bit value, low byte first: 900 is 0x0384 and becomes 84 03. Bits above the
// sixteenth are dropped.
void PutWord(std::string& bytes, unsigned value)
{
  bytes.push_back(static_cast<char>(value & 0xFF));
  bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Wire form of a packet: id word, length word, payload. The length covers the payload only, so the
// next packet in a datagram starts 4 + length bytes further on.
std::string Packet(unsigned id, const std::string& payload)
{
  std::string bytes;
  PutWord(bytes, id);
  PutWord(bytes, static_cast<unsigned>(payload.size()));
  return bytes + payload;
}

// Payload of a start or stop: reply port, one mode byte, then a word per packet id. With one id it
// is 2 + 1 + 2 = 5 bytes, 9 with the header; with two ids it is 7 and 11. Tests that cut a request
// short count on these sizes.
std::string Request(unsigned id, WORD replyPort, int mode, const std::vector<unsigned>& ids)
{
  std::string payload;
  PutWord(payload, replyPort);
  payload.push_back(static_cast<char>(mode));
  for (unsigned packet : ids)
    PutWord(payload, packet);
  return Packet(id, payload);
}

std::string Start(WORD replyPort, int mode, const std::vector<unsigned>& ids)
{
  return Request(1, replyPort, mode, ids);
}

// Same layout as a start, with the mode byte 0. An id list of just 0 stands for every stream of
// the sender's address and this reply port.
std::string Stop(WORD replyPort, const std::vector<unsigned>& ids)
{
  return Request(2, replyPort, 0, ids);
}

std::string Identify(WORD replyPort)
{
  std::string payload;
  PutWord(payload, replyPort);
  return Packet(7, payload);
}

struct Received {
  unsigned id;
  std::string payload;
};

// The packets of a datagram; a packet cut short ends the list with id 0xFFFF.
std::vector<Received> Packets(const std::string& datagram)
{
  std::vector<Received> packets;
  std::size_t at = 0;
  while (at + 4 <= datagram.size()) {
    // Through unsigned char, because a plain char may be signed: a byte such as 0x84 would
    // otherwise turn negative and spoil the combined word.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(datagram[i]); };
    const unsigned id = byte(at) | (byte(at + 1) << 8);
    const unsigned length = byte(at + 2) | (byte(at + 3) << 8);
    if (at + 4 + length > datagram.size()) {
      packets.push_back({0xFFFF, {}});
      return packets;
    }
    packets.push_back({id, datagram.substr(at + 4, length)});
    at += 4 + length;
  }
  // One to three bytes left over are too few for a header and are reported with the same marker as
  // a packet cut short, so a comparison of ids fails on them.
  if (at != datagram.size())
    packets.push_back({0xFFFF, {}});
  return packets;
}

std::vector<unsigned> Ids(const std::vector<Received>& packets)
{
  std::vector<unsigned> ids;
  for (const Received& packet : packets)
    ids.push_back(packet.id);
  return ids;
}

// Does not check the length: the payload must hold at least at + 2 bytes.
unsigned Word(const std::string& payload, std::size_t at = 0)
{
  return static_cast<unsigned char>(payload[at]) | (static_cast<unsigned char>(payload[at + 1]) << 8);
}

// Builds the 64 bits from the lowest byte up by shifting, so the result does not depend on the
// byte order of the machine running the test.
double Double(const std::string& payload, std::size_t at)
{
  std::uint64_t bits = 0;
  for (int b = 0; b < 8; ++b)
    bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(payload[at + b])) << (8 * b);
  return std::bit_cast<double>(bits);
}

// A loopback port nobody holds at the moment.
WORD FreePort()
{
  // The probe gives up its port on return, so the interface can bind it. Nothing reserves it in
  // between.
  UdpPeer probe;
  return probe.Port();
}

// Every call picks a port of its own, and the short read timeout and pauses let the interface's
// threads notice a close quickly. The send period keeps its default, which the periodic test
// checks.
ExternalUDPDataSettings TestSettings()
{
  ExternalUDPDataSettings settings;
  settings.LocalPort = FreePort();
  settings.ReadTimeoutMs = 10;
  settings.IdlePauseMs = 1;
  settings.OpenRetryPauseMs = 1;
  return settings;
}

// The interface with its parser and bookkeeping reachable, and a hook that may hold the receive
// thread inside an unknown packet.
class TestMiner : public CExternalSurfaceMinerData {
public:
  explicit TestMiner(const ExternalUDPDataSettings& settings, unsigned short identity = 1)
      : CExternalSurfaceMinerData(identity, settings)
  {
  }
  // Closes here and not only in the base class: the receive thread may be inside
  // ParseUnknownPacket below, which uses this class's mutex and condition, and those are gone by
  // the time a base destructor runs.
  ~TestMiner() override { CloseComms(); }

  // A datagram as the receive thread hands it over, from 127.0.0.1.
  void Feed(const std::string& datagram)
  {
    // The parser takes a pointer to writable bytes, so it gets a copy and the caller's datagram
    // stays as it was.
    std::string copy = datagram;
    ParseDatagram(inet_addr("127.0.0.1"), reinterpret_cast<unsigned char*>(copy.data()), copy.size());
  }
  void HoldUnknownPackets(bool hold)
  {
    std::lock_guard lock(holdLock_);
    holding_ = hold;
    holdChanged_.notify_all();
  }
  std::atomic<int> unknown{0};
  // Tells the test thread that the receive thread has reached the hold, so a close can be timed to
  // meet it there.
  std::atomic<bool> held{false};

protected:
  // Runs on the receive thread. held is set under the lock before the wait, and the wait releases
  // the lock, so HoldUnknownPackets(false) can get in to end it. When nothing is held, the call
  // goes straight through to the base class.
  void ParseUnknownPacket(unsigned char* data, int length) override
  {
    ++unknown;
    std::unique_lock lock(holdLock_);
    held = holding_;
    holdChanged_.wait(lock, [&] { return !holding_; });
    CExternalSurfaceMinerData::ParseUnknownPacket(data, length);
  }

private:
  std::mutex holdLock_;
  std::condition_variable holdChanged_;
  bool holding_ = false;
};

// An open miner interface (identity 1) with its send thread on a stepped clock, and a requester.
class ExternalUdpTest : public ::testing::Test {
protected:
  // The clock is set before OpenComms starts the send thread, so even its first wait is on the
  // stepped clock.
  ExternalUdpTest() : settings_(TestSettings()), miner_(settings_) { miner_.SetClock(clock_); }

  void SetUp() override
  {
    ASSERT_TRUE(miner_.OpenComms());
    // From here the send thread is parked on the clock, and periods pass only when a test calls
    // Cycle.
    ASSERT_TRUE(clock_.AwaitWaits(1)) << "the send thread never waited";
  }

  // A failed assertion leaves this function only; the test goes on and fails again at its next
  // wait.
  void Send(const std::string& datagram) { ASSERT_TRUE(requester_.SendTo(settings_.LocalPort, datagram)); }

  // Waits until the interface holds `count` requests.
  bool AwaitRequests(std::size_t count)
  {
    return testsupport::WaitForQuickly([&] { return miner_.RequestCount() == count; }, kPatience, 1ms);
  }

  // Sends an identify and returns the datagrams that came before its answer: everything the
  // interface had queued for this requester before the identify was read.
  std::vector<std::string> Flush()
  {
    // Stands in for a sleep when a test must show that nothing was sent. Answers and data leave
    // through one queue in order, so whatever was queued earlier arrives ahead of this answer.
    Send(Identify(requester_.Port()));
    std::vector<std::string> before;
    while (std::optional<std::string> datagram = requester_.Receive(kPatience)) {
      const std::vector<Received> packets = Packets(*datagram);
      // The answer is recognised as a datagram holding a single packet of id 8; anything else is
      // data and is collected.
      if (packets.size() == 1 && packets[0].id == 8)
        return before;
      before.push_back(*datagram);
    }
    ADD_FAILURE() << "no answer to the identify";
    return before;
  }

  std::string Next()
  {
    std::optional<std::string> datagram = requester_.Receive(kPatience);
    EXPECT_TRUE(datagram.has_value()) << "no datagram came";
    // An empty string after a failure parses to no packets, so the comparison that follows fails
    // cleanly.
    return datagram.value_or(std::string());
  }

  SteppedClock clock_;
  ExternalUDPDataSettings settings_;
  UdpPeer requester_;
  // Declared last and so destroyed first: its threads end while the clock they wait on still
  // exists.
  TestMiner miner_;
};

TEST_F(ExternalUdpTest, IdentifyIsAnsweredWithTheIdentityBeforeAnyData)
{
  // The request is sent from requester_ but names this peer's port, which separates the reply port
  // in the payload from the port the datagram came from.
  UdpPeer other;
  const std::string identify = Identify(other.Port());
  testsupport::LeaveFuzzSeed("externaludprequest", "identify", identify);
  Send(identify);
  const std::optional<std::string> answer = other.Receive(kPatience);
  ASSERT_TRUE(answer.has_value());
  const std::vector<Received> packets = Packets(*answer);
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].id, 8u);
  ASSERT_EQ(packets[0].payload.size(), 2u);
  EXPECT_EQ(Word(packets[0].payload), 1u);
  // Only the port named in the payload hears it.
  EXPECT_FALSE(requester_.Receive(0ms).has_value());
  EXPECT_EQ(miner_.ControlCommsState(), COMMS_CONNECTED);
}

// A mode-0 stream sends one datagram when each of its packets has had new data since the last one,
// and then starts collecting afresh. Data is queued by the Set call itself, without a step of the
// clock.
TEST_F(ExternalUdpTest, ModeZeroSendsOnlyWhenEveryRequestedPacketIsFresh)
{
  const std::string start = Start(requester_.Port(), 0, {3, 4});
  testsupport::LeaveFuzzSeed("externaludprequest", "start-mode0", start);
  Send(start);
  ASSERT_TRUE(AwaitRequests(1));

  miner_.SetMachinePosition(52.5, 13.25, 101.5);
  EXPECT_TRUE(Flush().empty()) << "sent with the heading still missing";

  miner_.SetImplementHeading(kPi / 2);
  std::vector<Received> packets = Packets(Next());
  ASSERT_EQ(Ids(packets), (std::vector<unsigned>{3, 4}));
  ASSERT_EQ(packets[0].payload.size(), 24u);
  EXPECT_EQ(Double(packets[0].payload, 0), 52.5);
  EXPECT_EQ(Double(packets[0].payload, 8), 13.25);
  EXPECT_EQ(Double(packets[0].payload, 16), 101.5);
  // A quarter turn is 90 degrees, sent as 900 tenths.
  EXPECT_EQ(Word(packets[1].payload), 900u);

  // A new round needs both again: two headings alone send nothing.
  miner_.SetImplementHeading(kPi);
  miner_.SetImplementHeading(kPi / 4);
  EXPECT_TRUE(Flush().empty());
  // The position completes the round. Of the two headings set meanwhile the later one is sent: pi
  // / 4 is 45 degrees, hence 450.
  miner_.SetMachinePosition(1.0, 2.0, 3.0);
  packets = Packets(Next());
  ASSERT_EQ(Ids(packets), (std::vector<unsigned>{3, 4}));
  EXPECT_EQ(Double(packets[0].payload, 0), 1.0);
  EXPECT_EQ(Word(packets[1].payload), 450u);
  // No period runs a mode-0 stream.
  ASSERT_TRUE(clock_.Cycle());
  EXPECT_TRUE(Flush().empty());
}

// A stream of a mode other than 0 sends what is known at each period, whether or not it is new,
// and leaves out packets that have had no data yet.
TEST_F(ExternalUdpTest, OtherModesSendTheLatestEveryPeriod)
{
  Send(Start(requester_.Port(), 1, {3, 4}));
  ASSERT_TRUE(AwaitRequests(1));
  // Nothing to send before the first data.
  ASSERT_TRUE(clock_.Cycle());
  EXPECT_TRUE(Flush().empty());

  // A negative heading is brought into the full circle: -90 degrees becomes 270, sent as 2700.
  miner_.SetImplementHeading(-kPi / 2);
  ASSERT_TRUE(clock_.Cycle());
  std::vector<Received> packets = Packets(Next());
  ASSERT_EQ(Ids(packets), (std::vector<unsigned>{4})) << "a packet without data is left out";
  EXPECT_EQ(Word(packets[0].payload), 2700u);

  miner_.SetMachinePosition(7.0, 8.0, 9.0);
  // Nothing is set inside the loop, so the second and third datagrams repeat old data.
  for (int period = 0; period < 3; ++period) {
    ASSERT_TRUE(clock_.Cycle());
    packets = Packets(Next());
    ASSERT_EQ(Ids(packets), (std::vector<unsigned>{3, 4}));
    EXPECT_EQ(Double(packets[0].payload, 16), 9.0);
  }
  EXPECT_TRUE(Flush().empty()) << "one datagram per period";
  // Every wait the send thread asked of the clock is the default period of 100 ms.
  for (DWORD wait : clock_.Waits())
    EXPECT_EQ(wait, 100u);
}

// A stream is known by its reply port and its list of ids in their order. A start that matches an
// existing stream changes its mode and adds nothing.
TEST_F(ExternalUdpTest, RepeatedStartOnlySwitchesTheMode)
{
  Send(Start(requester_.Port(), 0, {3, 4}));
  ASSERT_TRUE(AwaitRequests(1));
  Send(Start(requester_.Port(), 5, {3, 4}));
  // The number of requests does not change here, so the test watches the mode itself: 5 is not 0,
  // and the stream stops sending on new data.
  ASSERT_TRUE(
      testsupport::WaitForQuickly([&] { return !miner_.Requests().at(0).SendOnNewData; }, kPatience, 1ms));
  EXPECT_EQ(miner_.RequestCount(), 1u);

  // The same ids in another order, or at another reply port, are streams of their own.
  Send(Start(requester_.Port(), 0, {4, 3}));
  Send(Start(static_cast<WORD>(requester_.Port() + 1), 0, {3, 4}));
  ASSERT_TRUE(AwaitRequests(3));

  // The mode-0 stream in the other order goes once on data; the switched one each period.
  miner_.SetMachinePosition(1.0, 1.0, 1.0);
  // Completes the round of the mode-0 stream 4, 3 at once. The switched stream 3, 4 has the same
  // data but waits for the clock.
  miner_.SetImplementHeading(0.0);
  EXPECT_EQ(Ids(Packets(Next())), (std::vector<unsigned>{4, 3}));
  ASSERT_TRUE(clock_.Cycle());
  EXPECT_EQ(Ids(Packets(Next())), (std::vector<unsigned>{3, 4}));
  EXPECT_TRUE(Flush().empty());
}

TEST_F(ExternalUdpTest, StopEndsExactlyTheStreamsItNames)
{
  const WORD port = requester_.Port();
  const WORD elsewhere = static_cast<WORD>(port + 1);
  struct Case {
    const char* name;
    std::vector<unsigned> stop;
    WORD stopPort;
    // The streams on `port` and the total over both ports are checked separately: a stop may not
    // touch the two streams at `elsewhere`. Ending the four on `port` thus leaves 2, and ending
    // one of them leaves 5.
    std::vector<std::vector<unsigned>> left; // the streams of `port` left, in order
    std::size_t total;
  };
  const std::vector<Case> cases = {
      {"id 0 ends every stream of the address and port", {0}, port, {}, 2},
      {"ids 3, 4 end only the stream of exactly 3, 4", {3, 4}, port, {{3}, {4, 3}, {3, 4, 5}}, 5},
      {"ids 4, 3 end only that order", {4, 3}, port, {{3}, {3, 4}, {3, 4, 5}}, 5},
      {"another reply port ends nothing here",
       {0},
       static_cast<WORD>(port + 2),
       {{3}, {3, 4}, {4, 3}, {3, 4, 5}},
       6},
      {"an id list no stream has ends nothing", {5}, port, {{3}, {3, 4}, {4, 3}, {3, 4, 5}}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Id 0 clears both ports of what the previous case left, so each case starts from the same six
    // streams.
    Send(Stop(port, {0}));
    Send(Stop(elsewhere, {0}));
    ASSERT_TRUE(AwaitRequests(0));
    for (const std::vector<unsigned>& ids : {std::vector<unsigned>{3}, {3, 4}, {4, 3}, {3, 4, 5}})
      Send(Start(port, 1, ids));
    Send(Start(elsewhere, 1, {3, 4}));
    Send(Start(elsewhere, 1, {3}));
    ASSERT_TRUE(AwaitRequests(6));
    const std::string stop = Stop(c.stopPort, c.stop);
    testsupport::LeaveFuzzSeed("externaludprequest", "stop", stop);
    Send(stop);
    ASSERT_TRUE(AwaitRequests(c.total));
    std::vector<std::vector<unsigned>> left;
    // Requests come back in the order they were started, which is what lets the lists be compared
    // directly.
    for (const ExternalUDPDataPacket& request : miner_.Requests())
      if (request.Port == port) {
        std::vector<unsigned> ids;
        for (const ExternalUDPDataPacket::Entry& entry : request.Packets)
          ids.push_back(entry.Id);
        left.push_back(ids);
      }
    EXPECT_EQ(left, c.left);
  }
}

TEST(ExternalUdpEncoding, HeadingInTenthsOfADegree)
{
  // The angle is brought into one turn and the tenths are cut, not rounded. Five half turns give
  // 1800; a hair below zero becomes just under 360 degrees and gives 3599, so 3600 does not
  // appear.
  const struct {
    double radians;
    WORD tenths;
  } cases[] = {
      {-kPi / 2, 2700}, {2 * kPi, 0},    {0.0, 0},       {kPi, 1800},
      {-2 * kPi, 0},    {5 * kPi, 1800}, {-1e-12, 3599}, {1e6 * kPi + kPi / 2, 900},
  };
  for (const auto& c : cases) {
    WORD tenths = 0xFFFF;
    ASSERT_TRUE(CExternalUDPDataInterface::HeadingTenths(c.radians, tenths)) << c.radians;
    EXPECT_EQ(tenths, c.tenths) << c.radians;
  }
  // A heading that is not finite is refused, and the output keeps the value it had.
  WORD untouched = 77;
  for (double absurd :
       {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
    EXPECT_FALSE(CExternalUDPDataInterface::HeadingTenths(absurd, untouched));
  EXPECT_EQ(untouched, 77);
}

TEST(ExternalUdpEncoding, SpeedTimesAThousandInSixteenBits)
{
  // The speed is multiplied by 1000, cut towards zero and reduced to its low 16 bits. So 1.2345
  // gives 1234, -0.5 gives -500 or 0xFE0C, and -0.0009 gives 0. Larger values wrap: 65.536 gives
  // 65536 and so 0, and 100.0 gives 0x186A0, of which 0x86A0 remains.
  const struct {
    double speed;
    WORD code;
  } cases[] = {
      {1.2345, 1234}, {-0.5, 0xFE0C},  {0.0, 0},
      {-0.0009, 0},   {32.767, 32767}, {-32.768, 0x8000},
      {65.536, 0},    {100.0, 0x86A0}, {1e30, static_cast<WORD>(std::fmod(1e33, 65536.0))},
  };
  for (const auto& c : cases) {
    WORD code = 0xABCD;
    ASSERT_TRUE(CExternalUDPDataInterface::SpeedCode(c.speed, code)) << c.speed;
    EXPECT_EQ(code, c.code) << c.speed;
  }
  // NaN and infinity have no code: the call returns false and leaves the output alone.
  WORD untouched = 77;
  EXPECT_FALSE(CExternalUDPDataInterface::SpeedCode(std::nan(""), untouched));
  EXPECT_FALSE(CExternalUDPDataInterface::SpeedCode(std::numeric_limits<double>::infinity(), untouched));
  EXPECT_EQ(untouched, 77);
}

TEST_F(ExternalUdpTest, SpeedAndHeadingGoOutEncoded)
{
  // With a single id in mode 0, every accepted speed completes a round and sends one datagram.
  Send(Start(requester_.Port(), 0, {5}));
  ASSERT_TRUE(AwaitRequests(1));
  miner_.SetMachineSpeed(std::nan("")); // refused: nothing to send
  EXPECT_TRUE(Flush().empty());
  miner_.SetMachineSpeed(1.2345);
  EXPECT_EQ(Word(Packets(Next()).at(0).payload), 1234u);
  miner_.SetMachineSpeed(-0.5);
  EXPECT_EQ(Word(Packets(Next()).at(0).payload), 0xFE0Cu);
}

// The three sides are set by separate calls but travel as one packet, which counts as fresh only
// when all three have been set since the last one.
TEST_F(ExternalUdpTest, DepthOfCutOnlyAfterAllThreeSides)
{
  Send(Start(requester_.Port(), 0, {6}));
  ASSERT_TRUE(AwaitRequests(1));
  miner_.SetDepthOfCutLeft(0x0102, 3, 4);
  miner_.SetDepthOfCutRight(0x0506, 7, 8);
  EXPECT_TRUE(Flush().empty());
  miner_.SetDepthOfCutCentre(0x090A, 11, 12);
  std::vector<Received> packets = Packets(Next());
  ASSERT_EQ(Ids(packets), (std::vector<unsigned>{6}));
  // Twelve bytes: left, right, centre, each a word with the low byte first and two single bytes.
  // The order is fixed, as the second round shows, where the centre is set before the right. The
  // explicit length is needed there because the text contains zero bytes.
  EXPECT_EQ(packets[0].payload, std::string("\x02\x01\x03\x04\x06\x05\x07\x08\x0A\x09\x0B\x0C", 12));

  // A side set twice still waits for the other two; the packet carries its latest value.
  miner_.SetDepthOfCutLeft(1, 1, 1);
  miner_.SetDepthOfCutLeft(2, 2, 2);
  miner_.SetDepthOfCutCentre(3, 3, 3);
  EXPECT_TRUE(Flush().empty());
  miner_.SetDepthOfCutRight(4, 4, 4);
  packets = Packets(Next());
  ASSERT_EQ(Ids(packets), (std::vector<unsigned>{6}));
  EXPECT_EQ(packets[0].payload, std::string("\x02\x00\x02\x02\x04\x00\x04\x04\x03\x00\x03\x03", 12));
}

TEST_F(ExternalUdpTest, PacketsBeyondADatagramAreLeftOut)
{
  // 40 positions (28 bytes each) and a heading: 36 positions fill 1008 bytes, the heading's 6
  // still fit, the other 4 positions do not.
  std::vector<unsigned> ids(40, 3);
  ids.push_back(4);
  const std::string start = Start(requester_.Port(), 1, ids);
  testsupport::LeaveFuzzSeed("externaludprequest", "start-long", start);
  Send(start);
  ASSERT_TRUE(AwaitRequests(1));
  miner_.SetMachinePosition(1.0, 2.0, 3.0);
  miner_.SetImplementHeading(0.1);
  ASSERT_TRUE(clock_.Cycle());
  const std::string datagram = Next();
  // 36 * 28 + 6 = 1014 bytes. A 37th position would have made 1036 without the heading.
  EXPECT_EQ(datagram.size(), 36u * 28u + 6u);
  const std::vector<unsigned> seen = Ids(Packets(datagram));
  // The heading stands last in the request, behind the four positions that were left out, so a
  // packet that does not fit is skipped and the ones after it are still tried.
  std::vector<unsigned> expected(36, 3);
  expected.push_back(4);
  EXPECT_EQ(seen, expected);
}

TEST_F(ExternalUdpTest, AFloodOfStartsStaysWithinTheBound)
{
  // Each start names another reply port: each would be a stream of its own. A batch of 100
  // (900 bytes) and the identify after it fit one read, and each batch is read before the next.
  for (unsigned batch = 0; batch < 2; ++batch) {
    std::string datagram;
    for (unsigned i = 0; i < 100; ++i)
      datagram += Start(static_cast<WORD>(20000 + batch * 100 + i), 0, {3});
    Send(datagram);
    // The answer shows that the whole batch has been parsed, so the next batch does not pile up
    // behind it in the socket.
    Flush();
  }
  EXPECT_EQ(miner_.RequestCount(), settings_.RequestLimit);
  // Every start beyond the limit is refused and counted, so held and refused add up to the 200
  // sent.
  EXPECT_EQ(miner_.RefusedRequests(), 200u - settings_.RequestLimit);
}

// The parser without the threads: what a malformed datagram leaves.
class ExternalUdpParserTest : public ::testing::Test {
protected:
  ExternalUdpParserTest() : miner_(Settings()) {}
  // Static because the constructor calls it to build miner_, before the fixture has any member of
  // its own.
  static ExternalUDPDataSettings Settings()
  {
    ExternalUDPDataSettings settings = TestSettings();
    // Small limits, so that a handful of requests reaches them.
    settings.RequestLimit = 4;
    settings.QueueLimit = 3;
    return settings;
  }
  TestMiner miner_;
};

TEST_F(ExternalUdpParserTest, MalformedDatagramsAreDropped)
{
  const std::string start = Start(4000, 0, {3});
  // The parser walks a datagram packet by packet and stops at the first one whose length runs past
  // the end, keeping what it has read so far. Unknown ids are stepped over by their length. In a
  // start, a byte left after the last whole id is ignored: port, mode and one byte give no id and
  // no request, while port, mode, a word and one byte give one.
  const struct {
    const char* name;
    std::string datagram;
    std::size_t requests;
  } cases[] = {
      {"a whole start", start, 1},
      {"two starts back to back", start + Start(4001, 0, {3}), 2},
      {"fewer than 4 bytes", start.substr(0, 3), 0},
      {"shorter than its first packet", start.substr(0, start.size() - 1), 0},
      {"a trailing packet cut short keeps the ones before", start + Start(4001, 0, {3}).substr(0, 8), 1},
      {"a start with only port and mode", Packet(1, std::string("\xA0\x0F\x00\x03", 4)), 0},
      {"a start whose odd byte is no id", Packet(1, std::string("\xA0\x0F\x00\x03\x00\x04", 6)), 1},
      {"an unknown id between two starts", start + Packet(99, "xyz") + Start(4001, 0, {3}), 2},
      {"an empty packet of id 0", Packet(0, "") + start, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new interface for each case, so the counts start at zero.
    TestMiner miner(Settings());
    miner.Feed(c.datagram);
    EXPECT_EQ(miner.RequestCount(), c.requests);
    EXPECT_EQ(miner.QueuedCount(), 0u);
    testsupport::LeaveFuzzSeed("externaludprequest", c.name, c.datagram);
  }
}

TEST_F(ExternalUdpParserTest, IdentifyNeedsItsReplyPort)
{
  // One byte cannot hold the port word, so there is nowhere to send an answer and none is queued.
  miner_.Feed(Packet(7, "\x01"));
  EXPECT_EQ(miner_.QueuedCount(), 0u);
  miner_.Feed(Identify(5000));
  EXPECT_EQ(miner_.QueuedCount(), 1u);
}

TEST_F(ExternalUdpParserTest, AFloodOfIdentifiesStaysWithinTheQueueBound)
{
  // No send thread runs: every identify is a copy waiting in the queue.
  std::string datagram;
  for (int i = 0; i < 100; ++i)
    datagram += Identify(static_cast<WORD>(5000 + i));
  miner_.Feed(datagram);
  // The queue takes the first 3 answers and counts the other 97 as refused.
  EXPECT_EQ(miner_.QueuedCount(), 3u);
  EXPECT_EQ(miner_.RefusedQueued(), 97u);
  // Mode-0 copies share the bound.
  for (int i = 0; i < 4; ++i)
    miner_.Feed(Start(static_cast<WORD>(6000 + i), 0, {5}));
  // Completes the round of all four mode-0 streams at once. The queue is still full, so their four
  // copies are refused as well: 97 + 4 = 101.
  miner_.SetMachineSpeed(1.0);
  EXPECT_EQ(miner_.QueuedCount(), 3u);
  EXPECT_EQ(miner_.RefusedQueued(), 101u);
}

// Datagrams that wait together before the receive thread reads are parsed one by one: one cut
// short, or too short to be a packet, is dropped alone and takes nothing of the next.
TEST(ExternalUdpInterface, ADatagramCutShortSpoilsNotTheNextOne)
{
  struct Case {
    const char* name;
    std::string first;
  };
  const std::string start = Start(9, 1, {3, 4});
  // The first datagram of each case: one start without its last id, one shorter than a packet
  // header, and one whole start as the control, the only case that may leave a request.
  const Case cases[] = {
      {"a start cut short", start.substr(0, start.size() - 2)},
      {"fewer bytes than a header", std::string("\x01\x00\x06", 3)},
      {"a whole start", start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ExternalUDPDataSettings settings = TestSettings();
    TestMiner miner(settings);
    // Another user of the port opens its socket first, so both datagrams are queued before the
    // interface's receive thread begins; a marker from a sender of its own shows when.
    XMLComms record;
    record.ConnectionType = L"UDP";
    record.ListenIPAddress = inet_addr("127.0.0.1");
    record.ListenPort = settings.LocalPort;
    record.DestinationIPAddress = inet_addr("127.0.0.2");
    CUDPComms marks(record);
    ASSERT_TRUE(marks.CommsOpen());
    marks.PurgeRX();
    UdpPeer requester;
    UdpPeer first;
    UdpPeer second;
    UdpPeer marker("127.0.0.2");
    ASSERT_TRUE(requester.SendTo(settings.LocalPort, c.first));
    ASSERT_TRUE(requester.SendTo(settings.LocalPort, Identify(first.Port())));
    // Sent last, so once it has been read on this port the two datagrams before it have arrived
    // too.
    ASSERT_TRUE(marker.SendTo(settings.LocalPort, "mark"));
    ASSERT_TRUE(testsupport::WaitForQuickly(
        [&] {
          unsigned char buffer[16];
          DWORD read = 0;
          return marks.ReadBytes(buffer, sizeof buffer, &read, 10) && read > 0;
        },
        kPatience, 0ms));

    ASSERT_TRUE(miner.OpenComms());
    // Sent after both waiting datagrams. When its answer comes, those have been handled and their
    // answers sent, which is why the check of `first` below need not wait.
    ASSERT_TRUE(requester.SendTo(settings.LocalPort, Identify(second.Port())));
    ASSERT_TRUE(second.Receive(kPatience).has_value()) << "the interface read nothing";
    EXPECT_TRUE(first.Receive(0ms).has_value()) << "the identify after the first datagram was lost";
    // Only the whole start may leave a request. The cut one must not be completed with bytes of
    // the identify that follows it.
    EXPECT_EQ(miner.RequestCount(), c.first == start ? 1u : 0u);
    if (miner.RequestCount() == 1) {
      EXPECT_EQ(miner.Requests()[0].Port, 9u);
    }
    EXPECT_TRUE(miner.CloseComms());
  }
}

TEST(ExternalUdpInterface, IdentifiersAndNoMachineFile)
{
  ExternalUDPDataSettings settings = TestSettings();
  CExternalUDPDataInterface plain(7, settings);
  EXPECT_EQ(plain.Identifier(), L"External UDP Data");
  EXPECT_EQ(plain.StringID(), 15284u);
  // A port of its own for the second interface, as the first still exists.
  settings.LocalPort = FreePort();
  CExternalSurfaceMinerData miner(1, settings);
  EXPECT_EQ(miner.Identifier(), L"External Surface Miner Data");
  EXPECT_EQ(miner.StringID(), 15283u);
  EXPECT_EQ(ExternalUDPDataSettings().LocalAddress, "127.0.0.1");
  EXPECT_EQ(ExternalUDPDataSettings().LocalPort, 3362);
}

TEST(ExternalUdpInterface, OpenFailsWithoutItsAddressAndStartsNoThread)
{
  ExternalUDPDataSettings settings = TestSettings();
  settings.LocalAddress = "192.0.2.1"; // no address of this machine
  SteppedClock clock;
  CExternalUDPDataInterface udp(1, settings);
  udp.SetClock(clock);
  EXPECT_FALSE(udp.OpenComms());
  EXPECT_EQ(udp.ControlCommsState(), COMMS_DISCONNECTED);
  // The send thread would wait on this clock as soon as it ran, so a count of 0 shows that the
  // failed open started none.
  EXPECT_EQ(clock.WaitCount(), 0u) << "a send thread ran";
  // Closing after a failed open succeeds, so a caller need not remember whether the open worked.
  EXPECT_TRUE(udp.CloseComms());
}

TEST(ExternalUdpInterface, RequestsAndDataSurviveACloseAndReopen)
{
  const ExternalUDPDataSettings settings = TestSettings();
  SteppedClock clock;
  TestMiner miner(settings);
  miner.SetClock(clock);
  UdpPeer requester;
  ASSERT_TRUE(miner.OpenComms());
  ASSERT_TRUE(requester.SendTo(settings.LocalPort, Start(requester.Port(), 1, {4})));
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return miner.RequestCount() == 1; }, kPatience, 1ms));
  // Set before the close and not again, so the heading received after the reopening must be the
  // one the interface kept.
  miner.SetImplementHeading(kPi);
  EXPECT_TRUE(miner.CloseComms());
  EXPECT_EQ(miner.ControlCommsState(), COMMS_DISCONNECTED);
  EXPECT_EQ(miner.RequestCount(), 1u);

  // The clock counts over both openings. Taking the number before the reopening makes sure that
  // the wait seen next belongs to the new send thread.
  const std::size_t waits = clock.WaitCount();
  ASSERT_TRUE(miner.OpenComms());
  ASSERT_TRUE(clock.AwaitWaits(waits + 1));
  ASSERT_TRUE(clock.Cycle());
  const std::optional<std::string> datagram = requester.Receive(kPatience);
  ASSERT_TRUE(datagram.has_value());
  EXPECT_EQ(Word(Packets(*datagram).at(0).payload), 1800u);
}

TEST(ExternalUdpInterface, ALateThreadIsLoggedAndStillJoined)
{
  ExternalUDPDataSettings settings = TestSettings();
  // The limit decides when the delay is logged, not when the close gives up: CloseComms goes on
  // waiting until the thread has ended.
  settings.JoinLimitMs = 1;
  TestMiner miner(settings);
  UdpPeer requester;
  ASSERT_TRUE(miner.OpenComms());
  // Set before the packet is sent, so the receive thread cannot slip through the hook ahead of the
  // hold.
  miner.HoldUnknownPackets(true);
  ASSERT_TRUE(requester.SendTo(settings.LocalPort, Packet(42, "")));
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return miner.held.load(); }, kPatience, 1ms));

  std::atomic<bool> closed{false};
  // On a thread of its own, because the close blocks until the hold is released and the release
  // comes from the test thread.
  std::thread closer([&] {
    miner.CloseComms();
    closed = true;
  });
  const std::string late = "CExternalUDPDataInterface::CloseComms the receive thread did not end in time\r\n";
  const auto logged = [&] {
    for (const std::string& line : miner.Log())
      if (line == late)
        return true;
    return false;
  };
  EXPECT_TRUE(testsupport::WaitForQuickly(logged, kPatience, 1ms));
  EXPECT_FALSE(closed.load()) << "the close did not wait for the receive thread";
  // Must come before the join: the closer waits for the receive thread, which waits for this.
  miner.HoldUnknownPackets(false);
  closer.join();
  EXPECT_TRUE(closed.load());
  EXPECT_EQ(miner.unknown.load(), 1);
}

// Requests, data and closes from several threads at once: for the thread sanitizer.
TEST(ExternalUdpInterface, RequestsDataAndClosesRaceCleanly)
{
  ExternalUDPDataSettings settings = TestSettings();
  // No stepped clock is set here, so the send thread runs in real time, and a period of 1 ms makes
  // it meet the other threads often.
  settings.SendPeriodMs = 1;
  TestMiner miner(settings);
  UdpPeer requester;
  UdpPeer listener; // hears the identity answers
  ASSERT_TRUE(miner.OpenComms());
  std::atomic<bool> done{false};
  std::thread asking([&] {
    for (unsigned i = 0; !done.load(); ++i) {
      const WORD port = requester.Port();
      // The same stream each time with the mode alternating between 0 and 1, so the parser keeps
      // switching a request the send thread is using. The identify in the same datagram gives the
      // main thread a sign that requests are being read.
      requester.SendTo(settings.LocalPort,
                       Start(port, static_cast<int>(i % 2), {3, 4, 5, 6}) + Identify(listener.Port()));
      if (i % 3 == 0)
        requester.SendTo(settings.LocalPort, Stop(port, {0}));
      // Empties the requester's socket, which nobody else reads while the streams keep sending to
      // it.
      requester.Drain();
      std::this_thread::yield();
    }
  });
  std::thread machine([&] {
    for (int i = 0; !done.load(); ++i) {
      miner.SetMachinePosition(i, i, i);
      miner.SetImplementHeading(i * 0.01);
      miner.SetMachineSpeed(i * 0.1);
      miner.SetDepthOfCutLeft(1, 2, 3);
      miner.SetDepthOfCutRight(1, 2, 3);
      miner.SetDepthOfCutCentre(1, 2, 3);
      (void)miner.Requests();
      std::this_thread::yield();
    }
  });
  // Datagrams keep coming while the interface closes and opens again.
  for (int round = 0; round < 20; ++round) {
    // Discards the answers of earlier rounds, so the one awaited next shows that the interface has
    // been reading requests since, before it is closed again.
    listener.Drain();
    EXPECT_TRUE(
        testsupport::WaitForQuickly([&] { return listener.Receive(0ms).has_value(); }, kPatience, 1ms));
    miner.CloseComms();
    ASSERT_TRUE(miner.OpenComms());
  }
  // Both loops run until they see this, so it has to be set before the joins.
  done = true;
  asking.join();
  machine.join();
  EXPECT_TRUE(miner.CloseComms());
  // The bounds must hold however the threads interleaved, also for copies still queued at the last
  // close.
  EXPECT_LE(miner.RequestCount(), settings.RequestLimit);
  EXPECT_LE(miner.QueuedCount(), settings.QueueLimit);
}

} // namespace
} // namespace external_udp_tests
