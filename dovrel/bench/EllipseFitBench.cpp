// What the compass calibration's fit costs against the compass's work per reading: one fit of
// 1,000 magnetometer samples, and as the reference 1,000 readings through the heading
// computation (levelling, corrections, heading, calibration step while idle), both in this run.
// The ratio printed is fit / 1,000 readings: how many readings' worth of time the sensor thread
// spends when the circle closes.
#include "dovrel/compass/MathUtilities.h"
#include "dovrel/compass/TnrCompass.h"
#include "pemrin/XMLMachineFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

namespace {

struct Samples {
  std::vector<double> x, y;
};

Samples Turn(int count)
{
  std::mt19937 random(3);
  std::uniform_real_distribution<double> noise(-2.0, 2.0);
  Samples s;
  for (int i = 0; i < count; ++i) {
    const double t = 2 * std::numbers::pi * i / count;
    const double u = 750 * std::cos(t), v = 480 * std::sin(t);
    s.x.push_back(-350 + u * std::cos(0.44) - v * std::sin(0.44) + noise(random));
    s.y.push_back(220 + u * std::sin(0.44) + v * std::cos(0.44) + noise(random));
  }
  return s;
}

class BenchCompass : public CTnrCompass {
public:
  explicit BenchCompass(CXMLMachineFile& file) : CTnrCompass(file) {}
  void Reading(double x, double y) { CalibrateData(0.01, -0.02, x, y, 300.0); }
};

CXMLMachineFile& File()
{
  static CXMLMachineFile file;
  static const bool made = file.NewDocument();
  (void)made;
  return file;
}

const Samples& Thousand()
{
  static const Samples samples = Turn(1000);
  return samples;
}

void FitThousandSamples(benchmark::State& state)
{
  const Samples& s = Thousand();
  for (auto _ : state)
    benchmark::DoNotOptimize(MathUtilities::FitEllipse(s.x, s.y));
}
BENCHMARK(FitThousandSamples);

void ThousandReadings(benchmark::State& state)
{
  BenchCompass compass(File());
  const Samples& s = Thousand();
  for (auto _ : state)
    for (std::size_t i = 0; i < s.x.size(); ++i)
      compass.Reading(s.x[i], s.y[i]);
}
BENCHMARK(ThousandReadings);

// The ratio of the two, measured here again side by side.
void FitAgainstReadings(benchmark::State& state)
{
  BenchCompass compass(File());
  const Samples& s = Thousand();
  using Clock = std::chrono::steady_clock;
  double fit = 0, readings = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(MathUtilities::FitEllipse(s.x, s.y));
    const auto middle = Clock::now();
    for (std::size_t i = 0; i < s.x.size(); ++i)
      compass.Reading(s.x[i], s.y[i]);
    const auto end = Clock::now();
    fit += std::chrono::duration<double>(middle - start).count();
    readings += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["fit/1000 readings"] = readings > 0 ? fit / readings : 0;
}
BENCHMARK(FitAgainstReadings);

} // namespace
