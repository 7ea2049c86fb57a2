// Speed of the client view's tile work, each against a reference measured in the same run:
// - "SLZ4" and "SLZF" on a 256 x 256 tile of 32-bit heights against LZ4's default compressor on the
//   same bytes: "vs_lz4_time" is the codec's time per tile over LZ4's compression, "vs_lz4_size"
//   its blob size over LZ4's; the decoders also report "vs_lz4_decode_min" and
//   "vs_lz4_decode_median", their time over LZ4's decode of that tile, timed in pairs; SLZF also
//   reports "lz4_stage_vs_lz4_min" and "lz4_stage_vs_lz4_median", the time of its first stage
//   alone (restoring its intermediate stream through "SLZ4": the codec's decode of the inside of
//   each block, then finding the block's end and LZ4's decode of the rest) over LZ4's decode of
//   the tile, and "lz4_of_stage_vs_lz4_min" and "lz4_of_stage_vs_lz4_median", LZ4's decode of
//   the first stage's blocks alone (their sizes known) over LZ4's decode of the tile: what LZ4's
//   own decoder takes for the first stage; and
//   "rows_stage_vs_lz4_min" and "rows_stage_vs_lz4_median", the second stage alone (the values
//   worked out from the restored intermediate stream) over LZ4's decode of the tile;
// - drawing the 64 tiles of a TIN layer (1024 x 1024 cells) from a 1,000,000-triangle mesh through
//   the updater and the tile cache, against filling the same cells with the plane's heights in a
//   plain loop: "vs_plain_fill" is the drawing time over the loop's.
#include "AsBuiltClientView/AsBuiltIOServiceThread.h"
#include "AsBuiltClientView/CodecTable.h"
#include "AsBuiltClientView/DesignMesh.h"
#include "AsBuiltClientView/LayerManagerTin.h"
#include "AsBuiltClientView/SurfaceCacheCodecLz4.h"
#include "AsBuiltClientView/SurfaceManager.h"
#include "AsBuiltClientView/SurfaceUpdaterTin.h"
#include "AsBuiltClientView/bench/BenchSupport.h"
#include "AsBuiltCore/CodecPredictReal32.h"
#include "AsBuiltCore/Initialize.h"
#include "AsBuiltCore/bench/PairedTiming.h"
#include "RPC/StreamBuffer.h"

#include <benchmark/benchmark.h>
#include <lz4.h>

#include <boost/asio/post.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace asbuilt_client_view;

namespace {

using Clock = std::chrono::steady_clock;

std::vector<unsigned char> HeightTile()
{
  std::vector<float> cells(256 * 256);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const float x = float(i % 256), y = float(i / 256);
    cells[i] = 120.0f + 0.013f * x - 0.007f * y + 0.3f * std::sin(x * 0.07f) * std::cos(y * 0.05f);
  }
  std::vector<unsigned char> bytes(cells.size() * 4);
  std::memcpy(bytes.data(), cells.data(), bytes.size());
  return bytes;
}

struct Lz4Reference {
  double seconds;
  std::size_t bytes;
};

const Lz4Reference& Reference()
{
  static const Lz4Reference reference = [] {
    const auto tile = HeightTile();
    std::vector<char> out(std::size_t(LZ4_compressBound(int(tile.size()))));
    int bytes = 0;
    const double seconds = asbuilt_view_bench::SecondsPer(
        [&] {
          bytes = LZ4_compress_default(reinterpret_cast<const char*>(tile.data()), out.data(),
                                       int(tile.size()), int(out.size()));
          benchmark::DoNotOptimize(bytes);
        },
        50);
    return Lz4Reference{seconds, std::size_t(bytes)};
  }();
  return reference;
}

SurfaceCacheCodecLz4& Slz4()
{
  static SurfaceCacheCodecLz4 codec(SurfaceCacheCodecLz4::kFourCC, 4096);
  return codec;
}

SurfaceCacheCodecLz4Real<float, 1>& Slzf()
{
  static SurfaceCacheCodecLz4Real<float, 1> codec(SurfaceCacheCodecLz4Real<float, 1>::kFourCC, 4096);
  return codec;
}

// Whether `codec` restores exactly out.size() bytes from the blob; a throwing decode counts as not.
bool Restores(surface_cache::SurfaceCacheL2::Codec& codec, const unsigned char* blob, std::size_t bytes,
              std::vector<unsigned char>& out)
{
  try {
    return codec.Decode(blob, bytes, out.data(), out.size());
  } catch (const std::exception&) {
    return false;
  }
}

using Work = std::function<void()>;

// Sets counters <name>_min and <name>_median: work's time over the reference's, timed in pairs.
void ReportRatio(benchmark::State& state, const std::string& name, const Work& work, const Work& reference)
{
  const auto ratio = asbuilt_bench::PairedRatios(work, reference);
  state.counters[name + "_min"] = ratio.min;
  state.counters[name + "_median"] = ratio.median;
}

// The compressed sizes of SLZF's blocks, found by compressing the intermediate stream again as the
// codec does; empty when the blocks so made differ from the blob's.
std::vector<int> BlockSizes(const unsigned char* blob, std::size_t bytes,
                            const std::vector<unsigned char>& intermediate)
{
  std::vector<int> sizes;
  std::unique_ptr<LZ4_stream_t, decltype(&LZ4_freeStream)> stream(LZ4_createStream(), LZ4_freeStream);
  const std::size_t blocks = std::size_t(blob[4]) | std::size_t(blob[5]) << 8;
  std::size_t at = 6 + 2 * blocks;
  std::vector<char> packedBlock(std::size_t(LZ4_compressBound(4096)));
  for (std::size_t b = 0; b < blocks; ++b) {
    const int blockLength = int(std::min<std::size_t>(4096, intermediate.size() - b * 4096));
    const int size = LZ4_compress_fast_continue(stream.get(),
                                                reinterpret_cast<const char*>(intermediate.data() + b * 4096),
                                                packedBlock.data(), blockLength, int(packedBlock.size()), 1);
    if (size <= 0 || at + std::size_t(size) > bytes || std::memcmp(packedBlock.data(), blob + at, size))
      return {};
    sizes.push_back(size);
    at += std::size_t(size);
  }
  return sizes;
}

// Where SLZF's decode spends its time, each part against LZ4's decode of the tile (lz4Decode).
void ReportSlzfStages(benchmark::State& state, const unsigned char* blob, std::size_t bytes,
                      const std::vector<unsigned char>& tile, const Work& lz4Decode)
{
  const std::size_t length = std::size_t(blob[0]) | std::size_t(blob[1]) << 8 | std::size_t(blob[2]) << 16 |
                             std::size_t(blob[3]) << 24;
  std::vector<unsigned char> intermediate(length);
  if (!Restores(Slz4(), blob, bytes, intermediate)) {
    state.SkipWithError("the first stage did not restore its stream");
    return;
  }
  ReportRatio(
      state, "lz4_stage_vs_lz4",
      [&] { Slz4().Decode(blob, bytes, intermediate.data(), intermediate.size()); }, lz4Decode);
  // LZ4's own decoder on the first stage: SLZF's blocks alone, their compressed sizes known
  // beforehand (the blob does not record them, so the codec has to find them).
  const std::vector<int> sizes = BlockSizes(blob, bytes, intermediate);
  if (sizes.empty()) {
    state.SkipWithError("the blocks compressed again differ from the blob's");
    return;
  }
  std::vector<unsigned char> again(length);
  ReportRatio(
      state, "lz4_of_stage_vs_lz4",
      [&] {
        std::unique_ptr<LZ4_streamDecode_t, decltype(&LZ4_freeStreamDecode)> stream(LZ4_createStreamDecode(),
                                                                                    LZ4_freeStreamDecode);
        const char* in = reinterpret_cast<const char*>(blob) + 6 + 2 * sizes.size();
        for (std::size_t b = 0; b < sizes.size(); ++b) {
          const int blockLength = int(std::min<std::size_t>(4096, again.size() - b * 4096));
          LZ4_decompress_safe_continue(stream.get(), in, reinterpret_cast<char*>(again.data() + b * 4096),
                                       sizes[b], blockLength);
          in += sizes[b];
        }
        benchmark::DoNotOptimize(again.data());
      },
      lz4Decode);
  if (again != intermediate)
    state.SkipWithError("LZ4 alone did not restore the intermediate stream");
  // The second stage alone: the values worked out from the restored intermediate stream.
  std::vector<unsigned char> cells(tile.size());
  ReportRatio(
      state, "rows_stage_vs_lz4",
      [&] {
        serial::StreamBufferReadMemory<unsigned char> reader(intermediate.data(),
                                                             intermediate.data() + intermediate.size());
        asbuilt_core::CodecPredictReal32::DecodeValues(cells.data(), 4, cells.size() / 4, reader);
        benchmark::DoNotOptimize(cells.data());
      },
      lz4Decode);
  if (cells != tile)
    state.SkipWithError("the second stage did not restore the tile");
}

void Codec(benchmark::State& state, surface_cache::SurfaceCacheL2::Codec& codec, bool decode)
{
  const auto tile = HeightTile();
  std::unique_ptr<unsigned char[]> blob;
  std::size_t bytes = 0;
  codec.Encode(tile.data(), tile.size(), blob, bytes);
  std::vector<unsigned char> restored(tile.size());
  auto once = [&] {
    if (decode) {
      codec.Decode(blob.get(), bytes, restored.data(), restored.size());
    } else {
      std::unique_ptr<unsigned char[]> again;
      std::size_t length = 0;
      codec.Encode(tile.data(), tile.size(), again, length);
      benchmark::DoNotOptimize(again.get());
    }
  };
  for (auto _ : state)
    once();
  state.counters["vs_lz4_time"] = asbuilt_view_bench::SecondsPer(once, 20) / Reference().seconds;
  state.counters["vs_lz4_size"] = double(bytes) / double(Reference().bytes);
  if (!decode)
    return;
  if (restored != tile)
    state.SkipWithError("decoded tile differs");
  std::vector<char> packed(std::size_t(LZ4_compressBound(int(tile.size()))));
  packed.resize(std::size_t(LZ4_compress_default(reinterpret_cast<const char*>(tile.data()), packed.data(),
                                                 int(tile.size()), int(packed.size()))));
  std::vector<char> raw(tile.size());
  const Work lz4Decode = [&] {
    LZ4_decompress_safe(packed.data(), raw.data(), int(packed.size()), int(raw.size()));
    benchmark::DoNotOptimize(raw.data());
  };
  ReportRatio(state, "vs_lz4_decode", once, lz4Decode);
  if (codec.GetFourCC() == SurfaceCacheCodecLz4Real<float, 1>::kFourCC)
    ReportSlzfStages(state, blob.get(), bytes, tile, lz4Decode);
}

void BM_Slz4Encode(benchmark::State& state)
{
  Codec(state, Slz4(), false);
}
void BM_Slz4Decode(benchmark::State& state)
{
  Codec(state, Slz4(), true);
}
void BM_SlzfEncode(benchmark::State& state)
{
  Codec(state, Slzf(), false);
}
void BM_SlzfDecode(benchmark::State& state)
{
  Codec(state, Slzf(), true);
}

BENCHMARK(BM_Slz4Encode);
BENCHMARK(BM_Slz4Decode);
BENCHMARK(BM_SlzfEncode);
BENCHMARK(BM_SlzfDecode);

constexpr int kCells = 1024;
constexpr double kSlopeX = 0.01, kSlopeY = -0.02, kBase = 50.0;

// 500 x 1000 squares of two triangles over the 1024 m square: 1,000,000 triangles on a plane.
DesignMesh MillionTriangles()
{
  DesignMesh mesh;
  constexpr int nx = 500, ny = 1000;
  const double dx = double(kCells) / nx, dy = double(kCells) / ny;
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
      mesh.vertices.push_back({i * dx, j * dy, kBase + kSlopeX * i * dx + kSlopeY * j * dy});
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const std::uint32_t a = std::uint32_t(j * (nx + 1) + i), b = a + 1, c = a + nx + 1, d = c + 1;
      mesh.triangles.push_back({a, b, d});
      mesh.triangles.push_back({a, d, c});
    }
  return mesh;
}

double PlainFillSeconds()
{
  std::vector<float> cells(std::size_t(kCells) * kCells);
  return asbuilt_view_bench::SecondsPer(
      [&] {
        for (int y = 0; y < kCells; ++y)
          for (int x = 0; x < kCells; ++x)
            cells[std::size_t(y) * kCells + x] = float(kBase + kSlopeX * (x + 0.5) + kSlopeY * (y + 0.5));
        benchmark::DoNotOptimize(cells.data());
      },
      5);
}

template <typename Fn> auto OnWorker(boost::asio::io_context& worker, Fn fn)
{
  std::packaged_task<void()> task(std::move(fn));
  auto done = task.get_future();
  boost::asio::post(worker, [&task] { task(); });
  done.get();
}

void BM_DrawTinLayer(benchmark::State& state)
{
  asbuilt_core::Initialize();
  auto& codecs = surface_cache::SurfaceCacheL2::RegisteredCodecs();
  codecs.push_back(&Slz4());
  codecs.push_back(&Slzf());
  CodecByComponentType()[asbuilt_core::kReal32] = Slzf().GetFourCC();
  const auto folder =
      std::filesystem::temp_directory_path() / ("asbuilt_view_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  boost::asio::io_context worker;
  AsBuiltIOServiceThread thread(worker);
  SurfaceManager surfaces(worker);
  LayerManagerTin tin(worker, surfaces, [] {});
  SurfaceManager::Config config;
  config.filePath = (folder / "cache").string();
  surfaces.Open(config);
  const asbuilt_core::InterleavedCellDescription::CellElement height{asbuilt_core::kReal32, 1, 0,
                                                                     LayerManagerTin::kHeightFourCC};
  tin.PostCreateLayer("layer", &height, 1, 4, 1.0, 1.0);
  std::shared_ptr<LayerTin> layer;
  const DesignMesh mesh = MillionTriangles();
  OnWorker(worker, [&] {
    layer = tin.FindTinLayer("layer");
    layer->updater = std::make_shared<SurfaceUpdaterTin>(surfaces, *layer);
    layer->updater->AddMesh(mesh);
  });
  auto draw = [&] {
    OnWorker(worker, [&] {
      for (int y = 0; y < kCells; y += layer->tileEdge)
        for (int x = 0; x < kCells; x += layer->tileEdge)
          layer->updater->UpdateTile(x, y, 0, nullptr);
    });
  };
  for (auto _ : state)
    draw();
  state.counters["vs_plain_fill"] = asbuilt_view_bench::SecondsPer(draw, 1) / PlainFillSeconds();
  surfaces.CancelCommitTimer();
  thread.Stop();
  surfaces.Close();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

BENCHMARK(BM_DrawTinLayer)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
