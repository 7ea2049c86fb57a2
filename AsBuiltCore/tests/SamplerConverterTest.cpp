/*
 * Checks the two ways interleaved cells are reduced or translated: samplers that turn a 2 x 2
 * group into one cell, and converters that copy or quantize elements from one cell layout to
 * another. The helpers wrap single values as tiny rasters so that a case reads as input and
 * result. The empty height pattern runs through both halves: samplers leave it out of the mean,
 * and the quantizer maps it to 0.
 */
#include "AsBuiltCore/InterleavedRasterConvert.h"
#include "AsBuiltCore/InterleavedRasterDownSample.h"
#include "AsBuiltCore/StreamIo.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

using namespace asbuilt_core;

namespace {

// Throws when no sampler is registered under the code, which fails the calling test with a clear
// reason.
const InterleavedRasterDownSample::Sampler& SamplerFor(std::uint32_t fourcc)
{
  for (const auto& entry : SamplerRegistry())
    if (entry.fourcc == fourcc)
      return *entry.sampler;
  throw std::runtime_error("no sampler");
}

// Samples one 2 x 2 group of values of type T (a b over c d).
template <typename T> T SampleOne(std::uint32_t fourcc, T a, T b, T c, T d)
{
  // Each row is two cells with nothing but the value in them, so the cell stride is sizeof(T) and
  // the source count 2 yields one result.
  T row0[2] = {a, b}, row1[2] = {c, d}, out = 0;
  SamplerFor(fourcc).Sample(reinterpret_cast<unsigned char*>(&out), reinterpret_cast<unsigned char*>(row0),
                            reinterpret_cast<unsigned char*>(row1), sizeof(T), 2);
  return out;
}

std::uint32_t Bits(float value)
{
  return std::bit_cast<std::uint32_t>(value);
}

std::uint16_t Quantize(std::uint32_t bits)
{
  ConverterQuantizeHgtReal32ToUInt16 converter;
  // The preset value shows up in the result if the converter writes nothing.
  std::uint16_t out = 0xEEEE;
  converter.Convert(reinterpret_cast<unsigned char*>(&out), reinterpret_cast<unsigned char*>(&bits), 0, 0, 2,
                    4, 1);
  return out;
}

} // namespace

TEST(Samplers, EachQuantityReducesItsOwnWay)
{
  const std::uint32_t none = kNoHeightBits;
  EXPECT_EQ(SampleOne<std::uint32_t>(FourCC("hght"), none, none, none, none), none);
  EXPECT_EQ(SampleOne<std::uint32_t>(FourCC("hght"), none, Bits(7.25f), none, none), Bits(7.25f));
  // Empty heights do not count towards the mean: (1 + 2 + 4.5) / 3 = 2.5.
  EXPECT_EQ(SampleOne<std::uint32_t>(FourCC("hght"), Bits(1.0f), Bits(2.0f), none, Bits(4.5f)), Bits(2.5f));
  EXPECT_EQ(SampleOne<float>(FourCC("tcut"), 1.0f, 2.0f, 3.0f, 4.0f), 2.5f);
  // For passes zero means no data, and the smallest remaining count wins, here 2 of 3 and 2.
  EXPECT_EQ(SampleOne<std::uint16_t>(FourCC("pass"), 0, 3, 0, 2), 2);
  EXPECT_EQ(SampleOne<std::uint16_t>(FourCC("pass"), 0, 0, 0, 0), 0);
  // Densities average the non-zero cells only, and the fraction is dropped: 15 / 2 = 7.
  EXPECT_EQ(SampleOne<std::uint16_t>(FourCC("dsty"), 10, 0, 0, 5), 7);
  EXPECT_EQ(SampleOne<std::uint16_t>(FourCC("temp"), 0, 0, 0, 0), 0);
  EXPECT_EQ(SampleOne<std::uint16_t>(FourCC("flag"), 9, 1, 2, 3), 9);
  // The latest time wins. The top bit is set here, so the comparison must be unsigned.
  EXPECT_EQ(SampleOne<std::uint32_t>(FourCC("time"), 5, 0x80000000u, 7, 1), 0x80000000u);
  EXPECT_EQ(SampleOne<std::uint8_t>(FourCC("alph"), 255, 255, 255, 254), 254);
}

TEST(Samplers, RowsOfCellsAdvanceByTwoAndOddRowsStayInside)
{
  // Cells of 4 bytes: uint16 pass at 0; five source cells a row.
  std::vector<std::uint16_t> row0 = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0};
  std::vector<std::uint16_t> row1 = {0, 0, 6, 0, 0, 0, 0, 0, 9, 0};
  std::vector<std::uint16_t> out(6, 0xFFFF);
  SamplerFor(FourCC("pass"))
      .Sample(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<unsigned char*>(row0.data()),
              reinterpret_cast<unsigned char*>(row1.data()), 4, 5);
  // The first group is 1, 2, 0 and 6, giving 1. The last is column 4 taken twice, 5, 5, 9 and 9,
  // giving 5. The untouched out[1] shows that only the element's own bytes of a cell are written.
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(out[4], 5) << "the last odd column pairs with itself";
  EXPECT_EQ(out[1], 0xFFFF);
}

TEST(Converters, HeightQuantizer)
{
  const struct {
    float height;
    std::uint16_t expected;
  } cases[] = {{-5.0f, 1}, {0.0f, 1}, {50.0f, 32768}, {100.0f, 65535}, {250.0f, 65535}};
  for (const auto& c : cases)
    EXPECT_EQ(Quantize(Bits(c.height)), c.expected) << c.height;
  EXPECT_EQ(Quantize(kNoHeightBits), 0);
}

TEST(Converters, PlanCopiesEachEntryBetweenLayouts)
{
  // Source cells {real32 hght, uint16 pass, pad} (8 bytes), destination {uint16 pass, uint16 q} (4).
  InterleavedRasterConvert plan;
  plan.sourceStride = 8;
  plan.destinationStride = 4;
  const auto& registry = ConverterRegistry();
  ASSERT_EQ(registry.size(), 4u);
  // An entry starts with the destination offset, then the source offset. Converters are picked by
  // their position in the registry, so reordering it breaks this test: 2 copies the uint16 pass
  // and 0 quantizes the height.
  plan.entries[0] = {0, 4, 0, 0, registry[2].converter};
  plan.entries[1] = {2, 0, 0, 0, registry[0].converter};
  plan.entryCount = 2;
  unsigned char source[16] = {};
  float h0 = 50.0f;
  std::memcpy(source, &h0, 4);
  std::memcpy(source + 8, &kNoHeightBits, 4);
  source[4] = 3;
  source[12] = 4;
  std::uint16_t destination[4] = {};
  InterleavedRasterConvert::Apply(plan, reinterpret_cast<unsigned char*>(destination), source, 2);
  EXPECT_EQ(destination[0], 3);
  EXPECT_EQ(destination[1], 32768);
  EXPECT_EQ(destination[2], 4);
  EXPECT_EQ(destination[3], 0);
}
