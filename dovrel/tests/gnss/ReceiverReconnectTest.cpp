// A receiver connected again and again through the real transports, its read thread reading the
// link all the while: every connect (login, handshake, purges, configuration) ends within a
// second, on loopback TCP and on a pseudo-terminal alike. The connect thread shares the link
// with the read thread; a reader that held the link's lock while it waited for bytes kept the
// connect thread's writes and purges from it for many seconds.
#include "GPSTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace receiver_reconnect_test {

using namespace std::chrono_literals;
using gnsstest::FastWaits;
using gnsstest::MachineFileWith;
using gnsstest::ReceiverSimulator;
using gnsstest::TestGPS;

constexpr int kConnects = 50;
constexpr auto kConnectLimit = 1s;

// Opens and closes `gps` kConnects times; each connect must end within kConnectLimit.
void ConnectRepeatedly(TestGPS& gps)
{
  for (int round = 0; round < kConnects; ++round) {
    const auto start = std::chrono::steady_clock::now();
    gps.OpenComms(true);
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps.CommsConnected() && !gps.Connecting(); },
                                            gnsstest::kPatience, 1ms))
        << "round " << round;
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(gps.ReadThreadRunning()) << "round " << round;
    ASSERT_LT(took, kConnectLimit) << "round " << round << " took "
                                   << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                                   << " ms";
    gps.CloseComms();
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return !gps.CommsConnected() && !gps.Connecting(); },
                                            gnsstest::kPatience, 1ms))
        << "round " << round;
  }
}

TEST(ReceiverReconnect, FiftyConnectsOverTcpEachEndWithinASecond)
{
  sensortest::TestClock clock;
  ReceiverSimulator::Options options;
  ReceiverSimulator sim(options);
  auto file = MachineFileWith(gnsstest::TcpRecord(sim.Port(), options.Password));
  TestGPS gps(L"Body", *file, nullptr);
  gps.SetWaits(FastWaits());
  gps.SetClock(&clock);
  ConnectRepeatedly(gps);
}

TEST(ReceiverReconnect, FiftyConnectsOverASerialLineEachEndWithinASecond)
{
  constexpr int kPort = 9;
  sensortest::TestClock clock;
  testsupport::PtyLine line;
  testsupport::ScopedComName com(kPort, line.SlavePath());
  ReceiverSimulator::Options options;
  options.Rate = 115200;
  ReceiverSimulator sim(line, options);
  auto file = MachineFileWith(gnsstest::SerialRecord(kPort, {115200}));
  TestGPS gps(L"Body", *file, nullptr);
  gps.SetWaits(FastWaits());
  gps.SetClock(&clock);
  ConnectRepeatedly(gps);
}

} // namespace receiver_reconnect_test
