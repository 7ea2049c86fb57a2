#include "dovrel/can/EmulatorDatagram.h"
#include "dovrel/tests/support/CanEmulatorPeer.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

TEST(CanEmulatorDatagram, ChecksumOfTheDocumentedFrames)
{
  struct Case {
    tagCAN_PACKET frame;
    BYTE checksum;
  };
  const Case cases[] = {
      {tagCAN_PACKET{}, 0x00},
      {CanFrame(0x0CFF42F6, 1, 2, {0x01, 0x02}), 0x09},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(halvex_can::EmulatorChecksum(reinterpret_cast<const BYTE*>(&c.frame)), c.checksum);
    const halvex_can::EmulatorDatagram datagram = halvex_can::MakeEmulatorDatagram(c.frame);
    EXPECT_EQ(std::vector<BYTE>(datagram.begin(), datagram.end()), CanEmulatorPeer::Datagram(c.frame));
  }
  // The frame record is carried as it is in memory.
  const std::vector<BYTE> expected{0xf6, 0x42, 0xff, 0x0c, 0x01, 0x00, 0x02, 0x00, 0x01,
                                   0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09};
  const halvex_can::EmulatorDatagram datagram =
      halvex_can::MakeEmulatorDatagram(CanFrame(0x0CFF42F6, 1, 2, {1, 2}));
  EXPECT_EQ(std::vector<BYTE>(datagram.begin(), datagram.end()), expected);
}

TEST(CanEmulatorDatagram, OnlyWholeValidDatagramsGiveAFrame)
{
  using halvex_can::EmulatorDatagramStatus;
  const std::vector<BYTE> good = CanEmulatorPeer::Datagram(CanFrame(0x123, 0, 8, {1, 2, 3, 4, 5, 6, 7, 8}));
  std::vector<BYTE> longer = good;
  longer.push_back(0);
  std::vector<BYTE> corrupt = good;
  corrupt[3] ^= 0x10;
  const std::vector<BYTE> tooLong = CanEmulatorPeer::Datagram(CanFrame(0x123, 0, 9, {}));
  const auto datagram = [](DWORD id, WORD flags) {
    return CanEmulatorPeer::Datagram(CanFrame(id, flags, 8, {1, 2, 3, 4, 5, 6, 7, 8}));
  };
  struct Case {
    std::vector<BYTE> bytes;
    EmulatorDatagramStatus status;
  };
  const Case cases[] = {
      {good, EmulatorDatagramStatus::Frame},
      {std::vector<BYTE>(good.begin(), good.end() - 1), EmulatorDatagramStatus::WrongSize},
      {longer, EmulatorDatagramStatus::WrongSize},
      {{}, EmulatorDatagramStatus::WrongSize},
      {corrupt, EmulatorDatagramStatus::BadChecksum},
      {tooLong, EmulatorDatagramStatus::TooLong},
      {datagram(0x20000000, CAN_FLAG_EXTENDED), EmulatorDatagramStatus::BadFrame},
      {datagram(0xFFFFFFFF, CAN_FLAG_EXTENDED), EmulatorDatagramStatus::BadFrame},
      {datagram(0x123, 0x0008), EmulatorDatagramStatus::BadFrame},
      {datagram(0x123, 0x8000), EmulatorDatagramStatus::BadFrame},
  };
  int seed = 0;
  for (const Case& c : cases) {
    testsupport::LeaveFuzzSeed("canemulatordatagram", "datagram" + std::to_string(seed++),
                               std::string(c.bytes.begin(), c.bytes.end()));
    tagCAN_PACKET frame = CanFrame(0x7FF, 0, 0, {});
    EXPECT_EQ(halvex_can::ParseEmulatorDatagram(c.bytes.data(), c.bytes.size(), frame), c.status);
    if (c.status == EmulatorDatagramStatus::Frame)
      EXPECT_TRUE(SameFrame(frame, CanFrame(0x123, 0, 8, {1, 2, 3, 4, 5, 6, 7, 8})));
    else
      EXPECT_EQ(frame.id, 0x7FFu) << "a refused datagram leaves the frame alone";
  }
  // The widest identifier with every known flag is a frame.
  const tagCAN_PACKET widest =
      CanFrame(0x1FFFFFFF, CAN_FLAG_EXTENDED | CAN_FLAG_REMOTE1 | CAN_FLAG_REMOTE2, 2, {9, 8});
  const std::vector<BYTE> bytes = CanEmulatorPeer::Datagram(widest);
  tagCAN_PACKET frame{};
  EXPECT_EQ(halvex_can::ParseEmulatorDatagram(bytes.data(), bytes.size(), frame),
            EmulatorDatagramStatus::Frame);
  EXPECT_TRUE(SameFrame(frame, widest));
}

// A link opened on this machine (no CAN driver or adapter library) with a controller peer on
// the emulator's side of a port pair the system found free.
class CanEmulatorLink : public ::testing::Test {
protected:
  void SetUp() override
  {
    base_ = CanEmulatorPeer::FreePortBase();
    ASSERT_NE(base_, 0);
    link_.SetEmulatorPortBase(base_);
    peer_ = std::make_unique<CanEmulatorPeer>(static_cast<WORD>(base_ + 4), base_);
    ASSERT_TRUE(peer_->Bound());
  }

  // Sends a marker frame and waits until the link has it, so every datagram sent before it has
  // been handled (loopback keeps the order).
  bool Drain(DWORD markerId = 0x7EE)
  {
    auto markerIn = [&] {
      const std::vector<tagCAN_PACKET> received = link_.Received();
      return std::any_of(received.begin(), received.end(),
                         [&](const tagCAN_PACKET& p) { return p.id == markerId; });
    };
    return peer_->Send(CanFrame(markerId, 0, 0, {})) && testsupport::WaitForQuickly(markerIn, 10s);
  }

  WORD base_ = 0;
  CanTestLink link_;
  std::unique_ptr<CanEmulatorPeer> peer_;
};

TEST_F(CanEmulatorLink, OpensOnTheEmulatorWithoutHardware)
{
  ASSERT_TRUE(link_.OpenComms());
  EXPECT_EQ(link_.CANInterfaceType(), CANInterfaceUDPEmulator);
  EXPECT_EQ(link_.EmulatorLocalPort(), base_);
  EXPECT_EQ(link_.EmulatorRemotePort(), base_ + 4);
}

TEST_F(CanEmulatorLink, FramesTravelBothWaysUnchanged)
{
  ASSERT_TRUE(link_.OpenComms());
  // Flags and lengths that a hardware back-end would map or cut arrive as sent.
  const tagCAN_PACKET out = CanFrame(0x0CFF42F6, 0x0007, 8, {9, 8, 7, 6, 5, 4, 3, 2});
  ASSERT_TRUE(link_.WriteCANPacket(&out));
  const auto datagram = peer_->Receive(10000);
  ASSERT_TRUE(datagram);
  EXPECT_EQ(*datagram, CanEmulatorPeer::Datagram(out));

  const tagCAN_PACKET in = CanFrame(0x18FEF100, CAN_FLAG_EXTENDED | CAN_FLAG_REMOTE2, 3, {0xAA, 0xBB, 0xCC});
  ASSERT_TRUE(peer_->Send(in));
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return link_.ReceivedCount() == 1; }, 10s));
  EXPECT_TRUE(SameFrame(link_.Received()[0], in));
}

TEST_F(CanEmulatorLink, BadDatagramsAreDroppedAndTheNextIsRead)
{
  ASSERT_TRUE(link_.OpenComms());
  const tagCAN_PACKET first = CanFrame(0x100, 0, 1, {1});
  const tagCAN_PACKET second = CanFrame(0x200, 0, 1, {2});
  std::vector<BYTE> twoInOne = CanEmulatorPeer::Datagram(first);
  const std::vector<BYTE> secondBytes = CanEmulatorPeer::Datagram(second);
  twoInOne.insert(twoInOne.end(), secondBytes.begin(), secondBytes.end());
  std::vector<BYTE> half(secondBytes.begin(), secondBytes.begin() + 8);

  ASSERT_TRUE(peer_->Send(CanFrame(0x300, 0, 1, {3}), 0x01));                // checksum off by one bit
  ASSERT_TRUE(peer_->SendRaw(twoInOne));                                     // 34 bytes: not one frame
  ASSERT_TRUE(peer_->SendRaw(half));                                         // 8 bytes
  ASSERT_TRUE(peer_->SendRaw(half));                                         // and 8 more do not make a frame
  ASSERT_TRUE(peer_->Send(CanFrame(0x400, 0, 9, {})));                       // more than 8 data bytes
  ASSERT_TRUE(peer_->Send(CanFrame(0x20000000, CAN_FLAG_EXTENDED, 1, {5}))); // identifier above 29 bits
  ASSERT_TRUE(peer_->Send(CanFrame(0x500, 0x0100, 1, {6})));                 // an unknown flag
  ASSERT_TRUE(peer_->Send(second));
  ASSERT_TRUE(Drain());
  const std::vector<tagCAN_PACKET> received = link_.Received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_TRUE(SameFrame(received[0], second));
  EXPECT_EQ(received[1].id, 0x7EEu);
}

TEST_F(CanEmulatorLink, EmulatorSideTalksToProgramSide)
{
  // Two link objects against each other on channel 3: the program side binds base + 3 and
  // sends to base + 7, the emulator's side the other way round.
  peer_.reset();
  CanTestLink emulator;
  emulator.SetEmulatorPortBase(base_);
  emulator.SetEmulatorSide(false);
  const WORD base = CanEmulatorPeer::FreePortBase();
  ASSERT_NE(base, 0);
  for (CanTestLink* link : {&link_, &emulator}) {
    link->SetEmulatorPortBase(static_cast<WORD>(base - 3));
    link->SetChannel(3);
  }
  ASSERT_TRUE(link_.OpenComms());
  ASSERT_TRUE(emulator.OpenComms());
  EXPECT_EQ(link_.EmulatorLocalPort(), base);
  EXPECT_EQ(emulator.EmulatorLocalPort(), base + 4);
  const tagCAN_PACKET a = CanFrame(0x1, 0, 2, {1, 2});
  const tagCAN_PACKET b = CanFrame(0x2, 0, 2, {3, 4});
  ASSERT_TRUE(link_.WriteCANPacket(&a));
  ASSERT_TRUE(emulator.WriteCANPacket(&b));
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] { return emulator.ReceivedCount() == 1 && link_.ReceivedCount() == 1; }, 10s));
  EXPECT_TRUE(SameFrame(emulator.Received()[0], a));
  EXPECT_TRUE(SameFrame(link_.Received()[0], b));
}

TEST_F(CanEmulatorLink, BitRateZeroOpensNothing)
{
  link_.SetBitRate(0);
  EXPECT_FALSE(link_.OpenComms());
  EXPECT_EQ(link_.CANInterfaceType(), CANInterfaceNone);
  const tagCAN_PACKET frame = CanFrame(0x1, 0, 0, {});
  EXPECT_FALSE(link_.WriteCANPacket(&frame));
  EXPECT_FALSE(peer_->Receive(0));
}

TEST_F(CanEmulatorLink, ReopenAndRepeatedCloseKeepOneLink)
{
  ASSERT_TRUE(link_.OpenComms());
  ASSERT_TRUE(link_.OpenComms()); // closes the open link first: the port is bound once
  EXPECT_EQ(link_.CANInterfaceType(), CANInterfaceUDPEmulator);
  ASSERT_TRUE(peer_->Send(CanFrame(0x10, 0, 0, {})));
  ASSERT_TRUE(Drain());
  EXPECT_EQ(link_.ReceivedCount(), 2u) << "one receive thread, one socket";
  EXPECT_TRUE(link_.CloseComms());
  EXPECT_TRUE(link_.CloseComms());
  EXPECT_EQ(link_.CANInterfaceType(), CANInterfaceNone);
  const tagCAN_PACKET frame = CanFrame(0x1, 0, 0, {});
  EXPECT_FALSE(link_.WriteCANPacket(&frame));
  // Reopened after a close, the link works again.
  ASSERT_TRUE(link_.OpenComms());
  ASSERT_TRUE(Drain(0x7EF));
}

TEST_F(CanEmulatorLink, AnotherSocketOnTheLocalPortDoesNotStopTheBind)
{
  CanEmulatorPeer squatter(base_, static_cast<WORD>(base_ + 4));
  ASSERT_TRUE(squatter.Bound());
  EXPECT_TRUE(link_.OpenComms());
  EXPECT_EQ(link_.CANInterfaceType(), CANInterfaceUDPEmulator);
}

TEST_F(CanEmulatorLink, CloseWaitsForAHandlerStillRunning)
{
  // The handler is held inside HandlePacket while another thread closes the link, past the
  // close's first wait: the close must go on waiting for the thread, and the handler must
  // never run after the close has returned.
  std::mutex lock;
  std::condition_variable changed;
  bool entered = false;
  bool release = false;
  bool handlerDone = false;
  std::atomic<bool> closeReturned{false};
  std::atomic<bool> ranAfterClose{false};
  link_.SetStopWait(1);
  link_.OnPacket([&](const tagCAN_PACKET&) {
    std::unique_lock<std::mutex> guard(lock);
    entered = true;
    changed.notify_all();
    changed.wait(guard, [&] { return release; });
    // A close that gave up on this thread returns while it is still here: allow it the time
    // (its first wait is a millisecond).
    changed.wait_for(guard, 50ms, [&] { return closeReturned.load(); });
    if (closeReturned)
      ranAfterClose = true;
    handlerDone = true;
    changed.notify_all();
  });
  ASSERT_TRUE(link_.OpenComms());
  ASSERT_TRUE(peer_->Send(CanFrame(0x1, 0, 0, {})));
  {
    std::unique_lock<std::mutex> guard(lock);
    ASSERT_TRUE(changed.wait_for(guard, 10s, [&] { return entered; }));
  }
  std::thread closer([&] {
    link_.CloseComms();
    std::lock_guard<std::mutex> guard(lock);
    closeReturned = true;
    changed.notify_all();
  });
  // The close has begun (the thread was told to stop) before the handler is let go.
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return !link_.Running(); }, 10s));
  {
    std::lock_guard<std::mutex> guard(lock);
    release = true;
  }
  changed.notify_all();
  closer.join();
  {
    std::unique_lock<std::mutex> guard(lock);
    ASSERT_TRUE(changed.wait_for(guard, 10s, [&] { return handlerDone; }));
  }
  EXPECT_FALSE(ranAfterClose);
  EXPECT_EQ(link_.CANInterfaceType(), CANInterfaceNone);
}

TEST_F(CanEmulatorLink, NoHandlerAfterCloseWhileFramesStream)
{
  std::atomic<bool> closed{false};
  std::atomic<int> lateCalls{0};
  link_.OnPacket([&](const tagCAN_PACKET&) {
    if (closed)
      ++lateCalls;
  });
  ASSERT_TRUE(link_.OpenComms());
  std::atomic<bool> stop{false};
  std::thread sender([&] {
    for (DWORD id = 0; !stop; ++id)
      peer_->Send(CanFrame(id & 0x7FF, 0, 1, {static_cast<BYTE>(id)}));
  });
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return link_.ReceivedCount() >= 20; }, 10s));
  link_.CloseComms();
  closed = true;
  const size_t atClose = link_.ReceivedCount();
  // Frames keep arriving at the closed port for a while; none reaches the handler.
  ASSERT_TRUE(testsupport::WaitFor([&] { return peer_->Send(CanFrame(0, 0, 0, {})); }, 1s));
  stop = true;
  sender.join();
  EXPECT_EQ(lateCalls.load(), 0);
  EXPECT_EQ(link_.ReceivedCount(), atClose);
}

} // namespace
