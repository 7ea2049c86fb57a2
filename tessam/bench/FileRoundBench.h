// One round of a file benchmark, shared by the benchmarks of the surface and project files: the
// object's file written, the same bytes written to a second file (the write reference), the object
// read back, and the copy read into memory twice: into a fresh buffer (the read reference of
// earlier runs, whose time is mostly the fresh memory's first touches) and into a buffer reused
// from round to round (the read reference: the bytes' own cost). Report() gives write/copy,
// read/copy and read/reused, the ratios of the times summed over every round (the thread's CPU
// time, ThreadCpuClock.h). WarmRead() adds a second read on the heap the first one used, once the
// object has let it go: the reader's own time without the first touches of fresh memory, reported
// as warm read/reused with the page faults it still took.
#pragma once

#include "ThreadCpuClock.h"
#include "platform/base/File.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <malloc.h>
#include <sys/resource.h>
#include <string>
#include <string_view>
#include <vector>

namespace filebench {

struct Totals {
  double write = 0, copyOut = 0, read = 0, copyIn = 0, copyReused = 0, bytes = 0;
  double warmRead = 0, warmFaults = 0, warmRounds = 0;
  std::vector<char> reused; // the reused buffer, grown and touched outside the timed reads
};

inline std::vector<char> ReadBytes(const std::wstring& path)
{
  std::vector<char> bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return bytes;
  bytes.resize(GetFileSize(file, nullptr));
  DWORD read = 0;
  if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
    read = 0;
  bytes.resize(read);
  CloseHandle(file);
  return bytes;
}

// Reads the file into `buffer` (at least as large as the file); false when short.
inline bool ReadInto(const std::wstring& path, std::vector<char>& buffer)
{
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  const DWORD size = GetFileSize(file, nullptr);
  DWORD read = 0;
  const bool ok =
      size <= buffer.size() && ReadFile(file, buffer.data(), size, &read, nullptr) && read == size;
  CloseHandle(file);
  return ok;
}

// write() and read() run the object's writer and reader on `path`, copyOut(bytes) writes the bytes
// to `copy`; each returns false on failure, which ends the benchmark with an error.
template <class Write, class CopyOut, class Read>
bool Round(benchmark::State& state, const std::wstring& path, const std::wstring& copy, Write write,
           CopyOut copyOut, Read read, Totals& totals)
{
  using Clock = benchclock::ThreadCpuClock;
  auto since = [](Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); };
  auto t = Clock::now();
  if (!write()) {
    state.SkipWithError("the write failed");
    return false;
  }
  totals.write += since(t);
  std::vector<char> written = ReadBytes(path);
  totals.bytes = static_cast<double>(written.size());
  t = Clock::now();
  if (!copyOut(std::string_view(written.data(), written.size()))) {
    state.SkipWithError("the copy failed");
    return false;
  }
  totals.copyOut += since(t);
  written = {};
  t = Clock::now();
  if (!read()) {
    state.SkipWithError("the read failed");
    return false;
  }
  totals.read += since(t);
  t = Clock::now();
  benchmark::DoNotOptimize(ReadBytes(copy));
  totals.copyIn += since(t);
  if (totals.reused.size() < static_cast<std::size_t>(totals.bytes))
    totals.reused.assign(static_cast<std::size_t>(totals.bytes), 0);
  t = Clock::now();
  if (!ReadInto(copy, totals.reused)) {
    state.SkipWithError("the reused-buffer read failed");
    return false;
  }
  benchmark::DoNotOptimize(totals.reused.data());
  totals.copyReused += since(t);
  return true;
}

// The minor page faults of the calling thread so far.
inline double ThreadPageFaults()
{
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}

// After a Round: release() lets the object's data go and read() reads the file again, untimed,
// on a heap told to keep what is freed (large blocks are otherwise mapped afresh for each read);
// then the data goes again and the timed read finds its memory touched. The heap's defaults are
// set back afterwards and its free memory returned, so later rounds start as the first did.
template <class Release, class Read> bool WarmRead(benchmark::State& state, Release release, Read read, Totals& totals)
{
  using Clock = benchclock::ThreadCpuClock;
  constexpr int kDefaultThreshold = 128 * 1024;
  ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
  ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
  release();
  const bool warmed = read();
  release();
  if (!warmed) {
    state.SkipWithError("the warm read failed");
    return false;
  }
  const double faults = ThreadPageFaults();
  const auto t = Clock::now();
  if (!read()) {
    state.SkipWithError("the warm read failed");
    return false;
  }
  totals.warmRead += std::chrono::duration<double>(Clock::now() - t).count();
  totals.warmFaults += ThreadPageFaults() - faults;
  ++totals.warmRounds;
  release();
  ::mallopt(M_MMAP_THRESHOLD, kDefaultThreshold);
  ::mallopt(M_TRIM_THRESHOLD, kDefaultThreshold);
  ::malloc_trim(0);
  return true;
}

inline void Report(benchmark::State& state, const Totals& totals)
{
  // The times behind the ratios, per round: the copies' share of the system's file cache and
  // fresh memory work varies from run to run far more than the writer's or reader's own.
  const double rounds = static_cast<double>(state.iterations());
  state.counters["write ms"] = totals.write * 1e3 / rounds;
  state.counters["copy ms"] = totals.copyOut * 1e3 / rounds;
  state.counters["read ms"] = totals.read * 1e3 / rounds;
  state.counters["copy-in ms"] = totals.copyIn * 1e3 / rounds;
  state.counters["reused ms"] = totals.copyReused * 1e3 / rounds;
  state.counters["MB"] = totals.bytes / 1e6;
  state.counters["write/copy"] = totals.write / totals.copyOut;
  state.counters["read/copy"] = totals.read / totals.copyIn;
  state.counters["read/reused"] = totals.read / totals.copyReused;
  if (totals.warmRounds > 0) {
    // The warm reads ran once per round, as the reused-buffer reads did.
    state.counters["warm read ms"] = totals.warmRead * 1e3 / totals.warmRounds;
    state.counters["warm read faults"] = totals.warmFaults / totals.warmRounds;
    state.counters["warm read/reused"] = totals.warmRead / totals.copyReused;
  }
}

} // namespace filebench
