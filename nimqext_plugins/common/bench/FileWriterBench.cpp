// The comma-separated report writer on an export-sized file, 200,000 records of six values (the
// date, time, machine and position of a recorded state), against a plain writer of the same
// bytes: the values joined into a UTF-8 line and written with the C library's buffered stream,
// synced and closed. The two run turn about in each round, so that a busy machine weighs on both
// alike; the bench prints the frame's time over the plain writer's, as the ratio of the medians
// and of the minima of the rounds.
#include "nimqext_plugins/common/FileWriter.h"
#include "platform/base/Utf8.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kRecords = 200000;

std::vector<std::vector<CString>> Records()
{
  std::vector<std::vector<CString>> records;
  records.reserve(kRecords);
  wchar_t text[64];
  for (int i = 0; i < kRecords; ++i) {
    std::vector<CString> values;
    std::swprintf(text, 64, L"%02d.05.2024", 1 + i / 28800);
    values.emplace_back(text);
    std::swprintf(text, 64, L"%02d:%02d:%02d", 6 + (i / 3600) % 8, (i / 60) % 60, i % 60);
    values.emplace_back(text);
    values.emplace_back(i % 3 == 0 ? L"Dozer 12" : L"Grader 14");
    std::swprintf(text, 64, L"%.3f", 512340.125 + i * 0.25);
    values.emplace_back(text);
    std::swprintf(text, 64, L"%.3f", 6123400.5 - i * 0.125);
    values.emplace_back(text);
    std::swprintf(text, 64, L"%.3f", 102.447 + (i % 100) * 0.01);
    values.emplace_back(text);
    records.push_back(std::move(values));
  }
  return records;
}

double FrameWriter(const std::vector<std::vector<CString>>& records, const fs::path& path)
{
  const auto start = Clock::now();
  NIMQ_PLUGIN_NS::FileWriter_csv writer;
  if (!writer.Open(CString(path.wstring().c_str())))
    std::abort();
  for (const auto& record : records) {
    if (!writer.WriteRecord(record))
      std::abort();
  }
  if (!writer.Close())
    std::abort();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double PlainWriter(const std::vector<std::vector<CString>>& records, const fs::path& path)
{
  const auto start = Clock::now();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    std::abort();
  std::fwrite("\xEF\xBB\xBF", 1, 3, file);
  std::string line;
  for (const auto& record : records) {
    line.clear();
    for (std::size_t i = 0; i < record.size(); ++i) {
      if (i > 0)
        line += ',';
      line += platform::ToUtf8(record[i].GetString(), static_cast<std::size_t>(record[i].GetLength()));
    }
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), file);
  }
  if (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0 || std::fclose(file) != 0)
    std::abort();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_CsvWriterVsPlainWriter(benchmark::State& state)
{
  const std::vector<std::vector<CString>> records = Records();
  std::string pattern = (fs::temp_directory_path() / "frame-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    std::abort();
  const fs::path folder = pattern;
  std::vector<double> frame, plain;
  for (auto _ : state) {
    frame.push_back(FrameWriter(records, folder / "frame.csv"));
    plain.push_back(PlainWriter(records, folder / "plain.csv"));
  }
  if (fs::file_size(folder / "frame.csv") != fs::file_size(folder / "plain.csv"))
    state.SkipWithError("the two writers wrote different files");
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  state.counters["frame ms (median)"] = 1e3 * Median(frame);
  state.counters["plain ms (median)"] = 1e3 * Median(plain);
  state.counters["frame/plain median"] = Median(frame) / Median(plain);
  state.counters["frame/plain min"] =
      *std::min_element(frame.begin(), frame.end()) / *std::min_element(plain.begin(), plain.end());
}
BENCHMARK(BM_CsvWriterVsPlainWriter)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
