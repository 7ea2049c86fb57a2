// Speed of writing a site server's tile answer into the tile cache: a full 256 x 256 tile of
// 32-bit heights sent as 16 blocks of 64 x 64 cells, decoded through the raster codec into a
// locked cache tile, against only inflating the answer's compressed cell message:
// "vs_inflate" is the decoding time per tile over the inflating time.
#include "AsBuiltClientView/AsBuiltIOServiceThread.h"
#include "AsBuiltClientView/bench/BenchSupport.h"
#include "AsBuiltClientView/RectSet.h"
#include "AsBuiltClientView/SurfaceManager.h"
#include "AsBuiltClientView/TileAnswer.h"
#include "AsBuiltCore/Initialize.h"
#include "AsBuiltCore/InterleavedRasterCodec.h"
#include "AsBuiltCore/StreamIo.h"
#include "RPC/StreamBufferInflate.h"
#include "RPC/StreamBufferMessage.h"
#include "SurfaceCache/SurfaceCacheL1.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <shared_mutex>
#include <unistd.h>
#include <vector>

using namespace asbuilt_client_view;

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

const asbuilt_core::InterleavedCellDescription::CellElement kHeight{asbuilt_core::kReal32, 1, 0, 0x68676874};


// The command message and the compressed cells of the 16 blocks of a tile of a gentle surface.
std::pair<Bytes, Bytes> FullTileAnswer(const asbuilt_core::InterleavedRasterCodec& codec)
{
  // The commands name the blocks in the order in which their cells are appended to raw, so the two
  // streams have to be built in the same loop.
  Bytes commands, raw;
  asbuilt_core::StreamBufferWriteVector cells(raw);
  std::vector<float> block(64 * 64);
  for (std::uint8_t by = 0; by < 4; ++by)
    for (std::uint8_t bx = 0; bx < 4; ++bx) {
      // Three bytes per block and a closing 0 make 49 bytes. The counters are bytes because an int
      // in this braced list would be a narrowing error.
      commands.insert(commands.end(), {1, bx, by});
      for (int i = 0; i < 64 * 64; ++i) {
        // Positions count across the whole tile, so the surface runs on smoothly from block to
        // block: in block bx = 2, cell i = 70 has x = 128 + 6 = 134.
        const float x = float(bx * 64 + i % 64), y = float(by * 64 + i / 64);
        block[std::size_t(i)] = 120.0f + 0.013f * x - 0.007f * y + 0.3f * std::sin(x * 0.07f) * std::cos(y * 0.05f);
      }
      asbuilt_core::InterleavedRasterCodec::EncodeTile(codec, reinterpret_cast<unsigned char*>(block.data()), 64, 64,
                                                       64 * 4, cells);
    }
  commands.push_back(0);
  // Comes before raw is measured and compressed, so that what the writer still holds is in it.
  cells.Sync(false);
  // On entry size is the room in packed, on return the bytes written; packed is then cut to that
  // length so no padding is sent.
  uLongf size = compressBound(uLong(raw.size()));
  Bytes packed(size);
  compress(packed.data(), &size, raw.data(), uLong(raw.size()));
  packed.resize(size);
  return {commands, packed};
}

serial::MessageList ListOf(const Bytes& commands, const Bytes& packed)
{
  serial::MessageList list, second;
  {
    serial::StreamBufferWriteMessage<unsigned char> writer(list);
    writer.Write(commands.data(), commands.size());
  }
  {
    serial::StreamBufferWriteMessage<unsigned char> writer(second);
    writer.Write(packed.data(), packed.size());
  }
  // Commands first, compressed cells second. The exchange empties second, leaving the message to
  // one list. Assigning next counts on the commands fitting in a single message, since anything
  // linked there before would be dropped.
  list.first->next = std::exchange(second.first, nullptr);
  return list;
}

void BM_DecodeTileAnswer(benchmark::State& state)
{
  asbuilt_core::Initialize();
  asbuilt_core::InterleavedCellDescription description{&kHeight, 1, 4};
  asbuilt_core::InterleavedRasterCodec codec;
  asbuilt_core::InterleavedRasterCodec::Initialize(asbuilt_core::CodecRegistry(), codec, description);
  const auto [commands, packed] = FullTileAnswer(codec);
  const serial::MessageList answer = ListOf(commands, packed);

  // The process id keeps benchmarks running side by side out of each other's cache file.
  const auto folder = std::filesystem::temp_directory_path() / ("asbuilt_tile_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  boost::asio::io_context worker;
  AsBuiltIOServiceThread thread(worker);
  SurfaceManager surfaces(worker);
  SurfaceManager::Config config;
  config.filePath = (folder / "cache").string();
  // 0x40000 bytes is exactly one tile: 256 * 256 cells of 4 bytes.
  config.tileSizeBytes = 0x40000;
  surfaces.Open(config);
  const float none = std::nanf("");
  const int surface = surfaces.level1->CreateSurface("layer", 0, 4, &none, 0);

  TileAnswerTarget target;
  // Has to agree with how FullTileAnswer cut and encoded the tile: 64-cell blocks of 4-byte cells
  // through the same codec.
  target.blockSize = 64;
  target.subBlockSize = 8;
  target.codec = &codec;
  target.stride = 4;
  std::vector<unsigned char> buffer;
  // Locking and unlocking the tile are part of the measured time. The tile is unlocked before the
  // shared lock ends with the scope, and buffer lives outside so its memory can be reused between
  // calls.
  auto decode = [&] {
    std::shared_lock lock(surfaces.surfacesLock);
    auto* tile = surfaces.level1->LockRegion(surface, 3, 0, 0, 256, 256);
    RectSet region;
    DecodeTileAnswer(answer, target, *tile, buffer, region, [](std::uint64_t) {});
    surfaces.level1->Unlock(tile);
    benchmark::DoNotOptimize(region.Rects().data());
  };
  auto inflate = [&] {
    serial::StreamBufferReadMemory<unsigned char> source(packed.data(), packed.data() + packed.size());
    serial::StreamBufferInflate cells(source);
    std::size_t total = 0;
    while (cells.Refill() > 0) {
      total += std::size_t(cells.readEnd - cells.readPos);
      // Marks the piece as consumed so that the next Refill brings new bytes; the loop ends when
      // it brings none.
      cells.readPos = cells.readEnd;
    }
    benchmark::DoNotOptimize(total);
  };
  for (auto _ : state)
    decode();
  state.counters["vs_inflate"] = asbuilt_view_bench::SecondsPer(decode, 20) / asbuilt_view_bench::SecondsPer(inflate, 20);
  // The timer and the thread are stopped before Close, so that the worker is not using the cache
  // while it closes. The folder goes last, as the cache file lies in it, and a failed removal is
  // ignored rather than thrown.
  surfaces.CancelCommitTimer();
  thread.Stop();
  surfaces.Close();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

} // namespace

BENCHMARK(BM_DecodeTileAnswer)->Unit(benchmark::kMicrosecond);
