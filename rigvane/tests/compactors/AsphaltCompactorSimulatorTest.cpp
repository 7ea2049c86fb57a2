// The simulated compactor: the receiver and the compaction sensor replaced, the simulated
// readings' waves on the machine's clock, and the position passes that advance them.
#include "rigvane/tests/compactors/AsphaltCompactorTestSupport.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/tests/support/hub/HubFactory.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "rigvane/compactors/AsphaltCompactorSensorSimulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace {

using compactortest::CompactorFile;
using compactortest::CompactorFileSpec;
using compactortest::TestCompactor;

constexpr double kPi = 3.141592653589793;

// The machine's clock: the time the test sets; the GNSS simulator's ticks are held (its waits
// of the tick's length end only when it is stopped).
class HeldClock : public CSensorClock {
public:
  // Wait recognises the GNSS simulator's tick waits by this length, so it has to stay equal to the
  // TickMs handed over in the simulator's seams.
  static constexpr DWORD kTickMs = 777;
  ULONGLONG JavaTime() const override { return ms.load(); }
  DWORD TickCount() const override { return static_cast<DWORD>(ms.load()); }
  // A wait of exactly kTickMs becomes infinite and ends when its event is signalled. A wait of
  // another length becomes a poll that returns at once, so no real time passes in a test. Results
  // other than WAIT_OBJECT_0 are folded into WAIT_TIMEOUT.
  DWORD Wait(HANDLE event, DWORD wait) const override
  {
    return ::WaitForSingleObject(event, wait == kTickMs ? INFINITE : 0) == WAIT_OBJECT_0 ? WAIT_OBJECT_0
                                                                                         : WAIT_TIMEOUT;
  }
  // Milliseconds, moved on by the tests: adding 30000 is half a minute. TickCount keeps just the
  // low 32 bits of it.
  std::atomic<ULONGLONG> ms{1700000000000ull};
};

// A compactor of the sensor input `input`, on the test's clock, its hub on loopback (a machine
// on the hub input asks the process's hub factory for its compaction sensor).
struct SimulatedCompactor {
  explicit SimulatedCompactor(const wchar_t* input)
  {
    // The factory instance has to go before the test's settings are put in, and both steps come
    // before the compactor is built, since its constructor may already ask the factory for the
    // hub's sensor.
    vendrak::CSensorFactory::DestroyInstance();
    vendrak::CSensorFactory::SetInstanceSettings(vendraktest::FastSettings(now));
    CompactorFileSpec spec;
    spec.sensorInput = input;
    file = CompactorFile(spec);
    XMLVendrak hub;
    hub.IpAddr = L"127.0.0.1";
    hub.TcpPort = 1;
    hub.UdpPort = 1;
    // The hub record must be in the file before the compactor is constructed from it.
    file->CreateRecord(hub);
    compactor = std::make_unique<TestCompactor>(L"Roller 3", *file);
    // The compactor and its GNSS simulator get the same clock, so one change of clock.ms moves
    // both. This is set up before a test calls StartSimulator.
    compactor->SetEventClock(&clock);
    GPSSimulatorSeams seams;
    seams.Clock = &clock;
    seams.TickMs = HeldClock::kTickMs;
    compactor->SetSimulatorSeams(seams);
  }
  ~SimulatedCompactor()
  {
    // The compactor has to go before the factory, because it may still hold a hub sensor that the
    // factory owns. Left to the member destructors, it would go after this body and so after the
    // factory.
    compactor.reset();
    vendrak::CSensorFactory::DestroyInstance();
  }
  std::atomic<std::int64_t> now{1000};
  HeldClock clock;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<TestCompactor> compactor;
};

TEST(AsphaltCompactorSimulator, TheFirstAdvanceGivesTheMeansAndThenTheWavesSwing)
{
  std::uint64_t now = 5;
  // The time function captures now by reference, so the loop below moves the simulator's time by
  // assigning to the variable. It counts in units of 100 ns.
  AsphaltCompactorSensorSimulator simulator(nullptr, [&] { return now; });
  EXPECT_EQ(simulator.GetSensorID(), 123);
  EXPECT_EQ(simulator.GetCaps(), 4096u);
  EXPECT_EQ(simulator.GetName(), "simulated compactor sensor");
  EXPECT_TRUE(simulator.IsOnline());
  // Both flags start true, so the false results below show that the getters wrote them.
  bool valid = true;
  bool supported = true;
  simulator.GetSpeed(valid, supported);
  EXPECT_FALSE(valid || supported) << "the simulated receiver gives the speed";
  simulator.GetRearTemperature(valid, supported);
  EXPECT_FALSE(valid || supported);
  EXPECT_TRUE(simulator.IsForward(valid, supported));
  EXPECT_TRUE(valid && supported);

  // The waves are 150 + 10 cos(2πt/60), 120 + 10 cos(2πt/40), 35 + 5 cos(2πt/30) and 3 +
  // cos(2πt/50). At 30 s the compaction is half a period in, cos π = -1, giving 140. At 0 s they
  // would give 160, 130, 40 and 4, but the first advance gives the bare means. The step back from
  // 30 s to 20 s shows that a value depends on the time since the start, not on the advance before
  // it.
  const struct {
    double seconds; // since the first advance
    double compaction, temperature, frequency, amplitude;
  } steps[] = {
      {0.0, 150.0, 120.0, 35.0, 3.0},
      {30.0, 140.0, 120.0 + 10.0 * std::cos(30.0 * 2 * kPi / 40.0), 40.0,
       3.0 + std::cos(30.0 * 2 * kPi / 50.0)},
      {20.0, 150.0 + 10.0 * std::cos(20.0 * 2 * kPi / 60.0), 110.0,
       35.0 + 5.0 * std::cos(20.0 * 2 * kPi / 30.0), 3.0 + std::cos(20.0 * 2 * kPi / 50.0)},
      {25.0, 150.0 + 10.0 * std::cos(25.0 * 2 * kPi / 60.0), 120.0 + 10.0 * std::cos(25.0 * 2 * kPi / 40.0),
       37.5, 2.0},
  };
  // The start is 5 and not 0, so the waves must count from the first advance rather than from the
  // clock's zero.
  const std::uint64_t start = now;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.seconds);
    now = start + static_cast<std::uint64_t>(s.seconds * 10000000.0);
    simulator.AdvanceSimulation();
    EXPECT_NEAR(simulator.GetCompaction(valid, supported), s.compaction, 1e-4);
    EXPECT_TRUE(valid && supported);
    EXPECT_NEAR(simulator.GetTemperature(valid, supported), s.temperature, 1e-4);
    EXPECT_NEAR(simulator.GetFrequency(valid, supported), s.frequency, 1e-4);
    EXPECT_NEAR(simulator.GetAmplitude(valid, supported), s.amplitude, 1e-5);
  }
}

TEST(AsphaltCompactorSimulator, AnAdvanceSignalsTheDataEventItWasGiven)
{
  HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  {
    // The event resets itself when a wait succeeds, and it is closed after this block so that it
    // outlives the simulator using it. The clock stands still, so the signal comes from the
    // advance and not from time passing.
    AsphaltCompactorSensorSimulator simulator(event, [] { return std::uint64_t{1}; });
    EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    simulator.AdvanceSimulation();
    EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  }
  ::CloseHandle(event);
}

TEST(AsphaltCompactorSimulator, ThePositionPassesOfASimulatedHubCompactorAdvanceItsSensor)
{
  SimulatedCompactor run(L"Vendrak");
  TestCompactor& c = *run.compactor;
  // Taken before StartSimulator, which puts the simulated sensor in its place. The pointer stays
  // usable because the factory owns the sensor.
  vendrak::CAsphaltCompactionSensor* hubSensor = c.CompactionSensor();
  ASSERT_NE(hubSensor, nullptr);
  ASSERT_TRUE(c.StartSimulator());
  EXPECT_NE(dynamic_cast<CGPSSimulator*>(c.PrimarySensor()), nullptr);
  ASSERT_EQ(c.PositionSensors().size(), 1u);
  EXPECT_EQ(c.PositionSensors()[0], c.PrimarySensor());
  EXPECT_NE(dynamic_cast<AsphaltCompactorSensorSimulator*>(c.CompactionSensor()), nullptr);
  EXPECT_EQ(hubSensor->GetDataEventHandle(), nullptr) << "the hub's sensor no longer wakes the compactor";
  EXPECT_EQ(vendrak::CSensorFactory::Instance().GetAsphaltCompactionSensor(200, false), hubSensor)
      << "the hub's sensor stays the factory's";

  // The first position pass is also the first advance, so it starts the waves and gives their
  // means.
  c.OnPositionSensorChange();
  const struct {
    int quantity;
    double value;
  } first[] = {{ACQ_STIFFNESS, 150.0}, {ACQ_TEMPERATURE, 120.0}, {ACQ_FREQUENCY, 35.0}, {ACQ_AMPLITUDE, 3.0}};
  for (const auto& f : first) {
    EXPECT_NEAR(c.Value(f.quantity), f.value, 1e-4) << f.quantity;
    EXPECT_TRUE(c.Good(f.quantity)) << f.quantity;
  }
  EXPECT_TRUE(c.Good(ACQ_SPEED)) << "the speed comes from the simulated receiver";

  // Thirty seconds is half of the compaction's 60 s wave, so the value falls to 150 - 10 = 140.
  run.clock.ms += 30000;
  c.OnPositionSensorChange();
  EXPECT_NEAR(c.Value(ACQ_STIFFNESS), 140.0, 1e-4);
}

// The simulated sensor is installed on these inputs too, but its four quantities stay without a
// good reading even after a second pass 30 s later. Speed and direction are good because the
// position pass itself supplies them.
TEST(AsphaltCompactorSimulator, AnotherSensorInputNeverAdvancesTheSimulatedSensor)
{
  for (const wchar_t* input : {L"None", L"Dostrel-SLR4"}) {
    SCOPED_TRACE(CStringA(input).GetString());
    SimulatedCompactor run(input);
    TestCompactor& c = *run.compactor;
    ASSERT_TRUE(c.StartSimulator());
    EXPECT_NE(dynamic_cast<AsphaltCompactorSensorSimulator*>(c.CompactionSensor()), nullptr);
    c.OnPositionSensorChange();
    run.clock.ms += 30000;
    c.OnPositionSensorChange();
    for (int q : {ACQ_STIFFNESS, ACQ_TEMPERATURE, ACQ_FREQUENCY, ACQ_AMPLITUDE})
      EXPECT_FALSE(c.Good(q)) << q;
    EXPECT_TRUE(c.Good(ACQ_SPEED));
    EXPECT_TRUE(c.Good(ACQ_DIRECTION));
  }
}

} // namespace
