// The replay position sensor against the fake runtime: it loads and opens the component
// "position_replay" only once the deployment manager is connected, opens it once, reads the
// replayed positions from its position port, and answers the framework with its fixed values.
#include "dovrel/mc/Replay.h"

#include "dovrel/tests/mc/LPSTestSupport.h"
#include "dovrel/tests/mc/RuntimeFixture.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "dovrel/sensor/MenuTree.h"
#include "pemrin/XMLMachineFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace replaytest {

using testsupport::WaitFor;
using testsupport::WaitForNotified;

constexpr double kReplayUnset = 2e-308;

class ReplayUnderTest : public mc::CReplay {
public:
  using mc::CReplay::CReplay;
  using mc::CReplay::OpenSensorComms;
};

class ReplayTest : public mctest::RuntimeFixture {
protected:
  void SetUp() override
  {
    runtime.AddComponent("position_replay", "position_replay", "", {{"positionOutput", {"ReplayPosition", false}}});
    runtime.SetDataSpec("ReplayPosition", lpstest::kPositionSpec);
    SetOnline("position_replay", true);
    file.NewDocument();
    file.CreateHeader(XMLMachine{});
  }
  std::size_t Count(const std::string& method, const std::string& target)
  {
    std::size_t n = 0;
    for (const auto& request : runtime.RequestsOf(method))
      n += request.target == target;
    return n;
  }
  std::size_t Loads() { return Count("POST", "udp_data/orvan/destination"); }
  std::size_t StreamEnables() { return Count("POST", "udp_data/orvan/ports/position_replay.positionOutput"); }

  CXMLMachineFile file;
};

} // namespace replaytest

using namespace replaytest;

TEST_F(ReplayTest, FixedAnswers)
{
  auto manager = mctest::OfflineManager();
  ReplayUnderTest replay(L"Replay", file, nullptr, manager.get());
  EXPECT_EQ(mc::CReplay::StaticSubIdentifier(), CString(L"MC"));
  EXPECT_EQ(replay.SubIdentifier(), CString(L"MC"));
  EXPECT_EQ(replay.StringID(), 15327u);
  CString name;
  name.LoadString(replay.StringID());
  EXPECT_EQ(name, CString(L"Halvex Legacy Manual"));
  EXPECT_TRUE(replay.IsConnected());
  EXPECT_TRUE(replay.CloseComms());
  CString message(L"unchanged");
  EXPECT_TRUE(replay.PositionDataValid(message, true));
  EXPECT_EQ(message, CString(L"unchanged"));
  for (double limit : {replay.MaxAllowableStaticHorzPrecisions(), replay.MaxAllowableStaticVertPrecisions(),
                       replay.MaxAllowableMovingHorzPrecisions(), replay.MaxAllowableMovingVertPrecisions(),
                       replay.MaxAllowableControlHorzPrecisions(), replay.MaxAllowableControlVertPrecisions()})
    EXPECT_EQ(limit, 100.0);
  EXPECT_EQ(replay.PosHorzRMS(), 0.01);
  EXPECT_EQ(replay.PosVertRMS(), 0.01);
  EXPECT_FALSE(replay.IsLocalizationRequiredAndNotAvailable());
  SensorObservation observation;
  observation.time = 77;
  EXPECT_TRUE(replay.MakeObservation(observation));
  EXPECT_EQ(observation.time, 77u);
  EXPECT_EQ(observation.sensor, nullptr) << "left unchanged";
  std::vector<MenuTree> menus;
  EXPECT_EQ(replay.GetToolMenuIDs(500, menus), 501);
  EXPECT_TRUE(menus.empty());
  CWnd* dialog = nullptr;
  UINT result = 0;
  EXPECT_FALSE(replay.MenuRequest(501, &dialog, nullptr, 0, result));
  bool changed = false;
  EXPECT_TRUE(replay.EndMenuRequest(501, 1, changed));
  EXPECT_EQ(replay.GetAdjustmentDlg(nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(replay.GetButton(nullptr, 0), nullptr);
  EXPECT_EQ(replay.LockButton(), nullptr);
  replay.DeleteButton();
  EXPECT_EQ(replay.LockButton(), nullptr);
  EXPECT_EQ(replay.ConnectionDialog(L"title", nullptr), nullptr);
  replay.UpdateParametersFromXML(file, changed);
  EXPECT_FALSE(changed);

  CGeoPoint position(1.0, 2.0, 3.0);
  EXPECT_TRUE(replay.GetPosition(position)) << "before any record";
  EXPECT_EQ(position.Northing(), kReplayUnset);
  EXPECT_EQ(position.Easting(), kReplayUnset);
  EXPECT_EQ(position.Elevation(), kReplayUnset);
}

TEST_F(ReplayTest, ConnectingManagerNeitherLoadsNorOpens)
{
  // The runtime refuses the component list, so the manager stays connecting; its own retries
  // wait far longer than the test.
  runtime.Script("GET", "all_components", {500, ""});
  mc::DeploymentManager::Settings settings;
  settings.address = "127.0.0.1";
  settings.restPort = static_cast<std::uint16_t>(runtime.HttpPort());
  settings.receiverPort = 0;
  settings.retryMs = 600000;
  mc::DeploymentManager manager(settings, std::make_unique<dovreltest::NullFileTransfer>());
  ASSERT_TRUE(WaitForNotified([&] { return manager.GetState() == mc::DeploymentManager::Connecting &&
                                   runtime.RequestsOf("GET").size() >= 1; },
                      mctest::kPatience));
  const std::size_t requests = runtime.Requests().size();
  ReplayUnderTest replay(L"Replay", file, nullptr, &manager);
  EXPECT_FALSE(replay.OpenSensorComms(true));
  EXPECT_FALSE(replay.HasSensor("position_replay"));
  EXPECT_EQ(runtime.Requests().size(), requests) << "nothing asked of the runtime";
}

TEST_F(ReplayTest, OpensOnceAndReadsTheReplayedPositions)
{
  auto manager = Connect();
  ASSERT_TRUE(Described(*manager, "position_replay", "position_replay"));
  ReplayUnderTest replay(L"Replay", file, nullptr, manager.get());
  std::atomic<int> passes{0};
  boost::signals2::scoped_connection counting = manager->StatusUpdated.connect([&] { ++passes; });

  const std::size_t loads = Loads();
  EXPECT_TRUE(replay.OpenSensorComms(true)) << "the component says online";
  EXPECT_EQ(Loads(), loads + 1);
  EXPECT_TRUE(replay.HasSensor("position_replay"));
  ASSERT_TRUE(testsupport::WaitForNotified([&] { return StreamEnables() == 1; }, mctest::kPatience));

  ASSERT_TRUE(SendUntil("position_replay.positionOutput", lpstest::Position(5000.5, 600.25, 12.75, 4),
                        [&] {
                          CGeoPoint p;
                          replay.GetPosition(p);
                          return p.Northing() == 5000.5;
                        },
                        lpstest::kPositionSpec));
  CGeoPoint position;
  EXPECT_TRUE(replay.GetPosition(position));
  EXPECT_EQ(position.Easting(), 600.25);
  EXPECT_EQ(position.Elevation(), 12.75);

  // A second open loads again but does not open the component again.
  EXPECT_TRUE(replay.OpenSensorComms(true));
  EXPECT_EQ(Loads(), loads + 2);
  const int seen = passes.load();
  manager->RequestComponentsUpdate();
  ASSERT_TRUE(testsupport::WaitForNotified([&] { return passes.load() >= seen + 2; }, mctest::kPatience));
  EXPECT_EQ(StreamEnables(), 1u);

  SetOnline("position_replay", false);
  EXPECT_TRUE(WaitForNotified([&] { return !replay.OpenSensorComms(true); }, mctest::kPatience));
  EXPECT_TRUE(replay.IsConnected()) << "connected whatever the component does";
}

// The sensor as the program makes it, deleted while its connect thread opens the component and
// the box streams replayed positions (the user picks another sensor as it connects): the connect
// thread binds the port handler, which calls the sensor's functions on the port-data thread, so
// the delete ends the connect thread before it takes the handler off; one taken off first could be
// bound again by the connect thread and then run into the destroyed sensor, which the thread
// sanitizer build reports.
TEST_F(ReplayTest, ASensorDeletedWhileItConnectsAndRecordsComeTakesNoHandlerAlong)
{
  auto manager = Connect();
  ASSERT_TRUE(Described(*manager, "position_replay", "position_replay"));
  const mctest::RecordStream box(runtime, "position_replay.positionOutput",
                                 lpstest::Position(5000.5, 600.25, 12.75, 4));
  for (int round = 0; round < 48; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    auto made = std::make_unique<mc::CReplay>(L"Replay", file, nullptr, manager.get());
    made->OpenComms(true);
    made.reset();
  }
}
