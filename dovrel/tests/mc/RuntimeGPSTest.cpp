// The control-box GNSS receiver: the records of its ports (down-pointing z, solution codes, time
// going back, fast and slow notifications, unset values, satellites and their systems, attitude
// and its time-out), the "not fixed" trace lines, connecting, the monitor's misses, closing and
// connecting again.
#include "dovrel/tests/mc/RuntimeGPSTestSupport.h"

#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "runtime_client/Component.h"
#include "runtime_client/DataPorts.h"
#include "testsupport/NoNumbers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <thread>

using gpstest::RecordingGPS;
using testsupport::WaitFor;
using testsupport::WaitForNotified;

namespace {

constexpr double kUnset = 2e-308;

TEST(RuntimeGPSFixFlags, SolutionCodesGiveTheirFlags)
{
  const struct {
    unsigned solution;
    WORD flags;
  } cases[] = {{0, 0}, {1, 3}, {2, 3}, {3, 11}, {4, 27}, {5, 0x55}, {7, 0x55}, {255, 0x55}};
  for (const auto& c : cases)
    EXPECT_EQ(mc::RuntimeFixFlags(c.solution, 0x55), c.flags) << c.solution;
}

TEST(RuntimeGPSFixFlags, SatelliteNumbersFallIntoTheirSystems)
{
  const struct {
    int number;
    int system;
  } cases[] = {{0, -1},  {1, 0},   {37, 0},  {38, 1},  {70, 1},  {71, 2},   {100, 2},  {101, -1},
               {119, -1}, {120, 3}, {138, 3}, {139, -1}, {183, 4}, {202, 4}, {203, 5}, {239, 5}, {240, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(mc::RuntimeConstellation(c.number), c.system) << c.number;
}

// A receiver fed directly with positions, as its handler feeds it, without a runtime.
class RuntimeGPSPositions : public ::testing::Test {
protected:
  void SetUp() override
  {
    file.NewDocument();
    manager = mctest::OfflineManager();
    receiver = std::make_unique<RecordingGPS>(L"Receiver", L"gps", file, nullptr, RecordingGPS::ButtonFactory{},
                                              RecordingGPS::AdjustmentDlgFactory{}, manager.get());
    receiver->SetClock(&clock);
    // A valid position resets the counter all receivers share.
    Feed(1, 1.0, 2.0, 3.0, 4);
    receiver->Clear();
  }
  void Feed(ULONGLONG time, double north, double east, double elevation, std::uint8_t solution)
  {
    receiver->ProcessPosition(time, geo_nee{north, east, elevation}, 0.02f, 0.03f, solution);
  }

  CXMLMachineFile file;
  std::unique_ptr<mc::DeploymentManager> manager;
  dovreltest::SteppedClock clock;
  std::unique_ptr<RecordingGPS> receiver;
};

TEST_F(RuntimeGPSPositions, EveryRecordIsFastAndEveryTenthSlow)
{
  for (int i = 0; i < 30; ++i)
    Feed(100000 + 100 * i, 10.0, 20.0, 30.0, 4);
  EXPECT_EQ(receiver->Notified(PSM_NEW_POSITION_FAST), 30u);
  EXPECT_EQ(receiver->Notified(PSM_NEW_POSITION_SLOW), 3u);
  EXPECT_EQ(receiver->Delivered().size(), 30u);
  EXPECT_EQ(receiver->GetPositionJavaTime(), 100000u + 2900u);
  EXPECT_EQ(receiver->PosFix(), 27);

  receiver->StopFastPositioning();
  receiver->Clear();
  for (int i = 30; i < 60; ++i)
    Feed(100000 + 100 * i, 10.0, 20.0, 30.0, 4);
  EXPECT_EQ(receiver->Notified(PSM_NEW_POSITION_FAST), 0u);
  EXPECT_EQ(receiver->Notified(PSM_NEW_POSITION_SLOW), 3u);
  EXPECT_EQ(receiver->Delivered().size(), 3u); // only the slow records are delivered
  double xx, yy, zz, xy, yz, xz;
  receiver->GetPosCovariance(xx, yy, zz, xy, yz, xz);
  EXPECT_EQ(xx, kUnset);
  EXPECT_EQ(xz, kUnset);
}

TEST_F(RuntimeGPSPositions, PrecisionsAndPathFollowTheValidRecord)
{
  ULONGLONG time = 5000;
  receiver->ProcessPosition(time, geo_nee{1.0, 2.0, 3.0}, 0.10f, 0.20f, 4);
  EXPECT_NEAR(receiver->PosHorzRMS(), 0.10, 1e-6);
  EXPECT_NEAR(receiver->PosVertRMS(), 0.20, 1e-6);
  ASSERT_EQ(receiver->Delivered().size(), 1u);
  CGeoPoint position = receiver->Delivered()[0];
  EXPECT_DOUBLE_EQ(position.Northing(), 1.0);
  EXPECT_DOUBLE_EQ(position.Easting(), 2.0);
  EXPECT_DOUBLE_EQ(position.Elevation(), 3.0);
}

TEST_F(RuntimeGPSPositions, TimeGoingBackIsFollowedOnlyBeyondASecond)
{
  Feed(10000, 1.0, 2.0, 3.0, 4);
  receiver->Clear();
  // 800 ms back, invalid: nothing delivered, the stored time stays.
  Feed(9200, 1.0, 2.0, 3.0, 0);
  EXPECT_EQ(receiver->GetPositionJavaTime(), 10000u);
  EXPECT_TRUE(receiver->Delivered().empty());
  // 1500 ms back: the stored time follows, still nothing delivered.
  Feed(8500, 1.0, 2.0, 3.0, 0);
  EXPECT_EQ(receiver->GetPositionJavaTime(), 8500u);
  EXPECT_TRUE(receiver->Delivered().empty());
  // The next newer invalid record is delivered as an empty position.
  Feed(8600, 1.0, 2.0, 3.0, 0);
  EXPECT_EQ(receiver->GetPositionJavaTime(), 8600u);
  ASSERT_EQ(receiver->Delivered().size(), 1u);
  EXPECT_EQ(receiver->Delivered()[0].Northing(), kUnset);
  // A valid record always sets the time to its own, also one going back.
  Feed(8000, 1.0, 2.0, 3.0, 4);
  EXPECT_EQ(receiver->GetPositionJavaTime(), 8000u);
}

TEST_F(RuntimeGPSPositions, UnsetCoordinatesAndUnfixedCodesAreInvalid)
{
  const struct {
    geo_nee position;
    std::uint8_t solution;
  } cases[] = {{{kUnset, 2.0, 3.0}, 4}, {{1.0, kUnset, 3.0}, 4}, {{1.0, 2.0, kUnset}, 4}, {{1.0, 2.0, 3.0}, 0}};
  ULONGLONG time = 20000;
  for (const auto& c : cases) {
    receiver->Clear();
    time += 100;
    ULONGLONG stamp = time;
    receiver->ProcessPosition(stamp, c.position, 0.01f, 0.01f, c.solution);
    EXPECT_EQ(receiver->Notified(PSM_NEW_POSITION_FAST), 0u);
    EXPECT_EQ(receiver->Notified(PSM_GNSS_NO_POSITION), 1u);
    ASSERT_EQ(receiver->Delivered().size(), 1u);
    EXPECT_EQ(receiver->Delivered()[0].Northing(), kUnset);
    // Valid again, so that the next case has its trace line.
    Feed(time + 50, 1.0, 2.0, 3.0, 4);
    time += 50;
  }
  // Northing 2e-308 is invalid although the flags are 27.
  EXPECT_EQ(receiver->PosFix(), 27);
}

// A fixed record whose coordinate is not a number or is infinite is no position: the receiver
// delivers the unset point, as for an unset coordinate, and no such value reaches the path.
TEST_F(RuntimeGPSPositions, CoordinatesThatAreNoNumberAreInvalid)
{
  ULONGLONG time = 40000;
  for (double value : testsupport::kNoNumbers<double>)
    for (int axis = 0; axis < 3; ++axis) {
      SCOPED_TRACE(testing::Message() << "value " << value << " on axis " << axis);
      geo_nee position{1.0, 2.0, 3.0};
      (axis == 0 ? position.north : axis == 1 ? position.east : position.elev) = value;
      receiver->Clear();
      time += 100;
      ULONGLONG stamp = time;
      receiver->ProcessPosition(stamp, position, 0.01f, 0.01f, 4);
      EXPECT_EQ(receiver->Notified(PSM_NEW_POSITION_FAST), 0u);
      EXPECT_EQ(receiver->Notified(PSM_GNSS_NO_POSITION), 1u);
      ASSERT_EQ(receiver->Delivered().size(), 1u);
      EXPECT_EQ(receiver->Delivered()[0].Northing(), kUnset);
      // Valid again, so that the next case has its trace line.
      time += 50;
      Feed(time, 1.0, 2.0, 3.0, 4);
    }
}

TEST_F(RuntimeGPSPositions, TheFifthInvalidRecordInARowIsSilent)
{
  for (int i = 0; i < 5; ++i)
    Feed(30000 + 100 * i, 1.0, 2.0, 3.0, 0);
  EXPECT_EQ(receiver->Notified(PSM_GNSS_NO_POSITION), 4u);
  const auto traces = receiver->Traces();
  ASSERT_EQ(traces.size(), 4u);
  EXPECT_NE(traces[0].Find(L"Position not fixed, 0------\n"), -1) << CStringA(traces[0]).GetString();
  EXPECT_EQ(mc::CGPS::NotFixedCount(), 4u);
  // The invalid records are still delivered as empty positions.
  EXPECT_EQ(receiver->Delivered().size(), 5u);
  Feed(31000, 1.0, 2.0, 3.0, 4);
  EXPECT_EQ(mc::CGPS::NotFixedCount(), 0u);
}

TEST_F(RuntimeGPSPositions, ObservationNeedsAConnection)
{
  SensorObservation observation;
  EXPECT_FALSE(receiver->MakeObservation(observation));
  EXPECT_EQ(observation.sensor, receiver.get());
  EXPECT_TRUE(receiver->FastPositioningActive());
}

TEST_F(RuntimeGPSPositions, UnsupportedSetUpsRefuseAndModesAccept)
{
  int port = 0;
  EXPECT_FALSE(receiver->SetNTRIPConnection(L"c", 2101, L"u", L"p", L"m", port, 0, false, 0));
  EXPECT_FALSE(receiver->SetRTKRover(0, 0, 0, 0, 0));
  EXPECT_FALSE(receiver->SetOstrevelRover(0, 0, 1.0));
  EXPECT_FALSE(receiver->SetGlonass(true));
  EXPECT_FALSE(receiver->DisableDataTunnelling(0));
  EXPECT_FALSE(receiver->SetReferenceStationManufacturer(L"x"));
  EXPECT_TRUE(receiver->SetMotionStatic());
  EXPECT_TRUE(receiver->SetMotionRoving());
  EXPECT_TRUE(receiver->SetPositionOutput(false));
  receiver->SetPosElevationMask(7);
  EXPECT_EQ(receiver->PosElevationMask(), 7);
  EXPECT_EQ(receiver->SubIdentifier(), L"VENDRAK");
  EXPECT_EQ(receiver->StringID(), 0u);
  EXPECT_TRUE(receiver->IsOutputLocalized());
  EXPECT_EQ(receiver->GetComponentName(), "gps");
  EXPECT_EQ(receiver->GetCorrectionNum(), 0);
  // Without a connected manager nothing is bound.
  EXPECT_FALSE(receiver->OpenComponents());
  EXPECT_FALSE(receiver->IsConnected());
}

// --- On the fake runtime ---

class RuntimeGPSReceiver : public gpstest::RuntimeGPSFixture {
protected:
  void SetUp() override
  {
    gpstest::RuntimeGPSFixture::SetUp();
    receiver = std::make_unique<RecordingGPS>(L"Receiver", L"gps", file, nullptr, RecordingGPS::ButtonFactory{},
                                              RecordingGPS::AdjustmentDlgFactory{}, manager.get());
    Prepare(*receiver);
    ASSERT_TRUE(ConnectReceiver(*receiver));
  }
  void TearDown() override { gpstest::CloseAndDelete(receiver); }

  std::unique_ptr<RecordingGPS> receiver;
};

TEST_F(RuntimeGPSReceiver, ConnectsOnceTheComponentReportsItsReceiver)
{
  EXPECT_EQ(receiver->GetCommsState(), COMMS_CONNECTED);
  EXPECT_TRUE(receiver->MonitorRunning());
  EXPECT_GE(receiver->Notified(PSM_COMMS_STATE_CHANGED), 1u);
  // The component was restarted on the way.
  std::size_t stops = 0;
  for (const auto& request : runtime.RequestsOf("PUT"))
    if (request.target == "components/gps/state" && request.body.find("Stopped") != std::string::npos)
      ++stops;
  EXPECT_EQ(stops, 1u);
  // The manager asks for the streams on its next pass.
  for (const char* port : {"gps.localPositionOutput", "gps.llhPositionOutput", "gps.satelliteDataOutput",
                           "ostrevel.attitudeOutput"})
    EXPECT_TRUE(testsupport::WaitForNotified([&] { return runtime.StreamPorts("orvan").count(port) == 1; },
                                            mctest::kPatience))
        << port;
}

TEST_F(RuntimeGPSReceiver, TheElevationIsTheNegatedDownAxis)
{
  ASSERT_TRUE(Stream(0, gpstest::kLocalPort, gpstest::kLocalSpec, gpstest::Local(1000.5, 2000.25, 10.0, 4, 5000),
                     [&] { return !receiver->Delivered().empty(); }));
  CGeoPoint position;
  receiver->GetPosition(position);
  EXPECT_DOUBLE_EQ(position.Northing(), 1000.5);
  EXPECT_DOUBLE_EQ(position.Easting(), 2000.25);
  EXPECT_DOUBLE_EQ(position.Elevation(), -10.0);
  EXPECT_EQ(receiver->PosFix(), 27);
}

TEST_F(RuntimeGPSReceiver, SolutionCodesOfTheRecordsSetTheFlags)
{
  ULONGLONG time = 1000;
  for (const auto& [solution, flags] : {std::pair{2, 3}, std::pair{4, 27}, std::pair{7, 27}, std::pair{3, 11}}) {
    time += 100;
    const auto record = gpstest::Local(1.0, 2.0, 3.0, solution, time);
    ASSERT_TRUE(Stream(0, gpstest::kLocalPort, gpstest::kLocalSpec, record,
                       [&] { return receiver->GetPositionJavaTime() == time; }))
        << solution;
    EXPECT_EQ(receiver->PosFix(), flags) << solution;
  }
}

TEST_F(RuntimeGPSReceiver, WgsPositionIsStoredAsDelivered)
{
  ASSERT_TRUE(Stream(1, gpstest::kLlhPort, gpstest::kWgsSpec, gpstest::Wgs(0.9, 0.2, 123.5, 1),
                     [&] { return receiver->PosHeight() == 123.5; }));
  geo_llh wgs{};
  receiver->GetWGS84(wgs);
  EXPECT_DOUBLE_EQ(wgs.lat, 0.9);
  EXPECT_DOUBLE_EQ(wgs.lon, 0.2);
  EXPECT_EQ(receiver->PosFix(), 3);
}

TEST_F(RuntimeGPSReceiver, SatellitesAreCountedByTheirSystems)
{
  const std::vector<gpstest::Satellite> list = {{37, 90, 45, true},  {38, 180, 30, true}, {101, 0, 10, true},
                                                {119, 10, 10, true}, {120, 20, 5, false}, {239, 270, 60, true}};
  ASSERT_TRUE(Stream(2, gpstest::kSatellitePort, gpstest::kSatelliteSpec, gpstest::Satellites(list),
                     [&] { return receiver->SatelliteCount() == 6; }));
  EXPECT_EQ(receiver->TrackNumberOfGPSSVs(), 1);
  EXPECT_EQ(receiver->TrackNumberOfGLOSVs(), 1);
  EXPECT_EQ(receiver->TrackNumberOfGalileoSVs(), 0);
  EXPECT_EQ(receiver->TrackNumberOfSBASSVs(), 1);
  EXPECT_EQ(receiver->TrackNumberOfBeidouSVs(), 1);
  EXPECT_EQ(receiver->PosNumberOfGPSSVs(), 1);
  EXPECT_EQ(receiver->PosNumberOfGLOSVs(), 1);
  EXPECT_EQ(receiver->PosNumberOfSBASSVs(), 0); // tracked, not used
  EXPECT_EQ(receiver->PosNumberOfBeidouSVs(), 1);
  EXPECT_EQ(receiver->PosNumberOfSVs(), 3); // 101 and 119 count nowhere
  gps_SatelliteData first{};
  ASSERT_TRUE(receiver->GetNthSatelliteData(0, first));
  EXPECT_EQ(first.number, 37);
  EXPECT_NEAR(first.azimuth, std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(first.elevation, std::numbers::pi / 4, 1e-12);
  gps_SatelliteData sixth{};
  ASSERT_TRUE(receiver->GetNthSatelliteData(5, sixth));
  EXPECT_EQ(sixth.number, 239);
  EXPECT_TRUE(testsupport::WaitForNotified([&] { return receiver->Notified(PSM_SATELLITES_UPDATED) > 0; },
                                          mctest::kPatience));

  receiver->OnStatusChange(false);
  EXPECT_EQ(receiver->PosNumberOfSVs(), 0);
  EXPECT_EQ(receiver->TrackNumberOfGPSSVs(), 0);
  EXPECT_EQ(receiver->PosFix(), 0);
}

TEST_F(RuntimeGPSReceiver, ARecordCountingMoreSatellitesThanItHoldsListsThoseItHolds)
{
  std::vector<gpstest::Satellite> list;
  for (int i = 1; i <= 16; ++i)
    list.push_back({i, 10 * i, 5, true});
  // The record's array holds 16 entries; it counts 40.
  ASSERT_TRUE(Stream(2, gpstest::kSatellitePort, gpstest::kSatelliteSpec, gpstest::Satellites(list, 40),
                     [&] { return receiver->SatelliteCount() == 16; }));
  EXPECT_EQ(receiver->TrackNumberOfGPSSVs(), 16);
  gps_SatelliteData satellite{};
  EXPECT_TRUE(receiver->GetNthSatelliteData(15, satellite));
  EXPECT_EQ(satellite.number, 16);
  EXPECT_FALSE(receiver->GetNthSatelliteData(16, satellite));
}

TEST_F(RuntimeGPSReceiver, AttitudeFeedsOrientationPitchAndTheRollSensor)
{
  ASSERT_TRUE(Stream(3, gpstest::kAttitudePort, gpstest::kAttitudeSpec, gpstest::Attitude(1.25f, -0.5f),
                     [&] { return receiver->AntennaOrientation() == 1.25; }));
  EXPECT_DOUBLE_EQ(receiver->AntennaPitch(), -0.5);
  EXPECT_TRUE(testsupport::WaitForNotified([&] { return receiver->Notified(PSM_ATTITUDE_UPDATED) > 0; },
                                          mctest::kPatience));
}

// An attitude record whose heading or roll is not a number or is infinite changes nothing: the
// antenna's orientation and pitch stay those of the last good record.
TEST_F(RuntimeGPSReceiver, AttitudeThatIsNoNumberChangesNothing)
{
  ASSERT_TRUE(Stream(3, gpstest::kAttitudePort, gpstest::kAttitudeSpec, gpstest::Attitude(1.25f, -0.5f),
                     [&] { return receiver->AntennaOrientation() == 1.25; }));
  for (float value : testsupport::kNoNumbers<float>)
    for (const bool heading : {true, false}) {
      SCOPED_TRACE(testing::Message() << "value " << value << (heading ? " in the heading" : " in the roll"));
      const std::uint64_t handled = mctest::HandledDatagrams().load();
      ASSERT_TRUE(SendOnce(gpstest::kAttitudePort,
                           gpstest::Attitude(heading ? value : 0.75f, heading ? 0.25f : value)));
      ASSERT_TRUE(HandledAnd(handled, [] { return true; }));
      EXPECT_EQ(receiver->AntennaOrientation(), 1.25);
      EXPECT_EQ(receiver->AntennaPitch(), -0.5);
    }
}

TEST_F(RuntimeGPSReceiver, TheIdleTickTakesTheFirstDataLink)
{
  Json::Value extra(Json::objectValue);
  extra["DataLinkStatus"][0]["secondsSinceLastMsg"] = 3;
  extra["DataLinkStatus"][0]["linkQuality"] = 87.5;
  extra["DataLinkStatus"][1]["secondsSinceLastMsg"] = 9;
  extra["corrBytes"] = 4711;
  SetReceiverStatus(true, 2, extra);
  ASSERT_TRUE(receiver->IsConnected()); // refreshes the status
  receiver->ProcessIdleTick();
  EXPECT_EQ(receiver->LinkCorrectionAge(), 3);
  EXPECT_DOUBLE_EQ(receiver->LinkQuality(), 87.5);
  EXPECT_EQ(receiver->GetCorrectionNum(), 4711);
  EXPECT_GE(receiver->Notified(PSM_RADIO_LINK_MESSAGE), 1u);
}

TEST_F(RuntimeGPSReceiver, SevenMissesInARowEndTheConnection)
{
  SetReceiverStatus(true, 0);
  // The first wait, then six checks that miss; the seventh ends the monitor.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(clock.Cycle()) << i;
    EXPECT_EQ(receiver->GetCommsState(), COMMS_CONNECTED) << i;
  }
  clock.Step();
  EXPECT_TRUE(testsupport::WaitForNotified([&] { return !receiver->MonitorRunning(); }, mctest::kPatience));
  EXPECT_EQ(receiver->GetCommsState(), COMMS_DISCONNECTED);
}

TEST_F(RuntimeGPSReceiver, AHitResetsTheMissCount)
{
  SetReceiverStatus(true, 0);
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(clock.Cycle());
  SetReceiverStatus(true, 2);
  ASSERT_TRUE(clock.Cycle());
  SetReceiverStatus(true, 0);
  for (int i = 0; i < 6; ++i)
    ASSERT_TRUE(clock.Cycle());
  EXPECT_EQ(receiver->GetCommsState(), COMMS_CONNECTED);
  EXPECT_TRUE(receiver->MonitorRunning());
}

TEST_F(RuntimeGPSReceiver, ConnectsAgainAfterAClose)
{
  receiver->CloseComms();
  EXPECT_EQ(receiver->GetCommsState(), COMMS_DISCONNECTED);
  EXPECT_FALSE(receiver->MonitorRunning());
  // A closed receiver takes no records, not even the WGS position.
  receiver->Clear();
  // The record reaches the port while the receiver is closed.
  McLib::OutputPort* wgs = manager->GetComponent("gps")->OutputPort("llhPositionOutput");
  ASSERT_TRUE(SendUntil(gpstest::kLlhPort, gpstest::Wgs(0.5, 0.5, 77.0, 1),
                        [&] { return wgs->GetField<double>("height") == 77.0; }));
  ASSERT_TRUE(ConnectReceiver(*receiver));
  EXPECT_NE(receiver->PosHeight(), 77.0);
  EXPECT_TRUE(receiver->MonitorRunning());
  ASSERT_TRUE(Stream(0, gpstest::kLocalPort, gpstest::kLocalSpec, gpstest::Local(5.0, 6.0, -7.0, 4, 7000),
                     [&] { return receiver->GetPositionJavaTime() == 7000u; }));
  CGeoPoint position;
  receiver->GetPosition(position);
  EXPECT_DOUBLE_EQ(position.Elevation(), 7.0);
}

// Each binding the receiver holds keeps the components it binds: a receiver closed and connected
// again for days, or trying to connect all along, holds only the bindings of its last connect.
TEST_F(RuntimeGPSReceiver, ConnectingAgainAndAgainHoldsOnlyTheLastConnectsBindings)
{
  const std::shared_ptr<McLib::Component> gps = manager->GetComponent("gps");
  const std::shared_ptr<McLib::Component> attitude = manager->GetComponent("ostrevel");
  const long gpsHolders = gps.use_count();
  const long attitudeHolders = attitude.use_count();
  constexpr int kCycles = 300;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    receiver->CloseComms();
    ASSERT_TRUE(ConnectReceiver(*receiver)) << cycle;
  }
  // Connect attempts that find the receiver not yet ready bind its ports again each time.
  SetReceiverStatus(true, 1);
  auto waits = gpstest::TestWaits();
  waits.ConnectPolls = 1;
  receiver->SetRuntimeWaits(waits);
  receiver->CloseComms();
  for (int attempt = 0; attempt < kCycles; ++attempt) {
    receiver->OpenComms(true);
    ASSERT_TRUE(WaitForNotified([&] { return !receiver->Connecting(); }, mctest::kPatience)) << attempt;
    ASSERT_FALSE(receiver->CommsConnected()) << attempt;
  }
  EXPECT_EQ(gps.use_count(), gpsHolders);
  EXPECT_EQ(attitude.use_count(), attitudeHolders);
  // Records still reach the receiver through the bindings of its last connect.
  receiver->SetRuntimeWaits(gpstest::TestWaits());
  SetReceiverStatus(true, 2);
  receiver->CloseComms();
  ASSERT_TRUE(ConnectReceiver(*receiver));
  ASSERT_TRUE(Stream(0, gpstest::kLocalPort, gpstest::kLocalSpec, gpstest::Local(5.0, 6.0, -7.0, 4, 7000),
                     [&] { return receiver->GetPositionJavaTime() == 7000u; }));
}

TEST_F(RuntimeGPSReceiver, ClosingWhileRecordsArriveAndTheMonitorChecks)
{
  std::atomic<bool> stop{false};
  std::thread sender([&] {
    for (ULONGLONG time = 1; !stop.load(); ++time)
      runtime.SendRecord("orvan", gpstest::kLocalPort, gpstest::Local(1.0, 2.0, 3.0, static_cast<int>(time % 5), time));
  });
  ASSERT_TRUE(testsupport::WaitForNotified([&] { return !receiver->Delivered().empty(); }, mctest::kPatience));
  ASSERT_TRUE(clock.Cycle());
  receiver->CloseComms();
  EXPECT_EQ(receiver->GetCommsState(), COMMS_DISCONNECTED);
  ASSERT_TRUE(ConnectReceiver(*receiver));
  receiver->CloseComms();
  stop.store(true);
  sender.join();
  EXPECT_FALSE(receiver->MonitorRunning());
}

TEST_F(RuntimeGPSReceiver, ACloseAfterTheDialogEndsOnlyTheConnectTheDialogWasHandedOutFor)
{
  // The close leaves the cancel raised. After a dialog handed out to the closed receiver, it
  // ends the connect asked for next at its start; after a dialog asked for once a connect had
  // ended (the dialog of that connect), the next connect clears it and runs.
  struct Case {
    const char* name;
    bool connectEndedFirst;
  };
  const Case cases[] = {
      {"the dialog of the closed receiver, a close, the connect", false},
      {"a connect that failed, its dialog, a close, the connect", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    receiver->CloseComms();
    if (c.connectEndedFirst) {
      SetReceiverStatus(true, 1);
      auto waits = gpstest::TestWaits();
      waits.ConnectPolls = 3;
      receiver->SetRuntimeWaits(waits);
      receiver->OpenComms(true);
      ASSERT_TRUE(testsupport::WaitForNotified([&] { return !receiver->Connecting(); }, mctest::kPatience));
      ASSERT_FALSE(receiver->CommsConnected());
      receiver->SetRuntimeWaits(gpstest::TestWaits());
      SetReceiverStatus(true, 2);
    }
    ASSERT_NE(receiver->ConnectionDialog(L"GNSS", nullptr), nullptr);
    receiver->CloseComms();
    runtime.ClearRequests();
    receiver->OpenComms(true);
    ASSERT_TRUE(testsupport::WaitForNotified([&] { return !receiver->Connecting(); }, mctest::kPatience));
    // A connect past its start restarts the component; one ended at its start does not.
    std::size_t stops = 0;
    for (const auto& request : runtime.RequestsOf("PUT"))
      if (request.target == "components/gps/state" && request.body.find("Stopped") != std::string::npos)
        ++stops;
    EXPECT_EQ(stops, c.connectEndedFirst ? 1u : 0u);
    if (!c.connectEndedFirst) {
      EXPECT_FALSE(receiver->CommsConnected());
    }
  }
}

TEST_F(RuntimeGPSReceiver, ANeverReadyReceiverFailsAfterItsPolls)
{
  receiver->CloseComms();
  SetReceiverStatus(true, 1);
  auto waits = gpstest::TestWaits();
  waits.ConnectPolls = 3;
  receiver->SetRuntimeWaits(waits);
  runtime.ClearRequests();
  receiver->OpenComms(true);
  ASSERT_TRUE(testsupport::WaitForNotified([&] { return !receiver->Connecting(); }, mctest::kPatience));
  EXPECT_EQ(receiver->GetCommsState(), COMMS_DISCONNECTED);
  EXPECT_FALSE(receiver->MonitorRunning());
  std::size_t statusReads = 0;
  for (const auto& request : runtime.RequestsOf("GET"))
    if (request.target == "components/gps/status")
      ++statusReads;
  EXPECT_EQ(statusReads, 3u);
}

} // namespace
