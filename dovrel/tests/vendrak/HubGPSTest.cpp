// The hub receiver against the test hub on loopback: the connection through the sensor factory,
// positions, satellites and attitude sent by UDP and taken by the read thread, the online state
// after a silent wait, and closing against the read thread. The position rules (fix types,
// usable positions, time stamps that step back) are fed to the receiver directly, since the
// hub's own sensor already drops positions that are not newer than its last one.
#include "dovrel/vendrak/GPS.h"

#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "dovrel/tests/support/hub/HubFactory.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/PositionSensor.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/ModalScript.h"
#include "testsupport/NoNumbers.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hubgpstest {

using testsupport::WaitFor;
using vendrak::SensorInfo;
using vendraktest::Bytes;
using vendraktest::DataFrame;
using vendraktest::Le;
using vendraktest::TestHub;

constexpr std::chrono::seconds kHubGPSPatience{20};
constexpr double kUnset = 2e-308;

// The receiver with its protected state open to the test, counting the positions it gives the
// position-sensor base.
class HubGPSUnderTest : public vendrak::CGPS {
public:
  using vendrak::CGPS::CGPS;
  ~HubGPSUnderTest() override { CloseComms(); }

  void NewPosition(const CGeoPoint& position) override
  {
    {
      std::lock_guard lock(m_givenLock);
      m_given.push_back(position);
    }
    vendrak::CGPS::NewPosition(position);
  }
  std::vector<CGeoPoint> Given() const
  {
    std::lock_guard lock(m_givenLock);
    return m_given;
  }
  void ForceState(CommsState state) { SetGPSCommsState(state); }
  CSlopeSensor* Slope() const { return DualSlopeSensor(); }
  bool InDualMode() const { return InDualReceiverMode(); }

private:
  mutable std::mutex m_givenLock;
  std::vector<CGeoPoint> m_given;
};

// The receiver with its connect thread held at its start, before its open sequence, until the
// test lets it go.
class HeldHubGPS : public HubGPSUnderTest {
public:
  using HubGPSUnderTest::HubGPSUnderTest;
  // The connect thread waits on this class's gate: it is let go and ends before the gate goes.
  ~HeldHubGPS() override
  {
    if (!released_)
      Release();
    CloseComms();
    StopThreads();
  }
  void Release()
  {
    released_ = true;
    gate_.set_value();
  }

protected:
  bool OpenSensorComms(bool flag) override
  {
    opened_.wait();
    return HubGPSUnderTest::OpenSensorComms(flag);
  }

private:
  std::promise<void> gate_;
  std::shared_future<void> opened_ = gate_.get_future().share();
  bool released_ = false;
};

Bytes HubGPSPosition(std::uint64_t time, double north, double east, double elevation, std::uint8_t fix,
                     std::uint8_t uid = 0)
{
  return DataFrame(vendrak::kPositionDataId, time, uid,
                   Le().f64(north).f64(east).f64(elevation).f32(0.02f).f32(0.03f).u32(fix).bytes);
}

Bytes HubGPSSatellites(std::uint64_t time, const std::vector<int>& numbers)
{
  Le body;
  body.u8(numbers.size());
  for (int number : numbers)
    body.u8(number).u8(30).u16(90).u8(1);
  return DataFrame(vendrak::kSatellitesDataId, time, 0, body.bytes);
}

// Heading type in bits 8-11, pitch and roll valid in bits 12 and 13.
Bytes HubGPSAttitude(std::uint64_t time, float heading, float pitch, float roll, std::uint32_t headingType)
{
  return DataFrame(vendrak::kAttitudeDataId, time, vendrak::CGPS::kAttitudeSensorUID,
                   Le().f32(heading).f32(pitch).f32(roll).u32(0x3000 | headingType << 8).bytes);
}

// A receiver not connected to any hub, fed positions by the test.
class HubGPSFed : public ::testing::Test {
protected:
  HubGPSFed()
  {
    file.NewDocument();
    file.CreateHeader(XMLMachine{});
    XMLGPS record;
    record.Name = L"Body";
    file.CreateRecord(record);
    vendrak::HubGPSSettings settings;
    settings.factory = &factory;
    settings.debugOutput = [this](const wchar_t* line) {
      std::lock_guard lock(linesLock);
      lines.emplace_back(line);
    };
    gps = std::make_unique<HubGPSUnderTest>(L"Body", file, nullptr, 0, ::CGPS::ButtonFactory{},
                                            ::CGPS::AdjustmentDlgFactory{}, settings);
    // A usable position first: the limit on the debug line is shared by every hub receiver.
    Feed(1, 1.0, 4);
    window = windows.Make();
    gps->Attach(window);
  }

  void Feed(std::uint64_t time, double north, std::uint8_t fix)
  {
    Seed(time, north, fix);
    gps->ProcessPosition(time, geo_nee{north, 200.0, 30.0}, 0.02f, 0.03f, fix);
  }
  // The position as a record of the hub receiver's fuzz target.
  static void Seed(std::uint64_t time, double north, std::uint8_t fix)
  {
    const Bytes record = Le().u64(time).f64(north).f64(200.0).f64(30.0).f32(0.02f).f32(0.03f).u8(fix).u8(0).bytes;
    testsupport::LeaveFuzzSeed("hub-gps-position", "t" + std::to_string(time) + "-f" + std::to_string(fix),
                               std::string(record.begin(), record.end()));
  }
  std::size_t Posted(UINT message)
  {
    windows.Pump();
    return windows.Count(window, message);
  }
  std::vector<std::wstring> Lines()
  {
    std::lock_guard lock(linesLock);
    return lines;
  }

  vendrak::CSensorFactory factory;
  CXMLMachineFile file;
  sensortest::RecordingWindows windows;
  CWnd* window = nullptr;
  std::mutex linesLock;
  std::vector<std::wstring> lines;
  std::unique_ptr<HubGPSUnderTest> gps;
};

// Two hub receivers of one machine (the factory's main position sensor and sensor 205), each
// with a window attached, fed positions by the test.
class HubGPSFedPair : public HubGPSFed {
protected:
  HubGPSFedPair()
  {
    XMLGPS record;
    record.Name = L"Rear";
    file.CreateRecord(record);
    vendrak::HubGPSSettings settings;
    settings.factory = &factory;
    second = std::make_unique<HubGPSUnderTest>(L"Rear", file, nullptr, 205, ::CGPS::ButtonFactory{},
                                               ::CGPS::AdjustmentDlgFactory{}, settings);
    secondWindow = windows.Make();
    second->Attach(secondWindow);
  }
  ~HubGPSFedPair() override { second.reset(); }

  HubGPSUnderTest& Receiver(int which) { return which == 0 ? *gps : *second; }
  CWnd* Window(int which) const { return which == 0 ? window : secondWindow; }
  std::size_t NoPositionNotices(int which)
  {
    windows.Pump();
    return windows.Count(Window(which), PSM_GNSS_NO_POSITION);
  }

  std::unique_ptr<HubGPSUnderTest> second;
  CWnd* secondWindow = nullptr;
};

// Each receiver tells its own windows that it has no position, as a receiver alone does (four
// times in a row), whichever of the two lost its fix first and however their positions come in.
TEST_F(HubGPSFedPair, EachReceiverTellsItsOwnWindowsItHasNoPosition)
{
  struct Case {
    const char* name;
    std::vector<int> order; // the receiver of each unusable position, in turn
  };
  const Case cases[] = {
      {"the first one without a fix for a while before the second", {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}},
      {"the second one first", {1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},
      {"both at once, their positions taking turns", {0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
  };
  std::uint64_t time = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both fixed again first: a usable position starts each one's notices again.
    time += 100;
    for (int which : {0, 1}) {
      std::uint64_t at = time;
      Receiver(which).ProcessPosition(at, geo_nee{10.0, 200.0, 30.0}, 0.02f, 0.03f, 4);
    }
    const std::size_t before[2] = {NoPositionNotices(0), NoPositionNotices(1)};
    for (int which : c.order) {
      time += 100;
      std::uint64_t at = time;
      Receiver(which).ProcessPosition(at, geo_nee{10.0, 200.0, 30.0}, 0.02f, 0.03f, 0);
    }
    for (int which : {0, 1}) {
      SCOPED_TRACE(which == 0 ? "first receiver" : "second receiver");
      EXPECT_EQ(NoPositionNotices(which) - before[which], 4u);
    }
  }
}

// A receiver on the test hub through a sensor factory of its own.
class HubGPSOnHub : public ::testing::Test {
protected:
  void SetUp() override
  {
    hub.SetSensor(SensorInfo(0, true, vendrak::kCapPosition | vendrak::kCapSatellites, "gnss", "halvex_gps", true));
    hub.SetSensor(SensorInfo(4, true, vendrak::kCapAttitude, "heading", "dual", true));
    vendrak::CSensorFactory::Settings settings;
    settings.clock = [this] { return now.load(); };
    settings.connectRetryMs = 5;
    settings.dataIdleMs = 5;
    settings.dataSelectMs = 20;
    settings.tickMs = 1;
    factory = std::make_unique<vendrak::CSensorFactory>(settings);
    ASSERT_TRUE(factory->UpdateParameters(TestHub::Address(), hub.ControlPort(), dataPort));
    ASSERT_TRUE(
        testsupport::WaitForQuickly([&] { return factory->BoundDataPort() == dataPort; }, kHubGPSPatience));

    file.NewDocument();
    file.CreateHeader(XMLMachine{});
    XMLGPS record;
    record.Name = L"Body";
    file.CreateRecord(record);
  }
  void TearDown() override
  {
    gps.reset();
    factory.reset();
  }

  // The hub's table as it is now applied by the factory.
  void Refresh() { ASSERT_TRUE(vendraktest::RefreshSensorList(*factory, kHubGPSPatience)); }
  template <class Receiver = HubGPSUnderTest> Receiver& Make(int attempts = 75, DWORD eventWait = 1500)
  {
    vendrak::HubGPSSettings settings;
    settings.factory = factory.get();
    settings.openAttempts = attempts;
    settings.eventWait = eventWait;
    settings.debugOutput = [](const wchar_t*) {};
    auto made = std::make_unique<Receiver>(L"Body", file, nullptr, 0, ::CGPS::ButtonFactory{},
                                           ::CGPS::AdjustmentDlgFactory{}, settings);
    Receiver& receiver = *made;
    gps = std::move(made);
    gps->SetClock(&clock);
    window = windows.Make();
    gps->Attach(window);
    return receiver;
  }
  void Connect()
  {
    ASSERT_NO_FATAL_FAILURE(Refresh());
    Make();
    gps->OpenComms(true);
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps->CommsConnected() && gps->ReadThreadActive(); },
                                            kHubGPSPatience));
  }
  // Sends `frame` until `taken` holds: the hub's sensor drops nothing newer, and a datagram may
  // come before the factory's data thread listens.
  template <class Condition> bool SendUntil(const Bytes& frame, Condition taken)
  {
    vendraktest::SeedDatagram("hubgps-" + std::to_string(frame[2] | frame[3] << 8), frame);
    return windows.PumpUntil([&] {
      if (taken())
        return true;
      hub.SendData(dataPort, frame);
      return false;
    });
  }
  std::size_t Posted(UINT message)
  {
    windows.Pump();
    return windows.Count(window, message);
  }

  std::atomic<std::int64_t> now{1'700'000'000};
  TestHub hub;
  std::uint16_t dataPort = vendraktest::FreeUdpPort();
  std::unique_ptr<vendrak::CSensorFactory> factory;
  CXMLMachineFile file;
  sensortest::TestClock clock;
  sensortest::RecordingWindows windows;
  CWnd* window = nullptr;
  std::unique_ptr<HubGPSUnderTest> gps;
};

} // namespace hubgpstest

using namespace hubgpstest;

TEST_F(HubGPSFed, IdentityAndConstantAnswers)
{
  EXPECT_EQ(vendrak::CGPS::StaticSubIdentifier(), CString(L"Vendrak"));
  EXPECT_EQ(gps->SubIdentifier(), CString(L"Vendrak"));
  EXPECT_EQ(gps->Identifier(), CString(L"GPS"));
  EXPECT_EQ(gps->StringID(), 0u);
  EXPECT_TRUE(gps->IsOutputLocalized());
  EXPECT_TRUE(gps->FastPositioningActive()) << "10 Hz output after construction";
  EXPECT_TRUE(gps->SetPositionOutput(false));
  EXPECT_TRUE(gps->SetMotionStatic());
  EXPECT_TRUE(gps->SetMotionRoving());
  EXPECT_TRUE(gps->FastPositioningActive()) << "the position output switches do nothing";
  EXPECT_TRUE(gps->StopFastPositioning());
  EXPECT_FALSE(gps->FastPositioningActive());
  EXPECT_TRUE(gps->StartFastPositioning());
  EXPECT_TRUE(gps->FastPositioningActive());
}

TEST_F(HubGPSFed, ConnectedOnlyInStateTwo)
{
  for (CommsState state : {COMMS_DISCONNECTED, COMMS_CONNECTING, COMMS_CONNECTED}) {
    gps->ForceState(state);
    EXPECT_EQ(gps->GetCommsState(), state);
    EXPECT_EQ(gps->CommsConnected(), state == COMMS_CONNECTED) << state;
  }
  gps->ForceState(COMMS_DISCONNECTED);
}

TEST_F(HubGPSFed, FixTypesGiveTheFixFlags)
{
  struct Case {
    std::uint8_t fix;
    WORD flags;
    bool usable;
  };
  // Each case follows the one before: 7 keeps the flags of the fix type before it.
  const Case cases[] = {{0, 0, false}, {1, 3, true}, {2, 3, true}, {3, 11, true}, {4, 27, true},
                        {7, 27, true}, {0, 0, false}, {7, 0, false}};
  std::uint64_t time = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fix type " << int(c.fix));
    const std::size_t before = gps->Given().size();
    time += 100;
    Feed(time, 10.0, c.fix);
    EXPECT_EQ(gps->PosFix(), c.flags);
    EXPECT_EQ(vendrak::CGPS::LastFixType(), c.fix);
    ASSERT_EQ(gps->Given().size(), before + 1);
    CGeoPoint given = gps->Given().back();
    if (c.usable)
      EXPECT_EQ(given.Northing(), 10.0);
    else
      EXPECT_EQ(given.Northing(), kUnset) << "an unset point at 10 Hz";
  }
}

TEST_F(HubGPSFed, FixedPositionAtTenHertzAndOnTheWholeSecond)
{
  Feed(4900, 10.0, 4);
  Feed(5000, 11.0, 4);
  Feed(5100, 12.0, 4);
  EXPECT_EQ(Posted(PSM_NEW_POSITION_FAST), 3u);
  EXPECT_EQ(Posted(PSM_NEW_POSITION_SLOW), 1u) << "at 5000 only";
  ASSERT_EQ(gps->Given().size(), 4u) << "one position each, also at 5000";
  EXPECT_EQ(CGeoPoint(gps->Given()[2]).Northing(), 11.0);
  CGeoPoint last = gps->Given().back();
  EXPECT_EQ(last.Northing(), 12.0);
  EXPECT_EQ(last.Easting(), 200.0);
  EXPECT_EQ(last.Elevation(), 30.0) << "the hub's grid position as it comes";
  EXPECT_NEAR(gps->PosHorzRMS(), 0.02, 1e-7);
  EXPECT_NEAR(gps->PosVertRMS(), 0.03, 1e-7);
  EXPECT_EQ(gps->LastPositionTime(), 5100u);
  EXPECT_EQ(Posted(PSM_GNSS_NO_POSITION), 0u);
}

TEST_F(HubGPSFed, WithoutTenHertzOnlyTheWholeSecondIsGiven)
{
  gps->StopFastPositioning();
  Feed(4900, 10.0, 4);
  Feed(5000, 11.0, 4);
  Feed(5100, 12.0, 4);
  EXPECT_EQ(Posted(PSM_NEW_POSITION_FAST), 0u);
  EXPECT_EQ(Posted(PSM_NEW_POSITION_SLOW), 1u);
  ASSERT_EQ(gps->Given().size(), 2u);
  EXPECT_EQ(CGeoPoint(gps->Given()[1]).Northing(), 11.0);
  EXPECT_EQ(gps->LastPositionTime(), 5100u) << "each position still moves the time on";
}

TEST_F(HubGPSFed, UnusablePositionsWriteTheDebugLineFourTimes)
{
  for (std::uint64_t time = 200; time <= 700; time += 100)
    Feed(time, 10.0, 0);
  const std::vector<std::wstring> written = Lines();
  ASSERT_EQ(written.size(), 4u);
  for (const std::wstring& line : written)
    EXPECT_EQ(line, L"Position not fixed, 0------\n");
  EXPECT_EQ(Posted(PSM_GNSS_NO_POSITION), 4u);
  EXPECT_EQ(Posted(PSM_NEW_POSITION_FAST), 0u) << "no window message for an unset point";
  EXPECT_EQ(gps->LastPositionTime(), 700u);

  // An unset coordinate is not usable even when fixed; a usable position starts the count again.
  std::uint64_t time = 800;
  gps->ProcessPosition(time, geo_nee{10.0, kUnset, 30.0}, 0.02f, 0.03f, 4);
  EXPECT_EQ(Lines().size(), 4u);
  Feed(900, 10.0, 4);
  Feed(1000, 10.0, 0);
  ASSERT_EQ(Lines().size(), 5u);
  EXPECT_EQ(Lines().back(), L"Position not fixed, 0------\n");
}

TEST_F(HubGPSFed, UnsetCoordinateIsAnUnsetPoint)
{
  for (int axis = 0; axis < 3; ++axis) {
    SCOPED_TRACE(axis);
    geo_nee position{10.0, 200.0, 30.0};
    (axis == 0 ? position.north : axis == 1 ? position.east : position.elev) = kUnset;
    std::uint64_t time = 2000 + 100 * static_cast<std::uint64_t>(axis);
    gps->ProcessPosition(time, position, 0.02f, 0.03f, 4);
    EXPECT_EQ(CGeoPoint(gps->Given().back()).Northing(), kUnset);
    Feed(time + 50, 10.0, 4); // resets the debug line's count
  }
}

// A fixed position whose frame passed its check but whose coordinate is not a number or is infinite
// is no position: the receiver gives the unset point and keeps no such value as its own.
TEST_F(HubGPSFed, CoordinateThatIsNoNumberIsAnUnsetPoint)
{
  gps->ForceState(COMMS_CONNECTED);
  std::uint64_t time = 3000;
  for (double value : testsupport::kNoNumbers<double>)
    for (int axis = 0; axis < 3; ++axis) {
      SCOPED_TRACE(testing::Message() << "value " << value << " on axis " << axis);
      geo_nee position{10.0, 200.0, 30.0};
      (axis == 0 ? position.north : axis == 1 ? position.east : position.elev) = value;
      time += 100;
      const std::size_t before = gps->Given().size();
      gps->ProcessPosition(time, position, 0.02f, 0.03f, 4);
      ASSERT_EQ(gps->Given().size(), before + 1);
      EXPECT_EQ(CGeoPoint(gps->Given().back()).Northing(), kUnset);
      CGeoPoint current;
      ASSERT_TRUE(gps->GetPosition(current));
      EXPECT_TRUE(std::isfinite(current.Northing()) && std::isfinite(current.Easting()) &&
                  std::isfinite(current.Elevation()));
      time += 50;
      Feed(time, 10.0, 4); // resets the debug line's count
    }
  gps->ForceState(COMMS_DISCONNECTED);
}

TEST_F(HubGPSFed, TimeStampsThatStepBack)
{
  Feed(10000, 1.0, 4);
  const std::size_t before = gps->Given().size();
  Feed(9500, 2.0, 4);
  EXPECT_EQ(gps->Given().size(), before) << "500 ms back: dropped";
  EXPECT_EQ(gps->LastPositionTime(), 10000u);
  Feed(8000, 3.0, 4);
  EXPECT_EQ(gps->Given().size(), before) << "more than a second back: the reference moves, the position is dropped";
  EXPECT_EQ(gps->LastPositionTime(), 8000u);
  Feed(8100, 4.0, 4);
  ASSERT_EQ(gps->Given().size(), before + 1);
  EXPECT_EQ(CGeoPoint(gps->Given().back()).Northing(), 4.0);
  Feed(8100, 5.0, 4);
  EXPECT_EQ(gps->Given().size(), before + 1) << "a repeated time";

  // At the top of the time range a slightly older position is still only dropped.
  const std::uint64_t top = std::numeric_limits<std::uint64_t>::max() - 100;
  Feed(top, 6.0, 4);
  Feed(top - 118, 7.0, 4);
  EXPECT_EQ(gps->LastPositionTime(), top);
  EXPECT_EQ(CGeoPoint(gps->Given().back()).Northing(), 6.0);
}

TEST_F(HubGPSFed, OfflineClearsCountsAndFix)
{
  Feed(300, 1.0, 4);
  ASSERT_EQ(gps->PosFix(), 27);
  gps->OnStatusChange(true);
  EXPECT_EQ(gps->PosFix(), 27) << "online changes nothing";
  gps->OnStatusChange(false);
  EXPECT_EQ(gps->PosFix(), 0);
  EXPECT_EQ(gps->PosNumberOfSVs(), 0);
  EXPECT_EQ(gps->TrackedSatellites(), 0);
}

TEST_F(HubGPSFed, ObservationWhileNotConnected)
{
  SensorObservation observation;
  observation.point.SetGrid(1.0, 2.0, 3.0);
  EXPECT_FALSE(gps->MakeObservation(observation));
  EXPECT_EQ(observation.sensor, gps.get());
  EXPECT_EQ(observation.point.Northing(), 1.0) << "left as it was";
  EXPECT_TRUE(gps->FastPositioningActive()) << "the 10 Hz output is left alone";
  gps->StopFastPositioning();
  EXPECT_FALSE(gps->MakeObservation(observation));
  EXPECT_FALSE(gps->FastPositioningActive());
  EXPECT_FALSE(gps->ObservationInProgress());
}

TEST_F(HubGPSOnHub, NoPositionSensorFailsAfterItsAttempts)
{
  hub.ClearSensors();
  ASSERT_NO_FATAL_FAILURE(Refresh());
  Make(3);
  gps->OpenComms(true);
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return !gps->Connecting(); }, kHubGPSPatience));
  EXPECT_FALSE(gps->CommsConnected());
  EXPECT_FALSE(gps->ReadThreadActive());
  EXPECT_EQ(gps->PositionSensor(), nullptr);
  const std::vector<DWORD> waits = clock.Waits();
  EXPECT_EQ(std::count(waits.begin(), waits.end(), DWORD{250}), 3) << "a pause after each of the 3 attempts";
}

TEST_F(HubGPSOnHub, ConnectsAndTakesPositionsSatellitesAndHeading)
{
  ASSERT_NO_FATAL_FAILURE(Connect());
  EXPECT_EQ(Posted(PSM_COMMS_STATE_CHANGED), 1u);
  EXPECT_TRUE(gps->InDualMode());
  EXPECT_EQ(gps->PositionSensor(), factory->GetGPSPositionSensor(0, false));
  EXPECT_EQ(gps->AttitudeSensor(), factory->GetAttitudeSensor(4, false));

  // Positions at 10 Hz with the 1 Hz message on the whole second.
  std::uint64_t time = 4800;
  for (int i = 0; i < 3; ++i) {
    time += 100;
    const double north = 5000.0 + static_cast<double>(i);
    ASSERT_TRUE(SendUntil(HubGPSPosition(time, north, 600.25, 12.75, 4),
                          [&] { return gps->LastPositionTime() == time; }));
  }
  EXPECT_TRUE(windows.PumpUntil([&] { return windows.Count(window, PSM_NEW_POSITION_FAST) == 3; }));
  EXPECT_EQ(Posted(PSM_NEW_POSITION_SLOW), 1u);
  EXPECT_EQ(gps->PosFix(), 27);
  CGeoPoint current;
  gps->GetPosition(current);
  EXPECT_EQ(current.Northing(), 5002.0);
  EXPECT_EQ(current.Easting(), 600.25);
  EXPECT_EQ(current.Elevation(), 12.75);

  // Satellites counted by their numbers; the counts reported with positions follow the next one.
  ASSERT_TRUE(SendUntil(HubGPSSatellites(6000, {5, 40, 125, 200}), [&] { return gps->TrackedSatellites() == 4; }));
  EXPECT_EQ(gps->TrackNumberOfGPSSVs(), 1);
  EXPECT_EQ(gps->TrackNumberOfGLOSVs(), 1);
  EXPECT_EQ(gps->TrackNumberOfSBASSVs(), 1);
  EXPECT_EQ(gps->Tracking(), 4);
  gps_SatelliteData fourth;
  ASSERT_TRUE(gps->GetNthSatelliteData(3, fourth));
  EXPECT_EQ(fourth.number, 200);
  EXPECT_TRUE(windows.PumpUntil([&] { return windows.Count(window, PSM_SATELLITES_UPDATED) >= 1; }));
  EXPECT_EQ(gps->PosNumberOfSVs(), 0);
  ASSERT_TRUE(SendUntil(HubGPSPosition(6100, 1.0, 2.0, 3.0, 4), [&] { return gps->LastPositionTime() == 6100; }));
  EXPECT_EQ(gps->PosNumberOfSVs(), 4);
  EXPECT_EQ(gps->PosNumberOfGPSSVs(), 1);
  EXPECT_EQ(gps->PosNumberOfGLOSVs(), 1);

  // A heading of type 1 with a valid roll turns the antenna; type 2 only drops the slope.
  ASSERT_TRUE(SendUntil(HubGPSAttitude(7000, 1.25f, 0.0f, 0.125f, 1),
                        [&] { return gps->AntennaOrientation() == 1.25; }));
  EXPECT_EQ(gps->AntennaPitch(), 0.125);
  EXPECT_EQ(gps->Slope()->GetCommsState(), COMMS_CONNECTED);
  EXPECT_TRUE(windows.PumpUntil([&] { return windows.Count(window, PSM_ATTITUDE_UPDATED) == 1; }));
  ASSERT_TRUE(SendUntil(HubGPSAttitude(7100, 2.5f, 0.0f, 0.25f, 2),
                        [&] { return gps->Slope()->GetCommsState() == COMMS_DISCONNECTED; }));
  EXPECT_EQ(gps->AntennaOrientation(), 1.25) << "heading type 2 leaves the antenna orientation";
  EXPECT_EQ(gps->AntennaPitch(), 0.125);
  EXPECT_EQ(Posted(PSM_ATTITUDE_UPDATED), 1u);
}

// The hub's attitude sensor going offline sends no attitude: the heading's slope it gave is no
// longer valid, though the positions go on coming; the sensor's next heading makes it valid again.
TEST_F(HubGPSOnHub, TheHeadingSlopeGoesInvalidWhenTheAttitudeSensorGoesOffline)
{
  ASSERT_NO_FATAL_FAILURE(Connect());
  ASSERT_TRUE(SendUntil(HubGPSAttitude(7000, 1.25f, 0.0f, 0.125f, 1),
                        [&] { return gps->Slope()->GetCommsState() == COMMS_CONNECTED; }));
  hub.SetSensor(SensorInfo(4, true, vendrak::kCapAttitude, "heading", "dual", false));
  ASSERT_NO_FATAL_FAILURE(Refresh());
  ASSERT_FALSE(factory->GetAttitudeSensor(4, false)->IsOnline());
  ASSERT_TRUE(
      SendUntil(HubGPSPosition(7100, 1.0, 2.0, 3.0, 4), [&] { return gps->LastPositionTime() == 7100; }));
  EXPECT_NE(gps->Slope()->GetCommsState(), COMMS_CONNECTED);
  hub.SetSensor(SensorInfo(4, true, vendrak::kCapAttitude, "heading", "dual", true));
  ASSERT_NO_FATAL_FAILURE(Refresh());
  EXPECT_TRUE(SendUntil(HubGPSAttitude(7200, 1.5f, 0.0f, 0.25f, 1),
                        [&] { return gps->Slope()->GetCommsState() == COMMS_CONNECTED; }));
  EXPECT_EQ(gps->AntennaPitch(), 0.25);
}

TEST_F(HubGPSOnHub, SilenceFollowsTheHubSensorsOnlineState)
{
  ASSERT_NO_FATAL_FAILURE(Refresh());
  Make(75, 10);
  gps->OpenComms(true);
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps->CommsConnected() && gps->ReadThreadActive(); },
                                          kHubGPSPatience));
  ASSERT_TRUE(SendUntil(HubGPSSatellites(100, {1, 2, 3}), [&] { return gps->TrackedSatellites() == 3; }));
  ASSERT_TRUE(SendUntil(HubGPSPosition(200, 1.0, 2.0, 3.0, 4), [&] { return gps->PosFix() == 27; }));
  // The hub says its receiver went offline: the next silent wait clears what the machine sees.
  hub.SetSensor(SensorInfo(0, true, vendrak::kCapPosition | vendrak::kCapSatellites, "gnss", "halvex_gps", false));
  ASSERT_NO_FATAL_FAILURE(Refresh());
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return gps->PosFix() == 0 && gps->TrackedSatellites() == 0; },
                                          kHubGPSPatience));
  EXPECT_EQ(gps->PosNumberOfSVs(), 0);
  EXPECT_TRUE(gps->CommsConnected()) << "the connection itself stays";
}

TEST_F(HubGPSOnHub, ClosesAgainstTheReadThreadAndConnectsAgain)
{
  ASSERT_NO_FATAL_FAILURE(Connect());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::atomic<bool> sending{true};
    std::thread sender([&] {
      std::uint64_t time = 100000 * static_cast<std::uint64_t>(round + 1);
      while (sending.load()) {
        time += 100;
        hub.SendData(dataPort, HubGPSPosition(time, 1.0, 2.0, 3.0, 4));
        hub.SendData(dataPort, HubGPSSatellites(time, {1, 40}));
        hub.SendData(dataPort, HubGPSAttitude(time, 0.5f, 0.0f, 0.1f, 1));
        std::this_thread::yield();
      }
    });
    EXPECT_TRUE(testsupport::WaitForQuickly(
        [&] { return gps->LastPositionTime() > 100000u * static_cast<std::uint64_t>(round + 1); },
        kHubGPSPatience));
    gps->CloseComms();
    EXPECT_FALSE(gps->ReadThreadActive());
    EXPECT_FALSE(gps->CommsConnected());
    EXPECT_EQ(gps->PosFix(), 0) << "the read thread ends offline";
    sending.store(false);
    sender.join();
    gps->OpenComms(true);
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps->CommsConnected() && gps->ReadThreadActive(); },
                                            kHubGPSPatience));
  }
  EXPECT_EQ(gps->PositionSensor(), factory->GetGPSPositionSensor(0, false)) << "asked for again, the same object";
}

TEST_F(HubGPSOnHub, AConnectEndedByACloseOrCancelLeavesTheHeadingSlopeAsItWas)
{
  // The connect is held until the close or cancel has been given. Let go, a closed one ends
  // before it looks for the hub; a cancelled one finds the hub's sensor at its first try and ends
  // at its last step instead of reporting connected.
  ASSERT_NO_FATAL_FAILURE(Refresh());
  for (const bool close : {true, false}) {
    SCOPED_TRACE(close ? "a close" : "a cancel");
    HeldHubGPS& held = Make<HeldHubGPS>();
    const CommsState before = held.Slope()->GetCommsState();
    held.OpenComms(true);
    ASSERT_TRUE(held.Connecting());
    if (close)
      held.CloseComms();
    else
      held.Cancel();
    held.Release();
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return !held.Connecting(); }, kHubGPSPatience));
    ASSERT_EQ(held.PositionSensor(), close ? nullptr : factory->GetGPSPositionSensor(0, false));
    EXPECT_FALSE(held.CommsConnected());
    EXPECT_FALSE(held.ReadThreadActive());
    EXPECT_NE(held.Slope()->GetCommsState(), COMMS_CONNECTING);
    EXPECT_EQ(held.Slope()->GetCommsState(), before);
  }
}

TEST_F(HubGPSOnHub, ObservationInGridModeFromTheHubsPositions)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  ASSERT_NO_FATAL_FAILURE(Connect());
  SensorObservation observation;
  observation.requiredCount = 2;
  observation.maxHorizontalPrecision = 0.05;
  observation.maxVerticalPrecision = 0.08;

  // Positions come only once the dialog is up, each on a whole second.
  std::atomic<bool> go{false}, done{false};
  std::thread sender([&] {
    std::uint64_t time = 10000;
    while (!done.load()) {
      if (go.load()) {
        time += 1000;
        hub.SendData(dataPort, HubGPSPosition(time, 5000.5, 600.25, 12.75, 4));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  bool fastWhileOpen = true, inProgressWhileOpen = false;
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[&] {
    fastWhileOpen = gps->FastPositioningActive();
    inProgressWhileOpen = gps->ObservationInProgress();
    go.store(true);
  }});
  const bool observed = gps->MakeObservation(observation);
  done.store(true);
  sender.join();
  dlgtest::Pump();

  EXPECT_TRUE(observed);
  EXPECT_FALSE(script.GaveUp()) << "the dialog closed itself at the count";
  EXPECT_FALSE(fastWhileOpen) << "no 10 Hz output while observing";
  EXPECT_TRUE(inProgressWhileOpen);
  EXPECT_FALSE(gps->ObservationInProgress());
  EXPECT_TRUE(gps->FastPositioningActive()) << "the 10 Hz output back on";
  EXPECT_EQ(observation.sensor, gps.get());
  EXPECT_EQ(observation.kind, 2);
  EXPECT_EQ(observation.point.Northing(), 5000.5);
  EXPECT_EQ(observation.point.Easting(), 600.25);
  EXPECT_EQ(observation.point.Elevation(), 12.75) << "the hub's grid position";
}

TEST_F(HubGPSOnHub, ObservationCancelled)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  ASSERT_NO_FATAL_FAILURE(Connect());
  gps->StopFastPositioning();
  SensorObservation observation;
  observation.requiredCount = 5;
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[&] { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0); }});
  EXPECT_FALSE(gps->MakeObservation(observation));
  dlgtest::Pump();
  EXPECT_FALSE(script.GaveUp());
  EXPECT_FALSE(gps->FastPositioningActive()) << "off before, off after";
  EXPECT_FALSE(gps->ObservationInProgress());
  EXPECT_EQ(observation.point.Northing(), kUnset) << "set unset when the observation began";
}
