// The text file reader over a 100 MB file against std::getline on the same file, and a dataset
// of 1,000,000 named points filled and searched through its name index against a
// std::unordered_map of the same names, each measured in the same run. The ratios are the cost of
// the reader's buffer and line-end handling, and of the dataset's ownership and hash map.
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IETextFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
using Text = qelv_text::CQelvStringT<wchar_t>;

// Wall time on a steady clock, so waiting for the disk or for a core counts too.
double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// Both readers run in every iteration and their times are summed, so the final ratio compares
// totals over the same file.
void BM_TextFileVsGetline(benchmark::State& state)
{
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("orbisk-bench-" + std::to_string(getpid()) + ".txt");
  {
    // The inner block closes the stream, so the whole file is written out before anyone reads it.
    // Binary mode keeps CR LF as written.
    std::ofstream out(path, std::ios::binary);
    char line[96];
    // The test comes before each line, so the file ends with a whole line and may pass 100 MB by
    // less than one line.
    for (std::size_t written = 0, i = 0; written < 100'000'000; ++i) {
      const int length =
          std::snprintf(line, sizeof line, "P%zu,1000.%zu,2000.5,10.25,CODE%zu\r\n", i, i % 997, i % 13);
      // The length is trusted as the byte count, which holds while the line fits the buffer: the
      // longest here has about 40 characters.
      out.write(line, length);
      written += static_cast<std::size_t>(length);
    }
  }
  double reader = 0, getline = 0;
  std::size_t lines = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    // Opening is timed for both readers; closing is not, as both objects live until the iteration
    // ends.
    CITextFile file;
    file.Open(path.wstring().c_str());
    Text line;
    // Cleared each time, so the counter reports the lines of one pass.
    lines = 0;
    while (file.GetNextLine(line, true) != 0)
      ++lines;
    reader += Seconds(t);

    t = Clock::now();
    std::ifstream in(path, std::ios::binary);
    std::string plain;
    std::size_t count = 0;
    while (std::getline(in, plain))
      ++count;
    // Keeps the otherwise unused count, and the loop behind it, from being optimized away.
    benchmark::DoNotOptimize(count);
    getline += Seconds(t);
  }
  std::filesystem::remove(path);
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["GetNextLine/getline"] = reader / getline;
}
BENCHMARK(BM_TextFileVsGetline)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DatasetNameIndexVsUnorderedMap(benchmark::State& state)
{
  constexpr int kPoints = 1'000'000;
  std::vector<Text> names;
  names.reserve(kPoints);
  // The names are made before any timing and are all different, so both sides hold 1,000,000
  // entries.
  for (int i = 0; i < kPoints; ++i)
    names.emplace_back(Text((L"PT" + std::to_wstring(i)).c_str()));
  double dataset = 0, map = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    {
      // The dataset's block ends before the clock is read, so its destruction is part of the time.
      CIEDataset points(Text(L"bench"), 0, true);
      for (const Text& name : names) {
        auto* point = new CIEDesignPoint;
        point->SetName(name);
        // The raw pointer is handed over here; nothing in this function deletes it.
        points.Add(point);
      }
      std::size_t found = 0;
      for (const Text& name : names)
        found += points.FindObject(name) != nullptr;
      benchmark::DoNotOptimize(found);
    }
    dataset += Seconds(t);

    t = Clock::now();
    {
      // Stands in for the dataset's ownership. It is declared before the index, which holds plain
      // pointers into it and is therefore destroyed first.
      std::vector<std::unique_ptr<CIEDesignPoint>> owned;
      owned.reserve(kPoints);
      std::unordered_map<std::wstring, CIEDesignPoint*> index;
      for (const Text& name : names) {
        owned.push_back(std::make_unique<CIEDesignPoint>());
        owned.back()->SetName(name);
        index[name.GetString()] = owned.back().get();
      }
      std::size_t found = 0;
      // Each lookup builds a temporary std::wstring key, a cost that counts on the map's side.
      for (const Text& name : names)
        found += index.count(name.GetString());
      benchmark::DoNotOptimize(found);
    }
    map += Seconds(t);
  }
  state.counters["points"] = kPoints;
  // Above 1 the dataset is the slower of the two.
  state.counters["dataset/unordered_map"] = dataset / map;
}
BENCHMARK(BM_DatasetNameIndexVsUnorderedMap)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace
