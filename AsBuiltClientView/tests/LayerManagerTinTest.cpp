/*
 * Exercises the TIN layer manager through a whole stack of worker thread, surface cache and
 * manager, by posting meshes and views and then reading back what was drawn. Drawing happens on
 * the worker, so a test first waits for the observer's count to reach a minimum and then drains
 * the stack before it compares exact results. Layer state such as tile records is mostly planted
 * or read through jobs run on that worker. Other tests work on the meta data bytes directly, or
 * close one stack and open a second on the same cache folder to see what survived.
 */
#include "AsBuiltClientView/LayerManagerTin.h"
#include "AsBuiltClientView/SurfaceUpdaterTin.h"
#include "AsBuiltClientView/tests/support/TinFixtures.h"
#include "AsBuiltCore/tests/support/LogRecorder.h"

#include <gtest/gtest.h>

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>

#include <sstream>
#include <thread>

using namespace asbuilt_client_view;
using namespace asbuilt_view_test;

namespace {

class TinLayers : public ::testing::Test {
protected:
  // Shutting down in the destructor body stops the work while the stack and the folder still
  // exist, since members are destroyed after the body has run.
  ~TinLayers() override { stack.ShutDown(); }

  // An observer of the pad layer with a view over [lo, hi] meters at the level.
  std::shared_ptr<RecordingObserver> Observe(double lo, double hi, int level = 0, ViewMotion motion = {0, 0})
  {
    auto observer = std::make_shared<RecordingObserver>();
    // The observer is posted before its view because the view refers to an observer of the layer.
    stack.tin->PostAddObserver(kPadLayer, observer, LayerManagerTin::kHeightFourCC, asbuilt_core::kReal32,
                               true);
    stack.tin->PostSetObserverView(kPadLayer, observer, ViewOver(lo, hi), motion, level);
    return observer;
  }

  // The folder is declared before the stack: its path is needed to build the stack, and being
  // destroyed in reverse order it outlives the cache that uses it.
  surface_cache_test::TestFolder folder;
  TinStack stack{SmallCache(folder.Base())};
};

std::vector<CellRect> TileRects(std::initializer_list<std::pair<int, int>> origins, int extent = 128)
{
  // Bounds are inclusive, so origin (128, 0) with an extent of 128 gives the rectangle 128, 0 to
  // 255, 127.
  std::vector<CellRect> rects;
  for (auto [x, y] : origins)
    rects.push_back({x, y, x + extent - 1, y + extent - 1});
  return rects;
}

} // namespace

TEST_F(TinLayers, AViewDrawsItsTilesInPassOrderAndTellsTheirGlobalRectangles)
{
  stack.Open();
  stack.Define(kPadLayer);
  // The mesh is the plane 2.0 + 0.5 * x over -300 to 300 m, wider than both views, so each
  // expected tile has something to draw.
  stack.tin->PostUpdateMesh(Square(-300, 300, 2.0, 0.5), kPadLayer);
  struct Case {
    double lo, hi;
    std::vector<CellRect> order;
  };
  // Centre, then each ring: the row below, the row above, the left column, the right column,
  // each tile only where it overlaps the view.
  const Case cases[] = {
      {0, 255.9, TileRects({{0, 0}, {0, 128}, {128, 0}, {128, 128}})},
      {-128, 255.9,
       TileRects({{0, 0},
                  {0, -128},
                  {0, 128},
                  {-128, -128},
                  {-128, 0},
                  {-128, 128},
                  {128, -128},
                  {128, 0},
                  {128, 128}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lo);
    // The reset empties the records, so the count checked below belongs to this case alone. The
    // mesh survives it, as the heights read after the loop show.
    stack.tin->PostSetDesignSurface(kPadLayer);
    auto observer = Observe(c.lo, c.hi);
    ASSERT_TRUE(testsupport::WaitFor([&] { return observer->Count() >= c.order.size(); }, kWaitLimit));
    // The wait ends as soon as enough tiles were told; draining lets surplus ones arrive too, so
    // that the exact comparison can catch them.
    stack.Drain();
    EXPECT_EQ(observer->Rects(), c.order);
    EXPECT_EQ(stack.Records(kPadLayer).size(), c.order.size());
    // A reset keeps the observers, so this one is removed lest its view add tiles to the next
    // case.
    stack.tin->PostRemoveObserver(kPadLayer, observer);
  }
  // Heights of the plane at cell centres; cells beyond the views are not drawn.
  EXPECT_EQ(Height(stack.Cell(kPadLayer, 0, 0, 0)), 2.0f + 0.5f * 0.5f);
  // The centre of column 200 is at x = 200.5, which gives 2 + 100.25 = 102.25; the row does not
  // matter because the plane slopes along x alone.
  EXPECT_EQ(Height(stack.Cell(kPadLayer, 0, 200, 17)), 2.0f + 0.5f * 200.5f);
  // The mesh reaches 300 m, so column 256 is blank because its tile lies outside both views, not
  // for want of triangles.
  EXPECT_EQ(stack.Cell(kPadLayer, 0, 256, 0), asbuilt_core::kNoHeightBits);
}

TEST_F(TinLayers, LookAheadDrawsTheTileInTheDominantDirectionOfMotion)
{
  stack.Open();
  stack.Define(kPadLayer);
  stack.tin->PostUpdateMesh(Square(-500, 500, 1.0, 0.0), kPadLayer);
  struct Case {
    ViewMotion motion;
    std::pair<int, int> ahead;
  };
  // The larger component picks the axis: (10, 3) looks along x and (1, 3) along y. Equal sizes, as
  // in (-4, 4), favour neither, and the tile ahead is the diagonal one at (-128, 128).
  const Case cases[] = {{{10, 3}, {128, 0}}, {{1, 3}, {0, 128}}, {{-4, 4}, {-128, 128}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ahead.first * 1000 + c.ahead.second);
    stack.tin->PostSetDesignSurface(kPadLayer);
    // The view covers exactly the tile at (0, 0), so any second tile must come from the motion.
    auto observer = Observe(0, 127.9, 0, c.motion);
    ASSERT_TRUE(testsupport::WaitFor([&] { return observer->Count() >= 2; }, kWaitLimit));
    stack.Drain();
    // The view reaches ahead by the motion too, so ring tiles follow the first two.
    const auto rects = observer->Rects();
    ASSERT_GE(rects.size(), 2u);
    // Just the first two rectangles are compared, because the number of ring tiles after them
    // depends on how far the motion stretches the view.
    EXPECT_EQ(std::vector<CellRect>(rects.begin(), rects.begin() + 2), TileRects({{0, 0}, c.ahead}));
    stack.tin->PostRemoveObserver(kPadLayer, observer);
  }
}

TEST_F(TinLayers, NegativeBoundsCentreOnTheTileBelowAndEachLevelIsToldOnlyItsOwnTiles)
{
  stack.Open();
  auto layer = stack.Define(kPadLayer, 2.0, 1.0);
  // Cells of 2 m over global cells of 1 m are a factor of two, hence one level of offset.
  ASSERT_EQ(layer->globalLevelOffset, 1);
  stack.tin->PostUpdateMesh(Square(-1000, 1000, 1.0, 0.0), kPadLayer);
  // Level 0 of 2 m cells: cells -300..-1 both ways; (-301 >> 1) = -151 lies in the tile at -256.
  auto fine = Observe(-600, -1.1, 0);
  // Level 1 has cells of 4 m, so 0 to 511.9 m is cells 0 to 127, a single tile.
  auto coarse = Observe(0, 511.9, 1);
  ASSERT_TRUE(testsupport::WaitFor([&] { return fine->Count() >= 1 && coarse->Count() >= 1; }, kWaitLimit));
  stack.Drain();
  ASSERT_FALSE(fine->Rects().empty());
  // The centre tile (-256, -128) of level 0, in global cells (twice as fine).
  EXPECT_EQ(fine->Rects()[0], (CellRect{-512, -512, -257, -257}));
  // Tiles of level 0 are 256 global cells wide, so one told to the wrong observer would fail here.
  for (const CellRect& rect : coarse->Rects())
    EXPECT_EQ(rect.x1 - rect.x0 + 1, 512) << "a level-1 tile is 128 cells of 4 global cells";
}

TEST_F(TinLayers, ReopeningRestoresLayersRecordsAndHeightsAndWritesTheSameMetaData)
{
  std::string written;
  {
    // The inner scope ends the first stack before a second one opens the same folder.
    TinStack first(SmallCache(folder.Base("reopen")));
    first.Open();
    first.Define(kPadLayer);
    // This layer gets neither mesh nor view; it shows that a layer without any drawn tile is
    // restored as well.
    first.Define("mnit\t\tjob7\t\tditch\t\tthgh", 0.5, 0.25);
    first.tin->PostUpdateMesh(Square(0, 100, 5.0, 0.25), kPadLayer);
    auto observer = std::make_shared<RecordingObserver>();
    first.tin->PostAddObserver(kPadLayer, observer, LayerManagerTin::kHeightFourCC, asbuilt_core::kReal32,
                               false);
    first.tin->PostSetObserverView(kPadLayer, observer, ViewOver(0, 255.9), {0, 0}, 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return observer->Count() >= 4; }, kWaitLimit));
    first.Drain();
    // Taken after the drain, so that the four tile records are part of the text compared at the
    // end.
    written = first.MetaData();
    // Closing commits the drawn tiles; the store reports the bytes it keeps.
    first.surfaces->CancelCommitTimer();
    first.thread->Stop();
    first.surfaces->Close();
    EXPECT_GT(first.surfaces->StoredBytes(), 0u);
  }
  TinStack second(SmallCache(folder.Base("reopen")));
  second.Open();
  EXPECT_EQ(second.activations.load(), 1);
  EXPECT_EQ(second.Records(kPadLayer).size(), 4u);
  EXPECT_EQ(second.tin->GetLayerInfo("mnit\t\tjob7\t\tditch\t\tthgh").metersPerCell, 0.5);
  // No mesh was posted to the second stack, so this height can come only from the stored tile:
  // column 10 has its centre at 10.5, giving 5 + 2.625 = 7.625.
  EXPECT_EQ(Height(second.Cell(kPadLayer, 0, 10, 20)), 5.0f + 0.25f * 10.5f);
  // Identical bytes mean that the layers, their sizes and their records came through the round
  // trip, in the same order.
  EXPECT_EQ(second.MetaData(), written);
}

TEST_F(TinLayers, AFailingMetaDataWriteCommitsNothing)
{
  {
    TinStack first(SmallCache(folder.Base("failing")));
    // A second manager whose chunk fails its stream.
    struct Failing : LayerManagerTin {
      using LayerManagerTin::LayerManagerTin;
      // Setting the bad bit imitates a full or broken device: nothing is thrown here, so the
      // failure shows in the stream state alone.
      void Save(Poco::BinaryWriter& writer) override { writer.stream().setstate(std::ios::badbit); }
    };
    auto failing = std::make_unique<Failing>(first.worker, *first.surfaces, [] {});
    // Both managers hold references to the worker and the surface manager of the stack, so they
    // have to be released before those are destroyed.
    first.releaseManagers = [&] {
      first.tin.reset();
      failing.reset();
    };
    // The two managers need separate keys in the map, the failing one under a code of its own and
    // the working one under its usual code, and this has to be settled before the stack opens.
    first.surfaces->layerManagers.erase(LayerManagerTin::kFourCC);
    first.surfaces->layerManagers[0x61626C74] = failing.get();
    first.surfaces->layerManagers[LayerManagerTin::kFourCC] = first.tin.get();
    first.Open();
    first.Define(kPadLayer);
    // The recorder is set up just before the shutdown, whose final meta data write is the one
    // expected to fail.
    asbuilt_test::LogRecorder log({"AsBuiltClientView.SurfaceManager"});
    first.ShutDown();
    EXPECT_TRUE(log.Has("Surface cache meta data write failed - stream error", Poco::Message::PRIO_ERROR));
  }
  TinStack second(SmallCache(folder.Base("failing")));
  second.Open();
  // Neither the surface nor the layer is known after reopening: one failing manager keeps the data
  // of the working one from being committed too.
  EXPECT_EQ(second.surfaces->level1->FindSurface(kPadLayer, 0), -1);
  EXPECT_THROW(second.tin->GetLayerInfo(kPadLayer), std::runtime_error);
}

TEST_F(TinLayers, ADamagedMetaDataBlockTakesTheDataInvalidPathAndTheStackComesUp)
{
  std::string damaged;
  {
    std::ostringstream out;
    Poco::BinaryWriter writer(out, Poco::BinaryWriter::LITTLE_ENDIAN_BYTE_ORDER);
    // One layer whose name claims far more bytes than the block holds.
    writer << std::uint32_t(9) << LayerManagerTin::kFourCC << std::uint32_t(1);
    // Poco writes a string as a 7-bit encoded length followed by its bytes. Writing the length
    // alone announces 2147483647 bytes of name where just eight bytes follow.
    writer.write7BitEncoded(std::uint32_t(0x7FFFFFFF));
    writer << std::uint32_t(0) << std::uint32_t(0x656E6466);
    writer.flush();
    damaged = out.str();
  }
  testsupport::LeaveFuzzSeed("asbuiltview-metadata", "tin-name-too-long", damaged);
  asbuilt_test::LogRecorder log({"AsBuiltClientView.SurfaceManager"});
  std::istringstream in(damaged);
  Poco::BinaryReader reader(in, Poco::BinaryReader::LITTLE_ENDIAN_BYTE_ORDER);
  // The reader is called directly, before the stack is opened. Damage has to come back as false
  // with a log entry, not as an exception.
  EXPECT_FALSE(stack.surfaces->ReadUserMetaData(reader));
  EXPECT_TRUE(log.Has("Surface cache meta data read failed - data invalid", Poco::Message::PRIO_ERROR));
  // No half-read layer may wait here, or the following open would activate it.
  EXPECT_TRUE(stack.tin->pendingLayers.empty());
  stack.Open();
  stack.Define(kPadLayer);
  EXPECT_EQ(stack.tin->GetLayerInfo(kPadLayer).metersPerCell, 1.0);
}

TEST_F(TinLayers, SaveAndLoadKeepLayersCellSizesLayoutsAndRecords)
{
  stack.Open();
  // The layers differ in both sizes, and within each layer the two sizes differ, so mixed-up
  // fields or layers would show after loading.
  stack.Define("a", 1.0, 0.5);
  stack.Define("b", 2.0, 1.0);
  const std::vector<TileKey> keys = {{0, 0, 0}, {128, 0, 0}, {-128, -128, 1}};
  // The records are changed on the worker, which is the thread that uses them while the stack is
  // open.
  OnWorker(stack.worker, [&] {
    for (const char* name : {"a", "b"})
      for (const TileKey& key : keys)
        stack.tin->FindTinLayer(name)->tileRecords[key] = true;
  });
  std::ostringstream out;
  Poco::BinaryWriter writer(out, Poco::BinaryWriter::LITTLE_ENDIAN_BYTE_ORDER);
  OnWorker(stack.worker, [&] { stack.tin->Save(writer); });
  writer.flush();
  testsupport::LeaveFuzzSeed("asbuiltview-metadata", "tin-chunk",
                             std::string("\x09\0\0\0", 4) + out.str() + std::string("\0\0\0\0fdne", 8));
  // This context is never run: loading just fills the pending layers and needs no worker.
  boost::asio::io_context idle;
  SurfaceManager other(idle);
  LayerManagerTin reader(idle, other, [] {});
  // The first four bytes are the manager's code, which Load does not expect; it starts at the
  // layer count.
  std::istringstream in(out.str().substr(4));
  Poco::BinaryReader binary(in, Poco::BinaryReader::LITTLE_ENDIAN_BYTE_ORDER);
  reader.Load(binary);
  ASSERT_EQ(reader.pendingLayers.size(), 2u);
  const auto& b = *reader.pendingLayers.at("b");
  EXPECT_EQ(b.metersPerCell, 2.0);
  EXPECT_EQ(b.globalMetersPerCell, 1.0);
  EXPECT_EQ(b.cellDescription.description.stride, 4u);
  ASSERT_EQ(b.cellDescription.description.elementCount, 1u);
  EXPECT_EQ(b.cellDescription.description.elements[0].fourcc, LayerManagerTin::kHeightFourCC);
  std::vector<TileKey> loaded;
  for (const auto& [key, drawn] : b.tileRecords)
    loaded.push_back(key);
  // The records come back in key order rather than in the order planted. The x value outranks the
  // level, so -128 at level 1 comes before 0 at level 0.
  EXPECT_EQ(loaded, (std::vector<TileKey>{{-128, -128, 1}, {0, 0, 0}, {128, 0, 0}}));
  // The manager's ClearTileRecords also forgets what pending layers were read with.
  reader.ClearTileRecords();
  EXPECT_TRUE(reader.pendingLayers.at("a")->tileRecords.empty());
}

TEST_F(TinLayers, LoadRefusesMoreThanTwelveElementsAndCountsBeyondTheBlock)
{
  // Builds a chunk with one layer named x, as Load reads it: 30 bytes up to and including the
  // element count, 16 bytes for each element, then the record count. No records are ever written,
  // so any count above zero promises more than the block holds.
  auto chunk = [](std::uint32_t elements, std::uint32_t records) {
    std::ostringstream out;
    Poco::BinaryWriter writer(out, Poco::BinaryWriter::LITTLE_ENDIAN_BYTE_ORDER);
    writer << std::uint32_t(1) << std::string("x") << 1.0 << 1.0 << std::uint32_t(4 * elements) << elements;
    for (std::uint32_t e = 0; e < std::min<std::uint32_t>(elements, 13); ++e)
      writer << std::int32_t(4) << std::uint32_t(1) << std::uint32_t(4 * e) << std::uint32_t(e);
    writer << records;
    writer.flush();
    return out.str();
  };
  struct Case {
    std::string bytes;
    const char* error;
  };
  const Case cases[] = {
      {chunk(12, 0), nullptr},
      {chunk(13, 0), "too many cell elements"},
      {chunk(1, 1000000), "TIN layer meta data count longer than the block"},
      {std::string("\xff\xff\xff\x0f", 4), "TIN layer meta data count longer than the block"},
      {chunk(1, 0).substr(0, 40), "TIN layer meta data ended early"},
  };
  for (const Case& c : cases) {
    boost::asio::io_context idle;
    SurfaceManager other(idle);
    // Each case gets a fresh manager, so layers left pending by one cannot affect the next.
    LayerManagerTin reader(idle, other, [] {});
    std::istringstream in(c.bytes);
    Poco::BinaryReader binary(in, Poco::BinaryReader::LITTLE_ENDIAN_BYTE_ORDER);
    if (!c.error) {
      reader.Load(binary);
      EXPECT_EQ(reader.pendingLayers.at("x")->cellDescription.description.elementCount, 12u);
      continue;
    }
    try {
      reader.Load(binary);
      FAIL() << c.error;
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), c.error);
    }
  }
}

TEST_F(TinLayers, ActivationAddsThePendingLayersAndRunsTheCallbackOnce)
{
  stack.Open();
  // Opening has already activated once, with no stored layers to add, so the callback runs even
  // when nothing is pending.
  EXPECT_EQ(stack.activations.load(), 1);
  auto layer = std::make_shared<LayerTin>(HeightCells(), "p", 1.0, 1.0);
  layer->tileRecords[{0, 0, 0}] = true;
  stack.tin->pendingLayers["p"] = layer;
  OnWorker(stack.worker, [&] { stack.tin->ActivateLayers(); });
  EXPECT_EQ(stack.activations.load(), 2);
  EXPECT_TRUE(stack.tin->pendingLayers.empty());
  EXPECT_EQ(stack.Records("p").size(), 1u);
  EXPECT_EQ(stack.tin->GetLayerInfo("p").metersPerCell, 1.0);
}

TEST_F(TinLayers, RedefiningKeepsAnUnchangedLayerAndRedrawsAChangedOneFromTheOldMesh)
{
  stack.Open();
  auto layer = stack.Define(kPadLayer);
  stack.tin->PostUpdateMesh(Square(0, 10, 1, 0), kPadLayer);
  // The planted record is a marker: it shows below whether the layer was kept or its tiles were
  // forgotten.
  OnWorker(stack.worker, [&] { layer->tileRecords[{0, 0, 0}] = true; });
  const auto ids = layer->surfaceIds;
  // Just the global cell size changes here. The tiles stay valid because their own cells are the
  // same, so the layer object, its surfaces and its records remain, and the level offset alone is
  // worked out anew.
  EXPECT_EQ(stack.Define(kPadLayer, 1.0, 0.5), layer);
  EXPECT_EQ(layer->surfaceIds, ids);
  EXPECT_EQ(layer->globalLevelOffset, 1);
  EXPECT_EQ(stack.Records(kPadLayer).size(), 1u);
  // A new cell size makes the drawn tiles useless, so a new layer object takes over. It inherits
  // the mesh, the two triangles of the square, but none of the records.
  auto replaced = stack.Define(kPadLayer, 0.5, 0.5);
  ASSERT_NE(replaced, layer);
  EXPECT_TRUE(stack.Records(kPadLayer).empty());
  ASSERT_TRUE(replaced->updater);
  EXPECT_EQ(replaced->updater->Mesh().triangles.size(), 2u);
}

TEST_F(TinLayers, ANewMeshForgetsTheTilesUnderItsTrianglesOnEveryLevel)
{
  stack.Open();
  auto layer = stack.Define(kPadLayer);
  // Tiles are planted on seven levels in three neighbouring columns, so that both forgetting too
  // little and forgetting too much are visible.
  OnWorker(stack.worker, [&] {
    for (int level = 0; level < 7; ++level)
      for (int x : {-128, 0, 128})
        layer->tileRecords[{x, 0, level}] = true;
  });
  auto inside = std::make_shared<DesignMesh>();
  // From 10 to 20 m the triangle stays within the tile at (0, 0) on every level, as coarser cells
  // only move it closer to the origin.
  inside->vertices = {{10, 10, 0}, {20, 10, 0}, {10, 20, 0}};
  inside->triangles = {{0, 1, 2}};
  stack.tin->PostUpdateMesh(inside, kPadLayer);
  auto records = stack.Records(kPadLayer);
  for (int level = 0; level < 7; ++level) {
    EXPECT_FALSE(records.count({0, 0, level})) << level;
    EXPECT_TRUE(records.count({-128, 0, level})) << level;
  }
  auto straddling = std::make_shared<DesignMesh>();
  // The corner at x = -0.5 falls in cell -1, which belongs to the tile at -128, while x = 3 is
  // still far from the tile at 128.
  straddling->vertices = {{-0.5, 1, 0}, {3, 1, 0}, {1, 4, 0}};
  straddling->triangles = {{0, 1, 2}};
  stack.tin->PostUpdateMesh(straddling, kPadLayer);
  records = stack.Records(kPadLayer);
  EXPECT_FALSE(records.count({-128, 0, 0}));
  EXPECT_TRUE(records.count({128, 0, 0}));
  // Both meshes are held, the second numbered after the first.
  const DesignMesh& held =
      OnWorker(stack.worker, [&]() -> const DesignMesh& { return layer->updater->Mesh(); });
  ASSERT_EQ(held.triangles.size(), 2u);
  // The second mesh's own indices 0, 1, 2 are shifted by the three vertices already held.
  EXPECT_EQ(held.triangles[1], (std::array<std::uint32_t, 3>{3, 4, 5}));
  // An empty mesh queues nothing.
  stack.tin->PostUpdateMesh(std::make_shared<DesignMesh>(), kPadLayer);
  stack.tin->PostUpdateMesh(nullptr, kPadLayer);
  EXPECT_EQ(stack.Records(kPadLayer), records);
}

TEST_F(TinLayers, ALostTileOfTheCacheIsForgottenInItsLayerOnly)
{
  stack.Open();
  auto a = stack.Define("a");
  auto b = stack.Define("b");
  OnWorker(stack.worker, [&] {
    a->tileRecords[{384, -128, 2}] = true;
    b->tileRecords[{384, -128, 2}] = true;
    b->tileRecords[{384, -128, 1}] = true;
  });
  // The call takes tile indices, not cell origins: (3, -1) times 128 is the record at (384, -128).
  // The surface id selects both the layer and the level.
  stack.tin->TileChanged(b->surfaceIds[2], 3, -1);
  EXPECT_EQ(stack.Records("a").size(), 1u);
  auto records = stack.Records("b");
  EXPECT_FALSE(records.count({384, -128, 2}));
  EXPECT_TRUE(records.count({384, -128, 1}));
}

TEST_F(TinLayers, ResettingALayerRenewsItsSurfacesAndKeepsItsObservers)
{
  stack.Open();
  stack.Define(kPadLayer);
  stack.tin->PostUpdateMesh(Square(0, 100, 3, 0), kPadLayer);
  auto observer = Observe(0, 127.9);
  ASSERT_TRUE(testsupport::WaitFor([&] { return observer->Count() >= 1; }, kWaitLimit));
  stack.Drain();
  ASSERT_EQ(Height(stack.Cell(kPadLayer, 0, 5, 5)), 3.0f);
  // The observer stays registered through the reset, but the surfaces are new and the drawn height
  // must be gone.
  stack.tin->PostSetDesignSurface(kPadLayer);
  EXPECT_TRUE(stack.Records(kPadLayer).empty());
  EXPECT_EQ(stack.Cell(kPadLayer, 0, 5, 5), asbuilt_core::kNoHeightBits);
  EXPECT_EQ(OnWorker(stack.worker, [&] { return stack.tin->FindTinLayer(kPadLayer)->observers.size(); }), 1u);
}

// A changed design surface takes the place of every mesh the layer held: the views are drawn
// again from it alone, nothing where only the earlier mesh lay, and from none at all once the
// surface has no triangles left.
TEST_F(TinLayers, AReplacedMeshIsTheOnlyOneDrawnAgain)
{
  stack.Open();
  stack.Define(kPadLayer);
  stack.tin->PostUpdateMesh(Square(0, 100, 3, 0), kPadLayer);
  auto observer = Observe(0, 127.9);
  ASSERT_TRUE(testsupport::WaitFor([&] { return observer->Count() >= 1; }, kWaitLimit));
  stack.Drain();
  ASSERT_EQ(Height(stack.Cell(kPadLayer, 0, 75, 75)), 3.0f);
  struct Case {
    std::shared_ptr<DesignMesh> mesh;
    std::uint32_t near, far; // the cells at (25, 25) and (75, 75)
  };
  // Each case starts from what the previous one left. The smaller square must blank the far cell
  // that held 3, empty and null meshes must blank both, and the last case shows that the layer
  // still draws afterwards.
  const Case cases[] = {
      {Square(0, 50, 5, 0), std::bit_cast<std::uint32_t>(5.0f), asbuilt_core::kNoHeightBits},
      {std::make_shared<DesignMesh>(), asbuilt_core::kNoHeightBits, asbuilt_core::kNoHeightBits},
      {nullptr, asbuilt_core::kNoHeightBits, asbuilt_core::kNoHeightBits},
      {Square(0, 100, 4, 0), std::bit_cast<std::uint32_t>(4.0f), std::bit_cast<std::uint32_t>(4.0f)},
  };
  for (const Case& c : cases) {
    // The value 99 marks the null mesh in the trace, since an empty mesh already shows as 0.
    SCOPED_TRACE(c.mesh ? c.mesh->triangles.size() : 99);
    // The count is taken before posting, so that an earlier notification cannot satisfy the wait.
    const std::size_t told = observer->Count();
    stack.tin->PostReplaceMesh(c.mesh, kPadLayer);
    // The view is told of its tile drawn again.
    ASSERT_TRUE(testsupport::WaitFor([&] { return observer->Count() > told; }, kWaitLimit));
    stack.Drain();
    EXPECT_EQ(stack.Cell(kPadLayer, 0, 25, 25), c.near);
    EXPECT_EQ(stack.Cell(kPadLayer, 0, 75, 75), c.far);
    EXPECT_EQ(OnWorker(stack.worker,
                       [&] { return stack.tin->FindTinLayer(kPadLayer)->updater->Mesh().triangles.size(); }),
              c.mesh ? c.mesh->triangles.size() : 0u);
  }
  // Nothing for a layer not defined.
  stack.tin->PostReplaceMesh(Square(0, 10, 1, 0), "none");
  stack.Drain();
}

TEST_F(TinLayers, JobsForAMissingLayerFailAndLeaveTheWorkerRunning)
{
  stack.Open();
  auto observer = std::make_shared<RecordingObserver>();
  // Run through OnWorker, the exception reaches the caller. The posted job below has nobody to
  // pass it to, so it must end on the worker.
  EXPECT_THROW(OnWorker(stack.worker, [&] { stack.tin->UpdateLayer("none"); }), std::runtime_error);
  EXPECT_THROW(OnWorker(stack.worker, [&] { stack.tin->SetObserverView("none", observer, {}, {}, 0); }),
               std::runtime_error);
  stack.tin->PostSetObserverView("none", observer, {}, {0, 0}, 0);
  // The answer can arrive only if the worker outlived the failed job queued before it.
  EXPECT_EQ(OnWorker(stack.worker, [] { return 5; }), 5);
}

TEST_F(TinLayers, ViewsMeshesAndCommitsRaceOnSeveralThreads)
{
  SurfaceManager::Config config = SmallCache(folder.Base("race"));
  // A commit every millisecond and a cache of 40 tiles, flushed between 30 and 20, keep commits
  // and evictions running while tiles are being drawn.
  config.commitPeriod = std::chrono::milliseconds(1);
  config.maxL1Tiles = 40;
  config.l1FlushHighTiles = 30;
  config.l1FlushLowTiles = 20;
  TinStack racing(config);
  racing.Open();
  racing.Define(kPadLayer);
  std::vector<std::shared_ptr<RecordingObserver>> observers;
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    observers.push_back(std::make_shared<RecordingObserver>());
    // The observer is captured by value because the vector may reallocate in a later pass while
    // this thread is already running.
    threads.emplace_back([&racing, observer = observers.back(), t] {
      racing.tin->PostAddObserver(kPadLayer, observer, LayerManagerTin::kHeightFourCC, asbuilt_core::kReal32,
                                  false);
      for (int step = 0; step < 20; ++step) {
        racing.tin->PostUpdateMesh(Square(-50.0 * t, 200.0 + step, step, 0.1), kPadLayer);
        racing.tin->PostSetObserverView(kPadLayer, observer, ViewOver(-300.0 * t + step, 300.0 + 10 * step),
                                        {double(step), double(-t)}, step % 3);
        // A view matrix holding a NaN has to be survived in the middle of valid jobs.
        ViewMatrix nan{};
        nan[0] = std::numeric_limits<double>::quiet_NaN();
        racing.tin->PostSetObserverView(kPadLayer, observer, nan, {0, 0}, 0);
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  // How the threads interleave decides how many tiles are told, so just a modest minimum is
  // required.
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        std::size_t told = 0;
        for (auto& observer : observers)
          told += observer->Count();
        return told >= 10;
      },
      kWaitLimit));
  racing.ShutDown();
}
