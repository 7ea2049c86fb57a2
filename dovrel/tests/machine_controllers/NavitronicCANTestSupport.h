// What the tests of the two Navitronic-family CAN controllers share: the controller with its
// link pointed at a bus peer and its clock set, the controller's frames as built here, and the
// test of the three threads that meet in a controller (machine thread sending, receive thread
// decoding, page reading the kept bytes).
#pragma once

#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace navitronic_tests {

using Bytes = std::array<BYTE, 8>;

inline SteeringControlPosition Steer(int p)
{
  return static_cast<SteeringControlPosition>(p);
}

inline ImplementControlPosition At(int p)
{
  return static_cast<ImplementControlPosition>(p);
}

inline Bytes DataOf(const tagCAN_PACKET& frame)
{
  Bytes bytes;
  std::copy(std::begin(frame.data), std::end(frame.data), bytes.begin());
  return bytes;
}

inline Bytes Block(const std::vector<unsigned char>& contents, int block)
{
  Bytes bytes;
  std::copy(contents.begin() + 8 * block, contents.begin() + 8 * block + 8, bytes.begin());
  return bytes;
}

// A frame of the outside controller (little-endian 16-bit words).
inline tagCAN_PACKET Words(DWORD id, int w0, int w1, int w2, int w3)
{
  tagCAN_PACKET frame = CanFrame(id, 0, 8, {});
  const int words[4] = {w0, w1, w2, w3};
  for (int i = 0; i < 4; ++i) {
    const auto w = static_cast<WORD>(static_cast<std::int16_t>(words[i]));
    frame.data[2 * i] = static_cast<BYTE>(w & 0xFF);
    frame.data[2 * i + 1] = static_cast<BYTE>(w >> 8);
  }
  return frame;
}

inline tagCAN_PACKET Status(BYTE toggle, BYTE code, BYTE bits, std::initializer_list<BYTE> rest = {})
{
  tagCAN_PACKET frame = CanFrame(0x3C3, 0, 8, {toggle, code, bits});
  int i = 3;
  for (BYTE b : rest)
    if (i < 8)
      frame.data[i++] = b;
  return frame;
}

// Leaves a frame as a seed of the CAN controllers' frame fuzz target.
inline void Seed(const std::string& name, const tagCAN_PACKET& frame)
{
  testsupport::LeaveFuzzSeed("cancontrollerframe", name,
                             std::string(reinterpret_cast<const char*>(&frame), sizeof frame));
}

template <class Controller> class TestController : public Controller {
public:
  template <class Mounting>
  TestController(CXMLMachineFile& file, Mounting mounting, const dovreltest::ManualClock& clock)
      : Controller(file, mounting)
  {
    this->SetClock(clock);
    this->m_emulatorReadWaitMs = 10;
  }
  void UsePortBase(WORD base) { this->m_emulatorPortBase = base; }
  void Receive(tagCAN_PACKET frame) { this->HandlePacket(frame); }
  int BitRate() const { return this->m_bitRate; }
  bool ExtendedIds() const { return this->m_extendedIds; }
};

// The controller opened on a bus peer.
template <class Controller> struct Bus {
  dovreltest::ControllerBusPeer peer;

  bool Open(TestController<Controller>& controller)
  {
    if (!peer.Bound())
      return false;
    controller.UsePortBase(peer.PortBase());
    return controller.OpenComms();
  }
  tagCAN_PACKET Next()
  {
    std::optional<tagCAN_PACKET> frame = peer.NextFrame();
    EXPECT_TRUE(frame.has_value());
    return frame.value_or(tagCAN_PACKET{});
  }
};

// The machine thread sets the left elevation to +1 m and -1 m by turns and sends the elevation
// and status frames while the outside controller's frames arrive on the receive thread and a page
// thread reads the kept bytes and counts: neither the bus nor the page ever sees a half-written
// elevation word, and every frame sent is counted.
template <class Controller, class Counts>
void ThreeThreadsNeverSeeATornFrame(TestController<Controller>& controller, Bus<Controller>& bus,
                                    Counts counts)
{
  using namespace std::chrono_literals;
  constexpr int kFrames = 200;
  // -10000 and +10000 tenths of a millimetre: every byte differs between the two.
  auto valid = [](BYTE low, BYTE high) {
    return (low == 0xF0 && high == 0xD8) || (low == 0x10 && high == 0x27) || (low == 0 && high == 0);
  };
  std::atomic<bool> done{false};
  std::thread outside([&] {
    for (int i = 0; i < kFrames; ++i) {
      bus.peer.Send(Words(0x2C3, i, -i, 10 * i, -10 * i));
      bus.peer.Send(Status(i % 2 ? 0x85 : 0x05, static_cast<BYTE>(i % 9), static_cast<BYTE>(i)));
      testsupport::WaitFor([&] { return counts(controller)[6] > i; }, 10s, 0ms);
    }
  });
  std::atomic<int> torn{0};
  std::thread page([&] {
    std::vector<unsigned char> contents;
    while (!done) {
      controller.GetPacketContents(contents);
      if (!valid(contents[0], contents[1]))
        ++torn;
      counts(controller);
      controller.PCCommsOK();
    }
  });
  std::atomic<int> tornOnTheBus{0};
  std::atomic<int> elevationFrames{0};
  std::thread reader([&] {
    for (;;) {
      std::optional<tagCAN_PACKET> frame = bus.peer.NextFrame(5); // a short look: the thread ends soon after done
      if (!frame) {
        if (done)
          return;
        continue;
      }
      if (frame->id == 0x323u) {
        ++elevationFrames;
        if (!valid(frame->data[0], frame->data[1]))
          ++tornOnTheBus;
      }
    }
  });
  // Until the outside frames are all in and this thread has sent at least once: on a loaded
  // machine the outside thread may deliver all its frames before this loop ran a cycle.
  for (int cycle = 0; cycle < 100000 && (counts(controller)[6] < kFrames || counts(controller)[0] == 0); ++cycle) {
    controller.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, cycle % 2 ? 1.0 : -1.0, false);
    controller.SendElevationData();
    controller.SetRamPrismDistances(0.01 * (cycle % 100), 1.0);
  }
  outside.join();
  const int sent = counts(controller)[0];
  done = true;
  page.join();
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(tornOnTheBus.load(), 0);
  EXPECT_EQ(counts(controller)[6], kFrames);
  EXPECT_EQ(counts(controller)[5], kFrames);
  EXPECT_GT(sent, 0);
  EXPECT_GT(elevationFrames.load(), 0);
  controller.CloseComms();
}

} // namespace navitronic_tests
