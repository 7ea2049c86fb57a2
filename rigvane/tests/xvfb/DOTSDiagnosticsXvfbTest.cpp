// Runs the outside simulator link's diagnostics page on a private X server (Xvfb) with the SDL2
// display back end, over a link that listens on loopback: the test plays the simulator over TCP
// and waits for the page's own 100 ms timer to show each packet (the pose with auto on, a
// surface packet with its grid, a pose with the lower button pressed), then finds the raw bytes
// drawn on the saved screen.
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/dozers/DOTSPackets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(DOTSDiagnosticsOnX, ThePageShowsEachPacketTheSimulatorSends)
{
  if (const std::string missing = MissingTools(false); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, DOTSDIAGNOSTICSDEMO_PROGRAM, "dotsdiagnosticsdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "poseraw", 30s);
  ASSERT_EQ(report.count("port"), 1u) << ReadAll(demo.out);
  ShownOrigin(x, ParseBox(report.at("poseraw")), 30s);

  dotstest::SimulatorClient simulator(static_cast<unsigned short>(std::stoi(report.at("port"))));
  ASSERT_TRUE(simulator.Connected());
  dotstest::Pose pose;
  pose.autoOn = true;
  ASSERT_TRUE(simulator.Send(dotstest::PosePacket(pose)));
  ASSERT_TRUE(WaitForValue(demo.out, "auto", "On", 30s)) << ReadAll(demo.out);
  EXPECT_TRUE(WaitForValue(demo.out, "poses", "1", 1s));
  EXPECT_TRUE(WaitForValue(demo.out, "raise", "Off", 1s));

  dotstest::Surface surface;
  surface.dimension1 = 1;
  surface.dimension2 = 2;
  surface.grid1 = {1.0f, 2.5f};
  surface.grid2 = {3.0f, 4.0f};
  ASSERT_TRUE(simulator.Send(dotstest::SurfacePacket(surface)));
  ASSERT_TRUE(WaitForValue(demo.out, "grid1", "1.00000000 2.50000000 ", 30s)) << ReadAll(demo.out);
  EXPECT_TRUE(WaitForValue(demo.out, "surfaces", "1", 1s));
  EXPECT_TRUE(WaitForValue(demo.out, "text1", "Design A", 1s));

  pose.lower = true;
  ASSERT_TRUE(simulator.Send(dotstest::PosePacket(pose)));
  ASSERT_TRUE(WaitForValue(demo.out, "lower", "On", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();

  const auto end = WaitForReport(demo.out, "end", 1s);
  EXPECT_EQ(end.at("poses"), "2");
  EXPECT_EQ(end.at("poseraw.text").substr(0, 18), "03 00 6A 00 00 00 ");
  // The raw bytes are drawn in their edit on the screen.
  const xgrab::Picture screen = LoadPng(demo.shot);
  EXPECT_GT(DarkPixels(screen, ParseBox(report.at("poseraw"))), 20);
}

} // namespace
