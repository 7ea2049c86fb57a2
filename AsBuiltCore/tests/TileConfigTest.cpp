/*
 * Checks the byte format of the configuration objects and of the tile snapshot, and that malformed
 * input is refused. The usual path is to build an object, write it with WriteBody (body alone) or
 * WriteWhole (header and body), change a few bytes where a refusal is wanted, and read it back.
 * Byte offsets in the tests follow from that choice: a whole object starts with nine bytes and its
 * class name, and a body starts with its version word. Refusals are judged by the exception, its
 * message or the recorded log line.
 */
#include "AsBuiltCore/TileConfig.h"
#include "AsBuiltCore/LayerConfig.h"
#include "AsBuiltCore/SiteConfig.h"
#include "AsBuiltCore/StreamIo.h"
#include "AsBuiltCore/TileSnapShot.h"
#include "AsBuiltCore/tests/support/Bytes.h"
#include "AsBuiltCore/tests/support/LogRecorder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <random>

using namespace asbuilt_core;
using asbuilt_test::Bytes;
using asbuilt_test::LogRecorder;
using asbuilt_test::Message;
using Element = InterleavedCellDescription::CellElement;

namespace {

// The elements fill bytes 0 to 6 of an eight-byte cell, so byte 7 belongs to none of them. Tests
// that patch or fill cells by offset depend on this layout.
Ptr<TileConfig> ThreeElementConfig(std::uint32_t side)
{
  Ptr<TileConfig> config(new TileConfig);
  config->side = side;
  config->elements = {
      {kReal32, 1, 0, FourCC("hght")}, {kUInt16, 1, 4, FourCC("pass")}, {kUInt8, 1, 6, FourCC("alph")}};
  config->stride = 8;
  return config;
}

// A wrong class gives null and a recorded failure, but EXPECT_NE does not end the test, so a
// caller that goes on has to check the pointer itself.
template <typename T> Ptr<T> ReadAs(const Bytes& bytes)
{
  auto object = asbuilt_test::ReadWhole(bytes);
  Ptr<T> typed(dynamic_cast<T*>(object.get()));
  EXPECT_NE(typed, nullptr);
  return typed;
}

// A snapshot of the three-element configuration filled with a surface, counts and coverage.
Ptr<TileSnapShot> FilledSnapshot(std::uint32_t side)
{
  Ptr<TileSnapShot> snapshot(new TileSnapShot);
  snapshot->config = ThreeElementConfig(side);
  snapshot->raster.resize(snapshot->config->RasterBytes());
  // Seeding with the side gives the same raster on each run, so a failure can be repeated.
  std::mt19937 random(side);
  for (std::uint32_t i = 0; i < side * side; ++i) {
    unsigned char* cell = &snapshot->raster[i * 8];
    float height = 10.0f + float(i % side) * 0.1f;
    // About one cell in five is made empty. The height travels as an integer bit pattern, so the
    // empty marker reaches the raster without passing through a float.
    std::uint32_t bits = random() % 5 ? std::bit_cast<std::uint32_t>(height) : kNoHeightBits;
    std::memcpy(cell, &bits, 4);
    std::uint16_t pass = random() % 7;
    std::memcpy(cell + 4, &pass, 2);
    cell[6] = static_cast<unsigned char>(random());
    // The round-trip test compares whole rasters, padding included, so this byte must hold the
    // zero that is found there after reading.
    cell[7] = 0;
  }
  return snapshot;
}

} // namespace

TEST(TileConfig, BodyIsSeventyTwoBytesForThreeElements)
{
  auto config = ThreeElementConfig(256);
  Bytes body = asbuilt_test::WriteBody(*config);
  ASSERT_EQ(body.size(), 72u);
  EXPECT_EQ(config->GetSerializedSize(), 72u);
  // Twelve bytes of version word and extra block come first, then side 256, stride 8 and the count
  // 3, which makes 24; three elements of 16 bytes bring the body to 72. Numbers are little-endian,
  // so the code "hght" lies in the stream as "thgh".
  const Bytes start = {0, 0, 0, 0, 'a', 'r', 't', 'x', 0, 0, 0, 0, 0, 1, 0, 0, 8,   0,   0,   0,
                       3, 0, 0, 0, 4,   0,   0,   0,   1, 0, 0, 0, 0, 0, 0, 0, 't', 'h', 'g', 'h'};
  EXPECT_TRUE(std::equal(start.begin(), start.end(), body.begin()));
}

TEST(TileConfig, TooManyElementsAreRefusedBeforeReadingThem)
{
  LogRecorder log({"AsBuiltCore.Serializable.TileConfig"});
  auto config = ThreeElementConfig(256);
  Bytes bytes = asbuilt_test::WriteWhole(*config);
  // The header takes 9 bytes and the 10 of the name; in the body the count follows version and
  // extra block (12), side (4) and stride (4). The count was 3, so setting its low byte makes it
  // 13.
  bytes[9 + 10 + 20] = 13;
  EXPECT_THROW(asbuilt_test::ReadWhole(bytes), std::exception);
  EXPECT_TRUE(log.Has("too many cell elements", Poco::Message::PRIO_CRITICAL));
}

TEST(TileConfig, HostileLayoutsAreRefused)
{
  // Several cases would pass if the sums were done in 32 bits: offset 0xFFFFFFFE plus 4 bytes
  // wraps to 2, 0x80000000 elements of 2 bytes wrap to 0, and 0xFFFFFFFF squared wraps to 1. The
  // first case needs 65536 x 65536 x 8 = 2^35 bytes.
  const struct {
    const char* what;
    std::uint32_t side;
    std::uint32_t stride;
    Element element;
  } cases[] = {
      {"raster over 32 bits", 65536, 8, {kReal32, 1, 0, FourCC("hght")}},
      {"side squared overflows", 0xFFFFFFFF, 0xFFFFFFFF, {kReal32, 1, 0, FourCC("hght")}},
      {"element beyond the cell", 256, 8, {kReal32, 1, 6, FourCC("hght")}},
      {"offset wraps", 256, 8, {kReal32, 1, 0xFFFFFFFE, FourCC("hght")}},
      {"count beyond the cell", 256, 8, {kUInt16, 0x80000000, 0, FourCC("pass")}},
      {"unknown type", 256, 8, {9, 1, 0, FourCC("hght")}},
  };
  for (const auto& c : cases) {
    TileConfig config;
    config.side = c.side;
    config.stride = c.stride;
    config.elements = {c.element};
    EXPECT_THROW(asbuilt_test::ReadWhole(asbuilt_test::WriteWhole(config)), std::runtime_error) << c.what;
  }
}

TEST(SiteConfig, TwentyByteBodyAndMetresPerCell)
{
  SiteConfig site;
  // The default is 102.4 rounded to float and widened to double. Dividing by 256 changes only the
  // exponent, so the cell size below comes out as exactly 0.4f, which a plain double 102.4 would
  // match only after rounding.
  EXPECT_EQ(site.tileSideLength, 102.40000152587891);
  Bytes bytes = asbuilt_test::WriteWhole(site);
  EXPECT_EQ(bytes.size(), 19u + 20);
  EXPECT_EQ(bytes[4], 20);
  EXPECT_EQ(float(site.tileSideLength / 256), 0.4f);
  auto read = ReadAs<SiteConfig>(bytes);
  EXPECT_EQ(read->tileSideLength, site.tileSideLength);
}

TEST(LayerConfig, TwoElementLayerAnnounces87Bytes)
{
  LayerConfig layer;
  layer.tileConfig = new TileConfig;
  layer.tileConfig->side = 256;
  layer.tileConfig->stride = 8;
  layer.tileConfig->elements = {{kReal32, 1, 0, FourCC("hght")}, {kUInt32, 1, 4, FourCC("time")}};
  // 87 is 12 bytes of version and extra block, 19 of the embedded object's header, and a tile
  // configuration body of 24 + 2 x 16 = 56.
  EXPECT_EQ(layer.GetSerializedSize(), 87u);
  EXPECT_EQ(asbuilt_test::WriteBody(layer).size(), 87u);
  auto read = ReadAs<LayerConfig>(asbuilt_test::WriteWhole(layer));
  ASSERT_NE(read->tileConfig, nullptr);
  EXPECT_EQ(read->tileConfig->elements, layer.tileConfig->elements);
}

// An unknown class name inside a layer does not stop the reader at once: the stream is carried
// past the embedded body to its end, and the layer then fails for want of a configuration.
TEST(LayerConfig, EmbeddedObjectOfUnknownClassIsSkippedThenRefused)
{
  LayerConfig layer;
  layer.tileConfig = ThreeElementConfig(64);
  Bytes bytes = asbuilt_test::WriteWhole(layer);
  // Rename the embedded "TileConfig" to "TileConfiX".
  bytes[19 + 12 + 9 + 9] = 'X';
  serial::StreamBufferReadMemory<unsigned char> stream(bytes.data(), bytes.data() + bytes.size());
  EXPECT_EQ(Message([&] { Serializable::CreateByName(stream); }), "invalid TileConfig");
  EXPECT_EQ(stream.readPos, stream.readEnd) << "the embedded body was skipped";
}

TEST(AsBuiltObjects, EveryClassWrittenReadAndWrittenAgainIsByteIdentical)
{
  LayerConfig layer;
  layer.tileConfig = ThreeElementConfig(256);
  SiteConfig site;
  // Differs from the default side length, so a reader that left the field alone would be noticed.
  site.tileSideLength = 25.6;
  auto config = ThreeElementConfig(256);
  auto snapshot = FilledSnapshot(100);
  const Serializable* objects[] = {config.get(), &site, &layer, snapshot.get()};
  for (const Serializable* object : objects) {
    Bytes first = asbuilt_test::WriteWhole(*object);
    auto read = asbuilt_test::ReadWhole(first);
    ASSERT_NE(read, nullptr) << object->GetClassName();
    // Comparing two writings instead of fields lets one loop serve all four classes through their
    // base.
    EXPECT_EQ(asbuilt_test::WriteWhole(*read), first) << object->GetClassName();
  }
}

TEST(TileSnapShot, RoundTripsItsRaster)
{
  // Blocks are 64 x 64 cells: side 1 is far less than a block, 64 is exactly one, 100 leaves
  // strips 36 cells wide at the edges, and 256 is four by four whole blocks.
  for (std::uint32_t side : {1u, 64u, 100u, 256u}) {
    auto snapshot = FilledSnapshot(side);
    Bytes bytes = asbuilt_test::WriteWhole(*snapshot);
    EXPECT_EQ(bytes[4] | bytes[5] | bytes[6] | bytes[7], 0) << "the header announces no body size";
    auto read = ReadAs<TileSnapShot>(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->config->side, side);
    EXPECT_EQ(read->raster, snapshot->raster) << side;
  }
}

TEST(TileSnapShot, IsReadOnceAndNeedsATileConfig)
{
  Bytes bytes = asbuilt_test::WriteBody(*FilledSnapshot(8));
  TileSnapShot snapshot;
  snapshot.config = ThreeElementConfig(8);
  serial::StreamBufferReadMemory<unsigned char> stream(bytes.data(), bytes.data() + bytes.size());
  // A snapshot that already has a configuration refuses before touching the stream, so the caller
  // finds the read position where it was.
  EXPECT_EQ(Message([&] { snapshot.Read(stream); }), "tile config is set");
  EXPECT_EQ(stream.readPos, stream.readBegin) << "nothing consumed";

  // The embedded object is a site configuration instead.
  Bytes wrong;
  {
    StreamBufferWriteVector writer(wrong);
    Serializable::WriteVersion(writer, 1);
    // SiteConfig is a class the reader can create, so the refusal rests on the object being of the
    // wrong type and not on an unknown name.
    SiteConfig site;
    Serializable::WriteObjectHeader(site, writer);
    site.Write(writer);
  }
  TileSnapShot empty;
  serial::StreamBufferReadMemory<unsigned char> wrongStream(wrong.data(), wrong.data() + wrong.size());
  EXPECT_EQ(Message([&] { empty.Read(wrongStream); }), "invalid tile config");
}

TEST(TileSnapShot, VersionTwoIsRefused)
{
  LogRecorder log({"AsBuiltCore.Serializable.TileSnapShot"});
  Bytes bytes = asbuilt_test::WriteBody(*FilledSnapshot(4));
  // The body starts with its little-endian version word, so this turns version 1 into 2.
  bytes[0] = 2;
  TileSnapShot snapshot;
  serial::StreamBufferReadMemory<unsigned char> stream(bytes.data(), bytes.data() + bytes.size());
  EXPECT_THROW(snapshot.Read(stream), std::exception);
  EXPECT_TRUE(log.Has("version mismatch reading object TileSnapShot, read 2, expected 1 or less",
                      Poco::Message::PRIO_CRITICAL));
}

// Version 0 stores a time in two bytes although the cell holds four. The reader has to put them in
// the low half and leave the upper half zero, so 0xFFFF becomes 0x0000FFFF and is not widened to
// 0xFFFFFFFF.
TEST(TileSnapShot, VersionZeroDecodesTimeIntoTheLowHalf)
{
  TileConfig config;
  config.side = 2;
  config.stride = 8;
  config.elements = {{kReal32, 1, 0, FourCC("hght")}, {kUInt32, 1, 4, FourCC("time")}};
  Bytes bytes;
  {
    StreamBufferWriteVector writer(bytes);
    Serializable::WriteVersion(writer, 0);
    Serializable::WriteObjectHeader(config, writer);
    config.Write(writer);
    // One 2 x 2 block: the heights all empty (mean 0, four zero bytes), then four 2-byte times.
    for (int i = 0; i < 8; ++i)
      WriteLE<std::uint8_t>(writer, 0);
    for (std::uint16_t time : {0x1111, 0x2222, 0x3333, 0xFFFF})
      WriteLE<std::uint16_t>(writer, time);
  }
  TileSnapShot snapshot;
  serial::StreamBufferReadMemory<unsigned char> stream(bytes.data(), bytes.data() + bytes.size());
  snapshot.Read(stream);
  EXPECT_EQ(stream.readPos, stream.readEnd);
  const std::uint32_t expected[] = {0x1111, 0x2222, 0x3333, 0xFFFF};
  for (int i = 0; i < 4; ++i) {
    std::uint32_t time;
    // Cells are 8 bytes apart with the time at offset 4, so the last one is read from byte 3 x 8 +
    // 4 = 28.
    std::memcpy(&time, &snapshot.raster[i * 8 + 4], 4);
    EXPECT_EQ(time, expected[i]);
  }
}

TEST(TileSnapShot, TruncatedStreamThrowsStreamException)
{
  Bytes bytes = asbuilt_test::WriteWhole(*FilledSnapshot(100));
  // The cut is at the far end, behind the configuration, so the stream runs out in the raster
  // data.
  bytes.resize(bytes.size() - 3);
  EXPECT_THROW(asbuilt_test::ReadWhole(bytes), Stream::StreamException);
}
