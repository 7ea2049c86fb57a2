#include "AsBuiltCore/CodecPredictReal32.h"
#include "AsBuiltCore/InterleavedRasterCodec.h"
#include "AsBuiltCore/InterleavedRasterInitialize.h"
#include "AsBuiltCore/StreamIo.h"
#include "AsBuiltCore/tests/support/Bytes.h"
#include "AsBuiltCore/tests/support/LogRecorder.h"
#include "AsBuiltCore/tests/support/RealTiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace asbuilt_core;
using asbuilt_test::Bytes;
using asbuilt_test::LogRecorder;
using asbuilt_test::Message;
using Element = InterleavedCellDescription::CellElement;

namespace {

Element Make(std::uint32_t type, std::uint32_t fourcc, std::uint32_t offset = 0)
{
  return {type, 1, offset, fourcc};
}

// Codes one value against a prediction and returns its bytes.
Bytes CodeValue(std::uint32_t actual, std::uint32_t predicted)
{
  Bytes bytes;
  {
    StreamBufferWriteVector stream(bytes);
    CodecPredictReal32::Coder coder{0, &stream, nullptr};
    CodecPredictReal32::EncodeValue(coder, actual, predicted);
  }
  return bytes;
}

std::uint32_t DecodeValueFrom(const Bytes& bytes, std::uint32_t predicted)
{
  serial::StreamBufferReadMemory<unsigned char> stream(bytes.data(), bytes.data() + bytes.size());
  CodecPredictReal32::Coder coder{0, nullptr, &stream};
  std::uint32_t value = CodecPredictReal32::DecodeValue(coder, predicted);
  EXPECT_EQ(stream.readPos, stream.readEnd);
  return value;
}

std::uint32_t Bits(float value)
{
  return std::bit_cast<std::uint32_t>(value);
}

// A one-element real32 raster coded and decoded through the codec's whole-tile path.
struct Real32Raster {
  Element element = Make(kReal32, FourCC("hght"));
  InterleavedCellDescription description{&element, 1, 4};

  Bytes Encode(const std::vector<std::uint32_t>& cells, std::uint32_t width, std::uint32_t height) const
  {
    InterleavedRasterCodec plan;
    InitializeCodec(description, CodecRegistry(), plan);
    Bytes bytes;
    StreamBufferWriteVector stream(bytes);
    InterleavedRasterCodec::EncodeTile(plan, reinterpret_cast<const unsigned char*>(cells.data()), width,
                                       height, width * 4, stream);
    stream.Sync(false);
    return bytes;
  }
  std::vector<std::uint32_t> Decode(const Bytes& bytes, std::uint32_t width, std::uint32_t height) const
  {
    InterleavedRasterCodec plan;
    InitializeCodec(description, CodecRegistry(), plan);
    std::vector<std::uint32_t> cells(std::size_t(width) * height, 0xDEADBEEF);
    serial::StreamBufferReadMemory<unsigned char> stream(bytes.data(), bytes.data() + bytes.size());
    InterleavedRasterCodec::DecodeTile(plan, reinterpret_cast<unsigned char*>(cells.data()), width, height,
                                       width * 4, stream);
    EXPECT_EQ(stream.readPos, stream.readEnd);
    return cells;
  }
};

} // namespace

TEST(ComponentTypes, SizesNamesAndErrors)
{
  const struct {
    std::uint32_t type;
    std::uint32_t size;
    const char* name;
  } cases[] = {{0, 1, "uint8"},  {1, 2, "uint16"}, {2, 4, "uint32"},
               {3, 8, "uint64"}, {4, 4, "real32"}, {5, 8, "real64"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ComponentTypeSize(c.type), c.size);
    EXPECT_STREQ(ComponentTypeName(c.type), c.name);
    EXPECT_EQ(ComponentTypeFromName(c.name), c.type);
  }
  EXPECT_EQ(Message([] { ComponentTypeSize(6); }), "unknown component type");
  EXPECT_EQ(Message([] { ComponentTypeName(6); }), "unknown component type");
  EXPECT_EQ(Message([] { ComponentTypeFromName("Real32"); }),
            "function must be one of uint8, uint16, uint32, uint64, real32, real64");
}

TEST(InterleavedLayout, OffsetsAndStride)
{
  for (bool sort : {false, true}) {
    Element elements[] = {Make(kReal32, FourCC("hght")), Make(kUInt16, FourCC("pass")),
                          Make(kUInt8, FourCC("alph"))};
    std::uint32_t stride = 0;
    InterleavedRaster::ComputeLayout(3, elements, sort, stride);
    EXPECT_EQ(elements[0].offset, 0u);
    EXPECT_EQ(elements[1].offset, 4u);
    EXPECT_EQ(elements[2].offset, 6u);
    EXPECT_EQ(stride, 8u);
  }
  Element unsorted[] = {Make(kUInt8, FourCC("alph")), Make(kReal32, FourCC("hght"))};
  std::uint32_t stride = 0;
  InterleavedRaster::ComputeLayout(2, unsorted, false, stride);
  EXPECT_EQ(unsorted[0].offset, 0u);
  EXPECT_EQ(unsorted[1].offset, 4u);
  EXPECT_EQ(stride, 8u);

  Element sorted[] = {Make(kUInt8, FourCC("alph")), Make(kReal64, FourCC("xxxx")),
                      Make(kUInt16, FourCC("pass"))};
  InterleavedRaster::ComputeLayout(3, sorted, true, stride);
  EXPECT_EQ(sorted[0].type, kReal64);
  EXPECT_EQ(sorted[1].offset, 8u);
  EXPECT_EQ(sorted[2].offset, 10u);
  EXPECT_EQ(stride, 16u);
}

TEST(InterleavedLayout, EqualsAndHasSameElements)
{
  Element a[] = {Make(kReal32, FourCC("hght"), 0), Make(kUInt16, FourCC("pass"), 4)};
  Element b[] = {Make(kUInt16, FourCC("pass"), 0), Make(kReal32, FourCC("hght"), 4)};
  InterleavedCellDescription da{a, 2, 8}, db{b, 2, 6};
  EXPECT_TRUE(InterleavedCellDescription::Equals(da, da));
  EXPECT_FALSE(InterleavedCellDescription::Equals(da, db));
  EXPECT_TRUE(InterleavedCellDescription::HasSameElements(da, db));
  b[0].type = kUInt32;
  EXPECT_FALSE(InterleavedCellDescription::HasSameElements(da, db));
  InterleavedCellDescription shorter{a, 1, 8};
  EXPECT_FALSE(InterleavedCellDescription::HasSameElements(da, shorter));
}

TEST(RasterInitialize, HeightsGetTheNoHeightBitsAndTheRestZero)
{
  Element elements[] = {Make(kUInt16, FourCC("pass"), 0), Make(kReal32, FourCC("hght"), 4)};
  InterleavedCellDescription description{elements, 2, 8};
  InterleavedRasterInitialize plan;
  InitializeRaster(description, plan);
  EXPECT_EQ(plan.entryCount, 1u);
  std::vector<unsigned char> cells(3 * 8, 0xAB);
  InterleavedRasterInitialize::Apply(plan, cells.data(), 3);
  for (int cell = 0; cell < 3; ++cell) {
    std::uint32_t height;
    std::memcpy(&height, &cells[cell * 8 + 4], 4);
    EXPECT_EQ(height, kNoHeightBits);
    EXPECT_EQ(cells[cell * 8], 0);
    EXPECT_EQ(cells[cell * 8 + 1], 0);
  }
}

TEST(RasterInitialize, HeightOfNoValuesAtTheCellEndIsRefused)
{
  // A layout may list a height with no values at the end of the cell (a tile configuration reads
  // it); the initializer still writes a whole height there, past the cell.
  struct Case {
    std::uint32_t offset, stride;
  } cases[] = {{4, 4}, {0, 0}, {6, 8}};
  for (const Case& c : cases) {
    Element height{kReal32, 0, c.offset, FourCC("hght")};
    InterleavedCellDescription description{&height, 1, c.stride};
    InterleavedRasterInitialize plan;
    EXPECT_EQ(Message([&] { InitializeRaster(description, plan); }),
              "failed to initialize InterleavedRasterInitialize")
        << c.offset << " " << c.stride;
  }
  Element inside{kReal32, 0, 4, FourCC("hght")};
  InterleavedRasterInitialize plan;
  InitializeRaster({&inside, 1, 8}, plan);
  std::vector<unsigned char> cell(8, 0xAB);
  InterleavedRasterInitialize::Apply(plan, cell.data(), 1);
  std::uint32_t bits;
  std::memcpy(&bits, &cell[4], 4);
  EXPECT_EQ(bits, kNoHeightBits);
}

TEST(RasterInitialize, ElementLimitCountsOnlyElementsWithAnInitializer)
{
  LogRecorder log({"AsBuiltCore.InterleavedRasterInitialize"});
  std::vector<Element> elements;
  for (std::uint32_t i = 0; i < 20; ++i)
    elements.push_back(Make(kUInt16, FourCC("pass"), 2 * i));
  InterleavedCellDescription plain{elements.data(), 20, 40};
  InterleavedRasterInitialize plan;
  EXPECT_NO_THROW(InitializeRaster(plain, plan));

  std::vector<Element> heights;
  for (std::uint32_t i = 0; i < 13; ++i)
    heights.push_back(Make(kReal32, FourCC("hght"), 4 * i));
  InterleavedCellDescription many{heights.data(), 13, 52};
  EXPECT_EQ(Message([&] { InitializeRaster(many, plan); }),
            "failed to initialize InterleavedRasterInitialize");
  EXPECT_TRUE(log.Has("too many cell elements", Poco::Message::PRIO_ERROR));
}

TEST(RasterCodecPlan, RefusesMissingCodecsTooManyElementsAndValuesBeyondTheCell)
{
  LogRecorder log({"AsBuiltCore.InterleavedRasterCodec"});
  InterleavedRasterCodec plan;
  Element unknown[] = {Make(kReal64, FourCC("hght"))};
  EXPECT_EQ(Message([&] {
              InitializeCodec({unknown, 1, 8}, CodecRegistry(), plan);
            }),
            "failed to initialize InterleavedRasterCodec");
  EXPECT_TRUE(log.Has("no suitable codec", Poco::Message::PRIO_ERROR));

  std::vector<Element> heights;
  for (std::uint32_t i = 0; i < 13; ++i)
    heights.push_back(Make(kReal32, FourCC("tcut"), 4 * i));
  EXPECT_THROW(InitializeCodec({heights.data(), 13, 52}, CodecRegistry(), plan), std::runtime_error);
  EXPECT_TRUE(log.Has("too many cell elements", Poco::Message::PRIO_ERROR));

  // The version-0 set codes alpha with two bytes: as the last byte of the cell it has no room.
  InterleavedRasterCodec::Registry versionZero;
  RegisterCodecs(versionZero, false);
  Element alphaLast[] = {Make(kUInt16, FourCC("pass"), 0), Make(kUInt8, FourCC("alph"), 2)};
  EXPECT_THROW(InitializeCodec({alphaLast, 2, 3}, versionZero, plan), std::runtime_error);
  EXPECT_NO_THROW(InitializeCodec({alphaLast, 2, 4}, versionZero, plan));
}

TEST(CodecPredictReal32, ValueCodesAgainstThePrediction)
{
  const struct {
    const char* what;
    std::uint32_t actual;
    std::uint32_t predicted;
    Bytes bytes;
  } cases[] = {
      {"exact prediction", Bits(12.5f), Bits(12.5f), {5, 6, 0}},
      {"no height", kNoHeightBits, Bits(1.0f), {0}},
      {"small mantissa step down", Bits(1.0f) + 0, Bits(1.0f) + 200, {5, 4, 200}},
      {"two-byte mantissa step", Bits(1.0f) + 0x1234, Bits(1.0f), {5, 7, 0x34, 0x12}},
      {"three-byte mantissa step", Bits(1.0f) + 0x123456, Bits(1.0f), {5, 8, 0x34, 0x12, 0x56}},
      {"three-byte step down", Bits(1.0f), Bits(1.0f) + 0x123456, {5, 2, 0x34, 0x12, 0x56}},
      {"sign change", Bits(-1.0f), Bits(1.0f), {9, 127, 6, 0}},
      {"exponent up by 3", Bits(8.0f), Bits(1.0f), {8, 6, 0}},
      {"exponent down by 3", Bits(1.0f), Bits(8.0f), {2, 6, 0}},
      {"exponent up by 4", Bits(16.0f), Bits(1.0f), {1, 131, 6, 0}},
      {"quiet NaN with zero payload", 0x7FC00000, Bits(1.0f), {1, 255, 8, 0x00, 0x40, 0x00}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodeValue(c.actual, c.predicted), c.bytes) << c.what;
    EXPECT_EQ(DecodeValueFrom(c.bytes, c.predicted), c.actual) << c.what;
  }
}

TEST(CodecPredictReal32, BadControlCodeThrows)
{
  EXPECT_EQ(Message([] { DecodeValueFrom({10, 6, 0}, 0); }), "bad control code");
  EXPECT_THROW(DecodeValueFrom({5, 7, 1}, 0), Stream::StreamException);
}

TEST(CodecPredictReal32, EmptyBlockIsMeanAndOneZeroPerCell)
{
  Real32Raster raster;
  std::vector<std::uint32_t> cells(5 * 3, kNoHeightBits);
  Bytes bytes = raster.Encode(cells, 5, 3);
  Bytes expected(4 + 15, 0);
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(raster.Decode(bytes, 5, 3), cells);
}

TEST(CodecPredictReal32, RestoresRandomAndHostileFloatsBitForBit)
{
  std::mt19937 random(7);
  const std::uint32_t hostile[] = {0x00000000,    0x80000000, 0x00000001, 0x807FFFFF, 0x7F800000, 0xFF800000,
                                   0x7FC00000,    0xFFC00001, 0x7F800001, 0x7FBFFFFF, 0x7FFFFFFE, 0xFFFFFFFF,
                                   kNoHeightBits, 0x3F800000, 0x00800000, 0x7F7FFFFF};
  Real32Raster raster;
  for (std::uint32_t side : {1u, 2u, 63u, 64u, 100u, 130u}) {
    std::vector<std::uint32_t> cells(std::size_t(side) * side);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      switch (random() % 4) {
      case 0:
        cells[i] = hostile[random() % std::size(hostile)];
        break;
      case 1:
        cells[i] = random();
        break;
      default:
        cells[i] = Bits(100.0f + float(i % side) * 0.01f + float(random() % 100) * 0.001f);
      }
    }
    EXPECT_EQ(raster.Decode(raster.Encode(cells, side, side), side, side), cells) << side;
  }
}

TEST(CodecPredictReal32, RandomTilesOfRunsRestoreBitForBitThroughTileAndRowCoders)
{
  // Whole blocks side by side, odd edges and the row coder of the whole tile as one row, each over
  // planes whose steps take one, two or three bytes, cross powers of two and are broken by runs of
  // noise, empty cells, denormals and edge values: every fast path meets the ends of its runs.
  Real32Raster raster;
  CodecPredictReal32 codec;
  for (std::uint32_t seed = 0; seed < 24; ++seed) {
    for (auto [width, height] : {std::pair<std::uint32_t, std::uint32_t>{256, 256}, {150, 70}}) {
      const auto cells = asbuilt_test::MakeRunTile(seed, width, height);
      EXPECT_EQ(raster.Decode(raster.Encode(cells, width, height), width, height), cells)
          << seed << " " << width;
      Bytes row;
      {
        StreamBufferWriteVector stream(row);
        codec.EncodeRow(reinterpret_cast<const unsigned char*>(cells.data()), 4, std::uint32_t(cells.size()),
                        stream);
      }
      std::vector<std::uint32_t> decoded(cells.size(), 0xDEADBEEF);
      serial::StreamBufferReadMemory<unsigned char> stream(row.data(), row.data() + row.size());
      codec.DecodeRow(reinterpret_cast<unsigned char*>(decoded.data()), 4, std::uint32_t(cells.size()),
                      stream);
      EXPECT_EQ(stream.readPos, stream.readEnd) << seed << " " << width;
      EXPECT_EQ(decoded, cells) << seed << " " << width;
    }
  }
}

TEST(CodecPredictReal32, SmoothSurfaceCostsLittle)
{
  Real32Raster raster;
  std::vector<std::uint32_t> cells(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      cells[y * 64 + x] = Bits(250.0f + 0.5f * float(x) + 0.25f * float(y));
  Bytes bytes = raster.Encode(cells, 64, 64);
  // A plane is predicted exactly from its neighbours: three bytes a value, but for the first few.
  EXPECT_LE(bytes.size(), 4 + cells.size() * 3 + 16);
  EXPECT_EQ(raster.Decode(bytes, 64, 64), cells);
}

TEST(CodecPredictReal32, GoldenBlockPerPredictor)
{
  // Stored tiles hold these bytes: each block's last cell is predicted by the rule it names, and
  // a change to any prediction, the mean or the value coding changes them.
  constexpr std::uint32_t E = kNoHeightBits;
  const struct {
    const char* predictor;
    std::uint32_t width, height;
    std::vector<std::uint32_t> cells;
    Bytes bytes;
  } cases[] = {
      {"row 0, first cell: the block mean", 1, 1, {Bits(100.5f)}, {0x00, 0x00, 0xC9, 0x42, 0x05, 0x06, 0x00}},
      {"row 0, second cell: the cell on the left",
       2,
       1,
       {Bits(100.5f), Bits(100.5078125f)},
       {0x00, 0x02, 0xC9, 0x42, 0x05, 0x03, 0x00, 0x02, 0x05, 0x07, 0x00, 0x04}},
      {"row 0, later cells: extrapolated from the two on the left",
       3,
       1,
       {Bits(100.5f), Bits(100.75f), Bits(101.0078125f)},
       {0x55, 0x81, 0xC9, 0x42, 0x05, 0x03, 0x55, 0x81, 0x05, 0x07, 0x00, 0x80, 0x05, 0x07, 0x00, 0x04}},
      {"row 1, first cell: the cell above",
       1,
       2,
       {Bits(100.5f), Bits(99.25f)},
       {0x00, 0xC0, 0xC7, 0x42, 0x05, 0x08, 0x40, 0x01, 0x00, 0x05, 0x02, 0x80, 0x02, 0x00}},
      {"row 1, later cells: above-left extrapolated through the average of left and above",
       2,
       2,
       {Bits(100.5f), Bits(101.0f), Bits(100.25f), Bits(100.875f)},
       {0x00, 0x50, 0xC9, 0x42, 0x05, 0x03, 0x00, 0x50, 0x05, 0x08, 0x00,
        0x01, 0x00, 0x05, 0x03, 0x00, 0x80, 0x05, 0x07, 0x00, 0x40}},
      {"rows below, first cell: extrapolated from the two above",
       1,
       3,
       {Bits(100.5f), Bits(100.25f), Bits(-0.375f)},
       {0x55, 0x95, 0x85, 0x42, 0x05, 0x08, 0x6A, 0x43, 0xAB, 0x05, 0x03, 0x00, 0x80, 0x09, 0x7D, 0x08, 0x00,
        0x40, 0x00}},
      {"rows below, second cell: above-left extrapolated through the average of left and above",
       2,
       3,
       {Bits(100.5f), Bits(101.0f), Bits(100.25f), Bits(100.875f), Bits(100.0f), Bits(100.0009765625f)},
       {0x15, 0xE0, 0xC8, 0x42, 0x05, 0x07, 0xEB, 0x1F, 0x05, 0x08, 0x00, 0x01, 0x00, 0x05, 0x03,
        0x00, 0x80, 0x05, 0x07, 0x00, 0x40, 0x05, 0x06, 0x00, 0x05, 0x02, 0x3F, 0x01, 0x80}},
      {"rows below, later cells: the average of the left and upward extrapolations",
       3,
       3,
       {Bits(100.5f), Bits(101.0f), Bits(101.5f), Bits(100.25f), Bits(100.875f), Bits(101.25f), Bits(100.0f),
        Bits(100.5f), Bits(1000.0f)},
       {0x1C, 0xA7, 0x48, 0x43, 0x04, 0x08, 0x00, 0x49, 0x00, 0x05, 0x08, 0x00, 0x01, 0x00,
        0x05, 0x06, 0x00, 0x05, 0x03, 0x00, 0x80, 0x05, 0x07, 0x00, 0x40, 0x05, 0x03, 0x00,
        0x40, 0x05, 0x06, 0x00, 0x05, 0x03, 0x00, 0x40, 0x08, 0x08, 0x00, 0x7A, 0x00}},
      {"an empty prediction: the block mean",
       3,
       2,
       {E, Bits(100.5f), E, E, E, Bits(12.0f)},
       {0x00, 0x00, 0x61, 0x42, 0x00, 0x06, 0x08, 0x00, 0x49, 0x00, 0x00, 0x00, 0x00, 0x03, 0x08, 0x00, 0x40,
        0x00}},
  };
  Real32Raster raster;
  for (const auto& c : cases) {
    EXPECT_EQ(raster.Encode(c.cells, c.width, c.height), c.bytes) << c.predictor;
    EXPECT_EQ(raster.Decode(c.bytes, c.width, c.height), c.cells) << c.predictor;
  }

  // The row coder: the row mean, the cell on the left, then extrapolation; an empty neighbour
  // falls back to the mean.
  const std::vector<std::uint32_t> row = {Bits(100.5f), Bits(100.75f), E, Bits(101.0f), Bits(3.0f)};
  const Bytes rowBytes = {0x00, 0xA0, 0x98, 0x42, 0x05, 0x08, 0x60, 0x30, 0x00, 0x05, 0x07, 0x00, 0x80,
                          0x00, 0x05, 0x08, 0x60, 0x31, 0x00, 0x01, 0x80, 0x08, 0x00, 0x40, 0x00};
  CodecPredictReal32 codec;
  Bytes bytes;
  {
    StreamBufferWriteVector stream(bytes);
    codec.EncodeRow(reinterpret_cast<const unsigned char*>(row.data()), 4, 5, stream);
  }
  EXPECT_EQ(bytes, rowBytes);
  std::vector<std::uint32_t> decoded(5);
  serial::StreamBufferReadMemory<unsigned char> stream(rowBytes.data(), rowBytes.data() + rowBytes.size());
  codec.DecodeRow(reinterpret_cast<unsigned char*>(decoded.data()), 4, 5, stream);
  EXPECT_EQ(decoded, row);
}

TEST(CodecPredictReal32, RowCoderRoundTrips)
{
  CodecPredictReal32 codec;
  std::vector<std::uint32_t> row = {kNoHeightBits, Bits(3.0f),  Bits(3.5f),
                                    kNoHeightBits, Bits(-2.0f), 0x7FC00000};
  Bytes bytes;
  {
    StreamBufferWriteVector stream(bytes);
    codec.EncodeRow(reinterpret_cast<const unsigned char*>(row.data()), 4, 6, stream);
  }
  float mean;
  std::memcpy(&mean, bytes.data(), 4);
  EXPECT_TRUE(std::isnan(mean)) << "the quiet NaN is an ordinary value of the mean";
  std::vector<std::uint32_t> decoded(6);
  serial::StreamBufferReadMemory<unsigned char> stream(bytes.data(), bytes.data() + bytes.size());
  codec.DecodeRow(reinterpret_cast<unsigned char*>(decoded.data()), 4, 6, stream);
  EXPECT_EQ(decoded, row);
}

namespace {

// Hands out its bytes a few at a time, as a stream that refills itself (an inflating one) does.
class TricklingStream : public Stream {
public:
  TricklingStream(const Bytes& bytes, std::size_t chunk) : m_bytes(bytes), m_chunk(chunk)
  {
    readBegin = readPos = readEnd = const_cast<unsigned char*>(m_bytes.data());
  }
  std::size_t Refill() override
  {
    unsigned char* end = const_cast<unsigned char*>(m_bytes.data()) + m_bytes.size();
    readBegin = readPos;
    readEnd = readPos + std::min<std::size_t>(m_chunk, std::size_t(end - readPos));
    return std::size_t(readEnd - readPos);
  }

private:
  const Bytes& m_bytes;
  std::size_t m_chunk;
};

// What a decode left behind: the cells (filled with a marker before), the error it ended with and
// how far it read.
struct DecodeOutcome {
  std::vector<std::uint32_t> cells;
  std::string error;
  std::ptrdiff_t consumed = 0;
  bool operator==(const DecodeOutcome&) const = default;
};

enum class TileDecode { kWholeTile, kBlockByBlock };

DecodeOutcome DecodeReal32Tile(TileDecode how, const Bytes& bytes, std::uint32_t width, std::uint32_t height,
                               std::size_t chunk = 0)
{
  Element element = Make(kReal32, FourCC("hght"));
  InterleavedRasterCodec plan;
  InitializeCodec({&element, 1, 4}, CodecRegistry(), plan);
  serial::StreamBufferReadMemory<unsigned char> memory(bytes.data(), bytes.data() + bytes.size());
  TricklingStream trickling(bytes, chunk);
  Stream& stream = chunk ? static_cast<Stream&>(trickling) : memory;
  DecodeOutcome outcome;
  outcome.cells.assign(std::size_t(width) * height, 0xDEADBEEF);
  unsigned char* cells = reinterpret_cast<unsigned char*>(outcome.cells.data());
  const std::size_t pitch = std::size_t(width) * 4;
  outcome.error = Message([&] {
    if (how == TileDecode::kWholeTile) {
      InterleavedRasterCodec::DecodeTile(plan, cells, width, height, pitch, stream);
      return;
    }
    for (std::uint32_t by = 0; by < height; by += 64)
      for (std::uint32_t bx = 0; bx < width; bx += 64)
        plan.entries[0].codec->DecodeBlock(cells + by * pitch + bx * 4, 4, std::min(64u, width - bx),
                                           std::min(64u, height - by), pitch, stream);
  });
  outcome.consumed = stream.readPos - bytes.data();
  return outcome;
}

} // namespace

TEST(CodecPredictReal32, CodedTilesKeepTheirBytes)
{
  // The coded streams of these tiles as the coder has always written them, as whole tiles (64 x 64
  // blocks) and as one long row.
  const struct {
    std::uint32_t width, height;
    int kind;
    std::uint64_t blocksHash;
    std::size_t blocksSize;
    std::uint64_t rowHash;
    std::size_t rowSize;
  } cases[] = {
      {256, 256, 0, 0x2487EC5C361EBC91ull, 196720, 0xB62777AFD2F51B87ull, 197635},
      {256, 256, 1, 0xE09A30134BA36173ull, 257748, 0x53897791B55570C8ull, 259568},
      {256, 256, 2, 0xDB319C5EFFCF504Cull, 111155, 0x8BFCCF94168E974Eull, 112323},
      {256, 256, 3, 0x578434A3B737D2DFull, 307105, 0xDCEB0BCFE40709A2ull, 309154},
      {256, 256, 4, 0x21B7F348977AB73Cull, 295770, 0x4A291AA7FCC8A041ull, 271661},
      {256, 256, 5, 0x7880DA7774F1266Bull, 350827, 0xDD141BA01B44AE64ull, 347769},
      {200, 130, 0, 0xF7A801809622894Bull, 78084, 0x72C7B21270BC1347ull, 78523},
      {200, 130, 1, 0x6B71E0D6083D632Bull, 102278, 0x4A2095C71C3F3555ull, 103035},
      {200, 130, 2, 0x1258737BA6A88FFCull, 50796, 0x791D6997F8BA9112ull, 51103},
      {200, 130, 3, 0x4F95C4CD59C62660ull, 122372, 0xC8D1F8DA9C820DA7ull, 123146},
      {200, 130, 4, 0x3095C116BDA25855ull, 117159, 0xD23C6B3DD4C83F58ull, 107905},
      {200, 130, 5, 0x0F221D9293A2D65Full, 139111, 0xB2660CE2206A0861ull, 137905},
  };
  Real32Raster raster;
  CodecPredictReal32 codec;
  for (const auto& c : cases) {
    const std::string what =
        std::to_string(c.width) + "x" + std::to_string(c.height) + " kind " + std::to_string(c.kind);
    const auto cells = asbuilt_test::MakeRealTile(c.kind, c.width, c.height);
    const Bytes blocks = raster.Encode(cells, c.width, c.height);
    EXPECT_EQ(blocks.size(), c.blocksSize) << what;
    EXPECT_EQ(asbuilt_test::Fnv1a(blocks.data(), blocks.size()), c.blocksHash) << what;
    EXPECT_EQ(raster.Decode(blocks, c.width, c.height), cells) << what;

    Bytes row;
    {
      StreamBufferWriteVector stream(row);
      codec.EncodeRow(reinterpret_cast<const unsigned char*>(cells.data()), 4, std::uint32_t(cells.size()),
                      stream);
    }
    EXPECT_EQ(row.size(), c.rowSize) << what;
    EXPECT_EQ(asbuilt_test::Fnv1a(row.data(), row.size()), c.rowHash) << what;
    std::vector<std::uint32_t> decoded(cells.size());
    serial::StreamBufferReadMemory<unsigned char> stream(row.data(), row.data() + row.size());
    codec.DecodeRow(reinterpret_cast<unsigned char*>(decoded.data()), 4, std::uint32_t(decoded.size()),
                    stream);
    EXPECT_EQ(decoded, cells) << what;
    EXPECT_EQ(stream.readPos, stream.readEnd) << what;
  }
}

TEST(CodecPredictReal32, HeightsInWiderCellsDecodeAndLeaveTheRestOfTheCell)
{
  // One height element at offset 4 of 12-byte cells: whole blocks decode side by side with the
  // cells' stride, and the bytes around the height stay as they were.
  for (int kind : {0, 1, 4}) {
    const auto heights = asbuilt_test::MakeRealTile(kind, 192, 130);
    Bytes cells(heights.size() * 12, 0x5A);
    for (std::size_t i = 0; i < heights.size(); ++i)
      std::memcpy(&cells[i * 12 + 4], &heights[i], 4);
    Element element = Make(kReal32, FourCC("hght"), 4);
    InterleavedRasterCodec plan;
    InitializeCodec({&element, 1, 12}, CodecRegistry(), plan);
    Bytes bytes;
    {
      StreamBufferWriteVector stream(bytes);
      InterleavedRasterCodec::EncodeTile(plan, cells.data(), 192, 130, 192 * 12, stream);
    }
    Bytes decoded(cells.size(), 0x5A);
    serial::StreamBufferReadMemory<unsigned char> stream(bytes.data(), bytes.data() + bytes.size());
    InterleavedRasterCodec::DecodeTile(plan, decoded.data(), 192, 130, 192 * 12, stream);
    EXPECT_EQ(decoded, cells) << kind;
    EXPECT_EQ(stream.readPos, stream.readEnd) << kind;
  }
}

TEST(CodecPredictReal32, TwoNaNNeighboursPredictTheNaNTheCoderTook)
{
  // Of two NaN neighbours the coder takes the left one in a block's second column and the upper one
  // further on; these bytes are what it has always written.
  constexpr std::uint32_t A = 0x7FC00001, B = 0xFFC00002, V = 0x42C80000, S = 0x7FBFFFFF, Q = 0x7FFFFFFE;
  const struct {
    const char* what;
    std::uint32_t width, height;
    std::vector<std::uint32_t> cells;
    Bytes bytes;
  } cases[] = {
      {"second column: the left NaN", 2, 2, {V, B, A, A}, {0x02, 0x00, 0xC0, 0xFF, 0x09, 0x85, 0x08,
                                                           0x00, 0x48, 0x00, 0x09, 0xFF, 0x08, 0x00,
                                                           0x40, 0x02, 0x01, 0xFF, 0x08, 0x00, 0x40,
                                                           0x01, 0x05, 0x06, 0x00}},
      {"second row, third column: the upper NaN",
       3,
       2,
       {V, V, B, V, A, A},
       {0x02, 0x00, 0xC0, 0xFF, 0x09, 0x85, 0x08, 0x00, 0x48, 0x00, 0x05, 0x06,
        0x00, 0x09, 0xFF, 0x08, 0x00, 0x40, 0x02, 0x05, 0x06, 0x00, 0x01, 0xFF,
        0x08, 0x00, 0x40, 0x01, 0x09, 0xFF, 0x08, 0x00, 0x40, 0x01}},
      {"inner cell: the upward extrapolation's NaN",
       3,
       3,
       {V, V, V, V, V, B, V, A, A},
       {0x02, 0x00, 0xC0, 0xFF, 0x09, 0x85, 0x08, 0x00, 0x48, 0x00, 0x05, 0x06, 0x00, 0x05, 0x06,
        0x00, 0x05, 0x06, 0x00, 0x05, 0x06, 0x00, 0x09, 0xFF, 0x08, 0x00, 0x40, 0x02, 0x05, 0x06,
        0x00, 0x01, 0xFF, 0x08, 0x00, 0x40, 0x01, 0x09, 0xFF, 0x08, 0x00, 0x40, 0x01}},
      {"a signalling NaN on the left, a quiet one above",
       4,
       2,
       {V, V, V, Q, V, V, S, Q},
       {0xFE, 0xFF, 0xFF, 0x7F, 0x01, 0x85, 0x08, 0x00, 0x48, 0x00, 0x05, 0x06, 0x00,
        0x05, 0x06, 0x00, 0x01, 0xFF, 0x08, 0xFF, 0x7F, 0xFE, 0x05, 0x06, 0x00, 0x05,
        0x06, 0x00, 0x01, 0xFF, 0x08, 0xFF, 0x3F, 0xFF, 0x05, 0x06, 0x00}},
  };
  Real32Raster raster;
  for (const auto& c : cases) {
    EXPECT_EQ(raster.Encode(c.cells, c.width, c.height), c.bytes) << c.what;
    EXPECT_EQ(raster.Decode(c.bytes, c.width, c.height), c.cells) << c.what;
  }
}

TEST(CodecPredictReal32, WholeTilesDecodeAsBlockByBlockEvenWhenDamaged)
{
  // Whole blocks of a tile decode side by side; whatever the bytes, the cells, the error and the
  // read position are those of decoding one block after the other, from memory or from a stream
  // that refills a few bytes at a time.
  std::mt19937 random(29);
  for (auto [width, height] : {std::pair<std::uint32_t, std::uint32_t>{256, 256}, {200, 130}, {64, 64}}) {
    for (int kind = 0; kind < asbuilt_test::kRealTileKinds; ++kind) {
      Real32Raster raster;
      const auto cells = asbuilt_test::MakeRealTile(kind, width, height);
      const Bytes good = raster.Encode(cells, width, height);
      for (int variant = 0; variant < 12; ++variant) {
        Bytes bytes = good;
        if (variant % 3 != 1) {
          static const unsigned char damage[] = {0, 1, 2, 3, 5, 7, 8, 9, 10, 0xFF};
          for (int n = 0; n < 1 + variant % 4; ++n)
            bytes[random() % bytes.size()] = random() % 2 ? damage[random() % std::size(damage)] : random();
        }
        if (variant % 3 != 0)
          bytes.resize(random() % bytes.size());
        const std::string what = std::to_string(width) + "x" + std::to_string(height) + " kind " +
                                 std::to_string(kind) + " variant " + std::to_string(variant);
        const DecodeOutcome oneByOne = DecodeReal32Tile(TileDecode::kBlockByBlock, bytes, width, height);
        EXPECT_EQ(DecodeReal32Tile(TileDecode::kWholeTile, bytes, width, height), oneByOne) << what;
        EXPECT_EQ(DecodeReal32Tile(TileDecode::kWholeTile, bytes, width, height, 1 + variant), oneByOne)
            << what;
      }
      const DecodeOutcome whole = DecodeReal32Tile(TileDecode::kWholeTile, good, width, height);
      EXPECT_EQ(whole.cells, cells) << kind;
      EXPECT_EQ(whole.error, "no exception") << kind;
      EXPECT_EQ(whole.consumed, std::ptrdiff_t(good.size())) << kind;
      EXPECT_EQ(DecodeReal32Tile(TileDecode::kWholeTile, good, width, height, 5), whole) << kind;
    }
  }
}

TEST(CodecPredictReal32, RowsDecodeAlikeFromMemoryAndFromARefillingStream)
{
  std::mt19937 random(31);
  CodecPredictReal32 codec;
  for (int kind = 0; kind < asbuilt_test::kRealTileKinds; ++kind) {
    const auto cells = asbuilt_test::MakeRealTile(kind, 97, 41);
    Bytes good;
    {
      StreamBufferWriteVector stream(good);
      codec.EncodeRow(reinterpret_cast<const unsigned char*>(cells.data()), 4, std::uint32_t(cells.size()),
                      stream);
    }
    for (int variant = 0; variant < 8; ++variant) {
      Bytes bytes = good;
      if (variant) {
        bytes[random() % bytes.size()] = random() % 12;
        if (variant % 2)
          bytes.resize(random() % bytes.size());
      }
      std::vector<DecodeOutcome> outcomes;
      for (std::size_t chunk : {0, 1, 3, 7, 16}) {
        serial::StreamBufferReadMemory<unsigned char> memory(bytes.data(), bytes.data() + bytes.size());
        TricklingStream trickling(bytes, chunk);
        Stream& stream = chunk ? static_cast<Stream&>(trickling) : memory;
        DecodeOutcome outcome;
        outcome.cells.assign(cells.size() * 2, 0xDEADBEEF);
        // Every other cell of a two-element raster: a stride of 8.
        outcome.error = Message([&] {
          codec.DecodeRow(reinterpret_cast<unsigned char*>(outcome.cells.data()), 8,
                          std::uint32_t(cells.size()), stream);
        });
        outcome.consumed = stream.readPos - bytes.data();
        outcomes.push_back(outcome);
      }
      for (std::size_t i = 1; i < outcomes.size(); ++i)
        EXPECT_EQ(outcomes[i], outcomes[0]) << kind << " " << variant << " " << i;
      if (variant == 0) {
        for (std::size_t i = 0; i < cells.size(); ++i)
          ASSERT_EQ(outcomes[0].cells[2 * i], cells[i]) << kind << " " << i;
      }
    }
  }
}

TEST(CodecPredictReal32, StepsThatCarryPastTheMantissaDecodeAsValueByValue)
{
  // A damaged step may carry a mantissa past 23 bits (or borrow below 0); the value is then what
  // the value-by-value decoder makes of it, whichever way the values are worked out. The values
  // around the damaged one are all predicted exactly, so that it meets every path: first, inside
  // or last of a run, in the first two or the last column of a block, in its first two rows or
  // below them.
  auto plainValues = [](std::uint32_t mean, std::size_t count, std::uint32_t second,
                        const std::vector<std::size_t>& damaged) {
    Bytes bytes;
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<unsigned char>(mean >> (8 * i)));
    for (std::size_t i = 0; i < count; ++i) {
      const bool hit = std::find(damaged.begin(), damaged.end(), i) != damaged.end();
      bytes.insert(bytes.end(), {5, static_cast<unsigned char>(hit ? second : 6),
                                 static_cast<unsigned char>(hit ? 0xFF : 0)});
    }
    return bytes;
  };
  CodecPredictReal32 codec;
  for (auto [mean, second] : {std::pair<std::uint32_t, std::uint32_t>{0x42FFFFF0, 6},
                              {0x42800010, 4},
                              {0xC2FFFFF0, 6},
                              {0x7F7FFFF0, 6}}) {
    for (std::size_t at = 2; at < 12; ++at) {
      const Bytes row = plainValues(mean, 1000, second, {at, 997});
      std::vector<std::uint32_t> fromMemory(1000), valueByValue(1000);
      serial::StreamBufferReadMemory<unsigned char> memory(row.data(), row.data() + row.size());
      codec.DecodeRow(reinterpret_cast<unsigned char*>(fromMemory.data()), 4, 1000, memory);
      TricklingStream trickling(row, 1);
      codec.DecodeRow(reinterpret_cast<unsigned char*>(valueByValue.data()), 4, 1000, trickling);
      EXPECT_EQ(fromMemory, valueByValue) << std::hex << mean << " " << at;
      EXPECT_EQ(fromMemory[at - 1], mean) << std::hex << mean << " " << at;
      EXPECT_NE(fromMemory[at], mean) << std::hex << mean << " " << at;
    }
    // Block b has its damaged value in row top + b: the first two rows or those below them.
    for (std::uint32_t top : {0u, 2u}) {
      for (std::uint32_t x : {0u, 1u, 2u, 3u, 10u, 62u, 63u}) {
        Bytes tile;
        for (std::uint32_t block = 0; block < 16; ++block) {
          const Bytes one = plainValues(mean, 64 * 64, second, {(top + block) * 64 + x});
          tile.insert(tile.end(), one.begin(), one.end());
        }
        const DecodeOutcome whole = DecodeReal32Tile(TileDecode::kWholeTile, tile, 256, 256);
        EXPECT_EQ(whole, DecodeReal32Tile(TileDecode::kBlockByBlock, tile, 256, 256))
            << std::hex << mean << " " << top << " " << x;
        EXPECT_NE(whole.cells[top * 256 + x], mean) << std::hex << mean << " " << top << " " << x;
      }
    }
  }
}

TEST(CodecPredictReal32, DamagedEdgeStepsBackIntoTheBinadeDecodeAsValueByValue)
{
  // The first two columns and the first two rows of whole blocks are worked out side by side while
  // every value involved keeps one sign and exponent. A damaged step that brings a value back into
  // that binade after its prediction left it (the extrapolation down the first column, across the
  // second, along the first row or across the second) is decoded as the value-by-value decoder has
  // it. Every other value repeats its prediction.
  const std::uint32_t mean = 0x42FFFF00;
  const Bytes up = {5, 6, 0xF0}, back = {5, 3, 0x00, 0x01};
  struct Case {
    std::vector<std::pair<std::uint32_t, Bytes>> codes; // cell of the block, its bytes
    std::uint32_t damaged;
  };
  const Case cases[] = {
      {{{64, up}, {128, back}}, 128},            // mean + 0xF0 below the mean: the next crosses
      {{{65, up}, {128, up}, {129, back}}, 129}, // the mean of two such, extrapolated across
      {{{1, up}, {2, back}}, 2},                 // the first row, along it
      {{{2, up}, {65, up}, {66, back}}, 66},     // the second row, across
  };
  for (const Case& test : cases) {
    Bytes block;
    for (int i = 0; i < 4; ++i)
      block.push_back(static_cast<unsigned char>(mean >> (8 * i)));
    for (std::uint32_t cell = 0; cell < 64 * 64; ++cell) {
      Bytes code = {5, 6, 0};
      for (const auto& [at, bytes] : test.codes)
        if (at == cell)
          code = bytes;
      block.insert(block.end(), code.begin(), code.end());
    }
    Bytes tile;
    for (int b = 0; b < 16; ++b)
      tile.insert(tile.end(), block.begin(), block.end());
    const DecodeOutcome whole = DecodeReal32Tile(TileDecode::kWholeTile, tile, 256, 256);
    EXPECT_EQ(whole, DecodeReal32Tile(TileDecode::kBlockByBlock, tile, 256, 256)) << test.damaged;
    EXPECT_NE(whole.cells[(test.damaged / 64) * 256 + test.damaged % 64] >> 23, mean >> 23) << test.damaged;
  }
}

namespace {

// Turns one of the codec's process-wide ways (the byte-shuffle read of mixed step widths, the
// blends of the row arithmetic) on or off for a scope, as far as the processor allows, and back to
// what it was after.
class CodecWay {
public:
  CodecWay(bool (*use)(bool), bool on) : m_use(use), m_was(use(on)) {}
  ~CodecWay() { m_use(m_was); }
  CodecWay(const CodecWay&) = delete;
  CodecWay& operator=(const CodecWay&) = delete;

private:
  bool (*m_use)(bool);
  bool m_was;
};

// Whether the processor has an instruction set (by its name for the compiler's processor check).
#if defined(__x86_64__) || defined(__i386__)
#define VELMORA_TEST_PROCESSOR_HAS(feature) (__builtin_cpu_supports(feature) != 0)
#else
#define VELMORA_TEST_PROCESSOR_HAS(feature) false
#endif

// Asked for, a way is in use exactly where the processor has it; turned off, it is not in use.
void ExpectWayFollowsTheProcessor(bool (*use)(bool), bool (*uses)(), bool supported)
{
  {
    CodecWay on(use, true);
    EXPECT_EQ(uses(), supported);
  }
  CodecWay off(use, false);
  EXPECT_FALSE(uses());
}

} // namespace

TEST(CodecPredictReal32, EmptyCellsAndMixedStepWidthsInsideWholeBlocks)
{
  // Whole blocks of one binade (heights 100 to 101) with empty cells where each way of predicting
  // meets them: beside, above and two above a cell, in the first columns and rows, whole rows,
  // cells whose every neighbour is empty (predicted from the mean), and steps of one and two bytes
  // mixed in every order. Every tile restores exactly, as the block-by-block decoder has it, with
  // the blends of the row arithmetic (where the processor has them) and without.
  const struct {
    const char* what;
    bool (*empty)(std::uint32_t x, std::uint32_t y);
    std::uint32_t noise; // steps' spread in units of the last place
  } cases[] = {
      {"no empty cell, mixed steps", [](std::uint32_t, std::uint32_t) { return false; }, 600},
      {"single cells", [](std::uint32_t x, std::uint32_t y) { return (x * 7 + y * 13) % 29 == 0; }, 600},
      {"first columns and rows", [](std::uint32_t x, std::uint32_t y) { return x % 64 < 2 || y % 64 == 1; },
       40},
      {"third and fourth columns", [](std::uint32_t x, std::uint32_t) { return x % 64 == 2 || x % 64 == 3; },
       40},
      {"whole rows", [](std::uint32_t, std::uint32_t y) { return y % 5 == 3; }, 600},
      {"islands in empty blocks",
       [](std::uint32_t x, std::uint32_t y) {
         return !((x % 64) / 8 == 4 && (y % 64) / 8 == 4) && (x + y) % 9 != 0;
       },
       40},
      {"every other cell", [](std::uint32_t x, std::uint32_t y) { return (x + y) % 2 == 0; }, 600},
      {"empty runs across rows", [](std::uint32_t x, std::uint32_t y) { return (x + 64 * y) % 23 < 9; }, 600},
      {"first two rows broken up", [](std::uint32_t x, std::uint32_t y) { return y % 64 < 2 && x % 7 >= 4; },
       40},
      {"last cells of the first two rows",
       [](std::uint32_t x, std::uint32_t y) { return y % 64 < 2 && x % 64 == 63 - y % 64; }, 40},
      {"first row empty over a full second row",
       [](std::uint32_t x, std::uint32_t y) { return y % 64 == 0 && x % 64 >= 2; }, 40},
      {"four columns empty in every block",
       [](std::uint32_t x, std::uint32_t) { return (x % 64) / 4 == 3 || (x % 64) / 4 == 9; }, 600},
      {"runs of every length and place",
       [](std::uint32_t x, std::uint32_t y) { return x % (2 + y % 7) == 0; }, 40},
  };
  ExpectWayFollowsTheProcessor(CodecPredictReal32::UseBlends, CodecPredictReal32::UsesBlends,
                               VELMORA_TEST_PROCESSOR_HAS("avx2"));
  Real32Raster raster;
  for (const auto& c : cases) {
    std::vector<std::uint32_t> cells(256 * 256);
    for (std::uint32_t y = 0; y < 256; ++y)
      for (std::uint32_t x = 0; x < 256; ++x) {
        const std::uint32_t surface = Bits(100.0f + 0.002f * float(x) + 0.001f * float(y));
        const std::uint32_t h = asbuilt_test::Mix(x, y, 11);
        cells[y * 256 + x] = c.empty(x, y) ? kNoHeightBits : surface + h % (2 * c.noise + 1) - c.noise;
      }
    const Bytes bytes = raster.Encode(cells, 256, 256);
    for (bool blends : {false, true}) {
      CodecWay way(CodecPredictReal32::UseBlends, blends);
      const std::string what = c.what + std::string(blends ? " with blends" : "");
      const DecodeOutcome whole = DecodeReal32Tile(TileDecode::kWholeTile, bytes, 256, 256);
      EXPECT_EQ(whole.cells, cells) << what;
      EXPECT_EQ(whole.consumed, std::ptrdiff_t(bytes.size())) << what;
      EXPECT_EQ(whole, DecodeReal32Tile(TileDecode::kBlockByBlock, bytes, 256, 256)) << what;
    }
  }
}

TEST(CodecPredictReal32, RunsOfPlainValuesStopAtTheBlockAndAtTheEndOfTheBytes)
{
  // Plain values of whole blocks are read in runs of four, and of eight where the processor has
  // 256-bit vectors. A run stops at the block's last cell, wherever the run started (after one to
  // eight empty cells), even where the next block's mean reads as a plain value (its bytes 5, 6,
  // 0), and at the end of the bytes given, even where more plain values lie in memory after them:
  // the cells, the error and the read position are those of decoding one block after the other,
  // four or eight at a time.
  const Bytes plain = {5, 6, 0};
  auto tileOf = [&](std::uint32_t leadingEmpty) {
    Bytes tile;
    for (int b = 0; b < 16; ++b) {
      tile.insert(tile.end(), {5, 6, 0, 5}); // the mean 0x05000605
      for (std::uint32_t cell = 0; cell < 64 * 64; ++cell) {
        const Bytes code = cell < leadingEmpty ? Bytes{0} : plain;
        tile.insert(tile.end(), code.begin(), code.end());
      }
    }
    return tile;
  };
  for (bool wide : {false, true}) {
    CodecWay eight(CodecPredictReal32::UseWideVectors, wide);
    for (std::uint32_t leadingEmpty = 1; leadingEmpty <= 8; ++leadingEmpty) {
      const Bytes tile = tileOf(leadingEmpty);
      const DecodeOutcome whole = DecodeReal32Tile(TileDecode::kWholeTile, tile, 256, 256);
      EXPECT_EQ(whole, DecodeReal32Tile(TileDecode::kBlockByBlock, tile, 256, 256)) << leadingEmpty << wide;
      EXPECT_EQ(whole.error, "no exception") << leadingEmpty << wide;
    }
  }
  const Bytes backing = tileOf(1);
  for (bool wide : {false, true})
    for (std::size_t cutBefore :
         {1u, 2u, 5u, 6u, 7u, 8u, 9u, 16u, 17u, 20u, 24u, 27u, 28u, 29u, 31u, 33u, 40u, 3000u}) {
      CodecWay eight(CodecPredictReal32::UseWideVectors, wide);
      const std::size_t size = backing.size() - cutBefore;
      Element element = Make(kReal32, FourCC("hght"));
      InterleavedRasterCodec plan;
      InitializeCodec({&element, 1, 4}, CodecRegistry(), plan);
      serial::StreamBufferReadMemory<unsigned char> memory(backing.data(), backing.data() + size);
      DecodeOutcome whole;
      whole.cells.assign(256 * 256, 0xDEADBEEF);
      whole.error = Message([&] {
        InterleavedRasterCodec::DecodeTile(plan, reinterpret_cast<unsigned char*>(whole.cells.data()), 256,
                                           256, 256 * 4, memory);
      });
      whole.consumed = memory.readPos - backing.data();
      const Bytes cut(backing.begin(), backing.begin() + std::ptrdiff_t(size));
      EXPECT_EQ(whole, DecodeReal32Tile(TileDecode::kBlockByBlock, cut, 256, 256)) << cutBefore << wide;
      // Alone in a buffer of their size, the bytes are read no further (as the sanitizers see).
      EXPECT_EQ(DecodeReal32Tile(TileDecode::kWholeTile, cut, 256, 256), whole) << cutBefore << wide;
      EXPECT_NE(whole.error, "no exception") << cutBefore << wide;
    }
}

TEST(CodecPredictReal32, CodedValuesThatGiveTheNoHeightBitsActAsEmptyCellsBelowThem)
{
  // A value coded with its exponent written out can come to the no-height bits (here exponent 255,
  // mantissa all ones); the value-by-value decoder then treats it as an empty cell when it
  // predicts the cells after and below it. Whole blocks decode alike wherever such a value lies
  // (in the first two rows or below, the first two columns or further on), next to empty cells
  // or among plain ones.
  const std::uint32_t mean = 0x42FFFF00;
  const Bytes noHeight = {1, 0xFF, 8, 0xFF, 0x7F, 0xFF}, plain = {5, 6, 0}, empty = {0};
  std::uint32_t round = 0;
  for (std::uint32_t y : {0u, 1u, 2u, 3u, 9u}) {
    for (std::uint32_t x : {0u, 1u, 2u, 4u, 5u, 63u}) {
      Bytes tile;
      for (std::uint32_t b = 0; b < 16; ++b) {
        for (int i = 0; i < 4; ++i)
          tile.push_back(static_cast<unsigned char>(mean >> (8 * i)));
        // Block b has the value one row lower in every other block; empty cells beside or
        // under it in some blocks.
        const std::uint32_t at = (y + b % 2) * 64 + x;
        for (std::uint32_t cell = 0; cell < 64 * 64; ++cell) {
          const bool nearby = (b + round) % 3 == 1 && (cell == at + 2 || cell == at + 64 + 3);
          const Bytes& code = cell == at ? noHeight : nearby ? empty : plain;
          tile.insert(tile.end(), code.begin(), code.end());
        }
      }
      ++round;
      for (bool blends : {false, true}) {
        CodecWay way(CodecPredictReal32::UseBlends, blends);
        const DecodeOutcome whole = DecodeReal32Tile(TileDecode::kWholeTile, tile, 256, 256);
        EXPECT_EQ(whole, DecodeReal32Tile(TileDecode::kBlockByBlock, tile, 256, 256))
            << y << " " << x << blends;
        EXPECT_EQ(whole.cells[y * 256 + x], kNoHeightBits) << y << " " << x << blends;
        EXPECT_EQ(whole.error, "no exception") << y << " " << x << blends;
      }
    }
  }
}

namespace {

// A mean and count coded values, most of them plain with one- and two-byte steps in any order
// (one in `wideShare` of them two-byte; their magnitude bytes often 3 or 7, as a second control
// byte is), the rest every other kind a value codes as, and, where `damage`, bytes no coder writes.
Bytes MixedStepValues(std::mt19937& random, std::size_t count, bool damage, unsigned wideShare = 2)
{
  Bytes bytes = {0x00, 0x00, 0xF0, 0x42};
  auto magnitude = [&] {
    static const unsigned char likely[] = {0, 3, 7, 4, 6, 5};
    return static_cast<unsigned char>(random() % 3 ? likely[random() % std::size(likely)] : random());
  };
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned kind = random() % 100;
    if (kind < 88) {
      const bool wide = random() % wideShare == 0;
      const unsigned char second =
          static_cast<unsigned char>(wide ? (random() % 2 ? 3 : 7) : (random() % 2 ? 4 : 6));
      bytes.insert(bytes.end(), {5, second, magnitude()});
      if (second == 3 || second == 7)
        bytes.push_back(magnitude());
    } else if (kind < 91) {
      bytes.push_back(0);
    } else if (kind < 94) {
      // Another exponent: by a step, or written out, with a step of one to three bytes.
      static const unsigned char controls[] = {1, 4, 6, 9};
      const unsigned char control = controls[random() % 4];
      bytes.push_back(control);
      if (control == 1 || control == 9)
        bytes.push_back(0x85);
      bytes.insert(bytes.end(), {6, magnitude()});
    } else if (kind < 97) {
      bytes.insert(bytes.end(), {5, static_cast<unsigned char>(random() % 2 ? 2 : 8), magnitude(), magnitude(),
                                 magnitude()});
    } else if (damage) {
      // A second control byte without a step, a first one out of range, a lone byte.
      static const Bytes odd[] = {{5, 5}, {5, 0}, {5, 9, 1}, {10, 6, 1}, {0xFF}, {3}};
      const Bytes& code = odd[random() % std::size(odd)];
      bytes.insert(bytes.end(), code.begin(), code.end());
    } else {
      bytes.insert(bytes.end(), {5, 6, 0});
    }
  }
  return bytes;
}

} // namespace

TEST(CodecPredictReal32, ByteShuffleReadsTheValuesThePlainReadsDo)
{
  // Four values whose steps mix one and two bytes are read by one byte shuffle where the processor
  // has one, else one after the other. Rows and whole tiles of such values in every order (blocks
  // mostly of one-byte steps, of two-byte steps, of both alike), with damage and cut short, decode
  // either way exactly as one value after the other decodes them (from a stream that hands out a
  // byte at a time, or block by block): the same cells, error and read position.
  ExpectWayFollowsTheProcessor(CodecPredictReal32::UseByteShuffle, CodecPredictReal32::UsesByteShuffle,
                               VELMORA_TEST_PROCESSOR_HAS("ssse3"));
  std::mt19937 random(43);
  CodecPredictReal32 codec;
  for (int variant = 0; variant < 12; ++variant) {
    const bool damage = variant % 3 != 0;
    Bytes row = MixedStepValues(random, 3000, damage);
    if (variant % 4 == 3)
      row.resize(random() % row.size());
    auto decodeRow = [&](std::size_t chunk) {
      serial::StreamBufferReadMemory<unsigned char> memory(row.data(), row.data() + row.size());
      TricklingStream trickling(row, chunk);
      Stream& stream = chunk ? static_cast<Stream&>(trickling) : memory;
      DecodeOutcome outcome;
      outcome.cells.assign(3000, 0xDEADBEEF);
      outcome.error = Message(
          [&] { codec.DecodeRow(reinterpret_cast<unsigned char*>(outcome.cells.data()), 4, 3000, stream); });
      outcome.consumed = stream.readPos - row.data();
      return outcome;
    };
    const DecodeOutcome oneByOne = decodeRow(1);

    Bytes tile;
    for (int block = 0; block < 16; ++block) {
      // Runs of blocks alike: one in two, one in eight or all of the steps two-byte.
      static const unsigned shares[] = {2, 8, 8, 8, 1, 1, 1, 8};
      const Bytes one =
          MixedStepValues(random, 64 * 64, damage && block % 5 == 2, shares[(block + variant) % 8]);
      tile.insert(tile.end(), one.begin(), one.end());
    }
    if (variant % 4 == 3)
      tile.resize(tile.size() - random() % (tile.size() / 2));
    const DecodeOutcome blockByBlock = DecodeReal32Tile(TileDecode::kBlockByBlock, tile, 256, 256);

    for (bool shuffle : {false, true}) {
      CodecWay reads(CodecPredictReal32::UseByteShuffle, shuffle);
      const std::string what = "variant " + std::to_string(variant) + (shuffle ? " shuffled" : " plain");
      EXPECT_EQ(decodeRow(0), oneByOne) << what;
      EXPECT_EQ(DecodeReal32Tile(TileDecode::kWholeTile, tile, 256, 256), blockByBlock) << what;
    }
    if (!damage && variant % 4 != 3) {
      EXPECT_EQ(oneByOne.error, "no exception") << variant;
      EXPECT_EQ(blockByBlock.error, "no exception") << variant;
    }
  }
}

TEST(CodecPredictReal32, RowsWorkedOutEightAtATimeDecodeAsValueByValue)
{
  // Runs of values with one-byte steps in the row coding are worked out eight at a time where the
  // processor has 256-bit vectors, else four at a time. Rows of such runs broken by what ends a
  // run (a binade crossed upwards and downwards, from the smallest to the normal values and up to
  // the largest finite ones, two-byte steps, empty cells), whole, damaged (a bad control code, a
  // step's width changed) and cut short at the end of a run, decode each way exactly as one value
  // after the other decodes them from a stream that hands out a byte at a time: the same cells,
  // error and read position, and nothing written or read past the row. The rows' lengths leave
  // every remainder of eight values.
  ExpectWayFollowsTheProcessor(CodecPredictReal32::UseWideVectors, CodecPredictReal32::UsesWideVectors,
                               VELMORA_TEST_PROCESSOR_HAS("avx2"));
  const struct {
    const char* what;
    std::uint32_t first; // bit pattern of the first value
    std::int32_t slope;  // bits from one value to the next
    std::uint32_t noise; // spread of the values around the line, in bits
    std::size_t wideEvery, emptyEvery;
  } cases[] = {
      {"one binade", Bits(100.0f), 1000, 40, 0, 0},
      {"up across a binade", Bits(127.9f), 300, 40, 0, 0},
      {"down across a binade", Bits(128.1f), -300, 40, 0, 0},
      {"negative values across a binade", Bits(-63.99f), 200, 30, 0, 0},
      {"smallest values into the normal ones", 0x007FF000u, 3, 1, 0, 0},
      {"up to the largest finite values", 0x7F7FE000u, 2, 1, 0, 0},
      {"two-byte steps now and then", Bits(100.0f), 1000, 40, 37, 0},
      {"empty cells now and then", Bits(100.0f), 1000, 40, 0, 53},
  };
  CodecPredictReal32 codec;
  std::mt19937 random(47);
  for (const auto& c : cases)
    for (std::size_t count = 2995; count < 3003; ++count) {
      std::vector<std::uint32_t> cells(count);
      for (std::size_t i = 0; i < count; ++i) {
        std::int64_t bits = std::int64_t(c.first) + std::int64_t(c.slope) * std::int64_t(i) +
                            std::int64_t(random() % (2 * c.noise + 1)) - std::int64_t(c.noise);
        if (c.wideEvery && i % c.wideEvery == 0)
          bits += 3000;
        cells[i] = c.emptyEvery && i % c.emptyEvery == 5 ? kNoHeightBits : std::uint32_t(bits);
      }
      Bytes good;
      {
        StreamBufferWriteVector stream(good);
        codec.EncodeRow(reinterpret_cast<const unsigned char*>(cells.data()), 4, std::uint32_t(count),
                        stream);
      }
      for (int variant = 0; variant < 6; ++variant) {
        Bytes row = good;
        // Damage well inside the row, where the runs are long; a cut after a run of eight or so.
        const std::size_t at = 100 + random() % (row.size() - 200);
        if (variant == 1)
          row[at] = 10;
        if (variant == 2)
          row[at] = row[at] == 4 ? 3 : row[at] == 6 ? 7 : row[at];
        // Cut short, in a buffer of its size, so that a read past its end is seen (by the
        // sanitizers).
        if (variant >= 3)
          row = Bytes(row.begin(), row.end() - 1 - std::ptrdiff_t(random() % 40));
        // Whole or damaged, the row is followed by more values of one-byte steps, which it leaves
        // unread when it ends there.
        if (variant < 3)
          for (int i = 0; i < 12; ++i)
            row.insert(row.end(), {5, 6, 1});
        auto decode = [&](std::size_t chunk) {
          serial::StreamBufferReadMemory<unsigned char> memory(row.data(), row.data() + row.size());
          TricklingStream trickling(row, chunk);
          Stream& stream = chunk ? static_cast<Stream&>(trickling) : memory;
          DecodeOutcome outcome;
          outcome.cells.assign(count + 8, 0xDEADBEEF);
          outcome.error = Message([&] {
            codec.DecodeRow(reinterpret_cast<unsigned char*>(outcome.cells.data()), 4, std::uint32_t(count),
                            stream);
          });
          outcome.consumed = stream.readPos - row.data();
          return outcome;
        };
        const DecodeOutcome oneByOne = decode(1);
        if (variant == 0) {
          EXPECT_EQ(oneByOne.consumed, std::ptrdiff_t(good.size())) << c.what;
          EXPECT_EQ(std::vector<std::uint32_t>(oneByOne.cells.begin(), oneByOne.cells.begin() + count), cells)
              << c.what;
        }
        EXPECT_EQ(oneByOne.cells[count], 0xDEADBEEF) << c.what;
        for (bool shuffle : {false, true})
          for (bool wide : {false, true}) {
            CodecWay reads(CodecPredictReal32::UseByteShuffle, shuffle);
            CodecWay eight(CodecPredictReal32::UseWideVectors, wide);
            EXPECT_EQ(decode(0), oneByOne)
                << c.what << ", " << count << " values, variant " << variant << (shuffle ? ", shuffled" : "")
                << (wide ? ", eight at a time" : "");
          }
      }
    }
}

namespace {

// A codec that records the blocks it is given, as (x, y, width, height) of the block's first cell.
class RecordingCodec : public InterleavedRasterCodec::Codec {
public:
  explicit RecordingCodec(const unsigned char* base, std::size_t rowPitch)
      : m_base(base), m_rowPitch(rowPitch)
  {
  }
  void EncodeRow(const unsigned char*, std::uint32_t, std::uint32_t, Stream&) const override {}
  void EncodeBlock(const unsigned char* element, std::uint32_t stride, std::uint32_t width,
                   std::uint32_t height, std::size_t, Stream&) const override
  {
    std::size_t offset = element - m_base;
    blocks.push_back(
        {std::uint32_t(offset % m_rowPitch / stride), std::uint32_t(offset / m_rowPitch), width, height});
  }
  void DecodeRow(unsigned char*, std::uint32_t, std::uint32_t, Stream&) const override {}
  void DecodeBlock(unsigned char*, std::uint32_t, std::uint32_t, std::uint32_t, std::size_t,
                   Stream&) const override
  {
  }
  std::uint32_t ValueSize() const override { return 4; }

  mutable std::vector<std::array<std::uint32_t, 4>> blocks;

private:
  const unsigned char* m_base;
  std::size_t m_rowPitch;
};

} // namespace

TEST(InterleavedRasterCodec, HundredByHundredRasterIsFourBlocksInOrder)
{
  std::vector<unsigned char> cells(100 * 100 * 4);
  RecordingCodec codec(cells.data(), 400);
  InterleavedRasterCodec::Registry registry = {{&codec, kReal32, FourCC("hght")}};
  Element element = Make(kReal32, FourCC("hght"));
  InterleavedRasterCodec plan;
  InitializeCodec({&element, 1, 4}, registry, plan);
  Bytes bytes;
  StreamBufferWriteVector stream(bytes);
  InterleavedRasterCodec::EncodeTile(plan, cells.data(), 100, 100, 400, stream);
  const std::vector<std::array<std::uint32_t, 4>> expected = {
      {0, 0, 64, 64}, {64, 0, 36, 64}, {0, 64, 64, 36}, {64, 64, 36, 36}};
  EXPECT_EQ(codec.blocks, expected);
}

TEST(CodecUInt, ValuesAreRawLittleEndianElementPlaneAfterPlane)
{
  // Two cells of {uint16 pass, uint8 alph, pad, uint32 time}.
  Element elements[] = {Make(kUInt16, FourCC("pass"), 0), Make(kUInt8, FourCC("alph"), 2),
                        Make(kUInt32, FourCC("time"), 4)};
  InterleavedCellDescription description{elements, 3, 8};
  const Bytes cells = {0x01, 0x02, 0x03, 0xEE, 0x10, 0x20, 0x30, 0x40,
                       0x04, 0x05, 0x06, 0xEE, 0x50, 0x60, 0x70, 0x80};
  InterleavedRasterCodec plan;
  InitializeCodec(description, CodecRegistry(), plan);
  Bytes bytes;
  {
    StreamBufferWriteVector stream(bytes);
    InterleavedRasterCodec::EncodeBlock(plan, cells.data(), 2, 1, 16, stream);
  }
  const Bytes expected = {0x01, 0x02, 0x04, 0x05, 0x03, 0x06, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
  EXPECT_EQ(bytes, expected);
  Bytes decoded(16, 0);
  serial::StreamBufferReadMemory<unsigned char> stream(bytes.data(), bytes.data() + bytes.size());
  InterleavedRasterCodec::DecodeBlock(plan, decoded.data(), 2, 1, 16, stream);
  for (int i : {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15})
    EXPECT_EQ(decoded[i], cells[i]) << i;
}

TEST(CodecUInt, VersionZeroSetCodesTimeAndAlphaWithTwoBytes)
{
  Element elements[] = {Make(kUInt32, FourCC("time"), 0), Make(kUInt8, FourCC("alph"), 4)};
  InterleavedCellDescription description{elements, 2, 8};
  InterleavedRasterCodec::Registry versionZero;
  RegisterCodecs(versionZero, false);
  InterleavedRasterCodec plan;
  InitializeCodec(description, versionZero, plan);
  const Bytes stream = {0x34, 0x12, 0xAA, 0xBB};
  Bytes cells(8, 0);
  serial::StreamBufferReadMemory<unsigned char> reader(stream.data(), stream.data() + stream.size());
  InterleavedRasterCodec::DecodeBlock(plan, cells.data(), 1, 1, 8, reader);
  const Bytes expected = {0x34, 0x12, 0, 0, 0xAA, 0xBB, 0, 0};
  EXPECT_EQ(cells, expected);
}
