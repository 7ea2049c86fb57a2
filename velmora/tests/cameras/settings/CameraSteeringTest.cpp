#include "velmora/cameras/CameraSteering.h"
#include "velmora/cameras/CameraManager.h"
#include "velmora/tests/support/CameraTestServer.h"

#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using velmora::cameras::CameraConnection;
using velmora::cameras::CameraManager;
using velmora::cameras::CameraSteering;
using velmora::testsupport::CameraTestServer;

namespace {

// The test clock the drag timer reads, in the runtime's counter ticks.
LONGLONG g_steeringTicks = 0;
LONGLONG SteeringCounter()
{
  return g_steeringTicks;
}
void Advance(double seconds)
{
  g_steeringTicks += static_cast<LONGLONG>(seconds / qelv_util::HiResTimer::s_llFrequency + 0.5);
}

constexpr UINT kLeft = 0x0001;  // MK_LBUTTON
constexpr UINT kRight = 0x0002; // MK_RBUTTON

struct Steered {
  explicit Steered(CameraTestServer& server)
  {
    EXPECT_TRUE(manager.AddOrUpdateCamera(1, 1, L"Gate", 0x7F000001, server.Port()));
    camera = manager.FindCamera(1);
    steering = std::make_unique<CameraSteering>(camera);
    steering->SetCounter(SteeringCounter);
  }
  // The paths the camera got once the worker has sent `count` commands.
  std::vector<std::string> Sent(CameraTestServer& server, std::uint64_t count)
  {
    EXPECT_TRUE(
        testsupport::WaitFor([&] { return camera->WorkerDone() >= count; }, std::chrono::seconds(10)));
    return server.Paths();
  }
  CameraManager manager;
  CameraConnection* camera = nullptr;
  std::unique_ptr<CameraSteering> steering;
};

const std::string kPtz = "camera-cgi/com/ptz.cgi?";

} // namespace

TEST(CameraSteering, AClickSendsOneCentreWithThePointAndTheVideoSize)
{
  CameraTestServer server;
  Steered s(server);
  EXPECT_FALSE(s.steering->ButtonDown(120, 80));
  Advance(1.0);
  EXPECT_TRUE(s.steering->ButtonUp(0, 120, 80, 640, 480));
  EXPECT_EQ(s.camera->Mode(), 0) << "the camera's mode is restored";
  EXPECT_EQ(s.Sent(server, 1),
            std::vector<std::string>{kPtz + "center=120,80&imagewidth=640&imageheight=480"});
}

TEST(CameraSteering, ADragSendsAtMostOneCentrePerPeriod)
{
  CameraTestServer server;
  Steered s(server);
  s.steering->ButtonDown(100, 100);
  struct Move {
    double after; // seconds since the step before
    UINT keys;
    int x, y;
    bool sent;
  };
  const Move moves[] = {
      {0.05, kLeft, 110, 100, false}, // the period has not gone by since the press
      {0.10, kLeft, 120, 100, false},
      {0.06, kLeft, 130, 105, true}, // 0.21 s after the press: from the press point
      {0.10, kLeft, 140, 105, false},
      {0.05, kRight, 150, 105, false}, // without the left button
      {0.10, kLeft, 130, 105, false},  // back on the last drag point: not a move
      {0.01, kLeft, 125, 110, true},
      {0.30, kLeft, 125, 110, false}, // on the drag point again
      {0.00, kLeft | kRight, 100, 90, true},
  };
  std::uint64_t expected = 0;
  for (const Move& m : moves) {
    Advance(m.after);
    EXPECT_EQ(s.steering->MouseMove(m.keys, m.x, m.y, 640, 480), m.sent) << m.x << "," << m.y;
    expected += m.sent;
  }
  // A release away from the press point is a move; without the left button it sends nothing.
  Advance(1.0);
  EXPECT_FALSE(s.steering->ButtonUp(0, 90, 90, 640, 480));
  EXPECT_EQ(s.Sent(server, expected),
            (std::vector<std::string>{kPtz + "center=290,235&imagewidth=640&imageheight=480",
                                      kPtz + "center=325,235&imagewidth=640&imageheight=480",
                                      kPtz + "center=345,260&imagewidth=640&imageheight=480"}));
}

TEST(CameraSteering, TheWheelZoomsOneStep)
{
  CameraTestServer server;
  Steered s(server);
  const std::pair<int, int> turns[] = {{120, 1}, {1, 2}, {240, 3}, {0, 2}, {-120, 1}, {-1, 0}, {0, 0}};
  for (const auto& [delta, level] : turns) {
    EXPECT_TRUE(s.steering->Wheel(delta));
    EXPECT_EQ(s.camera->Zoom(), level) << delta;
  }
  const auto sent = s.Sent(server, std::size(turns));
  ASSERT_EQ(sent.size(), std::size(turns));
  EXPECT_EQ(sent[0], kPtz + "zoom=100");
  EXPECT_EQ(sent[3], kPtz + "zoom=200") << "a distance of 0 zooms out";
  EXPECT_EQ(sent.back(), kPtz + "zoom=1");
}

TEST(CameraSteering, WithoutACameraNothingIsSent)
{
  CameraSteering steering(nullptr);
  steering.SetCounter(SteeringCounter);
  steering.ButtonDown(5, 5);
  Advance(1.0);
  EXPECT_FALSE(steering.ButtonUp(0, 5, 5, 640, 480));
  EXPECT_FALSE(steering.MouseMove(kLeft, 50, 50, 640, 480));
  EXPECT_FALSE(steering.Wheel(120));
}
