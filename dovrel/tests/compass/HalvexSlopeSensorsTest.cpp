// The RS-485 slope pair: the bus frames and the count's angle, the pair on this system's bus
// transport (which fails), and the pair polling a bus peer on a pseudo-terminal through a serial
// transport handed in: readings on both axes, and nothing for bad check bytes, short answers
// and the no-reading count.
#include "dovrel/slope/HalvexSlopeSensors.h"
#include "dovrel/comms/SerialComms.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/CommsTestSupport.h"
#include "dovrel/tests/support/compass/Rs485Peer.h"
#include "pemrin/XMLMachineFile.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <numbers>

namespace halvextest {
namespace {

using compasstest::Rs485Peer;
// The polls on the pseudo-terminal take about a millisecond each: looked at again after 100 us.
using testsupport::WaitForQuickly;

constexpr int kBusPort = 45;
constexpr double kQuarter = std::numbers::pi / 4;

CXMLMachineFile& EmptyFile()
{
  static CXMLMachineFile file;
  static const bool made = file.NewDocument();
  (void)made;
  return file;
}

bool Signalled(HANDLE event)
{
  return ::WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

// A sensor stores its new slope before it signals the change, so a reader that has seen the
// slope waits for the signal that follows it.
bool SignalledWithin(HANDLE event, std::chrono::milliseconds patience)
{
  return ::WaitForSingleObject(event, static_cast<DWORD>(patience.count())) == WAIT_OBJECT_0;
}

} // namespace

TEST(HalvexBus, RequestsAndCounts)
{
  EXPECT_EQ(halvexbus::Request(42), (std::array<std::uint8_t, 2>{0x2A, 0x8F}));
  EXPECT_EQ(halvexbus::Request(10), (std::array<std::uint8_t, 2>{0x0A, 0xAF}));
  const struct {
    std::int16_t count;
    double slope;
  } angles[] = {{5000, kQuarter}, {-2000, -0.5}, {3141, 0.78525}, {-32767, -kQuarter}, {0, 0.0}};
  for (const auto& a : angles)
    EXPECT_DOUBLE_EQ(halvexbus::SlopeOfCount(a.count), a.slope) << a.count;

  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::int16_t count;
  } answers[] = {
      {"5000", {0x88, 0x13, 0x9B}, 5000},
      {"-2000", {0x30, 0xF8, 0x28}, -2000},
      {"no reading with a right check", {0x00, 0x80, 0x80}, halvexbus::kNoReading},
      {"wrong check", {0x88, 0x13, 0x9C}, halvexbus::kNoReading},
      {"two bytes", {0x88, 0x13}, halvexbus::kNoReading},
      {"nothing", {}, halvexbus::kNoReading},
  };
  for (const auto& a : answers) {
    testsupport::LeaveFuzzSeed("rs485answer", a.name, std::string(a.bytes.begin(), a.bytes.end()));
    EXPECT_EQ(halvexbus::DecodeAnswer(a.bytes.data(), a.bytes.size()), a.count) << a.name;
  }
}

TEST(HalvexSlopeSensors, OnThisSystemsBusThePairPollsWithoutReadings)
{
  CHalvexSlopeSensors pair(EmptyFile(), 0x300, 5);
  EXPECT_EQ(std::wstring(pair.Identifier()), L"Halvex Slope Sensors");
  EXPECT_EQ(pair.StringID(), 15979u);
  CSlopeSensor* main = pair.GetSlopeSensor(SLOPE_AXIS_MAIN, L"ignored", SLOPE_MOUNT_ANY);
  CSlopeSensor* cross = pair.GetSlopeSensor(SLOPE_AXIS_CROSS, L"", SLOPE_MOUNT_ANY);
  ASSERT_NE(main, nullptr);
  ASSERT_NE(cross, nullptr);
  EXPECT_EQ(pair.GetSlopeSensor(SLOPE_AXIS_NONE, L"", SLOPE_MOUNT_ANY), nullptr);
  EXPECT_EQ(main->Axis(), SLOPE_AXIS_MAIN);
  EXPECT_EQ(cross->Axis(), SLOPE_AXIS_CROSS);
  EXPECT_EQ(std::wstring(main->Name()), L"Halvex Slope Sensor");
  std::vector<CSlopeSensor*> sensors;
  pair.GetSlopeSensors(sensors);
  EXPECT_EQ(sensors, (std::vector<CSlopeSensor*>{main, cross}));

  EXPECT_FALSE(pair.OpenComms()) << "the bus transport does not open here";
  EXPECT_EQ(pair.ControlCommsState(), COMMS_DISCONNECTED);
  EXPECT_FALSE(pair.CloseComms());
  EXPECT_FALSE(pair.StoppedLate());
}

namespace {

class BusPeerTest : public ::testing::Test {
protected:
  BusPeerTest()
  {
    mainChange = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    crossChange = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    Build(ShortWaits());
  }
  static CHalvexSlopeSensors::Waits ShortWaits()
  {
    CHalvexSlopeSensors::Waits waits;
    // The peer answers within a pseudo-terminal's round trip, and the read waits for it.
    waits.PollPause = 1;
    waits.AnswerPause = 0;
    return waits;
  }
  // The pair on the bus port with these waits, its sensors signalling the two change events.
  void Build(const CHalvexSlopeSensors::Waits& waits)
  {
    if (pair) {
      main->RemoveChangeEvent();
      cross->RemoveChangeEvent();
      pair.reset();
    }
    XMLComms comms;
    comms.ConnectionType = L"Serial Cable";
    comms.ComPortNum = kBusPort;
    comms.BaudRate[0] = Rs485Peer::kLine.baudRate;
    pair = std::make_unique<CHalvexSlopeSensors>(EmptyFile(), std::make_unique<CSerialComms>(comms),
                                                 CSensorClock::System(), waits);
    main = pair->GetSlopeSensor(SLOPE_AXIS_MAIN, L"", SLOPE_MOUNT_ANY);
    cross = pair->GetSlopeSensor(SLOPE_AXIS_CROSS, L"", SLOPE_MOUNT_ANY);
    main->SetChangeEvent(mainChange);
    cross->SetChangeEvent(crossChange);
  }
  ~BusPeerTest() override
  {
    pair->CloseComms();
    main->RemoveChangeEvent();
    cross->RemoveChangeEvent();
    pair.reset();
    ::CloseHandle(mainChange);
    ::CloseHandle(crossChange);
  }
  static double Slope(CSlopeSensor* sensor)
  {
    double slope = 99;
    sensor->GetSlope(slope);
    return slope;
  }

  Rs485Peer peer{kBusPort};
  std::unique_ptr<CHalvexSlopeSensors> pair;
  CSlopeSensor* main = nullptr;
  CSlopeSensor* cross = nullptr;
  HANDLE mainChange = nullptr;
  HANDLE crossChange = nullptr;
};

} // namespace

TEST_F(BusPeerTest, PollsBothAddressesInTurnAndReportsTheirAngles)
{
  peer.SetAnswer(42, 5000);
  peer.SetAnswer(10, -2000);
  // Both sensors answer: a read that waits long enough never times out, so a slow peer cannot
  // have a request purged unheard before the next poll, and the order the peer hears is the
  // order of the polls.
  CHalvexSlopeSensors::Waits patient = ShortWaits();
  patient.AnswerTimeout =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(kCommsPatience).count());
  Build(patient);
  ASSERT_TRUE(pair->OpenComms());
  EXPECT_EQ(pair->ControlCommsState(), COMMS_CONNECTED);
  ASSERT_TRUE(WaitForQuickly([&] { return Slope(main) == kQuarter && Slope(cross) == -0.5; }, kCommsPatience,
                             std::chrono::milliseconds(1)));
  const auto patience = std::chrono::duration_cast<std::chrono::milliseconds>(kCommsPatience);
  EXPECT_TRUE(SignalledWithin(mainChange, patience));
  EXPECT_TRUE(SignalledWithin(crossChange, patience));
  const std::vector<std::vector<std::uint8_t>> requests = peer.Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[0], (std::vector<std::uint8_t>{0x2A, 0x8F})) << "the main sensor first";
  for (std::size_t i = 1; i < requests.size(); ++i)
    EXPECT_NE(requests[i][0], requests[i - 1][0]) << "the addresses alternate";
  EXPECT_EQ(peer.Malformed(), 0u);
  EXPECT_TRUE(pair->CloseComms());
  EXPECT_EQ(pair->ControlCommsState(), COMMS_DISCONNECTED);
  EXPECT_FALSE(pair->StoppedLate());
}

TEST_F(BusPeerTest, BadAnswersReportNothing)
{
  const struct {
    const char* name;
    std::int16_t count;
    Rs485Peer::Mode mode;
  } cases[] = {
      {"wrong check byte", 1200, Rs485Peer::Mode::BadCheck},
      {"two bytes only", 1200, Rs485Peer::Mode::Short},
      {"no answer", 1200, Rs485Peer::Mode::Silent},
      {"the no-reading count", -32768, Rs485Peer::Mode::Normal},
  };
  for (const auto& c : cases) {
    // The main sensor answers well throughout: its reports show the polls go on.
    peer.SetAnswer(42, 400);
    peer.SetAnswer(10, c.count, c.mode);
    ASSERT_TRUE(pair->OpenComms()) << c.name;
    const std::size_t asked = peer.RequestsFor(10);
    ASSERT_TRUE(WaitForQuickly([&] { return peer.RequestsFor(10) >= asked + 5 && Slope(main) == 0.1; },
                               kCommsPatience, std::chrono::milliseconds(1)))
        << c.name;
    EXPECT_EQ(Slope(cross), 0.0) << c.name;
    EXPECT_FALSE(Signalled(crossChange)) << c.name;
    pair->CloseComms();
  }
  // A good answer after the bad ones is read: the bad ones left nothing behind.
  peer.SetAnswer(10, 2000);
  ASSERT_TRUE(pair->OpenComms());
  ASSERT_TRUE(
      WaitForQuickly([&] { return Slope(cross) == 0.5; }, kCommsPatience, std::chrono::milliseconds(1)));
}

} // namespace halvextest
