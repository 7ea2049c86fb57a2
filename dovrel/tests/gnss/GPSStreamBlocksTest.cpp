// The receiver's stream read in blocks: over a pseudo-terminal through the serial transport, a
// burst of attitude sentences takes a few reads of the link, not one read per byte, and every
// sentence of it is decoded in order.
#include "GPSTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace gps_stream_blocks_test {

using namespace std::chrono_literals;
using gnsstest::FastWaits;
using gnsstest::kPatience;
using gnsstest::MachineFileWith;
using gnsstest::ReceiverSimulator;
using gnsstest::SerialRecord;
using gnsstest::TestGPS;
using sensortest::RecordingWindows;
using sensortest::TestClock;

constexpr double kDegree = std::numbers::pi / 180.0;

TEST(ReceiverStreamOnSerial, ABurstOfSentencesTakesFewerReadsThanSentences)
{
  testsupport::PtyLine line;
  testsupport::ScopedComName com(9, line.SlavePath());
  ReceiverSimulator sim(line, ReceiverSimulator::Options{});
  auto file = MachineFileWith(SerialRecord(9, {115200}));
  TestGPS gps(L"Body", *file, nullptr);
  gps.SetWaits(FastWaits());
  TestClock clock;
  gps.SetClock(&clock);
  RecordingWindows windows;
  CWnd* window = windows.Make();
  gps.Attach(window);
  gps.OpenComms(true);
  ASSERT_TRUE(
      testsupport::WaitForQuickly([&] { return gps.CommsConnected() && !gps.Connecting(); }, kPatience));
  // Only the burst from here on: the set's messages stop, and what is on the way is read first.
  sim.StopMessages();
  ASSERT_TRUE(windows.PumpUntil([&] { return gps.StreamReads() > 0; }));

  constexpr int kSentences = 200;
  std::string burst;
  for (int i = 0; i < kSentences; ++i)
    burst += gnsstest::VisorSentence(1.0 + i * 0.5, -2.0);
  const std::size_t attitudes = windows.Count(window, PSM_ATTITUDE_UPDATED);
  const unsigned before = gps.StreamReads();
  sim.Send(burst);
  const double last = (1.0 + (kSentences - 1) * 0.5) * kDegree;
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return std::fabs(gps.AntennaOrientation() - last) < 1e-9; },
                                          kPatience));
  const unsigned reads = gps.StreamReads() - before;
  ASSERT_TRUE(windows.PumpUntil(
      [&] { return windows.Count(window, PSM_ATTITUDE_UPDATED) >= attitudes + kSentences; }));
  EXPECT_EQ(windows.Count(window, PSM_ATTITUDE_UPDATED), attitudes + kSentences) << "each sentence once";
  // Byte by byte the burst took one read per byte (some 60 a sentence); in blocks a read takes
  // what the line holds. Reads that found the line quiet while the test looked count too.
  EXPECT_LT(reads, static_cast<unsigned>(kSentences / 2)) << burst.size() << " bytes in " << reads << " reads";
  EXPECT_NEAR(gps.AntennaPitch(), -2.0 * kDegree, 1e-9);
}

} // namespace gps_stream_blocks_test
