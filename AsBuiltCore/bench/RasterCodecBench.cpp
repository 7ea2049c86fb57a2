// The real32 raster coder on 256 x 256 height tiles (smooth, noisy, sparse) against LZ4 on the
// same bytes, measured in the same run. Each benchmark codes or decodes one tile per iteration.
// Coding reports "size_vs_lz4" (coded bytes / LZ4's bytes) and "speed_vs_lz4" (LZ4's time for the
// same work / ours; above 1 is faster than LZ4). Decoding reports "decode_vs_lz4_min" and
// "decode_vs_lz4_median": our decode time over LZ4's decode of the same tile, timed in pairs.
#include "AsBuiltCore/Initialize.h"
#include "AsBuiltCore/InterleavedRasterCodec.h"
#include "AsBuiltCore/StreamIo.h"
#include "AsBuiltCore/bench/PairedTiming.h"

#include <benchmark/benchmark.h>
#include <lz4.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

using namespace asbuilt_core;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kSide = 256;

// The numeric values matter: they index the table in Reference and are the arguments 0 to 2 the
// benchmarks are registered with, so a new kind needs a wider table and range too.
enum Kind { kSmooth, kNoisy, kSparse };

std::vector<std::uint32_t> MakeTile(Kind kind)
{
  // A fixed seed per kind gives the same noise on every run, so coded sizes can be compared
  // between runs.
  std::mt19937 random(kind + 1);
  std::normal_distribution<float> noise(0.0f, 0.02f);
  std::vector<std::uint32_t> cells(kSide * kSide);
  for (std::uint32_t y = 0; y < kSide; ++y)
    for (std::uint32_t x = 0; x < kSide; ++x) {
      float surface = 120.0f + 2.0f * std::sin(float(x) * 0.02f) + 0.01f * float(y);
      float height = kind == kNoisy ? surface + noise(random) : surface;
      // Sparse tiles keep a disc of radius 60 about (128, 100) and every fifth diagonal of 16 x 16
      // squares. Cell (80, 0) lies in square 5 + 0 and is kept; cell (40, 0) lies in square 2 and
      // outside the disc, so it is empty.
      bool present = kind != kSparse ||
                     (std::hypot(float(x) - 128.0f, float(y) - 100.0f) < 60.0f || (x / 16 + y / 16) % 5 == 0);
      cells[y * kSide + x] = present ? std::bit_cast<std::uint32_t>(height) : kNoHeightBits;
    }
  return cells;
}

struct Tile {
  std::vector<std::uint32_t> cells;
  std::vector<unsigned char> coded;
  std::vector<char> lz4;
  double lz4EncodeSeconds = 0;
};

InterleavedRasterCodec& Plan()
{
  static InterleavedRasterCodec plan = [] {
    // Initialize has to come before CodecRegistry is asked for the real32 codec. The description
    // holds just the element's address, which static storage keeps valid after the lambda returns.
    Initialize();
    static InterleavedCellDescription::CellElement element{kReal32, 1, 0, FourCC("hght")};
    InterleavedRasterCodec built;
    InitializeCodec({&element, 1, 4}, CodecRegistry(), built);
    return built;
  }();
  return plan;
}

void Encode(const std::vector<std::uint32_t>& cells, std::vector<unsigned char>& out)
{
  // Clearing keeps the vector's capacity, so repeated calls with one vector spend less of the
  // measured time on allocation.
  out.clear();
  StreamBufferWriteVector stream(out);
  InterleavedRasterCodec::EncodeTile(Plan(), reinterpret_cast<const unsigned char*>(cells.data()), kSide,
                                     kSide, kSide * 4, stream);
}

// Writes in place without resizing: cells must already hold kSide * kSide values.
void Decode(const std::vector<unsigned char>& coded, std::vector<std::uint32_t>& cells)
{
  serial::StreamBufferReadMemory<unsigned char> stream(coded.data(), coded.data() + coded.size());
  InterleavedRasterCodec::DecodeTile(Plan(), reinterpret_cast<unsigned char*>(cells.data()), kSide, kSide,
                                     kSide * 4, stream);
}

template <typename Work> double BestSeconds(Work work)
{
  // Averages 20 calls per round and keeps the fastest of five rounds, which drops rounds slowed by
  // other work on the machine.
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    auto start = Clock::now();
    for (int i = 0; i < 20; ++i)
      work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() / 20);
  }
  return best;
}

// The tile of a kind with its LZ4 reference, measured once.
Tile& Reference(Kind kind)
{
  static Tile tiles[3];
  Tile& tile = tiles[kind];
  // Filled cells mark the entry as ready, so coding and decoding of one kind share the same bytes
  // and the same LZ4 time.
  if (!tile.cells.empty())
    return tile;
  tile.cells = MakeTile(kind);
  Encode(tile.cells, tile.coded);
  const int rawBytes = int(tile.cells.size() * 4);
  // The bound is LZ4's worst case, 263188 bytes for the 262144 of a tile, so compression cannot
  // run out of room.
  tile.lz4.resize(LZ4_compressBound(rawBytes));
  int lz4Bytes = 0;
  tile.lz4EncodeSeconds = BestSeconds([&] {
    lz4Bytes = LZ4_compress_default(reinterpret_cast<const char*>(tile.cells.data()), tile.lz4.data(),
                                    rawBytes, int(tile.lz4.size()));
  });
  // Cut to the real length only after timing, since the size serves later as LZ4's coded size and
  // as the input length for its decoder.
  tile.lz4.resize(lz4Bytes);
  return tile;
}

void CodecEncode(benchmark::State& state)
{
  Tile& tile = Reference(Kind(state.range(0)));
  std::vector<unsigned char> out;
  for (auto _ : state) {
    Encode(tile.cells, out);
    benchmark::DoNotOptimize(out.data());
  }
  // Timed again outside the benchmark loop with the helper that timed LZ4, so that both sides of
  // the ratio are a best of five.
  const double seconds = BestSeconds([&] { Encode(tile.cells, out); });
  state.counters["size_vs_lz4"] = double(out.size()) / double(tile.lz4.size());
  state.counters["speed_vs_lz4"] = tile.lz4EncodeSeconds / seconds;
  state.counters["coded_bytes"] = double(out.size());
  state.counters["lz4_bytes"] = double(tile.lz4.size());
}

void CodecDecode(benchmark::State& state)
{
  Tile& tile = Reference(Kind(state.range(0)));
  std::vector<std::uint32_t> cells(kSide * kSide);
  for (auto _ : state) {
    Decode(tile.coded, cells);
    benchmark::DoNotOptimize(cells.data());
  }
  // Compares bit patterns, not floats: the no-height bits are a NaN, which as a float would differ
  // even from itself.
  if (cells != tile.cells)
    state.SkipWithError("decoded tile differs");
  std::vector<char> restored(tile.cells.size() * 4);
  // Our decoder is the work and LZ4 the reference, so here a ratio below 1 means faster than LZ4,
  // the reverse of speed_vs_lz4.
  const auto ratio = asbuilt_bench::PairedRatios(
      [&] { Decode(tile.coded, cells); },
      [&] {
        LZ4_decompress_safe(tile.lz4.data(), restored.data(), int(tile.lz4.size()), int(restored.size()));
        benchmark::DoNotOptimize(restored.data());
      });
  state.counters["decode_vs_lz4_min"] = ratio.min;
  state.counters["decode_vs_lz4_median"] = ratio.median;
}

} // namespace

// 0 smooth, 1 noisy, 2 sparse.
BENCHMARK(CodecEncode)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(CodecDecode)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
