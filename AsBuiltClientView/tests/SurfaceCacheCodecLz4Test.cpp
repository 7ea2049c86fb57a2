#include "AsBuiltClientView/SurfaceCacheCodecLz4.h"
#include "AsBuiltCore/InterleavedCellDescription.h"
#include "AsBuiltCore/tests/support/RealTiles.h"
#include "RPC/StreamBuffer.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>
#include <lz4.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using asbuilt_client_view::SurfaceCacheCodecLz4;
using Real = asbuilt_client_view::SurfaceCacheCodecLz4Real<float, 1>;

namespace {

std::vector<unsigned char> Encode(surface_cache::SurfaceCacheL2::Codec& codec,
                                  const std::vector<unsigned char>& tile, const char* seedName = nullptr)
{
  std::unique_ptr<unsigned char[]> encoded;
  std::size_t bytes = 0;
  EXPECT_TRUE(codec.Encode(tile.data(), tile.size(), encoded, bytes));
  std::vector<unsigned char> blob(encoded.get(), encoded.get() + bytes);
  if (seedName)
    testsupport::LeaveFuzzSeed(codec.GetFourCC() == SurfaceCacheCodecLz4::kFourCC ? "asbuiltview-slz4"
                                                                                  : "asbuiltview-slzf",
                               seedName, std::string(blob.begin(), blob.end()));
  return blob;
}

std::vector<unsigned char> Decode(surface_cache::SurfaceCacheL2::Codec& codec,
                                  const std::vector<unsigned char>& blob, std::size_t size)
{
  std::vector<unsigned char> restored(size);
  EXPECT_TRUE(codec.Decode(blob.data(), blob.size(), restored.data(), restored.size()));
  return restored;
}

std::vector<unsigned char> Cells(const std::vector<std::uint32_t>& bits)
{
  std::vector<unsigned char> bytes(bits.size() * 4);
  std::memcpy(bytes.data(), bits.data(), bytes.size());
  return bytes;
}

std::uint32_t Bits(float value)
{
  return std::bit_cast<std::uint32_t>(value);
}

// The bytes the plain codec restores from a blob: the intermediate stream of SLZF.
std::vector<unsigned char> Intermediate(const std::vector<unsigned char>& blob)
{
  const std::uint32_t length = blob[0] | (blob[1] << 8) | (blob[2] << 16) | (std::uint32_t(blob[3]) << 24);
  std::vector<unsigned char> bytes(length);
  SurfaceCacheCodecLz4 plain(SurfaceCacheCodecLz4::kFourCC, 4096);
  plain.Decode(blob.data(), blob.size(), bytes.data(), bytes.size());
  return bytes;
}

// Tiles of 256 x 256 cells of each kind the cache holds.
std::vector<std::uint32_t> Tile(const std::string& kind)
{
  std::mt19937 random(7);
  std::vector<std::uint32_t> cells(256 * 256);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const float x = float(i % 256), y = float(i / 256);
    if (kind == "smooth")
      cells[i] = Bits(100.0f + 0.01f * x + 0.02f * y + 0.5f * std::sin(x * 0.05f));
    else if (kind == "noisy")
      cells[i] = Bits(100.0f + std::uniform_real_distribution<float>(-5, 5)(random));
    else if (kind == "sparse")
      cells[i] = random() % 10 ? asbuilt_core::kNoHeightBits : Bits(50.0f + float(random() % 1000) * 0.001f);
    else
      cells[i] = std::uint32_t(random());
  }
  if (kind == "hostile") {
    const std::uint32_t specials[] = {Bits(0.0f), Bits(-0.0f),
                                      0x7FC00000, 0xFFC00001,
                                      0x7F800001, 0x00000001,
                                      0x807FFFFF, Bits(std::numeric_limits<float>::infinity()),
                                      0xFF800000, asbuilt_core::kNoHeightBits};
    for (std::size_t i = 0; i < cells.size(); i += 3)
      cells[i] = specials[(i / 3) % std::size(specials)];
  }
  return cells;
}

} // namespace

TEST(SurfaceCacheCodecLz4, AnEmptyTileIsASixByteBlobWithoutBlocks)
{
  SurfaceCacheCodecLz4 codec(SurfaceCacheCodecLz4::kFourCC, 4096);
  const auto blob = Encode(codec, {}, "empty");
  ASSERT_EQ(blob.size(), 6u);
  EXPECT_EQ(blob[4], 0);
  EXPECT_EQ(blob[5], 0);
  unsigned char nothing = 0xAA;
  EXPECT_TRUE(codec.Decode(blob.data(), blob.size(), &nothing, 0));
  EXPECT_EQ(nothing, 0xAA);
}

TEST(SurfaceCacheCodecLz4, RecordsEachBlocksLengthAndRestoresTheBytes)
{
  SurfaceCacheCodecLz4 codec(SurfaceCacheCodecLz4::kFourCC, 4096);
  std::vector<unsigned char> tile(4097);
  for (std::size_t i = 0; i < tile.size(); ++i)
    tile[i] = static_cast<unsigned char>(i * 7 / 5);
  const auto blob = Encode(codec, tile, "4097");
  ASSERT_GE(blob.size(), 10u);
  EXPECT_EQ(blob[4] | (blob[5] << 8), 2);
  EXPECT_EQ(blob[6] | (blob[7] << 8), 4096);
  EXPECT_EQ(blob[8] | (blob[9] << 8), 1);
  EXPECT_EQ(Decode(codec, blob, tile.size()), tile);
}

// The decoder finds where each compressed block ends by walking its sequences. Sources whose
// blocks end a few bytes after short sequences, long literal runs or long matches (every length
// up to a hundred bytes, and around one, two and three blocks) restore exactly; cut short by any
// number of bytes, inside the same buffer so that a walk past the end would still find the
// bytes, every blob fails.
TEST(SurfaceCacheCodecLz4, FindsEachBlockEndWhateverSequencesLeadToIt)
{
  SurfaceCacheCodecLz4 codec(SurfaceCacheCodecLz4::kFourCC, 4096);
  std::mt19937 random(11);
  auto source = [&](int pattern, std::size_t size) {
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
      switch (pattern) {
      case 0: // short repeats between random bytes: many short sequences
        bytes[i] = i % 9 < 6 ? static_cast<unsigned char>(i % 3) : static_cast<unsigned char>(random());
        break;
      case 1: // random runs of 14 to 17 bytes between repeats: literal lengths on both sides of 15
        bytes[i] = i % 40 < 14 + (i / 40) % 4 ? static_cast<unsigned char>(random()) : 7;
        break;
      default: // long runs: extended match lengths
        bytes[i] = static_cast<unsigned char>(i / 300);
        break;
      }
    }
    return bytes;
  };
  std::vector<std::size_t> sizes;
  for (std::size_t size = 1; size <= 100; ++size)
    sizes.push_back(size);
  for (std::size_t base : {4096u, 8192u, 12288u})
    for (std::size_t delta : {0u, 1u, 5u, 13u, 17u, 32u, 33u, 34u})
      for (std::size_t size : {base - delta, base + delta})
        sizes.push_back(size);
  for (int pattern = 0; pattern < 3; ++pattern)
    for (std::size_t size : sizes) {
      SCOPED_TRACE(testing::Message() << "pattern " << pattern << ", " << size << " bytes");
      const auto tile = source(pattern, size);
      const auto blob = Encode(codec, tile);
      ASSERT_EQ(Decode(codec, blob, tile.size()), tile);
      std::vector<unsigned char> restored(tile.size());
      const std::size_t step = blob.size() > 200 ? 37 : 1;
      for (std::size_t cut = 1; cut <= blob.size(); cut += cut < 40 ? 1 : step) {
        try {
          codec.Decode(blob.data(), blob.size() - cut, restored.data(), restored.size());
          FAIL() << "a blob " << cut << " bytes short was accepted";
        } catch (const std::runtime_error& error) {
          EXPECT_STREQ(error.what(), "Decompression failed!");
        }
      }
    }
}

namespace {

// A blob held in a buffer of exactly its size, so that a read past its end is caught (under the
// sanitizers) instead of finding bytes there.
bool DecodesFromExactBuffer(SurfaceCacheCodecLz4& codec, const unsigned char* blob, std::size_t bytes,
                            std::size_t size)
{
  std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes]);
  std::memcpy(exact.get(), blob, bytes);
  std::vector<unsigned char> restored(size);
  try {
    return codec.Decode(exact.get(), bytes, restored.data(), size);
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Decompression failed!");
    return false;
  }
}

} // namespace

// The walk over short sequences reads the token after each one before it checks the input left:
// blobs that end right after a sequence of fourteen literals (behind none to three short ones),
// and blobs of literal runs around fourteen bytes cut at every length, are refused without a
// read past their end.
TEST(SurfaceCacheCodecLz4, ReadsNothingPastABlobThatEndsAfterALongLiteralRun)
{
  SurfaceCacheCodecLz4 codec(SurfaceCacheCodecLz4::kFourCC, 4096);
  for (int shortOnes = 0; shortOnes < 4; ++shortOnes) {
    // One block of 64 bytes: short sequences of one literal and a four-byte match, then fourteen
    // literals and a match, and nothing after it.
    std::vector<unsigned char> blob = {0, 0, 0, 0, 1, 0, 64, 0};
    for (int i = 0; i < shortOnes; ++i)
      blob.insert(blob.end(), {0x10, 0x41, 1, 0});
    blob.push_back(0xE0);
    blob.insert(blob.end(), 14, 0x42);
    blob.insert(blob.end(), {1, 0});
    EXPECT_FALSE(DecodesFromExactBuffer(codec, blob.data(), blob.size(), 64)) << shortOnes;
  }
  std::mt19937 random(5);
  std::vector<unsigned char> tile(600);
  for (std::size_t i = 0; i < tile.size(); ++i)
    tile[i] = i % 20 < 14 ? static_cast<unsigned char>(random()) : 7;
  const auto blob = Encode(codec, tile);
  ASSERT_TRUE(DecodesFromExactBuffer(codec, blob.data(), blob.size(), tile.size()));
  for (std::size_t bytes = 6; bytes < blob.size(); ++bytes)
    EXPECT_FALSE(DecodesFromExactBuffer(codec, blob.data(), bytes, tile.size())) << bytes;
}

// The inside of each block is decoded by the codec itself, the rest by LZ4's decoder. Sources
// that repeat with every kind of distance (overlapping copies of one to seven bytes, of eight to
// fifteen, longer ones, and copies from earlier blocks up to near 64 KiB back), in short and
// extended literal runs and matches, restore exactly.
TEST(SurfaceCacheCodecLz4, RestoresCopiesFromEveryDistance)
{
  SurfaceCacheCodecLz4 codec(SurfaceCacheCodecLz4::kFourCC, 4096);
  std::mt19937 random(13);
  for (std::size_t period : {1u, 2u, 3u, 5u, 7u, 8u, 12u, 15u, 16u, 17u, 31u, 64u, 300u, 5000u, 60000u}) {
    SCOPED_TRACE(testing::Message() << "period " << period);
    std::vector<unsigned char> tile(70000);
    for (std::size_t i = 0; i < tile.size(); ++i) {
      // Runs of repeats of every length between random stretches of every length.
      const bool fresh = i < period || (i / 97) % 5 == 0 || random() % 61 == 0;
      tile[i] = fresh ? static_cast<unsigned char>(random()) : tile[i - period];
    }
    const auto blob = Encode(codec, tile);
    EXPECT_EQ(Decode(codec, blob, tile.size()), tile);
  }
}

// A copy inside a block that reaches before the start of the tile is refused, as LZ4's decoder
// refuses it, and one that reaches the tile's first byte is restored as LZ4's decoder restores
// it: in the first block and in a second one, far from the ends of both.
TEST(SurfaceCacheCodecLz4, RefusesACopyFromBeforeTheTileInsideABlock)
{
  SurfaceCacheCodecLz4 codec(SurfaceCacheCodecLz4::kFourCC, 4096);
  auto literals = [](std::vector<unsigned char>& block, unsigned char match, std::size_t count, int seed) {
    block.push_back(static_cast<unsigned char>(0xF0 | match));
    for (std::size_t rest = count - 15;; rest -= 255) {
      block.push_back(static_cast<unsigned char>(std::min<std::size_t>(rest, 255)));
      if (rest < 255)
        break;
    }
    for (std::size_t i = 0; i < count; ++i)
      block.push_back(static_cast<unsigned char>(seed + i * 13));
  };
  // Before the second block: none, or a block of 204 literals.
  for (std::size_t before : {0u, 204u}) {
    std::vector<unsigned char> first;
    if (before)
      literals(first, 0, before, 1);
    for (std::size_t offset : {1u, 7u, 8u, 15u, 16u, 99u, 100u, 101u, 303u, 304u, 305u, 1000u, 65535u}) {
      SCOPED_TRACE(testing::Message() << before << " bytes before, offset " << offset);
      // 100 literals, a copy of 4 + 3 bytes from `offset` back, then 100 literals: 207 bytes.
      std::vector<unsigned char> block;
      literals(block, 3, 100, 2);
      block.push_back(static_cast<unsigned char>(offset));
      block.push_back(static_cast<unsigned char>(offset >> 8));
      literals(block, 0, 100, 3);
      const std::size_t length = 207;
      std::vector<unsigned char> blob = {0, 0, 0, 0, static_cast<unsigned char>(before ? 2 : 1), 0};
      if (before)
        blob.insert(blob.end(), {static_cast<unsigned char>(before), 0});
      blob.insert(blob.end(), {static_cast<unsigned char>(length), 0});
      blob.insert(blob.end(), first.begin(), first.end());
      blob.insert(blob.end(), block.begin(), block.end());
      // LZ4's own decoder on the block, its size and the tile before it known.
      std::vector<unsigned char> expected(before + length);
      int lz4 = before ? LZ4_decompress_safe(reinterpret_cast<const char*>(first.data()),
                                             reinterpret_cast<char*>(expected.data()), int(first.size()),
                                             int(before))
                       : 0;
      ASSERT_EQ(lz4, int(before));
      lz4 = LZ4_decompress_safe_usingDict(
          reinterpret_cast<const char*>(block.data()), reinterpret_cast<char*>(expected.data() + before),
          int(block.size()), int(length), reinterpret_cast<const char*>(expected.data()), int(before));
      EXPECT_EQ(lz4 == int(length), offset <= before + 100);
      std::vector<unsigned char> restored(before + length);
      bool decoded = false;
      try {
        decoded = codec.Decode(blob.data(), blob.size(), restored.data(), restored.size());
      } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Decompression failed!");
      }
      EXPECT_EQ(decoded, lz4 == int(length));
      if (decoded) {
        EXPECT_EQ(restored, expected);
      }
    }
  }
}

// Blocks made by hand of short sequences (at most 14 literals, matches of 4 to 18 bytes) with
// offsets of every kind: overlapping ones of 1 to 15 bytes, far ones, one reaching the tile's
// first byte, and, now and then, an offset of 0 or one reaching a byte before the tile. Each
// blob, with a block of literals before it or not, restores what LZ4's own decoder restores
// from the same block with its size known, and is refused where LZ4's decoder refuses it; cut
// short, held in a buffer of its exact size, it is refused.
TEST(SurfaceCacheCodecLz4, ShortSequencesRestoreOrFailAsLz4sOwnDecoder)
{
  SurfaceCacheCodecLz4 codec(SurfaceCacheCodecLz4::kFourCC, 4096);
  std::mt19937 random(17);
  auto pick = [&](std::size_t below) { return std::size_t(random() % below); };
  // A literal run of count bytes (extended past 14) with the match nibble given.
  auto literals = [&](std::vector<unsigned char>& block, unsigned match, std::size_t count) {
    block.push_back(static_cast<unsigned char>((std::min<std::size_t>(count, 15) << 4) | match));
    if (count >= 15) {
      std::size_t rest = count - 15;
      for (; rest >= 255; rest -= 255)
        block.push_back(255);
      block.push_back(static_cast<unsigned char>(rest));
    }
    for (std::size_t i = 0; i < count; ++i)
      block.push_back(static_cast<unsigned char>(random()));
  };
  int refused = 0, restored = 0;
  for (int round = 0; round < 400; ++round) {
    const std::size_t before = round % 2 ? 300 : 0;
    std::vector<unsigned char> first;
    if (before)
      literals(first, 0, before);
    // Short sequences until the block is near 1000 to 3000 bytes, then a run of last literals.
    const std::size_t target = 1000 + pick(2000);
    const bool damage = round % 4 >= 2;
    std::vector<unsigned char> block;
    std::size_t produced = 0;
    while (produced < target) {
      const std::size_t literalCount = pick(4) ? pick(2) : pick(15);
      const std::size_t match = 4 + (pick(3) ? pick(4) : pick(15));
      const std::size_t reach = before + produced + literalCount;
      std::size_t offset;
      switch (pick(damage ? 8 : 7)) {
      case 0: offset = 1 + pick(std::min<std::size_t>(15, reach ? reach : 1)); break;
      case 1: offset = reach; break;
      case 7: offset = pick(2) ? 0 : reach + 1; break;
      default: offset = 1 + pick(std::min<std::size_t>(reach ? reach : 1, 2000)); break;
      }
      if (offset > 65535)
        offset = 65535;
      block.push_back(static_cast<unsigned char>((literalCount << 4) | (match - 4)));
      for (std::size_t i = 0; i < literalCount; ++i)
        block.push_back(static_cast<unsigned char>(random() % 4));
      block.push_back(static_cast<unsigned char>(offset));
      block.push_back(static_cast<unsigned char>(offset >> 8));
      produced += literalCount + match;
    }
    const std::size_t last = 12 + pick(40);
    literals(block, 0, last);
    const std::size_t length = produced + last;
    ASSERT_LE(length, 4096u);
    std::vector<unsigned char> blob = {0, 0, 0, 0, static_cast<unsigned char>(before ? 2 : 1), 0};
    if (before)
      blob.insert(blob.end(), {static_cast<unsigned char>(before), static_cast<unsigned char>(before >> 8)});
    blob.insert(blob.end(), {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8)});
    blob.insert(blob.end(), first.begin(), first.end());
    blob.insert(blob.end(), block.begin(), block.end());
    std::vector<unsigned char> expected(before + length);
    if (before) {
      ASSERT_EQ(LZ4_decompress_safe(reinterpret_cast<const char*>(first.data()),
                                    reinterpret_cast<char*>(expected.data()), int(first.size()), int(before)),
                int(before));
    }
    const bool lz4 =
        LZ4_decompress_safe_usingDict(reinterpret_cast<const char*>(block.data()),
                                      reinterpret_cast<char*>(expected.data() + before), int(block.size()),
                                      int(length), reinterpret_cast<const char*>(expected.data()),
                                      int(before)) == int(length);
    SCOPED_TRACE(testing::Message() << "round " << round << ", LZ4 " << (lz4 ? "restores" : "refuses"));
    std::vector<unsigned char> out(before + length + 64, 0xEE);
    bool decoded = false;
    try {
      decoded = codec.Decode(blob.data(), blob.size(), out.data(), before + length);
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "Decompression failed!");
    }
    ASSERT_EQ(decoded, lz4);
    if (decoded) {
      EXPECT_EQ(std::memcmp(out.data(), expected.data(), expected.size()), 0);
    }
    for (std::size_t i = before + length; i < out.size(); ++i)
      ASSERT_EQ(out[i], 0xEE) << "written at " << i;
    (lz4 ? restored : refused) += 1;
    for (std::size_t cut : {std::size_t(1), std::size_t(2), 1 + pick(last), 1 + pick(block.size() - 1)})
      EXPECT_FALSE(DecodesFromExactBuffer(codec, blob.data(), blob.size() - cut, before + length)) << cut;
  }
  // Both verdicts came up often enough to mean something.
  EXPECT_GT(restored, 150);
  EXPECT_GT(refused, 100);
}

TEST(SurfaceCacheCodecLz4, RefusesASourceOfMoreBlocksThanTheCountHolds)
{
  SurfaceCacheCodecLz4 codec(SurfaceCacheCodecLz4::kFourCC, 1);
  std::vector<unsigned char> tile(65536);
  std::unique_ptr<unsigned char[]> encoded;
  std::size_t bytes = 0;
  EXPECT_THROW(codec.Encode(tile.data(), tile.size(), encoded, bytes), std::runtime_error);
  tile.resize(65535);
  EXPECT_TRUE(codec.Encode(tile.data(), tile.size(), encoded, bytes));
}

TEST(SurfaceCacheCodecLz4Real, AnAllNoValueTileIsTheZeroMeanAndOneZeroBytePerCell)
{
  Real codec(Real::kFourCC, 4096);
  const auto blob =
      Encode(codec, Cells(std::vector<std::uint32_t>(300, asbuilt_core::kNoHeightBits)), "all-no-value");
  std::vector<unsigned char> expected(4 + 300, 0);
  EXPECT_EQ(Intermediate(blob), expected);
}

TEST(SurfaceCacheCodecLz4Real, AConstantTileCodesEachCellAsFiveSixZero)
{
  Real codec(Real::kFourCC, 4096);
  const float v = 123.25f;
  const auto bytes = Intermediate(Encode(codec, Cells(std::vector<std::uint32_t>(5, Bits(v))), "constant"));
  ASSERT_EQ(bytes.size(), 4u + 5 * 3);
  float mean;
  std::memcpy(&mean, bytes.data(), 4);
  EXPECT_EQ(mean, v);
  for (int cell = 0; cell < 5; ++cell) {
    EXPECT_EQ(bytes[4 + 3 * cell], 5);
    EXPECT_EQ(bytes[5 + 3 * cell], 6);
    EXPECT_EQ(bytes[6 + 3 * cell], 0);
  }
}

TEST(SurfaceCacheCodecLz4Real, RestoresEveryKindOfTileBitForBit)
{
  Real codec(Real::kFourCC, 4096);
  for (const char* kind : {"smooth", "noisy", "sparse", "hostile"}) {
    SCOPED_TRACE(kind);
    const auto tile = Cells(Tile(kind));
    const auto blob = Encode(codec, tile, kind);
    std::vector<unsigned char> restored(tile.size() + 16, 0xEE);
    EXPECT_TRUE(codec.Decode(blob.data(), blob.size(), restored.data(), tile.size()));
    EXPECT_EQ(std::memcmp(restored.data(), tile.data(), tile.size()), 0);
    EXPECT_EQ(restored[tile.size()], 0xEE);
  }
}

TEST(SurfaceCacheCodecLz4Real, RandomTilesOfRunsRestoreBitForBit)
{
  // Planes in random binades broken by runs of noise, empty cells, denormals and edge values.
  Real codec(Real::kFourCC, 4096);
  for (std::uint32_t seed = 0; seed < 16; ++seed) {
    const auto tile = Cells(asbuilt_test::MakeRunTile(seed, 256, 256));
    const auto blob = Encode(codec, tile, seed == 0 ? "runs" : nullptr);
    std::vector<unsigned char> restored(tile.size() + 16, 0xEE);
    EXPECT_TRUE(codec.Decode(blob.data(), blob.size(), restored.data(), tile.size()));
    EXPECT_EQ(std::memcmp(restored.data(), tile.data(), tile.size()), 0) << seed;
    EXPECT_EQ(restored[tile.size()], 0xEE) << seed;
  }
}

TEST(SurfaceCacheCodecLz4Real, FixedTilesKeepTheirIntermediateBytesAndRestore)
{
  // The intermediate stream of these 256 x 256 tiles as the codec has always written it (the
  // tile's row coding), pinned by length and hash; each blob restores its tile exactly.
  const struct {
    int kind;
    std::uint64_t hash;
    std::size_t size;
  } cases[] = {
      {0, 0xB62777AFD2F51B87ull, 197635}, {1, 0x53897791B55570C8ull, 259568},
      {2, 0x8BFCCF94168E974Eull, 112323}, {3, 0xDCEB0BCFE40709A2ull, 309154},
      {4, 0x4A291AA7FCC8A041ull, 271661}, {5, 0xDD141BA01B44AE64ull, 347769},
  };
  Real codec(Real::kFourCC, 4096);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto tile = Cells(asbuilt_test::MakeRealTile(c.kind, 256, 256));
    const auto blob = Encode(codec, tile);
    const auto intermediate = Intermediate(blob);
    EXPECT_EQ(intermediate.size(), c.size);
    EXPECT_EQ(asbuilt_test::Fnv1a(intermediate.data(), intermediate.size()), c.hash);
    std::vector<unsigned char> restored(tile.size() + 16, 0xEE);
    EXPECT_TRUE(codec.Decode(blob.data(), blob.size(), restored.data(), tile.size()));
    EXPECT_EQ(std::memcmp(restored.data(), tile.data(), tile.size()), 0);
    EXPECT_EQ(restored[tile.size()], 0xEE);
  }
}

TEST(SurfaceCacheCodecLz4, RestoresUInt16TilesBitForBit)
{
  SurfaceCacheCodecLz4 codec(SurfaceCacheCodecLz4::kFourCC, 4096);
  std::vector<unsigned char> tile(256 * 256 * 2);
  std::mt19937 random(3);
  for (std::size_t i = 0; i < tile.size(); i += 2)
    tile[i] = static_cast<unsigned char>(i % 512 < 256 ? 3 : random());
  const auto blob = Encode(codec, tile, "uint16");
  EXPECT_EQ(Decode(codec, blob, tile.size()), tile);
}

TEST(SurfaceCacheCodecLz4, CorruptBlobsFailWithoutWritingPastTheDestination)
{
  SurfaceCacheCodecLz4 codec(SurfaceCacheCodecLz4::kFourCC, 4096);
  std::vector<unsigned char> tile(8192);
  for (std::size_t i = 0; i < tile.size(); ++i)
    tile[i] = static_cast<unsigned char>((i * 31) >> 3);
  const auto good = Encode(codec, tile);
  struct Case {
    const char* name;
    std::vector<unsigned char> blob;
    std::size_t destination;
  };
  auto lengths = good;
  lengths[6] = 0x01, lengths[7] = 0x10 + 1; // the first block claims 4353 bytes
  auto truncated = good;
  truncated.resize(good.size() - 3);
  auto count = good;
  count[4] = 0xFF, count[5] = 0xFF;
  auto scrambled = good;
  for (std::size_t i = 10; i < scrambled.size(); i += 5)
    scrambled[i] ^= 0x5A;
  const Case cases[] = {
      {"too short for the header", {1, 2, 3, 4, 5}, 8192},
      {"lengths beyond the destination", lengths, 8192},
      {"destination smaller than the blocks", good, 8000},
      {"destination larger than the blocks", good, 9000},
      {"truncated", truncated, 8192},
      {"block count beyond the blob", count, 8192},
      {"scrambled", scrambled, 8192},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::LeaveFuzzSeed("asbuiltview-slz4", std::string("corrupt-") + c.name,
                               std::string(c.blob.begin(), c.blob.end()));
    std::vector<unsigned char> destination(c.destination + 64, 0xEE);
    try {
      codec.Decode(c.blob.data(), c.blob.size(), destination.data(), c.destination);
      // A scrambled blob may still decode to some bytes of the right length.
      EXPECT_STREQ(c.name, "scrambled");
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "Decompression failed!");
    }
    for (std::size_t i = c.destination; i < destination.size(); ++i)
      ASSERT_EQ(destination[i], 0xEE) << "written at " << i;
  }
}

TEST(SurfaceCacheCodecLz4Real, CorruptBlobsFailWithTheirOwnErrors)
{
  Real codec(Real::kFourCC, 4096);
  const auto tile = Cells(Tile("smooth"));
  const auto good = Encode(codec, tile);
  std::vector<unsigned char> destination(tile.size() + 64, 0xEE);

  auto tooLong = good;
  const std::uint32_t limit = 4 + 6 * 256 * 256 + 1;
  std::memcpy(tooLong.data(), &limit, 4);
  try {
    codec.Decode(tooLong.data(), tooLong.size(), destination.data(), tile.size());
    FAIL() << "an intermediate length above the bound was accepted";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Decompression failed!");
  }

  // The intermediate stream of a one-cell tile: the mean, then a control byte of 10.
  SurfaceCacheCodecLz4 plain(SurfaceCacheCodecLz4::kFourCC, 4096);
  for (const auto& [intermediate, what] :
       {std::pair{std::vector<unsigned char>{0, 0, 0x80, 0x3F, 10}, "bad control code"},
        std::pair{std::vector<unsigned char>{0, 0, 0x80, 0x3F, 5}, "stream exception"}}) {
    std::unique_ptr<unsigned char[]> blob;
    std::size_t bytes = 0;
    plain.Encode(intermediate.data(), intermediate.size(), blob, bytes);
    const std::uint32_t length = std::uint32_t(intermediate.size());
    std::memcpy(blob.get(), &length, 4);
    testsupport::LeaveFuzzSeed("asbuiltview-slzf", what, std::string(blob.get(), blob.get() + bytes));
    std::vector<unsigned char> cell(4 + 16, 0xEE);
    if (std::string(what) == "bad control code") {
      try {
        codec.Decode(blob.get(), bytes, cell.data(), 4);
        FAIL() << "control byte 10 was accepted";
      } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "bad control code");
      }
    } else {
      EXPECT_THROW(codec.Decode(blob.get(), bytes, cell.data(), 4),
                   serial::StreamBuffer<unsigned char>::StreamException);
    }
    EXPECT_EQ(cell[4], 0xEE);
  }
}
