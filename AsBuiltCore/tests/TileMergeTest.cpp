/*
 * Checks the quadtree that gathers successive tile differences, and the cell functions and
 * statistics samplers that work on raw cell bytes. Tree starts a tree, Block and Difference make
 * its input, and Merge takes that in; results are then read through the written body, a raster
 * copy, the changed squares or a conversion plan. A tree has to be started with Init before it
 * merges, and each difference has to begin at the stamp where the last one ended. Cells are
 * addressed by bit: bit i of a block's mask is column i % 8, row i / 8.
 */
#include "AsBuiltCore/InterleavedRasterConvert.h"
#include "AsBuiltCore/InterleavedRasterFixedFunction.h"
#include "AsBuiltCore/StreamIo.h"
#include "AsBuiltCore/TileConfig.h"
#include "AsBuiltCore/TileMergeDifferenceQuadTree.h"
#include "AsBuiltCore/tests/support/Bytes.h"
#include "AsBuiltCore/tests/support/LogRecorder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <random>

using namespace asbuilt_core;
using asbuilt_test::Bytes;
using asbuilt_test::LogRecorder;
using Square = TileMergeDifferenceQuadTree::Square;

namespace {

constexpr std::uint32_t kKey[3] = {7, 8, 9};

// The configuration has a side and a stride but no elements, as these tests treat a cell as plain
// bytes. The result of Init is not looked at, so a stride above kMaxCellSize would hand back a
// tree that was not started.
Ptr<TileMergeDifferenceQuadTree> Tree(std::uint32_t side, std::uint32_t stride = 4)
{
  TileConfig config;
  config.side = side;
  config.stride = stride;
  auto tree = config.CreateMerge();
  tree->Init(kKey, config);
  return tree;
}

// A change block at (x, y) whose changed cells hold their own value seed + index.
TileDifference::ChangeBlock Block(std::int32_t x, std::int32_t y, std::uint64_t mask, std::uint32_t seed)
{
  TileDifference::ChangeBlock block;
  block.x = x;
  block.y = y;
  block.mask = mask;
  // Bytes are present for all 64 cells whatever the mask says, with cell i at i * 4. The blocks
  // therefore fit only trees with the default stride of 4.
  block.cells.resize(64 * 4);
  for (std::uint32_t i = 0; i < 64; ++i) {
    std::uint32_t value = seed + i;
    std::memcpy(&block.cells[i * 4], &value, 4);
  }
  return block;
}

// Only the major stamps are set; they are what the sequence tests compare, and the minor part
// keeps its default.
TileDifference Difference(std::uint64_t from, std::uint64_t to,
                          std::vector<TileDifference::ChangeBlock> blocks)
{
  TileDifference difference;
  difference.start.major = from;
  difference.end.major = to;
  difference.blocks = std::move(blocks);
  return difference;
}

} // namespace

TEST(TileMergeQuadTree, SizeCoversTheTileSide)
{
  // The size is the tile side rounded up to a power of two, and never below 2: 100 gives 128, 1
  // gives 2, and 256 stays.
  EXPECT_EQ(Tree(100)->Size(), 128u);
  EXPECT_EQ(Tree(1)->Size(), 2u);
  EXPECT_EQ(Tree(256)->Size(), 256u);
}

TEST(TileMergeQuadTree, EmptyTreeIs77Bytes)
{
  auto tree = Tree(256);
  // The tree size lies at byte 68 and the cell size at 72, four bytes each. A single mask byte at
  // 76 follows, and it is zero when nothing has changed.
  EXPECT_EQ(tree->GetSerializedSize(), 77u);
  Bytes body = asbuilt_test::WriteBody(*tree);
  EXPECT_EQ(body.size(), 77u);
  EXPECT_EQ(body.back(), 0);
}

TEST(TileMergeQuadTree, MergesInSequenceOnly)
{
  LogRecorder log({"AsBuiltCore.Serializable.TileMergeDifferece"});
  auto tree = Tree(64);
  // An empty tree accepts a difference from any stamp and takes its start from it. From then on
  // its end, here 5, is the one start that is accepted, so 4 to 6 fails and 5 to 9 passes.
  ASSERT_TRUE(tree->Merge(Difference(3, 5, {Block(8, 8, 1, 100)})));
  EXPECT_EQ(tree->start.major, 3u);
  EXPECT_EQ(tree->end.major, 5u);
  // The written form shows a partial merge in stamps or cells alike, which makes it the simplest
  // proof that a refused difference left nothing behind.
  Bytes before = asbuilt_test::WriteBody(*tree);
  EXPECT_FALSE(tree->Merge(Difference(4, 6, {Block(0, 0, ~0ull, 1)})));
  EXPECT_TRUE(log.Has("tile difference out of sequence for merge", Poco::Message::PRIO_ERROR));
  EXPECT_EQ(asbuilt_test::WriteBody(*tree), before) << "nothing changed";
  EXPECT_TRUE(tree->Merge(Difference(5, 9, {Block(0, 0, 0, 1)})));
  EXPECT_EQ(tree->end.major, 9u) << "an empty block still advances the stamps";
  EXPECT_EQ(tree->CellCount(), 1u);
}

TEST(TileMergeQuadTree, SameCellTwiceKeepsOneCellWithTheLaterBytes)
{
  auto tree = Tree(32);
  ASSERT_TRUE(tree->Merge(Difference(0, 1, {Block(16, 8, 1ull << 9, 100)})));
  ASSERT_TRUE(tree->Merge(Difference(1, 2, {Block(16, 8, 1ull << 9, 500)})));
  EXPECT_EQ(tree->CellCount(), 1u);
  std::vector<std::uint32_t> raster(32 * 32, 0);
  tree->CopyToRaster(reinterpret_cast<unsigned char*>(raster.data()), 0, 0, 32, 32, 32 * 4);
  // Bit 9 is column 1, row 1 of the block at (16, 8), hence cell (17, 9). Its value is the later
  // seed 500 plus index 9.
  EXPECT_EQ(raster[9 * 32 + 17], 509u);
}

TEST(TileMergeQuadTree, RandomMergesAgreeWithAModelAndRoundTrip)
{
  std::mt19937 random(11);
  auto tree = Tree(100);
  // The map is a plain reference for the tree: later writes replace earlier ones, both between
  // differences and between blocks of one difference that fall on the same place.
  std::map<std::pair<int, int>, std::uint32_t> model;
  for (std::uint64_t step = 0; step < 40; ++step) {
    std::vector<TileDifference::ChangeBlock> blocks;
    for (int b = 0; b < 3; ++b) {
      std::int32_t x = 8 * (random() % 13), y = 8 * (random() % 13);
      // Joining two random words with "and" leaves about a quarter of the bits set, so blocks are
      // partly filled and the tree has to branch.
      std::uint64_t mask =
          (std::uint64_t(random()) << 32 | random()) & (std::uint64_t(random()) << 32 | random());
      // Block positions run from 0 to 96, and a block at 96 would reach 104 on a tile of side 100.
      // Its mask is cleared, so it is merged as an empty block.
      if (x + 8 > 100 || y + 8 > 100)
        mask = 0;
      // Each write gets a value of its own, since the index stays below 100 and the block part
      // below 300: step 12, block 2, cell 9 gives 12209. A wrong value thus tells which write it
      // came from.
      auto block = Block(x, y, mask, std::uint32_t(step * 1000 + b * 100));
      for (int i = 0; i < 64; ++i)
        if (mask >> i & 1)
          model[{x + i % 8, y + i / 8}] = std::uint32_t(step * 1000 + b * 100 + i);
      blocks.push_back(block);
    }
    ASSERT_TRUE(tree->Merge(Difference(step, step + 1, blocks)));
  }
  EXPECT_EQ(tree->CellCount(), model.size());
  Bytes body = asbuilt_test::WriteBody(*tree);
  EXPECT_EQ(body.size(), tree->GetSerializedSize());
  TileMergeDifferenceQuadTree read;
  serial::StreamBufferReadMemory<unsigned char> stream(body.data(), body.data() + body.size());
  read.Read(stream);
  EXPECT_EQ(asbuilt_test::WriteBody(read), body);
  for (const TileMergeDifferenceQuadTree* each : {tree.get(), &read}) {
    // The window starts at row 50 and ends at column and row 70, so it cuts through 8 x 8 blocks.
    // The fill value is far above any written one and shows that unchanged cells are left alone.
    std::vector<std::uint32_t> raster(30 * 20, 0xEEEEEEEE);
    each->CopyToRaster(reinterpret_cast<unsigned char*>(raster.data()), 40, 50, 30, 20, 30 * 4);
    for (int y = 50; y < 70; ++y)
      for (int x = 40; x < 70; ++x) {
        auto found = model.find({x, y});
        ASSERT_EQ(raster[(y - 50) * 30 + (x - 40)], found == model.end() ? 0xEEEEEEEE : found->second)
            << x << "," << y;
      }
  }
}

TEST(TileMergeQuadTree, ChangedSquaresAtTheAskedSide)
{
  auto tree = Tree(256);
  ASSERT_TRUE(tree->Merge(Difference(0, 1, {Block(16, 24, 1, 0), Block(200, 8, 1ull << 63, 0)})));
  std::vector<Square> squares;
  tree->CollectChangedSquares(8, squares);
  EXPECT_EQ(squares, (std::vector<Square>{{16, 24, 8}, {200, 8, 8}}));
  squares.clear();
  // Side 0 asks for the finest squares, which are 2 x 2. Bit 63 of the block at (200, 8) is cell
  // (207, 15), and that lies in the square at (206, 14).
  tree->CollectChangedSquares(0, squares);
  EXPECT_EQ(squares, (std::vector<Square>{{16, 24, 2}, {206, 14, 2}}));
}

TEST(TileMergeQuadTree, ConvertToRasterGoesThroughThePlan)
{
  auto tree = Tree(16);
  auto block = Block(0, 0, 0b11, 0);
  float height = 50.0f;
  // Cell 1 starts at byte 4 and now holds a real height. Cell 0 keeps the integer 0, whose bytes
  // are also the float 0, and cell 2 is not in the mask, so its output keeps the 9.
  std::memcpy(&block.cells[4], &height, 4);
  ASSERT_TRUE(tree->Merge(Difference(0, 1, {block})));
  InterleavedRasterConvert plan;
  plan.destinationStride = 2;
  plan.sourceStride = 4;
  plan.entries[0] = {0, 0, 0, 0, ConverterRegistry()[0].converter};
  plan.entryCount = 1;
  std::uint16_t out[4] = {9, 9, 9, 9};
  tree->ConvertToRaster(plan, reinterpret_cast<unsigned char*>(out), 0, 0, 4, 1, 8);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 32768);
  EXPECT_EQ(out[2], 9);
}

TEST(TileMergeQuadTree, HostileTreesAreRefused)
{
  auto tree = Tree(8);
  ASSERT_TRUE(tree->Merge(Difference(0, 1, {Block(0, 0, 1, 0)})));
  const Bytes good = asbuilt_test::WriteBody(*tree);
  const struct {
    const char* what;
    std::size_t offset;
    std::uint32_t value;
  } cases[] = {{"size not a power of two", 68, 6},
               {"size 1", 68, 1},
               {"huge cell size", 72, 0x40000000},
               {"mask byte with empty low bits", 76, 0x10}};
  for (const auto& c : cases) {
    Bytes bytes = good;
    // The mask is a single byte; a four-byte copy would also overwrite the three bytes behind it,
    // and the refusal could then have another cause.
    if (c.offset == 76)
      bytes[76] = std::uint8_t(c.value);
    else
      std::memcpy(&bytes[c.offset], &c.value, 4);
    TileMergeDifferenceQuadTree read;
    serial::StreamBufferReadMemory<unsigned char> stream(bytes.data(), bytes.data() + bytes.size());
    EXPECT_THROW(read.Read(stream), std::exception) << c.what;
  }
  Bytes shortened(good.begin(), good.end() - 2);
  TileMergeDifferenceQuadTree read;
  serial::StreamBufferReadMemory<unsigned char> stream(shortened.data(), shortened.data() + shortened.size());
  EXPECT_THROW(read.Read(stream), Stream::StreamException);
}

// The site's tile configuration may give cells of any size its raster bound allows, but a tree's
// stream carries cells of at most kMaxCellSize bytes: a tree started for larger cells would merge
// differences and write a tree its own reader refuses, so it is not started.
TEST(TileMergeQuadTree, StartsOnlyForCellsItsStreamCarries)
{
  for (const std::uint32_t stride : {4u, 1024u, 1028u, 4096u}) {
    TileConfig sent;
    sent.side = 16;
    sent.stride = stride;
    sent.elements = {{kReal32, 1, 0, FourCC("hght")}};
    // Passing the configuration through its own reader first shows that it accepts each of these
    // strides, so a refusal below comes from the tree alone.
    auto config = asbuilt_test::ReadWhole(asbuilt_test::WriteWhole(sent));
    auto* tiles = dynamic_cast<TileConfig*>(config.get());
    ASSERT_NE(tiles, nullptr) << stride;
    ASSERT_EQ(tiles->stride, stride);

    auto tree = tiles->CreateMerge();
    const bool started = tree->Init(kKey, *tiles);
    EXPECT_EQ(started, stride <= TileMergeDifferenceQuadTree::kMaxCellSize) << stride;
    if (!started)
      continue;
    TileDifference::ChangeBlock block;
    // Bits 0 and 2 are set, which gives the two cells counted after reading.
    block.mask = 0b101;
    block.cells.assign(std::size_t(64) * stride, 0x5A);
    ASSERT_TRUE(tree->Merge(Difference(0, 1, {block})));
    const Bytes body = asbuilt_test::WriteBody(*tree);
    TileMergeDifferenceQuadTree read;
    serial::StreamBufferReadMemory<unsigned char> stream(body.data(), body.data() + body.size());
    EXPECT_NO_THROW(read.Read(stream)) << stride;
    EXPECT_EQ(read.CellCount(), 2u) << stride;
    EXPECT_EQ(asbuilt_test::WriteBody(read), body) << stride;
  }
}

TEST(FixedFunctions, MaskedGroupsOfEight)
{
  const auto& registry = FixedFunctionRegistry();
  ASSERT_EQ(registry.size(), 9u);
  EXPECT_STREQ(registry[6].expression, "++dst");
  std::uint16_t counts[12] = {0, 65535, 5, 5, 5, 5, 5, 5, 1, 1, 1, 1};
  // The highest bit stands for the first cell: 0xC1 is 11000001, so cells 0, 1 and 7 are counted
  // up. The second mask byte would cover cells 8 to 15, but there are only 12, so that group is
  // skipped.
  const unsigned char mask[2] = {0xC1, 0xFF};
  registry[6].function->Apply(nullptr, nullptr, mask, reinterpret_cast<unsigned char*>(counts), 12, 2);
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[1], 0) << "wraps";
  EXPECT_EQ(counts[2], 5);
  EXPECT_EQ(counts[7], 6);
  EXPECT_EQ(counts[8], 1) << "only whole groups of eight";

  float before[8] = {1, 1, 1, 1, 1, 1, 1, 1}, after[8] = {3, 3, 3, 3, 3, 3, 3, 3};
  // The function adds after minus before, here 2, to the destination. An empty destination takes
  // the difference itself, 10 becomes 12, and the cells outside the mask stay 0.
  float destination[8] = {std::bit_cast<float>(kNoHeightBits), 10, 0, 0, 0, 0, 0, 0};
  const unsigned char both[1] = {0xC0};
  registry[7].function->Apply(reinterpret_cast<unsigned char*>(before),
                              reinterpret_cast<unsigned char*>(after), both,
                              reinterpret_cast<unsigned char*>(destination), 8, 4);
  EXPECT_EQ(destination[0], 2.0f);
  EXPECT_EQ(destination[1], 12.0f);
  EXPECT_EQ(destination[2], 0.0f);
}

TEST(StatisticsSamplers, HeightChangesAndPassCounts)
{
  const auto& registry = StatisticsSamplerRegistry();
  ASSERT_EQ(registry.size(), 2u);
  // The pairs give a rise of 2, a fall of 1, a cell left out because its first height is empty,
  // and no change.
  float first[4] = {1, 5, std::bit_cast<float>(kNoHeightBits), 2}, second[4] = {3, 4, 9, 2};
  InterleavedRasterStatistics::Record record;
  registry[0].sampler->Sample(reinterpret_cast<unsigned char*>(first),
                              reinterpret_cast<unsigned char*>(second), nullptr, 4, 4, record);
  EXPECT_EQ(record.increase, 2.0f);
  EXPECT_EQ(record.decrease, 1.0f);
  // The differences are 0, 3 and 1, so the result of 2 is the number of cells that changed and not
  // the sum of the changes.
  std::uint16_t a[3] = {1, 2, 3}, b[3] = {1, 5, 4};
  registry[1].sampler->Sample(reinterpret_cast<unsigned char*>(a), reinterpret_cast<unsigned char*>(b),
                              nullptr, 2, 3, record);
  EXPECT_EQ(record.passChanges, 2.0f);
  EXPECT_EQ(record.first, 0u);
}
