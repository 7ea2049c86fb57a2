// Reading a float64 field of a received record through the output port's cached loader, against
// the plain 8-byte copy out of the record that it stands for, measured in the same run. Each
// benchmark reads one field per iteration; "cost_vs_copy" is the port read's time over the
// copy's (1 would be as fast as the copy).
#include "runtime_client/DataPorts.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

const char* const kPosition =
    R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "x", "type": "float64"}, {"name": "y", "type": "float64"}, {"name": "z", "type": "float64"}])";
constexpr std::size_t kZ = 8 + 1 + 8 + 8;

McLib::Record Record()
{
  McLib::Record record(8 + 1 + 24, 0);
  const double z = 412.25;
  std::memcpy(record.data() + kZ, &z, 8);
  return record;
}

// Seconds per read of the plain copy, measured with the same loop shape.
double CopySeconds(const McLib::Record& record)
{
  constexpr int kReads = 1 << 22;
  double sum = 0;
  const auto start = Clock::now();
  for (int i = 0; i < kReads; ++i) {
    double z;
    benchmark::DoNotOptimize(record.data());
    std::memcpy(&z, record.data() + kZ, 8);
    sum += z;
  }
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double>(Clock::now() - start).count() / kReads;
}

void GetFieldDouble(benchmark::State& state)
{
  McLib::OutputPort port("localPositionOutput");
  port.SetDataType(kPosition);
  port.PushData(Record());
  port.GetField<double>("z"); // makes and caches the loader
  const double reference = CopySeconds(Record());
  const auto start = Clock::now();
  for (auto _ : state)
    benchmark::DoNotOptimize(port.GetField<double>("z"));
  const double perRead =
      std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(state.iterations());
  state.counters["cost_vs_copy"] = perRead / reference;
}
BENCHMARK(GetFieldDouble);

void CopyDouble(benchmark::State& state)
{
  const McLib::Record record = Record();
  for (auto _ : state) {
    double z;
    benchmark::DoNotOptimize(record.data());
    std::memcpy(&z, record.data() + kZ, 8);
    benchmark::DoNotOptimize(z);
  }
}
BENCHMARK(CopyDouble);

} // namespace
