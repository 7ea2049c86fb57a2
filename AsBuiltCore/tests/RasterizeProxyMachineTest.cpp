/*
 * Drives the registered machine rasterizer over small in-memory grids and reads the resulting
 * cells back. A helper builds two updates, a previous and a current one, and the proxy sweeps the
 * area between them into the cell buffer while a counting target records the callbacks. Each
 * window owns its buffer, layout and target, so cells and counters carry over between sweeps on
 * one window, and later expectations in a test can depend on earlier sweeps. Positions are given
 * in site units and cells are half a unit wide, so a coordinate doubles to give its cell edge.
 */
#include "AsBuiltCore/RasterizeProxyMachine.h"
#include "AsBuiltCore/CellValue.h"
#include "AsBuiltCore/InterleavedRasterInitialize.h"
#include "AsBuiltCore/IntermediateUpdate.h"
#include "AsBuiltCore/Rasterize.h"
#include "AsBuiltCore/StreamIo.h"
#include "AsBuiltCore/tests/support/Bytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace asbuilt_core;
using Element = InterleavedCellDescription::CellElement;
using Point = IntermediateUpdateMachine::Point;

namespace {

// Only the number of callbacks is kept. Comparing begun with ended tells a refused pair (0 and 0)
// from a finished sweep (1 and 1) and from one that threw midway (1 and 0).
class CountingTarget : public RasterizeTarget {
public:
  void BeginUpdate(const IntermediateUpdate*, const IntermediateUpdate*) override { ++begun; }
  void BeginBlock(int, int, unsigned char*, int, int) override { ++blocks; }
  void EndBlock(int, int, unsigned char*, int, int, const std::uint64_t*) override {}
  void EndUpdate(unsigned char*, int, int) override { ++ended; }
  int begun = 0, ended = 0, blocks = 0;
};

// A 32 x 32 window of cells laid out from the FourCCs given, initialised to no data; cell size
// 0.5 site units from origin (0, 0).
class Window {
public:
  // The order of steps matters: the stride from the layout sizes the buffer, the no-data fill must
  // come before any sweep, and the proxy is made last because it is given pointers to the target
  // and the cells.
  explicit Window(std::vector<std::pair<const char*, std::uint32_t>> components)
  {
    // The first letter goes in the highest byte, so "hght" becomes 0x68676874, the same value the
    // tests look up through FourCC. Going through uint8_t keeps a negative char from
    // sign-extending over the other bytes.
    for (auto [name, type] : components)
      elements.push_back({type, 1, 0,
                          (std::uint32_t(std::uint8_t(name[0])) << 24) |
                              (std::uint32_t(std::uint8_t(name[1])) << 16) |
                              (std::uint32_t(std::uint8_t(name[2])) << 8) | std::uint8_t(name[3])});
    InterleavedRaster::ComputeLayout(std::uint32_t(elements.size()), elements.data(), false,
                                     description.stride);
    // The description borrows the vector's storage, so elements must not grow or be reassigned
    // after this point.
    description.elements = elements.data();
    description.elementCount = std::uint32_t(elements.size());
    cells.resize(32 * 32 * description.stride);
    InterleavedRasterInitialize plan;
    InitializeRaster(description, plan);
    InterleavedRasterInitialize::Apply(plan, cells.data(), 32 * 32);
    auto factory = RasterizerRegistry().at(IntermediateUpdateMachine::kTypeTag);
    proxy.reset(factory(&target, 0.0, 0.0, 0.5, description, cells.data(),
                        std::int32_t(32 * description.stride), 32, 32));
  }

  // T must match the component's stored type, as nothing here checks it against the layout. Cell
  // (8, 11) is record 11 * 32 + 8 = 360, and the component's offset is added to that record's
  // start.
  template <typename T> T Get(std::uint32_t fourcc, int x, int y) const
  {
    for (const auto& element : elements)
      if (element.fourcc == fourcc)
        return LoadValue<T>(cells.data() + (y * 32 + x) * description.stride + element.offset);
    ADD_FAILURE() << "no such component";
    return T();
  }
  // Unlike Get, a component absent from the layout is passed over without a test failure.
  template <typename T> void Set(std::uint32_t fourcc, int x, int y, T value)
  {
    for (const auto& element : elements)
      if (element.fourcc == fourcc)
        StoreValue<T>(cells.data() + (y * 32 + x) * description.stride + element.offset, value);
  }
  // The cast is unchecked and relies on the factory having been looked up by the machine update's
  // type tag.
  RasterizeProxyMachine& Machine() { return static_cast<RasterizeProxyMachine&>(*proxy); }

  // Declaration order matters: members are destroyed in reverse, so the proxy goes first, while
  // the target, cells and description it was built from still exist.
  std::vector<Element> elements;
  InterleavedCellDescription description;
  std::vector<unsigned char> cells;
  CountingTarget target;
  std::unique_ptr<RasterizeProxy> proxy;
};

const std::vector<std::pair<const char*, std::uint32_t>> kFull = {
    {"hght", kReal32}, {"time", kUInt32}, {"pass", kUInt16}, {"dsty", kUInt16}, {"temp", kUInt16},
    {"vibf", kUInt16}, {"viba", kUInt16}, {"flag", kUInt16}, {"spdm", kUInt16}, {"alph", kUInt8}};
const std::vector<std::pair<const char*, std::uint32_t>> kGenericLayout = {
    {"hght", kReal32}, {"tcut", kReal32}, {"tfil", kReal32}, {"pass", kUInt16}, {"alph", kUInt8}};

// A joinable update with one segment from (x0, y) to (x1, y) at height z (site units).
IntermediateUpdateMachine Segment(double x0, double x1, double y, double z, std::uint16_t code = 0)
{
  // Both ends share one height, and the fixed flags and key let any two such updates pair unless a
  // test changes them. Segment(2, 6, 5, 5) covers columns 4 to 11 along the row edge at 10.
  IntermediateUpdateMachine update;
  update.flags = 1;
  update.machineKey = 1;
  update.shapeCodes = {code};
  update.points = {{x0, y, z}, {x1, y, z}};
  return update;
}

} // namespace

TEST(MachineRasterizer, LayoutPicksItsMember)
{
  using M = RasterizeProxyMachine;
  // The last case has the same names as the height and pass case but a 64-bit height, and falls to
  // the generic member: the component types count as well as the names.
  const struct {
    std::vector<std::pair<const char*, std::uint32_t>> layout;
    M::Member member;
  } cases[] = {
      {kFull, M::kFull},
      {{{"hght", kReal32}}, M::kHeightOnly},
      {{{"hght", kReal32}, {"pass", kUInt16}}, M::kHeightPass},
      {{{"hght", kReal32}, {"pass", kUInt16}, {"alph", kUInt8}}, M::kHeightPassAlpha},
      {{{"pass", kUInt16}, {"dsty", kUInt16}, {"temp", kUInt16}}, M::kPassDensityTemperature},
      {{{"hght", kReal32}, {"pass", kUInt16}, {"dsty", kUInt16}, {"temp", kUInt16}, {"alph", kUInt8}},
       M::kHeightPassDensityTemperatureAlpha},
      {kGenericLayout, M::kGeneric},
      {{{"hght", kReal64}, {"pass", kUInt16}}, M::kGeneric},
  };
  for (const auto& c : cases) {
    Window window(c.layout);
    EXPECT_EQ(window.Machine().ChosenMember(), c.member);
  }
}

TEST(MachineRasterizer, StripsPerEightCellsOfThePreviousEdge)
{
  // A length of 200 would give 25 strips at eight cells each, but the count stops at 10. A zero
  // length still gives one strip.
  const struct {
    float length;
    int strips;
  } cases[] = {{7.9f, 1}, {8.0f, 1}, {16.0f, 2}, {200.0f, 10}, {0.0f, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(SubdivisionCount(c.length), c.strips) << c.length;
}

TEST(MachineRasterizer, FullLayoutWritesTimeFlagsSpeedAndCoverage)
{
  Window window(kFull);
  auto previous = Segment(2, 6, 5, 5, 0x10);
  auto current = Segment(2, 6, 6, 5, 0x10);
  // The times are 500 ms apart. The later one, 86400999 ms, is stored as 86400 whole seconds, cut
  // off rather than rounded up.
  previous.timeMs = 86400499;
  current.timeMs = 86400999;
  previous.flags = current.flags = 15;
  current.density = 40;
  current.temperature = 0xFFFF;
  current.vibrationAmplitude = 3;
  window.proxy->Rasterize(&previous, &current);
  EXPECT_EQ(window.target.begun, 1);
  EXPECT_EQ(window.target.ended, 1);
  EXPECT_EQ(window.Get<std::uint32_t>(FourCC("time"), 8, 11), 86400u);
  // The flags of 15 do not reach the cell unchanged; the stored word is 12.
  EXPECT_EQ(window.Get<std::uint16_t>(FourCC("flag"), 8, 11), 12);
  // The edge moves one unit in half a second, which is 2 units per second, stored in thousandths.
  EXPECT_EQ(window.Get<std::uint16_t>(FourCC("spdm"), 8, 11), 2000);
  // The cell lies wholly inside columns 4 to 12 and rows 10 to 12, so its coverage is the full
  // 255.
  EXPECT_EQ(window.Get<std::uint8_t>(FourCC("alph"), 8, 11), 255);
  EXPECT_EQ(window.Get<std::uint16_t>(FourCC("pass"), 8, 11), 1);
  EXPECT_EQ(window.Get<std::uint16_t>(FourCC("dsty"), 8, 11), 40);
  EXPECT_EQ(window.Get<std::uint16_t>(FourCC("temp"), 8, 11), 0) << "no value leaves the cell";
  EXPECT_EQ(window.Get<std::uint16_t>(FourCC("viba"), 8, 11), 3);
  EXPECT_EQ(window.Get<float>(FourCC("hght"), 8, 11), 5.0f);
  // Read as raw bits because the no-height marker is defined as a bit pattern.
  EXPECT_EQ(window.Get<std::uint32_t>(FourCC("hght"), 8, 15), kNoHeightBits) << "outside the band";

  Window still(kFull);
  // With no time elapsed there is no rate to compute, and the speed is expected to be zero.
  previous.timeMs = current.timeMs;
  still.proxy->Rasterize(&previous, &current);
  EXPECT_EQ(still.Get<std::uint16_t>(FourCC("spdm"), 8, 11), 0) << "equal times";
}

TEST(MachineRasterizer, HeightsFollowTheSweptBand)
{
  Window window({{"hght", kReal32}});
  // Height climbs from 5 to 7 across the band, so three quarters of the way gives 5 + 0.75 * 2 =
  // 6.5.
  auto previous = Segment(2, 6, 5, 5), current = Segment(2, 6, 6, 7);
  window.proxy->Rasterize(&previous, &current);
  // Cell (8, 11) has its centre at local y 11.5, three quarters of the way from 10 to 12.
  EXPECT_FLOAT_EQ(window.Get<float>(FourCC("hght"), 8, 11), 6.5f);
}

TEST(MachineRasterizer, UnjoinablePairsAndUnmovedSegmentsTouchNothing)
{
  Window window(kFull);
  auto previous = Segment(2, 6, 5, 5);
  auto current = Segment(2, 6, 6, 5);
  // Differing machine keys refuse the pair before the target hears of it, so even BeginUpdate is
  // not called.
  current.machineKey = 2;
  window.proxy->Rasterize(&previous, &current);
  EXPECT_EQ(window.target.begun, 0);
  // An unmoved segment does pair, so the update begins and ends, but it sweeps no area and no
  // block is opened.
  auto same = Segment(2, 6, 5, 5);
  window.proxy->Rasterize(&previous, &same);
  EXPECT_EQ(window.target.begun, 1);
  EXPECT_EQ(window.target.ended, 1);
  EXPECT_EQ(window.target.blocks, 0);
}

TEST(MachineRasterizer, GenericKeepsCutAndFillAndHonoursTheHeightTests)
{
  // One window serves the whole test, and each step starts from the height and pass count left by
  // the one before.
  Window window(kGenericLayout);
  window.Set<float>(FourCC("hght"), 8, 11, 10.0f);
  // A flat pass at 9.5 over the band, then one at 10.25.
  auto a = Segment(2, 6, 5, 9.5), b = Segment(2, 6, 6, 9.5);
  window.proxy->Rasterize(&a, &b);
  EXPECT_EQ(window.Get<float>(FourCC("hght"), 8, 11), 9.5f);
  // Cut is the drop from the old height, 10 - 9.5 = 0.5; the next pass rises from 9.5 to 10.25 and
  // adds 0.75 of fill.
  EXPECT_EQ(window.Get<float>(FourCC("tcut"), 8, 11), 0.5f);
  EXPECT_EQ(window.Get<float>(FourCC("tfil"), 8, 11), 0.0f);
  EXPECT_EQ(window.Get<float>(FourCC("tcut"), 8, 10), 0.0f) << "a cell without height adds no cut";
  auto c = Segment(2, 6, 5, 10.25), d = Segment(2, 6, 6, 10.25);
  window.proxy->Rasterize(&c, &d);
  EXPECT_EQ(window.Get<float>(FourCC("tfil"), 8, 11), 0.75f);
  EXPECT_EQ(window.Get<std::uint16_t>(FourCC("pass"), 8, 11), 2);

  // Lower only (bit 7) and raise only (bit 8) refuse an equal height; bit 6 keeps heights.
  for (std::uint16_t code : {std::uint16_t(1 << 7), std::uint16_t(1 << 8)}) {
    auto e = Segment(2, 6, 5, 10.25, code), f = Segment(2, 6, 6, 10.25, code);
    window.proxy->Rasterize(&e, &f);
    EXPECT_EQ(window.Get<std::uint16_t>(FourCC("pass"), 8, 11), 2) << code;
  }
  auto g = Segment(2, 6, 5, 1, 1 << 6), h = Segment(2, 6, 6, 1, 1 << 6);
  // Preset to the largest 16-bit value so that one more pass wraps it to 0. This also shows that a
  // pass is counted even when the height is kept.
  window.Set<std::uint16_t>(FourCC("pass"), 8, 11, 65535);
  window.proxy->Rasterize(&g, &h);
  EXPECT_EQ(window.Get<float>(FourCC("hght"), 8, 11), 10.25f);
  EXPECT_EQ(window.Get<std::uint16_t>(FourCC("pass"), 8, 11), 0) << "the pass count wraps";
  // Existing only (bit 9): cells without height stay empty.
  auto i = Segment(2, 6, 8, 3, 1 << 9), j = Segment(2, 6, 9, 3, 1 << 9);
  window.proxy->Rasterize(&i, &j);
  EXPECT_EQ(window.Get<std::uint32_t>(FourCC("hght"), 8, 17), kNoHeightBits);
}

TEST(MachineRasterizer, ShapesPairByKeyAndOccurrence)
{
  Window window(kGenericLayout);
  IntermediateUpdateMachine previous = Segment(2, 6, 5, 1), current = Segment(2, 6, 6, 1);
  // Current 4, 0 against previous 0, 4: each pairs with the one of its key.
  previous.shapeCodes = {0, 4};
  // Points are consumed in shape order, two per segment. Distinct heights show which shape wrote
  // where: x from 2 to 6 covers column 8, and x from 10 to 14 covers column 24.
  previous.points = {{2, 5, 1}, {6, 5, 1}, {10, 5, 2}, {14, 5, 2}};
  current.shapeCodes = {4, 0};
  current.points = {{10, 6, 2}, {14, 6, 2}, {2, 6, 1}, {6, 6, 1}};
  window.proxy->Rasterize(&previous, &current);
  EXPECT_EQ(window.Get<float>(FourCC("hght"), 8, 11), 1.0f);
  EXPECT_EQ(window.Get<float>(FourCC("hght"), 24, 11), 2.0f);

  // Current 0, 0 against one previous 0: only the first current segment is swept.
  Window second(kGenericLayout);
  IntermediateUpdateMachine one = Segment(2, 6, 5, 1), two = Segment(2, 6, 6, 1);
  // The second 0 is the second occurrence of its key and finds no partner in the previous update,
  // so column 24 stays empty.
  two.shapeCodes = {0, 0};
  two.points = {{2, 6, 1}, {6, 6, 1}, {10, 6, 3}, {14, 6, 3}};
  second.proxy->Rasterize(&one, &two);
  EXPECT_EQ(second.Get<float>(FourCC("hght"), 8, 11), 1.0f);
  EXPECT_EQ(second.Get<std::uint32_t>(FourCC("hght"), 24, 11), kNoHeightBits);
}

TEST(MachineRasterizer, QuadrilateralSweepsItsBandsAndFootprint)
{
  Window window(kGenericLayout);
  IntermediateUpdateMachine previous, current;
  previous.flags = current.flags = 1;
  previous.shapeCodes = current.shapeCodes = {1};
  previous.points = {{2, 2, 4}, {4, 2, 4}, {4, 4, 4}, {2, 4, 4}};
  // Identical corners leave no band to sweep, so anything written must come from the footprint
  // itself.
  current.points = previous.points;
  window.proxy->Rasterize(&previous, &current);
  EXPECT_EQ(window.Get<float>(FourCC("hght"), 6, 6), 4.0f) << "an unmoved footprint is still written";
  EXPECT_EQ(window.Get<std::uint16_t>(FourCC("pass"), 6, 6), 0) << "quadrilaterals count no pass";

  // A quadrilateral lacking vertices in the current update refuses the pair.
  Window refused(kGenericLayout);
  // Three points remain where code 1 needs four. The refusal comes before BeginUpdate, unlike a
  // bad shape code, which throws after it.
  current.points.pop_back();
  refused.proxy->Rasterize(&previous, &current);
  EXPECT_EQ(refused.target.begun, 0);
}

TEST(MachineRasterizer, BadShapeThrowsAfterBeginUpdate)
{
  Window window(kGenericLayout);
  auto previous = Segment(2, 6, 5, 1, 3), current = Segment(2, 6, 6, 1, 3);
  EXPECT_EQ(asbuilt_test::Message([&] { window.proxy->Rasterize(&previous, &current); }), "bad shape");
  EXPECT_EQ(window.target.begun, 1);
  EXPECT_EQ(window.target.ended, 0);
  // Only the current update changes to code 2 while the previous keeps 3, and the failure now
  // comes from the vertex count lookup with its own message.
  current.shapeCodes = {2};
  EXPECT_EQ(asbuilt_test::Message([&] { window.proxy->Rasterize(&previous, &current); }),
            "Shape::GetVertexCount() - Invalid shape type");
}
