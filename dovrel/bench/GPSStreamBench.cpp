// Decoding a long simulated receiver stream (ten navigation messages per epoch at 10 Hz: the
// framing, the checks and the driver's handlers with their locks and notification) against
// copying the same bytes, measured in the same run. The ratio is what decoding costs in copies of
// the stream.
#include "dovrel/gnss/GPS.h"
#include "pemrin/XMLMachineFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class BenchGPS : public CGPS {
public:
  using CGPS::CGPS;
  void Force(CommsState state) { SetGPSCommsState(state); }
};

template <typename T> std::string Bytes(T value)
{
  std::string s(sizeof value, '\0');
  std::memcpy(s.data(), &value, sizeof value);
  return s;
}

std::string Message(const char* id, const std::string& record)
{
  char head[8];
  std::snprintf(head, sizeof head, "%s%03X", id, static_cast<unsigned>(record.size() + 1));
  std::string m = head + record;
  m += static_cast<char>(gps_JCheckSum(reinterpret_cast<const std::uint8_t*>(m.data()), m.size()));
  return m;
}

// `epochs` epochs of the high-rate message set.
std::string Stream(int epochs)
{
  std::string out;
  for (int e = 0; e < epochs; ++e) {
    const std::uint32_t tow = 345600000u + 100u * static_cast<std::uint32_t>(e);
    out += Message("~~", Bytes<std::uint32_t>(tow % 86400000u));
    out += Message("PG", Bytes(0.9 + e * 1e-9) + Bytes(0.2) + Bytes(120.5) + Bytes(0.01f) + std::string(1, '\4'));
    out += Message("SG", Bytes(0.012f) + Bytes(0.02f) + Bytes(0.01f) + Bytes(0.02f) + std::string(1, '\4'));
    out += Message("DP", Bytes(0.9f) + Bytes(1.2f) + Bytes(0.7f) + std::string(1, '\4'));
    const char xs[13] = {3, 4, 0x0B, 3, 10, 11, 9, 7, 8, 6, 5, 6, 4};
    out += Message("XS", std::string(xs, 13));
    out += Message("VG", Bytes(0.3f) + Bytes(0.4f) + Bytes(0.0f) + Bytes(0.05f) + std::string(1, '\4'));
    out += Message("SP", std::string(40, '\1') + std::string(1, '\4'));
    out += Message("GT", Bytes(tow) + Bytes<std::uint16_t>(1015));
    out += "$GPGGA,skipped by the framing*00\r\n";
  }
  return out;
}

void BM_DecodeStreamVsCopy(benchmark::State& state)
{
  CXMLMachineFile file;
  file.NewDocument();
  file.CreateHeader(XMLMachine{});
  XMLGPS record;
  record.Name = L"Bench";
  file.CreateRecord(record);
  BenchGPS gps(L"Bench", file, nullptr);
  gps.Force(COMMS_CONNECTED);
  const std::string stream = Stream(2000);
  std::vector<char> copy(stream.size());
  double decode = 0.0, copying = 0.0;
  for (auto _ : state) {
    auto t = Clock::now();
    std::size_t at = 0;
    CJMessageFramer framer([&](std::uint8_t* into, int count) {
      const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), stream.size() - at);
      std::memcpy(into, stream.data() + at, n);
      at += n;
      return static_cast<int>(n);
    });
    for (;;) {
      const CJMessageFramer::Result r = framer.ReadNext();
      if (r == CJMessageFramer::Result::Message)
        gps.ParseJGPSData(framer.MutableBuffer(), framer.MutableBuffer() + framer.Received(), framer.Length());
      else if (r != CJMessageFramer::Result::Nmea)
        break;
    }
    decode += std::chrono::duration<double>(Clock::now() - t).count();

    t = Clock::now();
    std::memcpy(copy.data(), stream.data(), stream.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    copying += std::chrono::duration<double>(Clock::now() - t).count();
  }
  gps.Force(COMMS_DISCONNECTED);
  state.counters["decode/copy"] = decode / copying;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_DecodeStreamVsCopy)->Iterations(20);

} // namespace
