// The sensor factory against the test hub on loopback: the control thread's connection, list
// upkeep and streaming decisions, the data thread's routing, and the lookups. The factory's
// seconds clock is the test's, so spans of seconds pass at once; waits are on what the hub saw.
#include "dovrel/vendrak/SensorFactory.h"
#include "dovrel/tests/support/hub/HubFactory.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/HubSensors.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <typeindex>
#include <unistd.h>

namespace factorytest {

using testsupport::WaitForQuickly;
using vendrak::CSensorFactory;
using vendrak::SensorInfo;
using vendraktest::Bytes;
using vendraktest::DataFrame;
using vendraktest::Le;
using vendraktest::TestHub;

constexpr std::chrono::seconds kPatience{20};

// Counts a sensor's notifications.
struct Watcher {
  std::atomic<int> data{0};
  std::atomic<int> onlineTrue{0};
  std::atomic<int> onlineFalse{0};
  void OnData(int&) { ++data; }
  void OnOnline(bool& online) { ++(online ? onlineTrue : onlineFalse); }
  void Watch(vendrak::CSensorInterface& sensor)
  {
    sensor.DataEvent().Attach(Observer1<Watcher, int>(this, &Watcher::OnData));
    sensor.OnlineEvent().Attach(Observer1<Watcher, bool>(this, &Watcher::OnOnline));
  }
};

class HubFactoryTest : public testing::Test {
protected:
  void TearDown() override { factory.reset(); }

  CSensorFactory::Settings Quick()
  {
    CSensorFactory::Settings settings;
    settings.clock = [this] { return now.load(); };
    settings.connectRetryMs = 5;
    settings.dataIdleMs = 5;
    settings.dataSelectMs = 5;
    settings.tickMs = 1;
    return settings;
  }

  // A factory on the test hub, connected, with the hub's answers to its first requests seen.
  void Start(CSensorFactory::Settings settings)
  {
    factory = std::make_unique<CSensorFactory>(settings);
    factory->SetDebugTrace([this](const std::wstring& line) {
      std::lock_guard hold(traceLock);
      traces.push_back(line);
    });
    ASSERT_TRUE(factory->UpdateParameters(TestHub::Address(), hub.ControlPort(), dataPort));
    ASSERT_TRUE(WaitForQuickly([&] { return hub.CountOf(vendrak::kCmdAddNewSensors) > 0; }, kPatience));
  }
  void Start() { Start(Quick()); }

  // Makes the control thread ask for the list and waits until the hub has had the request.
  void AskForList()
  {
    const std::size_t before = hub.CountOf(vendrak::kCmdGetSensorList);
    factory->ForceRefreshSensorList();
    ASSERT_TRUE(WaitForQuickly([&] { return hub.CountOf(vendrak::kCmdGetSensorList) > before; }, kPatience));
  }
  // The hub's table as it is now applied by the factory (twice in turn), every sensor ticked
  // after it.
  void Refresh() { ASSERT_TRUE(vendraktest::RefreshSensorList(*factory, kPatience)); }
  void Passes() { Refresh(); }
  void WaitForData()
  {
    ASSERT_TRUE(WaitForQuickly([&] { return factory->BoundDataPort() == dataPort; }, kPatience));
  }
  void Send(const Bytes& frame, bool fromOther = false)
  {
    hub.SendData(dataPort, frame, fromOther);
    vendraktest::SeedDatagram(
        "factory-" + std::to_string(frame.size()) + "-" + std::to_string(frame[14 % frame.size()]), frame);
  }
  std::vector<std::wstring> Traces()
  {
    std::lock_guard hold(traceLock);
    return traces;
  }
  std::size_t RequestsFor(std::uint8_t command, std::uint8_t uid)
  {
    std::size_t n = 0;
    for (const TestHub::Request& r : hub.RequestsOf(command))
      n += r.uid == uid;
    return n;
  }

  std::atomic<std::int64_t> now{1'700'000'000};
  TestHub hub;
  std::uint16_t dataPort = vendraktest::FreeUdpPort();
  std::unique_ptr<CSensorFactory> factory;
  std::mutex traceLock;
  std::vector<std::wstring> traces;
};

} // namespace factorytest

using namespace factorytest;

TEST_F(HubFactoryTest, ConnectsAsksFirmwareAddsSensorsAndLists)
{
  hub.SetFirmware("3.1.4-b");
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(WaitForQuickly([&] { return hub.CountOf(vendrak::kCmdGetFWVersion) == 1; }, kPatience));
  std::string version;
  EXPECT_TRUE(factory->GetMcgFWVersion(version));
  EXPECT_EQ(version, "3.1.4-b");
  EXPECT_EQ(hub.CountOf(vendrak::kCmdGetFWVersion), 1u) << "the version is kept";
  EXPECT_EQ(hub.CountOf(vendrak::kCmdGetSensorList), 0u) << "the list waits for its interval";
  now += 2;
  ASSERT_TRUE(WaitForQuickly([&] { return hub.CountOf(vendrak::kCmdGetSensorList) == 1; }, kPatience));
  const std::vector<TestHub::Request> order = hub.Requests();
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0].command, vendrak::kCmdGetFWVersion);
  EXPECT_EQ(order[1].command, vendrak::kCmdAddNewSensors);
  EXPECT_EQ(hub.CountOf(vendrak::kCmdAddNewSensors), 1u) << "acknowledged: not asked again";
  for (const TestHub::Request& r : order)
    EXPECT_EQ(r.sequence, 0) << "every request carries sequence 0";
}

TEST_F(HubFactoryTest, SensorObjectsFollowTheTypeAndMaskTable)
{
  namespace hs = vendrak::sensor;
  struct Case {
    std::uint8_t uid;
    const char* type;
    std::uint64_t mask;
    std::type_index made;
  };
  const std::type_index none = typeid(void);
  const Case cases[] = {
      {0, "", 0x40, none}, // UID 0 is the main receiver's alone
      {20, "halvex_gps", 0x81, typeid(hs::CGPSPositionSensor)},
      {1, "ts_prism", 0x1, typeid(hs::CTotalStationPrismSensor)},
      {2, "total_station", 0x1, typeid(hs::CTotalStationPrismSensor)},
      {3, "acs360", 0x2, typeid(hs::CInclinometerSensor)},
      {4, "dual", 0x2, typeid(hs::CAttitudeSensor)},
      {5, "", 0x10, typeid(hs::CAmmannCompactionSensor)},
      {6, "", 0x40, typeid(hs::CDirectionSensor)},
      {7, "", 0x100, typeid(hs::CTrueNorthSensor)},
      {8, "", 0x200, typeid(hs::CHobriskSensor)},
      {9, "", 0x1000, typeid(hs::CAsphaltCompactionSensor)},
      {10, "", 0x80000, typeid(hs::CDistanceSensor)},
      {11, "acs360", 0x3, typeid(vendrak::CSensor)},
      {12, "", 0x80, typeid(vendrak::CSensor)},
      {13, "", 0x0, typeid(vendrak::CSensor)},
  };
  vendrak::GetSensorListAckMessage list;
  for (const Case& c : cases) {
    hub.SetSensor(SensorInfo(c.uid, true, c.mask, "s", c.type, false));
    list.sensors.emplace_back(c.uid, true, c.mask, "s", c.type, true, c.uid);
  }
  Bytes listFrame;
  ASSERT_TRUE(list.Serialize(listFrame));
  for (const Case& c : cases)
    vendraktest::SeedDatagram("list-then-" + std::to_string(c.uid), DataFrame(1001, 5, c.uid, Bytes(20, 1)),
                              listFrame);
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Refresh());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.uid) << " " << c.type << " " << c.mask);
    vendrak::CSensor* sensor = factory->GetSensor(c.uid);
    if (c.made == none) {
      EXPECT_EQ(sensor, nullptr);
      continue;
    }
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(std::type_index(typeid(*sensor)), c.made);
  }
  EXPECT_FALSE(factory->GetSensor(11)->EnableDataFrames(true)) << "a plain sensor takes no data";

  // The typed lookups find what the hub listed, by type or by mask.
  EXPECT_EQ(factory->GetGPSPositionSensor(255, false),
            dynamic_cast<vendrak::CGPSPositionSensor*>(factory->GetSensor(20)));
  EXPECT_EQ(factory->GetSensor(20)->Caps(), 0x81u);
  EXPECT_EQ(factory->GetTotalStationPrismSensor(255, false),
            dynamic_cast<vendrak::CTotalStationPrismSensor*>(factory->GetSensor(1)));
  EXPECT_EQ(factory->GetHobriskSensor(255, false),
            dynamic_cast<vendrak::CHobriskSensor*>(factory->GetSensor(8)));
  EXPECT_EQ(factory->GetDirectionSensor(6, false),
            dynamic_cast<vendrak::CDirectionSensor*>(factory->GetSensor(6)));
  EXPECT_EQ(factory->GetDirectionSensor(5, false), nullptr) << "another class under that UID";
  EXPECT_EQ(factory->GetSensor(255), nullptr);
  EXPECT_EQ(factory->GetAttitudeSensor(0, true), nullptr);
  EXPECT_EQ(factory->GetSensor(0), nullptr) << "nothing was made by the lookup either";

  // Lists by mask: a class's sensor reports the class's mask, a plain one the listed mask.
  std::vector<SensorInfo> attitude;
  factory->GetSensorInfoList(attitude, vendrak::kCapAttitude);
  std::vector<int> uids;
  for (const SensorInfo& info : attitude)
    uids.push_back(info.uid);
  EXPECT_EQ(uids, (std::vector<int>{3, 4, 11}));
  EXPECT_EQ(attitude[2].capabilities, 0x3u);
  EXPECT_EQ(attitude[0].type, "acs360");
  std::vector<SensorInfo> all;
  factory->GetSensorInfoList(all, ~0ull);
  EXPECT_EQ(all.size(), std::size(cases) - 2) << "no object under UID 0, and mask 0 shares no bit";
}

TEST_F(HubFactoryTest, UnknownUidIsAskedForOnceAndTraced)
{
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(WaitForData());
  Send(DataFrame(1005, 1, 77, {1}));
  ASSERT_TRUE(WaitForQuickly([&] { return !Traces().empty(); }, kPatience));
  EXPECT_EQ(Traces(), std::vector<std::wstring>{L"sensor[77] not valid\n"});
  EXPECT_EQ(RequestsFor(vendrak::kCmdGetSensor, 77), 1u);

  // Listed meanwhile: the query makes its object and the frame reaches it.
  hub.SetSensor(SensorInfo(78, true, vendrak::kCapDirection, "dir", "", true));
  Send(DataFrame(1005, 1, 78, {2}));
  ASSERT_TRUE(WaitForQuickly([&] { return factory->GetSensor(78) != nullptr; }, kPatience));
  auto* direction = factory->GetDirectionSensor(78, false);
  ASSERT_NE(direction, nullptr);
  ASSERT_TRUE(WaitForQuickly([&] { return !direction->IsForward(); }, kPatience));
  EXPECT_EQ(RequestsFor(vendrak::kCmdGetSensor, 78), 1u);

  // Invalid frames are traced with the search's result; other senders are not heard at all.
  const std::size_t before = Traces().size();
  Bytes broken = DataFrame(1005, 2, 78, {1});
  broken.back() ^= 0xFF;
  Send(broken);
  Send(DataFrame(999, 2, 78, {1}));
  Send(vendraktest::Frame(1005, {})); // whole and checked, but too short to name a sensor
  Send(DataFrame(1005, 3, 200, {1}), true);
  Send(DataFrame(1005, 4, 78, {1}));
  ASSERT_TRUE(WaitForQuickly([&] { return direction->IsForward(); }, kPatience));
  const std::vector<std::wstring> all = Traces();
  const std::vector<std::wstring> after(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  EXPECT_EQ(after,
            (std::vector<std::wstring>{L"Received invalid frame, err=4\n", L"Received invalid frame, err=3\n",
                                       L"Received invalid frame, err=4\n"}));
  EXPECT_EQ(RequestsFor(vendrak::kCmdGetSensor, 200), 0u);
}

TEST_F(HubFactoryTest, DataFromAnotherAddressIsIgnored)
{
  hub.SetSensor(SensorInfo(3, true, vendrak::kCapTrueNorth, "tn", "", true));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Refresh());
  ASSERT_NO_FATAL_FAILURE(WaitForData());
  auto* trueNorth = factory->GetTrueNorthSensor(3, false);
  ASSERT_NE(trueNorth, nullptr);
  Watcher watcher;
  watcher.Watch(*trueNorth);
  // A newer frame from elsewhere would make the hub's older one be dropped.
  Send(DataFrame(1006, 50, 3, Le().f32(1).f32(1).f32(1).f32(1).f32(1).bytes), true);
  Send(DataFrame(1006, 40, 3, Le().f32(16384).f32(-8192).f32(0.25f).f32(-0.5f).f32(1e6f).bytes));
  ASSERT_TRUE(WaitForQuickly([&] { return watcher.data.load() >= 1; }, kPatience));
  float values[5] = {};
  trueNorth->GetData(values[0], values[1], values[2], values[3], values[4]);
  EXPECT_EQ(values[0], 16384.0f);
  EXPECT_EQ(values[1], -8192.0f);
  EXPECT_EQ(values[2], 0.25f);
  EXPECT_EQ(values[3], -0.5f);
  EXPECT_EQ(values[4], 1e6f);
  EXPECT_EQ(trueNorth->GetLastTimestamp(), 40u);
}

TEST_F(HubFactoryTest, StreamingFollowsUse)
{
  hub.SetSensor(SensorInfo(5, true, vendrak::kCapDirection, "dir", "", true));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Refresh());
  vendrak::CSensor* sensor = factory->GetSensor(5);
  ASSERT_NE(sensor, nullptr);
  auto* direction = dynamic_cast<vendrak::CDirectionSensor*>(sensor);
  ASSERT_TRUE(WaitForQuickly([&] { return sensor->StreamingState() == vendrak::CSensor::StreamIdle; }, kPatience));

  // Nobody reads, nobody listens: nothing is asked for.
  ASSERT_NO_FATAL_FAILURE(Passes());
  EXPECT_EQ(hub.CountOf(vendrak::kCmdEnableDataFrame), 0u);

  // The first use asks for the data at the next tick.
  direction->SetSensorInUse();
  const std::int64_t used = now.load();
  ASSERT_TRUE(WaitForQuickly([&] { return hub.Streaming(5, 1005); }, kPatience));
  ASSERT_TRUE(
      WaitForQuickly([&] { return sensor->StreamingState() == vendrak::CSensor::StreamRequested; }, kPatience));
  EXPECT_EQ(hub.CountOf(vendrak::kCmdEnableDataFrame), 1u);

  // No frame for more than the data time-out: asked again, but not within the request interval.
  now += 4;
  ASSERT_TRUE(WaitForQuickly([&] { return sensor->StreamingState() == vendrak::CSensor::StreamIdle; }, kPatience));
  ASSERT_NO_FATAL_FAILURE(Passes());
  EXPECT_EQ(hub.CountOf(vendrak::kCmdEnableDataFrame), 1u) << "4 s after the request";
  now += 2;
  ASSERT_TRUE(WaitForQuickly([&] { return hub.CountOf(vendrak::kCmdEnableDataFrame) == 2; }, kPatience));
  ASSERT_TRUE(
      WaitForQuickly([&] { return sensor->StreamingState() == vendrak::CSensor::StreamRequested; }, kPatience));

  ASSERT_NO_FATAL_FAILURE(WaitForData());
  Send(DataFrame(1005, 1, 5, {1}));
  ASSERT_TRUE(
      WaitForQuickly([&] { return sensor->StreamingState() == vendrak::CSensor::StreamArriving; }, kPatience));

  // The last use more than the in-use span ago: switched off (until then, still asked for).
  // At 29 s the frame of 6 s has timed out: one tick sets the sensor idle, a later one asks
  // again. The test waits for that request itself, not for a number of ticks: had the clock
  // moved on while the sensor was still idle, the end of the use would switch nothing off (an
  // idle sensor has nothing to stop) and the hub would go on streaming.
  now.store(used + 29);
  ASSERT_TRUE(WaitForQuickly([&] { return hub.CountOf(vendrak::kCmdEnableDataFrame) == 3; }, kPatience))
      << "29 s after the use";
  ASSERT_TRUE(
      WaitForQuickly([&] { return sensor->StreamingState() == vendrak::CSensor::StreamRequested; }, kPatience));
  ASSERT_NO_FATAL_FAILURE(Passes());
  EXPECT_TRUE(hub.Streaming(5, 1005)) << "29 s after the use";
  now.store(used + 31);
  ASSERT_TRUE(WaitForQuickly([&] { return !hub.Streaming(5, 1005); }, kPatience));
  ASSERT_TRUE(WaitForQuickly([&] { return sensor->StreamingState() == vendrak::CSensor::StreamIdle; }, kPatience));
  ASSERT_NO_FATAL_FAILURE(Passes());
  const std::vector<TestHub::Request> switches = hub.RequestsOf(vendrak::kCmdEnableDataFrame);
  ASSERT_GE(switches.size(), 3u);
  for (std::size_t i = 0; i + 1 < switches.size(); ++i)
    EXPECT_TRUE(switches[i].enabled) << i;
  EXPECT_FALSE(switches.back().enabled);
  EXPECT_EQ(switches.back().dataMessageId, 1005);
  EXPECT_EQ(switches.back().uid, 5);
}

TEST_F(HubFactoryTest, ClockSetBackAsksForSilentDataOnceTheyAreMissed)
{
  // The machine's clock set back by an hour after the data were asked for, and no frame comes:
  // the data are asked for again once they are missed, not an hour later.
  hub.SetSensor(SensorInfo(5, true, vendrak::kCapDirection, "dir", "", true));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Refresh());
  vendrak::CSensor* sensor = factory->GetSensor(5);
  ASSERT_NE(sensor, nullptr);
  auto* direction = dynamic_cast<vendrak::CDirectionSensor*>(sensor);
  direction->SetSensorInUse();
  ASSERT_TRUE(WaitForQuickly([&] { return hub.CountOf(vendrak::kCmdEnableDataFrame) == 1; }, kPatience));
  ASSERT_TRUE(WaitForQuickly([&] { return sensor->StreamingState() == vendrak::CSensor::StreamRequested; },
                             kPatience));

  now -= 3600;
  direction->SetSensorInUse();
  ASSERT_NO_FATAL_FAILURE(Passes());
  EXPECT_EQ(sensor->StreamingState(), vendrak::CSensor::StreamRequested) << "not yet missed";
  now += 4; // past the data time-out, counted from the clock's new time
  EXPECT_TRUE(WaitForQuickly([&] { return hub.CountOf(vendrak::kCmdEnableDataFrame) == 2; }, kPatience))
      << "4 s after the clock was set back";
  ASSERT_TRUE(WaitForQuickly([&] { return sensor->StreamingState() == vendrak::CSensor::StreamRequested; },
                             kPatience));

  // From that request on the interval holds again.
  now += 4;
  ASSERT_TRUE(
      WaitForQuickly([&] { return sensor->StreamingState() == vendrak::CSensor::StreamIdle; }, kPatience));
  ASSERT_NO_FATAL_FAILURE(Passes());
  EXPECT_EQ(hub.CountOf(vendrak::kCmdEnableDataFrame), 2u) << "4 s after the second request";
  now += 2;
  EXPECT_TRUE(WaitForQuickly([&] { return hub.CountOf(vendrak::kCmdEnableDataFrame) == 3; }, kPatience));
}

TEST_F(HubFactoryTest, ClockSetBackEndsTheUseOneSpanAfterTheClocksNewTime)
{
  // The machine's clock set back by an hour after the last use: the sensor is switched off once
  // the in-use span has passed from the clock's new time, not an hour later.
  hub.SetSensor(SensorInfo(5, true, vendrak::kCapDirection, "dir", "", true));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Refresh());
  vendrak::CSensor* sensor = factory->GetSensor(5);
  ASSERT_NE(sensor, nullptr);
  auto* direction = dynamic_cast<vendrak::CDirectionSensor*>(sensor);
  direction->SetSensorInUse();
  ASSERT_TRUE(WaitForQuickly([&] { return hub.Streaming(5, 1005); }, kPatience));

  now -= 3600;
  const std::int64_t setBack = now.load();
  ASSERT_NO_FATAL_FAILURE(Passes());
  EXPECT_TRUE(hub.Streaming(5, 1005)) << "just after the clock was set back";
  // A frame just before the span ends keeps the data from timing out when the clock passes it.
  now.store(setBack + 29);
  ASSERT_NO_FATAL_FAILURE(WaitForData());
  ASSERT_TRUE(testsupport::RepeatUntil(
      [&] { Send(DataFrame(1005, 1, 5, {1})); },
      [&] { return sensor->StreamingState() == vendrak::CSensor::StreamArriving; }, kPatience));
  ASSERT_NO_FATAL_FAILURE(Passes());
  EXPECT_TRUE(hub.Streaming(5, 1005)) << "29 s after the clock was set back";
  now.store(setBack + 31);
  EXPECT_TRUE(WaitForQuickly([&] { return !hub.Streaming(5, 1005); }, kPatience))
      << "31 s after the clock was set back";
}

TEST_F(HubFactoryTest, ListenersKeepTheDataComing)
{
  hub.SetSensor(SensorInfo(6, true, vendrak::kCapHobrisk, "laser", "", true));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Refresh());
  auto* laser = factory->GetHobriskSensor(6, false);
  ASSERT_NE(laser, nullptr);
  Watcher watcher;
  laser->DataEvent().Attach(Observer1<Watcher, int>(&watcher, &Watcher::OnData));
  ASSERT_TRUE(WaitForQuickly([&] { return hub.Streaming(6, 1008); }, kPatience));
  now += 60;
  // A use that does not expire: the data, silent for a minute, is asked for again.
  ASSERT_TRUE(WaitForQuickly([&] { return hub.CountOf(vendrak::kCmdEnableDataFrame) == 2; }, kPatience));
  ASSERT_TRUE(
      WaitForQuickly([&] { return dynamic_cast<vendrak::CSensor*>(laser)->StreamingState() == 2; }, kPatience));
  EXPECT_TRUE(hub.Streaming(6, 1008));
  laser->DataEvent().Detach(Observer1<Watcher, int>(&watcher, &Watcher::OnData));
  ASSERT_TRUE(WaitForQuickly([&] { return !hub.Streaming(6, 1008); }, kPatience));
}

TEST_F(HubFactoryTest, MissingFromTheListGoesOfflineWithoutAnEvent)
{
  hub.SetSensor(SensorInfo(6, true, vendrak::kCapDirection, "dir", "", true));
  hub.SetSensor(SensorInfo(7, true, vendrak::kCapDistance, "gone", "", true));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Refresh());
  vendrak::CSensor* sensor = factory->GetSensor(7);
  ASSERT_NE(sensor, nullptr);
  Watcher watcher;
  watcher.Watch(*dynamic_cast<vendrak::CSensorInterface*>(sensor));
  EXPECT_TRUE(sensor->Online());
  hub.RemoveSensor(7);
  ASSERT_NO_FATAL_FAILURE(Refresh());
  ASSERT_TRUE(WaitForQuickly([&] { return !sensor->Online(); }, kPatience));
  EXPECT_EQ(watcher.onlineFalse.load(), 0);
  EXPECT_EQ(factory->GetSensor(7), sensor) << "it keeps its place";

  hub.SetSensor(SensorInfo(7, true, vendrak::kCapDistance, "back", "", true));
  ASSERT_NO_FATAL_FAILURE(Refresh());
  ASSERT_TRUE(WaitForQuickly([&] { return watcher.onlineTrue.load() == 1; }, kPatience));
  EXPECT_EQ(sensor->Name(), "back");

  // An entry that says offline switches the data off before the sensor says so.
  hub.SetSensor(SensorInfo(7, true, vendrak::kCapDistance, "back", "", false));
  ASSERT_NO_FATAL_FAILURE(Refresh());
  ASSERT_TRUE(WaitForQuickly([&] { return watcher.onlineFalse.load() == 1; }, kPatience));
  EXPECT_EQ(dynamic_cast<vendrak::CSensorInterface*>(sensor)->GetLastTimestamp(), 0u);
}

// A forced refresh counts as applied once a list asked for after it has been applied; a list the
// hub leaves unanswered does not count, and the next answered one does.
TEST_F(HubFactoryTest, AForcedRefreshIsAppliedOnceAListAnswersIt)
{
  hub.SetSensor(SensorInfo(6, true, vendrak::kCapDirection, "dir", "", true));
  CSensorFactory::Settings settings = Quick();
  settings.sensor.exchangeWaitMs = 20;
  ASSERT_NO_FATAL_FAILURE(Start(settings));
  const std::uint64_t first = factory->ForceRefreshSensorList();
  ASSERT_TRUE(WaitForQuickly([&] { return factory->ListRefreshesApplied() >= first; }, kPatience));
  EXPECT_NE(factory->GetSensor(6), nullptr);

  hub.SetAnswer(TestHub::Answer::Silent);
  const std::size_t before = hub.CountOf(vendrak::kCmdGetSensorList);
  const std::uint64_t unanswered = factory->ForceRefreshSensorList();
  EXPECT_GT(unanswered, first);
  ASSERT_TRUE(WaitForQuickly([&] { return hub.CountOf(vendrak::kCmdGetSensorList) > before; }, kPatience));
  // The next list is asked for only once the unanswered one's exchange has ended.
  factory->ForceRefreshSensorList();
  ASSERT_TRUE(WaitForQuickly([&] { return hub.CountOf(vendrak::kCmdGetSensorList) > before + 1; }, kPatience));
  EXPECT_LT(factory->ListRefreshesApplied(), unanswered);

  hub.SetAnswer(TestHub::Answer::Normal);
  const std::uint64_t answered = factory->ForceRefreshSensorList();
  ASSERT_TRUE(WaitForQuickly([&] { return factory->ListRefreshesApplied() >= answered; }, kPatience));
}

TEST_F(HubFactoryTest, LosingTheConnectionTakesEverySensorOffline)
{
  hub.SetSensor(SensorInfo(6, true, vendrak::kCapDirection, "dir", "", true));
  CSensorFactory::Settings settings = Quick();
  settings.sensor.exchangeWaitMs = 50;
  settings.firmwareWaitMs = 50;
  ASSERT_NO_FATAL_FAILURE(Start(settings));
  ASSERT_NO_FATAL_FAILURE(Refresh());
  vendrak::CSensor* sensor = factory->GetSensor(6);
  ASSERT_NE(sensor, nullptr);
  ASSERT_TRUE(sensor->Online());

  // Three requests in a row without a reply close the link. Nobody uses the sensor, so the
  // list requests are the only ones.
  hub.SetAnswer(TestHub::Answer::Silent);
  hub.ClearRequests();
  for (int request = 1; request <= 3; ++request) {
    EXPECT_TRUE(factory->IsControlConnected()) << request;
    AskForList();
  }
  ASSERT_TRUE(WaitForQuickly([&] { return !factory->IsControlConnected(); }, kPatience));
  ASSERT_TRUE(WaitForQuickly([&] { return !sensor->Online(); }, kPatience));
  ASSERT_TRUE(WaitForQuickly([&] { return !hub.Connected(); }, kPatience));
  EXPECT_EQ(hub.Requests().size(), 3u);
  EXPECT_EQ(hub.Connections(), 1);

  // A new attempt only once the connect interval has passed.
  hub.SetAnswer(TestHub::Answer::Normal);
  now += 6;
  ASSERT_TRUE(WaitForQuickly([&] { return hub.Connections() == 2 && factory->IsControlConnected(); }, kPatience));
  ASSERT_TRUE(WaitForQuickly([&] { return hub.CountOf(vendrak::kCmdGetFWVersion) > 0; }, kPatience))
      << "asked again";
}

TEST_F(HubFactoryTest, RepliesAreCutAtTheirSyncPair)
{
  CSensorFactory::Settings settings = Quick();
  settings.sensor.exchangeWaitMs = 100;
  ASSERT_NO_FATAL_FAILURE(Start(settings));
  vendrak::GetFWVersionMessage request;
  Bytes bytes;
  ASSERT_TRUE(request.Serialize(bytes));
  const Bytes ack = vendraktest::ControlFrame(0, 9, 0, Le().u8(2).text("v9").bytes);
  struct Case {
    const char* name;
    Bytes sent;
    Bytes reply;
  };
  const Case cases[] = {
      {"noise before", Le().u8(1).u8(2).u8(3).raw(ack).bytes, ack},
      {"seven bytes", {0xA5, 0xA5, 0, 0, 2, 0, 9}, {}},
      {"one byte", {0xA5}, {}},
      {"no sync", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}},
      {"bytes after the frame stay", Le().raw(ack).u8(0xEE).bytes, Le().raw(ack).u8(0xEE).bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hub.SetRawReply(vendrak::kCmdGetFWVersion, c.sent);
    std::vector<std::uint8_t> reply{0x42};
    factory->RunCommand(bytes, &reply, 2000);
    EXPECT_EQ(reply, c.reply);
  }
}

TEST_F(HubFactoryTest, LateAndCutRepliesFailTheirExchangeOnly)
{
  hub.SetSensor(SensorInfo(4, true, vendrak::kCapDirection, "dir", "", true));
  CSensorFactory::Settings settings = Quick();
  settings.sensor.exchangeWaitMs = 100;
  ASSERT_NO_FATAL_FAILURE(Start(settings));
  ASSERT_NO_FATAL_FAILURE(Refresh());
  vendrak::CSensor* sensor = factory->GetSensor(4);
  ASSERT_NE(sensor, nullptr);

  // Late: the reply comes after the wait; the next request drains it and gets its own.
  hub.SetAnswer(vendrak::kCmdEnableDataFrame, TestHub::Answer::Late);
  EXPECT_FALSE(sensor->SendEnableDataFrame(1005, true));
  hub.SetAnswer(vendrak::kCmdEnableDataFrame, TestHub::Answer::Normal);
  hub.ReleaseLate();
  ASSERT_TRUE(WaitForQuickly([&] { return hub.HeldLate() == 0 && hub.Unacknowledged() == 0; }, kPatience));
  hub.SetReplySequence(7); // a stale reply of the earlier request would carry sequence 0
  EXPECT_FALSE(sensor->SendEnableDataFrame(1005, true));
  hub.SetReplySequence(std::nullopt);
  EXPECT_TRUE(sensor->SendEnableDataFrame(1005, true));

  // Cut: half a reply, then the hub closes; the next exchange finds the link closed by its peer,
  // and a later one connects again.
  hub.SetAnswer(vendrak::kCmdEnableDataFrame, TestHub::Answer::Cut);
  EXPECT_FALSE(sensor->SendEnableDataFrame(1005, false));
  ASSERT_TRUE(WaitForQuickly([&] { return !hub.Connected(); }, kPatience));
  hub.SetAnswer(vendrak::kCmdEnableDataFrame, TestHub::Answer::Normal);
  EXPECT_FALSE(sensor->SendEnableDataFrame(1005, false));
  ASSERT_TRUE(WaitForQuickly([&] { return !factory->IsControlConnected(); }, kPatience));
  now += 6;
  ASSERT_TRUE(WaitForQuickly([&] { return hub.Connections() == 2 && factory->IsControlConnected(); }, kPatience));
  EXPECT_TRUE(sensor->SendEnableDataFrame(1005, false));
}

TEST_F(HubFactoryTest, DataSwitchNeedsAnAcknowledgementOfItsSequence)
{
  hub.SetSensor(SensorInfo(4, true, vendrak::kCapDirection, "dir", "", true));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Refresh());
  vendrak::CSensor* sensor = factory->GetSensor(4);
  ASSERT_NE(sensor, nullptr);
  struct Case {
    const char* name;
    TestHub::Answer answer;
    std::optional<std::uint8_t> sequence;
    bool ok;
  };
  const Case cases[] = {
      {"acknowledged", TestHub::Answer::Normal, std::nullopt, true},
      {"negative reply, right sequence", TestHub::Answer::Negative, std::nullopt, false},
      {"acknowledged, other sequence", TestHub::Answer::Normal, std::uint8_t(1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hub.SetAnswer(vendrak::kCmdEnableDataFrame, c.answer);
    hub.SetReplySequence(c.sequence);
    EXPECT_EQ(sensor->SendEnableDataFrame(1005, true), c.ok);
    EXPECT_EQ(sensor->EnableDataFrames(true), c.ok);
  }
  // Other replies take any ten-byte frame: a negative reply acknowledges an enable request.
  hub.SetReplySequence(std::nullopt);
  hub.SetAnswer(vendrak::kCmdDisableSensor, TestHub::Answer::Negative);
  factory->EnableSensor(4, false);
  EXPECT_EQ(RequestsFor(vendrak::kCmdDisableSensor, 4), 1u);
}

TEST_F(HubFactoryTest, InclinometerFoundByNodeIdUnderANewUid)
{
  vendrak::InclinometerConfig record;
  record.nodeId = 12;
  record.serialNumber = 555;
  record.filterLevel = 3.0f;
  hub.SetInclinometerConfig(7, record);
  hub.SetSensor(SensorInfo(7, true, vendrak::kCapAttitude, "left", "acs80", true, 12));
  hub.SetSensor(SensorInfo(8, true, vendrak::kCapDirection, "dir", "", true));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Refresh());
  auto* inclinometer = factory->GetInclinometerSensorByNodeID(12);
  ASSERT_NE(inclinometer, nullptr);
  EXPECT_EQ(factory->GetInclinometerSensor(7, false), inclinometer);
  vendrak::CSensor* displaced = factory->GetSensor(8);
  ASSERT_NE(displaced, nullptr);
  ASSERT_TRUE(WaitForQuickly([&] { return inclinometer->GetSerialNumber() == 555u; }, kPatience));

  // The hub lists the same node under UID 8, where another sensor was.
  record.filterLevel = 6.0f;
  hub.SetInclinometerConfig(8, record);
  hub.ClearSensors();
  hub.SetSensor(SensorInfo(8, true, vendrak::kCapAttitude, "left", "acs80", true, 12));
  ASSERT_NO_FATAL_FAILURE(Refresh());
  ASSERT_TRUE(WaitForQuickly([&] { return factory->GetInclinometerSensor(8, false) == inclinometer; }, kPatience));
  EXPECT_EQ(factory->GetSensor(7), nullptr);
  EXPECT_EQ(inclinometer->GetSensorID(), 8);
  EXPECT_GE(RequestsFor(vendrak::kCmdGetInclinometerConfig, 8), 1u) << "its record is read again at once";
  EXPECT_EQ(inclinometer->GetFilterLevel(), 6.0f) << "and adopted";
  EXPECT_FALSE(displaced->Online()) << "the sensor it displaced is retired, still valid";
  EXPECT_EQ(displaced->Name(), "dir");
  std::vector<SensorInfo> listed;
  factory->GetSensorInfoList(listed, ~0ull);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].nodeId, 12);
}

TEST_F(HubFactoryTest, SyncConfigAdoptsThenPushes)
{
  vendrak::InclinometerConfig hubRecord;
  hubRecord.nodeId = 3;
  hubRecord.serialNumber = 4242;
  hubRecord.filterLevel = 2.5f;
  hubRecord.orientation = 7;
  hubRecord.pitchOffset = 0.01f;
  hub.SetInclinometerConfig(9, hubRecord);
  hub.SetSensor(SensorInfo(9, true, vendrak::kCapAttitude, "main", "do1", true, 3));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Refresh());
  auto* inclinometer =
      dynamic_cast<vendrak::sensor::CInclinometerSensor*>(factory->GetInclinometerSensorByNodeID(3));
  ASSERT_NE(inclinometer, nullptr);
  // Serial number unknown: the hub's record is adopted.
  ASSERT_TRUE(WaitForQuickly([&] { return inclinometer->IsConfigSynchronised(); }, kPatience));
  EXPECT_EQ(inclinometer->GetSerialNumber(), 4242u);
  EXPECT_EQ(inclinometer->GetFilterLevel(), 2.5f);
  EXPECT_EQ(inclinometer->GetOrientation(), 7u);
  EXPECT_EQ(inclinometer->GetPitchOffset(), 0.01f);
  EXPECT_EQ(hub.CountOf(vendrak::kCmdSetInclinometerConfig), 0u);

  // A machine-file record of the same type for that node: its values are pushed to the hub.
  XMLInclinometer entry;
  entry.NodeID = 3;
  entry.Type = L"do1";
  entry.SerialNumber = 4242;
  entry.FilterLevel = 4.0;
  entry.Orientation = 7;
  EXPECT_EQ(factory->GetInclinometerSensorByNodeID(entry, false), inclinometer);
  EXPECT_EQ(inclinometer->GetFilterLevel(), 4.0f);
  ASSERT_TRUE(WaitForQuickly([&] { return hub.CountOf(vendrak::kCmdSetInclinometerConfig) == 1; }, kPatience));
  ASSERT_TRUE(WaitForQuickly([&] { return inclinometer->IsConfigSynchronised(); }, kPatience));
  const TestHub::Request pushed = hub.RequestsOf(vendrak::kCmdSetInclinometerConfig).front();
  ASSERT_TRUE(pushed.inclinometer);
  EXPECT_EQ(pushed.inclinometer->filterLevel, 4.0f);
  EXPECT_FALSE(pushed.inclinometer->orientation) << "only the item that differs";
  EXPECT_EQ(pushed.inclinometer->serialNumber, 4242u);
  EXPECT_EQ(hub.InclinometerConfigOf(9)->filterLevel, 4.0f);
  EXPECT_EQ(hub.CountOf(vendrak::kCmdSetInclinometerConfig), 1u);

  // An entry of another type is not applied.
  entry.Type = L"acs80";
  entry.FilterLevel = 1.0;
  EXPECT_EQ(factory->GetInclinometerSensorByNodeID(entry, false), inclinometer);
  EXPECT_EQ(inclinometer->GetFilterLevel(), 4.0f);
}

TEST_F(HubFactoryTest, SyncConfigRefusesAnotherNodesRecord)
{
  vendrak::InclinometerConfig hubRecord;
  hubRecord.nodeId = 4; // the sensor is node 3
  hubRecord.serialNumber = 1;
  hubRecord.filterLevel = 9.0f;
  hub.SetInclinometerConfig(9, hubRecord);
  hub.SetSensor(SensorInfo(9, true, vendrak::kCapAttitude, "main", "do1", false, 3));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Refresh());
  EXPECT_EQ(factory->GetInclinometerSensorByNodeID(3), nullptr)
      << "an offline node-addressed entry makes nothing";
  hub.SetSensor(SensorInfo(9, true, vendrak::kCapAttitude, "main", "do1", true, 3));
  ASSERT_NO_FATAL_FAILURE(Refresh());
  auto* inclinometer = factory->GetInclinometerSensorByNodeID(3);
  ASSERT_NE(inclinometer, nullptr);
  EXPECT_FALSE(inclinometer->SyncConfig());
  EXPECT_EQ(inclinometer->GetSerialNumber(), 0u);
  EXPECT_EQ(inclinometer->GetFilterLevel(), 0.0f);
}

TEST_F(HubFactoryTest, OrientationsTheTypeRefusesAreNotSent)
{
  hub.SetSensor(SensorInfo(10, true, vendrak::kCapAttitude, "a", "acs360", false));
  hub.SetSensor(SensorInfo(11, true, vendrak::kCapAttitude, "b", "do1", false));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Refresh());
  auto* acs360 = factory->GetInclinometerSensor(10, false);
  auto* do1 = factory->GetInclinometerSensor(11, false);
  ASSERT_NE(acs360, nullptr);
  ASSERT_NE(do1, nullptr);
  EXPECT_TRUE(acs360->SetOrientation(5, false));
  EXPECT_EQ(acs360->GetOrientation(), 5u);
  EXPECT_TRUE(do1->SetOrientation(24, false));
  EXPECT_TRUE(do1->SetOrientation(23, true));
  EXPECT_TRUE(acs360->SetFilterOrientation(2.0, 9)); // the orientation dropped, the filter sent
  const std::vector<TestHub::Request> sent = hub.RequestsOf(vendrak::kCmdSetInclinometerConfig);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].uid, 11);
  EXPECT_EQ(sent[0].inclinometer->orientation, 23);
  EXPECT_EQ(sent[0].inclinometer->flag, 1);
  EXPECT_EQ(sent[1].uid, 10);
  EXPECT_FALSE(sent[1].inclinometer->orientation);
  EXPECT_EQ(sent[1].inclinometer->filterLevel, 2.0f);
}

TEST_F(HubFactoryTest, TwoDimensionalModeSwapsReceiverAndCompass)
{
  hub.SetSensor(SensorInfo(1, true, 0x81, "aux", "halvex_gps", true));
  hub.SetSensor(SensorInfo(3, false, vendrak::kCapTrueNorth, "tn", "", true));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Refresh());
  ASSERT_NE(factory->GetSensor(1), nullptr);
  ASSERT_NE(factory->GetSensor(3), nullptr);
  factory->Enable2DMode(true, false);
  EXPECT_TRUE(factory->Is2DMode());
  EXPECT_EQ(RequestsFor(vendrak::kCmdDisableSensor, 1), 1u);
  EXPECT_EQ(RequestsFor(vendrak::kCmdEnableSensor, 3), 1u);
  factory->Enable2DMode(true, false);
  EXPECT_EQ(hub.CountOf(vendrak::kCmdDisableSensor) + hub.CountOf(vendrak::kCmdEnableSensor), 2u)
      << "no change";

  // The hub now reports the new states; back to 3D switches both again.
  ASSERT_NO_FATAL_FAILURE(Refresh());
  EXPECT_FALSE(factory->GetSensor(1)->EnabledOnHub());
  factory->Enable2DMode(false, false);
  EXPECT_FALSE(factory->Is2DMode());
  EXPECT_EQ(RequestsFor(vendrak::kCmdEnableSensor, 1), 1u);
  EXPECT_EQ(RequestsFor(vendrak::kCmdDisableSensor, 3), 1u);
  EXPECT_TRUE(factory->GetGPSPositionSensor(1, false)->IsEnabled());
}

TEST_F(HubFactoryTest, ListRefreshesSwitchOnButNeverOff)
{
  hub.SetSensor(SensorInfo(4, true, vendrak::kCapDirection, "on", "", true));
  hub.SetSensor(SensorInfo(5, false, vendrak::kCapDirection, "off", "", true));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Refresh());
  EXPECT_EQ(hub.CountOf(vendrak::kCmdEnableSensor) + hub.CountOf(vendrak::kCmdDisableSensor), 0u)
      << "no wishes";
  ASSERT_NE(factory->GetSensor(4), nullptr);
  ASSERT_NE(factory->GetSensor(5), nullptr);
  factory->GetSensor(4)->SetDesiredEnableState(vendrak::CSensor::WantDisabled);
  factory->GetSensor(5)->SetDesiredEnableState(vendrak::CSensor::WantEnabled);
  ASSERT_NO_FATAL_FAILURE(Refresh());
  // The update from an entry may switch off (never on); the pass after the whole list may
  // switch on (never off). Once the hub reports the wished states nothing more is sent.
  const std::vector<TestHub::Request> requests = hub.Requests();
  std::vector<std::pair<int, int>> switches; // command, UID
  for (const TestHub::Request& r : requests)
    if (r.command == vendrak::kCmdEnableSensor || r.command == vendrak::kCmdDisableSensor)
      switches.emplace_back(r.command, r.uid);
  EXPECT_EQ(switches, (std::vector<std::pair<int, int>>{{vendrak::kCmdDisableSensor, 4},
                                                        {vendrak::kCmdEnableSensor, 5}}));
  EXPECT_FALSE(hub.Sensor(4)->enabled);
  EXPECT_TRUE(hub.Sensor(5)->enabled);
}

TEST_F(HubFactoryTest, ParametersAreChecked)
{
  ASSERT_NO_FATAL_FAILURE(Start());
  struct Case {
    const char* host;
    std::uint16_t control;
    std::uint16_t data;
  };
  const Case refused[] = {{"localhost", 3000, 3001},
                          {"127.0.0", 3000, 3001},
                          {"127.0.0.1", 0, 3001},
                          {"127.0.0.1", 3000, 0},
                          {"", 0, 0},
                          {nullptr, 3000, 3001}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.host ? c.host : "(none)");
    EXPECT_FALSE(factory->UpdateParameters(c.host, c.control, c.data));
    EXPECT_FALSE(factory->IsControlConnected());
    ASSERT_TRUE(WaitForQuickly([&] { return !hub.Connected(); }, kPatience));
  }
  // A valid call starts both threads again, on the same address: a new connection once the
  // connect interval has passed.
  now += 6;
  const int before = hub.Connections();
  const std::size_t added = hub.CountOf(vendrak::kCmdAddNewSensors);
  ASSERT_TRUE(factory->UpdateParameters(L"127.0.0.1", hub.ControlPort(), dataPort));
  ASSERT_TRUE(WaitForQuickly([&] { return hub.Connections() == before + 1; }, kPatience));
  ASSERT_TRUE(WaitForQuickly([&] { return hub.CountOf(vendrak::kCmdAddNewSensors) == added + 1; }, kPatience));
  // The same values again: no new connection, but the hub is asked to add sensors again.
  ASSERT_TRUE(factory->UpdateParameters("127.0.0.1", hub.ControlPort(), dataPort));
  ASSERT_TRUE(WaitForQuickly([&] { return hub.CountOf(vendrak::kCmdAddNewSensors) == added + 2; }, kPatience));
  EXPECT_EQ(hub.Connections(), before + 1);
  factory->CloseConnections();
  ASSERT_TRUE(WaitForQuickly([&] { return !hub.Connected(); }, kPatience));
}

TEST_F(HubFactoryTest, LookupsCreateWhatTheHubHasNotListed)
{
  ASSERT_NO_FATAL_FAILURE(Start());
  auto* asphalt = factory->GetAsphaltCompactionSensor(255, true);
  ASSERT_NE(asphalt, nullptr);
  EXPECT_EQ(factory->GetAsphaltCompactionSensor(255, false), asphalt) << "kept by its mask";
  EXPECT_EQ(factory->GetAmmannCompactionSensor(255, false), nullptr);
  auto* distance = factory->GetDistanceSensorByNodeID(21, true);
  ASSERT_NE(distance, nullptr);
  EXPECT_EQ(distance->GetNodeID(), 21);
  EXPECT_EQ(factory->GetDistanceSensorByNodeID(21, false), distance);
  EXPECT_EQ(factory->GetDistanceSensorByNodeID(22, false), nullptr);

  XMLInclinometer noNode;
  EXPECT_EQ(factory->GetInclinometerSensorByNodeID(noNode, false), nullptr) << "no bus node yet";
  noNode.NodeID = 0;
  EXPECT_EQ(factory->GetInclinometerSensorByNodeID(noNode, false), nullptr);
  XMLInclinometer entry;
  entry.NodeID = 14;
  entry.FilterLevel = 1.5;
  entry.Orientation = 3;
  auto* fromFile = factory->GetInclinometerSensorByNodeID(entry, false);
  ASSERT_NE(fromFile, nullptr);
  EXPECT_EQ(fromFile->GetType(), "do1") << "an empty type";
  EXPECT_EQ(fromFile->GetSensorID(), 255);
  EXPECT_EQ(fromFile->GetFilterLevel(), 1.5f);
  EXPECT_EQ(factory->GetInclinometerSensorByNodeID(entry, true), fromFile);
  EXPECT_EQ(factory->GetInclinometerSensorByNodeID(14), fromFile);

  // The hub lists the asphalt sensor later: the object made by the lookup takes the entry.
  hub.SetSensor(SensorInfo(30, true, vendrak::kCapAsphaltCompaction, "roller", "", true));
  // ... and the inclinometer of node 14, which moves to its UID.
  hub.SetSensor(SensorInfo(31, true, vendrak::kCapAttitude, "tilt", "do1", true, 14));
  ASSERT_NO_FATAL_FAILURE(Refresh());
  EXPECT_EQ(factory->GetAsphaltCompactionSensor(30, false), asphalt);
  EXPECT_EQ(asphalt->GetName(), "roller");
  EXPECT_EQ(factory->GetInclinometerSensor(31, false), fromFile);
}

TEST_F(HubFactoryTest, InfoListsAskTheHubFirst)
{
  hub.SetSensor(SensorInfo(2, true, vendrak::kCapAttitude, "tilt", "acs80", false, 6));
  hub.SetSensor(SensorInfo(3, false, vendrak::kCapDistance, "range", "", true, 8));
  hub.SetSensor(SensorInfo(4, true, vendrak::kCapAttitude, "dual", "", true));
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::size_t added = hub.CountOf(vendrak::kCmdAddNewSensors);
  std::vector<SensorInfo> attitude;
  factory->GetAttitudeSensorInfoList(attitude);
  EXPECT_EQ(hub.CountOf(vendrak::kCmdAddNewSensors), added + 1) << "on the caller's thread, before the list";
  ASSERT_EQ(attitude.size(), 1u) << "an offline node-addressed entry has no object yet";
  EXPECT_EQ(attitude[0].uid, 4);
  EXPECT_EQ(attitude[0].name, "dual");
  EXPECT_TRUE(attitude[0].online);
  std::vector<SensorInfo> distance;
  factory->GetDistanceSensorInfoList(distance);
  ASSERT_EQ(distance.size(), 1u);
  EXPECT_EQ(distance[0].uid, 3);
  EXPECT_FALSE(distance[0].enabled);
  EXPECT_EQ(distance[0].nodeId, 8);
  EXPECT_EQ(distance[0].entryLength, 5 + 0 + 15) << "built from parts, with its node id";
}

TEST_F(HubFactoryTest, ATakenDataPortIsTracedAndTriedAgain)
{
  const int blocker = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  any.sin_port = htons(dataPort);
  ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(WaitForQuickly([&] { return !Traces().empty(); }, kPatience));
  EXPECT_EQ(Traces().front(), L"Bind UDP socket failed, " + std::to_wstring(EADDRINUSE) + L"\n");
  EXPECT_EQ(factory->BoundDataPort(), 0);
  ::close(blocker);
  ASSERT_TRUE(WaitForQuickly([&] { return factory->BoundDataPort() == dataPort; }, kPatience));
}
