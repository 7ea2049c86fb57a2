/*
 * Checks how raster values become colours: the building of a 2048-entry table from a colour map,
 * the kernels that look cells up in it, and the expression node that joins both. Table tests call
 * BuildColorTable directly, while kernel tests mostly fill a ColorTable by hand with entries that
 * reveal their own index, so a wrong lookup shows which entry was taken. A kernel is selected by
 * component type, alpha flag and clamp flag and must be stored in the table before it is run over
 * cell bytes. The closing sweep turns results into text, so colours and exceptions are compared
 * alike.
 */
#include "AsBuiltClientView/ImageExprColorize.h"
#include "AsBuiltClientView/InterleavedRasterColorize.h"
#include "AsBuiltClientView/tests/support/ExprFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

using namespace asbuilt_core::image_expr;

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kKey = 0x80123456;

std::vector<std::uint32_t> Table32(const std::vector<ColorMapPoint>& map, SampleType sample)
{
  // The filler is none of the colours used below, so an entry the builder skips breaks the counts
  // instead of passing as a black or zero entry.
  std::vector<std::uint32_t> table(2048, 0xDEADBEEF);
  BuildColorTable<ColorTraitsUBSrcDst>(map, sample, table.data(), 2048);
  return table;
}

// A table of entries k for kernel tests: entry k holds k.
ColorTable<std::uint32_t> IndexTable(double lo, double hi, std::uint32_t type, bool alpha, bool clamp,
                                     std::uint32_t stride, std::uint32_t alphaOffset = 0)
{
  ColorTable<std::uint32_t> table;
  // The opaque alpha lets a test tell an untouched entry from one whose alpha was scaled, while
  // the low bits still name the index.
  for (int k = 0; k < 2048; ++k)
    table.owned[k] = std::uint32_t(k) | 0xFF000000u;
  table.keyColor = kKey;
  table.lo = lo;
  table.hi = hi;
  table.loColor = kBlue;
  table.hiColor = kRed;
  table.stride = stride;
  table.alphaOffset = alphaOffset;
  table.kernel = SelectColorizeKernel<ColorTraitsUBSrcDst>(type, alpha, clamp);
  return table;
}

// Runs the table's kernel over a single cell holding just this value. T must have the size and
// representation of the type the kernel was selected for, because the kernel sees raw bytes and
// cannot detect a mismatch.
template <typename T> std::uint32_t Colour(const ColorTable<std::uint32_t>& table, T value)
{
  std::uint32_t out = 0;
  unsigned char cell[sizeof(T)];
  std::memcpy(cell, &value, sizeof value);
  table.kernel(table, &out, cell, 1);
  return out;
}

} // namespace

TEST(ColorTable, LastNearestAndLinearFillEveryEntry)
{
  const std::vector<ColorMapPoint> two = {{kBlue, 0}, {kRed, 10}};
  auto last = Table32(two, SampleType::Last);
  // With Last an entry takes the colour of the point at or below it, so the final point's red
  // fills nothing here.
  EXPECT_EQ(std::count(last.begin(), last.end(), kBlue), 2048);

  auto nearest = Table32(two, SampleType::Nearest);
  // Nearest changes colour halfway between the two keys, which is entry 1024 of 2048.
  EXPECT_EQ(std::count(nearest.begin(), nearest.begin() + 1024, kBlue), 1024);
  EXPECT_EQ(std::count(nearest.begin() + 1024, nearest.end(), kRed), 1024);

  const std::uint32_t a = 0x10203040, b = 0xF0E0D0C0;
  auto linear = Table32({{a, 0}, {b, 10}}, SampleType::Linear);
  EXPECT_EQ(linear[0], a);
  EXPECT_EQ(linear[2047], b);
  // Entry k blends at k / 2047, not k / 2048, so that the last entry reaches b exactly. The three
  // samples take the region near the start, the middle and the region near the end.
  for (int k : {1, 700, 2000}) {
    std::uint32_t expected = 0;
    PackColorFloats(LerpColorFloats(UnpackColorFloats(a), UnpackColorFloats(b), float(k) / 2047.0f), expected);
    EXPECT_EQ(linear[std::size_t(k)], expected) << k;
  }

  // Key 5 is the middle of 0 to 10 and starts at entry 1024, so blue keeps the 1024 entries 0 to
  // 1023 and green takes the rest.
  auto three = Table32({{kBlue, 0}, {kGreen, 5}, {kRed, 10}}, SampleType::Last);
  EXPECT_EQ(std::count(three.begin(), three.begin() + 1024, kBlue), 1024);
  EXPECT_EQ(std::count(three.begin() + 1024, three.end(), kGreen), 1024);

  // Two interior points on one key: their pair writes one entry, which the next pair overwrites.
  auto doubled = Table32({{kBlue, 0}, {kGreen, 5}, {kKey, 5}, {kRed, 10}}, SampleType::Last);
  EXPECT_EQ(doubled[1024], kKey);
  EXPECT_EQ(doubled[1023], kBlue);
}

TEST(ColorTable, EveryByteSurvivesTheTripThroughFloats)
{
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    // The multiplication copies the byte into the four channels, for example 0x7F gives
    // 0x7F7F7F7F, so one comparison covers the rounding of them all.
    const std::uint32_t colour = byte * 0x01010101u;
    std::uint32_t packed = 0;
    PackColorFloats(UnpackColorFloats(colour), packed);
    ASSERT_EQ(packed, colour) << byte;
  }
}

TEST(ColorTable, DegenerateMapsAndUnknownSamplesWriteNothing)
{
  // The filler 7 is counted at the end: both failures must be found before the first entry is
  // written, since a caller's table would otherwise be left half replaced.
  std::vector<std::uint32_t> table(2048, 7);
  try {
    // Both keys are 3, so the map spans no range and a position in it cannot be computed.
    BuildColorTable<ColorTraitsUBSrcDst>({{kBlue, 3}, {kRed, 3}}, SampleType::Last, table.data(), 2048);
    ADD_FAILURE();
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "invalid color map");
  }
  try {
    BuildColorTable<ColorTraitsUBSrcDst>({{kBlue, 0}, {kRed, 3}}, SampleType(7), table.data(), 2048);
    ADD_FAILURE();
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "unknown sample type");
  }
  EXPECT_EQ(std::count(table.begin(), table.end(), 7u), 2048);
}

TEST(ColorTable, SixteenBitEntriesAre565AndDropAlpha)
{
  // Red 0x10 keeps 5 bits as 2, green 0x80 keeps 6 bits as 32 and blue 0xFF keeps 5 bits as 31,
  // which gives 0x1000 + 0x0400 + 0x001F = 0x141F.
  EXPECT_EQ(To565(0x001080FF), 0x141F);
  std::vector<std::uint16_t> table(2048, 0);
  // The two points differ in alpha alone, so the blend changes nothing that a 565 entry can hold
  // and the whole table must come out equal.
  BuildColorTable<ColorTraits16SrcDst>({{0x00FF8010, 0}, {0xFFFF8010, 1}}, SampleType::Linear, table.data(), 2048);
  EXPECT_EQ(std::count(table.begin(), table.end(), To565(0x00FF8010)), 2048);
}

TEST(ColorizeKernels, ValuesPickKeyEndOrRoundedEntry)
{
  struct Case {
    const char* what;
    std::uint32_t type;
    bool clamp;
    double value;
    std::uint32_t expected;
  };
  // The range 0 to 4096 over 2048 entries makes a value's position half the value. So 1 gives 0.5
  // and rounds to the even 0, 3 gives 1.5 and rounds to 2, and 4095 gives 2047.5, which rounds to
  // 2048 and must be held at 2047 to stay inside the table.
  const std::uint32_t entry0 = 0xFF000000, entry2 = 0xFF000002, entry2047 = 0xFF0007FF;
  const Case cases[] = {
      {"uint8 0 is no data", asbuilt_core::kUInt8, true, 0, kKey},
      {"uint16 at hi, clamp", asbuilt_core::kUInt16, true, 4096, kRed},
      {"uint16 at hi, no clamp", asbuilt_core::kUInt16, false, 4096, kKey},
      {"uint16 1 ties to even", asbuilt_core::kUInt16, true, 1, entry0},
      {"uint16 3 ties to even", asbuilt_core::kUInt16, true, 3, entry2},
      {"uint16 4095 clamped", asbuilt_core::kUInt16, true, 4095, entry2047},
      {"uint32 max is unsigned", asbuilt_core::kUInt32, true, 4294967295.0, kRed},
      {"real64 below, clamp", asbuilt_core::kReal64, true, -1, kBlue},
      {"real64 below, no clamp", asbuilt_core::kReal64, false, -1, kKey},
      {"real64 NaN", asbuilt_core::kReal64, true, std::numeric_limits<double>::quiet_NaN(), kKey},
      {"uint64 inside", asbuilt_core::kUInt64, false, 3, entry2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // For uint8 the low end is -5, which puts 0 inside the range. The key colour then proves that
    // the no-data test comes before the range test.
    auto table = IndexTable(c.type == asbuilt_core::kUInt8 ? -5 : 0, 4096, c.type, false, c.clamp,
                            asbuilt_core::ComponentTypeSize(c.type));
    std::uint32_t got = 0;
    // The value is converted to the exact component type, because its bytes are what the kernel
    // reads. The uint32 maximum would be -1 if read as signed and would give the low end's blue
    // instead of red.
    switch (c.type) {
    case asbuilt_core::kUInt8: got = Colour(table, std::uint8_t(c.value)); break;
    case asbuilt_core::kUInt16: got = Colour(table, std::uint16_t(c.value)); break;
    case asbuilt_core::kUInt32: got = Colour(table, std::uint32_t(c.value)); break;
    case asbuilt_core::kUInt64: got = Colour(table, std::uint64_t(c.value)); break;
    default: got = Colour(table, c.value);
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST(ColorizeKernels, Real32NoDataIsOneBitPatternOnly)
{
  // Unlike the integer types, zero is real data here, and no data is marked by the bit pattern
  // 0x7FFFFFFF. A general NaN test would wrongly send the second value to the key colour.
  auto table = IndexTable(0, 4096, asbuilt_core::kReal32, false, true, 4);
  EXPECT_EQ(Colour(table, std::bit_cast<float>(0x7FFFFFFFu)), kKey);
  EXPECT_EQ(Colour(table, std::bit_cast<float>(0x7FC00000u)), 0xFF000000u); // other NaN: entry 0
  EXPECT_EQ(Colour(table, 0.0f), 0xFF000000u);                              // lo: entry 0
}

TEST(ColorizeKernels, AlphaElementScalesTheColoursAlpha)
{
  // Cells of a uint16 value and a uint8 alpha at offset 2.
  auto cell = [](std::uint16_t value, std::uint8_t alpha) {
    std::array<unsigned char, 4> bytes{};
    std::memcpy(bytes.data(), &value, 2);
    bytes[2] = alpha;
    return bytes;
  };
  // The last two arguments describe the cells built above: 4 bytes from one to the next, with the
  // alpha byte at offset 2.
  auto table = IndexTable(0, 4096, asbuilt_core::kUInt16, true, true, 4, 2);
  // Values 8 and 16 land on entries 4 and 8, half of each value. One entry is opaque and the other
  // fully transparent, to show that the alphas are multiplied and not replaced.
  table.owned[4] = 0xFF112233;
  table.owned[8] = 0x00112233;
  struct Case {
    std::uint16_t value;
    std::uint8_t alpha;
    std::uint32_t expected;
  };
  // 0xFF scaled by 0x80 gives 0x80, and 0x00 scaled by 0xFF stays 0. The no-data cell keeps the
  // key colour with its own alpha, while 5000 lies above 4096 and has the end colour's alpha
  // scaled.
  const Case cases[] = {{8, 0x80, 0x80112233}, {16, 0xFF, 0x00112233}, {0, 0x10, kKey}, {5000, 0x80, 0x80FF0000}};
  for (const Case& c : cases) {
    auto bytes = cell(c.value, c.alpha);
    std::uint32_t out = 0;
    table.kernel(table, &out, bytes.data(), 1);
    EXPECT_EQ(out, c.expected) << c.value;
  }
}

TEST(ColorizeKernels, SixteenBitAlphaKernelsThrowWhereAColourWouldBeScaled)
{
  ColorTable<std::uint16_t> table;
  std::fill(table.owned.get(), table.owned.get() + 2048, std::uint16_t(1));
  table.keyColor = 9;
  table.lo = 10;
  table.hi = 20;
  table.stride = 4;
  table.alphaOffset = 2;
  // Two cells of two uint16 each, matching the stride of 4 and the alpha offset of 2.
  const std::uint16_t cells[4] = {0, 0xFF, 30, 0xFF}; // no data, then a value above hi
  std::uint16_t out[2] = {};
  // Without clamp, 30 lies above 20 and becomes the key colour, which is not scaled, so the kernel
  // finishes although it was selected with alpha.
  table.kernel = SelectColorizeKernel<ColorTraits16SrcDst>(asbuilt_core::kUInt16, true, false);
  EXPECT_NO_THROW(table.kernel(table, out, reinterpret_cast<const unsigned char*>(cells), 2));
  EXPECT_EQ(out[1], 9);
  // With clamp the same cell would take the high end's colour and have its alpha scaled, which a
  // 565 colour has no room for.
  table.kernel = SelectColorizeKernel<ColorTraits16SrcDst>(asbuilt_core::kUInt16, true, true);
  // Cleared so that the 9 checked below can only come from this second run.
  out[0] = 0;
  try {
    table.kernel(table, out, reinterpret_cast<const unsigned char*>(cells), 2);
    ADD_FAILURE();
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "alpha lerp not supported for 16 bit color.");
  }
  EXPECT_EQ(out[0], 9); // the no-data cell before it is written
  // Type codes run from 0 to 5, so 6 is the first unknown one. It is refused at selection, before
  // there is a kernel to call.
  EXPECT_THROW(SelectColorizeKernel<ColorTraits16SrcDst>(6, false, false), std::exception);
}

TEST(ColorizeNode, ChildWithSixteenBitAlphaUsesTheKernelWithoutAlpha)
{
  using asbuilt_view_test::Element;
  // The alpha element here is a uint16, whereas the kernels that scale alpha are tested with a
  // uint8 element.
  const std::vector<asbuilt_view_test::MemoryLeaf::CellElement> cells = {
      Element(asbuilt_core::kUInt16, asbuilt_view_test::kPassId, 0), Element(asbuilt_core::kUInt16, asbuilt_view_test::kAlphId, 2)};
  asbuilt_core::Ptr<asbuilt_view_test::MemoryLeaf> leaf(new asbuilt_view_test::MemoryLeaf(cells, 4, 2, 1));
  // Value 5 with alpha 0 shows whether alpha was applied, and the second cell's value 0 is no data
  // and must come out as the key colour.
  leaf->Set(0, 0, 0, std::uint16_t(5));
  leaf->Set(0, 0, 2, std::uint16_t(0));
  leaf->Set(1, 0, 0, std::uint16_t(0));
  ImageExprColorize32 node(leaf, {{kBlue, 0}, {kRed, 10}}, 0x01020304, SampleType::Last, true);
  const auto out = asbuilt_view_test::EvaluateTree(node, 2, 1);
  EXPECT_EQ(node.Layout().stride, 4u);
  EXPECT_EQ(node.Layout().elements[0].fourcc, 0x636F6C72u);
  EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(out.data())[0], kBlue); // alpha 0 would have cleared it
  EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(out.data())[1], 0x01020304u);
}

namespace {

// A cell of 16 bytes: the value of a component type at offset 4, a uint8 alpha of 0x80 at 12.
enum class Value { NoData, Below, Inside, Above };

std::array<unsigned char, 16> SweepCell(std::uint32_t type, Value which)
{
  std::array<unsigned char, 16> cell{};
  cell[12] = 0x80;
  // The values sit below, within and above the range 10 to 20 that SweepColour sets up.
  const double value = which == Value::Below ? 5 : which == Value::Inside ? 15 : 25;
  auto put = [&](auto v) { std::memcpy(&cell[4], &v, sizeof v); };
  // No data is written differently by type: 0 for the integers, one bit pattern for real32 and a
  // NaN for real64.
  const bool none = which == Value::NoData;
  switch (type) {
  case asbuilt_core::kUInt8: put(std::uint8_t(none ? 0 : value)); break;
  case asbuilt_core::kUInt16: put(std::uint16_t(none ? 0 : value)); break;
  case asbuilt_core::kUInt32: put(std::uint32_t(none ? 0 : value)); break;
  case asbuilt_core::kUInt64: put(std::uint64_t(none ? 0 : value)); break;
  case asbuilt_core::kReal32: put(none ? std::bit_cast<float>(0x7FFFFFFFu) : float(value)); break;
  default: put(none ? std::numeric_limits<double>::quiet_NaN() : value);
  }
  return cell;
}

// What a kernel writes for one cell, or "throws".
template <typename Traits>
std::string SweepColour(std::uint32_t type, bool alpha, bool clamp, Value which)
{
  using Dst = typename Traits::Dst;
  ColorTable<Dst> table;
  // The entry names its index in both widths. The 32-bit form adds an opaque alpha for scaling,
  // and 2047 fits easily in 16 bits.
  for (int k = 0; k < 2048; ++k)
    table.owned[k] = Dst(sizeof(Dst) == 4 ? 0xFF000000u | std::uint32_t(k) : std::uint32_t(k));
  table.keyColor = Dst(0x1234);
  table.lo = 10;
  table.hi = 20;
  // Narrowing to 16 bits drops the upper half, so the same constant reads 0xFF000111 in one width
  // and 0x0111 in the other.
  table.loColor = Dst(0xFF000111);
  table.hiColor = Dst(0xFF000222);
  table.stride = 16;
  // A value offset other than 0 catches a kernel that reads from the start of the cell, where the
  // bytes are zero.
  table.offset = 4;
  table.alphaOffset = 12;
  table.kernel = SelectColorizeKernel<Traits>(type, alpha, clamp);
  const auto cell = SweepCell(type, which);
  Dst out = 0;
  // The exception's message becomes the result, so a row can expect a refusal in the same way as a
  // colour.
  try {
    table.kernel(table, &out, cell.data(), 1);
  } catch (const std::exception& error) {
    return error.what();
  }
  char text[16];
  // Eight digits are used for 16-bit colours too, which is why their expected texts start with
  // four zeros.
  std::snprintf(text, sizeof text, "%08X", unsigned(out));
  return text;
}

} // namespace

// Every one of the 48 kernels, by the rule of its row: the key colour for no data, the end colours
// or the key colour outside the map by clamp, the entry inside, the alpha element scaling the
// colour's alpha in 32 bits and refused in 16 bits wherever a colour would be scaled.
TEST(ColorizeKernels, EachOfThe48KernelsKeepsItsRow)
{
  const char* const refused = "alpha lerp not supported for 16 bit color.";
  // Six types, two alpha settings and two clamp settings give 24 combinations, run once for each
  // of the two colour widths.
  for (std::uint32_t type = 0; type < 6; ++type)
    for (bool alpha : {false, true})
      for (bool clamp : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "type " << type << (alpha ? " alpha" : "") << (clamp ? " clamp" : ""));
        // 32 bits: the entry of 15 is 1024; alpha 0x80 scales an alpha of 0xFF to 0x80.
        const std::string scaled = alpha ? "80" : "FF";
        // The key colour is expected whatever the flags are, so the alpha of 0x80 must leave it
        // alone.
        EXPECT_EQ(SweepColour<ColorTraitsUBSrcDst>(type, alpha, clamp, Value::NoData), "00001234");
        EXPECT_EQ(SweepColour<ColorTraitsUBSrcDst>(type, alpha, clamp, Value::Below), clamp ? scaled + "000111" : "00001234");
        // Value 15 is halfway through 10 to 20, so its entry is 0.5 * 2048 = 1024, or 0x400.
        EXPECT_EQ(SweepColour<ColorTraitsUBSrcDst>(type, alpha, clamp, Value::Inside), scaled + "000400");
        EXPECT_EQ(SweepColour<ColorTraitsUBSrcDst>(type, alpha, clamp, Value::Above), clamp ? scaled + "000222" : "00001234");
        // 16 bits: the same choices, with no alpha to scale.
        EXPECT_EQ(SweepColour<ColorTraits16SrcDst>(type, alpha, clamp, Value::NoData), "00001234");
        // Clamp is asked first: without it the key colour is written and alpha does not matter, so
        // a refusal needs both flags.
        EXPECT_EQ(SweepColour<ColorTraits16SrcDst>(type, alpha, clamp, Value::Below),
                  !clamp ? "00001234" : alpha ? refused : "00000111");
        EXPECT_EQ(SweepColour<ColorTraits16SrcDst>(type, alpha, clamp, Value::Inside), alpha ? refused : "00000400");
        EXPECT_EQ(SweepColour<ColorTraits16SrcDst>(type, alpha, clamp, Value::Above),
                  !clamp ? "00001234" : alpha ? refused : "00000222");
      }
}
