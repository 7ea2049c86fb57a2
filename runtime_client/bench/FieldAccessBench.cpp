// The output port's field reads against the plain copies they stand for, measured in the same
// run as interleaved pairs (one a benchmark iteration), each side of a pair the fastest of three
// back-to-back runs; the min and median of the pairs' ratios are printed (1 would be as fast as
// the copy). GetFieldDouble reads one float64 field by name against its 8-byte copy.
// DatagramThreeFields and DatagramThreeFieldsByName take a whole position datagram through the
// stream, the port and its handler, which reads three coordinates (through resolved fields, or by
// name as the machine's receivers do), against copying the record and its three coordinates out
// by hand.
#include "runtime_client/DataPorts.h"
#include "runtime_client/DataTypeSpecLoader.h"
#include "runtime_client/RestClient.h"
#include "runtime_client/UdpDataStreams.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

// Seconds of the fastest of a few back-to-back runs of `run`: a run the scheduler interrupts is
// dropped instead of skewing the ratio of its pair.
template <class Run> double FastestOf(Run&& run)
{
  double best = 0;
  for (int r = 0; r < 3; ++r) {
    const auto t = Clock::now();
    run();
    const double seconds = std::chrono::duration<double>(Clock::now() - t).count();
    best = r == 0 ? seconds : std::min(best, seconds);
  }
  return best;
}

// Times `path` (one pass: a datagram, a read) against `reference` (that pass's copy) over
// interleaved pairs, one pair per benchmark iteration, and prints the min and median of their
// ratios as "<what>/copy min" and "median", and the median times of a pass as "<what> ns" and
// "copy ns".
template <class Path, class Reference>
void RatioAgainstCopy(benchmark::State& state, const std::string& what, Path&& path, Reference&& reference)
{
  constexpr int kPasses = 1 << 12;
  std::vector<double> ratios, paths, copies;
  bool pathFirst = true;
  for (auto _ : state) {
    const auto timePath = [&] {
      return FastestOf([&] {
        for (int i = 0; i < kPasses; ++i)
          path();
      });
    };
    const auto timeCopy = [&] {
      return FastestOf([&] {
        for (int i = 0; i < kPasses; ++i)
          reference();
      });
    };
    // The order alternates so that neither side always runs on a warmer cache.
    double p = 0, c = 0;
    if (pathFirst) {
      p = timePath();
      c = timeCopy();
    } else {
      c = timeCopy();
      p = timePath();
    }
    pathFirst = !pathFirst;
    ratios.push_back(p / c);
    paths.push_back(p / kPasses * 1e9);
    copies.push_back(c / kPasses * 1e9);
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters[what + "/copy min"] = ratios.front();
  state.counters[what + "/copy median"] = ratios[ratios.size() / 2];
  std::sort(paths.begin(), paths.end());
  std::sort(copies.begin(), copies.end());
  state.counters[what + " ns"] = paths[paths.size() / 2];
  state.counters["copy ns"] = copies[copies.size() / 2];
}

// One float64 field read by name out of the port's latest record, against its 8-byte copy.
void GetFieldDouble(benchmark::State& state)
{
  McLib::OutputPort port("localPositionOutput");
  port.SetDataType(kPosition);
  port.PushData(Record());
  port.GetField<double>("z"); // makes and keeps the loader
  const McLib::Record record = Record();
  RatioAgainstCopy(
      state, "read", [&] { benchmark::DoNotOptimize(port.GetField<double>("z")); },
      [&] {
        double z;
        benchmark::DoNotOptimize(record.data());
        std::memcpy(&z, record.data() + kZ, 8);
        benchmark::DoNotOptimize(z);
      });
}
BENCHMARK(GetFieldDouble)->Iterations(31);

} // namespace

namespace {

// The position record of the runtime's 49-byte datagram: header (6), record (41), CRC (2).
const char* const kPositionRecord =
    R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "x", "type": "float64"}, {"name": "y", "type": "float64"}, {"name": "z", "type": "float64"},
  {"name": "quality", "type": "float64"}])";
constexpr std::size_t kRecordBytes = 8 + 1 + 4 * 8;
constexpr std::size_t kDatagramBytes = 6 + kRecordBytes + 2;

std::vector<std::uint8_t> PositionDatagram()
{
  std::vector<std::uint8_t> d(kDatagramBytes, 0);
  d[0] = d[1] = 0xA5;
  d[4] = static_cast<std::uint8_t>(kRecordBytes);
  const double xyz[3] = {1000.5, 2000.25, 412.125};
  std::memcpy(d.data() + 6 + 9, xyz, sizeof xyz);
  return d;
}

// The runtime as the stream sees it: one port listed under data id 5, of the position type.
struct StubRuntime : rest::IClient, McLib::IDataTypeSpecLoader, McLib::IOutputPortResolver {
  rest::Response Get(const std::string&) override
  {
    return {200, R"({"gnss.localPositionOutput": {"type": "Position", "data_id": 5}})", {}};
  }
  rest::Response Put(const std::string&, const std::string&) override { return {200, "", {}}; }
  rest::Response Post(const std::string&, const std::string&) override { return {200, "", {}}; }
  rest::Response Delete(const std::string&) override { return {200, "", {}}; }
  std::string Load(const std::string&) override { return kPositionRecord; }
  McLib::OutputPort* Resolve(const std::string&) override { return &port; }
  McLib::OutputPort port{"localPositionOutput"};
};

// One received position datagram and its stand-in: the stream routes it by its data id to the
// port, which keeps it and calls its handler; the reference copies the record out of the
// datagram and the three coordinates out of that by hand.
class DatagramPath {
public:
  DatagramPath() : m_streams("bench", &m_runtime, &m_runtime, &m_runtime)
  {
    m_registered = m_streams.SetDestination(7001);
    m_datagram[14] = 5;
  }
  bool Registered() const { return m_registered; }
  McLib::OutputPort& Port() { return m_runtime.port; }
  void Receive()
  {
    benchmark::DoNotOptimize(m_datagram.data());
    m_streams.HandleDatagram(m_datagram.data(), m_datagram.size());
  }
  void Copy()
  {
    benchmark::DoNotOptimize(m_datagram.data());
    std::memcpy(m_copy.data(), m_datagram.data() + 6, kRecordBytes + 2);
    double v[3];
    std::memcpy(v, m_copy.data() + 9, sizeof v);
    benchmark::DoNotOptimize(v[0] + v[1] + v[2]);
  }

private:
  StubRuntime m_runtime;
  McLib::UdpDataStreams m_streams;
  bool m_registered = false;
  std::vector<std::uint8_t> m_datagram = PositionDatagram();
  std::vector<std::uint8_t> m_copy = std::vector<std::uint8_t>(kRecordBytes + 2);
};

void CheckRead(benchmark::State& state, double x, double y, double z)
{
  if (x != 1000.5 || y != 2000.25 || z != 412.125)
    state.SkipWithError("the handler read other values");
}

// The handler reads the three coordinates through resolved fields under one reading.
void DatagramThreeFields(benchmark::State& state)
{
  DatagramPath path;
  if (!path.Registered()) {
    state.SkipWithError("the stream did not register its port");
    return;
  }
  McLib::OutputPort& port = path.Port();
  McLib::PortField<double> fx("x"), fy("y"), fz("z");
  double x = 0, y = 0, z = 0;
  auto listener = port.ConnectUpdated([&] {
    McLib::OutputPort::Reading reading(port);
    x = reading.Get(fx);
    y = reading.Get(fy);
    z = reading.Get(fz);
  });
  RatioAgainstCopy(
      state, "datagram",
      [&] {
        path.Receive();
        benchmark::DoNotOptimize(x + y + z);
      },
      [&] { path.Copy(); });
  CheckRead(state, x, y, z);
}
BENCHMARK(DatagramThreeFields)->Iterations(31);

// The handler reads as the machine's receivers do: whether the port holds a record, then the
// three coordinates by name, one call each.
void DatagramThreeFieldsByName(benchmark::State& state)
{
  DatagramPath path;
  if (!path.Registered()) {
    state.SkipWithError("the stream did not register its port");
    return;
  }
  McLib::OutputPort& port = path.Port();
  double x = 0, y = 0, z = 0;
  auto listener = port.ConnectUpdated([&] {
    if (!port.HasData())
      return;
    x = port.GetField<double>("x");
    y = port.GetField<double>("y");
    z = port.GetField<double>("z");
  });
  RatioAgainstCopy(
      state, "datagram",
      [&] {
        path.Receive();
        benchmark::DoNotOptimize(x + y + z);
      },
      [&] { path.Copy(); });
  CheckRead(state, x, y, z);
}
BENCHMARK(DatagramThreeFieldsByName)->Iterations(31);

} // namespace
