// AsphaltCompactorSensorSimulator: the readings' waves.
#include "rigvane/compactors/AsphaltCompactorSensorSimulator.h"

#include "dovrel/sensor/SensorClock.h"

#include <cmath>
#include <mutex>

namespace {

// One reading's wave: mean + swing * cos(2 pi t / period), t in seconds since the first advance.
struct Wave {
  vendrak::CAsphaltCompactionSensor::Quantity quantity;
  double mean;
  double swing;
  double period; // seconds
};

constexpr Wave kWaves[] = {
    {vendrak::CAsphaltCompactionSensor::Temperature, 120.0, 10.0, 40.0},
    {vendrak::CAsphaltCompactionSensor::Compaction, 150.0, 10.0, 60.0},
    {vendrak::CAsphaltCompactionSensor::Frequency, 35.0, 5.0, 30.0},
    {vendrak::CAsphaltCompactionSensor::Amplitude, 3.0, 1.0, 50.0},
};

constexpr double kTwoPi = 6.283185307179586;
// A file time counts in steps of 100 ns, so ten million make a second.
constexpr double kFileTimeUnitsPerSecond = 10000000.0;
constexpr std::uint64_t kFileTimeUnitsPerMs = 10000;

} // namespace

AsphaltCompactorSensorSimulator::AsphaltCompactorSensorSimulator(HANDLE dataEvent, FileTimeFn now)
    : m_now(std::move(now))
{
  // Held across all the stores, so that code taking the same lock never sees a half-filled set of
  // readings.
  std::lock_guard<std::recursive_mutex> hold(InterfaceLock());
  for (const Wave& wave : kWaves)
    StoreQuantity(wave.quantity, static_cast<float>(wave.mean), true, true);
  StoreQuantity(Speed, 0.0f, false, false);
  StoreQuantity(RearTemperature, 0.0f, false, false);
  StoreQuantity(Jump, 0.0f, false, false);
  StoreForward(true, true, true);
  SetDataEventHandle(dataEvent);
}

std::uint64_t AsphaltCompactorSensorSimulator::Now() const
{
  // Only differences between two results are used, so the clock's epoch does not matter, but an
  // injected source must count in the same 100-ns units.
  return m_now ? m_now() : CSensorClock::System().JavaTime() * kFileTimeUnitsPerMs;
}

void AsphaltCompactorSensorSimulator::AdvanceSimulation()
{
  const std::uint64_t now = Now();
  {
    std::lock_guard<std::recursive_mutex> hold(InterfaceLock());
    if (m_start == 0) {
      // The cosine starts at its peak, so the second call can jump: temperature reads 120 here and
      // close to 130 just afterwards.
      m_start = now;
      for (const Wave& wave : kWaves)
        StoreQuantity(wave.quantity, static_cast<float>(wave.mean), true, true);
    } else {
      // A clock set back counts as no time passed.
      const std::uint64_t elapsed = now > m_start ? now - m_start : 0;
      // The period is divided out per wave below: 200,000,000 units are 20 s, half of
      // temperature's 40 s, so the cosine is -1 and the reading 110.
      const double phase = static_cast<double>(elapsed) / kFileTimeUnitsPerSecond * kTwoPi;
      for (const Wave& wave : kWaves)
        StoreQuantity(wave.quantity,
                      static_cast<float>(wave.mean + wave.swing * std::cos(phase / wave.period)), true, true);
    }
  }
  // Called after the block has released its hold on the lock, once all four waves are stored.
  NotifyData();
}
