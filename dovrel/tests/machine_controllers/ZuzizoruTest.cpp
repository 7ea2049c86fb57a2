// The Zuzizoru controller: which frames are its heartbeat and what they carry, the heartbeat's
// supervision on the test clock (against a controller peer on the CAN emulator's port pair), the
// override, the pzGPS bit without a time-out, its record, and the receive thread decoding while
// the control cycle sends and a page reads.
#include "dovrel/machine_controllers/Zuzizoru.h"

#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/tests/MachineFileTestSupport.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace zuzizoru_tests {
namespace {

class TestZuzizoru : public CZuzizoru {
public:
  TestZuzizoru(CXMLMachineFile& file, const dovreltest::ManualClock& clock) : CZuzizoru(file)
  {
    SetClock(clock);
    m_emulatorReadWaitMs = 10;
  }
  void UsePortBase(WORD base) { m_emulatorPortBase = base; }
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
  bool Open() const { return CANInterfaceType() != CANInterfaceNone; }
  int BitRate() const { return m_bitRate; }
  bool ExtendedIds() const { return m_extendedIds; }
};

tagCAN_PACKET Heartbeat(DWORD id, BYTE byte1 = 0, BYTE byte0 = 0)
{
  return CanFrame(id, CAN_FLAG_EXTENDED, 8, {byte0, byte1, 3, 4, 5, 6, 7, 8});
}

struct Counts {
  int left = -1, right = -1, other = -1, heartbeats = -1;
};

Counts CountsOf(CZuzizoru& z)
{
  Counts c;
  z.GetPacketCounts(c.left, c.right, c.other, c.heartbeats);
  return c;
}

class ZuzizoruTest : public ::testing::Test {
protected:
  // Opens the controller against the bus peer.
  void Connect()
  {
    ASSERT_TRUE(peer_.Bound());
    zuzi_.UsePortBase(peer_.PortBase());
    ASSERT_TRUE(zuzi_.OpenComms());
    ASSERT_TRUE(zuzi_.Open());
  }

  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  TestZuzizoru zuzi_{file_, clock_};
  dovreltest::ControllerBusPeer peer_;
};

TEST_F(ZuzizoruTest, NamesRateAndIdentifiers)
{
  EXPECT_EQ(zuzi_.Identifier(), CString(L"Zuzizoru"));
  EXPECT_EQ(CZuzizoru::StaticIdentifier(), CString(L"Zuzizoru"));
  EXPECT_EQ(zuzi_.StringID(), 15474u);
  EXPECT_EQ(zuzi_.BitRate(), 4);
  EXPECT_TRUE(zuzi_.ExtendedIds());
  EXPECT_FALSE(zuzi_.HeartbeatOK());
  const Counts c = CountsOf(zuzi_);
  EXPECT_EQ(c.left + c.right + c.other + c.heartbeats, 0);
  std::vector<BYTE> bytes;
  zuzi_.GetPacketContents(bytes);
  EXPECT_EQ(bytes, std::vector<BYTE>(48, 0));
}

// Bits 8-23 of the identifier name the parameter group; priority and source do not matter.
TEST_F(ZuzizoruTest, OnlyParameterGroupFF45IsTheHeartbeat)
{
  const struct {
    DWORD id;
    bool heartbeat;
  } cases[] = {
      {0x18FF4500, true},  {0x18FF45FE, true},  {0x0CFF4517, true},  {0x00FF4500, true},
      {0x1CFF45FF, true},  {0x18FF4400, false}, {0x18FF4600, false}, {0x18FE4500, false},
      {0x18EF4500, false}, {0x47C, false},      {0x18FF4008, false}, {0x0, false},
  };
  int heartbeats = 0;
  int others = 0;
  for (const auto& c : cases) {
    zuzi_.Receive(Heartbeat(c.id, 0x05));
    (c.heartbeat ? heartbeats : others)++;
    const Counts counts = CountsOf(zuzi_);
    EXPECT_EQ(counts.heartbeats, heartbeats) << std::hex << c.id;
    EXPECT_EQ(counts.other, others) << std::hex << c.id;
    EXPECT_EQ(CZuzizoru::IsHeartbeat(c.id), c.heartbeat) << std::hex << c.id;
  }
}

TEST_F(ZuzizoruTest, HeartbeatByteOneGivesBothDirections)
{
  const struct {
    BYTE byte1;
    int screed;
    int driving;
  } cases[] = {{0x0E, 2, 3}, {0x00, 0, 0}, {0x03, 3, 0}, {0x0C, 0, 3}, {0xF5, 1, 1}, {0xF0, 0, 0}};
  for (const auto& c : cases) {
    zuzi_.Receive(Heartbeat(0x18FF4501, c.byte1, 0x2A));
    EXPECT_EQ(static_cast<int>(zuzi_.ScreedDirection()), c.screed) << int(c.byte1);
    EXPECT_EQ(static_cast<int>(zuzi_.DrivingDirection()), c.driving) << int(c.byte1);
    EXPECT_TRUE(zuzi_.HeartbeatOK());
  }
  // Any other frame leaves the directions alone.
  zuzi_.Receive(CanFrame(0x18FF4601, CAN_FLAG_EXTENDED, 8, {0, 0x0E}));
  EXPECT_EQ(static_cast<int>(zuzi_.ScreedDirection()), 0);
  // The heartbeat's bytes follow the 40 bytes of the sent packets.
  std::vector<BYTE> bytes;
  zuzi_.GetPacketContents(bytes);
  ASSERT_EQ(bytes.size(), 48u);
  EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 40, bytes.end()),
            (std::vector<BYTE>{0x2A, 0xF0, 3, 4, 5, 6, 7, 8}));
  // A short heartbeat keeps only the bytes it has.
  zuzi_.Receive(CanFrame(0x18FF4501, CAN_FLAG_EXTENDED, 2, {0x11, 0x06, 0x77, 0x77}));
  zuzi_.GetPacketContents(bytes);
  EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 40, bytes.end()),
            (std::vector<BYTE>{0x11, 0x06, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(static_cast<int>(zuzi_.ScreedDirection()), 2);
  EXPECT_EQ(static_cast<int>(zuzi_.DrivingDirection()), 1);
  // One without byte 1 is still a heartbeat, but the directions it never carried stay as they were.
  for (WORD dlc : {0, 1}) {
    zuzi_.Receive(CanFrame(0x18FF4501, CAN_FLAG_EXTENDED, dlc, {0x11, 0x0F}));
    EXPECT_TRUE(zuzi_.HeartbeatOK());
    EXPECT_EQ(static_cast<int>(zuzi_.ScreedDirection()), 2) << dlc;
    EXPECT_EQ(static_cast<int>(zuzi_.DrivingDirection()), 1) << dlc;
  }
  EXPECT_EQ(CountsOf(zuzi_).heartbeats, 9);
}

// A heartbeat over the bus at t: a send at t + 1000 keeps the link, one at t + 1001 closes it. A
// later heartbeat makes the flag good again but leaves the link closed.
TEST_F(ZuzizoruTest, LinkClosesAfterMoreThanASecondWithoutHeartbeat)
{
  Connect();
  ASSERT_TRUE(peer_.Send(Heartbeat(0x18FF4523, 0x0E)));
  ASSERT_TRUE(testsupport::WaitFor([&] { return CountsOf(zuzi_).heartbeats == 1; }, 10s, 1ms));
  EXPECT_TRUE(zuzi_.HeartbeatOK());

  clock_.Advance(1000);
  zuzi_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, -0.012, false);
  zuzi_.SendElevationData();
  const std::optional<tagCAN_PACKET> left = peer_.NextFrame();
  ASSERT_TRUE(left.has_value());
  EXPECT_TRUE(SameFrame(*left, CanFrame(0x18FF4008, CAN_FLAG_EXTENDED, 8, {0x0C, 0, 0, 0, 0, 0, 0, 0})));
  EXPECT_TRUE(zuzi_.HeartbeatOK());
  EXPECT_TRUE(zuzi_.Open());

  clock_.Advance(1);
  zuzi_.SendElevationData();
  ASSERT_TRUE(peer_.NextFrame().has_value()) << "the packet goes out before the check";
  EXPECT_FALSE(zuzi_.HeartbeatOK());
  EXPECT_FALSE(zuzi_.Open());
  EXPECT_EQ(CountsOf(zuzi_).left, 2);

  zuzi_.Receive(Heartbeat(0x18FF4523));
  EXPECT_TRUE(zuzi_.HeartbeatOK());
  EXPECT_FALSE(zuzi_.Open());
  zuzi_.SendElevationData();
  EXPECT_EQ(CountsOf(zuzi_).left, 2) << "a closed link sends nothing";
  // Reopened by the owner, the fresh heartbeat keeps it.
  ASSERT_TRUE(zuzi_.OpenComms());
  zuzi_.SendElevationData();
  EXPECT_TRUE(zuzi_.Open());
  EXPECT_EQ(CountsOf(zuzi_).left, 3);
}

TEST_F(ZuzizoruTest, NoHeartbeatYetNeverCloses)
{
  Connect();
  clock_.Advance(60000);
  zuzi_.SendElevationData();
  EXPECT_TRUE(zuzi_.Open());
  EXPECT_FALSE(zuzi_.HeartbeatOK());
}

// Once used, the override decides the flag and no loss of the heartbeat closes the link.
TEST_F(ZuzizoruTest, OverrideTogglesTheFlagAndKeepsTheLink)
{
  Connect();
  zuzi_.OverrideMachineControlConnected();
  EXPECT_FALSE(zuzi_.HeartbeatOK()) << "taken at the next send";
  zuzi_.SendElevationData();
  EXPECT_TRUE(zuzi_.HeartbeatOK());

  zuzi_.OverrideMachineControlConnected();
  zuzi_.Receive(Heartbeat(0x18FF4500));
  EXPECT_TRUE(zuzi_.HeartbeatOK());
  clock_.Advance(5000);
  zuzi_.SendElevationData();
  EXPECT_FALSE(zuzi_.HeartbeatOK()) << "two calls leave it false";
  EXPECT_TRUE(zuzi_.Open());
  zuzi_.OverrideMachineControlConnected();
  zuzi_.SendElevationData();
  EXPECT_TRUE(zuzi_.HeartbeatOK());
  EXPECT_TRUE(zuzi_.Open());
  EXPECT_EQ(CountsOf(zuzi_).left, 3);
}

// The pzGPS bit follows the flag at once, whatever the time-out says.
TEST_F(ZuzizoruTest, PzGPSBitWithoutTimeOut)
{
  Connect();
  zuzi_.SetNopzTimeout(5000);
  auto statusBytes = [&] {
    zuzi_.SendElevationData();
    zuzi_.SendSecondaryElevationData();
    std::vector<BYTE> bytes;
    zuzi_.GetPacketContents(bytes);
    return std::pair<int, int>(bytes[6], bytes[14]);
  };
  zuzi_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, true);
  EXPECT_EQ(statusBytes(), std::make_pair(1, 0));
  zuzi_.SetpzGPSOn(IMPLEMENT_CONTROL_RIGHT, true);
  zuzi_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, false);
  EXPECT_EQ(statusBytes(), std::make_pair(0, 1));
  zuzi_.SetpzGPSOn(IMPLEMENT_CONTROL_MAIN, true);
  EXPECT_EQ(statusBytes(), std::make_pair(0, 1)) << "only the left and right positions";
  std::vector<tagCAN_PACKET> frames;
  for (int i = 0; i < 6; ++i) {
    const std::optional<tagCAN_PACKET> frame = peer_.NextFrame();
    ASSERT_TRUE(frame.has_value());
    frames.push_back(*frame);
  }
  EXPECT_EQ(frames[1].id, 0x18FF4108u);
  EXPECT_EQ(frames[1].flags, CAN_FLAG_EXTENDED);
  const Counts c = CountsOf(zuzi_);
  EXPECT_EQ(c.left, 3);
  EXPECT_EQ(c.right, 3);
}

TEST_F(ZuzizoruTest, RecordIsZuzizoruWithoutTimeOut)
{
  machinefile_test::TestMachineFile file;
  machinefile_test::Load(file, L"<Machine name=\"M\"></Machine>");
  zuzi_.SetNopzTimeout(4000);
  zuzi_.SetWorkingWindow(0.25);
  zuzi_.BuildXML(file);
  EXPECT_EQ(file.Count(L"//ControlInterface"), 1);
  const std::wstring text = file.Text();
  EXPECT_NE(text.find(L"<Type>Zuzizoru</Type>"), std::wstring::npos) << text;
  EXPECT_NE(text.find(L"<NopzTimeout>0</NopzTimeout>"), std::wstring::npos) << text;
  XMLSNet record;
  ASSERT_TRUE(file.ExtractRecord(record, 0, nullptr));
  EXPECT_EQ(record.Kind, 3);
  EXPECT_EQ(record.NopzTimeout, 0u);
  EXPECT_EQ(record.WorkingWindow, 0.25);

  // A Zuzizoru record read back sets the time-out to 0 whatever it holds; another kind keeps it.
  const struct {
    int kind;
    DWORD stored;
    DWORD loaded;
  } cases[] = {{3, 2500, 0}, {0, 2500, 2500}};
  for (const auto& c : cases) {
    machinefile_test::TestMachineFile other;
    machinefile_test::Load(other, L"<Machine name=\"M\"></Machine>");
    XMLSNet stored;
    stored.Kind = c.kind;
    stored.NopzTimeout = c.stored;
    ASSERT_TRUE(other.CreateRecord(stored, nullptr));
    TestZuzizoru loaded(other, clock_);
    loaded.UpdateParametersFromXML(other);
    EXPECT_EQ(loaded.NopzTimeout(), c.loaded) << c.kind;
  }
}

// The receive thread decodes heartbeats and other frames while the control thread patches and
// sends and a page reads the kept bytes and counts.
TEST_F(ZuzizoruTest, ReceiveThreadAgainstTheControlCycleAndAPage)
{
  Connect();
  zuzi_.OverrideMachineControlConnected(); // no loss of the heartbeat closes the link meanwhile
  constexpr int kFrames = 200;
  std::thread machine_controller([&] {
    for (int i = 0; i < kFrames; ++i)
      peer_.Send(i % 2 ? Heartbeat(0x18FF4500 | i, static_cast<BYTE>(i)) : CanFrame(0x123, 0, 1, {1}));
  });
  std::atomic<bool> stop{false};
  std::thread page([&] {
    std::vector<BYTE> bytes;
    while (!stop) {
      zuzi_.GetPacketContents(bytes);
      CountsOf(zuzi_);
      zuzi_.HeartbeatOK();
      zuzi_.ScreedDirection();
    }
  });
  for (int cycle = 0; cycle < 1000; ++cycle) {
    zuzi_.SetImplementElevation(IMPLEMENT_CONTROL_MAIN, cycle / 1000.0, false);
    zuzi_.SetpzGPSOn(IMPLEMENT_CONTROL_LEFT, cycle % 2);
    zuzi_.SendElevationData();
    zuzi_.SendSecondaryElevationData();
  }
  machine_controller.join();
  // With the cycle at rest, one more heartbeat shows the receive thread still decoding.
  ASSERT_TRUE(peer_.Send(Heartbeat(0x18FF45AA, 0x0E, 0xEE)));
  EXPECT_TRUE(testsupport::WaitFor(
      [&] {
        std::vector<BYTE> bytes;
        zuzi_.GetPacketContents(bytes);
        return bytes[40] == 0xEE;
      },
      10s, 1ms));
  stop = true;
  page.join();
  const Counts c = CountsOf(zuzi_);
  EXPECT_EQ(c.left, 1000);
  EXPECT_EQ(c.right, 1000);
  EXPECT_LE(c.heartbeats + c.other, kFrames + 1);
  zuzi_.CloseComms();
}

TEST_F(ZuzizoruTest, FramesAsFuzzSeeds)
{
  const tagCAN_PACKET frames[] = {Heartbeat(0x18FF4500, 0x0E), Heartbeat(0x18FF4401),
                                  CanFrame(0x47C, 0, 2, {1, 2}),
                                  CanFrame(0x18FF45FF, CAN_FLAG_EXTENDED, 0, {})};
  int n = 0;
  for (const tagCAN_PACKET& frame : frames) {
    testsupport::LeaveFuzzSeed("cancontrollerframe", "zuzizoru" + std::to_string(n++),
                               std::string(reinterpret_cast<const char*>(&frame), sizeof frame));
    zuzi_.Receive(frame);
  }
  const Counts c = CountsOf(zuzi_);
  EXPECT_EQ(c.heartbeats, 2);
  EXPECT_EQ(c.other, 2);
}

} // namespace
} // namespace zuzizoru_tests
