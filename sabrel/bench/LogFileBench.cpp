// Writing 100,000 grid "$GPS" records through the position log against a reference measured in
// the same run: plain write calls of the same bytes, in the same number of calls (the tag, the
// fields and the line break of each record), to a file opened the same way. The ratio is the
// cost of formatting and locking per record.
#include "pemrin/QuantityUnits.h"
#include "platform/base/File.h"
#include "platform/base/Handle.h"
#include "platform/base/Path.h"
#include "sabrel/LogFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRecords = 100'000;

double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

class BenchUnits : public CQuantityUnits {
public:
  BenchUnits() = default;
};

std::wstring TempPath(const char* name)
{
  return platform::PathFromUtf8((std::filesystem::temp_directory_path() / name).string());
}

void BM_GPSRecordsVsPlainWrites(benchmark::State& state)
{
  BenchUnits units;
  const std::wstring logPath = TempPath("sabrel_bench.log"), plainPath = TempPath("sabrel_bench_plain.log");
  const CString name(L"Implement Right");
  double logged = 0, plain = 0;
  for (auto _ : state) {
    CLogFile log(&units);
    log.Open(logPath.c_str(), 1, 0);
    auto t = Clock::now();
    for (int i = 0; i < kRecords; ++i)
      log.WriteGPSPosNEZ(1500 + i, 1000.5 + i, 2000.25, 30.125, 4, 9, 0.012, 1.23, name, 1);
    logged += Seconds(t);
    log.Close();

    // The same three pieces per record, already made, written with one call each.
    const std::string tag = "$GPS ", fields = "1500 4 9 1000.500000 2000.250000 30.125000 0.012000 1.2 Implement Right",
                      end = "\r\n";
    HANDLE file = CreateFileW(plainPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    t = Clock::now();
    for (int i = 0; i < kRecords; ++i) {
      WriteFile(file, tag.data(), static_cast<DWORD>(tag.size()), &written, nullptr);
      WriteFile(file, fields.data(), static_cast<DWORD>(fields.size()), &written, nullptr);
      WriteFile(file, end.data(), static_cast<DWORD>(end.size()), &written, nullptr);
    }
    plain += Seconds(t);
    CloseHandle(file);
  }
  state.counters["records"] = kRecords;
  state.counters["log/plain"] = logged / plain;
  std::filesystem::remove(platform::PathToUtf8(logPath));
  std::filesystem::remove(platform::PathToUtf8(plainPath));
}
BENCHMARK(BM_GPSRecordsVsPlainWrites)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
