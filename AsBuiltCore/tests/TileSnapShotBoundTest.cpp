// A tile snapshot body sizes its raster: reading one that announces more cells than it carries
// must be refused before the raster is allocated or a block decoded. The counted sequences of the
// other objects are held to the same bound.
#include "AsBuiltCore/StreamIo.h"
#include "AsBuiltCore/TINMesh.h"
#include "AsBuiltCore/TileSnapShot.h"
#include "AsBuiltCore/tests/support/AllocationCount.h"
#include "AsBuiltCore/tests/support/Bytes.h"
#include "RPC/StreamBufferMessage.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace asbuilt_core;
using asbuilt_test::AllocationCount;
using asbuilt_test::Bytes;
using asbuilt_test::Message;

namespace {

const std::string kTooLarge = "tile snapshot raster larger than its body";
// What a refusal may allocate whatever the body: the log line and the exception.
constexpr std::size_t kFixedAllocation = 4096;

struct Outcome {
  std::string message;
  std::size_t allocated = 0;
  std::size_t largest = 0;
};

Outcome ReadFrom(Stream& stream)
{
  Ptr<TileSnapShot> snapshot(new TileSnapShot);
  AllocationCount count;
  Outcome outcome{Message([&] { snapshot->Read(stream); }), 0, 0};
  outcome.allocated = count.Bytes();
  outcome.largest = count.Largest();
  return outcome;
}

Outcome ReadBody(const Bytes& body)
{
  serial::StreamBufferReadMemory<unsigned char> stream(body.data(), body.data() + body.size());
  return ReadFrom(stream);
}

// The body as a reply of the site server arrives: in a message list, a stream that does not tell
// how many bytes are left.
Outcome ReadMessage(const Bytes& body)
{
  serial::MessageList list;
  {
    serial::StreamBufferWriteMessage<unsigned char> writer(list);
    writer.Write(body.data(), body.size());
  }
  serial::StreamBufferReadMessage<unsigned char> stream(list);
  return ReadFrom(stream);
}

// The fuzz target's input: the first byte picks version 1 (odd) or 0 (even), the rest follows
// the body's version word.
Bytes BodyOfFuzzInput(const std::string& input)
{
  Bytes body;
  asbuilt_test::PutU32(body, std::uint8_t(input.at(0)) & 1);
  body.insert(body.end(), input.begin() + 1, input.end());
  return body;
}

std::string FuzzInputOfBody(const Bytes& body)
{
  return std::string(1, char(body.at(0))) + std::string(body.begin() + 4, body.end());
}

// Version word, empty extra block, then the configuration as an object.
Bytes Head(std::uint32_t version, const TileConfig& config)
{
  Bytes bytes;
  {
    StreamBufferWriteVector writer(bytes);
    Serializable::WriteVersion(writer, version);
    Serializable::WriteObjectHeader(config, writer);
    config.Write(writer);
  }
  return bytes;
}

TileConfig HeightOnly(std::uint32_t side)
{
  TileConfig config;
  config.side = side;
  config.stride = 4;
  config.elements = {{kReal32, 1, 0, FourCC("hght")}};
  return config;
}

std::string ReadFile(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// Inputs on which the fuzz target once ran for minutes: a side of up to two thousand million
// cells, no element and a stride of zero, so that every 64 x 64 block decoded nothing.
TEST(TileSnapShotBound, FuzzFindingsAreRefusedBeforeAnyWork)
{
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VELMORA_TEST_DATA) / "tilesnapshot")) {
    const std::string input = ReadFile(entry.path());
    testsupport::LeaveFuzzSeed("asbuilt-tilesnapshot", entry.path().filename().string(), input);
    const Outcome outcome = ReadBody(BodyOfFuzzInput(input));
    EXPECT_EQ(outcome.message, kTooLarge) << entry.path();
    EXPECT_LE(outcome.allocated, 4 * input.size() + kFixedAllocation) << entry.path();
    ++files;
  }
  EXPECT_EQ(files, 14);
}

// The same inputs, and cells of no bytes on a side just beyond what a raster may have, in a reply:
// with no end of the stream to bound them, the cells are held to the largest raster at a byte
// a cell.
TEST(TileSnapShotBound, CellsOfNoBytesInAReplyAreRefusedBeforeAnyWork)
{
  TileConfig empty;
  empty.side = 8193;
  Bytes body = Head(1, empty);
  body.resize(body.size() + 64, 0);
  EXPECT_EQ(ReadMessage(body).message, kTooLarge);
  empty.side = 8192;
  EXPECT_EQ(ReadMessage(Head(1, empty)).message, "no exception");

  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(VELMORA_TEST_DATA) / "tilesnapshot")) {
    const std::string input = ReadFile(entry.path());
    const Outcome outcome = ReadMessage(BodyOfFuzzInput(input));
    EXPECT_EQ(outcome.message, kTooLarge) << entry.path();
    EXPECT_LE(outcome.allocated, 4 * input.size() + kFixedAllocation) << entry.path();
  }
}

TEST(TileSnapShotBound, RastersTheBodyCannotCarryAreRefusedBeforeAllocating)
{
  struct Case {
    const char* what;
    std::uint32_t version;
    TileConfig config;
    std::size_t rasterBytes;
  };
  TileConfig wide;
  wide.side = 8;
  wide.stride = 1u << 20;
  wide.elements = {{kUInt8, 1, 0, FourCC("alph")}};
  TileConfig counts;
  counts.side = 2048;
  counts.stride = 2;
  counts.elements = {{kUInt16, 1, 0, FourCC("pass")}};
  const Case cases[] = {
      {"64 MiB of heights", 1, HeightOnly(4096), std::size_t(64) << 20},
      {"version-0 pass counts", 0, counts, std::size_t(8) << 20},
      {"a cell layout of 1 MiB coded in one byte", 1, wide, std::size_t(64) << 20},
  };
  for (const Case& c : cases) {
    Bytes body = Head(c.version, c.config);
    // Enough for the cells of the wide layout, a small part of the others'.
    body.resize(body.size() + 64 * 8, 0);
    const Outcome outcome = ReadBody(body);
    EXPECT_EQ(outcome.message, kTooLarge) << c.what;
    EXPECT_LT(outcome.largest, c.rasterBytes / 16) << c.what;
    EXPECT_LE(outcome.allocated, 4 * body.size() + kFixedAllocation) << c.what;
  }
}

// All heights empty is the shortest coding: a mean and a control byte per cell.
TEST(TileSnapShotBound, ABodyHoldingItsShortestCodingIsRead)
{
  const TileConfig config = HeightOnly(64);
  Bytes body = Head(1, config);
  const std::size_t head = body.size();
  body.resize(head + 4 + 64 * 64, 0);
  testsupport::LeaveFuzzSeed("asbuilt-tilesnapshot", "empty-heights", FuzzInputOfBody(body));

  const Outcome read = ReadBody(body);
  EXPECT_EQ(read.message, "no exception");
  EXPECT_LE(read.allocated, 4 * body.size() + kFixedAllocation);

  // One cell short of a byte each: refused before the raster.
  body.resize(head + 64 * 64 - 1);
  const Outcome refused = ReadBody(body);
  EXPECT_EQ(refused.message, kTooLarge);
  EXPECT_LT(refused.largest, 64 * 64);
}

TEST(TileSnapShotBound, WrittenSnapshotsAreReadWithinAFewTimesTheirBody)
{
  for (std::uint32_t version : {0u, 1u}) {
    TileSnapShot snapshot;
    snapshot.config = new TileConfig(HeightOnly(100));
    snapshot.config->elements.push_back({kUInt16, 1, 4, FourCC("pass")});
    snapshot.config->stride = 8;
    snapshot.raster.assign(snapshot.config->RasterBytes(), 0);
    for (std::size_t cell = 0; cell < 100 * 100; ++cell)
      snapshot.raster[cell * 8 + 4] = static_cast<unsigned char>(cell % 7);
    Bytes body = asbuilt_test::WriteBody(snapshot);
    // Version 0 codes the pass counts as version 1 does; only the word differs.
    body[0] = static_cast<unsigned char>(version);
    testsupport::LeaveFuzzSeed("asbuilt-tilesnapshot", "pass-counts-v" + std::to_string(version),
                               FuzzInputOfBody(body));
    const Outcome read = ReadBody(body);
    EXPECT_EQ(read.message, "no exception") << version;
    EXPECT_LE(read.allocated, 4 * body.size() + kFixedAllocation) << version;
  }
}

// Counted sequences of the update objects are bounded the same way when an object is read without
// its header, where no body size was announced.
TEST(SequenceBound, CountsBeyondTheMessageAreRefusedBeforeAllocating)
{
  TINMesh mesh;
  mesh.heights = {1, 2, 3};
  Bytes body = asbuilt_test::WriteBody(mesh);
  // The vertex count follows the version word and the extra block.
  for (std::uint32_t count : {0xFFFFFFFFu, 1000u}) {
    std::memcpy(&body[12], &count, 4);
    serial::StreamBufferReadMemory<unsigned char> stream(body.data(), body.data() + body.size());
    TINMesh read;
    AllocationCount allocations;
    EXPECT_EQ(Message([&] { read.Read(stream); }), "sequence count beyond the body of TINMesh") << count;
    EXPECT_LE(allocations.Bytes(), kFixedAllocation) << count;
  }
}
