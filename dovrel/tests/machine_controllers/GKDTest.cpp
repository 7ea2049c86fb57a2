// The GKD slew unit: its slew frame decoded through the CAN emulator's port pair and directly
// as the receive thread hands frames over, and its limits frame as the bus sees it.
#include "dovrel/machine_controllers/GKD.h"

#include "dovrel/tests/support/CanTestLink.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace gkd_tests {
namespace {

using namespace std::chrono_literals;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

class TestGKD : public CGKD {
public:
  TestGKD() { m_emulatorReadWaitMs = 10; }
  // The slew unit is on channel 1: the link binds base + 1 and sends to base + 5, so a bus peer
  // of base b (which binds b + 4 and sends to b) is reached with base b - 1.
  void UseBusPeer(const dovreltest::ControllerBusPeer& peer)
  {
    m_emulatorPortBase = static_cast<WORD>(peer.PortBase() - 1);
  }
  void Receive(tagCAN_PACKET frame) { HandlePacket(frame); }
};

struct Slew {
  unsigned char status[4];
  double angle;
  double reading;
  int count;
};

Slew Read(CGKD& gkd)
{
  Slew s{};
  gkd.GetSlewSensorData(s.status[0], s.status[1], s.status[2], s.status[3], s.angle, s.reading, s.count);
  return s;
}

TEST(GKD, SlewFrameThroughTheBusGivesStatusAngleReadingAndCount)
{
  dovreltest::ControllerBusPeer peer;
  ASSERT_TRUE(peer.Bound());
  TestGKD gkd;
  gkd.UseBusPeer(peer);
  ASSERT_TRUE(gkd.OpenComms());
  EXPECT_EQ(gkd.CANInterfaceType(), CANInterfaceUDPEmulator);

  ASSERT_TRUE(peer.Send(CanFrame(0x1E6, 0, 8, {0x01, 0x02, 0x03, 0x04, 0x08, 0x07, 0x10, 0x27})));
  ASSERT_TRUE(testsupport::WaitFor([&] { return Read(gkd).count == 1; }, 10s, 1ms));
  const Slew s = Read(gkd);
  EXPECT_EQ(s.status[0], 1);
  EXPECT_EQ(s.status[1], 2);
  EXPECT_EQ(s.status[2], 3);
  EXPECT_EQ(s.status[3], 4);
  EXPECT_NEAR(s.angle, 180.0 * kDegree, 1e-12);
  EXPECT_DOUBLE_EQ(s.reading, 100.0);

  // Limits (pi/2, -pi/2) are 900 and -900 tenths of a degree, both flags in byte 7.
  ASSERT_TRUE(gkd.SetSlewLimits(kPi / 2, -kPi / 2, true, true));
  const std::optional<tagCAN_PACKET> limits = peer.NextFrame();
  ASSERT_TRUE(limits.has_value());
  EXPECT_TRUE(SameFrame(*limits, CanFrame(0x269, 0, 8, {0x84, 0x03, 0x7C, 0xFC, 0x00, 0x00, 0x00, 0x03})));
  ASSERT_TRUE(gkd.CloseComms());
  EXPECT_FALSE(gkd.SetSlewLimits(0.0, 0.0, false, false)) << "a closed link sends nothing";
}

TEST(GKD, AnglesAreUnsignedAndEachFrameCounts)
{
  TestGKD gkd;
  gkd.Receive(CanFrame(0x1E6, 0, 8, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  Slew s = Read(gkd);
  EXPECT_NEAR(s.angle, 6553.5 * kDegree, 1e-9);
  EXPECT_DOUBLE_EQ(s.reading, 655.35);
  EXPECT_EQ(s.count, 1);
  gkd.Receive(CanFrame(0x1E6, 0, 8, {9, 8, 7, 6, 0, 0, 0, 0}));
  s = Read(gkd);
  EXPECT_EQ(s.angle, 0.0);
  EXPECT_EQ(s.status[0], 9);
  EXPECT_EQ(s.count, 2);
}

TEST(GKD, OtherIdentifiersChangeNothing)
{
  TestGKD gkd;
  gkd.Receive(CanFrame(0x1E6, 0, 8, {0x01, 0x02, 0x03, 0x04, 0x08, 0x07, 0x10, 0x27}));
  const Slew before = Read(gkd);
  for (const tagCAN_PACKET& frame :
       {CanFrame(0x1E7, 0, 8, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}),
        CanFrame(0x269, 0, 8, {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}),
        CanFrame(0x1E6 | 0x1000, CAN_FLAG_EXTENDED, 8, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}),
        CanFrame(0x0, 0, 0, {}),
        // Too short to hold the reading: no slew frame.
        CanFrame(0x1E6, 0, 6, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA})}) {
    gkd.Receive(frame);
    const Slew after = Read(gkd);
    EXPECT_EQ(after.count, before.count) << std::hex << frame.id;
    EXPECT_EQ(after.angle, before.angle) << std::hex << frame.id;
    EXPECT_EQ(after.reading, before.reading) << std::hex << frame.id;
    EXPECT_EQ(std::memcmp(after.status, before.status, 4), 0) << std::hex << frame.id;
  }
}

TEST(GKD, LimitsAreTruncatedTenthsOfADegree)
{
  const struct {
    double radians;
    short tenths;
  } cases[] = {
      {kPi / 2, 900},         {-kPi / 2, -900},  {0.0, 0},
      {0.09999 * kDegree, 0}, // under a tenth: truncated to 0
      {-0.19 * kDegree, -1},  // towards zero, not down
      {1e9, 32767},           // held to the frame's range
      {-1e9, -32768},         {std::nan(""), 0}, {std::numeric_limits<double>::infinity(), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CGKD::LimitTenths(c.radians), c.tenths) << c.radians;
}

} // namespace
} // namespace gkd_tests
