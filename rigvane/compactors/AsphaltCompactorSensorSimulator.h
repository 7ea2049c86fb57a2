// AsphaltCompactorSensorSimulator: the compaction sensor of a simulated asphalt compactor. Its
// readings follow slow cosine waves around typical asphalt values: compaction 150 +- 10 over
// 60 s, mat temperature 120 +- 10 over 40 s, vibration frequency 35 +- 5 Hz over 30 s and
// amplitude 3 +- 1 mm over 50 s; speed is not reported (the simulated receiver gives it) and
// the direction reads forward. The compactor advances it on its event thread.
#pragma once

#include "dovrel/vendrak/CompactionSensor.h"

#include <cstdint>
#include <functional>
#include <string>

class AsphaltCompactorSensorSimulator : public vendrak::CAsphaltCompactionSensor {
public:
  // The time source in 100-ns units (a file time); the system's time when none is given.
  using FileTimeFn = std::function<std::uint64_t()>;

  // `dataEvent` (none: null) is signalled after every advance.
  explicit AsphaltCompactorSensorSimulator(HANDLE dataEvent, FileTimeFn now = {});

  std::uint8_t GetSensorID() const override { return 123; }
  std::uint64_t GetCaps() const override { return 4096; }
  const std::string& GetName() const override { return m_name; }
  bool IsOnline() override { return true; }
  void SetSensorInUse() override {}

  // New readings for the time now: the means at the first call, the waves from then on; then
  // the listeners hear of them and the data event is signalled.
  void AdvanceSimulation();

private:
  std::uint64_t Now() const;

  std::string m_name = "simulated compactor sensor";
  FileTimeFn m_now;
  std::uint64_t m_start = 0; // the first advance; 0 before it
};
