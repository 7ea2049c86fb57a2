/*
 * Tests what the layer manager's base class does for its derived managers: making and removing
 * cache surfaces, choosing their codec, queueing work for observers, and turning a view matrix
 * into cell bounds. TestManager supplies the hooks and records what reaches them. Layers are added
 * on the stack's worker, and the Post calls queue jobs there, so a test waits for the worker
 * before it reads the records. The Layer tests at the end need neither cache nor worker.
 */
#include "AsBuiltClientView/LayerManager.h"
#include "AsBuiltClientView/SurfaceCacheCodecLz4.h"
#include "AsBuiltClientView/tests/support/ClientViewFixtures.h"
#include "SurfaceCache/SurfaceCacheL1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace asbuilt_client_view;
using namespace asbuilt_view_test;

namespace {

// The base class's behaviour with the hooks recorded: views are stored and each change of a view
// queues one update, which counts itself.
class TestManager : public LayerManager {
public:
  using LayerManager::FindLayer;
  using LayerManager::LayerManager;

  // These overrides do nothing and exist so that the class can be instantiated.
  void Load(Poco::BinaryReader&) override {}
  void Save(Poco::BinaryWriter&) override {}
  void ActivateLayers() override {}
  void TileChanged(std::int32_t, std::int32_t, std::int32_t) override {}
  void ClearTileRecords() override {}
  void ResetLayer(const std::string&) override {}
  void SetObserverView(const std::string& name, const std::shared_ptr<SurfaceObserver>& observer,
                       const ViewMatrix& matrix, const ViewMotion& motion, int level) override
  {
    // The layer is not checked for null, so the name must belong to an added layer.
    FindLayer(name)->SetObserverView(observer, matrix, motion, level);
  }
  void UpdateLayer(const std::string& name) override
  {
    // Clears the mark of a queued update, so that the layer no longer counts as waiting for one.
    FindLayer(name)->updatePending = false;
    ++updates;
  }
  void OnObserverAdded(const std::shared_ptr<Layer>&, std::uint32_t elementId, std::uint32_t, bool) override
  {
    added.push_back(elementId);
  }
  void OnObserverRemoved(const std::shared_ptr<Layer>&, std::uint32_t elementId, std::uint32_t, bool) override
  {
    removed.push_back(elementId);
  }

  // Changed on the worker thread, so tests read these after a job there has finished.
  int updates = 0;
  std::vector<std::uint32_t> added, removed;
};

OwnedCellDescription Cells(std::vector<asbuilt_core::InterleavedCellDescription::CellElement> elements,
                           std::uint32_t stride)
{
  // The vector ends with this call, so the description has to hold its own copy of the elements.
  return OwnedCellDescription::Copy(elements.data(), std::uint32_t(elements.size()), stride);
}

class LayerManagerBase : public ::testing::Test {
protected:
  LayerManagerBase()
  {
    // The manager is a member and exists before the stack opens. The hook below lets the stack
    // release it, since it refers to the stack's worker and surfaces.
    stack.Open();
    stack.releaseManagers = [this] { manager.reset(); };
  }
  ~LayerManagerBase() override { stack.ShutDown(); }

  std::shared_ptr<Layer> Add(const std::string& name, const OwnedCellDescription& cells)
  {
    auto layer = std::make_shared<Layer>(cells, name, 1.0, 1.0);
    // Waiting for the job means that the layer's surfaceIds are filled in when Add returns.
    OnWorker(stack.worker, [&] { manager->AddLayer(layer); });
    return layer;
  }
  std::uint32_t CodecOf(const Layer& layer)
  {
    surface_cache::SurfaceCacheL1::SurfaceDesc desc;
    // Looks at level 0 alone, as a sample of the layer's surfaces.
    EXPECT_TRUE(stack.surfaces->level1->GetSurfaceInfo(layer.surfaceIds[0], desc));
    return desc.codecFourCC;
  }

  surface_cache_test::TestFolder folder;
  Stack stack{SmallCache(folder.Base())};
  std::unique_ptr<TestManager> manager = std::make_unique<TestManager>(stack.worker, *stack.surfaces);
};

} // namespace

TEST_F(LayerManagerBase, CreatesOneSurfacePerMipLevelAndRemovesExactlyThose)
{
  auto layer = Add("a", HeightCells());
  EXPECT_EQ(layer->tileEdge, 128);
  // The cache has three mip levels. A surface is found by layer name and level, and the unused
  // slots up to kMaxLevels hold -1.
  for (int level = 0; level < 3; ++level)
    EXPECT_EQ(stack.surfaces->level1->FindSurface("a", level), layer->surfaceIds[level]);
  for (int level = 3; level < Layer::kMaxLevels; ++level)
    EXPECT_EQ(layer->surfaceIds[level], -1);
  EXPECT_EQ(manager->GetLayerInfo("a").metersPerCell, 1.0);
  OnWorker(stack.worker, [&] { manager->RemoveLayer("a"); });
  for (int level = 0; level < 3; ++level)
    EXPECT_EQ(stack.surfaces->level1->FindSurface("a", level), -1);
  try {
    // Looking up a missing layer's info throws instead of returning an empty one.
    manager->GetLayerInfo("a");
    FAIL() << "a removed layer has an info";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "layer not found");
  }
}

TEST_F(LayerManagerBase, AddingANameAgainReusesItsSurfaces)
{
  auto first = Add("a", HeightCells());
  auto second = Add("a", HeightCells());
  // Surfaces go by name, so the second layer takes over those of the first, and its object
  // replaces the first under that name.
  EXPECT_EQ(first->surfaceIds, second->surfaceIds);
  EXPECT_EQ(OnWorker(stack.worker, [&] { return manager->FindLayer("a"); }), second);
}

TEST_F(LayerManagerBase, ASingleElementSurfaceTakesTheCodecOfItsType)
{
  using asbuilt_core::kReal32;
  struct Case {
    const char* name;
    OwnedCellDescription cells;
    std::uint32_t codec;
  };
  // One uint16 or one real32 per cell has a codec made for it. A uint8 gets 0, and so do two
  // reals, although each of them alone would have a codec.
  const Case cases[] = {
      {"uint16", Cells({{asbuilt_core::kUInt16, 1, 0, 1}}, 2), SurfaceCacheCodecLz4::kFourCC},
      {"real32", Cells({{kReal32, 1, 0, 1}}, 4), SurfaceCacheCodecLz4Real<float, 1>::kFourCC},
      {"uint8", Cells({{asbuilt_core::kUInt8, 1, 0, 1}}, 1), 0},
      {"two reals", Cells({{kReal32, 1, 0, 1}, {kReal32, 1, 4, 2}}, 8), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case adds its layer under its own name, because a repeated name would reuse surfaces
    // that already have a codec.
    EXPECT_EQ(CodecOf(*Add(c.name, c.cells)), c.codec);
  }
}

TEST_F(LayerManagerBase, RemovingAnObserverQueuesOneUpdateAndAnUnknownOneNone)
{
  Add("a", HeightCells());
  auto observer = std::make_shared<RecordingObserver>();
  manager->PostAddObserver("a", observer, 7, asbuilt_core::kReal32, true);
  // This observer was not added, so its removal must neither reach the hook nor queue an update.
  manager->PostRemoveObserver("a", std::make_shared<RecordingObserver>());
  EXPECT_EQ(OnWorker(stack.worker, [&] { return manager->updates; }), 0);
  manager->PostAddObserver("a", std::make_shared<RecordingObserver>(), 8, asbuilt_core::kReal32, false);
  manager->PostRemoveObserver("a", observer);
  // The removal runs as a job and queues its update behind itself. Waiting for an empty job first
  // puts the count below after that update.
  OnWorker(stack.worker, [] {});
  // Two additions, one unknown removal and one real removal leave a count of 1, so adding an
  // observer queues nothing.
  EXPECT_EQ(OnWorker(stack.worker, [&] { return manager->updates; }), 1);
  EXPECT_EQ(manager->added, (std::vector<std::uint32_t>{7, 8}));
  EXPECT_EQ(manager->removed, (std::vector<std::uint32_t>{7}));
}

TEST_F(LayerManagerBase, AnObserverOfAMissingLayerIsAnErrorOfTheJob)
{
  auto observer = std::make_shared<RecordingObserver>();
  // The error is raised inside the job and carried back to the caller by OnWorker.
  EXPECT_THROW(OnWorker(stack.worker, [&] { manager->AddObserver("none", observer, 1, 4, false); }),
               std::runtime_error);
  // Removing is lenient where adding is not: a missing layer is accepted silently, so teardown may
  // run in either order.
  OnWorker(stack.worker, [&] { manager->RemoveObserver("none", observer); });
}

TEST(Layer, GlobalLevelOffsetHalvesAbove199)
{
  // The ratio is halved while it is above 1.99, and the offset counts the halvings: 3.9 gives 1.95
  // after one, and 4.0 gives 2 and then 1 after two. Ratios below 1 stay at 0 and do not go
  // negative.
  const std::pair<double, int> cases[] = {{1.0, 0}, {1.99, 0}, {2.0, 1}, {3.9, 1}, {4.0, 2}, {0.5, 0}};
  for (const auto& [ratio, offset] : cases) {
    Layer layer(HeightCells(), "a", ratio, 1.0);
    EXPECT_EQ(layer.globalLevelOffset, offset) << ratio;
  }
  // Against a cell size of zero no number of halvings is enough, so the count has to stop at 31.
  Layer zero(HeightCells(), "a", 1.0, 0.0);
  EXPECT_EQ(zero.globalLevelOffset, 31);
}

TEST(Layer, AViewCoversTheCellsOfItsCornersAndMotion)
{
  Layer layer(HeightCells(), "a", 1.0, 1.0);
  auto observer = std::make_shared<RecordingObserver>();
  // Indexing creates the observer's entry, without which SetObserverView would ignore the view.
  layer.observers[observer].mipLevel = -1;
  ViewMatrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  layer.SetObserverView(observer, identity, {0, 0}, 0);
  EXPECT_EQ(layer.observers[observer].bounds, (std::array<std::int32_t, 4>{-1, -1, 1, 1}));
  // Another copy of the same pointer reaches the same entry.
  std::shared_ptr<SurfaceObserver> copy = observer;
  layer.SetObserverView(copy, identity, {0, 0}, 1);
  EXPECT_EQ(layer.observers.size(), 1u);
  // At level 1 the corners are halved to -0.5 and 0.5 and rounded down, which gives -1 and 0.
  // Truncation would give 0 for both and lose the cells left of the origin.
  EXPECT_EQ(layer.observers[observer].bounds, (std::array<std::int32_t, 4>{-1, -1, 0, 0}));
  EXPECT_EQ(layer.observers[observer].mipLevel, 1);
  ViewMatrix scaled{10, 0, 0, 100, 0, 10, 0, -50, 0, 0, 1, 0, 0, 0, 0, 1};
  layer.SetObserverView(observer, scaled, {5, 0}, 0);
  // The corners span 100 plus or minus 10 and -50 plus or minus 10. The motion of 5 in x widens
  // the far side from 110 to 115 and leaves the near side at 90, so the cells on both ends of the
  // movement are covered.
  EXPECT_EQ(layer.observers[observer].bounds, (std::array<std::int32_t, 4>{90, -60, 115, -40}));
}

TEST(Layer, AViewOutsideTheCellRangeIsIgnored)
{
  Layer layer(HeightCells(), "a", 1.0, 1.0);
  auto observer = std::make_shared<RecordingObserver>();
  layer.observers[observer].mipLevel = -1;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The views contain a NaN, an offset of 3e9 beyond the largest 32-bit integer 2147483647, and an
  // infinity. Converting such values to cell numbers would be undefined.
  for (const ViewMatrix& view :
       {ViewMatrix{nan, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
        ViewMatrix{1, 0, 0, 3e9, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
        ViewMatrix{1, 0, 0, std::numeric_limits<double>::infinity(), 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}) {
    layer.SetObserverView(observer, view, {0, 0}, 0);
    // The level is still -1, so the view was dropped as a whole and not stored in part.
    EXPECT_EQ(layer.observers[observer].mipLevel, -1);
  }
  // An observer without an entry gets none.
  layer.SetObserverView(std::make_shared<RecordingObserver>(), ViewMatrix{}, {0, 0}, 0);
  EXPECT_EQ(layer.observers.size(), 1u);
}
