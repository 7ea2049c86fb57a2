// The line readers over a platform file (ReadLine of 8-bit text, Read1Line, and ReadUnicodeString
// of UTF-16 text) against std::getline on a buffered stream over the same file, each over one
// 50 MB generated text file in the same run. The ratios are the cost of reading through a block
// per call and giving its rest back with a seek, and of making each line a wide string.
#include "orbisk/ieObjects/IEFileText.h"

#include "tessam/bench/ThreadCpuClock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The thread's CPU time: a machine shared with other work leaves out the waits for a core.
using Clock = benchclock::ThreadCpuClock;
using IEUtils::Text;

double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// Lines of points as a survey export writes them, CR LF ended.
std::filesystem::path WriteLines(std::size_t bytes)
{
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("orbisk-lines-bench-" + std::to_string(getpid()) + ".txt");
  std::ofstream out(path, std::ios::binary);
  char line[96];
  for (std::size_t written = 0, i = 0; written < bytes; ++i) {
    const int length = std::snprintf(line, sizeof line, "P%zu,%zu.%03zu,%zu.250,%zu.125,CODE%zu\r\n", i,
                                     500000 + i % 9973, i % 1000, 4000000 + i % 7919, 100 + i % 97, i % 13);
    out.write(line, length);
    written += static_cast<std::size_t>(length);
  }
  return path;
}

// The same lines as UTF-16 (little-endian) text of about `bytes` bytes.
std::filesystem::path WriteUnicodeLines(const std::filesystem::path& lines, std::size_t bytes)
{
  std::filesystem::path path = lines;
  path.replace_extension(".utf16");
  std::ifstream in(lines, std::ios::binary);
  std::ofstream out(path, std::ios::binary);
  std::string wide;
  for (char c; wide.size() < bytes && in.get(c);) {
    wide.push_back(c);
    wide.push_back('\0');
  }
  out.write(wide.data(), static_cast<std::streamsize>(wide.size()));
  return path;
}

std::size_t GetlineCount(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::string plain;
  std::size_t count = 0;
  while (std::getline(in, plain))
    ++count;
  return count;
}

template <class ReadOne> std::size_t ReaderCount(const std::filesystem::path& path, ReadOne readOne)
{
  CFile file;
  if (!file.Open(path.wstring().c_str(), CFile::modeRead))
    return 0;
  Text line;
  std::size_t count = 0;
  while (readOne(file, line))
    ++count;
  return count;
}

void BM_LineReadersVsGetline(benchmark::State& state)
{
  const std::filesystem::path path = WriteLines(50'000'000);
  double readLine = 0, read1Line = 0, getline = 0;
  std::size_t lines = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    lines = ReaderCount(path,
                        [](CFile& file, Text& line) { return IEUtils::ReadLine(file, line, false, false); });
    readLine += Seconds(t);

    t = Clock::now();
    benchmark::DoNotOptimize(
        ReaderCount(path, [](CFile& file, Text& line) { return IEUtils::Read1Line(file, line); }));
    read1Line += Seconds(t);

    t = Clock::now();
    benchmark::DoNotOptimize(GetlineCount(path));
    getline += Seconds(t);
  }
  std::filesystem::remove(path);
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["ReadLine/getline"] = readLine / getline;
  state.counters["Read1Line/getline"] = read1Line / getline;
}
BENCHMARK(BM_LineReadersVsGetline)->Unit(benchmark::kMillisecond)->Iterations(2);

// ReadUnicodeString into a line buffer against std::getline splitting the same UTF-16 bytes at
// each LF byte.
void BM_UnicodeReaderVsGetline(benchmark::State& state)
{
  const std::filesystem::path eight = WriteLines(25'000'000);
  const std::filesystem::path path = WriteUnicodeLines(eight, 50'000'000);
  std::filesystem::remove(eight);
  double unicode = 0, getline = 0;
  std::size_t lines = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    {
      CFile file;
      if (file.Open(path.wstring().c_str(), CFile::modeRead)) {
        wchar_t buffer[257];
        lines = 0;
        while (IEUtils::ReadUnicodeString(file, buffer, 256, false))
          ++lines;
      }
    }
    unicode += Seconds(t);

    t = Clock::now();
    benchmark::DoNotOptimize(GetlineCount(path));
    getline += Seconds(t);
  }
  std::filesystem::remove(path);
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["ReadUnicodeString/getline"] = unicode / getline;
}
BENCHMARK(BM_UnicodeReaderVsGetline)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
