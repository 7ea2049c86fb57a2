/*
 * Tests the leaves of an image expression that read layer surfaces, first alone and then inside a
 * whole RenderCache. The layer is a plane whose height is 2 + 0.5x, so the expected cells and
 * colors can be worked out by hand. A leaf gets its resolution, is prepared against the context,
 * is given a view, and has its sources locked before a piece is evaluated. The last test runs
 * views, meshes, configurations and drawing on several threads at once and checks that callbacks
 * end with Shutdown.
 */
#include "AsBuiltClientView/ImageExprColorize.h"
#include "AsBuiltClientView/RenderCache.h"
#include "AsBuiltClientView/RenderCacheImageExpr.h"
#include "AsBuiltClientView/RenderCacheRender.h"
#include "AsBuiltClientView/tests/support/ExprFixtures.h"
#include "AsBuiltClientView/tests/support/TinFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <thread>

using namespace asbuilt_client_view;
using namespace asbuilt_view_test;
using asbuilt_core::Ptr;
using asbuilt_core::image_expr::EvaluationInstance;
using asbuilt_core::image_expr::RasterRef;

namespace {

// The defaults match the layer the fixtures define; a test changes one argument to get one
// mismatch.
Ptr<RenderCacheImageExprSCSurface> TinLeaf(double metersPerCell = 1.0, std::uint32_t type = asbuilt_core::kReal32,
                                          const std::string& name = kPadLayer)
{
  return Ptr<RenderCacheImageExprSCSurface>(
      new RenderCacheImageExprSCSurfaceTin(name, LayerManagerTin::kHeightFourCC, type, metersPerCell));
}

// Gives the text of the exception, or an empty string on success. The caller owns the source
// counter: passing the same one again hands the next leaf the next lock slot.
std::string PrepareError(RenderCacheImageExprSCSurface& leaf, RCExprContext& context, int& sources)
{
  try {
    leaf.SetResolution(context, 256);
    leaf.Prepare(context, sources);
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

class SourceLeaves : public ::testing::Test {
protected:
  SourceLeaves()
  {
    stack.Open();
    stack.Define(kPadLayer);
    // A plane over -300 to 300 m, wider than the views drawn below, so that they lie wholly on the
    // mesh.
    stack.tin->PostUpdateMesh(Square(-300, 300, 2.0, 0.5), kPadLayer);
    stack.tin->PostSetDesignSurface(kPadLayer);
    // The leaves find the layer's surfaces when they are prepared: after the layer is set up.
    stack.Drain();
    context.surfaceManager = stack.surfaces.get();
    context.renderCache = observer;
    // The cell size that a leaf's own is compared with to find its mip offset.
    context.maxMetersPerCell = 1.0;
  }
  ~SourceLeaves() override { stack.ShutDown(); }

  // A prepared leaf whose view over [-200, 200] m has been drawn.
  Ptr<RenderCacheImageExprSCSurface> DrawnLeaf()
  {
    auto leaf = TinLeaf();
    int sources = 0;
    EXPECT_EQ(PrepareError(*leaf, context, sources), "");
    leaf->SetView(asbuilt_view_test::ViewOver(-200, 200), {0, 0}, 0);
    // The view is filled in the background. Without this wait a test could compare cells that are
    // not yet drawn.
    EXPECT_TRUE(testsupport::WaitFor([&] { return observer->Count() >= 9; }, kWaitLimit));
    stack.Drain();
    return leaf;
  }

  // Declared before the stack whose cache lives in it: members are destroyed in reverse order, so
  // the folder outlasts the stack.
  surface_cache_test::TestFolder folder;
  TinStack stack{SmallCache(folder.Base())};
  std::shared_ptr<RecordingObserver> observer = std::make_shared<RecordingObserver>();
  RCExprContext context;
};

} // namespace

TEST_F(SourceLeaves, EightLeavesTakeTheLockSlotsAndTheNinthFails)
{
  // Holds the eight leaves until the ninth has been tried.
  std::vector<Ptr<RenderCacheImageExprSCSurface>> leaves;
  int sources = 0;
  for (int i = 0; i < 8; ++i) {
    leaves.push_back(TinLeaf());
    EXPECT_EQ(PrepareError(*leaves.back(), context, sources), "");
    EXPECT_EQ(leaves.back()->LockSlot(), i);
  }
  auto ninth = TinLeaf();
  EXPECT_EQ(PrepareError(*ninth, context, sources), "source raster lock count exceeded");
}

TEST_F(SourceLeaves, FinerLeavesReadCoarserMipLevels)
{
  // The offset is the number of whole halvings from 1 m per cell: 0.25 is two and 0.5 is one,
  // while 0.6 falls short of a full halving and stays at 0.
  const std::pair<double, int> cases[] = {{0.25, 2}, {0.5, 1}, {0.6, 0}, {1.0, 0}};
  for (auto [metersPerCell, offset] : cases) {
    auto leaf = TinLeaf(metersPerCell);
    // A new counter for each leaf keeps the slot limit out of this test.
    int sources = 0;
    ASSERT_EQ(PrepareError(*leaf, context, sources), "");
    EXPECT_EQ(leaf->MipOffset(), offset) << metersPerCell;
  }
}

TEST_F(SourceLeaves, PreparationNamesWhatIsMissing)
{
  int sources = 0;
  auto wrongType = TinLeaf(1.0, asbuilt_core::kUInt16);
  EXPECT_EQ(PrepareError(*wrongType, context, sources), "cell element not found");
  auto unknown = TinLeaf(1.0, asbuilt_core::kReal32, "mnit\t\tjob7\t\tnone\t\tthgh");
  EXPECT_EQ(PrepareError(*unknown, context, sources), "layer not found");
  // The TIN manager knows this layer name, but the leaf looks for another manager and fails on
  // that first.
  Ptr<RenderCacheImageExprSCSurface> asBuilt(
      new RenderCacheImageExprSCSurfaceAsBuilt(kPadLayer, LayerManagerTin::kHeightFourCC, asbuilt_core::kReal32, 1));
  EXPECT_EQ(PrepareError(*asBuilt, context, sources), "No layer manager exists for ID: 1633840244");
}

TEST_F(SourceLeaves, PiecesInOneTileAreReadInPlaceAndOthersCopiedAtTheDestinationsPitch)
{
  auto leaf = DrawnLeaf();
  RCEvalContext scratch;
  EvaluationInstance instance(scratch);
  // A block at cells -16..239: its lock covers the tiles from -128 on.
  const asbuilt_core::image_expr::ImageRegion region{-16, -16, 256, -16, -16};
  // Evaluate reads from the tiles locked here, so this must come first.
  leaf->LockSources(context, region, instance);

  std::vector<unsigned char> destination(64 * 20, 0);
  RasterRef result;
  // Cell (-1, -1) lies in the tile that starts at -128 (floor division), read in place.
  leaf->Evaluate(region, instance, {15, 15, 1, 1}, {64, destination.data()}, result);
  EXPECT_NE(result.data, destination.data());
  // The pitch is that of the tile, 128 cells of 4 bytes, and not the 64 that was passed in.
  // Callers must step rows by the result's pitch.
  EXPECT_EQ(result.pitch, 128 * 4);
  std::uint32_t bits = 0;
  std::memcpy(&bits, result.data, 4);
  EXPECT_EQ(bits, stack.Cell(kPadLayer, 0, -1, -1));

  // Cells -4..3 cross the tile border at 0: copied, each row at the destination's pitch of 64 bytes.
  leaf->Evaluate(region, instance, {12, 15, 8, 2}, {64, destination.data()}, result);
  EXPECT_EQ(result.data, destination.data());
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 8; ++col) {
      // The second row starts at byte 64, though a row of eight cells fills only 32.
      std::memcpy(&bits, destination.data() + row * 64 + col * 4, 4);
      EXPECT_EQ(bits, stack.Cell(kPadLayer, 0, -4 + col, -1 + row)) << row << "," << col;
    }
  // Guards against both sides of the comparison being equally empty: the center of cell 3 is at x
  // = 3.5, where the plane is 3.75 high.
  EXPECT_NEAR(Height(stack.Cell(kPadLayer, 0, 3, 0)), 2.0 + 0.5 * 3.5, 0.6);
}

TEST_F(SourceLeaves, APlaneThroughColorize32GivesEachCellItsBand)
{
  // Document colors are written as red, green, blue, alpha, while pixels hold alpha in the high
  // byte: "FF0000FF" is read back as 0xFFFF0000. The heights looked at run from -61.75 to 65.75,
  // so neither the green band nor clamping comes into play.
  const std::string document = R"({"minGlobalMetersPerCell":1,"expr":{"type":"colorize32","color_key":"00000000",)"
                               R"("color_map":[{"key":-100,"color":"0000FFFF"},{"key":2,"color":"FF0000FF"},)"
                               R"({"key":104,"color":"00FF00FF"}],"clamp":true,"sample":"last","expr":)"
                               R"({"type":"tin","layerName":")" +
                               std::string(kPadLayer) +
                               R"(","functionFourCC":"hght","componentType":"real32","metersPerCell":1}}})";
  std::atomic<int> updates{0};
  auto cache = std::make_shared<RenderCache>(*stack.surfaces, stack.worker, 256, 4, [&] { ++updates; });
  cache->Configure(document);
  cache->SetViewport(0, 0, 0.5, 0.5, 0, 200, 200);
  // Height 2 + 0.5 (x + 0.5): below 2 blue, from 2 to 104 red; cells of x -128..127.
  auto expected = [](int x) { return x <= -2 ? 0xFF0000FFu : x >= 2 ? 0xFFFF0000u : 0u; };
  // Reads one cell of the front image under its read lock. An extent whose end lies before its
  // start means that nothing is published yet, and counts as 0, which matches no expected color.
  auto pixel = [&](int x, int y) {
    RenderCache::FrontReadLock front(*cache);
    if (front.Extent()[2] < front.Extent()[0])
      return 0u;
    std::uint32_t value = 0;
    const int x0 = int(front.Extent()[0]), y0 = int(front.Extent()[1]);
    std::memcpy(&value, front.Surface().buffer.get() + front.Surface().Offset(x - x0, y - y0), 4);
    return value;
  };
  // Cells -1 to 1 are left out because the color changes at x = 0. The nearest ones checked are
  // -2, at height 1.25, and 2, at 3.25.
  const int xs[] = {-128, -100, -3, -2, 2, 3, 50, 127};
  const int ys[] = {-128, -1, 0, 127};
  EXPECT_TRUE(testsupport::WaitFor(
      [&] {
        for (int x : xs)
          for (int y : ys)
            if (pixel(x, y) != expected(x))
              return false;
        return true;
      },
      kWaitLimit));
  // Compares again after the wait, so that a timeout names the wrong cells.
  for (int x : xs)
    for (int y : ys)
      EXPECT_EQ(pixel(x, y), expected(x)) << x << "," << y;
  EXPECT_GE(updates.load(), 1);
  cache->Shutdown();
  cache.reset();
  stack.Drain();
}

namespace {

// A plane TIN's layer in a cache that commits every few milliseconds (each commit takes the
// surfaces lock exclusively while passes hold it shared per block).
class TinRaces : public ::testing::Test {
protected:
  static SurfaceManager::Config QuickCommits(const std::string& path)
  {
    SurfaceManager::Config config = SmallCache(path);
    config.commitPeriod = std::chrono::milliseconds(2);
    return config;
  }
  TinRaces()
  {
    stack.Open();
    stack.Define(kPadLayer);
    stack.tin->PostUpdateMesh(Square(-300, 300, 2.0, 0.5), kPadLayer);
    stack.tin->PostSetDesignSurface(kPadLayer);
    stack.Drain();
  }
  ~TinRaces() override { stack.ShutDown(); }

  // Gives a different valid configuration per variant: the number is the second color key, and odd
  // ones clamp. Variant 5 changes color at height 5 with clamping on.
  static std::string Document(int variant)
  {
    return R"({"minGlobalMetersPerCell":1,"expr":{"type":"colorize32","color_key":"00000000",)"
           R"("color_map":[{"key":-100,"color":"0000FFFF"},{"key":)" +
           std::to_string(variant) + R"(,"color":"FF0000FF"}],"clamp":)" + (variant % 2 ? "true" : "false") +
           R"(,"sample":"linear","expr":{"type":"tin","layerName":")" + std::string(kPadLayer) +
           R"(","functionFourCC":"hght","componentType":"real32","metersPerCell":1}}})";
  }

  surface_cache_test::TestFolder folder;
  TinStack stack{QuickCommits(folder.Base())};
};

} // namespace

// Passes over a real TIN layer race views, new meshes (the layer tells the cache of changed cells),
// configurations, a renderer drawing the front image, the cache's commits and the shutdown; once
// Shutdown has returned, no callback comes.
TEST_F(TinRaces, PassesRaceViewsMeshesConfigurationsDrawingAndShutdown)
{
  // Outlives the cache, whose callback refers to it.
  std::atomic<int> updates{0};
  auto cache = std::make_shared<RenderCache>(*stack.surfaces, stack.worker, 128, 4, [&] { ++updates; });
  cache->Configure(Document(2));
  std::atomic<bool> stop{false};
  // Moves the center and changes the width from 60 to 259 with no pause, so that views keep
  // changing under running passes.
  std::thread viewer([&] {
    for (int i = 0; !stop; ++i)
      cache->SetViewport(0, 0, (i % 23) * 9.0 - 100, (i % 11) * 13.0 - 60, 0.02 * i, 60 + i % 200, 80);
  });
  std::thread mesher([&] {
    for (int i = 0; !stop; ++i) {
      // The plane's base height cycles from 2 to 6, so each mesh differs from the one before.
      stack.tin->PostUpdateMesh(Square(-300, 300, 2.0 + i % 5, 0.5), kPadLayer);
      // One mesh job at a time, so the worker keeps up.
      OnWorker(stack.worker, [] { return 0; });
    }
  });
  std::thread drawer([&] {
    // The renderer and its pixel buffer belong to this thread alone; only the cache is shared.
    RenderCacheRender renderer(*cache);
    std::vector<std::uint32_t> pixels(160 * 120);
    for (int i = 0; !stop; ++i)
      renderer.Render(0, 0, 0.1 * i, 0.5, 160, 120, reinterpret_cast<unsigned char*>(pixels.data()), 160 * 4, true);
  });
  for (int i = 0; i < 12; ++i) {
    // Rounds 3, 7 and 11 clear the configuration and move on without waiting, since the wait below
    // is only for rounds with a document. The target is taken after Configure, so one more update
    // has to arrive.
    cache->Configure(i % 4 == 3 ? std::string() : Document(i));
    // A failure still stops and joins the threads below.
    if (i % 4 != 3 && !testsupport::WaitFor([&, target = updates + 1] { return updates >= target; }, kWaitLimit)) {
      ADD_FAILURE() << "no pass published after configuration " << i;
      break;
    }
  }
  // Called while the three threads are still running, so that shutdown itself is raced.
  cache->Shutdown();
  const int after = updates; // Shutdown returns after any callback that was running
  stop = true;
  // The threads use the cache by reference and must be joined before it is released.
  viewer.join();
  mesher.join();
  drawer.join();
  // Lets the worker finish until the cache is idle, giving a late callback the chance to run and
  // be counted before the comparison.
  do
    OnWorker(stack.worker, [] { return 0; });
  while (!cache->Idle());
  EXPECT_EQ(updates.load(), after);
  cache.reset();
  stack.Drain();
}
