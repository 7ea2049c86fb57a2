// The runtime-driven total station against the fake runtime: connecting once the component is
// online and has reported, the operations it calls (degrees, the negated elevation, what needs
// the station connected), the metadata records (angles brought into a turn, tracking modes,
// over tilt, battery), the position records (only a fixed solution publishes), observations,
// the home angles in the machine file, the link configuration and the dual-station slope.
#include "dovrel/tests/mc/LPSTestSupport.h"

#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/implement/RecordingController.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "runtime_client/Component.h"
#include "runtime_client/DataPorts.h"
#include "testsupport/NoNumbers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

using lpstest::Call;
using lpstest::Meta;
using lpstest::Position;
using testsupport::WaitFor;
using testsupport::WaitForNotified;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

// The members of a sent parameter against the expected ones, numbers to 1e-9 (degrees come
// from radians).
::testing::AssertionResult SameParameter(const std::string& body, const char* expected)
{
  const Json::Value got = rctest::JsonOf(body);
  const Json::Value want = rctest::JsonOf(expected);
  if (got.isNull() && want.isNull())
    return ::testing::AssertionSuccess();
  if (!got.isObject() || !want.isObject() || got.getMemberNames() != want.getMemberNames())
    return ::testing::AssertionFailure() << "got " << body;
  for (const std::string& member : want.getMemberNames()) {
    const bool same = want[member].isNumeric()
                          ? got[member].isNumeric() && std::fabs(got[member].asDouble() - want[member].asDouble()) < 1e-9
                          : got[member] == want[member];
    if (!same)
      return ::testing::AssertionFailure() << member << " in " << body;
  }
  return ::testing::AssertionSuccess();
}

TS_Measurement Measured(mc::CLPS& station)
{
  TS_Measurement m;
  station.GetTrackHVD(m);
  return m;
}

class LPSStation : public lpstest::LPSRuntimeFixture {
protected:
  void SetUp() override
  {
    lpstest::LPSRuntimeFixture::SetUp();
    ASSERT_TRUE(ConnectStation(*station));
    runtime.ClearRequests();
  }

  // Streams `meta` until the station's measurement shows its time stamp's tick (each record
  // differs by its horizontal angle, vertical angle or flags; `taken` tells them apart).
  template <class Condition> void Take(const Meta& meta, Condition taken)
  {
    ASSERT_TRUE(SendMeta(meta, taken));
  }
};

TEST_F(LPSStation, ConnectsOnceTheComponentReportedAndIsTracking)
{
  EXPECT_TRUE(station->IsConnected());
  EXPECT_TRUE(station->IsSensorOnline());
  EXPECT_TRUE(station->MetadataReceived());
  EXPECT_TRUE(station->HasSensor(lpstest::kComponent));
  EXPECT_TRUE(station->TrackingActive()); // the lock flag after connecting
  EXPECT_TRUE(station->FastPositioningActive());
  EXPECT_EQ(station->Identifier(), L"TotalStation");
  EXPECT_EQ(station->SubIdentifier(), L"Vendrak");
  EXPECT_EQ(station->StringID(), 15327u);
  station->CloseComms();
  EXPECT_FALSE(station->IsConnected());
  EXPECT_FALSE(station->TrackingActive());
  EXPECT_FALSE(station->TargetLocked());
}

TEST_F(LPSStation, OperationsGoInDegreesWithTheElevationNegated)
{
  struct Case {
    std::function<bool(mc::CLPS&)> call;
    const char* name;
    const char* json;
  };
  const Case cases[] = {
      {[](mc::CLPS& s) { return s.RotateHead(90.0 * kDeg, 45.0 * kDeg, true, false); }, "rotateToAngle",
       R"({"horizontalAngle": 90.0, "verticalAngle": 45.0})"},
      {[](mc::CLPS& s) { return s.RotateHead(-10.0 * kDeg, 2.5 * kDeg, false, false); }, "rotateByAngle",
       R"({"deltaX": -10.0, "deltaY": 2.5})"},
      {[](mc::CLPS& s) { return s.RotateToPosition(1010.5, 2020.25, 101.75, false); }, "rotateToLocalPosition",
       R"({"north": 1010.5, "east": 2020.25, "elevation": -101.75})"},
      {[](mc::CLPS& s) { return s.SetSearchRange(TS_SEARCH_SPIRAL, 5.0 * kDeg, 30.0 * kDeg); }, "setSearchWindow",
       R"({"deltaX": 30.0, "deltaY": 5.0})"},
      {[](mc::CLPS& s) { return s.StartTracking(); }, "startTracking", "null"},
      {[](mc::CLPS& s) { return s.StopTracking(); }, "stopTracking", "null"},
      {[](mc::CLPS& s) { return s.SetReflectorlessMode(true); }, "setReflectorlessMode", R"({"mode": true})"},
      {[](mc::CLPS& s) { return s.TakeReflectorlessMeasurement(); }, "measureReflectorless", "null"},
  };
  for (const Case& c : cases) {
    runtime.ClearRequests();
    EXPECT_TRUE(c.call(*station)) << c.name;
    const std::vector<Call> calls = Calls();
    ASSERT_EQ(calls.size(), 1u) << c.name;
    EXPECT_EQ(calls[0].name, c.name);
    EXPECT_TRUE(SameParameter(calls[0].body, c.json)) << c.name;
  }
}

TEST_F(LPSStation, ARotationWithTrackAfterWaitsThenStartsTracking)
{
  station->SetHomePosition(180.0 * kDeg, 80.0 * kDeg);
  EXPECT_TRUE(station->RotateToHomePosition(true));
  const std::vector<Call> calls = Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "rotateToAngle");
  EXPECT_TRUE(SameParameter(calls[0].body, R"({"horizontalAngle": 180.0, "verticalAngle": 80.0})"));
  EXPECT_EQ(calls[1].name, "startTracking");
  EXPECT_EQ(clock.Count(3000), 1u);

  // A refused rotation neither waits nor starts tracking.
  runtime.ClearRequests();
  runtime.Script("POST", "components/total_station/call/rotateByAngle", {500, "{}"});
  EXPECT_FALSE(station->RotateHead(0.1, 0.1, false, true));
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(clock.Count(3000), 1u);
}

TEST_F(LPSStation, WhileTheComponentIsOfflineOnlyTheReflectorlessOperationsAreSent)
{
  SetOnline(lpstest::kComponent, false);
  ASSERT_TRUE(testsupport::WaitForNotified([&] { return !station->IsOnline(); }, mctest::kPatience));
  runtime.ClearRequests();
  EXPECT_FALSE(station->SetSearchRange(TS_SEARCH_SPIRAL, 0.1, 0.2));
  EXPECT_FALSE(station->StartTracking());
  EXPECT_FALSE(station->RotateHead(0.1, 0.2, true, true));
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(station->SetReflectorlessMode(false));
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].name, "setReflectorlessMode");
  EXPECT_TRUE(SameParameter(Calls()[0].body, R"({"mode": false})"));
  // Nothing else was waited for.
  EXPECT_EQ(clock.Count(3000), 0u);
}

TEST_F(LPSStation, AnglesAreBroughtIntoOneTurn)
{
  struct Case {
    float degrees;
    double radians;
  };
  for (const Case& c : {Case{370.0f, 10.0 * kDeg}, Case{-10.0f, 350.0 * kDeg}, Case{720.0f, 0.0},
                        Case{359.5f, 359.5 * kDeg}, Case{-370.0f, 350.0 * kDeg},
                        Case{-1e-30f, 0.0}}) {
    Meta meta;
    meta.horizontal = c.degrees;
    meta.vertical = c.degrees;
    meta.distance = 12.0f;
    Take(meta, [&] { return std::fabs(Measured(*station).horizontalAngle - c.radians) < 1e-5; });
    const TS_Measurement m = Measured(*station);
    EXPECT_NEAR(m.verticalAngle, c.radians, 1e-5) << c.degrees;
    EXPECT_GE(m.horizontalAngle, 0.0);
    EXPECT_LT(m.horizontalAngle, 2.0 * std::numbers::pi);
  }
  const TS_Measurement m = Measured(*station);
  EXPECT_EQ(m.target, 't');
  EXPECT_EQ(m.flags, TS_ANGLES_VALID | TS_DISTANCE_VALID | TS_STATUS_VALID);
  EXPECT_NEAR(m.slopeDistance, 12.0, 1e-6);
  EXPECT_NEAR(station->GetInstrumentHeight(), 1.5, 1e-9);
  geo_nee at;
  station->GetStation(at);
  EXPECT_DOUBLE_EQ(at.north, 1000.0);
  EXPECT_DOUBLE_EQ(at.east, 2000.0);
  EXPECT_DOUBLE_EQ(at.elev, 100.0);
  // The search window is mirrored from the component, in radians.
  EXPECT_NEAR(station->SearchRangeH(), 20.0 * kDeg, 1e-6);
  EXPECT_NEAR(station->SearchRangeV(), 10.0 * kDeg, 1e-6);
}

TEST_F(LPSStation, TrackingStatusesGiveTheAutoTrackModes)
{
  struct Case {
    int status;
    char mode;
    bool lock;
    bool search;
    bool withGps;
  };
  const Case cases[] = {
      {2, '2', false, true, false}, {3, '3', true, false, false}, {64, '3', true, false, true},
      {4, '4', false, false, false}, {5, '5', false, false, false}, {0, 0, false, false, false},
      {6, 0, false, false, false},  {7, 0, false, false, false},  {99, 0, false, false, false},
      {1, '1', true, false, false},
  };
  float angle = 1.0f;
  for (const Case& c : cases) {
    Meta meta;
    meta.tracking = c.status;
    meta.horizontal = angle;
    meta.distance = 20.0f;
    const double expected = angle * kDeg;
    angle += 1.0f;
    Take(meta, [&] { return std::fabs(Measured(*station).horizontalAngle - expected) < 1e-6; });
    EXPECT_EQ(Measured(*station).status, c.mode) << c.status;
    EXPECT_EQ(station->TrackingActive(), c.lock) << c.status;
    EXPECT_EQ(station->SearchRequested(), c.search) << c.status;
    // Without distance (any status but 1) the station has no 3D observation.
    EXPECT_EQ(station->TargetLocked(), c.status == 1) << c.status;
    EXPECT_EQ(station->IsSearchingWithGPS(), c.withGps) << c.status;
    if (c.withGps) {
      EXPECT_TRUE(station->IsSearching());
    }
    EXPECT_EQ(mc::CLPS::TrackingMode(c.status), static_cast<TS_AutoTrackMode>(c.mode));
  }
}

TEST_F(LPSStation, ARecordWithoutDistanceLosesThePosition)
{
  Meta tracked;
  tracked.distance = 30.0f;
  tracked.horizontal = 5.0f;
  Take(tracked, [&] { return station->PositionValid(); });
  EXPECT_GE(station->Notified(PSM_TRACKING_GAINED), 1u);
  station->ClearNotes();
  Meta searching = tracked;
  searching.tracking = 2;
  searching.horizontal = 6.0f;
  Take(searching, [&] { return !station->PositionValid(); });
  EXPECT_FALSE(station->TargetLocked());
  EXPECT_GE(station->Notified(PSM_TRACKING_LOST), 1u);
  EXPECT_GE(station->Notified(PSM_NO_POSITION), 1u);
  EXPECT_EQ(station->Notified(PSM_TRACKING_GAINED), 0u);
  CString message;
  EXPECT_FALSE(station->PositionDataValid(message, false));
  EXPECT_EQ(CString(message.Left(26)), L"Receiver is not responding");
}

TEST_F(LPSStation, OverTiltKeepsTheAnglesAndBatteryFlagsOnlyWarn)
{
  Meta good;
  good.horizontal = 30.0f;
  good.vertical = 85.0f;
  good.distance = 25.0f;
  Take(good, [&] { return std::fabs(Measured(*station).horizontalAngle - 30.0 * kDeg) < 1e-6; });
  station->ClearNotes();

  Meta tilted = good;
  tilted.errors = 0x1;
  tilted.horizontal = 200.0f;
  tilted.vertical = 20.0f;
  Take(tilted, [&] { return Measured(*station).target == '?'; });
  TS_Measurement m = Measured(*station);
  EXPECT_NEAR(m.horizontalAngle, 30.0 * kDeg, 1e-6);
  EXPECT_NEAR(m.verticalAngle, 85.0 * kDeg, 1e-6);
  EXPECT_FALSE(m.HasDistance());
  EXPECT_GE(station->Notified(PSM_TILT), 1u);
  EXPECT_GE(station->Notified(PSM_NO_POSITION), 1u);
  EXPECT_FALSE(station->PositionValid());

  // The battery bit alone warns; the record is taken as without it.
  Meta battery = good;
  battery.errors = 0x10;
  battery.horizontal = 40.0f;
  station->ClearNotes();
  // Taken once the record's angle is in and its position published (the handler sets the
  // position after the measurement).
  Take(battery, [&] {
    return std::fabs(Measured(*station).horizontalAngle - 40.0 * kDeg) < 1e-6 && station->PositionValid();
  });
  m = Measured(*station);
  EXPECT_EQ(m.target, 't');
  EXPECT_TRUE(m.HasDistance());
  EXPECT_NEAR(m.verticalAngle, 85.0 * kDeg, 1e-6);
  EXPECT_GE(station->Notified(PSM_BATTERY_STATE), 1u);
  EXPECT_EQ(station->Notified(PSM_TILT), 0u);
  EXPECT_TRUE(station->PositionValid());
}

TEST_F(LPSStation, OnlyAFixedSolutionPublishesAPosition)
{
  station->ClearNotes();
  // Solution 5: read, but neither stored nor posted.
  ASSERT_TRUE(SendPosition(Position(1234.0, 5678.0, 99.0, 5),
                        [&] { return station->GetPositionRecord().code == 5; }));
  CGeoPoint p;
  ASSERT_TRUE(station->GetPosition(p));
  EXPECT_NE(p.Northing(), 1234.0);
  EXPECT_EQ(station->Notified(PSM_NEW_POSITION), 0u);

  ASSERT_TRUE(SendPosition(Position(1234.0, 5678.0, 99.0, 6),
                        [&] { return station->Notified(PSM_NEW_POSITION) > 0; }));
  ASSERT_TRUE(station->GetPosition(p));
  EXPECT_DOUBLE_EQ(p.Northing(), 1234.0);
  EXPECT_DOUBLE_EQ(p.Easting(), 5678.0);
  EXPECT_DOUBLE_EQ(p.Elevation(), 99.0);
  geo_nee grid;
  EXPECT_TRUE(station->GetSensor(grid));
  EXPECT_DOUBLE_EQ(grid.north, 1234.0);
}

// A fixed position whose coordinate is not a number or is infinite is no position: neither
// stored nor posted, and the station keeps the last good one.
TEST_F(LPSStation, AFixedPositionThatIsNoNumberIsNotPublished)
{
  ASSERT_TRUE(SendPosition(Position(1234.0, 5678.0, 99.0, 6),
                           [&] { return station->Notified(PSM_NEW_POSITION) > 0; }));
  for (double value : testsupport::kNoNumbers<double>)
    for (int axis = 0; axis < 3; ++axis) {
      SCOPED_TRACE(testing::Message() << "value " << value << " on axis " << axis);
      station->ClearNotes();
      double xyz[3] = {1234.0, 5678.0, 99.0};
      xyz[axis] = value;
      ASSERT_TRUE(SendPosition(Position(xyz[0], xyz[1], xyz[2], 6),
                               [&] { return !std::isfinite(station->GetPositionRecord().first[axis]); }));
      EXPECT_EQ(station->Notified(PSM_NEW_POSITION), 0u);
      CGeoPoint p;
      ASSERT_TRUE(station->GetPosition(p));
      EXPECT_DOUBLE_EQ(p.Northing(), 1234.0);
      EXPECT_DOUBLE_EQ(p.Easting(), 5678.0);
      EXPECT_DOUBLE_EQ(p.Elevation(), 99.0);
      // A good record between the cases, so that each absurd one differs from the last record.
      ASSERT_TRUE(SendPosition(Position(1234.0, 5678.0, 99.0, 6),
                               [&] { return std::isfinite(station->GetPositionRecord().first[axis]); }));
    }
}

TEST_F(LPSStation, AnObservationCarriesTheElevationBiasOnce)
{
  station->SetElevationBias(0.25);
  ASSERT_TRUE(SendPosition(Position(10.0, 20.0, 50.0, 6),
                        [&] { return station->Notified(PSM_NEW_POSITION) > 0; }));
  SensorObservation observation;
  ASSERT_TRUE(station->MakeObservation(observation));
  EXPECT_EQ(observation.sensor, station.get());
  EXPECT_DOUBLE_EQ(observation.point.Northing(), 10.0);
  EXPECT_DOUBLE_EQ(observation.point.Elevation(), 50.25);
  station->CloseComms();
  EXPECT_FALSE(station->MakeObservation(observation));
}

TEST_F(LPSStation, TheDualStationSlopeComesFromTheAuxiliaryPosition)
{
  EXPECT_EQ(station->GetSlopeSensor(SLOPE_AXIS_CROSS, L"", SLOPE_MOUNT_ANY), nullptr);
  // The auxiliary is not in use: it connects without the runtime.
  auto auxiliary = MakeStation(L"Implement Right");
  auxiliary->SetInUse(false);
  auxiliary->OpenComms(true);
  ASSERT_TRUE(testsupport::WaitForNotified(
      [&] { return auxiliary->CommsConnected() && !auxiliary->Connecting(); }, mctest::kPatience));
  auxiliary->NewPosition(CGeoPoint(0.0, 10.0, 51.0));
  station->SetAuxiliaryLPS(auxiliary.get(), true, false);
  EXPECT_TRUE(auxiliary->IsAnAuxiliaryLPS());
  EXPECT_FALSE(station->IsAnAuxiliaryLPS());
  EXPECT_EQ(station->GetAuxiliaryLPS(), auxiliary.get());
  EXPECT_EQ(station->GetSlopeSensor(SLOPE_AXIS_MAIN, L"", SLOPE_MOUNT_ANY), nullptr);
  CSlopeSensor* slope = station->GetSlopeSensor(SLOPE_AXIS_CROSS, L"Cross", SLOPE_MOUNT_ANY);
  ASSERT_EQ(slope, station->LPSSlopeSensor());
  EXPECT_EQ(slope->Name(), L"Cross");

  ASSERT_TRUE(SendPosition(Position(0.0, 0.0, 50.0, 6), [&] {
    double s = 0.0;
    return slope->GetSlope(s) && std::fabs(s - std::atan(0.1)) < 1e-9;
  }));
  // With a dual-station vector its gradient is taken off.
  station->SetDualLPSVector(geo_vector{0.0, 10.0, 0.5});
  ASSERT_TRUE(SendPosition(Position(0.0, 0.0, 50.0, 6, 2), [&] {
    double s = 0.0;
    return slope->GetSlope(s) && std::fabs(s - (std::atan(0.1) - std::atan(0.05))) < 1e-9;
  }));
  station->SetAuxiliaryLPS(nullptr, false, false);
  auxiliary->CloseComms();
}

TEST_F(LPSStation, TheLinkConfigurationDefaultsItsCode)
{
  mc::CLPSConfiguration read;
  station->GetSensorConfiguration(read);
  EXPECT_EQ(read.macAddress, "00:00:00:00:00:00");
  EXPECT_EQ(read.authCode, "9382");
  // The default code is a setting of the station.
  mc::CLPSConfigurationDefaults defaults;
  defaults.authCode = "2468";
  station->SetConfigurationDefaults(defaults);
  station->GetSensorConfiguration(read);
  EXPECT_EQ(read.authCode, "2468");

  station->ConfigureSensor({"01:02:03:04:05:06", "1111"});
  station->GetSensorConfiguration(read);
  EXPECT_EQ(read.macAddress, "01:02:03:04:05:06");
  EXPECT_EQ(read.authCode, "1111");
  // The manager's passes save what is pending; saving here too changes nothing.
  manager->GetComponent(lpstest::kComponent)->SaveProperties();
  EXPECT_TRUE(WaitForNotified(
      [&] {
        const Json::Value properties = runtime.ComponentProperties(lpstest::kComponent);
        return properties["connection"]["auth_code"].asString() == "1111" &&
               properties["connection"]["mac_address"].asString() == "01:02:03:04:05:06";
      },
      mctest::kPatience));
}

TEST(LPSConfigurationWithoutComponent, ReadsAndWritesNothing)
{
  auto quiet = [] {
    mc::DeploymentManager::Settings settings;
    settings.address = "127.0.0.1";
    settings.restPort = 9;
    settings.open = false;
    return settings;
  }();
  mc::DeploymentManager manager(quiet, std::make_unique<dovreltest::NullFileTransfer>());
  CXMLMachineFile file;
  file.NewDocument();
  lpstest::RecordingLPS station(L"Body", file, nullptr, &manager);
  mc::CLPSConfiguration read{"kept", "kept"};
  station.GetSensorConfiguration(read);
  EXPECT_EQ(read.authCode, "kept");
  station.ConfigureSensor({"a", "b"});
  EXPECT_FALSE(station.CallOperation("startTracking", Json::Value()));
  EXPECT_FALSE(station.SetReflectorlessMode(true));
}

} // namespace

// --- Without a connection ---

namespace {

class LPSStationOffline : public lpstest::LPSRuntimeFixture {
protected:
  // The station class itself, as the program makes it, with the fixture's waits and clock.
  std::unique_ptr<mc::CLPS> PlainStation()
  {
    auto made = std::make_unique<mc::CLPS>(CString(L"Implement Left"), file, nullptr, manager.get());
    mc::LPSWaits waits;
    waits.ConnectRetry = 5;
    made->SetLPSWaits(waits);
    made->SetStationClock(&clock);
    return made;
  }
};

TEST_F(LPSStationOffline, TheConnectLoopWaitsForTheFirstMetadataAndEndsOnClose)
{
  station->OpenComms(true);
  // The component is online, but nothing reported yet: the loop goes on pausing.
  ASSERT_TRUE(testsupport::WaitForNotified([&] { return clock.Count(5) >= 3; }, mctest::kPatience));
  EXPECT_FALSE(station->CommsConnected());
  EXPECT_EQ(station->GetCommsState(), COMMS_CONNECTING);
  EXPECT_FALSE(station->IsSensorOnline());
  station->CloseComms();
  EXPECT_EQ(station->GetCommsState(), COMMS_DISCONNECTED);
  EXPECT_FALSE(station->Connecting());
}

// The station as the program makes it, deleted while its connect thread runs the connect loop
// (the user picks another station as it connects): the loop calls the station's own functions
// and members, so the delete ends it before the station's part goes, also when the loop has not
// yet marked the link connecting. Rounds delete at once or after one or two of the loop's pauses;
// the thread sanitizer build reports a loop that ran on into the destroyed part.
TEST_F(LPSStationOffline, AStationDeletedWhileItConnectsEndsItsConnectFirst)
{
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    std::unique_ptr<mc::CLPS> made = PlainStation();
    const size_t before = clock.Count(5);
    made->OpenComms(true);
    const size_t pauses = static_cast<size_t>(round % 3);
    ASSERT_TRUE(testsupport::WaitForNotified(
        [&] { return clock.Count(5) >= before + pauses || !made->Connecting(); }, mctest::kPatience));
    made.reset();
  }
}

// The same while the component streams metadata: the connect loop binds the port handlers, so the
// delete ends the loop before it takes the handlers off; one taken off first could be bound again
// by the loop and then run into the station's destroyed part.
TEST_F(LPSStationOffline, AStationDeletedWhileItConnectsAndRecordsComeTakesNoHandlerAlong)
{
  const mctest::RecordStream box(runtime, lpstest::kMetaPort, Meta().Bytes());
  for (int round = 0; round < 48; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    std::unique_ptr<mc::CLPS> made = PlainStation();
    made->OpenComms(true);
    made.reset();
  }
}

TEST_F(LPSStationOffline, BeforeAnyDataTheTrackingStatusReadsDisconnected)
{
  ASSERT_TRUE(station->OpenSensor(lpstest::kComponent, "position", "metaData"));
  station->Update();
  EXPECT_EQ(station->GetData().trackingText, L"Disconnected");
  EXPECT_FALSE(station->HasData());
}

TEST_F(LPSStationOffline, AComponentMissingFromTheDeploymentIsLookedUpOnEveryPass)
{
  station->SetDeploymentName("other_station");
  station->OpenComms(true);
  ASSERT_TRUE(testsupport::WaitForNotified([&] { return clock.Count(5) >= 3; }, mctest::kPatience));
  EXPECT_FALSE(station->CommsConnected());
  station->CloseComms();
  EXPECT_FALSE(station->Connecting());
}

TEST_F(LPSStationOffline, OperationsNeedTheConnection)
{
  EXPECT_FALSE(station->IsConnected());
  EXPECT_FALSE(station->StartTracking());
  EXPECT_FALSE(station->RotateToPosition(1.0, 2.0, 3.0, false));
  TS_Measurement m;
  EXPECT_FALSE(station->ReadAngles(m));
  SensorObservation observation;
  EXPECT_FALSE(station->MakeObservation(observation));
  EXPECT_TRUE(Calls().empty());
}

TEST_F(LPSStationOffline, FixedAnswersOfTheStation)
{
  EXPECT_TRUE(station->FastPositioningActive());
  EXPECT_TRUE(station->StopFastPositioning());
  EXPECT_TRUE(station->FastPositioningActive());
  EXPECT_FALSE(station->SetStation(1.0, 2.0, 3.0));
  EXPECT_FALSE(station->HasRadio());
  EXPECT_TRUE(station->ReconnectEvenIfUserCancelled());
  EXPECT_TRUE(station->EnableSlopeControl(true));
  EXPECT_TRUE(station->OpenComms());
  double n = 7, e = 7, z = 7, a = 7, f = 7, h1 = 7, h2 = 7;
  EXPECT_TRUE(station->GetStationSetupData(n, e, z, a, f, h1, h2));
  EXPECT_EQ(n, 7.0);
  std::vector<MenuTree> tree;
  EXPECT_EQ(station->GetToolMenuIDs(400, tree), 401);
  EXPECT_TRUE(tree.empty());
  std::vector<CSlopeSensor*> slopes;
  station->GetSlopeSensors(slopes);
  ASSERT_EQ(slopes.size(), 1u);
  EXPECT_EQ(slopes[0]->Name(), L"LPS");
  EXPECT_EQ(slopes[0]->Axis(), SLOPE_AXIS_CROSS);
  EXPECT_DOUBLE_EQ(station->HomeH(), 0.0);
  EXPECT_DOUBLE_EQ(station->HomeV(), std::numbers::pi / 2.0);
}

TEST_F(LPSStationOffline, BeforeAnyDistanceTheLastTrackedDirectionIsUnknown)
{
  Meta searching;
  searching.tracking = 2;
  ASSERT_TRUE(ConnectStation(*station, searching));
  runtime.ClearRequests();
  EXPECT_FALSE(station->RotateToLastTrackPosition(false));
  EXPECT_TRUE(Calls().empty());
  Meta tracked;
  tracked.tracking = 1;
  tracked.horizontal = 33.0f;
  tracked.vertical = 88.0f;
  tracked.distance = 42.0f;
  ASSERT_TRUE(SendMeta(tracked, [&] { return station->TargetLocked(); }));
  EXPECT_TRUE(station->RotateToLastTrackPosition(false));
  ASSERT_EQ(Calls().size(), 1u);
  const Json::Value sent = rctest::JsonOf(Calls()[0].body);
  EXPECT_NEAR(sent["horizontalAngle"].asDouble(), 33.0, 1e-4);
  EXPECT_NEAR(sent["verticalAngle"].asDouble(), 88.0, 1e-4);
}

// The implement controller of the tests, recording the total-station lamps it is told.
class LpsLampController : public implementtest::RecordingController {
public:
  struct Lamp {
    ImplementControlPosition side;
    bool on;
  };
  std::vector<Lamp> inUse;
  std::vector<Lamp> tracking;

  void SetLPSSystemInUse(ImplementControlPosition side, bool on) override { inUse.push_back({side, on}); }
  void SetLPSTracking(ImplementControlPosition side, bool on) override { tracking.push_back({side, on}); }
};

TEST_F(LPSStationOffline, TheLampsGoToTheSideTheStationIsMountedOn)
{
  struct Case {
    int mount;
    bool told;
    ImplementControlPosition side;
  };
  for (const Case& c : {Case{5, true, IMPLEMENT_CONTROL_LEFT}, Case{6, true, IMPLEMENT_CONTROL_RIGHT},
                        Case{4, false, IMPLEMENT_CONTROL_LEFT}, Case{0, false, IMPLEMENT_CONTROL_LEFT}}) {
    LpsLampController lamps;
    station->SetMountPosition(c.mount);
    station->SetStatus(&lamps);
    ASSERT_EQ(lamps.inUse.size(), c.told ? 1u : 0u) << c.mount;
    ASSERT_EQ(lamps.tracking.size(), c.told ? 1u : 0u) << c.mount;
    if (c.told) {
      EXPECT_EQ(lamps.inUse[0].side, c.side);
      EXPECT_TRUE(lamps.inUse[0].on);
      EXPECT_EQ(lamps.tracking[0].side, c.side);
      EXPECT_FALSE(lamps.tracking[0].on); // no 3D observation yet
    }
  }
  station->SetStatus(nullptr);
}

TEST_F(LPSStationOffline, TheHomeAnglesLiveInTheMachineFile)
{
  station->SetHomePosition(1.25, 1.5);
  station->BuildXML(file);
  auto reread = MakeStation(L"Implement Left");
  bool changed = true;
  reread->UpdateParametersFromXML(file, changed);
  EXPECT_FALSE(changed);
  EXPECT_EQ(reread->StoredComms().ConnectionType, L"LRBluetooth");
  EXPECT_DOUBLE_EQ(reread->HomeH(), 1.25);
  EXPECT_DOUBLE_EQ(reread->HomeV(), 1.5);

  // A station without a record keeps 0 and a right angle.
  auto absent = MakeStation(L"Body");
  absent->SetHomePosition(2.0, 2.0);
  absent->UpdateParametersFromXML(file, changed);
  EXPECT_DOUBLE_EQ(absent->HomeH(), 0.0);
  EXPECT_DOUBLE_EQ(absent->HomeV(), std::numbers::pi / 2.0);
}

} // namespace

// --- The runtime sensor's handlers ---

TEST(LPSSensorHandlers, NoneRunsOnceTheSensorIsDisconnected)
{
  auto manager = mctest::OfflineManager();
  mctest::Describe(*manager, "lps", "total_station", "tcp");
  mc::CLPSPositionSensor sensor(manager.get());
  std::atomic<int> data{0};
  std::atomic<int> meta{0};
  ASSERT_TRUE(sensor.Open("lps", "position", "metaData", [&] { ++data; }, [&] { ++meta; }));
  const auto component = manager->GetComponent("lps");
  component->OutputPort("positionOutput")->PushData(McLib::Record{1, 2, 3});
  component->OutputPort("metaDataOutput")->PushData(McLib::Record{4});
  EXPECT_EQ(data.load(), 1);
  EXPECT_EQ(meta.load(), 1);
  sensor.Disconnect();
  component->OutputPort("positionOutput")->PushData(McLib::Record{5});
  component->OutputPort("metaDataOutput")->PushData(McLib::Record{6});
  EXPECT_EQ(data.load(), 1);
  EXPECT_EQ(meta.load(), 1);
  // A new open connects the new handlers again.
  ASSERT_TRUE(sensor.Open("lps", "position", "", [&] { data += 10; }, nullptr));
  component->OutputPort("positionOutput")->PushData(McLib::Record{7});
  EXPECT_EQ(data.load(), 11);
  EXPECT_EQ(sensor.Component(), component);
}
