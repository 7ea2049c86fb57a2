#include "AsBuiltClientView/RenderCache.h"
#include "AsBuiltClientView/RenderCacheImageExpr.h"
#include "AsBuiltClientView/tests/support/RenderCacheFixtures.h"
#include "AsBuiltCore/tests/support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <semaphore>
#include <thread>

using namespace asbuilt_client_view;
using namespace asbuilt_view_test;

namespace {

class RenderCaches : public ::testing::Test {
protected:
  // Configures, sets a view of width x width meters around (cx, cy) and waits for the pass.
  void Show(double cx, double cy, double width, const std::string& document = PatternDocument())
  {
    stack.cache->Configure(document);
    stack.cache->SetViewport(0, 0, cx, cy, 0, width, width);
    stack.Drain();
  }
  void Pan(double cx, double cy, double width)
  {
    PatternLeaf::cellsEvaluated = 0;
    stack.cache->SetViewport(0, 0, cx, cy, 0, width, width);
    stack.Drain();
  }

  CacheStack stack;
};

} // namespace

TEST_F(RenderCaches, EdgesAreCappedAndBadSurfacesThrow)
{
  EXPECT_EQ(stack.Make(4096)->Edge(), 2048);
  try {
    stack.Make(1000);
    ADD_FAILURE();
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "ToroidSurface edge size must be power of 2");
  }
  try {
    stack.Make(1024, 3);
    ADD_FAILURE();
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "ToroidSurface element size must be 2 or 4");
  }
  EXPECT_EQ(stack.Make(8)->Edge(), RenderCache::kMinEdge);
}

TEST_F(RenderCaches, TheLevelIsTheFirstWhoseCellsHoldTheView)
{
  struct Case {
    double width;
    int level;
    double metersPerCell, scale;
  };
  // Three mip levels, sources of 1 m, edge 1024: the top cell size is 3.99999 m.
  const Case cases[] = {{2048, 1, 2, 0.5}, {10000, 2, 4, 0.125}, {4096, 2, 4, 0.25}, {500, 0, 1, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    stack.Make(1024);
    Show(0, 0, c.width);
    EXPECT_EQ(OnWorker(stack.worker, [&] { return stack.cache->Level(); }), c.level);
    EXPECT_EQ(OnWorker(stack.worker, [&] { return stack.cache->MetersPerCell(); }), c.metersPerCell);
    EXPECT_EQ(PatternLeaf::lastViewMip.load(), c.level);
    EXPECT_DOUBLE_EQ(PatternLeaf::lastScale.load(), c.width * c.scale);
    stack.cache->Shutdown();
  }
}

TEST_F(RenderCaches, TheWindowAnchorsAtTheMultipleOf16NearestTheCentreCell)
{
  struct Case {
    int centreCell, anchor;
  };
  const Case cases[] = {{-9, -16}, {-8, 0}, {7, 0}, {8, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.centreCell);
    stack.Make(64);
    Show(c.centreCell + 0.5, 0.5, 40);
    const auto extent = stack.Extent();
    EXPECT_EQ(extent[0], c.anchor - 32);
    EXPECT_EQ(extent[2], c.anchor + 32);
    EXPECT_EQ(extent[1], -32);
    // The image holds the window's cells from its first one.
    EXPECT_EQ(stack.Pixel(0, 0), PatternCell(c.anchor - 32, -32, 0));
    EXPECT_EQ(stack.Pixel(63, 5), PatternCell(c.anchor + 31, -27, 0));
    stack.cache->Shutdown();
  }
}

TEST_F(RenderCaches, LevelOffsetCountsHalvingsDownToTheGlobalCellSize)
{
  const std::pair<double, int> cases[] = {{0.25, 2}, {0.5, 1}, {0.6, 0}, {1.0, 0}};
  for (auto [minGlobal, offset] : cases) {
    stack.Make(64);
    Show(0, 0, 40, PatternDocument(1.0, minGlobal));
    EXPECT_EQ(OnWorker(stack.worker, [&] { return stack.cache->Context()->levelOffset; }), offset) << minGlobal;
    stack.cache->Shutdown();
  }
}

TEST_F(RenderCaches, ChangedGlobalCellsAreShiftedToTheLevelAndClippedToTheWindow)
{
  stack.Make(64);
  Show(0, 0, 128, PatternDocument(1.0, 0.25)); // level 1, window -32..31
  ASSERT_EQ(OnWorker(stack.worker, [&] { return stack.cache->Level(); }), 1);
  struct Case {
    CellRect global;
    std::int64_t cells;
  };
  const Case cases[] = {
      {{0, 0, 255, 255}, 32 * 32},             // (0, 0, 31, 31) at level 1
      {{1024, 1024, 2047, 2047}, 0},           // outside the window
      {{-512, 0, -1, 7}, 32 * 1},              // (-64, 0, -1, 0) clipped to x -32..-1
  };
  for (const Case& c : cases) {
    PatternLeaf::cellsEvaluated = 0;
    const int before = stack.updates;
    RectSet region;
    region.Add(c.global);
    stack.cache->OnSurfaceChanged(region);
    stack.Drain();
    EXPECT_EQ(PatternLeaf::cellsEvaluated.load(), c.cells);
    EXPECT_EQ(stack.updates - before, c.cells ? 1 : 0);
  }
}

// Sources far coarser than the global grid: global cells shift by more bits than a cell has, so
// every change lands on cell 0 or -1 of the window's level.
TEST_F(RenderCaches, ChangesFromAGridOfManyLevelsBelowLandOnTheWindowsCentre)
{
  stack.Make(64);
  Show(0, 0, 40, R"({"minGlobalMetersPerCell":1e-30,"expr":{"type":"pattern","metersPerCell":1e30}})");
  ASSERT_GT(OnWorker(stack.worker, [&] { return stack.cache->Context() ? stack.cache->Context()->levelOffset : 0; }), 31);
  const std::pair<CellRect, std::int64_t> cases[] = {{{5, 5, 900, 900}, 1}, {{-900, -5, -1, 5}, 2}};
  for (const auto& [global, cells] : cases) {
    PatternLeaf::cellsEvaluated = 0;
    RectSet region;
    region.Add(global);
    stack.cache->OnSurfaceChanged(region);
    stack.Drain();
    EXPECT_EQ(PatternLeaf::cellsEvaluated.load(), cells);
  }
}

TEST_F(RenderCaches, PanningEvaluatesOnlyTheExposedStrip)
{
  stack.Make(64);
  Show(0.5, 0.5, 40);
  EXPECT_EQ(PatternLeaf::cellsEvaluated.load(), 64 * 64);
  const int before = stack.updates;
  Pan(7.5, 0.5, 40); // the anchor stays: nothing evaluated, nothing published
  EXPECT_EQ(PatternLeaf::cellsEvaluated.load(), 0);
  EXPECT_EQ(stack.updates, before);
  Pan(16.5, 0.5, 40);
  EXPECT_EQ(PatternLeaf::cellsEvaluated.load(), 16 * 64);
  // The ring moved: every cell of the window shows its own value, the new strip included.
  for (int x : {0, 15, 47, 48, 63})
    EXPECT_EQ(stack.Pixel(x, 10), PatternCell(16 - 32 + x, -32 + 10, 0)) << x;
  Pan(16.5, -15.5, 40);
  EXPECT_EQ(PatternLeaf::cellsEvaluated.load(), 16 * 64);
  EXPECT_EQ(stack.Pixel(3, 0), PatternCell(-13, -48, 0));
  Pan(200.5, 0.5, 40); // farther than the edge: the whole window again
  EXPECT_EQ(PatternLeaf::cellsEvaluated.load(), 64 * 64);
  EXPECT_EQ(stack.Pixel(5, 5), PatternCell(208 - 32 + 5, -32 + 5, 0));
}

TEST_F(RenderCaches, AViewBeforeTheConfigurationWaitsForIt)
{
  stack.Make(64);
  stack.cache->SetViewport(0, 0, 0.5, 0.5, 0, 40, 40);
  stack.Drain();
  EXPECT_LT(stack.Extent()[2], stack.Extent()[0]); // empty
  EXPECT_EQ(stack.updates, 0);
  stack.cache->Configure(PatternDocument());
  RectSet region;
  region.Add({0, 0, 0, 0});
  stack.cache->OnSurfaceChanged(region); // any request runs a pass, which takes the pending view
  stack.Drain();
  EXPECT_EQ(stack.Extent()[0], -32);
  EXPECT_EQ(stack.updates, 1);

  // A new configuration waits for the next view; meanwhile the image is empty.
  stack.cache->Configure(PatternDocument());
  stack.cache->OnSurfaceChanged(region);
  stack.Drain();
  EXPECT_LT(stack.Extent()[2], stack.Extent()[0]);
  Pan(0.5, 0.5, 40);
  EXPECT_EQ(stack.Extent()[0], -32);
}

TEST_F(RenderCaches, AViewAskedForAfterANewConfigurationIsDrawnWithItThoughAPassWasQueuedBefore)
{
  stack.Make(64);
  Show(0.5, 0.5, 40);
  ASSERT_EQ(stack.Extent()[0], -32);

  // The worker is held while the view asks for a pass, the mode changes to sources of 2 m and the
  // view is shown again: the pass queued first must not take that view for the old expression.
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  boost::asio::post(stack.worker, [gate] { gate.wait(); });
  stack.cache->SetViewport(0, 0, 0.5, 0.5, 0, 40, 40);
  stack.cache->Configure(PatternDocument(2.0));
  stack.cache->SetViewport(0, 0, 0.5, 0.5, 0, 40, 40);
  release.set_value();
  stack.Drain();
  EXPECT_EQ(OnWorker(stack.worker, [&] { return stack.cache->MetersPerCell(); }), 2.0);
  EXPECT_EQ(stack.Extent()[0], -64);

  // The same with the expression removed: the image empties.
  boost::asio::post(stack.worker, [gate] { gate.wait(); });
  stack.cache->SetViewport(0, 0, 0.5, 0.5, 0, 40, 40);
  stack.cache->Configure(std::string());
  stack.cache->SetViewport(0, 0, 0.5, 0.5, 0, 40, 40);
  stack.Drain();
  EXPECT_LT(stack.Extent()[2], stack.Extent()[0]);
}

TEST_F(RenderCaches, RefusedConfigurationsLeaveTheCacheUnconfigured)
{
  stack.Make(64);
  const std::string refused[] = {
      PatternDocument(1.0, 1.0, R"(,"failPrepare":true)"),
      PatternDocument(1.0, 0.0),                     // endless offset search
      PatternDocument(1.0, -1.0),
      PatternDocument(0.0, 1.0),                     // endless level search
      PatternDocument(-2.0, 1.0),
      R"({"minGlobalMetersPerCell":1e999,"expr":{"type":"pattern","metersPerCell":1}})",
      PatternDocument(1.0, 1.0, R"(,"stride":2)"),    // 2-byte cells for a 4-byte image
  };
  for (const auto& document : refused) {
    SCOPED_TRACE(document);
    Show(0.5, 0.5, 40);
    ASSERT_TRUE(OnWorker(stack.worker, [&] { return stack.cache->Configured(); }));
    stack.cache->Configure(document);
    Pan(0.5, 0.5, 40);
    EXPECT_FALSE(OnWorker(stack.worker, [&] { return stack.cache->Configured(); }));
    EXPECT_LT(stack.Extent()[2], stack.Extent()[0]);
  }
}

TEST_F(RenderCaches, ConfigurationFaultsLeaveTheJobWithTheGrammarsText)
{
  stack.Make(64);
  const std::pair<std::string, std::string> cases[] = {
      {"{", "* Line 1, Column 2\n  Missing '}' or object member name\n"},
      {R"({"minGlobalMetersPerCell":1})", "Json parse error: Expected value as type object for key: expr"},
      {R"({"expr":{"type":"pattern","metersPerCell":1}})",
       "Json parse error: Expected value as type real for key: minGlobalMetersPerCell"},
      {R"([1,2])", "Json parse error: Expected value as type object for key: expr"},
      {R"({"minGlobalMetersPerCell":1,"expr":{"type":"none"}})", "No Image Expression type registered for id: none"},
  };
  for (const auto& [document, message] : cases) {
    try {
      OnWorker(stack.worker, [&] {
        stack.cache->DoConfigure(document);
        return 0;
      });
      ADD_FAILURE() << document;
    } catch (const std::exception& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
}

TEST_F(RenderCaches, ARootThatAnswersOutsideItsDestinationIsLoggedOncePerPass)
{
  asbuilt_test::LogRecorder log({"AsBuiltClientView.RenderCache"});
  stack.Make(64);
  Show(0.5, 0.5, 40, PatternDocument(1.0, 1.0, R"(,"elsewhere":true)"));
  EXPECT_EQ(log.Count("Exception during RenderCache image expression evaluation: result raster != destination raster"),
            1u);
  EXPECT_EQ(stack.updates, 1); // published and told all the same
  EXPECT_EQ(PatternLeaf::cellsEvaluated.load(), 16 * 16);
}

TEST_F(RenderCaches, APassFailingOutsideTheEvaluationStillLetsLaterRequestsRun)
{
  asbuilt_test::LogRecorder log({"AsBuiltClientView.RenderCache"});
  stack.Make(64);
  Show(0.5, 0.5, 40, PatternDocument(1.0, 1.0, R"(,"failView":true)")); // Drain waits for idle
  EXPECT_EQ(log.Count("RenderCache pass failed: view refused"), 1u);
  Pan(100.5, 0.5, 40);
  EXPECT_EQ(PatternLeaf::views.load(), 2); // the next view request ran a pass
}

TEST_F(RenderCaches, NoCallbackAfterShutdown)
{
  stack.Make(64);
  Show(0.5, 0.5, 40);
  const int before = stack.updates;
  // Passes queued behind a blocked worker still run after Shutdown, but call nobody.
  std::promise<void> release;
  auto gate = release.get_future().share();
  boost::asio::post(stack.worker, [gate] { gate.wait(); });
  stack.cache->SetViewport(0, 0, 500.5, 0.5, 0, 40, 40);
  stack.cache->Shutdown();
  release.set_value();
  stack.Drain();
  EXPECT_EQ(stack.updates, before);
}

TEST_F(RenderCaches, PassesRaceViewsConfigurationsReadersAndShutdown)
{
  stack.Make(256);
  stack.cache->Configure(PatternDocument());
  // The viewer and the changer race the configurations with requests granted by count: a few
  // per configuration and one more at each look for its update (a configuration alone runs no
  // pass). Requests bound by time would flood the cache faster than its passes drain.
  constexpr std::ptrdiff_t kRequestsPerConfiguration = 50;
  std::counting_semaphore<> views{0};
  std::counting_semaphore<> changes{0};
  const auto grant = [&](std::ptrdiff_t count) {
    views.release(count);
    changes.release(count);
  };
  std::atomic<bool> stop{false};
  std::thread viewer([&] {
    for (int i = 0;; ++i) {
      views.acquire();
      if (stop)
        break;
      stack.cache->SetViewport(0, 0, (i % 97) * 7.0, (i % 13) * 11.0, 0.01 * i, 200 + i % 300, 150);
    }
  });
  std::thread changer([&] {
    for (int i = 0;; ++i) {
      changes.acquire();
      if (stop)
        break;
      RectSet region;
      region.Add({i % 200 - 100, i % 50, i % 200 - 90, i % 50 + 20});
      stack.cache->OnSurfaceChanged(region);
    }
  });
  std::thread reader([&] {
    std::uint64_t sum = 0;
    while (!stop) {
      RenderCache::FrontReadLock front(*stack.cache);
      if (front.Extent()[2] >= front.Extent()[0])
        sum += front.Surface().buffer[std::size_t(sum % 1024)];
    }
    EXPECT_GE(sum, 0u);
  });
  for (int i = 0; i < 20; ++i) {
    stack.cache->Configure(i % 5 == 4 ? std::string() : PatternDocument(1.0 + i % 3));
    grant(kRequestsPerConfiguration);
    const bool updated = testsupport::WaitFor(
        [&, target = stack.updates + 1] {
          if (stack.updates >= target || i % 5 == 4)
            return true;
          grant(1);
          return false;
        },
        kWaitLimit);
    EXPECT_TRUE(updated) << "configuration " << i;
    if (!updated)
      break; // the threads below are stopped and joined either way
  }
  stack.cache->Shutdown();
  const int after = stack.updates; // Shutdown returns after any callback that was running
  stop = true;
  grant(1); // wakes the viewer and the changer to see the stop
  viewer.join();
  changer.join();
  reader.join();
  stack.Drain();
  EXPECT_EQ(stack.updates, after);
}
