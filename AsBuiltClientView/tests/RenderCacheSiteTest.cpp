// A render cache fed by the site: pass counts sent by the fake site service over the loopback
// tunnel reach the cache through the as-built layer and are drawn in their colours.
#include "AsBuiltClientView/RenderCache.h"
#include "AsBuiltClientView/tests/support/FrontImage.h"
#include "AsBuiltClientView/tests/support/RemoteFixture.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace asbuilt_client_view;
using namespace asbuilt_view_test;

namespace {

class SiteRendering : public UpdaterTest {
protected:
  ~SiteRendering() override
  {
    // The cache is still null if the test stopped before creating it. It is shut down here, while
    // the base fixture's worker still exists.
    if (cache)
      cache->Shutdown();
    cache.reset();
  }

  std::shared_ptr<RenderCache> cache;
};

constexpr std::uint32_t kColours[] = {0xFF000000, 0xFF112233, 0xFF223344, 0xFF334455,
                                      0xFF445566, 0xFF556677, 0xFF667788};
constexpr std::uint32_t kKeyColour = 0x80FFFFFF;

std::uint16_t PassesAt(int x, int y)
{
  // Blocks of 8 x 8 cells in diagonal bands: (0, 0) has 0 passes, (8, 0) has 1, (56, 0) is back to
  // 0. The window's 8 x 8 blocks cover all seven counts.
  return std::uint16_t((x / 8 + y / 8) % 7);
}

} // namespace

TEST_F(SiteRendering, APassCountViewShowsTheColoursOfThePassesSent)
{
  const OwnedCellDescription::CellElement pass{asbuilt_core::kUInt16, 1, 0, kPass};
  const OwnedCellDescription cells = OwnedCellDescription::Copy(&pass, 1, 2);
  ByteWriter values;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      values.Put(PassesAt(x, y));
  ByteWriter commands;
  commands.Put(std::uint8_t(1)).Put(std::uint8_t(0)).Put(std::uint8_t(0));
  commands.Put(std::uint8_t(3)).Put(std::uint64_t(5)).Put(std::uint8_t(0));
  // Scripted before the layer is attached, so the answer is ready whenever the updater asks for
  // the tile.
  site.ScriptTile(0, 0, 0, FakeSiteService::TileAnswer(commands.bytes, EncodeSquare(cells.description, values.bytes, 64)));
  Worker([&] {
    manager->EnsureLayer("passes", cells, 1.0, 1.0, 7);
    manager->SetLayerUpdater("passes", updater);
    updater->AttachLayer(manager->FindAsBuiltLayer("passes"));
  });
  ASSERT_TRUE(SessionReady("passes", 7));

  std::string map;
  for (int i = 0; i < 7; ++i) {
    char colour[9];
    // The document wants alpha last: 0xFF112233 is written as 112233FF.
    std::snprintf(colour, sizeof colour, "%.2X%.2X%.2X%.2X", (kColours[i] >> 16) & 0xFF, (kColours[i] >> 8) & 0xFF,
                  kColours[i] & 0xFF, kColours[i] >> 24);
    map += std::string(i ? "," : "") + R"({"key":)" + std::to_string(i) + R"(,"color":")" + colour + R"("})";
  }
  cache = std::make_shared<RenderCache>(*stack.surfaces, stack.worker, 64, 4, nullptr);
  cache->Configure(R"({"minGlobalMetersPerCell":1,"expr":{"type":"colorize32","color_key":"FFFFFF80","color_map":[)" +
                   map + R"(],"clamp":true,"sample":"last","expr":{"type":"asbuilt","layerName":"passes",)"
                         R"("functionFourCC":"pass","componentType":"uint16","metersPerCell":1}}})");
  // Centre cell 32 is already a multiple of 16, so the window runs from 32 - 32 to 32 + 31, and 60
  // m fits into 64 cells of 1 m.
  cache->SetViewport(0, 0, 32, 32, 0, 60, 60); // the window of cells 0..63

  auto pixel = [&](int x, int y) { return OriginWindowPixel(*cache, x, y); };
  auto expected = [](int x, int y) {
    // A count of 0 shows the key colour even though the map has an entry for 0.
    const int passes = PassesAt(x, y);
    return passes == 0 ? kKeyColour : kColours[passes];
  };
  // The tile arrives asynchronously, so this is polled. A step of 3 reads 22 x 22 cells and still
  // hits every 8-cell block; the loop after the wait checks all 4096.
  auto shown = [&] {
    for (int y = 0; y < 64; y += 3)
      for (int x = 0; x < 64; x += 3)
        if (pixel(x, y) != expected(x, y))
          return false;
    return true;
  };
  ASSERT_TRUE(testsupport::WaitFor(shown, kWaitLimit)) << std::hex << pixel(8, 0) << " " << pixel(0, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(pixel(x, y), expected(x, y)) << x << "," << y;
}
